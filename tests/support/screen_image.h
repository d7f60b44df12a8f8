// Test support for tests that draw in their own process: the framebuffer as an Image.
#pragma once

#include "tests/support/image.h"
#include "ui/device/device.h"

namespace harness {

/// A copy of the in-memory screen as it stands (the framebuffer, without the cursor).
inline Image ScreenImage() {
  Image image;
  image.width = device::ScreenWidth;
  image.height = device::ScreenHeight;
  const uint8_t* p = device::ScreenPixels();
  image.pixels.assign(p, p + static_cast<size_t>(image.width) * image.height);
  return image;
}

}  // namespace harness
