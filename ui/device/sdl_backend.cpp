// The real window: the 640x480 picture scaled by a whole factor, keyboard and mouse from SDL.
//
// The window is never smaller than the picture, and the picture is centred in it with black
// borders at any size and in full screen. It is shown the way that costs least: through
// SDL's accelerated renderer on graphics hardware, and elsewhere (OpenGL would be a software
// rasteriser, costing far more processor time and memory than the picture needs) written
// straight into the window's own surface, scaled by whole rows; SDL_RENDER_DRIVER chooses an
// SDL renderer instead. Without a display the window cannot be opened; SDL's drivers that
// show nothing are used only when SDL_VIDEODRIVER names them.
//
// The program busy-polls, so this backend decides itself when to show the picture: at a
// poll, when something was drawn and a display refresh has passed since the last showing.
// When the program polls again and again with nothing drawn in between it is only waiting,
// and each poll then sleeps briefly in SDL_WaitEventTimeout instead of burning a core.
#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"
#include "ui/device/keys.h"
#include "ui/device/internal/showing_backend.h"

namespace device::detail {
namespace {

constexpr const char* kTitle = "Hard spheres - molecular dynamics";
constexpr double kTitleMessageSeconds = 3.0;  // [s] a saved screenshot is named this long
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

// True when the machine may have graphics hardware for OpenGL: a render node of the kernel's
// graphics drivers, or the proprietary driver's control device. Without either, OpenGL can
// only be a software rasteriser, and is not even tried (loading it costs about 100 MB).
bool MayHaveGraphicsHardware() {
  std::error_code error;
  if (std::filesystem::exists("/dev/nvidiactl", error)) return true;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// Where the picture stands in a window of the given size: the largest whole scale that
// fits (at least 1), centred.
struct Placement {
  int scale = 1;          // window pixels per picture pixel along each axis
  int left = 0, top = 0;  // [window pixels] top left of the picture
};
Placement PictureIn(int width, int height) {
  Placement p;
  p.scale = std::max(1, std::min(width / ScreenWidth, height / ScreenHeight));
  p.left = (width - ScreenWidth * p.scale) / 2;
  p.top = (height - ScreenHeight * p.scale) / 2;
  return p;
}

// True when the renderer draws on the processor: SDL's software renderer, or OpenGL in one
// of Mesa's software rasterisers (the renderer's context is current after its creation).
bool RasterisesInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
  if (info.flags & SDL_RENDERER_SOFTWARE) return true;
  if (std::string(info.name).rfind("opengl", 0) != 0) return false;
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* text = getString ? getString(kGlRenderer) : nullptr;
  if (!text) return false;
  std::string name(reinterpret_cast<const char*>(text));
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* soft : {"llvmpipe", "softpipe", "software", "swrast", "lavapipe"}) {
    if (name.find(soft) != std::string::npos) return true;
  }
  return false;
}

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
    if (!renderer_) return "window surface";
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return std::string();
    return info.name;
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
    if (!ChooseRenderer()) return Fail();
    SDL_DisplayMode mode;
    if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 &&
        mode.refresh_rate > 0) {
      frameSeconds_ = 1.0 / mode.refresh_rate;
    }
    SDL_ShowCursor(SDL_DISABLE);  // the layer draws its own, confined to the mouse range
    SDL_StartTextInput();
    for (int c = 0; c < 16; ++c) argb_[c] = 0xFF000000u | PaletteRgb(c);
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

  // SDL_RENDER_DRIVER's renderer when it names one. Otherwise the accelerated renderer on
  // graphics hardware, and else the window's own surface, which SDL's software renderer
  // would fill with the same pixels at the cost of a scaled copy per showing. False when
  // neither works.
  bool ChooseRenderer() {
    const char* chosen = SDL_getenv("SDL_RENDER_DRIVER");
    if (!(chosen && *chosen)) {
      if (MayHaveGraphicsHardware()) {
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
        if (renderer_ && RasterisesInSoftware(renderer_)) {
          SDL_DestroyRenderer(renderer_);
          renderer_ = nullptr;
        }
      }
      if (!renderer_) {
        // SDL would otherwise try OpenGL itself to decide how to back the surface.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (surface && surface->format->BytesPerPixel == 4) {
          for (int c = 0; c < 16; ++c) {
            const uint32_t rgb = PaletteRgb(c);
            surfacePixel_[c] = SDL_MapRGB(surface->format, static_cast<uint8_t>(rgb >> 16),
                                          static_cast<uint8_t>(rgb >> 8), static_cast<uint8_t>(rgb));
          }
          return true;
        }
      }
    }
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return false;
    SDL_RenderSetLogicalSize(renderer_, ScreenWidth, ScreenHeight);
    SDL_RenderSetIntegerScale(renderer_, SDL_TRUE);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ScreenWidth,
                                 ScreenHeight);
    return texture_ != nullptr;
  }

  bool Fail() {
    error_ = std::string("cannot open a window: ") + SDL_GetError();
    if (error_ == "cannot open a window: ") error_ += "the window could not be made";
    DestroyWindow();
    return false;
  }

  // Frees whichever of the texture, the renderer and the window exist.
  void DestroyWindow() {
    if (texture_) SDL_DestroyTexture(texture_);
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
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
        lastSurface_ = nullptr;  // the borders too, after a resize or an uncovering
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
        PointerAt(InPicture(e.motion.x, true), InPicture(e.motion.y, false));
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const uint8_t bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                            : e.button.button == SDL_BUTTON_RIGHT  ? 2
                            : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                                   : 0;
        Button(bit, e.type == SDL_MOUSEBUTTONDOWN, InPicture(e.button.x, true), InPicture(e.button.y, false));
        break;
      }
      default:
        break;
    }
  }

  // A pointer coordinate in picture pixels: a renderer hands it over so already (its logical
  // size), the window surface in window pixels. In a border it lies beyond the picture's
  // edge, where the mouse range clamps it.
  int InPicture(int position, bool horizontal) const {
    if (renderer_) return position;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const Placement p = PictureIn(w, h);
    const int start = horizontal ? p.left : p.top;
    return position < start ? -1 : (position - start) / p.scale;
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
    if (titleRestoreAt_ > 0 && now >= titleRestoreAt_) {
      SDL_SetWindowTitle(window_, kTitle);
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
    if (renderer_) {
      PresentThroughRenderer();
    } else {
      PresentInSurface();
    }
  }

  void PresentThroughRenderer() {
    void* texels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
    for (int y = 0; y < ScreenHeight; ++y) {
      uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + static_cast<size_t>(y) * pitch);
      const uint8_t* src = &Shown()[static_cast<size_t>(y) * ScreenWidth];
      for (int x = 0; x < ScreenWidth; ++x) row[x] = argb_[src[x] & 15];
    }
    SDL_UnlockTexture(texture_);
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
  }

  // Each picture row is converted once and copied to the further rows of its scale; the
  // borders are filled only when the surface is new (the window changed or was uncovered),
  // and otherwise only the picture is sent to the display.
  void PresentInSurface() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // made anew after a resize
    if (!surface) return;
    const Placement p = PictureIn(surface->w, surface->h);
    const bool fresh = surface != lastSurface_ || surface->w != lastSurfaceW_ || surface->h != lastSurfaceH_;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (fresh) SDL_FillRect(surface, nullptr, surfacePixel_[0]);
    // A window below its least size (only until KeepMinimumSize has its way) stays black.
    const bool fits = surface->w >= ScreenWidth && surface->h >= ScreenHeight;
    for (int y = 0; fits && y < ScreenHeight; ++y) {
      uint8_t* line = static_cast<uint8_t*>(surface->pixels) + static_cast<size_t>(p.top + y * p.scale) * surface->pitch;
      uint32_t* row = reinterpret_cast<uint32_t*>(line) + p.left;
      const uint8_t* src = &Shown()[static_cast<size_t>(y) * ScreenWidth];
      uint32_t* out = row;
      for (int x = 0; x < ScreenWidth; ++x) {
        const uint32_t pixel = surfacePixel_[src[x] & 15];
        for (int k = 0; k < p.scale; ++k) *out++ = pixel;
      }
      for (int k = 1; k < p.scale; ++k) {
        std::copy(row, out, reinterpret_cast<uint32_t*>(line + static_cast<size_t>(k) * surface->pitch) + p.left);
      }
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    lastSurface_ = surface;
    lastSurfaceW_ = surface->w;
    lastSurfaceH_ = surface->h;
    if (fresh || !fits) {
      SDL_UpdateWindowSurface(window_);
    } else {
      const SDL_Rect picture{p.left, p.top, ScreenWidth * p.scale, ScreenHeight * p.scale};
      SDL_UpdateWindowSurfaceRects(window_, &picture, 1);
    }
  }

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  bool tried_ = false;
  std::string error_;
  uint32_t argb_[16] = {};              // palette as the renderer's texture takes it
  uint32_t surfacePixel_[16] = {};      // palette in the window surface's pixel format
  SDL_Surface* lastSurface_ = nullptr;  // the surface last shown in, to tell a new one
  int lastSurfaceW_ = 0, lastSurfaceH_ = 0;  // [pixels] its size then
  double reshowUntil_ = 0.0;       // [s] the picture is shown at every refresh until then
  int reshowsLeft_ = 0;            // and at least at this many more refreshes
  int windowedX_ = 0, windowedY_ = 0, windowedW_ = 0, windowedH_ = 0;  // [pixels] before F11
  double frameSeconds_ = 1.0 / 60;  // [s] display refresh period
  double lastPresent_ = -1.0;      // [s]
  double lastPump_ = -1.0;         // [s]
  double titleRestoreAt_ = 0.0;    // [s] 0 when the title is the normal one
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
