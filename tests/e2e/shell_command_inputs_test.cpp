// What fires each command: its key (the lower-case letter, not the capital) and a left click
// on every corner of its area (the bounds count as inside), never a click one pixel outside
// it. One program run per case: the screen, or the configuration file where the command
// shows nothing, is compared before and after the input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/shell_common.h"
#include "tests/support/harness.h"
#include "tests/support/test_files.h"

namespace {

// The settings of these runs, written plainly so that a Save of the constants dialog, which
// writes the program's own form, changes the file.
const std::string kConfig = "100\r\n0.5\r\n0.1\r\n200\r\n";

// What a fired command changes.
enum class Evidence {
  Screen,      // the compared rectangle of the screen
  ConfigFile,  // tirvak.cfg is written anew
  Ends,        // the program ends (no shot after the click)
};

struct AreaRow {
  const char* name;
  const char* prepare;  // script lines from the menu up to the state the area belongs to
  const char* key;      // the key that does the same (a script key name)
  int x1, y1, x2, y2;   // the click area [screen pixels, inclusive]
  const char* close;    // lines that leave what the command opened; harmless where it did not
                        // fire (no command letter of the state the click was given in)
  Evidence evidence = Evidence::Screen;
  int cx1 = 0, cy1 = 0, cx2 = 639, cy2 = 479;  // compared rectangle for Evidence::Screen
};

// The form that leaves the data file window without a file: a name, Enter, "n", Enter, O.K.
#define LEAVE_DATA_WINDOW "key q\nkey Enter\nkey n\nkey Enter\nkey Enter\n"
// The entries of a Change that passes the rules (2 molecules).
#define PASSING_ENTRIES "type 2\nkey Enter\ntype 0.5\nkey Enter\ntype 100\nkey Enter\n"
// A Change that passes the rules, an "Edge line" placement, then O.K.
#define PASSING_CHANGE PASSING_ENTRIES "key e\nkey Enter\n"

const AreaRow kRows[] = {
    // The main loop's commands.
    {"Help", "", "h", 494, 219, 556, 229, "key Enter\n"},
    {"Author", "", "t", 424, 219, 489, 229, "key Enter\n"},
    {"Constants", "", "c", 424, 60, 521, 72, "key Enter\n"},
    {"Save", "", "s", 434, 120, 495, 127, LEAVE_DATA_WINDOW},
    {"Load", "", "l", 434, 105, 495, 112, LEAVE_DATA_WINDOW},
    {"Image", "", "i", 552, 120, 613, 127, "idle 2000\n"},
    {"Calc", "", "a", 552, 105, 613, 112, "key Esc\n"},
    {"GraphButton", "", "g", 530, 60, 627, 72, ""},
    {"LmButton", "", "m", 13, 416, 49, 428, ""},
    {"PqButton", "", "p", 143, 416, 183, 428, ""},
    {"SpeedButton", "", "v", 99, 416, 135, 428, ""},
    {"WkButton", "", "w", 52, 416, 95, 428, ""},
    {"XRatioUp", "key v\n", "+", 300, 418, 308, 428, ""},
    {"XRatioDown", "key v\nkey +\n", "-", 311, 418, 319, 428, ""},
    {"Exit", "", "x", 566, 219, 627, 229, "key n\n"},
    // The exit confirmation.
    {"ExitNo", "key x\n", "n", 604, 408, 631, 419, ""},
    {"ExitYes", "key x\n", "y", 571, 408, 602, 419, "", Evidence::Ends},
    // O.K. of the help window (the author window's is the same).
    {"HelpOk", "key h\n", "Enter", 332, 302, 375, 314, "key Enter\n"},
    // The constants dialog.
    {"ConstantsChange", "key c\n", "c", 262, 232, 330, 239, PASSING_CHANGE},
    {"ConstantsSave", "key c\n", "s", 217, 302, 275, 314, "key Enter\n", Evidence::ConfigFile},
    {"ConstantsOk", "key c\n", "Enter", 331, 301, 376, 315, "key Enter\n"},
    // The placement choice, here after a Change (its inner areas, one pixel inside the
    // buttons' outlines).
    {"PlacementAccidental", "key c\nkey c\n" PASSING_ENTRIES, "a", 172, 182, 311, 189,
     "key a\nkey Enter\n"},
    {"PlacementEdgeLine", "key c\nkey c\n" PASSING_ENTRIES, "e", 172, 197, 311, 204,
     "key a\nkey Enter\n"},
    // O.K. of the data file window, once it has answered.
    {"DataWindowOk", "key s\nkey q\nkey Enter\nkey n\nkey Enter\n", "Enter", 331, 301, 376, 315,
     "key Enter\n"},
    // The animation's controls, seen in their values (step time, density) or, for Stop, in
    // the menu coming back. The animation runs to its end after the closing idle.
    {"AnimationStepTimeUp", "key i\n", "+", 540, 228, 546, 237, "idle 2000\n", Evidence::Screen,
     565, 228, 638, 238},
    {"AnimationStepTimeDown", "key i\nkey +\n", "-", 553, 228, 559, 237, "idle 2000\n",
     Evidence::Screen, 565, 228, 638, 238},
    {"AnimationDensityUp", "key i\n", "/", 540, 213, 546, 222, "idle 2000\n", Evidence::Screen,
     565, 213, 638, 223},
    {"AnimationDensityDown", "key i\n", "*", 553, 213, 559, 222, "idle 2000\n", Evidence::Screen,
     565, 213, 638, 223},
    {"AnimationStop", "key i\n", "s", 434, 104, 495, 115, "idle 2000\n", Evidence::Screen, 415,
     27, 638, 180},
};

struct InputCase {
  const AreaRow* row;
  const char* what;
  std::string input;  // script lines
  bool fires;
};

std::string CaseName(const InputCase& c) { return std::string(c.row->name) + "_" + c.what; }
void PrintTo(const InputCase& c, std::ostream* os) { *os << CaseName(c); }

std::string Click(int x, int y) {
  return "click " + std::to_string(x) + " " + std::to_string(y) + "\n";
}

// The key, its capital (for a letter), two opposite corners inside the area, one pixel
// beyond each of its four edges, at the middle of the edge, and both buttons held together
// in the middle (no left click).
std::vector<InputCase> Inputs() {
  std::vector<InputCase> cases;
  for (const AreaRow& r : kRows) {
    const std::string key = r.key;
    cases.push_back({&r, "Key", "key " + key + "\n", true});
    if (key.size() == 1 && key[0] >= 'a' && key[0] <= 'z') {
      cases.push_back({&r, "CapitalKey", "key " + std::string(1, char(key[0] - 'a' + 'A')) + "\n", false});
    }
    const int mx = (r.x1 + r.x2) / 2, my = (r.y1 + r.y2) / 2;
    cases.push_back({&r, "TopLeftCorner", Click(r.x1, r.y1), true});
    cases.push_back({&r, "BottomRightCorner", Click(r.x2, r.y2), true});
    cases.push_back({&r, "LeftOfIt", Click(r.x1 - 1, my), false});
    cases.push_back({&r, "RightOfIt", Click(r.x2 + 1, my), false});
    cases.push_back({&r, "AboveIt", Click(mx, r.y1 - 1), false});
    cases.push_back({&r, "BelowIt", Click(mx, r.y2 + 1), false});
    cases.push_back({&r, "BothButtonsInside",
                     "move " + std::to_string(mx) + " " + std::to_string(my) +
                         "\nbuttons 3\nidle 5\nbuttons 0\n",
                     false});
  }
  return cases;
}

class CommandInput : public ::testing::TestWithParam<InputCase> {};

TEST_P(CommandInput, FiresOnItsKeyAndItsAreaOnly) {
  const InputCase& c = GetParam();
  const AreaRow& row = *c.row;
  const std::string script = std::string(harness::ToMenu) + row.prepare +
                             "idle 5\nshot before\n" + c.input + "idle 5\nshot after\n" +
                             row.close + harness::Quit;
  const std::string dir = harness::FreshDir("input-" + CaseName(c));
  const harness::Run run = harness::RunIn(dir, script, kConfig);
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const harness::Image before = harness::ExpectShot(run, "before");
  ASSERT_TRUE(before.Loaded());
  const harness::Image after = harness::LoadPng(run.Shot("after"));

  bool fired = false;
  switch (row.evidence) {
    case Evidence::Screen:
      ASSERT_TRUE(after.Loaded());
      fired = !harness::SameArea(before, after, row.cx1, row.cy1, row.cx2, row.cy2);
      break;
    case Evidence::ConfigFile:
      fired = harness::ReadFile(dir + "/tirvak.cfg") != kConfig;
      break;
    case Evidence::Ends:
      fired = !after.Loaded();
      break;
  }
  EXPECT_EQ(fired, c.fires) << c.input;
}

INSTANTIATE_TEST_SUITE_P(Commands, CommandInput, ::testing::ValuesIn(Inputs()),
                         [](const auto& info) { return CaseName(info.param); });

}  // namespace
