// Inside the device layer: what the common part (framebuffer, text screen, mouse counter)
// and the three backends (SDL window, browser page, in-memory screen with a script) share.
#pragma once

#include <cstdint>
#include <string>

namespace device::detail {

inline constexpr int kTextColumns = 80;  ///< [characters] per text-screen line
inline constexpr int kTextRows = 30;     ///< [lines] on the text screen (8x8 glyphs, rows doubled)

/// One key as the keyboard gives it: a character, or 0 and a PC scan code.
struct KeyEvent {
  char ch = 0;       ///< the character; 0 for a key without one
  uint8_t scan = 0;  ///< the scan code when ch is 0
};

/// A way of showing the screen and getting input. Every call of KeyPressed, ReadKey and
/// MouseRead of the program is one poll of the backend.
class Backend {
 public:
  virtual ~Backend() = default;
  /// Makes the graphics screen available; false with a reason when it cannot.
  virtual bool OpenGraphics(std::string& reason) = 0;
  /// The text screen is shown again.
  virtual void CloseGraphics() {}
  /// One poll: true when a key is waiting.
  virtual bool PollKey() = 0;
  /// Takes the waiting key, polling until there is one.
  virtual KeyEvent TakeKey() = 0;
  /// One poll: the button mask and the raw pointer position [screen pixels, unclamped].
  virtual void PollMouse(uint8_t& buttons, int& x, int& y) = 0;
  /// The mouse range changed (the pointer is to be kept inside it).
  virtual void RangeChanged() {}
  /// Text was written to the text screen; line is the whole current line so far.
  virtual void TextWritten(const std::string& line, bool lineEnded) {
    (void)line;
    (void)lineEnded;
  }
  /// Something was drawn (framebuffer or text screen).
  virtual void Drawn() {}
  /// The program ends on an error: the message is shown to the person at the screen, if
  /// the backend has one, until they take note of it.
  virtual void ShowError(const std::string& message) { (void)message; }
  virtual bool Paced() const = 0;
  virtual void Sleep(double seconds) = 0;
};

/// Set by every drawing call into the framebuffer; the window backend takes it when the
/// program polls or waits. A plain flag rather than a call: the animation draws thousands of
/// small discs a step.
inline bool FramebufferDrawn = true;
/// Takes FramebufferDrawn: true when something was drawn since the last take.
inline bool TakeFramebufferDrawn() {
  const bool drawn = FramebufferDrawn;
  FramebufferDrawn = false;
  return drawn;
}

/// Set by device::Working; the window backend takes it when the program polls.
inline bool ProgramWorking = false;
/// Takes ProgramWorking: true when the program said it was computing since the last take.
inline bool TakeProgramWorking() {
  const bool working = ProgramWorking;
  ProgramWorking = false;
  return working;
}

/// The kind of the text field open (device::FieldKind), 0 when none; set by
/// device::FieldOpened and FieldClosed, read by the page backend.
inline int OpenField = 0;

/// The mouse buttons as the program reads them. A quick click can press and release between
/// two polls; the press must still be seen by one MouseRead, so its release waits for that read.
class ButtonLatch {
 public:
  /// A button went down (bit 1 left, 2 right, 4 middle).
  void Press(uint8_t bit) {
    held_ |= bit;
    unseen_ |= bit;
    deferred_ &= static_cast<uint8_t>(~bit);
  }
  /// A button went up; if no read has seen it down yet, it stays down for one more read.
  void Release(uint8_t bit) {
    if (unseen_ & bit) {
      deferred_ |= bit;
    } else {
      held_ &= static_cast<uint8_t>(~bit);
    }
  }
  /// The mask one MouseRead returns; releases that waited for this read apply afterwards.
  uint8_t Read() {
    const uint8_t buttons = held_;
    unseen_ = 0;
    held_ &= static_cast<uint8_t>(~deferred_);
    deferred_ = 0;
    return buttons;
  }

 private:
  uint8_t held_ = 0;
  uint8_t unseen_ = 0;    // pressed since the last read
  uint8_t deferred_ = 0;  // released before a read saw them pressed
};

/// Draws the program's mouse cursor (black edge, white inside, hot spot at its top left) into
/// a shown picture of ScreenWidth x ScreenHeight indices, at the pointer clamped to the range.
void DrawCursorInto(uint8_t* picture, int x, int y);

/// Tells a program that only waits for input from one at work, from its polls. The program
/// busy-polls while it waits; a backend that shows the picture sleeps briefly in such polls
/// instead of burning a core.
class IdleGauge {
 public:
  /// One poll at now [s]; drawn: something was drawn since the last poll. True when the
  /// program has polled again and again with nothing drawn and no work in between, for a while
  /// after its last drawing: the poll may sleep.
  bool Poll(double now, bool drawn) {
    if (drawn) {
      lastDrawn_ = now;
      cleanPolls_ = 0;
    } else if (TakeProgramWorking()) {
      cleanPolls_ = 0;  // a run between polls is work even when it draws nothing
    } else if (now - lastPoll_ < kBusyGap) {
      ++cleanPolls_;
    } else {
      cleanPolls_ = 0;
    }
    return cleanPolls_ > kIdlePolls && now - lastDrawn_ > kIdleAfterDrawing;
  }
  /// The poll, or a wait of the program, ended at now [s].
  void Done(double now) { lastPoll_ = now; }

 private:
  static constexpr int kIdlePolls = 200;             // polls with nothing drawn before waiting
  static constexpr double kBusyGap = 0.002;          // [s] a longer gap between polls means work
  static constexpr double kIdleAfterDrawing = 0.05;  // [s] no waiting this soon after drawing
  double lastPoll_ = 0.0;   // [s]
  double lastDrawn_ = 0.0;  // [s]
  int cleanPolls_ = 0;      // consecutive quick polls with nothing drawn
};

/// The chosen backend (the in-memory one with an empty script when none was chosen).
Backend& CurrentBackend();
/// Installs a backend; the layer owns it.
void InstallBackend(Backend* backend);

/// Mutable framebuffer, row by row.
uint8_t* Framebuffer();
/// True between initgraph and closegraph.
bool GraphicsOpen();
/// The picture as it is shown: the framebuffer, or the text screen rendered when the
/// graphics are closed; never the cursor. out holds ScreenWidth x ScreenHeight indices.
void RenderShown(uint8_t* out);
/// Mouse cursor counter (visible at 0).
int CursorCounter();
/// Clamps a position to the screen and then to the mouse range.
void ClampToRange(int& x, int& y);
/// Resets the whole layer to its state at program start (fresh framebuffer, text screen,
/// counter, range, registrations).
void ResetLayer();
/// Calls the quit handler (or exits 0 when there is none).
[[noreturn]] void Quit();
/// Row r (0-based) of the text screen, trailing blanks removed.
std::string TextRow(int r);
/// The graphics state as before the first initgraph.
void ResetGraphics();
/// Draws an 8x8 glyph into an indexed buffer of the given stride, each glyph row repeated
/// rowRepeat times; pixels outside the glyph keep their value.
void DrawGlyphInto(uint8_t* buffer, int stride, int x, int y, uint8_t ch, int rowRepeat, uint8_t c);
/// An 8-bit indexed PNG of the picture with the 16-colour palette, its image data compressed
/// by stb_image_write's deflate: the file's bytes (no library needed); empty when memory for
/// the compression cannot be had.
std::string EncodeIndexedPng(const uint8_t* pixels, int width, int height);
/// The same for an 8-bit RGB picture, three bytes a pixel (WriteRgbPng's).
std::string EncodeRgbPng(const uint8_t* rgb, int width, int height);
/// Key name of a script line ("Enter", "F1", ...) as the key it gives; false if unknown.
bool KeyByName(const std::string& name, KeyEvent& key);

}  // namespace device::detail
