// The placement choice, the exit confirmation, the graph commands and the return from a run.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/shell_common.h"
#include "tests/support/harness.h"

using namespace shell_test;

namespace {

// Nothing is put between the copies, so the line has to bring its own newline; a count of zero or
// less gives an empty text.
std::string Repeat(const std::string& line, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += line;
  return text;
}

// One input tried on the open placement window. Where chooses is false the window must stay open,
// so the test itself has to answer it before the script can leave the program.
struct ChoiceCase {
  const char* name;
  const char* input;  // given while the placement window is open
  bool chooses;
};

// Runs the program once per case and compares a shot taken before the input with one taken after
// it. The script begins with a bare Enter, which closes the author window, and not with
// harness::ToMenu, so that the placement window is still waiting for its answer.
TEST(ShellPlacement, ChoiceByLowerCaseKeyOrLeftClickOnly) {
  // The area that takes clicks is smaller than the drawn button. "Accidental" is drawn from (170,
  // 180), but its area starts at (172, 182): a click at x 171 is on the button and chooses
  // nothing. Row 194 is the gap between the buttons, which end at 193 and begin at 195.
  const ChoiceCase cases[] = {
      {"key a", "key a\n", true},
      {"key e", "key e\n", true},
      {"click Accidental", "click 240 185\n", true},
      {"click Edge line", "click 240 200\n", true},
      {"click inner corner", "click 172 182\n", true},
      {"key A", "key A\n", false},
      {"key E", "key E\n", false},
      {"both buttons on Accidental", "move 240 185\nbuttons 3\nidle 5\nbuttons 0\n", false},
      {"right button on Edge line", "move 240 200\nbuttons 2\nidle 5\nbuttons 0\n", false},
      {"click on the outline", "click 171 185\n", false},
      {"click between the buttons", "click 240 194\n", false},
  };
  for (const ChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // After an input that chooses nothing, "key a" makes the choice, or harness::Quit would be
    // typed into the placement window.
    const std::string script = std::string("key Enter\nidle 5\nshot open\n") + c.input +
                               "idle 5\nshot after\n" + (c.chooses ? "" : "key a\n") + harness::Quit;
    const harness::Run run = harness::RunScript(script, DefaultConfig());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const harness::Image open = ExpectShot(run, "open");
    const harness::Image after = ExpectShot(run, "after");
    // A missing shot gives up this case only; the cases after it still run.
    if (!open.Loaded() || !after.Loaded()) continue;

    // The window as drawn: cyan outline, heading, the two buttons raised.
    EXPECT_EQ(open.At(150, 150), 3);
    EXPECT_EQ(open.At(350, 300), 3);
    EXPECT_EQ(open.At(200, 250), 8);
    // The count takes in the blank between the words: 9 + 1 + 8 = 18. Two more cells are scanned,
    // so a longer heading would be noticed.
    EXPECT_EQ(TextCells(open, 170, 155, 3, 20), 18) << "Molecules position";
    EXPECT_EQ(open.At(170, 163), 3);
    EXPECT_EQ(open.At(315, 163), 3);
    ExpectRaised(open, 170, 180, 315, 193, "Accidental");
    ExpectRaised(open, 170, 195, 315, 208, "Edge line");

    if (c.chooses) {
      // Window and please-wait notice are gone, the work area is black again.
      EXPECT_TRUE(OnlyColour(after, 0, 150, 150, 350, 300));
    } else {
      // An ignored input may not change a single pixel of the 640 by 480 screen, the buttons'
      // faces included.
      EXPECT_TRUE(SameArea(open, after, 0, 0, 639, 479));
    }
  }
}

// Three keys in one run: "e" fails for lack of room and brings the window back, "A" must be
// ignored by that second window, and "a" then places the molecules.
TEST(ShellPlacement, NoRoomIsToldAndTheChoiceAskedAgain) {
  // 200 molecules of diameter 0.1 on the right edge line of a room of side 19.97 would
  // need a perfect row: the random filling finds no room. Scattered, they fit easily.
  const std::string script =
      "key Enter\nkey e\nidle 5\nshot again\nkey A\nidle 5\nshot again2\n"
      "key a\nidle 5\nshot placed\n" + std::string(harness::Quit);
  // The side of the room follows from these settings: sqrt(399 / 1.0) is about 19.97. An odd count
  // of 399 puts 200 molecules on one of the two edges.
  const harness::Run run = harness::RunScript(script, harness::ConfigText(399, 1.0, 0.1, 100));
  ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
  const harness::Image again = ExpectShot(run, "again");
  const harness::Image again2 = ExpectShot(run, "again2");
  const harness::Image placed = ExpectShot(run, "placed");
  ASSERT_TRUE(again.Loaded() && again2.Loaded() && placed.Loaded());
  EXPECT_EQ(again.At(150, 150), 3) << "the choice window is open again";
  ExpectRaised(again, 170, 180, 315, 193, "Accidental");
  ExpectRaised(again, 170, 195, 315, 208, "Edge line");
  // The notice's 18 cells of 8 pixels reach from x 170 to 313. The rectangle counted next is
  // inclusive at both ends, 200 to 349 by 210 to 280, which makes 150 by 71 pixels; a pixel of a
  // third colour would break the sum.
  EXPECT_EQ(TextCells(again, 170, 270, 4, 22), 18) << "No room for them !";
  // Below the buttons the window is plain dark grey but for the red notice.
  EXPECT_EQ(again.Count(8, 200, 210, 349, 280) + again.Count(4, 200, 210, 349, 280),
            150 * 71)
      << "no please-wait notice left behind";
  EXPECT_TRUE(SameArea(again, again2, 0, 0, 639, 479)) << "still asking";
  EXPECT_TRUE(OnlyColour(placed, 0, 150, 150, 350, 300)) << "placed, window gone";
  // The value starts at x 592, which is (592 - 424) / 8 = 21 cells into the line. Three digits
  // give 21 + 3 = 24, and the single 0 of the step number gives 22.
  EXPECT_EQ(TextCells(placed, 424, 300, 2, 27), 24) << "399 molecules";
  EXPECT_EQ(TextCells(placed, 424, 340, 2, 27), 22) << "step number 0";
}

struct ExitCase {
  const char* name;
  const char* answer;
  bool leaves;
};

// Each case first gives the prompt a set of wrong answers and then its real one. The wrong ones
// include the capitals, a click on the question itself and both buttons held on "Noo".
TEST(ShellExit, ConfirmationAnswersYesAndNoOnly) {
  const ExitCase cases[] = {
      {"key n", "key n\n", false},
      {"click Noo", "click 615 413\n", false},
      {"key y", "key y\n", true},
      {"click Yes", "click 585 413\n", true},
  };
  for (const ExitCase& c : cases) {
    SCOPED_TRACE(c.name);
    // If the answer leaves, the lines after it are not reached, so the shot "after" is not taken.
    // If it does not, harness::Quit ends the program from the menu.
    const std::string script =
        std::string(harness::ToMenu) + "idle 5\nshot menu\nkey x\nidle 5\nshot prompt\n" +
        "key q\nkey Y\nkey N\nclick 500 413\nmove 615 413\nbuttons 3\nidle 5\nbuttons 0\n"
        "idle 5\nshot ignored\n" +
        c.answer + "idle 5\nshot after\n" + harness::Quit;
    const harness::Run run = harness::RunScript(script, DefaultConfig());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // This holds for the "no" cases as well, because their closing harness::Quit goes out the same
    // way.
    EXPECT_NE(run.out.find("Thank You for using\nMolecular dynamics v1.1\n\nthe Hard spheres team\n"),
              std::string::npos)
        << run.out;
    const harness::Image menu = ExpectShot(run, "menu");
    const harness::Image prompt = ExpectShot(run, "prompt");
    const harness::Image ignored = ExpectShot(run, "ignored");
    if (!menu.Loaded() || !prompt.Loaded() || !ignored.Loaded()) continue;

    // "Exit the program ?" and the framed "Yes" and "Noo"; the blank cells between them
    // hold only the frame lines at x 570 and 603.
    for (int cell = 0; cell < 26; ++cell) {
      // The text is 26 cells wide: 18 for the question, a blank, "Yes", a blank, "Noo". Cell 18
      // covers x 568 to 575 and so holds the line at 570; cell 22 covers 600 to 607 and holds the
      // one at 603. A one-pixel line over the 8 rows counts 8.
      const int x = 424 + 8 * cell;
      const int pixels = prompt.Count(4, x, 410, x + 7, 417);
      if (cell == 18 || cell == 22) {
        EXPECT_EQ(pixels, 8) << "frame line only, cell " << cell;
      } else if (cell == 4 || cell == 8 || cell == 16) {
        EXPECT_EQ(pixels, 0) << "blank, cell " << cell;
      } else {
        EXPECT_GT(pixels, 0) << "character, cell " << cell;
      }
    }
    // A single row is counted here, which fixes the height of the text: drawn one row lower, it
    // would leave row 410 empty.
    EXPECT_GT(prompt.Count(4, 424, 410, 431, 410), 0) << "the top of the E on row 410";
    EXPECT_EQ(prompt.At(422, 407), 4);
    EXPECT_EQ(prompt.At(632, 420), 4);
    EXPECT_EQ(prompt.At(570, 413), 4);
    EXPECT_EQ(prompt.At(603, 413), 4);
    ExpectRaised(prompt, 564, 217, 631, 233, "eXit");
    EXPECT_TRUE(SameArea(prompt, ignored, 0, 0, 639, 479)) << "other answers are ignored";

    // Loaded directly and not through ExpectShot, since for the answers that leave, a missing shot
    // is the right result.
    const harness::Image after = harness::LoadPng(run.Shot("after"));
    if (c.leaves) {
      EXPECT_FALSE(after.Loaded()) << "the program ended before the shot";
    } else {
      ASSERT_TRUE(after.Loaded());
      EXPECT_TRUE(SameArea(menu, after, 0, 0, 639, 479)) << "prompt erased, menu as before";
    }
  }
}

struct GraphCase {
  const char* name;
  const char* input;
};

// The first shot that loads becomes the reference for the others. Full-screen equality also means
// that a button clicked to get there is raised again, as it is after a key.
TEST(ShellGraphs, AllFourLmTriggersShowTheSameGraph) {
  const GraphCase cases[] = {
      {"key g", "key g\n"},
      {"key m", "key m\n"},
      {"click Graph G,Wk", "click 580 66\n"},
      {"click lM", "click 30 422\n"},
  };
  harness::Image first;
  for (const GraphCase& c : cases) {
    SCOPED_TRACE(c.name);
    const harness::Run run = harness::RunScript(
        std::string(harness::ToMenu) + c.input + "idle 5\nshot graph\n" + harness::Quit, DefaultConfig());
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const harness::Image im = ExpectShot(run, "graph");
    if (!im.Loaded()) continue;
    ExpectRaised(im, 528, 58, 631, 76, "Graph G,Wk raised again");
    // The added 9 and 29 turn viewport coordinates into screen ones, (9, 29) being the first pixel
    // inside the work frame. The box is therefore (11, 416) to (53, 429).
    ExpectRaised(im, 2 + 9, 387 + 29, 44 + 9, 400 + 29, "lM in the graph viewport");
    if (!first.Loaded()) {
      first = im;
    } else {
      EXPECT_TRUE(SameArea(first, im, 0, 0, 639, 479));
    }
  }
}

// One run goes through four states: no graph, the velocity graph at its lower limit, 25 steps up
// and 25 down, and the Wk graph. The order matters, because each shot shows what the keys before
// it left behind.
TEST(ShellGraphs, XRatioStaysWithin10And210AndNeedsTheVelocityGraph) {
  const std::string script =
      std::string(harness::ToMenu) + "idle 5\nshot menu\nkey +\nkey -\nidle 5\nshot nograph\n" +
      "key v\nkey -\nidle 5\nshot minus\n" + Repeat("key +\n", 25) + "idle 5\nshot plus\n" +
      Repeat("key -\n", 25) + "idle 5\nshot back\n" +
      "key w\nidle 5\nshot wk\nkey +\nkey -\nidle 5\nshot wkplus\n" + harness::Quit;
  const harness::Run run = harness::RunScript(script, DefaultConfig());
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const harness::Image menu = ExpectShot(run, "menu");
  const harness::Image nograph = ExpectShot(run, "nograph");
  const harness::Image minus = ExpectShot(run, "minus");
  const harness::Image plus = ExpectShot(run, "plus");
  const harness::Image back = ExpectShot(run, "back");
  const harness::Image wk = ExpectShot(run, "wk");
  const harness::Image wkplus = ExpectShot(run, "wkplus");
  ASSERT_TRUE(menu.Loaded() && minus.Loaded() && plus.Loaded() && back.Loaded());

  EXPECT_TRUE(SameArea(menu, nograph, 0, 0, 639, 479)) << "+ and - need the velocity graph";
  // The ratio text: white digits from (339, 420) on a dark grey bar (338, 419)-(364, 427).
  for (const harness::Image* im : {&minus, &plus, &back}) {
    // The bar is 27 pixels wide and 9 high, both ends included. Grey and white together must fill
    // it, so nothing of another colour may remain when the number is redrawn.
    EXPECT_EQ(im->Count(8, 338, 419, 364, 427) + im->Count(15, 338, 419, 364, 427), 27 * 9);
  }
  EXPECT_EQ(TextCells(minus, 339, 420, 15, 3), 2) << "10";
  EXPECT_EQ(TextCells(plus, 339, 420, 15, 3), 3) << "210";
  // Digits are not read but compared as glyphs between shots. "210" has its 1 in the second cell,
  // x 339 + 8 = 347, where "10" has it in the first.
  EXPECT_EQ(Cell(plus, 347, 420, 15), Cell(minus, 339, 420, 15)) << "the 1 of 210";
  EXPECT_EQ(Cell(plus, 355, 420, 15), Cell(minus, 347, 420, 15)) << "the 0 of 210";
  EXPECT_NE(Cell(plus, 339, 420, 15), Cell(plus, 347, 420, 15)) << "2 is not 1";
  EXPECT_TRUE(SameArea(minus, back, 338, 419, 364, 427)) << "down to 10 and no further";
  ExpectRaised(plus, 288 + 9, 389 + 29, 300 + 9, 400 + 29, "+");
  ExpectRaised(back, 301 + 9, 389 + 29, 313 + 9, 400 + 29, "-");
  ASSERT_TRUE(wk.Loaded() && wkplus.Loaded());
  EXPECT_TRUE(SameArea(wk, wkplus, 0, 0, 639, 479)) << "+ and - do nothing on the Wk graph";
}

// The text "Press key" marks the end of the calculation. The "h" given then must both end the wait
// and open the help window, so that no second key is needed.
TEST(ShellRun, AfterCalcTheScreenIsNewAndTheEndingKeyIsACommand) {
  const std::string script = std::string(harness::ToMenu) +
                             "idle 5\nshot before\nkey a\nuntil-text Press key\nkey h\n"
                             "idle 5\nshot help\nkey Enter\nidle 5\nshot menu\n" +
                             harness::Quit;
  const harness::Run run = harness::RunScript(script, harness::ConfigText(100, 0.5, 0.1, 100));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const harness::Image before = ExpectShot(run, "before");
  const harness::Image help = ExpectShot(run, "help");
  const harness::Image menu = ExpectShot(run, "menu");
  ASSERT_TRUE(before.Loaded() && help.Loaded() && menu.Loaded());
  EXPECT_EQ(help.At(410, 350), 11) << "the key that ended the run opened the help window";

  // Step number 100 now, written with the same glyphs as the molecule count 100.
  EXPECT_EQ(TextCells(menu, 424, 340, 2, 27), 24);
  // The three digits are compared cell by cell, at x 592, 600 and 608, with those of the molecule
  // count 40 rows higher.
  for (int cell = 0; cell < 3; ++cell) {
    EXPECT_EQ(Cell(menu, 592 + 8 * cell, 340, 2), Cell(menu, 592 + 8 * cell, 300, 2)) << cell;
  }
  // The number of collisions is not fixed by this test, so it asks only for something beyond the
  // 21 cells in front of the value.
  EXPECT_GT(TextCells(menu, 424, 350, 2, 27), 21) << "collision number";
  // Apart from the values of the settings panel, the screen is as before the run.
  EXPECT_TRUE(SameArea(before, menu, 0, 0, 639, 297));
  EXPECT_TRUE(SameArea(before, menu, 0, 358, 639, 479));
  // Together with the two areas above, this leaves out just x 560 to 639 in rows 298 to 357, where
  // the values stand.
  EXPECT_TRUE(SameArea(before, menu, 0, 298, 559, 357));
}

}  // namespace
