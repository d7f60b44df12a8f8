// The data-file window's answers to a save that cannot be made, drawn as the graphics layer
// draws their texts.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/sim_state.h"
#include "io/save_load.h"
#include "tests/io/io_fixture.h"
#include "tests/support/image.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"

namespace {

namespace fs = std::filesystem;

TEST(SaveWindow, ARefusedSaveSaysWhy) {
  const struct {
    const char* name;
    void (*spoil)();
    const char* typed;
    const char* text;
  } cases[] = {
      // A run can drive a value past every number; such a file could not be loaded again.
      {"infinite velocity", [] { SimState.Vx[1] = INFINITY; }, "out", "Values not finite !"},
      {"undefined position", [] { SimState.Y[4] = NAN; }, "out", "Values not finite !"},
      {"no such folder", [] {}, "nodir/a", "Cannot write file !"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = harness::FreshDir();
    iotest::InFolder here(dir);
    iotest::FillState(4, 150, 2);
    c.spoil();
    device::UseHeadlessBackend(std::string("type ") + c.typed +
                                   "\nkey Enter\ntype y\nkey Enter\nidle 3\nshot result\n"
                                   "key Enter\n",
                               dir + "/shots");
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    SaveLoadData("save");
    // The reference: the same text in the same colour, drawn on a cleared screen.
    clearviewport();
    setcolor(4);
    outtextxy(220, 280, c.text);
    const harness::Image reference = harness::ScreenImage();
    closegraph();

    const harness::Image shot = harness::LoadPng(dir + "/shots/result.png");
    ASSERT_TRUE(shot.Loaded());
    const int length = static_cast<int>(std::string(c.text).size());
    for (int k = 0; k < length; ++k) {
      EXPECT_EQ(harness::Cell(shot, 220 + 8 * k, 280, 4), harness::Cell(reference, 220 + 8 * k, 280, 4))
          << "cell " << k;
    }
    EXPECT_EQ(harness::TextCells(shot, 220, 280, 4), length);
    EXPECT_FALSE(fs::exists(dir + "/out.mol"));
  }
}

}  // namespace
