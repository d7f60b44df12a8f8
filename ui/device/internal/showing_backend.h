// What the two backends that show the picture to a person share (the SDL window and the
// browser page): the queue of keys, the pointer and its buttons, and the bookkeeping of when
// the picture has to be shown again. Each backend fetches its own events and shows the
// picture its own way, in its Service (one poll of the program).
#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"

namespace device::detail {

class ShowingBackend : public Backend {
 public:
  bool PollKey() override {
    ++keyPollsSinceMouse_;
    Service();
    return !keys_.empty();
  }

  KeyEvent TakeKey() override {
    for (;;) {
      ++keyPollsSinceMouse_;
      Service();
      if (!keys_.empty()) {
        const KeyEvent key = keys_.front();
        keys_.pop_front();
        return key;
      }
    }
  }

  void PollMouse(uint8_t& buttons, int& x, int& y) override {
    keyPollsSinceMouse_ = 0;
    Service();
    buttons = buttons_.Read();
    x = x_;
    y = y_;
  }

  void RangeChanged() override { cursorMoved_ = true; }
  void Drawn() override { MarkDrawn(); }
  bool Paced() const override { return true; }

 protected:
  /// One poll of the program: events fetched, the picture shown when due, a brief sleep when
  /// the program only waits.
  virtual void Service() = 0;
  /// True when the program's cursor belongs in the shown picture.
  virtual bool CursorWanted() const { return CursorCounter() >= 0; }

  /// Drawing into the framebuffer only raises a flag (it happens thousands of times a step);
  /// it counts as drawn when the program next polls, waits or the picture may be shown.
  void TakeDrawing() {
    if (TakeFramebufferDrawn()) MarkDrawn();
  }
  /// Something was drawn: the picture is to be shown again.
  void MarkDrawn() {
    dirty_ = true;
    drawnSincePoll_ = true;
  }
  /// True when something was drawn since the last call (for the idle gauge).
  bool TakeDrawnSincePoll() {
    const bool drawn = drawnSincePoll_;
    drawnSincePoll_ = false;
    return drawn;
  }
  /// The picture has to be shown again (anything else than the framebuffer changed).
  void MarkDirty() { dirty_ = true; }
  /// True when the shown picture is out of date.
  bool NeedsPresent() const { return dirty_ || (cursorMoved_ && (CursorWanted() || shownCursor_)); }
  /// A cursor that appears or goes counts as a move of it.
  void NoteCursorChange() {
    if (CursorWanted() != shownCursor_) cursorMoved_ = true;
  }
  /// The picture as it is to be shown now, the cursor in it when wanted, into Shown(); the
  /// picture is then up to date.
  void RenderForShowing() {
    dirty_ = false;
    cursorMoved_ = false;
    RenderShown(shown_.data());
    shownCursor_ = CursorWanted();
    if (shownCursor_) DrawCursorInto(shown_.data(), x_, y_);
  }
  /// The picture made by RenderForShowing: ScreenWidth x ScreenHeight palette indices.
  const std::vector<uint8_t>& Shown() const { return shown_; }

  /// A key for the program.
  void Key(char ch, uint8_t scan = 0) { keys_.push_back(KeyEvent{ch, scan}); }
  /// True when a key waits for the program.
  bool KeyWaiting() const { return !keys_.empty(); }
  /// True when the program has asked for keys again and again without reading the mouse
  /// since: it waits for keys only (a text field, "Press key to continue", Esc in a run),
  /// where a click does nothing. (A pass of the menu that reads a key asks twice before its
  /// mouse read: KeyPressed, then ReadKey.)
  bool KeysOnly() const { return keyPollsSinceMouse_ >= kKeyPollsOnly; }
  /// The pointer moved to (x, y) [screen pixels, not yet clamped].
  void PointerAt(int x, int y) {
    x_ = x;
    y_ = y;
    cursorMoved_ = true;
  }
  /// A button went down or up (bit 1 left, 2 right, 4 middle) at (x, y).
  void Button(uint8_t bit, bool down, int x, int y) {
    if (down) {
      buttons_.Press(bit);
    } else {
      buttons_.Release(bit);
    }
    PointerAt(x, y);
  }

  IdleGauge idle_;

 private:
  static constexpr int kKeyPollsOnly = 8;  // key polls in a row that make a wait for keys only
  std::deque<KeyEvent> keys_;
  int keyPollsSinceMouse_ = 0;   // key polls since the last mouse read
  ButtonLatch buttons_;
  int x_ = 0, y_ = 0;            // pointer [screen pixels, not yet clamped]
  bool dirty_ = true;            // drawn since the picture was last shown
  bool drawnSincePoll_ = false;  // drawn since the last poll
  bool cursorMoved_ = false;     // the cursor moved (or came or went) since the last showing
  bool shownCursor_ = false;     // the cursor is in the shown picture
  std::vector<uint8_t> shown_ = std::vector<uint8_t>(static_cast<size_t>(ScreenWidth) * ScreenHeight);
};

}  // namespace device::detail
