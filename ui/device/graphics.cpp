// The framebuffer and its drawing operations, shared by the three backends.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"
#include "ui/device/internal/font_data.h"

struct BgiDriver {
  int id;
};
struct BgiFont {
  int id;  ///< the font number of settextstyle
};

namespace {

constexpr int kW = device::ScreenWidth;
constexpr int kH = device::ScreenHeight;

constexpr BgiDriver kEgaVga{9};
constexpr BgiFont kFonts[4] = {{TRIPLEX_FONT}, {SMALL_FONT}, {SANS_SERIF_FONT}, {GOTHIC_FONT}};

// Result codes of the layer (negative are errors).
constexpr int kNotInitialised = -1;
constexpr int kNotDetected = -2;
constexpr int kInvalidFont = -13;
constexpr int kInvalidDriver = -15;

// The graphics state; one screen per program.
struct Graphics {
  uint8_t pixels[kW * kH] = {};
  bool open = false;
  int result = 0;            // last result, cleared by graphresult
  std::string failReason;    // why the screen could not be opened
  int color = White;         // drawing colour
  int fillColor = White;     // fill colour of bar and fillellipse
  int bkColor = Black;       // background colour of clearviewport
  int vpLeft = 0, vpTop = 0, vpRight = kW - 1, vpBottom = kH - 1;  // [screen pixels]
  bool clip = true;
  int clipLeft = 0, clipTop = 0, clipRight = kW - 1, clipBottom = kH - 1;  // [screen pixels]
  int curX = 0, curY = 0;    // current position [viewport pixels]
  int font = DEFAULT_FONT;
  int charSize = 1;
};

Graphics g;

void UpdateClip() {
  if (g.clip) {
    g.clipLeft = std::max(0, g.vpLeft);
    g.clipTop = std::max(0, g.vpTop);
    g.clipRight = std::min(kW - 1, g.vpRight);
    g.clipBottom = std::min(kH - 1, g.vpBottom);
  } else {
    g.clipLeft = 0;
    g.clipTop = 0;
    g.clipRight = kW - 1;
    g.clipBottom = kH - 1;
  }
}

void Drawn() { device::detail::FramebufferDrawn = true; }

uint8_t PaletteIndex(int c) { return static_cast<uint8_t>(c & 15); }

// Pixel at screen coordinates, clipped.
inline void Plot(int x, int y, uint8_t c) {
  if (x >= g.clipLeft && x <= g.clipRight && y >= g.clipTop && y <= g.clipBottom) {
    g.pixels[y * kW + x] = c;
  }
}

// Horizontal run x1..x2 (inclusive, x1 <= x2) at screen row y, clipped.
inline void Span(int x1, int x2, int y, uint8_t c) {
  if (y < g.clipTop || y > g.clipBottom) return;
  x1 = std::max(x1, g.clipLeft);
  x2 = std::min(x2, g.clipRight);
  if (x1 > x2) return;
  uint8_t* row = &g.pixels[y * kW + x1];
  const int n = x2 - x1 + 1;
  // Small discs are spans of a few pixels, drawn a thousand times a step: a call of memset
  // costs more than the pixels.
  if (n <= 8) {
    for (int k = 0; k < n; ++k) row[k] = c;
  } else {
    std::memset(row, c, static_cast<size_t>(n));
  }
}

// Line in screen coordinates, end points inclusive. The pixels do not depend on the
// direction the line is drawn in.
void ScreenLine(int x1, int y1, int x2, int y2, uint8_t c) {
  if (y1 == y2) {
    Span(std::min(x1, x2), std::max(x1, x2), y1, c);
    return;
  }
  const int dx = std::abs(x2 - x1);
  const int dy = std::abs(y2 - y1);
  // Always walk along the major axis in increasing order.
  if ((dx >= dy && x1 > x2) || (dx < dy && y1 > y2)) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int sx = x2 >= x1 ? 1 : -1;
  const int sy = y2 >= y1 ? 1 : -1;
  if (dx >= dy) {
    int err = dx / 2;
    int y = y1;
    for (int x = x1; x <= x2; ++x) {
      Plot(x, y, c);
      err -= dy;
      if (err < 0) {
        y += sy;
        err += dx;
      }
    }
  } else {
    int err = dy / 2;
    int x = x1;
    for (int y = y1; y <= y2; ++y) {
      Plot(x, y, c);
      err -= dx;
      if (err < 0) {
        x += sx;
        err += dy;
      }
    }
  }
}

// Bitmap glyph at screen position (x, y), each font pixel a size x size block.
void BitmapGlyph(int x, int y, uint8_t ch, int size, uint8_t c) {
  const uint8_t* rows = device::detail::kBitmapFont[ch];
  const bool inside = size == 1 && x >= g.clipLeft && x + 7 <= g.clipRight && y >= g.clipTop &&
                      y + 7 <= g.clipBottom;
  if (inside) {
    uint8_t* p = &g.pixels[y * kW + x];
    for (int r = 0; r < 8; ++r, p += kW) {
      const uint8_t bits = rows[r];
      if (bits == 0) continue;
      for (int b = 0; b < 8; ++b) {
        if (bits & (0x80 >> b)) p[b] = c;
      }
    }
    return;
  }
  for (int r = 0; r < 8; ++r) {
    for (int b = 0; b < 8; ++b) {
      if (!(rows[r] & (0x80 >> b))) continue;
      for (int sy = 0; sy < size; ++sy) {
        for (int sx = 0; sx < size; ++sx) Plot(x + b * size + sx, y + r * size + sy, c);
      }
    }
  }
}

const device::detail::StrokeFontData* StrokeData(int font) {
  switch (font) {
    case TRIPLEX_FONT: return &device::detail::kTriplexData;
    case SMALL_FONT: return &device::detail::kSmallData;
    case SANS_SERIF_FONT: return &device::detail::kSansSerifData;
    case GOTHIC_FONT: return &device::detail::kGothicData;
    default: return nullptr;
  }
}

// Pixels per font unit of a stroked font at a size, across and down. The fonts' capitals
// are about 21 units high; Gothic is narrowed so that a title of 18 letters at size 3 fits
// a window of 250 pixels while standing about 26 pixels high.
struct StrokeScales {
  double x, y;
};
StrokeScales StrokeScale(int font, int size) {
  const double n = std::max(1, size);
  switch (font) {
    case GOTHIC_FONT: return {0.24 * n, 0.3 * n};
    case SMALL_FONT: return {0.18 * n, 0.18 * n};
    default: return {0.3 * n, 0.3 * n};
  }
}
// Font units from the top of a stroked text cell down to the glyph origin line.
constexpr int kStrokeTop = -16;

// Stroked text with the top of its cell at screen position (x, y), as 1-pixel lines.
void StrokeText(int x, int y, const std::string& text, int font, int size, uint8_t c) {
  const device::detail::StrokeFontData* data = StrokeData(font);
  const StrokeScales s = StrokeScale(font, size);
  double penX = x;
  for (unsigned char ch : text) {
    if (ch < 32 || ch > 126) ch = '?';
    const device::detail::StrokeGlyph& glyph = data->glyphs[ch - 32];
    const int8_t* pts = data->points + 2 * glyph.first;
    bool down = false;
    int lastX = 0, lastY = 0;
    for (int k = 0; k < glyph.count; ++k) {
      const int px = pts[2 * k], py = pts[2 * k + 1];
      if (px == -128) {
        down = false;
        continue;
      }
      const int sx = static_cast<int>(std::lround(penX + (px - glyph.left) * s.x));
      const int sy = static_cast<int>(std::lround(y + (py - kStrokeTop) * s.y));
      if (down) ScreenLine(lastX, lastY, sx, sy, c);
      lastX = sx;
      lastY = sy;
      down = true;
    }
    penX += (glyph.right - glyph.left) * s.x;
  }
}

}  // namespace

const BgiDriver& EgaVgaDriver = kEgaVga;
const BgiFont& TriplexFont = kFonts[0];
const BgiFont& SmallFont = kFonts[1];
const BgiFont& SansSerifFont = kFonts[2];
const BgiFont& GothicFont = kFonts[3];

int registerbgidriver(const BgiDriver& driver) {
  if (&driver != &kEgaVga) return g.result = kInvalidDriver;
  return driver.id;
}

int registerbgifont(const BgiFont& font) {
  for (const BgiFont& f : kFonts) {
    if (&font == &f) return f.id;
  }
  return g.result = kInvalidFont;
}

void initgraph(int* graphdriver, int* graphmode, const char* /*pathtodriver*/) {
  std::string reason;
  if (!device::detail::CurrentBackend().OpenGraphics(reason)) {
    g.open = false;
    g.failReason = reason;
    g.result = kNotDetected;
    if (graphdriver) *graphdriver = kNotDetected;
    return;
  }
  std::memset(g.pixels, 0, sizeof g.pixels);
  g.open = true;
  g.result = grOk;
  g.color = White;
  g.fillColor = White;
  g.bkColor = Black;
  g.vpLeft = 0;
  g.vpTop = 0;
  g.vpRight = kW - 1;
  g.vpBottom = kH - 1;
  g.clip = true;
  UpdateClip();
  g.curX = 0;
  g.curY = 0;
  g.font = DEFAULT_FONT;
  g.charSize = 1;
  if (graphdriver) *graphdriver = kEgaVga.id;
  if (graphmode) *graphmode = 2;  // 640x480, 16 colours
  Drawn();
}

void closegraph() {
  if (!g.open) return;
  g.open = false;
  ClrScr();  // leaving the graphics mode leaves an empty text screen
  device::detail::CurrentBackend().CloseGraphics();
  Drawn();
}

int graphresult() {
  const int r = g.result;
  g.result = grOk;
  return r;
}

std::string grapherrormsg(int errorcode) {
  switch (errorcode) {
    case grOk: return "No error";
    case kNotInitialised: return "Graphics not initialized";
    case kNotDetected: return g.failReason.empty() ? "Graphics hardware not detected" : g.failReason;
    case kInvalidFont: return "Invalid font";
    case kInvalidDriver: return "Invalid device driver";
    default: return "Graphics error (" + std::to_string(errorcode) + ")";
  }
}

void setbkcolor(int color) { g.bkColor = color & 15; }
void setcolor(int color) { g.color = color & 15; }
int getcolor() { return g.color; }
void setfillstyle(int /*pattern*/, int color) { g.fillColor = color & 15; }

void bar(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const uint8_t c = PaletteIndex(g.fillColor);
  for (int y = top; y <= bottom; ++y) Span(left + g.vpLeft, right + g.vpLeft, y + g.vpTop, c);
  Drawn();
}

void rectangle(int left, int top, int right, int bottom) {
  const uint8_t c = PaletteIndex(g.color);
  const int l = left + g.vpLeft, r = right + g.vpLeft, t = top + g.vpTop, b = bottom + g.vpTop;
  ScreenLine(l, t, r, t, c);
  ScreenLine(l, b, r, b, c);
  ScreenLine(l, t, l, b, c);
  ScreenLine(r, t, r, b, c);
  Drawn();
}

void line(int x1, int y1, int x2, int y2) {
  ScreenLine(x1 + g.vpLeft, y1 + g.vpTop, x2 + g.vpLeft, y2 + g.vpTop, PaletteIndex(g.color));
  Drawn();
}

void moveto(int x, int y) {
  g.curX = x;
  g.curY = y;
}

void lineto(int x, int y) {
  line(g.curX, g.curY, x, y);
  g.curX = x;
  g.curY = y;
}

namespace {

// A filled ellipse of radii that are not both 0, in viewport coordinates. Kept apart from
// fillellipse so that the one-pixel discs do not pay for its row table on the stack.
[[gnu::noinline]] void FilledEllipse(int x, int y, int xradius, int yradius) {
  // Half width of each row; the outline is every filled pixel with a 4-neighbour outside.
  constexpr int kMaxRadius = kH + kW;
  if (yradius > kMaxRadius) yradius = kMaxRadius;
  int halfWidth[2 * kMaxRadius + 3];
  int* w = halfWidth + yradius + 1;  // w[dy] for dy in -yradius-1..yradius+1
  w[-yradius - 1] = -1;
  w[yradius + 1] = -1;
  for (int dy = 0; dy <= yradius; ++dy) {
    int half = xradius;
    if (yradius > 0) {
      const double t = static_cast<double>(dy) / yradius;
      half = static_cast<int>(std::floor(xradius * std::sqrt(1.0 - t * t) + 0.5));
    }
    w[dy] = half;
    w[-dy] = half;
  }
  const uint8_t fill = PaletteIndex(g.fillColor);
  const uint8_t edge = PaletteIndex(g.color);
  const int cx = x + g.vpLeft, cy = y + g.vpTop;
  for (int dy = -yradius; dy <= yradius; ++dy) {
    const int half = w[dy];
    const int inner = std::min({half - 1, w[dy - 1], w[dy + 1]});
    if (inner >= 0) {
      Span(cx - inner, cx + inner, cy + dy, fill);
      Span(cx - half, cx - inner - 1, cy + dy, edge);
      Span(cx + inner + 1, cx + half, cy + dy, edge);
    } else {
      Span(cx - half, cx + half, cy + dy, edge);
    }
  }
}

}  // namespace

void fillellipse(int x, int y, int xradius, int yradius) {
  xradius = std::abs(xradius);
  yradius = std::abs(yradius);
  if (xradius == 0 && yradius == 0) {
    // A single pixel: its own outline. The animation of a full room draws these by the
    // thousand each step.
    Plot(x + g.vpLeft, y + g.vpTop, PaletteIndex(g.color));
  } else {
    FilledEllipse(x, y, xradius, yradius);
  }
  Drawn();
}

void outtextxy(int x, int y, const std::string& text) {
  const uint8_t c = PaletteIndex(g.color);
  const int sx = x + g.vpLeft, sy = y + g.vpTop;
  if (g.font == DEFAULT_FONT) {
    const int cell = 8 * g.charSize;
    for (size_t k = 0; k < text.size(); ++k) {
      BitmapGlyph(sx + static_cast<int>(k) * cell, sy, static_cast<uint8_t>(text[k]), g.charSize, c);
    }
  } else {
    StrokeText(sx, sy, text, g.font, g.charSize, c);
  }
  Drawn();
}

void settextstyle(int font, int /*direction*/, int charsize) {
  if (font < DEFAULT_FONT || font > GOTHIC_FONT) {
    g.result = kInvalidFont;
    font = DEFAULT_FONT;
  }
  g.font = font;
  g.charSize = std::clamp(charsize, 1, 10);
}

void setviewport(int left, int top, int right, int bottom, bool clip) {
  g.vpLeft = left;
  g.vpTop = top;
  g.vpRight = right;
  g.vpBottom = bottom;
  g.clip = clip;
  UpdateClip();
  g.curX = 0;
  g.curY = 0;
}

void clearviewport() {
  const int l = std::max(0, g.vpLeft), r = std::min(kW - 1, g.vpRight);
  const int t = std::max(0, g.vpTop), b = std::min(kH - 1, g.vpBottom);
  const uint8_t c = PaletteIndex(g.bkColor);
  for (int y = t; y <= b && l <= r; ++y) std::memset(&g.pixels[y * kW + l], c, static_cast<size_t>(r - l + 1));
  g.curX = 0;
  g.curY = 0;
  Drawn();
}

// Saved image: width and height as two 16-bit numbers, then the pixels row by row.
unsigned imagesize(int left, int top, int right, int bottom) {
  const unsigned w = static_cast<unsigned>(std::abs(right - left) + 1);
  const unsigned h = static_cast<unsigned>(std::abs(bottom - top) + 1);
  return 4u + w * h;
}

void getimage(int left, int top, int right, int bottom, void* bitmap) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  const int w = right - left + 1, h = bottom - top + 1;
  auto* out = static_cast<uint8_t*>(bitmap);
  const uint16_t size[2] = {static_cast<uint16_t>(w), static_cast<uint16_t>(h)};
  std::memcpy(out, size, sizeof size);
  out += 4;
  for (int row = 0; row < h; ++row) {
    const int y = top + row + g.vpTop;
    for (int col = 0; col < w; ++col) {
      const int x = left + col + g.vpLeft;
      *out++ = (x >= 0 && x < kW && y >= 0 && y < kH) ? g.pixels[y * kW + x] : 0;
    }
  }
}

void putimage(int left, int top, const void* bitmap, int /*op*/) {
  const auto* in = static_cast<const uint8_t*>(bitmap);
  uint16_t size[2];
  std::memcpy(size, in, sizeof size);
  in += 4;
  for (int row = 0; row < size[1]; ++row) {
    for (int col = 0; col < size[0]; ++col) Plot(left + col + g.vpLeft, top + row + g.vpTop, *in++);
  }
  Drawn();
}

namespace device {

const uint8_t* ScreenPixels() { return g.pixels; }

const uint8_t* FontRows(unsigned char ch) { return detail::kBitmapFont[ch]; }

namespace detail {

uint8_t* Framebuffer() { return g.pixels; }
bool GraphicsOpen() { return g.open; }

void ResetGraphics() { g = Graphics{}; }

// Draws the 8x8 glyph of a character into an arbitrary indexed buffer (the text screen).
void DrawGlyphInto(uint8_t* buffer, int stride, int x, int y, uint8_t ch, int rowRepeat, uint8_t c) {
  const uint8_t* rows = kBitmapFont[ch];
  for (int r = 0; r < 8; ++r) {
    for (int rep = 0; rep < rowRepeat; ++rep) {
      uint8_t* p = buffer + (y + r * rowRepeat + rep) * stride + x;
      for (int b = 0; b < 8; ++b) {
        if (rows[r] & (0x80 >> b)) p[b] = c;
      }
    }
  }
}

}  // namespace detail
}  // namespace device
