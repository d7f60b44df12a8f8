// The real window on an Xvfb display of the test's own, without a window manager, looked at
// from outside as a person sees it: its least size, the picture centred with black borders at
// any size and in full screen, the message box of an error, and the renderer it draws with.
// Skipped with the reason where Xvfb is missing.
#include <gtest/gtest.h>
#ifdef __SANITIZE_ADDRESS__
#include <sanitizer/lsan_interface.h>
#endif
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "tests/support/xvfb.h"
#include "ui/device/device.h"
#include "ui/device/internal/device_testing.h"

namespace {

constexpr const char* kWindowTitle = "Hard spheres - molecular dynamics";
constexpr const char* kErrorTitle = "Hard spheres";
constexpr unsigned long kReturnKey = 0xFF0D;  // XK_Return
constexpr unsigned long kF11Key = 0xFFC8;     // XK_F11

// Opens the window on the test's Xvfb display; skips the test when there is none.
#define OPEN_WINDOW_ON_XVFB()                                  \
  do {                                                         \
    std::string reason;                                        \
    if (!support::StartXvfb(reason)) GTEST_SKIP() << reason;   \
    OpenWindow();                                              \
    ASSERT_EQ(graphresult(), grOk) << grapherrormsg(grOk - 2); \
  } while (false)

// Each test closes its window again, so that tests run in one process (or a child forked
// from it) never share one.
template <class Base>
class ClosesItsWindow : public Base {
 protected:
  // Opens the window. SDL, X11 and OpenGL (which SDL loads and unloads again, also when the
  // window's surface is made anew after a resize) keep some of what they allocate until the
  // process ends, which the leak checker of the sanitizer build would report; so it looks
  // away while the window is open (the device layer's own allocations are checked by its
  // tests on the in-memory screen).
  void OpenWindow() {
#ifdef __SANITIZE_ADDRESS__
    if (!checkerAway_) __lsan_disable();
#endif
    checkerAway_ = true;
    device::UseSdlBackend();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
  }

  void TearDown() override {
    device::UseHeadlessBackend(std::string(), ".");
#ifdef __SANITIZE_ADDRESS__
    if (checkerAway_) __lsan_enable();
#endif
    checkerAway_ = false;
  }

 private:
  bool checkerAway_ = false;
};
using SdlWindowOnXvfb = ClosesItsWindow<::testing::Test>;

// Lets the window handle its events and show the picture for a while [s].
void Poll(double seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < end) {
    KeyPressed();
    device::SleepSeconds(0.01);
  }
}

// How long a test waits at most for the window to show what it checks [s]. Under load the
// program can take seconds to resize and draw; a test waits for the state it checks and
// fails only when that state has not come by then.
constexpr double kPatience = 30;

// Polls the window until done() holds or kPatience has passed; the last done().
bool PollUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() > end) return done();
    Poll(0.02);
  }
}

TEST_F(SdlWindowOnXvfb, StaysAtLeast640x480) {
  OPEN_WINDOW_ON_XVFB();
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  const unsigned long window = x.WaitForWindow(kWindowTitle, kPatience, [] { Poll(0.02); });
  ASSERT_NE(window, 0u);
  // Without a window manager nothing holds the window to its least size but the program.
  x.Resize(window, 300, 200);
  int width = 0, height = 0;
  PollUntil([&] {
    x.Size(window, width, height);
    return width >= 640 && height >= 480;
  });
  EXPECT_GE(width, 640);
  EXPECT_GE(height, 480);
}

TEST_F(SdlWindowOnXvfb, TellsCapsLockInItsTitleOnly) {
  OPEN_WINDOW_ON_XVFB();
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  const unsigned long window = x.WaitForWindow(kWindowTitle, kPatience, [] { Poll(0.02); });
  ASSERT_NE(window, 0u);
  int width = 0, height = 0;
  const std::vector<uint32_t> before = x.Pixels(window, width, height);
  // Caps Lock on: the title says so; off again: the title as it was.
  constexpr unsigned long kCapsLockKey = 0xFFE5;  // XK_Caps_Lock
  const std::string capsTitle = std::string(kWindowTitle) + " - Caps Lock is on: the command keys are small letters";
  x.PressKey(window, kCapsLockKey);
  EXPECT_NE(x.WaitForWindow(capsTitle, kPatience, [] { Poll(0.02); }), 0u);
  EXPECT_EQ(x.Pixels(window, width, height), before) << "the picture is the same";
  x.PressKey(window, kCapsLockKey);
  EXPECT_NE(x.WaitForWindow(kWindowTitle, kPatience, [] { Poll(0.02); }), 0u);
}

// A window size (0 for full screen through F11) and where the picture must be in it.
struct PlaceCase {
  int width, height;     // [pixels] asked for; 0 x 0 presses F11, -1 x -1 F11 twice
  int scale;             // whole factor of the picture
  int left, top;         // [window pixels] top left of the picture
  int shownW, shownH;    // [pixels] the window as it ends up
};
void PrintTo(const PlaceCase& c, std::ostream* os) {
  if (c.width == 0) {
    *os << "full screen";
  } else if (c.width < 0) {
    *os << "full screen and back";
  } else {
    *os << c.width << "x" << c.height;
  }
}

// The two ways of showing the picture: in the window's surface (chosen where OpenGL would
// be a software rasteriser, as on Xvfb) and through an SDL renderer.
struct Shown {
  const char* name;
  const char* renderDriver;  // SDL_RENDER_DRIVER, nullptr for none
};
void PrintTo(const Shown& s, std::ostream* os) { *os << s.name; }
const auto kShownWays = ::testing::Values(Shown{"window surface", nullptr}, Shown{"SDL renderer", "software"});

void UseShown(const Shown& s) {
  if (s.renderDriver) {
    ::setenv("SDL_RENDER_DRIVER", s.renderDriver, 1);
  } else {
    ::unsetenv("SDL_RENDER_DRIVER");
  }
}

class SdlWindowPicture : public ClosesItsWindow<::testing::TestWithParam<std::tuple<PlaceCase, Shown>>> {};

TEST_P(SdlWindowPicture, IsCentredWithBlackBorders) {
  const PlaceCase& c = std::get<0>(GetParam());
  UseShown(std::get<1>(GetParam()));
  OPEN_WINDOW_ON_XVFB();
  setfillstyle(SOLID_FILL, 15);  // the whole picture white, the cursor hidden
  bar(0, 0, device::ScreenWidth - 1, device::ScreenHeight - 1);
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  const unsigned long window = x.WaitForWindow(kWindowTitle, kPatience, [] { Poll(0.02); });
  ASSERT_NE(window, 0u);
  int width = 0, height = 0;
  if (c.width <= 0) {
    x.PressKey(window, kF11Key);
    if (c.width < 0) {
      // Back from full screen only once the window is there.
      PollUntil([&] {
        x.Size(window, width, height);
        return width == support::XvfbWidth && height == support::XvfbHeight;
      });
      x.PressKey(window, kF11Key);
    }
  } else {
    x.Resize(window, c.width, c.height);
  }
  // The window at its new size with the picture shown there: white inside the picture's
  // place, black everywhere else.
  const int picture = device::ScreenWidth * c.scale * device::ScreenHeight * c.scale;
  const int right = c.left + device::ScreenWidth * c.scale, bottom = c.top + device::ScreenHeight * c.scale;
  std::vector<uint32_t> pixels;
  int whiteInside = 0, blackOutside = 0;
  PollUntil([&] {
    pixels = x.Pixels(window, width, height);
    whiteInside = blackOutside = 0;
    if (width != c.shownW || height != c.shownH || pixels.size() != static_cast<size_t>(width) * height) {
      return false;
    }
    for (int y = 0; y < height; ++y) {
      for (int xx = 0; xx < width; ++xx) {
        const uint32_t p = pixels[static_cast<size_t>(y) * width + xx];
        const bool inside = xx >= c.left && xx < right && y >= c.top && y < bottom;
        (inside ? whiteInside : blackOutside) += inside ? p == 0xFFFFFF : p == 0x000000;
      }
    }
    return whiteInside == picture && blackOutside == width * height - picture;
  });
  ASSERT_EQ(width, c.shownW);
  ASSERT_EQ(height, c.shownH);
  ASSERT_EQ(pixels.size(), static_cast<size_t>(width) * height);
  EXPECT_EQ(whiteInside, picture);
  EXPECT_EQ(blackOutside, width * height - picture);
}

// The display is 1600x1200: the window opens at scale 2 (1280x960); full screen is 1600x1200.
INSTANTIATE_TEST_SUITE_P(Sizes, SdlWindowPicture,
                         ::testing::Combine(::testing::Values(PlaceCase{640, 480, 1, 0, 0, 640, 480},
                                                              PlaceCase{1000, 700, 1, 180, 110, 1000, 700},
                                                              PlaceCase{1400, 1000, 2, 60, 20, 1400, 1000},
                                                              PlaceCase{0, 0, 2, 160, 120, support::XvfbWidth,
                                                                        support::XvfbHeight},
                                                              PlaceCase{-1, -1, 2, 0, 0, 1280, 960}),
                                            kShownWays));

// A click lands on the picture pixel under the pointer at every scale and border.
class SdlWindowPointer : public ClosesItsWindow<::testing::TestWithParam<std::tuple<PlaceCase, Shown>>> {};

TEST_P(SdlWindowPointer, ClickLandsOnThePicturePixelUnderIt) {
  const PlaceCase& c = std::get<0>(GetParam());
  UseShown(std::get<1>(GetParam()));
  OPEN_WINDOW_ON_XVFB();
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  const unsigned long window = x.WaitForWindow(kWindowTitle, kPatience, [] { Poll(0.02); });
  ASSERT_NE(window, 0u);
  x.Resize(window, c.width, c.height);
  int width = 0, height = 0;
  ASSERT_TRUE(PollUntil([&] {
    x.Size(window, width, height);
    return width == c.shownW && height == c.shownH;
  })) << width << "x" << height;
  for (const auto& [px, py] : {std::pair{100, 50}, std::pair{0, 0}, std::pair{639, 479}}) {
    // The middle of the picture pixel's square on the window.
    const int wx = c.left + px * c.scale + c.scale / 2, wy = c.top + py * c.scale + c.scale / 2;
    // SDL drops a click that comes within a few milliseconds of the window taking the focus
    // (which the pointer moving in gives it without a window manager): such a click only
    // focuses, as for a person. So the button is pressed again until the program sees it.
    uint8_t buttons = 0;
    uint16_t mx = 0, my = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(kPatience);
    do {
      x.LeftButton(window, wx, wy, false);
      x.LeftButton(window, wx, wy, true);
      for (int k = 0; k < 25 && buttons == 0; ++k) {
        Poll(0.02);
        MouseRead(buttons, mx, my);
      }
    } while (buttons == 0 && std::chrono::steady_clock::now() < end);
    EXPECT_EQ(buttons, 1) << "at " << px << "," << py;
    EXPECT_EQ(mx, px);
    EXPECT_EQ(my, py);
    x.LeftButton(window, wx, wy, false);
    PollUntil([&] {
      MouseRead(buttons, mx, my);
      return buttons == 0;
    });
    EXPECT_EQ(buttons, 0) << "at " << px << "," << py;
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, SdlWindowPointer,
                         ::testing::Combine(::testing::Values(PlaceCase{1000, 700, 1, 180, 110, 1000, 700},
                                                              PlaceCase{1400, 1000, 2, 60, 20, 1400, 1000}),
                                            kShownWays));

TEST_F(SdlWindowOnXvfb, ErrorWaitsInAMessageBoxUntilTakenNote) {
  std::string reason;
  if (!support::StartXvfb(reason)) GTEST_SKIP() << reason;
  constexpr int kEndCode = 5;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setpgid(0, 0);  // the box may live in a process of its own; the parent ends them all
    ::alarm(static_cast<unsigned>(2 * kPatience));  // a box nobody closes ends the child on its watchdog
    device::UseSdlBackend();
    int driver = DETECT, mode = 0;
    initgraph(&driver, &mode, "");
    if (graphresult() != grOk) ::_exit(1);
    closegraph();
    device::ShowErrorMessage("Configuration file not exists!");
    ::_exit(kEndCode);
  }
  support::XDisplay x;
  ASSERT_TRUE(x.Open());
  const unsigned long box = x.WaitForWindow(kErrorTitle, kPatience, nullptr);
  int status = 0;
  EXPECT_NE(box, 0u) << "no message box appeared";
  // The box holds the program until it is taken note of.
  EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0) << "the program ended with the box still up";
  if (box) x.PressKey(box, kReturnKey);
  const pid_t ended = ::waitpid(child, &status, 0);
  ::kill(-child, SIGKILL);  // whatever of the child's group is left when the test failed
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended on signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), kEndCode);
}

// Xvfb's OpenGL is a software rasteriser, so the window shows the picture in its own
// surface, unless SDL_RENDER_DRIVER names a renderer.
struct RendererCase {
  const char* renderDriver;  // SDL_RENDER_DRIVER, nullptr for none
  const char* expected;
};
void PrintTo(const RendererCase& c, std::ostream* os) {
  *os << "SDL_RENDER_DRIVER=" << (c.renderDriver ? c.renderDriver : "(none)");
}

class SdlWindowRenderer : public ClosesItsWindow<::testing::TestWithParam<RendererCase>> {};

TEST_P(SdlWindowRenderer, CostsLeastUnlessChosen) {
  const RendererCase& c = GetParam();
  if (c.renderDriver) {
    ::setenv("SDL_RENDER_DRIVER", c.renderDriver, 1);
  } else {
    ::unsetenv("SDL_RENDER_DRIVER");
  }
  OPEN_WINDOW_ON_XVFB();
  EXPECT_EQ(device::testing::RendererName(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, SdlWindowRenderer,
                         ::testing::Values(RendererCase{nullptr, "window surface"}, RendererCase{"opengl", "opengl"},
                                           RendererCase{"software", "software"}));

}  // namespace
