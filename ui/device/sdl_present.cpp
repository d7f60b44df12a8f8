#include "ui/device/internal/sdl_present.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <string>

#include "ui/device/device.h"

namespace device::detail {
namespace {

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

}  // namespace

// SDL_RENDER_DRIVER's renderer when it names one. Otherwise the accelerated renderer on
// graphics hardware, and else the window's own surface, which SDL's software renderer
// would fill with the same pixels at the cost of a scaled copy per showing.
bool SdlPresenter::Choose(SDL_Window* window) {
  window_ = window;
  for (int c = 0; c < 16; ++c) argb_[c] = 0xFF000000u | PaletteRgb(c);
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

void SdlPresenter::Release() {
  if (texture_) SDL_DestroyTexture(texture_);
  if (renderer_) SDL_DestroyRenderer(renderer_);
  texture_ = nullptr;
  renderer_ = nullptr;
  window_ = nullptr;
  lastSurface_ = nullptr;
}

void SdlPresenter::Show(const uint8_t* picture) {
  if (renderer_) {
    ShowThroughRenderer(picture);
  } else {
    ShowInSurface(picture);
  }
}

int SdlPresenter::InPicture(int position, bool horizontal) const {
  if (renderer_) return position;
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  const Placement p = PictureIn(w, h);
  const int start = horizontal ? p.left : p.top;
  return position < start ? -1 : (position - start) / p.scale;
}

std::string SdlPresenter::Name() const {
  if (!renderer_) return "window surface";
  SDL_RendererInfo info;
  if (SDL_GetRendererInfo(renderer_, &info) != 0) return std::string();
  return info.name;
}

void SdlPresenter::ShowThroughRenderer(const uint8_t* picture) {
  void* texels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(texture_, nullptr, &texels, &pitch) != 0) return;
  for (int y = 0; y < ScreenHeight; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels) + static_cast<size_t>(y) * pitch);
    const uint8_t* src = &picture[static_cast<size_t>(y) * ScreenWidth];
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
void SdlPresenter::ShowInSurface(const uint8_t* picture) {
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
    const uint8_t* src = &picture[static_cast<size_t>(y) * ScreenWidth];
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

}  // namespace device::detail
