// Test-only views into the device layer (not for the program itself).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ui/device/internal/device_internal.h"

namespace device::testing {

/// Mouse cursor counter (visible at 0).
inline int CursorCounter() { return detail::CursorCounter(); }
/// True between initgraph and closegraph.
inline bool GraphicsAreOpen() { return detail::GraphicsOpen(); }
/// The picture as shown (framebuffer, or the rendered text screen), without the cursor.
inline std::vector<uint8_t> ShownPicture() {
  std::vector<uint8_t> out(static_cast<size_t>(ScreenWidth) * ScreenHeight);
  detail::RenderShown(out.data());
  return out;
}
/// Row r (0-based) of the text screen, without trailing blanks.
inline std::string TextRow(int r) { return detail::TextRow(r); }

/// Asks the SDL window to close, as the user does with the window's close button.
void PostWindowClose();
/// The SDL renderer the open window draws with ("software", "opengl", ...); empty when no
/// window is open.
std::string RendererName();

}  // namespace device::testing
