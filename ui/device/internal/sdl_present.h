// How the window shows the picture (the SDL window backend's presentation, apart from its
// events and their translation into keys and pointer): the 640x480 picture scaled by a whole
// factor and centred with black borders, through SDL's accelerated renderer on graphics
// hardware, and elsewhere (OpenGL would be a software rasteriser, costing far more processor
// time and memory than the picture needs) written straight into the window's own surface,
// scaled by whole rows; SDL_RENDER_DRIVER chooses an SDL renderer instead.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>

namespace device::detail {

class SdlPresenter {
 public:
  SdlPresenter() = default;
  SdlPresenter(const SdlPresenter&) = delete;
  SdlPresenter& operator=(const SdlPresenter&) = delete;
  ~SdlPresenter() { Release(); }

  /// Chooses how to show the picture in window; false when neither an SDL renderer nor the
  /// window's surface works.
  bool Choose(SDL_Window* window);
  /// Frees the renderer and its texture (before the window goes).
  void Release();
  /// Shows picture (ScreenWidth x ScreenHeight palette indices) in the window.
  void Show(const uint8_t* picture);
  /// The whole window is drawn again at the next showing, borders too (after a resize or an
  /// uncovering).
  void RedrawBorders() { lastSurface_ = nullptr; }
  /// A pointer coordinate of an SDL event in picture pixels: a renderer hands it over so
  /// already (its logical size), the window surface in window pixels. In a border it lies
  /// beyond the picture's edge, where the mouse range clamps it.
  int InPicture(int position, bool horizontal) const;
  /// "window surface", or the SDL renderer's name ("software", "opengl", ...).
  std::string Name() const;

 private:
  void ShowThroughRenderer(const uint8_t* picture);
  void ShowInSurface(const uint8_t* picture);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  uint32_t argb_[16] = {};              // palette as the renderer's texture takes it
  uint32_t surfacePixel_[16] = {};      // palette in the window surface's pixel format
  SDL_Surface* lastSurface_ = nullptr;  // the surface last shown in, to tell a new one
  int lastSurfaceW_ = 0, lastSurfaceH_ = 0;  // [pixels] its size then
};

}  // namespace device::detail
