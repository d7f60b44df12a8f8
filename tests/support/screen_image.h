// Test support for tests that draw in their own process: the framebuffer as an Image.
#pragma once

#include <string>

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

/// True when `shot` shows `text` in colour c at (x, y), cell for cell as the program's font
/// draws it there, with no text of that colour in the cell after it. Draws on the in-memory
/// screen of this process (opened and closed here).
inline bool ShowsText(const Image& shot, int x, int y, const std::string& text, int c) {
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  setcolor(c);
  outtextxy(x, y, text);
  const Image drawn = ScreenImage();
  closegraph();
  for (size_t k = 0; k <= text.size(); ++k) {
    const int cx = x + 8 * static_cast<int>(k);
    if (Cell(shot, cx, y, c) != Cell(drawn, cx, y, c)) return false;
  }
  return true;
}

}  // namespace harness
