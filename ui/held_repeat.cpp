#include "ui/held_repeat.h"

bool HeldRepeat::Acts(bool held, double now) {
  if (!held) {
    wasHeld_ = false;
    return false;
  }
  if (!paced_) return true;
  if (!wasHeld_) {
    wasHeld_ = true;
    due_ = now + FirstRepeatDelay;
    return true;
  }
  if (now < due_) return false;
  due_ += RepeatInterval;
  // Steps slower than the repeat act once a step, never in a burst to catch up.
  if (due_ <= now) due_ = now + RepeatInterval;
  return true;
}
