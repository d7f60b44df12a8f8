// The real window: its title, its events and their translation into the program's keys and
// pointer, and when the picture is shown; how it is shown (scaled by a whole factor, centred
// with black borders, through a renderer or in the window's own surface) is SdlPresenter's,
// in sdl_present.cpp.
//
// The window is never smaller than the picture, also in full screen. Without a display the
// window cannot be opened; SDL's drivers that show nothing are used only when
// SDL_VIDEODRIVER names them.
//
// The program busy-polls, so this backend decides itself when to show the picture: at a
// poll, when something was drawn and a display refresh has passed since the last showing.
// When the program polls again and again with nothing drawn in between it is only waiting,
// and each poll then sleeps briefly in SDL_WaitEventTimeout instead of burning a core.
#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"
#include "ui/device/keys.h"
#include "ui/device/internal/sdl_present.h"
#include "ui/device/internal/showing_backend.h"

namespace device::detail {
namespace {

constexpr const char* kTitle = "Hard spheres - molecular dynamics";
constexpr double kTitleMessageSeconds = 3.0;  // [s] a saved screenshot is named this long
// Beside the title while Caps Lock is on: the command keys are small letters and do nothing
// with it, and nothing on the screen may say so.
constexpr const char* kCapsLockNotice = " - Caps Lock is on: the command keys are small letters";
constexpr int kIdleWaitMs = 10;               // [ms] longest single wait of an idle poll
constexpr double kPumpSeconds = 0.0005;       // [s] shortest time between two event fetches
constexpr const char* kErrorTitle = "Hard spheres";
// After a change of the window the picture is shown at every refresh for this long [s], and
// at least this many times: a window resized as it appears can take a showing made before
// the display server settled its size, and on a loaded machine a quarter of a second can
// pass before the next poll, so the count, not the time, makes sure a later showing comes.
constexpr double kReshowSeconds = 0.25;
constexpr int kReshowCount = 15;

// SDL's video drivers without a screen: a window there runs unseen.
constexpr const char* kUnseenDrivers[] = {"offscreen", "dummy", "evdev"};

class SdlBackend;
SdlBackend* liveWindow = nullptr;  // the backend whose window is open, for the exit handler
void ShutDownSdl();

class SdlBackend final : public ShowingBackend {
 public:
  ~SdlBackend() override {
    Release();
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  /// Frees the window and its renderer (before SDL itself goes at exit).
  void Release() {
    if (liveWindow == this) liveWindow = nullptr;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return;
    DestroyWindow();
  }

  bool OpenGraphics(std::string& reason) override {
    if (!Ensure()) {
      reason = error_;
      return false;
    }
    MarkDrawn();
    return true;
  }

  void CloseGraphics() override { MarkDrawn(); }

  KeyEvent TakeKey() override {
    if (!Ensure()) return StdinKey();
    return ShowingBackend::TakeKey();
  }

  void ShowError(const std::string& message) override {
    // The window shows the text screen with the message behind the box.
    if (window_) Present();
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, kErrorTitle, message.c_str(), window_);
  }

  /// How the picture is shown: "window surface", or the SDL renderer's name ("software",
  /// "opengl", ...); empty without a window.
  std::string RendererName() const {
    if (!window_) return std::string();
    return presenter_.Name();
  }

  void Sleep(double seconds) override {
    const double end = ClockSeconds() + seconds;
    for (;;) {
      Pump();
      const double now = ClockSeconds();
      MaybePresent(now);
      if (now >= end || !window_) break;
      const double untilFrame = lastPresent_ + frameSeconds_ - now;
      double wait = end - now;
      if (NeedsPresent() && untilFrame < wait) wait = untilFrame;
      WaitForEvent(std::clamp(static_cast<int>(wait * 1000.0), 1, kIdleWaitMs));
    }
    idle_.Done(ClockSeconds());
  }

  void SaveScreenshot() {
    std::vector<uint8_t> picture(static_cast<size_t>(ScreenWidth) * ScreenHeight);
    RenderShown(picture.data());
    char name[32];
    for (int n = 1; n < 1000; ++n) {
      std::snprintf(name, sizeof name, "screen-%03d.png", n);
      if (!FileExists(name)) break;
    }
    const std::string title = WriteIndexedPng(name, picture.data(), ScreenWidth, ScreenHeight)
                                  ? std::string("Saved ") + name
                                  : std::string("Could not save ") + name;
    SDL_SetWindowTitle(window_, title.c_str());
    titleRestoreAt_ = ClockSeconds() + kTitleMessageSeconds;
  }

 private:
  // Opens SDL and the window at the first need; false (with the reason kept) if impossible.
  bool Ensure() {
    if (window_) return true;
    if (tried_) return false;
    tried_ = true;
    if (!OpenVideo()) return false;
    static const bool exitHandler = std::atexit(ShutDownSdl) == 0;
    (void)exitHandler;
    liveWindow = this;
    int scale = 1;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      // Leave room for the window's frame.
      scale = std::max(1, std::min(usable.w / ScreenWidth, (usable.h - 40) / ScreenHeight));
    }
    window_ = SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, ScreenWidth * scale,
                               ScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) return Fail();
    SDL_SetWindowMinimumSize(window_, ScreenWidth, ScreenHeight);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (!presenter_.Choose(window_)) return Fail();
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
      frameSeconds_ = 1.0 / mode.refresh_rate;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the layer draws its own, confined to the mouse range
    SDL_StartTextInput();
    MarkDrawn();
    return true;
  }

  // The video subsystem on the driver SDL_VIDEODRIVER names, or else on the first driver with
  // a screen; false with the reason when there is none.
  bool OpenVideo() {
    const char* chosen = SDL_getenv("SDL_VIDEODRIVER");
    if (chosen && *chosen) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0 || Fail();
    std::string tried;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
      const std::string name = SDL_GetVideoDriver(i);
      if (std::find(std::begin(kUnseenDrivers), std::end(kUnseenDrivers), name) != std::end(kUnseenDrivers)) continue;
      SDL_SetHint(SDL_HINT_VIDEODRIVER, name.c_str());
      if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
      tried += (tried.empty() ? "" : ", ") + std::string(SDL_GetError());
    }
    error_ = "cannot open a window: no display (" + tried + "; SDL_VIDEODRIVER chooses a driver)";
    return false;
  }

  bool Fail() {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    if (error_ == "cannot open a window: ") error_ += "the window could not be made";
    DestroyWindow();
    return false;
  }

  // Frees whatever of the presentation and the window exists.
  void DestroyWindow() {
    presenter_.Release();
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
  }

  // Without a window keys come from standard input; its end closes the program.
  KeyEvent StdinKey() {
    const int c = std::getchar();
    if (c == EOF) Quit();
    return KeyEvent{c == '\n' ? keys::Enter : static_cast<char>(c), 0};
  }

  void Service() override {
    if (!Ensure()) return;
    TakeDrawing();
    const double now = ClockSeconds();
    const bool idle = idle_.Poll(now, TakeDrawnSincePoll());
    // Fetching events costs a system call; a step of a run is often far shorter than that.
    if (now - lastPump_ >= kPumpSeconds) {
      Pump();
      lastPump_ = now;
    }
    MaybePresent(now);
    if (idle && !KeyWaiting()) {
      int waitMs = kIdleWaitMs;
      if (NeedsPresent()) {
        waitMs = std::clamp(static_cast<int>((lastPresent_ + frameSeconds_ - now) * 1000.0) + 1, 1, kIdleWaitMs);
      }
      WaitForEvent(waitMs);
      MaybePresent(ClockSeconds());
    }
    idle_.Done(ClockSeconds());
  }

  void WaitForEvent(int ms) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, ms)) {
      Handle(e);
      Pump();
    }
  }

  void Pump() {
    if (!window_) return;
    SDL_Event e;
    while (SDL_PollEvent(&e)) Handle(e);
  }

  void Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        Quit();
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) KeepMinimumSize();
        MarkDirty();
        presenter_.RedrawBorders();  // after a resize or an uncovering
        Reshow();
        break;
      case SDL_TEXTINPUT:
        if (SDL_GetModState() & KMOD_ALT) break;
        for (const char* p = e.text.text; *p; ++p) {
          const unsigned char c = static_cast<unsigned char>(*p);
          if (c >= 32 && c < 127) Key(static_cast<char>(c));
        }
        break;
      case SDL_KEYDOWN:
        HandleKeyDown(e.key.keysym);
        break;
      case SDL_MOUSEMOTION:
        PointerAt(presenter_.InPicture(e.motion.x, true), presenter_.InPicture(e.motion.y, false));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const uint8_t bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                            : e.button.button == SDL_BUTTON_RIGHT  ? 2
                            : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                   : 0;
        Button(bit, e.type == SDL_MOUSEBUTTONDOWN, presenter_.InPicture(e.button.x, true),
               presenter_.InPicture(e.button.y, false));
        break;
      }
      default:
        break;
    }
  }

  // A window manager keeps the window at its minimum size; without one another program can
  // still make it smaller, which would crop the picture, so it is made large enough again.
  void KeepMinimumSize() {
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) return;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w < ScreenWidth || h < ScreenHeight) {
      SDL_SetWindowSize(window_, std::max(w, ScreenWidth), std::max(h, ScreenHeight));
    }
  }

  // F11. A window manager makes a full-screen window as large as the display; without one
  // SDL only believes it is, and the picture would be placed for a size the window does not
  // have. So the window is first made a borderless one covering the display, which is all
  // there is to full screen without a window manager, and given back its place after.
  void ToggleFullScreen() {
    if (!(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP)) {
      SDL_GetWindowPosition(window_, &windowedX_, &windowedY_);
      SDL_GetWindowSize(window_, &windowedW_, &windowedH_);
      SDL_Rect display;
      if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_)), &display) == 0) {
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, display.x, display.y);
        SDL_SetWindowSize(window_, display.w, display.h);
      }
      SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_SetWindowFullscreen(window_, 0);
      SDL_SetWindowBordered(window_, SDL_TRUE);
      SDL_SetWindowSize(window_, windowedW_, windowedH_);
      SDL_SetWindowPosition(window_, windowedX_, windowedY_);
    }
    MarkDirty();
    Reshow();
  }

  void HandleKeyDown(const SDL_Keysym& k) {
    const bool numLock = (k.mod & KMOD_NUM) != 0;
    switch (k.sym) {
      case SDLK_RETURN:
      case SDLK_KP_ENTER: return Key(keys::Enter);
      case SDLK_ESCAPE: return Key(keys::Esc);
      case SDLK_BACKSPACE: return Key(keys::Backspace);
      case SDLK_TAB: return Key(keys::Tab);
      case SDLK_F11: {
        ToggleFullScreen();
        return;
      }
      case SDLK_F12: return SaveScreenshot();
      case SDLK_UP: return Key(0, keys::ScanUp);
      case SDLK_DOWN: return Key(0, keys::ScanDown);
      case SDLK_LEFT: return Key(0, keys::ScanLeft);
      case SDLK_RIGHT: return Key(0, keys::ScanRight);
      case SDLK_HOME: return Key(0, keys::ScanHome);
      case SDLK_END: return Key(0, keys::ScanEnd);
      case SDLK_PAGEUP: return Key(0, keys::ScanPageUp);
      case SDLK_PAGEDOWN: return Key(0, keys::ScanPageDown);
      case SDLK_INSERT: return Key(0, keys::ScanInsert);
      case SDLK_DELETE: return Key(0, keys::ScanDelete);
      default: break;
    }
    if (k.sym >= SDLK_F1 && k.sym <= SDLK_F10) return Key(0, static_cast<uint8_t>(keys::ScanF1 + (k.sym - SDLK_F1)));
    if (numLock) return;  // the keypad then types digits (as text input)
    switch (k.sym) {
      case SDLK_KP_8: return Key(0, keys::ScanUp);
      case SDLK_KP_2: return Key(0, keys::ScanDown);
      case SDLK_KP_4: return Key(0, keys::ScanLeft);
      case SDLK_KP_6: return Key(0, keys::ScanRight);
      case SDLK_KP_7: return Key(0, keys::ScanHome);
      case SDLK_KP_1: return Key(0, keys::ScanEnd);
      case SDLK_KP_9: return Key(0, keys::ScanPageUp);
      case SDLK_KP_3: return Key(0, keys::ScanPageDown);
      case SDLK_KP_0: return Key(0, keys::ScanInsert);
      case SDLK_KP_PERIOD: return Key(0, keys::ScanDelete);
      default: return;
    }
  }

  // A window that was just resized or shown again is shown at every refresh for a while.
  bool NeedsPresent() const {
    return ShowingBackend::NeedsPresent() || reshowsLeft_ > 0 || ClockSeconds() < reshowUntil_;
  }
  void Reshow() {
    reshowUntil_ = ClockSeconds() + kReshowSeconds;
    reshowsLeft_ = kReshowCount;
  }

  void MaybePresent(double now) {
    TakeDrawing();
    const bool capsLock = (SDL_GetModState() & KMOD_CAPS) != 0;
    if ((titleRestoreAt_ > 0 && now >= titleRestoreAt_) || (titleRestoreAt_ == 0 && capsLock != capsLockShown_)) {
      capsLockShown_ = capsLock;
      SDL_SetWindowTitle(window_, (std::string(kTitle) + (capsLock ? kCapsLockNotice : "")).c_str());
      titleRestoreAt_ = 0;
    }
    NoteCursorChange();
    if (!NeedsPresent() || now - lastPresent_ < frameSeconds_) return;
    Present();
    lastPresent_ = now;
    if (reshowsLeft_ > 0) --reshowsLeft_;
  }

  void Present() {
    RenderForShowing();
    presenter_.Show(Shown().data());
  }

  SDL_Window* window_ = nullptr;
  SdlPresenter presenter_;
  bool tried_ = false;
  std::string error_;
  double reshowUntil_ = 0.0;       // [s] the picture is shown at every refresh until then
  int reshowsLeft_ = 0;            // and at least at this many more refreshes
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // [pixels] before F11
  double frameSeconds_ = 1.0 / 60;  // [s] display refresh period
  double lastPresent_ = -1.0;      // [s]
  double lastPump_ = -1.0;         // [s]
  double titleRestoreAt_ = 0.0;    // [s] 0 when the title is the normal one
  bool capsLockShown_ = false;     // the title tells that Caps Lock is on
};

void ShutDownSdl() {
  if (liveWindow) liveWindow->Release();
  SDL_Quit();
}

}  // namespace
}  // namespace device::detail

void device::UseSdlBackend() {
  detail::InstallBackend(new detail::SdlBackend());
  detail::ResetLayer();
}

namespace device::testing {

/// Asks the window to close, as the user does with the window's close button.
void PostWindowClose() {
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

std::string RendererName() { return detail::liveWindow ? detail::liveWindow->RendererName() : std::string(); }

}  // namespace device::testing
