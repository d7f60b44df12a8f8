// The result graphs drawn in this process from a state set by hand: curve points and labels
// where their formulas put them, at values where a wrong scale or rule moves a pixel.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/sim_state.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"
#include "ui/screen.h"
#include "ui/shell_state.h"
#include "views/graph_view.h"

namespace {

constexpr int Dx = 9, Dy = 29;  // graph viewport corner on the screen

// A rectangle of the graph viewport [viewport pixels, inclusive] and how many pixels of a
// colour it must hold: exactly none, or at least one.
struct Expect {
  const char* what;
  int colour;
  int x1, y1, x2, y2;
  bool some;
};

struct GraphCase {
  const char* name;
  const char* kind;
  std::function<void()> setUp;  // the state beyond a run of 1000 steps at step 300
  std::vector<Expect> expects;
};
void PrintTo(const GraphCase& c, std::ostream* os) { *os << c.name; }

void Histories(const std::vector<double>& gkx, const std::vector<double>& gky,
               const std::vector<double>& wk) {
  for (size_t k = 0; k < gkx.size(); ++k) {
    SimState.GkxHistory[static_cast<int>(k) + 1] = gkx[k];
    SimState.GkyHistory[static_cast<int>(k) + 1] = gky[k];
    SimState.WkHistory[static_cast<int>(k) + 1] = wk[k];
  }
}

const GraphCase kCases[] = {
    // Slot 20 at x 90: 9.97 x 16 = 159.52 pixels above the axis, truncated to 159: row 81.
    {"PressureSixteenPixelsPerUnit", "Pq", [] { SimState.PressureCurve[20] = 9.97; },
     {{"the peak", 14, 90, 81, 90, 81, true}, {"nothing above it", 14, 85, 0, 95, 80, false}}},
    // A slot that holds 0 is not sampled and is skipped: the curve runs at row 81 from the
    // first sample to the third, and never down to the axis.
    {"EnergySkipsSlotsHoldingZero", "Wk", [] { Histories({0, 0, 0}, {0, 0, 0}, {1, 0, 1}); },
     {{"the curve", 14, 100, 81, 100, 81, true},
      {"no dip to the empty slot", 14, 51, 82, 120, 239, false}}},
    // Ten classes: one molecule of 32 at speed 0.5 (class 0.4 to 0.6, line at x 110), the
    // others at rest (in no class): Round(120 x 1 x 2 / 32) = Round(7.5) = 8 pixels high.
    {"SpeedLineHeightRounded", "\xB3V\xB3",
     [] {
       SimState.NumMolecules = 32;
       SimState.Vx[1] = 0.5;
     },
     {{"the line's top", 14, 110, 232, 110, 232, true},
      {"nothing above it", 14, 100, 80, 120, 231, false},
      {"no other class", 14, 51, 233, 108, 239, false}}},
    // The right-hand label shows the last sample's value at the row of the first sample.
    {"MomentumLastLabelAtTheFirstSamplesRow", "Lm",
     [] { Histories({0, 0, 0}, {10, 0, -5}, {1, 1, 1}); },
     {{"label at row 240 - 40", 3, 330, 200, 362, 207, true},
      {"not at the last sample's row", 3, 330, 260, 362, 267, false}}},
};

class GraphDrawing : public ::testing::TestWithParam<GraphCase> {};

TEST_P(GraphDrawing, PutsItsPixelsWhereTheFormulasSay) {
  const GraphCase& c = GetParam();
  SimState = SimStateRecord{};
  SimState.NumMolecules = 1;
  SimState.NumSteps = 1000;
  SimState.StepNumber = 300;
  XRatioStep = 0;  // ten speed classes
  c.setUp();
  device::UseHeadlessBackend("", harness::FreshDir());
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  SetGraphViewport();
  GraphView(c.kind);
  const harness::Image im = harness::ScreenImage();
  closegraph();
  for (const Expect& e : c.expects) {
    const int n = im.Count(e.colour, e.x1 + Dx, e.y1 + Dy, e.x2 + Dx, e.y2 + Dy);
    if (e.some) {
      EXPECT_GT(n, 0) << e.what;
    } else {
      EXPECT_EQ(n, 0) << e.what;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Graphs, GraphDrawing, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
