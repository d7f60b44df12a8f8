// The export companion: CSV values worked out by hand, refusals that write nothing, and
// pictures equal to the program's own graphs.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/maxwell.h"
#include "io/data_file.h"
#include "tests/support/harness.h"
#include "tests/support/screen_image.h"
#include "views/chart.h"
#include "views/speed_chart.h"

namespace {

namespace fs = std::filesystem;

// Three molecules, 250 of 1000 steps (two samples), room 10, diameter 0.1.
// Speeds 0.9, 0.3 and 1.5 fall into the classes (0.8, 1.0], (0.2, 0.4] and (1.4, 1.6].
const char* const kHandMade =
    "1000\r\n250\r\n3\r\n1.0E+0001\r\n1.0E-0001\r\n"
    "0.5\r\n-0.25\r\n1.5\r\n"
    "0.5\r\n-0.25\r\n1.25\r\n"
    "0\r\n0.9\r\n1\r\n2\r\n"
    "-0.3\r\n0\r\n3\r\n4\r\n"
    "0\r\n-1.5\r\n5\r\n6\r\n";

// Where the graph pictures are cut out of the graph area (9,29)-(411,431).
constexpr int kCropTop = 57, kCropWidth = 387, kCropHeight = 309;

harness::Run RunExport(const std::string& dir, const std::string& args) {
  return harness::RunTool(dir, HS_EXPORT_EXE, args);
}

TEST(Export, HandMadeFileGivesTheValuesWorkedOutByHand) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", kHandMade);
  const harness::Run e = RunExport(dir, "t.mol --out out");
  ASSERT_EQ(e.exitCode, 0) << e.err;

  EXPECT_EQ(harness::ReadFile(dir + "/out/t-history.csv"),
            "step,momentum_x,momentum_y,kinetic_energy\r\n"
            "100,0.5,-0.25,1.5\r\n"
            "200,0.5,-0.25,1.25\r\n");
  EXPECT_EQ(harness::ReadFile(dir + "/out/t-molecules.csv"),
            "index,x,y,vx,vy,speed\r\n"
            "1,1,2,0,0.9,0.9\r\n"
            "2,3,4,-0.3,0,0.3\r\n"
            "3,5,6,0,-1.5,1.5\r\n");

  // Mean kinetic energy per molecule: (0.81 + 0.09 + 2.25) / 2 / 3 = 0.525; the expected
  // count of a class (a, b] is 3 (exp(-a^2 / 1.05) - exp(-b^2 / 1.05)).
  const std::string speeds = harness::ReadFile(dir + "/out/t-speeds.csv");
  ASSERT_EQ(speeds.rfind("class,speed_from,speed_to,molecules,maxwell_boltzmann\r\n", 0), 0u)
      << speeds;
  const int counts[10] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  size_t at = speeds.find("\r\n") + 2;
  double total = 0;
  for (int j = 0; j < 10; ++j) {
    const size_t end = speeds.find("\r\n", at);
    ASSERT_NE(end, std::string::npos);
    const std::string row = speeds.substr(at, end - at);
    at = end + 2;
    int cls = 0, molecules = -1;
    double from = -1, to = -1, expected = -1;
    ASSERT_EQ(std::sscanf(row.c_str(), "%d,%lf,%lf,%d,%lf", &cls, &from, &to, &molecules,
                          &expected),
              5)
        << row;
    EXPECT_EQ(cls, j + 1);
    EXPECT_DOUBLE_EQ(from, 0.2 * j);
    EXPECT_DOUBLE_EQ(to, 0.2 * (j + 1));
    EXPECT_EQ(molecules, counts[j]) << row;
    const double a = 0.2 * j, b = 0.2 * (j + 1);
    EXPECT_NEAR(expected, 3 * (std::exp(-a * a / 1.05) - std::exp(-b * b / 1.05)), 1e-12) << row;
    total += expected;
  }
  EXPECT_EQ(at, speeds.size());
  // Nearly all of the distribution lies below speed 2 at this energy.
  EXPECT_NEAR(total, 3 * (1 - std::exp(-4 / 1.05)), 1e-12);

  EXPECT_NE(e.out.find("Molecules: 3"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("kinetic energy 1.5"), std::string::npos) << e.out;
  // The summary rounds to 6 significant digits; the CSV above keeps every digit.
  EXPECT_NE(e.out.find("relative -0.166667)"), std::string::npos) << e.out;
  EXPECT_NE(e.out.find("Mean kinetic energy per molecule: 0.525\n"), std::string::npos) << e.out;

  // The speed picture: one line per occupied class at its upper edge, 120 x 1 x 2 / 3 = 80
  // pixels high (the picture is the graph cut out at row 57 of the graph area).
  const harness::Image v = harness::LoadPng(dir + "/out/t-v.png");
  ASSERT_TRUE(v.Loaded());
  EXPECT_EQ(v.width, kCropWidth);
  EXPECT_EQ(v.height, kCropHeight);
  for (int j = 0; j < 10; ++j) {
    const int x = 50 + 20 * (j + 1);
    const int yellow = v.Count(14, x, 80 - kCropTop, x, 239 - kCropTop);
    EXPECT_EQ(yellow, counts[j] ? 80 : 0) << "class " << j + 1;
  }
}

TEST(Export, DamagedFilesAreRefusedAndNothingIsWritten) {
  const std::string good = kHandMade;
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"ends early", good.substr(0, good.size() - 3)},
      {"malformed value", "1000\r\n250\r\n3\r\n1,0\r\n" + good.substr(good.find("1.0E-0001"))},
      {"no molecules", "1000\r\n0\r\n0\r\n10\r\n0.1\r\n"},
      {"too many molecules", "1000\r\n0\r\n1001\r\n10\r\n0.1\r\n"},
  };
  for (const auto& c : cases) {
    const std::string dir = harness::FreshDir();
    harness::WriteFile(dir + "/bad.mol", c.text);
    const harness::Run e = RunExport(dir, "bad.mol --out out");
    EXPECT_NE(e.exitCode, 0) << c.what;
    EXPECT_NE(e.err.find("Bad data file !"), std::string::npos) << c.what << ": " << e.err;
    EXPECT_FALSE(fs::exists(dir + "/out")) << c.what;
  }
  const std::string dir = harness::FreshDir();
  const harness::Run missing = RunExport(dir, "none.mol");
  EXPECT_NE(missing.exitCode, 0);
  EXPECT_NE(missing.err.find("File doesnot exists!"), std::string::npos) << missing.err;
}

// An output name held by a named pipe or a folder is refused before anything is written:
// the export never blocks on a pipe (the run is bounded by a timeout, so a hang fails).
TEST(Export, OutputNamesThatAreNotOrdinaryFilesAreRefusedAndNothingIsWritten) {
  for (const char* taken : {"t-history.csv", "t-speeds-mb.svg", "t-lm.png", "t-speeds-mb.png"}) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(taken) + (fifo ? " as a named pipe" : " as a folder"));
      const std::string dir = harness::FreshDir();
      harness::WriteFile(dir + "/t.mol", kHandMade);
      const std::string path = dir + "/" + taken;
      if (fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        fs::create_directory(path);
      }
      const harness::Run e = harness::RunTool(dir, "timeout", std::string("20 ") + HS_EXPORT_EXE + " t.mol");
      EXPECT_EQ(e.exitCode, 1) << e.err;
      EXPECT_NE(e.err.find(std::string(taken) + ": not an ordinary file"), std::string::npos) << e.err;
      EXPECT_EQ(e.out, "");
      for (const char* written : {"t-history.csv", "t-molecules.csv", "t-wk.png"}) {
        if (std::string(written) != taken) {
          EXPECT_FALSE(fs::exists(dir + "/" + written)) << written;
        }
      }
    }
  }
}

// The pictures are the program's graphs cut out of the screen, with the report's captions:
// the screen's "Wk[J]", "Lm[pgm/s]" and "V[ ]" name units the model does not have, and the
// screen's y-momentum label runs into "Step Number" when the momentum is near -2.4.
TEST(Export, PicturesAreTheProgramsGraphsWithTheReportsCaptions) {
  // The hand-made file with a y momentum of -2.4 in both samples (label row 249).
  std::string file = kHandMade;
  for (int k = 0; k < 2; ++k) {
    file.replace(file.find("-0.25\r\n"), 7, "-2.4\r\n");
  }
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", file);
  ASSERT_EQ(RunExport(dir, "t.mol").exitCode, 0);

  const std::string script =
      harness::ToMenu + "key l\ntype t\nkey Enter\ntype y\nkey Enter\nkey Enter\n" +
      "key m\nidle 3\nshot lm\nkey w\nidle 3\nshot wk\nkey v\nidle 3\nshot v\n" + harness::Quit;
  const harness::Run run = harness::RunIn(dir, script, harness::ConfigText(3, 0.03, 0.1, 1000));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // In graph coordinates: where the screen's caption stands and the report's replaces it,
  // and where the y-momentum label moves (below the footer, row 280).
  struct Caption {
    int x, y;
    std::string screen, report;
  };
  const struct {
    const char* name;
    std::vector<Caption> captions;
  } graphs[] = {
      {"lm", {{40, 65, "Lm[pgm/s]", "Lm"}, {330, 249, "-2.4", ""}, {330, 280, "", "-2.4"}}},
      {"wk", {{40, 65, "Wk[J]", "Wk"}}},
      {"v", {{270, 250, "V[ ]", "|v|"}}},
  };
  for (const auto& g : graphs) {
    SCOPED_TRACE(g.name);
    const harness::Image screen = harness::LoadPng(run.Shot(g.name));
    const harness::Image picture = harness::LoadPng(dir + "/t-" + g.name + ".png");
    ASSERT_TRUE(screen.Loaded() && picture.Loaded());
    ASSERT_EQ(picture.width, kCropWidth);
    ASSERT_EQ(picture.height, kCropHeight);
    const auto inCaption = [&](int gx, int gy) {
      for (const Caption& c : g.captions) {
        const int cells = static_cast<int>(std::max(c.screen.size(), c.report.size()));
        if (gx >= c.x && gx < c.x + 8 * cells && gy >= c.y && gy < c.y + 8) return true;
      }
      return false;
    };
    // Screen and picture in the picture's coordinates (the graph area at (9, 29), cut at
    // row 57 of it).
    harness::Image cut = picture;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) cut.pixels[y * picture.width + x] = screen.At(x + 9, y + 29 + kCropTop);
    }
    int differing = 0;
    for (int y = 0; y < picture.height; ++y) {
      for (int x = 0; x < picture.width; ++x) {
        if (picture.At(x, y) != cut.At(x, y) && !inCaption(x, y + kCropTop)) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
    for (const Caption& c : g.captions) {
      // Captions are drawn in colour 3 (cyan), the momentum label too; on the screen that
      // label shares its cells with the footer, so only the report's place is read.
      if (c.report.empty()) continue;
      EXPECT_TRUE(harness::ShowsText(picture, c.x, c.y - kCropTop, c.report, 3)) << c.report;
      if (!c.screen.empty()) {
        EXPECT_TRUE(harness::ShowsText(cut, c.x, c.y - kCropTop, c.screen, 3)) << c.screen;
      }
    }
    // Nothing of the graph is cut away: above the button strip (graph rows 385 on), the
    // graph area outside the picture is black.
    const int drawnOutside = 403 * 385 - screen.Count(0, 9, 29, 411, 29 + 384) -
                             (kCropWidth * kCropHeight - cut.Count(0, 0, 0, kCropWidth - 1, kCropHeight - 1));
    EXPECT_EQ(drawnOutside, 0);
    EXPECT_EQ(picture.Count(8, 0, 0, kCropWidth - 1, kCropHeight - 1), 0) << "strip";
    // The picture is a real graph, not an empty area: its axes are there in red.
    EXPECT_GT(picture.Count(4, 50, 240 - kCropTop, 320, 240 - kCropTop), 200);
  }
}

// A file saved before step 100 holds no sample: its history has a header and no row, no
// momentum or energy graph is drawn (they would be axes labelled with zeros), and the
// summary says so; the molecules, their speeds and the speed graph are written as ever.
TEST(Export, AFileWithoutSamplesHasNoTimeGraphsAndSaysWhy) {
  std::string file = kHandMade;
  file.replace(file.find("250\r\n"), 5, "50\r\n");
  file.erase(file.find("0.5\r\n"), std::string("0.5\r\n-0.25\r\n1.5\r\n0.5\r\n-0.25\r\n1.25\r\n").size());
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", file);
  const harness::Run e = RunExport(dir, "t.mol");
  ASSERT_EQ(e.exitCode, 0) << e.err;
  EXPECT_NE(e.out.find("Samples: 0\nNo samples yet (fewer than 100 steps made): the history has no rows, and "
                       "the momentum and energy graphs are not drawn.\n"),
            std::string::npos)
      << e.out;
  EXPECT_EQ(harness::ReadFile(dir + "/t-history.csv"), "step,momentum_x,momentum_y,kinetic_energy\r\n");
  EXPECT_FALSE(fs::exists(dir + "/t-lm.png"));
  EXPECT_FALSE(fs::exists(dir + "/t-wk.png"));
  for (const char* written : {"t-molecules.csv", "t-speeds.csv", "t-v.png", "t-speeds-mb.png", "t-speeds-mb.svg"}) {
    EXPECT_TRUE(fs::exists(dir + "/" + written)) << written;
  }
}

}  // namespace

namespace {

// The slide chart of the speeds: bars as counted, the curve at the measured energy, and the
// layout the chart reports (worked out in-process from the same file).
TEST(Export, SpeedChartShowsTheCountsAndTheMaxwellBoltzmannCurve) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/t.mol", kHandMade);
  ASSERT_EQ(RunExport(dir, "t.mol").exitCode, 0);
  const harness::Image png = harness::LoadPng(dir + "/t-speeds-mb.png");
  ASSERT_TRUE(png.Loaded());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);

  DataFileContents contents;
  ASSERT_TRUE(ReadDataFileContents(dir + "/t.mol", contents).Ok());
  CommitDataFile(contents);
  const chart::Chart c = SpeedHistogramChart(10);
  const chart::Frame f = chart::Layout(c);
  const int counts[10] = {0, 1, 0, 0, 1, 0, 0, 1, 0, 0};
  for (int j = 0; j < 10; ++j) {
    // The bar's top and bottom: its highest and lowest blue pixel (the curve may cross it).
    const int x = f.PixelX(0.2 * j + 0.1);
    int highest = -1, lowest = -1;
    for (int y = f.legendBottom + 1; y <= f.bottom; ++y) {
      if (png.At(x, y) != chart::LightBlue) continue;
      if (highest < 0) highest = y;
      lowest = y;
    }
    if (counts[j] == 0) {
      EXPECT_EQ(highest, -1) << "class " << j + 1;
    } else {
      EXPECT_EQ(highest, f.PixelY(counts[j]) + 1) << "class " << j + 1;
      EXPECT_EQ(lowest, f.PixelY(0) - 1) << "class " << j + 1;
    }
  }
  // The curve: 3 f(v) 0.2 with the mean energy 0.525, read where the legend is not.
  int onCurve = 0, tried = 0;
  for (double v = 0.05; v < 2; v += 0.05) {
    const int x = f.PixelX(v), y = f.PixelY(3 * MaxwellSpeedDensity(v, 0.525) * 0.2);
    if (x >= f.legendLeft && y <= f.legendBottom) continue;
    ++tried;
    onCurve += png.Count(chart::Red, x, y - 1, x, y + 1) > 0;
  }
  EXPECT_GT(tried, 20);
  EXPECT_EQ(onCurve, tried);
  // Every y tick is above the tallest bar and the curve's peak (3 f(0.725) 0.2 = 0.52).
  EXPECT_GE(f.y.to, 1.0);
  const std::string svg = harness::ReadFile(dir + "/t-speeds-mb.svg");
  EXPECT_NE(svg.find(">Maxwell-Boltzmann</text>"), std::string::npos);
  EXPECT_NE(svg.find(">class width 0.2</text>"), std::string::npos);
  EXPECT_NE(svg.find(">mean energy 0.525</text>"), std::string::npos);
}

// --help names every file the export writes, and the export writes no file it does not name.
TEST(Export, HelpDescribesEveryOutput) {
  const std::string dir = harness::FreshDir();
  const harness::Run help = RunExport(dir, "--help");
  ASSERT_EQ(help.exitCode, 0);
  harness::WriteFile(dir + "/t.mol", kHandMade);
  ASSERT_EQ(RunExport(dir, "t.mol --out out").exitCode, 0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(dir + "/out")) {
    const std::string name = entry.path().filename().string();
    ASSERT_EQ(name.rfind("t-", 0), 0u) << name;
    EXPECT_NE(help.out.find("FILE-" + name.substr(2)), std::string::npos) << name << "\n" << help.out;
    ++files;
  }
  EXPECT_EQ(files, 8);
  size_t named = 0;
  for (size_t at = help.out.find("FILE-"); at != std::string::npos; at = help.out.find("FILE-", at + 1)) ++named;
  EXPECT_EQ(named, 8u) << help.out;
  for (const char* what : {"summary", "6 significant", "full precision", "Maxwell", "refused"}) {
    EXPECT_NE(help.out.find(what), std::string::npos) << what;
  }
}

// The man page names exactly the options the command line defines.
TEST(Export, ManPageNamesTheOptionsOfTheCommandLine) {
  const harness::Run help = RunExport(harness::FreshDir(), "--help");
  ASSERT_EQ(help.exitCode, 0);
  const std::set<std::string> defined = harness::LongOptionsIn(help.out);
  EXPECT_EQ(defined, (std::set<std::string>{"--help", "--out"}));
  EXPECT_EQ(harness::LongOptionsIn(harness::ReadFile(std::string(HS_SOURCE_DIR) + "/packaging/hardspheres-export.1")),
            defined);
}

// Wrong arguments are told, with the usage, and end with exit code 2.
TEST(Export, WrongArgumentsEndWithTheUsage) {
  for (const char* args : {"", "--bogus t.mol", "t.mol --out", "a.mol b.mol"}) {
    SCOPED_TRACE(args);
    const harness::Run e = RunExport(harness::FreshDir(), args);
    EXPECT_EQ(e.exitCode, 2);
    EXPECT_NE(e.err.find("Usage: hardspheres-export"), std::string::npos) << e.err;
  }
}

}  // namespace
