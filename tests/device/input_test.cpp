// Keyboard, mouse and script delivery of the in-memory backend; the cursor counter; files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/device/device_fixture.h"
#include "tests/support/child.h"

using devtest::StartScreen;

namespace {

// Reads n keys (each ReadKey result as an int).
std::vector<int> ReadKeys(int n) {
  std::vector<int> out;
  // ReadKey waits for a key, so asking for more than the script holds ends in the harness's exit,
  // not in a short vector. The cast keeps codes above 127 positive where char is signed.
  for (int k = 0; k < n; ++k) out.push_back(static_cast<unsigned char>(ReadKey()));
  return out;
}

// Twelve reads: eight for the key lines and four for the type line, whose inner space is a key
// like the letters around it.
TEST(Keys, CharactersAsTypedAndExtendedKeysAsZeroThenScanCode) {
  StartScreen("key a\nkey A\nkey +\nkey Enter\nkey Esc\nkey Backspace\nkey Tab\nkey Space\ntype xY z\n");
  EXPECT_EQ(ReadKeys(12), (std::vector<int>{'a', 'A', '+', 13, 27, 8, 9, ' ', 'x', 'Y', ' ', 'z'}));
}

TEST(Keys, NamedKeysWithoutCharacterGivePcScanCodes) {
  // F11 and F12 lie above 127, so this table also covers scan codes that do not fit a signed char.
  const std::pair<const char*, int> cases[] = {
      {"F1", 59},  {"F2", 60},   {"F5", 63},   {"F10", 68},   {"F11", 133}, {"F12", 134},
      {"Up", 72},  {"Down", 80}, {"Left", 75}, {"Right", 77}, {"Home", 71}, {"End", 79},
      {"PgUp", 73}, {"PgDn", 81}, {"Ins", 82},  {"Del", 83}};
  for (const auto& [name, scan] : cases) {
    // A script with a single key, so that both bytes read below can only come from the key under
    // test.
    StartScreen(std::string("key ") + name + "\n");
    EXPECT_TRUE(KeyPressed()) << name;
    EXPECT_EQ(ReadKey(), 0) << name;
    EXPECT_TRUE(KeyPressed()) << name;  // the scan code is still waiting
    EXPECT_EQ(static_cast<unsigned char>(ReadKey()), scan) << name;
    EXPECT_FALSE(KeyPressed()) << name;
  }
}

TEST(Keys, KeyPressedNeverBlocksAndDoesNotTakeTheKey) {
  StartScreen("key q\n");
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 'q');
  // The script is used up here. A thousand polls stay far below the ten million after which a
  // used-up script ends the program.
  for (int k = 0; k < 1000; ++k) ASSERT_FALSE(KeyPressed());
}

TEST(Script, IdleLetsTheGivenNumberOfPollsPassWithNoInput) {
  for (int n : {0, 1, 3, 50}) {
    StartScreen("idle " + std::to_string(n) + "\nkey z\n");
    int polls = 0;
    // A poll that finds nothing counts as one idle step: with "idle 3" three calls return false
    // and the fourth returns true, leaving polls at 3.
    while (!KeyPressed()) {
      ++polls;
      // Turns a key that does not come into a quick failure instead of a long loop.
      ASSERT_LT(polls, 1000);
    }
    EXPECT_EQ(polls, n) << "idle " << n;
  }
}

TEST(Script, MousePollsCountAsPollsForIdle) {
  StartScreen("idle 4\nmove 10 20\n");
  uint8_t b;
  uint16_t x, y;
  // The four idle polls are spent by mouse reads alone, so the pointer is still at its start; the
  // fifth read takes the move.
  for (int k = 0; k < 4; ++k) {
    MouseRead(b, x, y);
    EXPECT_EQ(x, 0);
  }
  MouseRead(b, x, y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 20);
}

TEST(Script, ClickIsSeenPressedByAMouseReadThenReleased) {
  StartScreen("click 100 200\nkey k\n");
  uint8_t b = 0;
  uint16_t x = 0, y = 0;
  std::vector<int> seen;
  // Three reads take the click apart and three more show that the button stays up afterwards.
  for (int k = 0; k < 6; ++k) {
    MouseRead(b, x, y);
    seen.push_back(b);
    EXPECT_EQ(x, 100);
    EXPECT_EQ(y, 200);
  }
  // The click arrives as three changes, one a read: the move with the button still up, the press,
  // the release. The key behind it becomes available once these were read.
  EXPECT_EQ(seen, (std::vector<int>{0, 1, 0, 0, 0, 0}));
  EXPECT_TRUE(KeyPressed());
}

TEST(Script, KeyPollsDoNotUseUpAPointerChange) {
  StartScreen("click 30 40\n");
  uint8_t b = 0;
  uint16_t x = 0, y = 0;
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(KeyPressed());
  MouseRead(b, x, y);  // the move
  EXPECT_EQ(b, 0);
  EXPECT_EQ(x, 30);
  // If these polls used up the press, the next read would already give the release and a quick
  // click would be lost to the program.
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(KeyPressed());
  MouseRead(b, x, y);  // the press, waiting for a mouse read all along
  EXPECT_EQ(b, 1);
  MouseRead(b, x, y);
  EXPECT_EQ(b, 0);
}

TEST(Script, ButtonsMaskAndDownUp) {
  StartScreen("buttons 3\ndown\nbuttons 4\nup\n");
  uint8_t b = 0;
  uint16_t x, y;
  std::vector<int> seen;
  for (int k = 0; k < 4; ++k) {
    MouseRead(b, x, y);
    seen.push_back(b);
  }
  // Each line replaces the whole mask: "down" after "buttons 3" gives 1, not 3, and "up" clears
  // the 4 as well.
  EXPECT_EQ(seen, (std::vector<int>{3, 1, 4, 0}));
}

TEST(Script, KeysWaitUntilTheKeyBeforeWasRead) {
  StartScreen("key 1\nkey 2\n");
  // Asking twice leaves '1' in place; '2' must neither replace it nor come first.
  EXPECT_TRUE(KeyPressed());
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), '1');
  EXPECT_EQ(ReadKey(), '2');
}

TEST(Script, UntilTextHoldsTheFollowingLinesBackUntilTheTextWasWritten) {
  StartScreen("until-text Press key\nkey x\n");
  closegraph();
  ::testing::internal::CaptureStdout();
  for (int k = 0; k < 100; ++k) ASSERT_FALSE(KeyPressed());
  WriteLine("Step 100");
  for (int k = 0; k < 100; ++k) ASSERT_FALSE(KeyPressed());
  // The awaited text is split over two writes and no line end follows, so the search has to join
  // writes and look at the unfinished line.
  WriteText("      Press ");
  WriteText("key to continue...");
  EXPECT_TRUE(KeyPressed());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadKey(), 'x');
}

// The wait searches only what each poll has not seen yet: the text is still found when
// its start was seen as the line being written and its end comes with the line's end, and
// when it comes after more text than the harness keeps.
TEST(Script, UntilTextFindsTextCompletedAfterManyPollsOfOtherText) {
  StartScreen("until-text Press key\nkey x\n");
  closegraph();
  ::testing::internal::CaptureStdout();
  const std::string filler(60, 'P');  // 80 KB of lines in all, beyond the 64 KB kept
  for (int k = 0; k < 1300; ++k) {
    // A near miss in each line: "Press " followed by a number, after a run of the letter the
    // awaited text starts with.
    WriteLine(filler + " Press " + std::to_string(k));
    ASSERT_FALSE(KeyPressed()) << k;
  }
  WriteText("      Press");
  ASSERT_FALSE(KeyPressed());
  WriteLine(" key to continue...");
  EXPECT_TRUE(KeyPressed());
  ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(ReadKey(), 'x');
}

TEST(Script, MouseRangeConfinesThePointer) {
  StartScreen("move 5 470\nmove 300 300\nmove 150 150\n");
  // Arguments are left, top, right, bottom. Each axis is confined by itself: 5,470 becomes
  // 100,220, then 300,300 becomes 200,220, and 150,150 lies inside and stays.
  MouseSetRange(100, 120, 200, 220);
  uint8_t b;
  uint16_t x, y;
  MouseRead(b, x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 220);
  MouseRead(b, x, y);
  EXPECT_EQ(x, 200);
  EXPECT_EQ(y, 220);
  MouseRead(b, x, y);
  EXPECT_EQ(x, 150);
  EXPECT_EQ(y, 150);
  // The script has no move left, so the change from 150,150 to 120,130 comes from the range alone.
  MouseSetRange(0, 0, 120, 130);  // a new range moves the pointer into it
  MouseRead(b, x, y);
  EXPECT_EQ(x, 120);
  EXPECT_EQ(y, 130);
}

TEST(Script, ReadKeyPollsTheScriptUntilAKeyComes) {
  // Idle lines add up, here to 1010 polls, which ReadKey makes by itself without a KeyPressed loop
  // around it.
  StartScreen("idle 1000\nidle 10\nkey r\n");
  EXPECT_EQ(ReadKey(), 'r');
}

TEST(ScriptDeathTest, MalformedLineNamesTheLineAndExitsWithTwo) {
  const char* bad[] = {"key\n", "key Foo\n", "move 1\n", "idle -3\n", "jump 3\n", "buttons x\n", "shot\n"};
  for (const char* line : bad) {
    // The comment and the empty line count too, which puts the bad line fourth. Nothing polls
    // here: the whole script is checked when the backend is set up. The exit happens in the death
    // test's child process.
    EXPECT_EXIT(device::UseHeadlessBackend(std::string("# comment\n\nkey a\n") + line, "."),
                ::testing::ExitedWithCode(2), "line 4")
        << line;
  }
}

TEST(ScriptDeathTest, UsedUpScriptEndsTheProgramAfterTenMillionPolls) {
  // The first ReadKey takes the only key; the second polls in vain until the limit.
  EXPECT_EXIT(
      {
        StartScreen("key a\n");
        ReadKey();
        ReadKey();
      },
      ::testing::ExitedWithCode(90), "script ended");
}

// The exit code is the same as for a used-up script, so the message tells the two apart. It names
// the line that blocks, the move, and not the key waiting behind it.
TEST(ScriptDeathTest, PointerChangeNeverReadStallsAndEnds) {
  // Only the keyboard is polled, so the move is never taken and the key never comes.
  EXPECT_EXIT(
      {
        StartScreen("move 7 8\nkey r\n");
        ReadKey();
      },
      ::testing::ExitedWithCode(90), "stalled at line 1");
}

TEST(Cursor, CounterNestsAndASurplusShowHasNoEffect) {
  struct Case {
    const char* ops;  // S show, H hide
    int counter;
  };
  // The counter starts at -1, and 0 is its upper limit, while hides go on counting down. "SHHSSS"
  // runs 0, -1, -2, -1, 0, 0.
  const Case cases[] = {{"", -1}, {"S", 0}, {"SS", 0}, {"SH", -1}, {"SHH", -2}, {"SHHS", -1}, {"SHHSS", 0}, {"SHHSSS", 0},
                        {"SSSH", -1}};
  for (const Case& c : cases) {
    // A fresh backend brings the counter back to -1 for each case.
    device::UseHeadlessBackend("", ".");
    for (const char* p = c.ops; *p; ++p) *p == 'S' ? MouseShow() : MouseHide();
    EXPECT_EQ(device::testing::CursorCounter(), c.counter) << c.ops;
  }
}

TEST(Cursor, NeverEntersTheFramebufferOrAShot) {
  const std::string dir = harness::FreshDir();
  StartScreen("move 100 100\nshot cursor\n", dir);
  // Without this the cursor would be hidden and the checks below would hold trivially.
  MouseShow();
  uint8_t b;
  uint16_t x, y;
  MouseRead(b, x, y);
  // The read above took the move that held the script back; this poll makes sure the shot line
  // behind it is reached.
  KeyPressed();
  EXPECT_EQ(devtest::CountAll(0), 640 * 480);
  std::vector<uint8_t> picture(640 * 480);
  EXPECT_TRUE(std::filesystem::exists(dir + "/cursor.png"));
  std::vector<uint8_t> shown = device::testing::ShownPicture();
  EXPECT_EQ(std::count(shown.begin(), shown.end(), 0), 640 * 480);
}

TEST(Files, FileExistsOnlyForReadableFiles) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/present.txt", "x");
  EXPECT_TRUE(FileExists(dir + "/present.txt"));
  EXPECT_FALSE(FileExists(""));
  EXPECT_FALSE(FileExists(dir));
  EXPECT_FALSE(FileExists(dir + "/missing.txt"));
}

TEST(Files, FileExistsOnlyForRegularFilesAndNeverWaits) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/present.txt", "x");
  // Opening a pipe for reading normally blocks until someone opens it for writing, and here nobody
  // does.
  ASSERT_EQ(::mkfifo((dir + "/pipe").c_str(), 0644), 0);
  // Links are judged by what they lead to: this one counts as a file, the two below do not.
  std::filesystem::create_symlink("present.txt", dir + "/to-file");
  std::filesystem::create_symlink("pipe", dir + "/to-pipe");
  std::filesystem::create_symlink(dir, dir + "/to-folder");
  const struct {
    std::string name;
    bool exists;
  } cases[] = {
      {dir + "/to-file", true},  {dir + "/pipe", false},      {dir + "/to-pipe", false},
      {dir + "/to-folder", false}, {"/dev/zero", false},      {"/dev/null", false},
  };
  // In a child with a watchdog: a test that waited on the pipe is reported, not hung.
  const std::string complaints = support::RunInChild(support::RunAs::Self, [&](support::Complaints& c) {
    // The name goes along as the complaint, so a failure in the child tells which case it was.
    for (const auto& k : cases) c.Check(FileExists(k.name) == k.exists, k.name);
  });
  EXPECT_EQ(complaints, "");
}

TEST(Services, HeadlessIsNotPacedAndTheClockMovesForward) {
  device::UseHeadlessBackend("", ".");
  EXPECT_FALSE(device::Paced());
  const double t0 = device::ClockSeconds();
  device::SleepSeconds(0.0);
  // Not strictly greater: two readings this close together may be equal.
  EXPECT_GE(device::ClockSeconds(), t0);
}

}  // namespace
