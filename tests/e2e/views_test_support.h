// Helpers of the end-to-end tests of the runs and graphs: scripts, report lines and reading
// numbers back from screenshots.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "tests/support/harness.h"

namespace views_test {

/// Closes the author window and places the molecules on edge lines ("e") or at random ("a").
inline std::string Start(char placement = 'e') {
  return std::string("key Enter\nkey ") + placement + "\n";
}

/// A run longer than the histories hold (more than 100099 steps) can only come from a data
/// file, since start-up refuses such a step count. This runs `script` after loading one:
/// one molecule at the room's centre moving in -x at speed 0.9995 (as the edge line would
/// place it: Wk in (0.499, 0.5), Gkx shown -1.0), room side 2 (density 0.25), diameter 0.1,
/// step 0 of numSteps.
inline harness::Run RunLoneMoleculeFile(int numSteps, const std::string& script) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/lone.mol", std::to_string(numSteps) +
                                            "\r\n0\r\n1\r\n2\r\n0.1\r\n-0.9995\r\n0\r\n1\r\n1\r\n");
  return harness::RunIn(dir, Start() + "key l\ntype lone\nkey Enter\ntype y\nkey Enter\nkey Enter\n" + script,
                        harness::ConfigText(1, 0.25, 0.1, 1000));
}

/// The text-screen lines of a run, without line-end characters.
inline std::vector<std::string> Lines(const std::string& out) {
  std::vector<std::string> lines;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

/// The report lines of the calculation runs (they all begin " Step Nr. ").
inline std::vector<std::string> StatusLines(const std::string& out) {
  std::vector<std::string> status;
  for (const std::string& line : Lines(out)) {
    if (line.rfind(" Step Nr. ", 0) == 0) status.push_back(line);
  }
  return status;
}

/// The numbers of one report line.
struct Status {
  int step = -1, steps = -1, collisions = -1;
  double wk = 0, ro = 0, pq = 0, gkx = 0;
  std::string wkText, gkxText;
};
inline Status ParseStatus(const std::string& line) {
  Status s;
  char wk[64] = {}, ro[64] = {}, pq[64] = {}, gkx[64] = {};
  const int got = std::sscanf(line.c_str(), " Step Nr. %d/%d  Coll.Nr. %d Wk=%63s ro %63s Pq %63s Gkx %63s",
                              &s.step, &s.steps, &s.collisions, wk, ro, pq, gkx);
  EXPECT_EQ(got, 7) << line;
  s.wk = std::atof(wk);
  s.ro = std::atof(ro);
  s.pq = std::atof(pq);
  s.gkx = std::atof(gkx);
  s.wkText = wk;
  s.gkxText = gkx;
  return s;
}

/// Reads the 8x8 texts of a screenshot back into characters, with glyph shapes learnt from
/// texts whose content is known.
class Glyphs {
 public:
  /// Shape of the cell with its top left at (x, y): a bit for every pixel not of colour bg.
  static uint64_t Cell(const harness::Image& img, int x, int y, int bg) {
    uint64_t mask = 0;
    for (int dy = 0; dy < 8; ++dy) {
      for (int dx = 0; dx < 8; ++dx) {
        if (img.At(x + dx, y + dy) != bg) mask |= uint64_t{1} << (dy * 8 + dx);
      }
    }
    return mask;
  }
  /// Learns the characters of text, written at (x, y) on colour bg.
  void Learn(const harness::Image& img, int x, int y, const std::string& text, int bg) {
    for (size_t i = 0; i < text.size(); ++i) {
      const uint64_t mask = Cell(img, x + 8 * static_cast<int>(i), y, bg);
      if (text[i] != ' ') byMask_[mask] = text[i];
    }
  }
  /// Up to n characters from (x, y); blank cells give blanks, unknown shapes '?'; trailing
  /// blanks are dropped.
  std::string Read(const harness::Image& img, int x, int y, int n, int bg) const {
    std::string text;
    for (int i = 0; i < n && x + 8 * i + 7 < img.width; ++i) {
      const uint64_t mask = Cell(img, x + 8 * i, y, bg);
      if (mask == 0) {
        text += ' ';
        continue;
      }
      const auto it = byMask_.find(mask);
      text += it == byMask_.end() ? '?' : it->second;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  size_t Known() const { return byMask_.size(); }

 private:
  std::map<uint64_t, char> byMask_;
};

/// Digits and the point, learnt once from the settings panel of a start with known values
/// (every digit appears in 234, 0.567, 0.089 and 1000).
inline const Glyphs& Digits() {
  static const Glyphs glyphs = [] {
    Glyphs g;
    // A folder of its own, so that the test that first asks keeps its own folder intact;
    // one per process, since the tests run in parallel processes.
    const std::string dir = harness::FreshDir("views_glyphs." + std::to_string(getpid()));
    const harness::Run run = harness::RunIn(dir, Start('a') + "shot start\n" + harness::Quit,
                                            harness::ConfigText(234, 0.567, 0.089, 1000));
    const harness::Image img = harness::LoadPng(run.Shot("start"));
    if (!img.Loaded()) return g;
    g.Learn(img, 592, 300, "234", 0);
    g.Learn(img, 592, 310, "0.567", 0);
    g.Learn(img, 592, 320, "0.089", 0);
    g.Learn(img, 592, 330, "1000", 0);

    return g;
  }();
  return glyphs;
}

/// The value of a settings panel line (y 300, 310, ... 350) as the screen shows it.
inline std::string SettingsValue(const harness::Image& img, int y) {
  return Digits().Read(img, 592, y, 5, 0);  // x 632 on holds the panel edge
}

/// Number of pixels of colour c in the picture area (screen (9,29)-(411,431)).
inline int PictureCount(const harness::Image& img, int c) { return img.Count(c, 9, 29, 411, 431); }

}  // namespace views_test
