// The pace of a control that acts while its button is held down.
#pragma once

/// Paces one control that acts while its button is held down. In front of a person a press
/// acts at once, and a button still held then repeats after FirstRepeatDelay and every
/// RepeatInterval after that, as keyboard auto-repeat does; the steps that poll the control
/// can be hundreds a second, far too fast for a hand. Without a person (the test harness,
/// which has no clock) the control acts at every step it is held.
class HeldRepeat {
 public:
  static constexpr double FirstRepeatDelay = 0.4;  ///< [s] from the press to the first repeat
  static constexpr double RepeatInterval = 0.1;    ///< [s] between two repeats

  /// paced: the program is shown to a person (device::Paced()), so the clock counts.
  explicit HeldRepeat(bool paced) : paced_(paced) {}

  /// One step of the polling loop: true when the control is to act now. held: its button is
  /// down on the control at this step; now: the clock at this step [s], read only when paced.
  /// Called at every step, held or not, so that a release is seen.
  bool Acts(bool held, double now);

 private:
  bool paced_;
  bool wasHeld_ = false;  // held at the previous step
  double due_ = 0.0;      // [s] time of the next repeat while held
};
