// The real window: opens, draws, polls and closes where a display (or SDL's offscreen
// driver) is available; skipped elsewhere. The choice of the video driver.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/device/device_fixture.h"
#include "tests/support/child.h"

namespace {

bool DisplayAvailable() {
  return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY") || std::getenv("SDL_VIDEODRIVER");
}

// Opens the window; false with the reason when there is none to open.
bool OpenWindow(std::string& reason) {
  device::UseSdlBackend();
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  const int result = graphresult();
  if (result != grOk) {
    reason = grapherrormsg(result);
    return false;
  }
  return true;
}

TEST(SdlWindow, OpensDrawsPollsAndReturnsToText) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display and no SDL_VIDEODRIVER set";
  std::string reason;
  if (!OpenWindow(reason)) GTEST_SKIP() << "no window could be opened: " << reason;
  EXPECT_TRUE(device::Paced());
  MouseShow();
  setfillstyle(SOLID_FILL, 4);
  bar(10, 10, 100, 100);
  setcolor(14);
  fillellipse(200, 200, 30, 30);
  outtextxy(300, 300, "Window");
  uint8_t b = 0;
  uint16_t x = 0, y = 0;
  for (int k = 0; k < 500; ++k) {
    KeyPressed();
    MouseRead(b, x, y);
  }
  device::SleepSeconds(0.05);
  EXPECT_LT(x, device::ScreenWidth);
  EXPECT_LT(y, device::ScreenHeight);
  EXPECT_EQ(devtest::At(50, 50), 4);  // the cursor never enters the framebuffer
  closegraph();
  ::testing::internal::CaptureStdout();
  WriteLine("text screen in the window");
  ::testing::internal::GetCapturedStdout();
  KeyPressed();
}

TEST(SdlWindow, ClosingTheWindowCallsTheQuitHandler) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display and no SDL_VIDEODRIVER set";
  // The child ends through the quit handler with its own code, and with another when it has
  // no window to close, which the parent turns into a skip rather than a pass.
  constexpr int kQuitHandlerCode = 7, kNoWindowCode = 8;
  int pipeToParent[2];
  ASSERT_EQ(::pipe(pipeToParent), 0);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(pipeToParent[0]);
    ::alarm(30);  // a window that never closes ends the child on its watchdog
    std::string reason;
    if (!OpenWindow(reason)) {
      const ssize_t sent = ::write(pipeToParent[1], reason.data(), reason.size());
      (void)sent;
      ::_exit(kNoWindowCode);
    }
    device::SetQuitHandler([] { ::_exit(kQuitHandlerCode); });
    device::testing::PostWindowClose();
    for (;;) KeyPressed();
  }
  ::close(pipeToParent[1]);
  std::string reason;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(pipeToParent[0], buffer, sizeof buffer)) > 0) reason.append(buffer, got);
  ::close(pipeToParent[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == kNoWindowCode) GTEST_SKIP() << "no window could be opened: " << reason;
  EXPECT_EQ(WEXITSTATUS(status), kQuitHandlerCode);
}

// The driver SDL_VIDEODRIVER names is the one used, even one that shows nothing; without it
// and without a display the window is refused with the reason instead of running unseen.
struct DriverCase {
  const char* videoDriver;  // SDL_VIDEODRIVER, nullptr for none
  bool opens;
  const char* reasonStart;  // start of grapherrormsg when it does not open
};
void PrintTo(const DriverCase& c, std::ostream* os) {
  *os << "SDL_VIDEODRIVER=" << (c.videoDriver ? c.videoDriver : "(none)");
}

class SdlVideoDriver : public ::testing::TestWithParam<DriverCase> {};

TEST_P(SdlVideoDriver, IsRespectedOrRefusedWithTheReason) {
  const DriverCase& c = GetParam();
  if (!c.videoDriver && std::filesystem::exists("/dev/dri")) {
    GTEST_SKIP() << "a console with a graphics device can show a window without any display server";
  }
  const std::string complaints = support::RunInChild(support::RunAs::Self, [&](support::Complaints& out) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    if (c.videoDriver) {
      ::setenv("SDL_VIDEODRIVER", c.videoDriver, 1);
    } else {
      ::unsetenv("SDL_VIDEODRIVER");
    }
    std::string reason;
    const bool opened = OpenWindow(reason);
    out.Check(opened == c.opens, std::string(opened ? "opened" : "did not open: ") + reason);
    if (!opened) out.Check(reason.rfind(c.reasonStart, 0) == 0, "the reason is " + reason);
  });
  EXPECT_EQ(complaints, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, SdlVideoDriver,
    ::testing::Values(DriverCase{nullptr, false, "cannot open a window: no display ("},
                      DriverCase{"nosuchdriver", false, "cannot open a window: nosuchdriver not available"},
                      DriverCase{"offscreen", true, ""}));

}  // namespace
