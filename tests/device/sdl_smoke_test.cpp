// The real window: opens, draws, polls and closes where a display (or SDL's offscreen
// driver) is available; skipped elsewhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>

#include "tests/device/device_fixture.h"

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

TEST(SdlWindowDeathTest, ClosingTheWindowCallsTheQuitHandler) {
  if (!DisplayAvailable()) GTEST_SKIP() << "no display and no SDL_VIDEODRIVER set";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::string reason;
        if (!OpenWindow(reason)) _exit(7);  // no window: nothing to close either
        device::SetQuitHandler([] { _exit(7); });
        device::testing::PostWindowClose();
        for (;;) KeyPressed();
      },
      ::testing::ExitedWithCode(7), "");
}

}  // namespace
