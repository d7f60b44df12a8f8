// Shared set-up of the device tests: a fresh in-memory screen with a script.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/screen_image.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"
#include "ui/device/internal/device_testing.h"

namespace devtest {

/// Starts the in-memory backend with a script and opens the graphics.
inline void StartScreen(const std::string& script = std::string(), const std::string& shots = ".") {
  device::UseHeadlessBackend(script, shots);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  ASSERT_EQ(graphresult(), grOk);
}

/// Colour number at screen pixel (x, y).
inline int At(int x, int y) { return device::ScreenPixels()[y * device::ScreenWidth + x]; }

/// Number of pixels of colour c in the inclusive rectangle.
inline int Count(int c, int x1, int y1, int x2, int y2) {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) n += At(x, y) == c;
  }
  return n;
}

/// Number of pixels of colour c on the whole screen.
inline int CountAll(int c) { return Count(c, 0, 0, device::ScreenWidth - 1, device::ScreenHeight - 1); }

/// Bounding box of colour c on the screen; false when there is none.
inline bool Bounds(int c, int& x1, int& y1, int& x2, int& y2) {
  x1 = y1 = 1 << 20;
  x2 = y2 = -1;
  for (int y = 0; y < device::ScreenHeight; ++y) {
    for (int x = 0; x < device::ScreenWidth; ++x) {
      if (At(x, y) != c) continue;
      x1 = std::min(x1, x);
      y1 = std::min(y1, y);
      x2 = std::max(x2, x);
      y2 = std::max(y2, y);
    }
  }
  return x2 >= 0;
}

}  // namespace devtest
