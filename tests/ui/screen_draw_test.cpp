// The button table, the settings panel and the text field, drawn in this process on the
// in-memory screen.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/sim_state.h"
#include "tests/support/screen_image.h"
#include "tests/support/test_files.h"
#include "ui/device/device.h"
#include "ui/read_field.h"
#include "ui/screen.h"
#include "ui/shell_state.h"

namespace {

using harness::Cell;
using harness::ExpectPressed;
using harness::ExpectRaised;
using harness::OnlyColour;
using harness::SameArea;
using harness::TextCells;
using harness::ScreenImage;

// Corners are inclusive pixel positions, and id is the number handed to DrawButton.
struct Box {
  int16_t id;
  int x1, y1, x2, y2;
};

// Every button, with its box on the screen (those of the graph viewport shifted by (9, 29)).
const Box kAllButtons[] = {
    {1, 422, 58, 524, 76},    {2, 432, 103, 499, 116},  {3, 550, 103, 617, 116},
    {4, 550, 118, 617, 131},  {5, 564, 217, 631, 233},  {6, 528, 58, 631, 76},
    {7, 432, 103, 499, 116},  {8, 432, 118, 499, 131},  {9, 422, 217, 490, 233},
    {10, 492, 217, 560, 233}, {11, 330, 300, 379, 318}, {12, 260, 230, 334, 243},
    {13, 215, 300, 279, 318}, {17, 170, 180, 315, 193}, {18, 170, 195, 315, 208},
    {22, 538, 227, 550, 238}, {23, 551, 227, 563, 238}, {24, 538, 212, 550, 223},
    {25, 551, 212, 563, 223},
};
// These boxes count from the viewport's origin, so the test adds (9, 29) to compare them with the
// screen: button 14 spans x 2 to 44 here and 11 to 53 there.
const Box kViewportButtons[] = {
    {14, 2, 387, 44, 400},  {15, 45, 387, 87, 400},   {16, 88, 387, 130, 400},
    {20, 288, 389, 300, 400}, {21, 301, 389, 313, 400}, {26, 132, 387, 174, 400},
};

// Each test calls Start itself, because the input script differs from test to test and has to be
// given before the graphics open.
class ShellDraw : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = harness::FreshDir();
    // SimState is global and would otherwise carry one test's values into the next.
    SimState = SimStateRecord{};
  }
  /// The in-memory screen with the given input script, graphics started.
  void Start(const std::string& script) {
    // The folder given here is where the script's shot commands leave their PNG files, such as
    // shots/open.png.
    device::UseHeadlessBackend(script, dir_ + "/shots");
    int driver = DETECT;
    int mode = 0;
    initgraph(&driver, &mode, "");
    ASSERT_EQ(graphresult(), grOk);
  }
  // The ReadField table test has already closed the graphics at the end of its loop, so there this
  // is a second call.
  void TearDown() override { closegraph(); }
  std::string dir_;
};

// Some boxes coincide or overlap (2 and 7 are the same), so each button is compared only with its
// own raised picture, taken after the earlier ones were drawn.
TEST_F(ShellDraw, PressedThenRaisedLeavesNoTraceForEveryButton) {
  Start("");
  InitScreen();
  for (const Box& b : kAllButtons) {
    SCOPED_TRACE(b.id);
    DrawButton(b.id, 0);
    const harness::Image raised = ScreenImage();
    ExpectRaised(raised, b.x1, b.y1, b.x2, b.y2, "raised");
    DrawButton(b.id, 1);
    const harness::Image pressed = ScreenImage();
    ExpectPressed(pressed, b.x1, b.y1, b.x2, b.y2, "pressed");
    // The inset keeps the edge lines out of the count: for button 1 only x 424 to 521 and y 60 to
    // 73 are searched for white.
    EXPECT_GT(pressed.Count(15, b.x1 + 2, b.y1 + 2, b.x2 - 3, b.y2 - 3), 0) << "caption";
    DrawButton(b.id, 0);
    // The whole screen is compared, so a stray pixel outside the box fails too.
    EXPECT_TRUE(SameArea(raised, ScreenImage(), 0, 0, 639, 479));
  }
  for (const Box& b : kViewportButtons) {
    SCOPED_TRACE(b.id);
    // DrawButton now draws relative to (9, 29) and is clipped, while ScreenImage still uses
    // full-screen positions.
    setviewport(9, 29, 411, 431, true);
    DrawButton(b.id, 0);
    const harness::Image raised = ScreenImage();
    ExpectRaised(raised, b.x1 + 9, b.y1 + 29, b.x2 + 9, b.y2 + 29, "raised in the viewport");
    DrawButton(b.id, 1);
    ExpectPressed(ScreenImage(), b.x1 + 9, b.y1 + 29, b.x2 + 9, b.y2 + 29, "pressed in the viewport");
    DrawButton(b.id, 0);
    setviewport(0, 0, 639, 479, false);
    EXPECT_TRUE(SameArea(raised, ScreenImage(), 0, 0, 639, 479));
  }
}

// Id 19 is in neither table. Comparing its picture with that of button 1 separates what every call
// draws from the button itself.
TEST_F(ShellDraw, IdWithoutButtonDrawsOnlyPanelAndFrames) {
  Start("");
  InitScreen();
  DrawButton(19, 0);
  const harness::Image none = ScreenImage();
  // Starting again gives the second picture a fresh screen, without anything left from the first.
  Start("");
  InitScreen();
  DrawButton(1, 0);
  const harness::Image constants = ScreenImage();
  // Everything but the Constants box agrees; that box is still the plain menu panel.
  EXPECT_TRUE(SameArea(none, constants, 0, 0, 639, 57));
  // Together with rows 0 to 57 above, these strips surround the box: rows 77 to 479 below, columns
  // 0 to 421 to the left and 525 to 639 to the right.
  EXPECT_TRUE(SameArea(none, constants, 0, 77, 639, 479));
  EXPECT_TRUE(SameArea(none, constants, 0, 58, 421, 76));
  EXPECT_TRUE(SameArea(none, constants, 525, 58, 639, 76));
  EXPECT_TRUE(OnlyColour(none, 8, 422, 58, 524, 76));
  EXPECT_EQ(none.At(422, 83), 15) << "group frame";
  // 22 filled cells are the 21 of the label and one for a single-digit value.
  EXPECT_EQ(TextCells(none, 424, 300, 2, 27), 22) << "settings panel";
  for (int16_t id : {0, 27, -1}) {
    DrawButton(19, 0);
    const harness::Image before = ScreenImage();
    // Even with the pressed flag set, an unknown id must give the same screen as id 19.
    DrawButton(id, 1);
    EXPECT_TRUE(SameArea(before, ScreenImage(), 0, 0, 639, 479)) << id;
  }
}

TEST_F(ShellDraw, SettingsPanelShowsTheValuesAndIsClippedInTheGraphViewport) {
  Start("");
  InitScreen();
  SimState.NumMolecules = 1000;
  SimState.RoomDensity = 0.125;    // exact in binary: 3 decimals keep it
  SimState.Diameter = 0.0625;      // exact half at the 4th decimal: away from zero
  // Six digits are the widest value that fits: 27 cells of 8 pixels from x 424 end at 639, and the
  // label takes 21 of them.
  SimState.NumSteps = 123456;
  SimState.StepNumber = 7;
  SimState.CollisionCount = 98765;
  DrawButton(19, 0);
  const harness::Image panel = ScreenImage();
  // Reference glyphs of the expected texts, written by the graphics layer itself.
  const char* const expected[6] = {"1000", "0.125", "0.063", "123456", "7", "98765"};
  // The panel picture is already taken, so these texts cannot disturb it. The colour must be the
  // one Cell compares below.
  setcolor(2);
  for (int i = 0; i < 6; ++i) outtextxy(100, 100 + 10 * i, expected[i]);
  const harness::Image reference = ScreenImage();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(expected[i]);
    const int n = static_cast<int>(std::string(expected[i]).size());
    EXPECT_EQ(TextCells(panel, 424, 300 + 10 * i, 2, 27), 21 + n);
    for (int k = 0; k < n; ++k) {
      // Values start at x 592, which is 424 + 21 * 8, the first cell after the label.
      EXPECT_EQ(Cell(panel, 592 + 8 * k, 300 + 10 * i, 2), Cell(reference, 100 + 8 * k, 100 + 10 * i, 2))
          << "cell " << k;
    }
  }
  // A shorter value leaves nothing of the longer one behind.
  SimState.CollisionCount = 5;
  DrawButton(19, 0);
  // Row 350 is the sixth, the collision count. It held 21 + 5 = 26 filled cells with 98765 and
  // must fall to 22.
  EXPECT_EQ(TextCells(ScreenImage(), 424, 350, 2, 27), 22);

  // In the graph viewport the panel is clipped away; the frames are too.
  Start("");
  InitScreen();
  const harness::Image blank = ScreenImage();
  setviewport(9, 29, 411, 431, true);
  DrawButton(14, 0);
  setviewport(0, 0, 639, 479, false);
  // The viewport ends at x 411, so button 14 itself lies outside the compared columns.
  EXPECT_TRUE(SameArea(blank, ScreenImage(), 414, 0, 639, 479));
}

TEST_F(ShellDraw, ChooseOptionPanelClearsTheMenu) {
  Start("");
  InitScreen();
  const harness::Image fresh = ScreenImage();
  // Buttons 1 to 10 all lie inside the area compared below, so any remains of them would show.
  for (int16_t id = 1; id <= 10; ++id) DrawButton(id, 0);
  ChooseOptionPanel();
  EXPECT_TRUE(SameArea(fresh, ScreenImage(), 415, 27, 638, 239));
}

// The script is played into ReadField, and text is what the field must hold after Enter.
struct FieldCase {
  const char* name;
  const char* script;
  int maxLen;
  bool allowEmpty;
  const char* text;
};

// The cases pin the accepted characters at both ends, from ! to z, with space and { refused.
// Characters beyond maxLen are dropped: with a limit of 1, typing yn keeps y, Backspace removes it
// and the next n stays.
TEST_F(ShellDraw, ReadFieldAcceptsOnlyItsCharactersAndLimits) {
  const FieldCase cases[] = {
      {"plain", "type abc\nkey Enter\n", 8, false, "abc"},
      {"full range", "type !09AZaz\nkey Enter\n", 8, false, "!09AZaz"},
      {"too long", "type abcdefghij\nkey Enter\n", 8, false, "abcdefgh"},
      {"one letter", "type yn\nkey Backspace\ntype n\nkey Enter\n", 1, false, "n"},
      {"empty Enter ignored", "key Enter\nkey Enter\ntype 5\nkey Enter\n", 3, false, "5"},
      {"empty allowed", "key Enter\n", 3, true, ""},
      {"not accepted", "key Space\ntype {|}~\nkey Tab\nkey Esc\ntype x\nkey Enter\n", 5, false, "x"},
      {"cursor and function keys", "key Up\nkey F1\nkey Del\ntype k\nkey Enter\n", 5, false, "k"},
      {"backspace on empty", "key Backspace\nkey Backspace\ntype q\nkey Enter\n", 5, false, "q"},
      {"backspace in the middle", "type abc\nkey Backspace\nkey Backspace\ntype z\nkey Enter\n", 5, false, "az"},
  };
  for (const FieldCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The script belongs to the start of the graphics, so every case opens them anew.
    Start(c.script);
    setfillstyle(SOLID_FILL, 8);
    bar(90, 90, 300, 120);
    setcolor(14);
    // A text left over from before must not survive, which the case expecting an empty result
    // shows.
    std::string text = "old";
    ReadField(100, 100, text, static_cast<uint8_t>(c.maxLen), c.allowEmpty, device::FieldKind::Name);
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(getcolor(), 14) << "drawing colour restored";
    const harness::Image field = ScreenImage();
    // The field puts its first character one cell right of the given x, and the leading space
    // shifts the reference by the same 8 pixels.
    outtextxy(100, 110, " " + text);  // the same text one line lower, for reference
    const harness::Image reference = ScreenImage();
    const int n = static_cast<int>(text.size());
    for (int k = 1; k <= n; ++k) {
      EXPECT_EQ(Cell(field, 100 + 8 * k, 100, 14), Cell(reference, 100 + 8 * k, 110, 14)) << k;
    }
    // No cursor left, and nothing after the text.
    EXPECT_TRUE(OnlyColour(field, 8, 100 + 8 * (n + 1), 100, 300, 107));
    closegraph();
  }
}

TEST_F(ShellDraw, ReadFieldShowsTheCursorAndBackspaceOnEmptyChangesNothing) {
  // The states in the middle of typing are gone once ReadField returns, so the script itself takes
  // the pictures while the field is open.
  Start("shot open\nkey Backspace\nidle 3\nshot backspace\ntype ab\nidle 3\nshot two\n"
        "key Backspace\nidle 3\nshot one\nkey Enter\n");
  setfillstyle(SOLID_FILL, 8);
  bar(90, 90, 300, 120);
  setcolor(15);
  std::string text;
  ReadField(100, 100, text, 5, false, device::FieldKind::Number);
  ASSERT_EQ(text, "a");
  const harness::Image open = harness::LoadPng(dir_ + "/shots/open.png");
  const harness::Image backspace = harness::LoadPng(dir_ + "/shots/backspace.png");
  const harness::Image two = harness::LoadPng(dir_ + "/shots/two.png");
  const harness::Image one = harness::LoadPng(dir_ + "/shots/one.png");
  ASSERT_TRUE(open.Loaded() && backspace.Loaded() && two.Loaded() && one.Loaded());
  // The cursor: a line under the first cell.
  for (int x = 108; x <= 115; ++x) EXPECT_EQ(open.At(x, 107), 15) << x;
  // Eight white pixels in the whole area are exactly the cursor line, so nothing else is drawn in
  // an empty field.
  EXPECT_EQ(open.Count(15, 90, 90, 300, 120), 8);
  EXPECT_TRUE(SameArea(open, backspace, 0, 0, 639, 479));
  // Two characters, then the cursor in the third cell.
  EXPECT_GT(two.Count(15, 108, 100, 115, 106), 0);
  EXPECT_GT(two.Count(15, 116, 100, 123, 106), 0);
  // Rows 100 to 106 hold the glyph and row 107 the cursor, which lets the two be told apart within
  // a cell.
  EXPECT_EQ(two.Count(15, 124, 100, 131, 106), 0);
  EXPECT_GT(two.Count(15, 124, 107, 131, 107), 0) << "cursor after the text";
  // Backspace takes back the last character and the cursor moves with it.
  EXPECT_TRUE(SameArea(two, one, 90, 90, 115, 120));
  EXPECT_EQ(one.Count(15, 116, 100, 123, 106), 0);
  EXPECT_GT(one.Count(15, 116, 107, 123, 107), 0);
  // Row 107 is included here, so the cursor's former place in the third cell must be wiped as
  // well.
  EXPECT_EQ(one.Count(15, 124, 100, 300, 107), 0);
}

}  // namespace
