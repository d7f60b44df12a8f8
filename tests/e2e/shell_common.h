// Shared pieces of the shell's end-to-end tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/harness.h"

namespace shell_test {

using harness::DefaultConfig;
using harness::TextCells;
using harness::Cell;
using harness::ExpectPressed;
using harness::ExpectRaised;
using harness::ExpectShot;
using harness::OnlyColour;
using harness::SameArea;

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

}  // namespace shell_test
