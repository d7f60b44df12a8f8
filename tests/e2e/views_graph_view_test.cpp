// The result graphs: frame, axes, labels and button strip, and curves of hand-worked cases.
// Graph coordinates are viewport coordinates; on the screen they lie 9 right and 29 down.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/sim_state.h"
#include "tests/e2e/views_test_support.h"
#include "tests/support/harness.h"

namespace {

using harness::ConfigText;
using harness::Image;
using harness::LoadPng;
using harness::RunScript;
using views_test::Digits;
using harness::Quit;
using views_test::Start;

constexpr int Dx = 9, Dy = 29;  // graph viewport corner on the screen

// Colour at graph point (x, y).
int At(const Image& img, int x, int y) { return img.At(x + Dx, y + Dy); }
// Pixels of colour c in the graph rectangle (x1, y1)-(x2, y2).
int Count(const Image& img, int c, int x1, int y1, int x2, int y2) {
  return img.Count(c, x1 + Dx, y1 + Dy, x2 + Dx, y2 + Dy);
}
// Text of up to n cells at graph point (x, y) on black.
std::string Text(const Image& img, int x, int y, int n) { return Digits().Read(img, x + Dx, y + Dy, n, 0); }

// A 23-character real of the data files.
std::string Real(double v) {
  if (v == 0) return " 0.00000000000000E+0000";
  char mantissa[64];
  std::snprintf(mantissa, sizeof mantissa, "%.14E", v);
  std::string m(mantissa);
  const size_t e = m.find('E');
  const int exponent = std::stoi(m.substr(e + 1));
  char tail[16];
  std::snprintf(tail, sizeof tail, "E%c%04d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
  std::string text = v > 0 ? " " : "";
  text += m.substr(0, e);
  text += tail;
  return text;
}

// A data file of one molecule moving in +x, with the given histories (Gkx, Gky, Wk).
std::string DataFile(int numSteps, int stepNumber, const std::vector<std::vector<double>>& slots) {
  std::string text = std::to_string(numSteps) + "\r\n" + std::to_string(stepNumber) + "\r\n1\r\n" +
                     Real(10.0) + "\r\n" + Real(0.1) + "\r\n";
  for (const auto& slot : slots) {
    for (double v : slot) text += Real(v) + "\r\n";
  }
  for (double v : {1.0, 0.0, 5.0, 5.0}) text += Real(v) + "\r\n";
  return text;
}
std::string LoadData(const std::string& name) {
  return "key l\ntype " + name + "\nkey Enter\ntype y\nkey Enter\nkey Enter\n";
}

TEST(ViewsGraphView, FrameAxesAndButtonStripOfEveryGraph) {
  const char keys[] = {'m', 'w', 'v', 'p'};
  std::string script = Start();
  for (char key : keys) script += std::string("key ") + key + "\nidle 5\nshot " + key + "\n";
  const harness::Run run = RunScript(script + Quit, ConfigText(100, 0.5, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (char key : keys) {
    SCOPED_TRACE(std::string("graph key ") + key);
    const Image img = LoadPng(run.Shot(std::string(1, key)));
    ASSERT_TRUE(img.Loaded());
    // Axes in red: x axis (50,240)-(320,240) beyond any curve, y axis (50,80)-(50,300).
    EXPECT_EQ(Count(img, 4, 211, 240, 320, 240), 110);
    EXPECT_EQ(Count(img, 4, 50, 80, 50, 300), 221);
    // Button strip: dark grey between the buttons, and the four buttons' white outlines.
    EXPECT_EQ(Count(img, 8, 176, 385, 210, 402), 35 * 18);
    for (int x1 : {2, 45, 88, 132}) EXPECT_EQ(At(img, x1, 387), 15) << "button at x " << x1;
    // Nothing is drawn below the strip's top outside it, nor right of the picture.
    EXPECT_EQ(img.Count(0, 412, 29, 413, 431) + img.Count(2, 412, 29, 413, 431), 2 * 403);
  }
  // The time graphs' ticks and percent labels in red: tick at x 90, label "20%" at (85,250).
  for (char key : {'m', 'w'}) {
    const Image img = LoadPng(run.Shot(std::string(1, key)));
    EXPECT_EQ(Count(img, 4, 90, 237, 90, 243), 7);
    EXPECT_EQ(Count(img, 4, 47, 280, 53, 280), 7);
    EXPECT_GT(Count(img, 4, 85, 250, 108, 257), 0);
    EXPECT_GT(Count(img, 3, 40, 350, 160, 357), 0) << "graph title in cyan";
    EXPECT_GT(Count(img, 3, 290, 250, 377, 257), 0) << "Step Number";
  }
  // Right after placement no slot is sampled: no curve; the energy labels all read 0.0.
  const Image wk = LoadPng(run.Shot("w"));
  const Image lm = LoadPng(run.Shot("m"));
  EXPECT_EQ(Count(wk, 14, 0, 0, 402, 384), 0);
  EXPECT_EQ(Count(lm, 14, 51, 0, 402, 384), 0);
  ASSERT_EQ(Digits().Known(), 11u);
  for (int y : {82, 122, 162, 202, 242}) EXPECT_EQ(Text(wk, 8, y, 3), "0.0") << "label at y " << y;
  EXPECT_EQ(Text(wk, 300, 260, 4), "0");
  EXPECT_EQ(Text(wk, 300, 270, 4), "0.00");
  // The pressure graph's ticks at 0.2 density and its "5" mark.
  const Image pq = LoadPng(run.Shot("p"));
  // (its middle pixel lies under the curve, which runs along the axis where nothing was
  // measured)
  EXPECT_EQ(Count(pq, 4, 90, 237, 90, 239) + Count(pq, 4, 90, 241, 90, 243), 6);
  EXPECT_EQ(At(pq, 90, 240), 14);
  EXPECT_GT(Count(pq, 4, 35, 160, 42, 167), 0);
}

TEST(ViewsGraphView, SpeedHistogramRightAfterPlacementIsOneLineAtSpeedOne) {
  // Every speed lies in (0.999, 1): with 10 classes (0.8, 1.0] holds all, with 210 classes
  // (208/210, 1.0]; both upper edges are speed 1, x = 50 + 100. The height 120 x 2 (or x 22)
  // is limited to 160. "+" 25 times stops at 20 steps, X ratio 210.
  std::string script = Start('a') + "key v\nidle 5\nshot ten\n";
  for (int i = 0; i < 25; ++i) script += "key +\n";
  script += "idle 5\nshot plus\nkey v\nidle 5\nshot most\n";
  const harness::Run run = RunScript(script + Quit, ConfigText(100, 0.5, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  ASSERT_EQ(Digits().Known(), 11u);
  struct Case {
    const char* shot;
    const char* ratio;
    bool line;
  };
  for (const Case& c : {Case{"ten", "10", true}, Case{"plus", "210", true}, Case{"most", "210", true}}) {
    SCOPED_TRACE(c.shot);
    const Image img = LoadPng(run.Shot(c.shot));
    ASSERT_TRUE(img.Loaded());
    EXPECT_EQ(Digits().Read(img, 330 + Dx, 391 + Dy, 3, 8), c.ratio);
    EXPECT_EQ(Count(img, 14, 150, 80, 150, 240), 161);
    EXPECT_EQ(Count(img, 14, 0, 0, 402, 384), 161) << "no other class is filled";
  }
  // Class ticks every 20 pixels with 10 classes; the count labels are N i / (6 (r + 2)):
  // 100 / 12 = 8.33 gives "8" at y 220, and 100 x 6 / 12 = 50 at y 120.
  const Image ten = LoadPng(run.Shot("ten"));
  EXPECT_EQ(Count(ten, 4, 70, 237, 70, 243), 7);
  EXPECT_EQ(Text(ten, 20, 220, 2), "8");
  EXPECT_EQ(Text(ten, 20, 120, 2), "50");
  // With 22 = r + 2: 100 x 6 / 132 = 4.5 rounds to 5.
  const Image most = LoadPng(run.Shot("most"));
  EXPECT_EQ(Text(most, 20, 120, 2), "5");
}

TEST(ViewsGraphView, PlusDoesNothingWhileAnotherGraphIsCurrent) {
  const std::string script = Start('a') + "key w\nidle 5\nshot before\nkey +\nidle 5\nshot after\n" +
                             "key v\nidle 5\nshot speed\n";
  const harness::Run run = RunScript(script + Quit, ConfigText(100, 0.5, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image before = LoadPng(run.Shot("before"));
  const Image after = LoadPng(run.Shot("after"));
  const Image speed = LoadPng(run.Shot("speed"));
  ASSERT_TRUE(before.Loaded() && after.Loaded() && speed.Loaded());
  EXPECT_EQ(before.pixels, after.pixels);
  ASSERT_EQ(Digits().Known(), 11u);
  EXPECT_EQ(Digits().Read(speed, 330 + Dx, 391 + Dy, 3, 8), "10");
}

// After a calculation run of one molecule (edge line, moving in -x at a speed in
// (0.999, 1), never colliding) every sample is Gkx = Vx, shown -1.0, Gky = 0 and
// Wk = Vx^2/2 in (0.499, 0.5), all exactly equal.
std::string GraphsAfterARun() {
  return "key a\nuntil-text Press key to continue\nkey Enter\n"
         "key m\nidle 5\nshot lm\nkey w\nidle 5\nshot wk\n" + Quit;
}

TEST(ViewsGraphView, TimeGraphsOfALoneMolecule) {
  struct Case {
    int numSteps;
    int lastX;  // x of the last plotted slot: 50 + Trunc(K / NumSteps x 20000)
    const char* step;
    const char* progress;
  };
  const Case cases[] = {
      {1000, 250, "1000", "100.00"},  // K = 10 slots at x 70, 90, ... 250
      {1500, 250, "1500", "100.00"},  // K = 15 slots, x(15) = 50 + 200
      // K = min(1200, 1000), x(1000) = 50 + Trunc(166.67); so many steps only from a data
      // file, with the same molecule in it
      {120000, 216, "120000", "100.00"},
  };
  ASSERT_EQ(Digits().Known(), 11u);
  for (const Case& c : cases) {
    SCOPED_TRACE("NumSteps " + std::to_string(c.numSteps));
    const harness::Run run = c.numSteps > MaxSteps
                                 ? views_test::RunLoneMoleculeFile(c.numSteps, GraphsAfterARun())
                                 : RunScript(Start() + GraphsAfterARun(), ConfigText(1, 0.25, 0.1, c.numSteps));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image lm = LoadPng(run.Shot("lm"));
    const Image wk = LoadPng(run.Shot("wk"));
    ASSERT_TRUE(lm.Loaded() && wk.Loaded());
    const int width = c.lastX - 51 + 1;

    // Gkx: y = Trunc(240 + 4 x 0.999...) = 243, from (51, 243) to the last slot.
    EXPECT_EQ(Count(lm, 14, 51, 243, c.lastX, 243), width);
    EXPECT_EQ(Count(lm, 14, 51, 0, 402, 384), width) << "nothing else yellow right of the axis";
    // "-1.0": a minus sign (one horizontal bar of yellow pixels) and "1.0".
    EXPECT_EQ(Text(lm, 16, 243, 3), "1.0");
    int barRows = 0;
    for (int y = 243; y <= 250; ++y) barRows += Count(lm, 14, 8, y, 15, y) > 0;
    EXPECT_EQ(barRows, 1);
    // Gky = 0 lies on the x axis, cyan over the red axis; its label "0.0" on the right.
    EXPECT_EQ(Count(lm, 3, 51, 240, c.lastX, 240), width);
    EXPECT_EQ(At(lm, c.lastX + 1, 240), 4);
    EXPECT_EQ(Text(lm, 330, 240, 3), "0.0");
    EXPECT_EQ(Text(lm, 300, 260, 6), c.step);
    EXPECT_EQ(Text(lm, 300, 270, 6), c.progress);

    // Wk: every sample equals the first, y = 240 - 159 = 81, each drawn from (51, 81).
    EXPECT_EQ(Count(wk, 14, 51, 81, c.lastX, 81), width);
    EXPECT_EQ(Count(wk, 14, 51, 0, 402, 384), width);
    // Slot 1 lies at x 50 + Trunc(20000 / NumSteps); at x 50 its line from (51, 81) covers
    // the y axis there.
    EXPECT_EQ(At(wk, 50, 81), c.numSteps > 20000 ? 14 : 4);
    // W1 in (0.499, 0.5) and 3/4, 1/2, 1/4 and 0 of it.
    EXPECT_EQ(Text(wk, 8, 82, 3), "0.5");
    EXPECT_EQ(Text(wk, 8, 122, 3), "0.4");
    EXPECT_EQ(Text(wk, 8, 162, 3), "0.2");
    EXPECT_EQ(Text(wk, 8, 202, 3), "0.1");
    EXPECT_EQ(Text(wk, 8, 242, 3), "0.0");
  }
}

TEST(ViewsGraphView, CurvesStopAtTheirLimits) {
  struct Case {
    const char* name;
    std::string config;
    std::string dataFile;  // loaded as limits.mol when not empty
    std::string script;    // from the loaded state to the shot "graph"
    int x1, x2;            // the columns of the curve looked at
    int top, bottom;       // the rows it may reach and not pass (bottom -1: none)
  };
  const Case cases[] = {
      // Gkx 0, 100, -100: y 240, then 240 - 400 limited to 80, then 240 + 400 limited to 320.
      {"momentum", ConfigText(1, 0.25, 0.1, 1000),
       DataFile(1000, 300, {{0, 0, 1}, {100, 0, 1}, {-100, 0, 1}}), "key m\nidle 5\nshot graph\n",
       51, 120, 80, 320},
      // A small dense room measures a pressure above 10 x 10^-4 at density 0.8 (slot 80, x 210):
      // y 240 - 180 is limited to 80.
      {"pressure", "50\r\n0.8\r\n0.3\r\n300\r\n", "",
       "key a\nuntil-text Press key\nkey Enter\nkey p\nidle 5\nshot graph\n", 200, 215, 80, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = harness::FreshDir();
    std::string script = Start('a');
    if (!c.dataFile.empty()) {
      harness::WriteFile(dir + "/limits.mol", c.dataFile);
      script += LoadData("limits");
    }
    const harness::Run run = harness::RunIn(dir, script + c.script + Quit, c.config);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image graph = LoadPng(run.Shot("graph"));
    ASSERT_TRUE(graph.Loaded());
    EXPECT_EQ(Count(graph, 14, c.x1, c.top - 1, c.x2, c.top - 1), 0);
    EXPECT_GT(Count(graph, 14, c.x1, c.top, c.x2, c.top), 0);
    if (c.bottom >= 0) {
      EXPECT_GT(Count(graph, 14, c.x1, c.bottom, c.x2, c.bottom), 0);
      EXPECT_EQ(Count(graph, 14, c.x1, c.bottom + 1, c.x2, c.bottom + 1), 0);
    }
  }
}

TEST(ViewsGraphView, LoadedHistoriesWithoutAScaleDrawNoCurve) {
  ASSERT_EQ(Digits().Known(), 11u);
  struct Case {
    const char* name;
    int numSteps, stepNumber;
    std::vector<std::vector<double>> slots;
    const char* progress;
  };
  const Case cases[] = {
      // A first energy sample of 0 with later ones: the energy curve has no scale.
      {"w1zero", 1000, 300, {{1, 0, 0}, {1, 0, 0.5}, {1, 0, 0.5}}, "30.00"},
      // No run length: slots have no x position and the progress is 0.
      {"nosteps", 0, 300, {{1, 0, 0.5}, {1, 0, 0.5}, {1, 0, 0.5}}, "0.00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string dir = harness::FreshDir();
    harness::WriteFile(dir + "/" + c.name + ".mol", DataFile(c.numSteps, c.stepNumber, c.slots));
    const std::string script = Start() + LoadData(c.name) + "key w\nidle 5\nshot wk\nkey m\nidle 5\nshot lm\n" + Quit;
    const harness::Run run = harness::RunIn(dir, script, ConfigText(1, 0.25, 0.1, 1000));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image wk = LoadPng(run.Shot("wk"));
    const Image lm = LoadPng(run.Shot("lm"));
    ASSERT_TRUE(wk.Loaded() && lm.Loaded());
    EXPECT_EQ(Text(wk, 300, 260, 4), "300");
    EXPECT_EQ(Text(wk, 300, 270, 5), c.progress);
    EXPECT_EQ(Text(lm, 300, 270, 5), c.progress);
    // Frame and labels are there, the axis is untouched.
    EXPECT_EQ(Count(wk, 4, 51, 240, 320, 240), 270);
    EXPECT_EQ(Count(wk, 14, 0, 0, 402, 384), 0);
    if (c.numSteps == 0) {
      EXPECT_EQ(Count(lm, 14, 51, 0, 402, 384), 0);
      EXPECT_EQ(Count(lm, 3, 51, 80, 402, 248), 0) << "no Gky curve and no right-hand label";
    } else {
      // Momentum is still drawn: Gkx = 1 gives y 236 from x 51 to x(3) = 50 + 60.
      EXPECT_EQ(Count(lm, 14, 51, 236, 110, 236), 60);
    }
  }
}

}  // namespace
