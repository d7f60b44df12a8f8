// Test support for tests that draw on the in-memory screen of their own process: a fixture
// that opens the screen for each test and closes it after, and the colour of a pixel on it.
#pragma once

#include <gtest/gtest.h>

#include "ui/device/device.h"

namespace harness {

/// Colour number at screen pixel (x, y).
inline int Pixel(int x, int y) { return device::ScreenPixels()[y * device::ScreenWidth + x]; }

/// A test that draws: the screen is opened (initgraph, any backend) before it and closed after.
class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
  }
  void TearDown() override { closegraph(); }
};

}  // namespace harness
