// Test support: a display of the test's own on Xvfb, and a look at its windows as a person
// or a window manager has it (titles, sizes, the pixels shown, keys pressed).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace support {

inline constexpr int XvfbWidth = 1600;   ///< [pixels] the screen of the display
inline constexpr int XvfbHeight = 1200;  ///< [pixels]

/// Starts Xvfb on a free display (once per process; it stops when the process ends) and sets
/// DISPLAY to it and SDL_VIDEODRIVER to x11. False with the reason when Xvfb is not installed
/// or does not start.
bool StartXvfb(std::string& reason);

/// A connection to DISPLAY, with no window manager on it.
class XDisplay {
 public:
  XDisplay();
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  bool Open() const { return display_ != nullptr; }
  /// The top-level window titled title, or 0. Between looks, for at most seconds, calls
  /// poll, so that the program under test can make and draw its windows.
  unsigned long WaitForWindow(const std::string& title, double seconds, const std::function<void()>& poll);
  /// Size of a window [pixels].
  void Size(unsigned long window, int& width, int& height);
  /// Gives the window a new size, as a window manager or another program can.
  void Resize(unsigned long window, int width, int height);
  /// The window's pixels as shown, 0xRRGGBB, row by row; its size in width and height.
  std::vector<uint32_t> Pixels(unsigned long window, int& width, int& height);
  /// Presses and releases the key (an X keysym such as 0xFF0D, Return) in the window.
  void PressKey(unsigned long window, unsigned long keysym);
  /// Moves the pointer to (x, y) of the window [window pixels] and presses the left button
  /// there (pressed = false releases it).
  void LeftButton(unsigned long window, int x, int y, bool pressed);

 private:
  void* display_ = nullptr;  // Display*
};

}  // namespace support
