// The main screen, the author and help windows and the button animation, seen in shots.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/shell_common.h"
#include "tests/support/harness.h"

using namespace shell_test;

namespace {

// x of the first value cell of the settings lines, and the y of each line.
constexpr int kValueX = 592;
// Index 0 is the molecule count, 4 the step number and 5 the collision number. The arrays of
// expected cell counts below follow the same order, so a line moved here must be moved there too.
constexpr int kSettingsY[6] = {300, 310, 320, 330, 340, 350};

// Takes one shot before any input and one at the menu. The digits are checked without reading
// them: the zeros of the first shot serve as the pattern for the numbers in the second.
TEST(ShellScreen, StartUpScreenBeforeTheConfigurationIsRead) {
  // The first poll is the author window's wait: the shot shows it over the main screen.
  const harness::Run run = harness::RunScript(
      std::string("shot start\n") + harness::ToMenu + "idle 5\nshot menu\n" + harness::Quit, DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const harness::Image im = ExpectShot(run, "start");
  ASSERT_TRUE(im.Loaded());

  // Title and frames.
  EXPECT_GT(im.Count(3, 100, 15, 100 + 53 * 8 - 1, 22), 100);
  // The title is 53 cells of 8 pixels, x 100 to 523, and 8 rows high, 15 to 22. Cyan and black
  // must add up to that whole area, so a third colour anywhere in it fails.
  EXPECT_EQ(im.Count(3, 100, 15, 100 + 53 * 8 - 1, 22) + im.Count(0, 100, 15, 100 + 53 * 8 - 1, 22),
            53 * 8 * 8);
  // Single pixels stand for whole lines and panels. Where an end matters, two neighbours are
  // listed: x 523 is still cyan and 524 is black, so the line under "Instructions:" may be neither
  // longer nor shorter.
  struct Px { int x, y, colour; const char* what; };
  const Px fixed[] = {
      {8, 28, 2, "inner work frame"},     {412, 432, 2, "inner work frame"},
      {7, 27, 2, "outer work frame"},     {413, 433, 2, "outer work frame"},
      {9, 29, 0, "work area"},            {200, 100, 0, "work area"},
      {7, 26, 7, "top line"},             {639, 26, 7, "top line"},
      {300, 434, 7, "line under work"},   {414, 100, 7, "separator"},
      {414, 434, 7, "separator"},         {500, 240, 7, "panel divider"},
      {639, 300, 7, "right edge"},        {7, 440, 7, "credit strip"},
      {639, 447, 7, "credit strip"},      {300, 447, 7, "credit strip"},
      {416, 45, 8, "menu panel"},         {637, 238, 8, "menu panel"},
      {422, 38, 3, "line under Choose"},  {530, 38, 3, "line under Choose"},
      {422, 258, 3, "line under Instr."}, {523, 258, 3, "line under Instr."},
      {524, 258, 0, "line under Instr. ends"},
      {422, 83, 15, "Data frame"},        {510, 150, 15, "Data frame"},
      {538, 83, 15, "Calculus frame"},    {631, 150, 15, "Calculus frame"},
  };
  for (const Px& p : fixed) EXPECT_EQ(im.At(p.x, p.y), p.colour) << p.what << " " << p.x << "," << p.y;

  // Headings in cyan, the credit line in cyan.
  struct Text { int x, y, chars; int colour; const char* what; };
  // The chars values include inner blanks, as in "Choose option:" with 6 + 1 + 7 = 14.
  const Text texts[] = {
      {422, 30, 14, 3, "Choose option:"}, {422, 250, 13, 3, "Instructions:"},
      {422, 270, 12, 3, "File in use:"},  {422, 285, 9, 3, "Settings:"},
      {442, 87, 4, 3, "Data"},            {555, 87, 8, 3, "Calculus"},
  };
  for (const Text& t : texts) {
    // Two cells more than the text needs are scanned, so that extra characters at its end would
    // raise the count.
    EXPECT_EQ(TextCells(im, t.x, t.y, t.colour, t.chars + 2), t.chars) << t.what;
  }
  EXPECT_GT(im.Count(3, 20, 438, 630, 445), 50) << "credit line";

  // The file name bar is black: the name is one blank.
  EXPECT_TRUE(OnlyColour(im, 0, 529, 269, 629, 277));

  // The settings panel shows zeros: one green cell, except the two reals ("0.000").
  const int zeroCells[6] = {1, 5, 5, 1, 1, 1};
  for (int i = 0; i < 6; ++i) {
    // In front of the value lie (592 - 424) / 8 = 21 cells. A plain 0 therefore gives 22 and
    // "0.000" gives 26, one less than the 27 scanned.
    EXPECT_EQ(TextCells(im, 424, kSettingsY[i], 2, 27), 21 + zeroCells[i]) << "settings line " << i;
  }
  // The glyph of the first zero is kept as the reference, for the other lines of this shot and for
  // the digits of the menu shot further down.
  const auto zero = Cell(im, kValueX, kSettingsY[0], 2);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(Cell(im, kValueX, kSettingsY[i], 2), zero) << i;

  // The menu buttons are there, raised (the author window covers none of them).
  for (const MenuButton& b : kMenuButtons) ExpectRaised(im, b.x1, b.y1, b.x2, b.y2, b.caption);

  // The author window: cyan-blue outline, dark grey inside, its O.K. button.
  EXPECT_EQ(im.At(150, 150), 11);
  // With (150, 150), these are three corners of the window's outline, which fix its size as 150 to
  // 400 by 150 to 380.
  EXPECT_EQ(im.At(400, 380), 11);
  EXPECT_EQ(im.At(150, 380), 11);
  EXPECT_EQ(im.At(155, 300), 8);
  EXPECT_GT(im.Count(11, 151, 151, 399, 179), 100) << "title";
  EXPECT_EQ(TextCells(im, 180, 180, 15, 27), 21);
  EXPECT_EQ(TextCells(im, 180, 190, 15, 27), 19);
  EXPECT_EQ(TextCells(im, 180, 210, 15, 27), 21);
  EXPECT_EQ(TextCells(im, 180, 220, 15, 27), 22);
  EXPECT_GT(im.Count(15, 175, 340, 399, 367), 50) << "name and address";
  ExpectRaised(im, 330, 300, 379, 318, "O.K.");

  // After the configuration: 100, 0.500, 0.100, 2000, 0, 0; the window is gone.
  const harness::Image menu = ExpectShot(run, "menu");
  ASSERT_TRUE(menu.Loaded());
  const int cells[6] = {3, 5, 5, 4, 1, 1};
  // The same 21 cells precede the values as in the start shot: 2000 gives 21 + 4 = 25, and 0.500
  // gives 21 + 5 = 26.
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(TextCells(menu, 424, kSettingsY[i], 2, 27), 21 + cells[i]) << "settings line " << i;
  }
  EXPECT_EQ(Cell(menu, kValueX + 8, kSettingsY[0], 2), zero) << "the 0s of 100";
  EXPECT_EQ(Cell(menu, kValueX + 16, kSettingsY[0], 2), zero);
  EXPECT_EQ(Cell(menu, kValueX, kSettingsY[1], 2), zero) << "0.500 begins with 0";
  // Neither shot needs to know what a point looks like: "0.000" and "0.500" both have it in their
  // second cell, so the two must match.
  EXPECT_EQ(Cell(menu, kValueX + 8, kSettingsY[1], 2), Cell(im, kValueX + 8, kSettingsY[1], 2))
      << "the point";
  EXPECT_EQ(Cell(menu, kValueX + 24, kSettingsY[1], 2), zero);
  EXPECT_EQ(Cell(menu, kValueX + 24, kSettingsY[2], 2), zero) << "0.100";
  EXPECT_EQ(Cell(menu, kValueX + 32, kSettingsY[2], 2), zero);
  EXPECT_NE(Cell(menu, kValueX + 16, kSettingsY[2], 2), zero) << "the 1 of 0.100";
  // In "0.100" the 1 is the third cell, 16 pixels after the start of the value; in "100" it is the
  // first. Both must be the same glyph.
  EXPECT_EQ(Cell(menu, kValueX + 16, kSettingsY[2], 2), Cell(menu, kValueX, kSettingsY[0], 2))
      << "the 1 of 100";
  // Cell 3 was found to be a zero above, so this equality makes the last digit of 0.500 a zero
  // too.
  EXPECT_EQ(Cell(menu, kValueX + 24, kSettingsY[1], 2), Cell(menu, kValueX + 32, kSettingsY[1], 2));
  EXPECT_EQ(Cell(menu, kValueX, kSettingsY[4], 2), zero);
  // The area is the inside of the author window's outline, which lies over the black work area; a
  // remnant of the window would show as another colour.
  EXPECT_TRUE(OnlyColour(menu, 0, 151, 151, 399, 379)) << "author window restored";
  for (const MenuButton& b : kMenuButtons) ExpectRaised(menu, b.x1, b.y1, b.x2, b.y2, b.caption);
}

// One input given to the author window right after the start. Where closes is false, the test must
// close the window itself to go on.
struct CloseCase {
  const char* name;
  const char* input;  // given while the author window is open
  bool closes;
};

// Each case starts the program anew and looks at which window is open after the input. No
// harness::ToMenu comes first, as it would already have closed the window under test.
TEST(ShellScreen, AuthorWindowClosesOnEnterOrLeftClickOnOkOnly) {
  // In these scripts "buttons 2" holds the right button and "buttons 3" both. The area for clicks
  // counts its corner (375, 314) as inside, while x 331 lies on the drawn button, which begins at
  // 330, but outside the area.
  const CloseCase cases[] = {
      {"enter", "key Enter\n", true},
      {"left click on O.K.", "click 350 308\n", true},
      {"left click on the O.K. area's corner", "click 375 314\n", true},
      {"right click on O.K.", "move 350 308\nbuttons 2\nidle 5\nbuttons 0\n", false},
      {"both buttons on O.K.", "move 350 308\nbuttons 3\nidle 5\nbuttons 0\n", false},
      {"left click beside O.K.", "click 331 308\n", false},
      {"other key", "key o\nkey Space\n", false},
  };
  for (const CloseCase& c : cases) {
    SCOPED_TRACE(c.name);
    // An Enter is added only for the inputs that leave the window open. "key a" then answers the
    // placement window, so that harness::Quit finds the menu in either case.
    const std::string script = std::string(c.input) + "idle 5\nshot after\n" +
                               (c.closes ? "" : "key Enter\n") + "key a\n" + harness::Quit;
    const harness::Run run = harness::RunScript(script, DefaultConfig());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const harness::Image im = ExpectShot(run, "after");
    if (!im.Loaded()) continue;
    // Open: the author window's corner; closed: the placement window that follows.
    EXPECT_EQ(im.At(400, 380) == 11, !c.closes);
    // Both windows have a corner at (150, 150), so here the colour tells them apart: 11 for the
    // author window, 3 for the placement window. The point (400, 380) lies outside the smaller
    // placement window.
    EXPECT_EQ(im.At(150, 150), c.closes ? 3 : 11);
  }
}

// Opens and closes the window twice, by key and by mouse. The shot "menu" is the reference for
// three others: after the capital letter and after each of the two closings.
TEST(ShellScreen, HelpWindowOpensOnHAndRestoresTheScreen) {
  const std::string script = std::string(harness::ToMenu) +
                             "idle 5\nshot menu\nkey H\nidle 5\nshot capital\n"
                             "key h\nidle 5\nshot help\nkey q\nclick 100 100\nidle 5\nshot still\n"
                             "key Enter\nidle 5\nshot closed\n"
                             "click 520 224\nidle 5\nshot byclick\nclick 350 308\nidle 5\nshot closed2\n" +
                             harness::Quit;
  const harness::Run run = harness::RunScript(script, DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const harness::Image menu = ExpectShot(run, "menu");
  const harness::Image capital = ExpectShot(run, "capital");
  const harness::Image help = ExpectShot(run, "help");
  const harness::Image still = ExpectShot(run, "still");
  const harness::Image closed = ExpectShot(run, "closed");
  const harness::Image byclick = ExpectShot(run, "byclick");
  const harness::Image closed2 = ExpectShot(run, "closed2");
  ASSERT_TRUE(menu.Loaded() && help.Loaded() && closed.Loaded() && byclick.Loaded());

  EXPECT_TRUE(SameArea(menu, capital, 0, 0, 639, 479)) << "\"H\" opens nothing";

  EXPECT_EQ(help.At(150, 150), 11);
  EXPECT_EQ(help.At(410, 350), 11);
  EXPECT_EQ(help.At(160, 300), 8);
  // The square has 30 by 30 = 900 pixels. The bound of 400 leaves room for those taken by the
  // question mark, which is counted next in a taller area.
  EXPECT_GT(help.Count(3, 380, 151, 409, 180), 400) << "cyan square";
  EXPECT_GT(help.Count(4, 380, 140, 409, 200), 10) << "red question mark";
  EXPECT_GT(help.Count(11, 151, 151, 370, 185), 50) << "title";
  EXPECT_EQ(TextCells(help, 160, 190, 15, 30), 15) << "1.Choose option";
  EXPECT_EQ(TextCells(help, 160, 220, 15, 30), 10) << "2.Buttons:";
  // Three cells of 8 pixels cover x 175 to 198. They are empty but still part of the text, so the
  // next count comes to 3 + 23 = 26.
  EXPECT_EQ(help.Count(7, 175, 200, 198, 207), 0) << "three leading blanks";
  EXPECT_EQ(TextCells(help, 175, 200, 7, 28), 26) << "   with mouse(left button)";
  EXPECT_EQ(TextCells(help, 175, 230, 7, 28), 27) << "Constants - change settings";
  EXPECT_EQ(TextCells(help, 165, 330, 7, 30), 30) << "For further...";
  ExpectRaised(help, 330, 300, 379, 318, "O.K.");
  EXPECT_TRUE(SameArea(help, still, 0, 0, 639, 479)) << "other keys and clicks are ignored";

  EXPECT_TRUE(SameArea(menu, closed, 0, 0, 639, 479)) << "screen restored after Enter";
  EXPECT_EQ(byclick.At(410, 350), 11) << "a click on Help opens it too";
  EXPECT_TRUE(SameArea(menu, closed2, 0, 0, 639, 479)) << "screen restored after O.K.";
}

// The button is let go at (100, 100), far from where it was pressed, and Help still opens: the
// place of the press decides the command, and the release sets it off. The closing Enter shuts the
// help window for harness::Quit.
TEST(ShellScreen, ButtonIsDrawnPressedWhileHeldAndActsOnRelease) {
  const std::string script = std::string(harness::ToMenu) +
                             "move 520 224\ndown\nidle 5\nshot held\nmove 100 100\nidle 5\n"
                             "shot moved\nup\nidle 5\nshot released\nkey Enter\n" +
                             harness::Quit;
  const harness::Run run = harness::RunScript(script, DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const harness::Image held = ExpectShot(run, "held");
  const harness::Image moved = ExpectShot(run, "moved");
  const harness::Image released = ExpectShot(run, "released");
  ASSERT_TRUE(held.Loaded() && moved.Loaded() && released.Loaded());
  ExpectPressed(held, 492, 217, 560, 233, "Help held");
  // The point (410, 350) is the lower right corner of the help window, so colour 11 there means
  // that the window is open.
  EXPECT_NE(held.At(410, 350), 11) << "nothing opens before the release";
  ExpectPressed(moved, 492, 217, 560, 233, "Help held off the button");
  // The help window ends at x 410 and the button begins at 492, so the button can be seen while
  // the window is open.
  ExpectRaised(released, 492, 217, 560, 233, "Help released");
  EXPECT_EQ(released.At(410, 350), 11) << "the help window opens on release";
  // The pressed caption moved with the face: raised and pressed faces differ there.
  EXPECT_FALSE(SameArea(held, released, 493, 218, 559, 232));
}

// The Enter closes the author window, after which the settings are read. The script has no
// harness::Quit: the program has to end by itself, with exit code 1 and its message on the
// standard output.
TEST(ShellScreen, MissingConfigurationFileEndsTheProgram) {
  const harness::Run run = harness::RunScript("key Enter\nidle 100\nkey a\n", "");
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("Configuration file not exists!"), std::string::npos) << run.out;
}

}  // namespace
