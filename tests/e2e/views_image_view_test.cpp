// The animation view: its controls and their limits, Stop, the silent end, and the discs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/views_test_support.h"
#include "tests/support/harness.h"

namespace {

using harness::ConfigText;
using harness::Image;
using harness::LoadPng;
using harness::RunScript;
using views_test::Digits;
using views_test::PictureCount;
using harness::Quit;
using views_test::Start;

// Name of the shot after key stroke i (appended rather than concatenated, which GCC 12
// mistakes for an overlapping copy).
std::string ShotName(size_t i) {
  std::string name = "k";
  name += std::to_string(i);
  return name;
}

// Values of the control panel, written on dark grey.
std::string StepTimeShown(const Image& img) { return Digits().Read(img, 575, 229, 5, 8); }
std::string DensityShown(const Image& img) { return Digits().Read(img, 575, 214, 5, 8); }

// The menu panel (415,27)-(638,239) of two shots is the same, pixel for pixel.
bool SameMenuPanel(const Image& a, const Image& b) {
  for (int y = 27; y <= 239; ++y) {
    for (int x = 415; x <= 638; ++x) {
      if (a.At(x, y) != b.At(x, y)) return false;
    }
  }
  return true;
}

// Starts the view and holds the left button at (x, y) from its first step on; the view's
// closing wait for the release keeps the control panel on the screen for the shot "held".
std::string HoldDuringView(int x, int y) {
  return "key i\nmove " + std::to_string(x) + " " + std::to_string(y) +
         "\nidle 1\ndown\nidle 2000\nshot held\nup\n";
}

TEST(ViewsImageView, HeldControlRepeatsOncePerStepWithinItsLimits) {
  ASSERT_EQ(Digits().Known(), 11u);
  struct Case {
    const char* control;
    int x, y;          // a pixel inside the control's hit area
    double density;    // of the configuration
    int steps;         // the view makes this many steps from step 0
    bool stepTime;     // which value to read
    const char* shown;
  };
  // From StepTimeMax 0.01: 2.01, 4.01, ... 18.01, then 20.01 is cut to 20.0.
  const Case cases[] = {
      {"+", 543, 232, 0.25, 1, true, "2.01"},    {"+", 543, 232, 0.25, 9, true, "18.01"},
      {"+", 543, 232, 0.25, 10, true, "20.00"},  {"+", 543, 232, 0.25, 12, true, "20.00"},
      {"-", 556, 232, 0.25, 2, true, "0.01"},    // never below 0.01
      {"/", 543, 217, 0.78, 1, false, "0.79"},   {"/", 543, 217, 0.78, 3, false, "0.80"},
      {"*", 556, 217, 0.05, 2, false, "0.03"},   {"*", 556, 217, 0.02, 1, false, "0.01"},
      {"*", 556, 217, 0.02, 3, false, "0.01"},
      {"*", 556, 217, 0.027, 1, false, "0.01"},  // 0.017 is below 0.02: straight to 0.01
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " held for " + std::to_string(c.steps) + " steps");
    const harness::Run run = RunScript(Start() + HoldDuringView(c.x, c.y) + Quit,
                                       ConfigText(1, c.density, 0.1, c.steps));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image held = LoadPng(run.Shot("held"));
    ASSERT_TRUE(held.Loaded());
    EXPECT_EQ(c.stepTime ? StepTimeShown(held) : DensityShown(held), c.shown);
  }
}

TEST(ViewsImageView, KeysActOncePerStroke) {
  ASSERT_EQ(Digits().Known(), 11u);
  std::string script = Start('a') + "key i\nidle 20\nshot first\n";
  std::vector<std::string> expected;
  auto press = [&](char key, const std::string& shown) {
    const std::string name = ShotName(expected.size());
    script += std::string("key ") + key + "\nshot " + name + "\n";
    expected.push_back(shown);
  };
  for (const char* shown : {"2.01", "4.01", "6.01", "8.01", "10.01", "12.01", "14.01", "16.01",
                            "18.01", "20.00", "20.00"}) {
    press('+', shown);
  }
  for (const char* shown : {"18.00", "16.00", "14.00", "12.00", "10.00", "8.00", "6.00", "4.00",
                            "2.00", "0.01", "0.01"}) {
    press('-', shown);
  }
  press('+', "2.01");
  press('-', "0.01");
  script += "key /\nshot denser\nkey s\nidle 20\n" + std::string(Quit);

  const harness::Run run = RunScript(script, ConfigText(100, 0.5, 0.1, 100000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image first = LoadPng(run.Shot("first"));
  ASSERT_TRUE(first.Loaded());
  EXPECT_EQ(StepTimeShown(first), "0.01");
  EXPECT_EQ(DensityShown(first), "0.50");
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "stroke " << i + 1);
    const Image img = LoadPng(run.Shot(ShotName(i)));
    ASSERT_TRUE(img.Loaded());
    EXPECT_EQ(StepTimeShown(img), expected[i]);
  }

  // "/" raises the density by 0.01; the settings line shows it with two decimals, and the
  // picture was cleared: the discs are drawn once at the new scale, not twice.
  const Image denser = LoadPng(run.Shot("denser"));
  ASSERT_TRUE(denser.Loaded());
  EXPECT_EQ(DensityShown(denser), "0.51");
  EXPECT_EQ(views_test::SettingsValue(denser, 310), "0.51");
  // The rewritten settings line is green on black.
  EXPECT_GT(denser.Count(2, 424, 310, 635, 317), 100);
  EXPECT_EQ(denser.Count(2, 424, 310, 635, 317) + denser.Count(0, 424, 310, 635, 317), 212 * 8);
  const Image last = LoadPng(run.Shot(ShotName(expected.size() - 1)));
  EXPECT_GT(PictureCount(denser, 11), 0);
  EXPECT_LT(PictureCount(denser, 11), PictureCount(last, 11) * 5 / 4);
}

TEST(ViewsImageView, StopEndsTheViewAndRestoresTheMenu) {
  ASSERT_EQ(Digits().Known(), 11u);
  struct Case {
    const char* how;
    std::string stop;
  };
  const Case cases[] = {
      {"key s", "key s\n"},
      {"Stop button", "move 460 110\ndown\nidle 5\nup\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    const std::string script = Start('a') + "shot menu\nkey i\nidle 40\n" + c.stop + "idle 20\nshot stopped\n" + Quit;
    const harness::Run run = RunScript(script, ConfigText(100, 0.5, 0.1, 2000));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image menu = LoadPng(run.Shot("menu"));
    const Image stopped = LoadPng(run.Shot("stopped"));
    ASSERT_TRUE(menu.Loaded() && stopped.Loaded());
    EXPECT_TRUE(SameMenuPanel(menu, stopped));
    EXPECT_GT(PictureCount(stopped, 11), 0) << "the last picture stays";
    const std::string step = views_test::SettingsValue(stopped, 340);
    ASSERT_FALSE(step.empty());
    EXPECT_GT(std::stoi(step), 0);
    EXPECT_LT(std::stoi(step), 2000);
  }
}

TEST(ViewsImageView, EndsSilentlyAtTheLastStepAndIgnoresOtherKeys) {
  ASSERT_EQ(Digits().Known(), 11u);
  // Keys without a meaning in the view, among them command letters of the main loop, are
  // read and dropped; none of them reaches the main loop after the view.
  const std::string script =
      Start('a') + "shot menu\nkey i\nidle 10\ntype haxcSAIi+\nshot typing\nidle 3000\nshot end\n" + Quit;
  const harness::Run run = RunScript(script, ConfigText(100, 0.5, 0.1, 150));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image menu = LoadPng(run.Shot("menu"));
  const Image typing = LoadPng(run.Shot("typing"));
  const Image end = LoadPng(run.Shot("end"));
  ASSERT_TRUE(menu.Loaded() && typing.Loaded() && end.Loaded());
  EXPECT_EQ(StepTimeShown(typing), "2.01") << "only the last key, +, acts";
  EXPECT_EQ(DensityShown(typing), "0.50");
  EXPECT_TRUE(SameMenuPanel(menu, end));
  EXPECT_EQ(views_test::SettingsValue(end, 340), "150");
  EXPECT_EQ(end.Count(3, 380, 151, 409, 180), 0) << "no help window";
  EXPECT_GT(PictureCount(end, 11), 0);
  // Nothing on the text screen but the closing text of the program.
  EXPECT_EQ(run.out.find("Thank You for using"), 0u) << run.out;
}

TEST(ViewsImageView, DiscOfALoneMoleculeAtTheRoomCorner) {
  // One molecule on the right edge line: x = RoomSize, y = RoomSize x 2^-31 (the first
  // random draw), moving in -x with a speed just below 1. RoomSize = sqrt(1/0.01) = 10.
  // After one step of 0.01 it is at pixel (Round(399.6), Round(400 - 0)) = (400, 400),
  // screen (409, 429); after 200 steps it has moved 2 units = 80 pixels to screen x 329.
  struct Case {
    double diameter;
    int steps;
    int centreX;
  };
  // Diameter 0.1245: Round(2.49) = 2 as well, so the scale is exactly 200 pixels per room
  // side for the radius.
  const Case cases[] = {{0.02, 1, 409},  {0.1, 1, 409},   {0.02, 200, 329},
                        {0.1, 200, 329}, {0.1245, 1, 409}};
  int discPixels = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("diameter " + std::to_string(c.diameter) + ", steps " + std::to_string(c.steps));
    const harness::Run run =
        RunScript(Start() + "key i\nidle 2000\nshot end\n" + Quit, ConfigText(1, 0.01, c.diameter, c.steps));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Image end = LoadPng(run.Shot("end"));
    ASSERT_TRUE(end.Loaded());
    EXPECT_EQ(end.At(c.centreX, 429), 11);
    if (c.diameter == 0.02) {
      // Radius Round(0.02 / 10 x 200) = Round(0.4) = 0: the disc is one pixel.
      EXPECT_EQ(PictureCount(end, 11), 1);
    } else {
      // Radius Round(0.1 / 10 x 200) = 2, the whole disc inside the picture (its lowest
      // row is the picture's last, 431); the old discs of the moving molecule are all
      // erased, so one disc remains.
      const int n = PictureCount(end, 11);
      EXPECT_EQ(end.Count(11, c.centreX - 2, 427, c.centreX + 2, 431), n);
      EXPECT_GT(n, 1);
      if (discPixels == 0) discPixels = n;
      EXPECT_EQ(n, discPixels);
    }
  }
}

TEST(ViewsImageView, PressureIsShownTenTimesTheReportsFigure) {
  ASSERT_EQ(Digits().Known(), 11u);
  // The same 100 steps from the same placement, once watched and once calculated: the view
  // shows the pressure times 10000 with 4 decimals, the report times 1000 with 2.
  const std::string config = ConfigText(100, 0.5, 0.1, 100);
  const harness::Run view = RunScript(Start('a') + HoldDuringView(600, 180) + Quit, config);
  ASSERT_EQ(view.exitCode, 0) << view.err;
  const Image held = LoadPng(view.Shot("held"));  // before the next run takes the folder
  ASSERT_TRUE(held.Loaded());
  const harness::Run calc = RunScript(
      Start('a') + "key a\nuntil-text Press key\nkey Enter\n" + Quit, config);
  ASSERT_EQ(calc.exitCode, 0) << calc.err;
  const std::string shown = Digits().Read(held, 424 + 11 * 8, 195, 12, 8);
  const std::string value = shown.substr(0, shown.find(' '));
  ASSERT_EQ(value.size(), value.find('.') + 5) << shown << ": 4 decimals";
  const std::vector<std::string> report = views_test::StatusLines(calc.out);
  ASSERT_EQ(report.size(), 1u) << calc.out;
  const double reported = views_test::ParseStatus(report[0]).pq;
  EXPECT_GT(reported, 0.1);
  EXPECT_NEAR(std::atof(value.c_str()), 10 * reported, 0.05 + 1e-9) << shown << " against " << report[0];
}

TEST(ViewsImageView, ControlPanelLabelsLinesAndBlock) {
  // A shot while the view runs (its closing redraws the group frames).
  const harness::Run run = RunScript(Start() + "key i\nidle 10\nshot held\nidle 3000\n" + Quit,
                                     ConfigText(1, 0.25, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image held = LoadPng(run.Shot("held"));
  ASSERT_TRUE(held.Loaded());
  // The labels in white, with the tops of their capitals D and S on the rows given.
  EXPECT_EQ(harness::TextCells(held, 422, 214, 15, 14), 7) << "Density";
  EXPECT_EQ(harness::TextCells(held, 422, 229, 15, 14), 14) << "Step time max.";
  EXPECT_GT(held.Count(15, 422, 214, 429, 214), 0);
  EXPECT_GT(held.Count(15, 422, 229, 429, 229), 0);
  // The two separator lines, light grey across the panel.
  for (const int y : {210, 225}) {
    EXPECT_EQ(held.Count(7, 415, y, 639, y), 225) << "line at " << y;
  }
  // The dark grey block over the Calculus frame, which is gone.
  EXPECT_TRUE(harness::OnlyColour(held, 8, 538, 83, 631, 150));
}

TEST(ViewsImageView, WithoutStepsThePressureReadsZero) {
  ASSERT_EQ(Digits().Known(), 11u);
  // NumSteps 0: the one step of the view is clamped back to 0, so no pressure per step
  // exists. The held button keeps the control panel up for the shot; the pressure graph
  // afterwards lies on its axis, nothing was stored.
  const std::string script =
      Start() + HoldDuringView(600, 180) + "key p\nidle 5\nshot graph\n" + Quit;
  const harness::Run run = RunScript(script, ConfigText(10, 0.5, 0.1, 0));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const Image held = LoadPng(run.Shot("held"));
  const Image graph = LoadPng(run.Shot("graph"));
  ASSERT_TRUE(held.Loaded() && graph.Loaded());
  EXPECT_EQ(Digits().Read(held, 424 + 11 * 8, 195, 6, 8), "0.0000");
  // "Pressure = 0.0000 *[10^4]": of its scale only the digits are known glyphs.
  EXPECT_EQ(Digits().Read(held, 424 + 17 * 8, 195, 9, 8), " ??10?4?");
  EXPECT_EQ(views_test::SettingsValue(held, 340), "0");
  // The curve: from (51,240) through x 52..210 at y 240, screen row 269.
  EXPECT_EQ(graph.Count(14, 60, 269, 219, 269), 160);
  EXPECT_EQ(graph.Count(14, 9, 29, 411, 268), 0);
}

}  // namespace
