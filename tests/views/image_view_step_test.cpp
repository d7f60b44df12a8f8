// The animation remembers where it drew each disc; the picture and the state must be those
// of working every old place out again, also across changes of the room's scale.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"
#include "views/image_view.h"

namespace {

// Runs `steps` animation steps from the given state, with the densities the user sets at
// steps 60 and 120; remember = false forgets the drawn places before every step.
std::vector<harness::Image> Animate(const SimStateRecord& start, bool remember,
                                          SimStateRecord& end) {
  SimState = start;
  setcolor(7);  // the colour the control panel leaves; the first counters take it
  setviewport(0, 0, 639, 479, false);
  clearviewport();
  setviewport(9, 29, 411, 431, true);
  std::vector<harness::Image> screens;
  DiscPositions kept;
  for (int step = 1; step <= 180; ++step) {
    if (step == 60 || step == 120) {
      SimState.RoomDensity = step == 60 ? 0.8 : 0.05;  // the room shrinks, then widens
      clearviewport();
      DeriveRoomSize();
    }
    DiscPositions fresh;
    ImageViewStep(remember ? kept : fresh);
    FinishStep();
    screens.push_back(harness::ScreenImage());
  }
  end = SimState;
  return screens;
}

TEST(ImageViewStep, RememberedDiscPlacesDrawTheSamePictures) {
  device::UseHeadlessBackend("", harness::FreshDir());
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  for (int16_t molecules : {1, 40, 300}) {
    RandomSeed = 0;
    ASSERT_EQ(SetUpExperiment(molecules, 0.3, 0.1, 100000, PlacementMode::Accidental),
              PlacementResult::Placed);
    SimState.StepTimeMax = 2.01;  // long flights: discs cross the joined edges
    const SimStateRecord start = SimState;
    SimStateRecord remembered, worked;
    const auto a = Animate(start, true, remembered);
    const auto b = Animate(start, false, worked);
    ASSERT_EQ(a.size(), b.size());
    for (size_t k = 0; k < a.size(); ++k) {
      ASSERT_TRUE(a[k].pixels == b[k].pixels) << molecules << " molecules, picture after step " << k + 1;
    }
    for (int i = 1; i <= molecules; ++i) {
      ASSERT_EQ(remembered.X[i], worked.X[i]) << i;
      ASSERT_EQ(remembered.Vy[i], worked.Vy[i]) << i;
    }
    // Something was drawn at all: light cyan discs in the picture.
    int discs = 0;
    for (uint8_t p : a.back().pixels) discs += p == 11;
    EXPECT_GT(discs, 0);
  }
  closegraph();
}

}  // namespace
