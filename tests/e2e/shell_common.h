// Shared pieces of the shell's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace shell_test {

using harness::DefaultConfig;
using harness::TextCells;
/// Loads a shot and fails the test when it is missing.
inline harness::Image Shot(const harness::Run& run, const std::string& name) {
  return harness::ExpectShot(run, name);
}

/// The 8x8 cell with top left (x, y) as a mask of pixels of colour c (one 0/1 per pixel).
inline std::vector<int> Cell(const harness::Image& image, int x, int y, int c) {
  std::vector<int> mask;
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) mask.push_back(image.At(x + dx, y + dy) == c ? 1 : 0);
  return mask;
}

/// True when both images agree on every pixel of the inclusive rectangle.
inline bool SameArea(const harness::Image& a, const harness::Image& b, int x1, int y1, int x2,
                     int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

/// The rectangle holds no colour other than c.
inline bool OnlyColour(const harness::Image& image, int c, int x1, int y1, int x2, int y2) {
  return image.Count(c, x1, y1, x2, y2) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

/// A main-menu button: box and click point.
struct MenuButton {
  const char* caption;
  int x1, y1, x2, y2;
};

inline const MenuButton kMenuButtons[] = {
    {"Constants", 422, 58, 524, 76}, {"cAlc.", 550, 103, 617, 116},
    {"Image", 550, 118, 617, 131},   {"eXit", 564, 217, 631, 233},
    {"Graph G,Wk", 528, 58, 631, 76}, {"Load", 432, 103, 499, 116},
    {"Save", 432, 118, 499, 131},    {"auThor", 422, 217, 490, 233},
    {"Help", 492, 217, 560, 233},
};

/// Checks the raised face of a button box: white outline at the top left, dark grey inside,
/// two-pixel black edge right and below.
inline void ExpectRaised(const harness::Image& im, int x1, int y1, int x2, int y2,
                         const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(im.At(x1, y1), 15);
  EXPECT_EQ(im.At(x2 - 2, y2 - 2), 15);
  EXPECT_EQ(im.At(x1 + 1, y1 + 1), 8);
  EXPECT_EQ(im.At(x2 - 3, y2 - 3), 8);
  EXPECT_EQ(im.At(x2 - 1, y2 - 1), 0);
  EXPECT_EQ(im.At(x2, y2), 0);
  EXPECT_EQ(im.At(x2, y1), 0);
  EXPECT_EQ(im.At(x1, y2), 0);
}

/// Checks the pressed face: the same face one pixel right and down, black at the top left.
inline void ExpectPressed(const harness::Image& im, int x1, int y1, int x2, int y2,
                          const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(im.At(x1, y1), 0);
  EXPECT_EQ(im.At(x1 + 1, y1 + 1), 15);
  EXPECT_EQ(im.At(x2 - 1, y2 - 1), 15);
  EXPECT_EQ(im.At(x1 + 2, y1 + 2), 8);
  EXPECT_EQ(im.At(x2, y2), 0);
}

}  // namespace shell_test
