// The window program itself, as a person starts it: without a display it refuses at once with
// the reason; on a display (Xvfb of the test's own) a missing configuration is shown in a
// message box, and the program ends with the same code as before only after O.K.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/support/test_files.h"
#include "tests/support/xvfb.h"

namespace {

constexpr unsigned long kReturnKey = 0xFF0D;  // XK_Return

int ExitCode(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

TEST(WindowProgram, WithoutADisplayRefusesAtOnceWithTheReason) {
  if (std::filesystem::exists("/dev/dri")) {
    GTEST_SKIP() << "a console with a graphics device can show a window without any display server";
  }
  const std::string dir = harness::FreshDir();
  const std::string command = "cd '" + dir + "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER " +
                              "timeout 20 " + HS_WINDOW_EXE + " < /dev/null > out.txt 2> err.txt";
  const int code = ExitCode(std::system(command.c_str()));
  EXPECT_EQ(code, 1);
  const std::string out = harness::ReadFile(dir + "/out.txt");
  EXPECT_EQ(out.rfind("Graphics init error: cannot open a window: no display (", 0), 0u) << out;
}

TEST(WindowProgram, MissingConfigurationWaitsInAMessageBox) {
  std::string reason;
  if (!support::StartXvfb(reason)) GTEST_SKIP() << reason;
  const std::string dir = harness::FreshDir();  // no tirvak.cfg
  const std::string out = dir + "/out.txt";
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);  // the box may live in a process of its own; the parent ends them all
    if (::chdir(dir.c_str()) != 0 || !std::freopen(out.c_str(), "w", stdout)) ::_exit(126);
    ::execl(HS_WINDOW_EXE, HS_WINDOW_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Under load the program can take seconds for each of its steps: the test waits for each
  // state it checks, up to this long [s], and repeats a key until it is seen to have acted
  // (a key sent before the window listens is lost).
  constexpr double kPatience = 30;
  const auto deadline = [&] {
    return std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  };
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  // The author window comes first; Enter is its O.K.
  const unsigned long window = x.WaitForWindow("Hard spheres - molecular dynamics", kPatience, nullptr);
  EXPECT_NE(window, 0u) << "no window appeared";
  unsigned long box = 0;
  for (const auto end = deadline(); window && !box && std::chrono::steady_clock::now() < end;) {
    x.PressKey(window, kReturnKey);
    box = x.WaitForWindow("Hard spheres", 0.5, nullptr);
  }
  EXPECT_NE(box, 0u) << "no message box appeared";
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended with the box still up";
  // Enter in the box ends the program; pressed again while the box is still up.
  pid_t ended = 0;
  for (const auto end = deadline(); box && ended == 0 && std::chrono::steady_clock::now() < end;) {
    if (x.WaitForWindow("Hard spheres", 0, nullptr) == box) x.PressKey(box, kReturnKey);
    for (int k = 0; k < 10 && ended == 0; ++k) {
      ended = ::waitpid(child, &status, WNOHANG);
      if (ended == 0) ::usleep(50000);
    }
  }
  ::kill(-child, SIGKILL);  // whatever of the program is left when the test failed
  if (ended == 0) ended = ::waitpid(child, &status, 0);
  ASSERT_EQ(ended, child);
  EXPECT_EQ(ExitCode(status), 1);
  EXPECT_NE(harness::ReadFile(out).find("Configuration file not exists!"), std::string::npos)
      << harness::ReadFile(out);
}

}  // namespace
