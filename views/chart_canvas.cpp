/*
 * Draws charts on two surfaces that take the same chart pixel coordinates: ScreenCanvas issues
 * graphics calls against the current viewport, SvgCanvas appends elements to a string. Both hold
 * clip state between calls, so a Clip affects the shapes drawn after it until Unclip. Texts are
 * decoded from UTF-8 into code points, and TextWidth counts one cell for each, which is the
 * measure the layout reserves room by. On the screen each code point is then drawn from a built-in
 * glyph, the program's font or a question mark, while the SVG keeps the text itself.
 */
#include "views/internal/chart_canvas.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "ui/device/device.h"

namespace chart::detail {
namespace {

// Code points of a UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the number of continuation bytes; -1 marks a byte that cannot
    // start a sequence, such as a stray continuation byte.
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    // The mask keeps the lead byte's payload: for ρ (CF 81), 0xCF & 0x1F is 0x0F, and the loop's
    // shift by 6 with 0x01 added gives 0x3C1.
    char32_t cp = more <= 0 ? c : c & (0x3F >> more);
    bool ok = more >= 0 && i + more < text.size();
    for (int k = 1; ok && k <= more; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + k]);
      ok = (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    // After a broken sequence only one byte is skipped, so a valid character right behind it is
    // still decoded.
    i += ok ? more + 1 : 1;
  }
  return out;
}

// The character of the program's font for a code point, or 0 when it has none. The font
// holds ASCII and the box-drawing line; a few signs are written with their ASCII likeness.
unsigned char FontCharacter(char32_t cp) {
  if (cp >= 32 && cp < 127) return static_cast<unsigned char>(cp);
  switch (cp) {
    case U'│': return 179;
    case U'−': case U'–': return '-';
    case U'×': return 'x';
    case U'⟨': return '<';
    case U'⟩': return '>';
    default: return 0;
  }
}

// Glyphs of physics texts the font lacks, drawn in its manner: 8 rows from the top, bit 7
// is the left column.
const unsigned char* ExtraGlyph(char32_t cp) {
  // Micro sign and Greek mu are different code points that look alike, so each has its own row
  // with the same picture.
  static const struct {
    char32_t cp;
    unsigned char rows[8];
  } glyphs[] = {
      {U'ρ', {0x00, 0x00, 0x38, 0x44, 0x44, 0x44, 0x78, 0x40}},
      {U'η', {0x00, 0x00, 0xB8, 0xC4, 0x84, 0x84, 0x84, 0x04}},
      {U'σ', {0x00, 0x00, 0x3E, 0x48, 0x44, 0x44, 0x38, 0x00}},
      {U'ε', {0x00, 0x00, 0x3C, 0x40, 0x78, 0x40, 0x3C, 0x00}},
      {U'π', {0x00, 0x00, 0x7E, 0x24, 0x24, 0x24, 0x24, 0x00}},
      {U'µ', {0x00, 0x00, 0x44, 0x44, 0x44, 0x4C, 0x76, 0x40}},
      {U'μ', {0x00, 0x00, 0x44, 0x44, 0x44, 0x4C, 0x76, 0x40}},
      {U'Δ', {0x10, 0x28, 0x28, 0x44, 0x44, 0x82, 0xFE, 0x00}},
      {U'²', {0x70, 0x08, 0x30, 0x40, 0x78, 0x00, 0x00, 0x00}},
      {U'·', {0x00, 0x00, 0x00, 0x18, 0x18, 0x00, 0x00, 0x00}},
      {U'±', {0x10, 0x10, 0x7C, 0x10, 0x10, 0x00, 0x7C, 0x00}},
      {U'≈', {0x00, 0x32, 0x4C, 0x00, 0x32, 0x4C, 0x00, 0x00}},
      {U'°', {0x30, 0x48, 0x48, 0x30, 0x00, 0x00, 0x00, 0x00}},
      {U'Ψ', {0x92, 0x92, 0x92, 0x54, 0x38, 0x10, 0x10, 0x00}},
      {U'χ', {0x00, 0x00, 0x62, 0x14, 0x08, 0x14, 0x23, 0x00}},
      {U'τ', {0x00, 0x00, 0x7E, 0x10, 0x10, 0x12, 0x0C, 0x00}},
  };
  for (const auto& g : glyphs) {
    if (g.cp == cp) return g.rows;
  }
  return nullptr;
}

// Working byte by byte is sound for UTF-8, since every byte of a multi-byte character is 0x80 or
// above and cannot equal one of these four signs.
std::string SvgEscape(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

// Counts code points, not bytes: "±" takes two bytes but one cell. Text advances by the same cell,
// so the two must change together.
int TextWidth(const std::string& text) { return static_cast<int>(CodePoints(text).size()) * kCell; }

// ---- The framebuffer ---------------------------------------------------------------------

ScreenCanvas::ScreenCanvas(int width, int height) : width_(width), height_(height) {
  Unclip();
}

void ScreenCanvas::Fill(int left, int top, int right, int bottom, int colour) {
  setfillstyle(SOLID_FILL, colour);
  // Viewport coordinates start at the viewport's corner, hence the subtraction: with a clip at
  // left = 60, chart column 100 is passed as 40.
  bar(left - dx_, top - dy_, right - dx_, bottom - dy_);
}

void ScreenCanvas::Line(int x1, int y1, int x2, int y2, int colour, int width) {
  setcolor(colour);
  // Integer division puts the extra pixel of an even width to the right and below: width 2 gives
  // offsets 0 to 1, width 3 gives -1 to 1. The line is repeated for every offset pair, width
  // squared times.
  const int from = -(width - 1) / 2, to = width / 2;
  for (int ox = from; ox <= to; ++ox) {
    for (int oy = from; oy <= to; ++oy) {
      line(x1 + ox - dx_, y1 + oy - dy_, x2 + ox - dx_, y2 + oy - dy_);
    }
  }
}

void ScreenCanvas::Disc(int x, int y, int radius, int colour) {
  setcolor(colour);
  setfillstyle(SOLID_FILL, colour);
  fillellipse(x - dx_, y - dy_, radius, radius);
}

void ScreenCanvas::Text(int x, int y, const std::string& text, int colour, Align align) {
  setcolor(colour);
  settextstyle(DEFAULT_FONT, HORIZ_DIR, kTextSize);
  setfillstyle(SOLID_FILL, colour);
  int at = LeftEdge(x, TextWidth(text), align) - dx_;
  for (char32_t cp : CodePoints(text)) {
    // Each set bit becomes a square of kTextSize pixels, matching the scaled font: 0x38 fills
    // columns 2 to 4 of its row. These squares use the fill style, the font's characters the
    // drawing colour, so both are set above.
    if (const unsigned char* rows = ExtraGlyph(cp)) {
      for (int r = 0; r < 8; ++r) {
        for (int b = 0; b < 8; ++b) {
          if (!(rows[r] & (0x80 >> b))) continue;
          const int px = at + b * kTextSize, py = y - dy_ + r * kTextSize;
          bar(px, py, px + kTextSize - 1, py + kTextSize - 1);
        }
      }
    } else {
      const unsigned char ch = FontCharacter(cp);
      outtextxy(at, y - dy_, std::string(1, static_cast<char>(ch ? ch : '?')));
    }
    at += kCell;
  }
}

void ScreenCanvas::Clip(int left, int top, int right, int bottom) {
  setviewport(left, top, right, bottom, true);
  dx_ = left;
  dy_ = top;
}

void ScreenCanvas::Unclip() {
  // The viewport is the chart's own area, not the whole screen, so drawing stays cut at the
  // chart's edges; the offsets must return to 0 with it.
  setviewport(0, 0, width_ - 1, height_ - 1, true);
  dx_ = dy_ = 0;
}

// ---- SVG ---------------------------------------------------------------------------------

void SvgCanvas::Fill(int left, int top, int right, int bottom, int colour) {
  // A bar for a value below its base arrives with top under bottom, and an SVG rect cannot have a
  // negative size. The corners are inclusive, hence the + 1 in width and height.
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  out_ += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) +
          "\" width=\"" + std::to_string(right - left + 1) + "\" height=\"" +
          std::to_string(bottom - top + 1) + "\" fill=\"" + Rgb(colour) + "\"" + ClipRef() +
          "/>\n";
}

void SvgCanvas::Line(int x1, int y1, int x2, int y2, int colour, int width) {
  // Pixel centres; a width of w pixels covers the same rows as the framebuffer's brush.
  const double shift = 0.5 + (width % 2 == 0 ? 0.5 : 0.0);
  // With y1 = 10, width 2 centres the stroke on 11 and covers rows 10 and 11; width 3 centres it
  // on 10.5 and covers rows 9 to 11. The square cap of a thin line adds the half pixel that
  // completes both end pixels.
  out_ += "<line x1=\"" + Num(x1 + shift) + "\" y1=\"" + Num(y1 + shift) + "\" x2=\"" +
          Num(x2 + shift) + "\" y2=\"" + Num(y2 + shift) + "\" stroke=\"" + Rgb(colour) +
          "\" stroke-width=\"" + std::to_string(width) + "\" stroke-linecap=\"" +
          (width > 1 ? "round" : "square") + "\"" +
          ClipRef() + "/>\n";
}

void SvgCanvas::Disc(int x, int y, int radius, int colour) {
  out_ += "<circle cx=\"" + Num(x + 0.5) + "\" cy=\"" + Num(y + 0.5) + "\" r=\"" +
          Num(radius + 0.5) + "\" fill=\"" + Rgb(colour) + "\"" + ClipRef() + "/>\n";
}

void SvgCanvas::Text(int x, int y, const std::string& text, int colour, Align align) {
  if (text.empty()) return;
  // A proportional font is narrower than the framebuffer's cells, so the text is anchored
  // where the layout aligns it.
  const char* anchor = align == Align::Left ? "start" : align == Align::Centre ? "middle" : "end";
  // SVG places text by its baseline, while y is the top of the cell, so y moves down by most of a
  // cell. No clip reference is written here; DrawChart writes its texts after Unclip.
  out_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + kCell - 3) +
          "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"" +
          std::to_string(kCell) + "\" text-anchor=\"" + anchor + "\" fill=\"" + Rgb(colour) +
          "\">" + SvgEscape(text) + "</text>\n";
}

void SvgCanvas::Clip(int left, int top, int right, int bottom) {
  // Each Clip defines a path under a new number, so elements already written keep the region they
  // refer to.
  ++clips_;
  out_ += "<clipPath id=\"c" + std::to_string(clips_) + "\"><rect x=\"" +
          std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
          std::to_string(right - left + 1) + "\" height=\"" + std::to_string(bottom - top + 1) +
          "\"/></clipPath>\n";
  clipping_ = true;
}

void SvgCanvas::Unclip() {
  // The counter stays as it is, so a later Clip cannot reuse an id.
  clipping_ = false;
}

std::string SvgCanvas::Rgb(int colour) {
  char buffer[8];
  // The mask wraps the colour into the palette's 0 to 15, and the second one keeps six hex digits,
  // which with the sign and the terminator fill the 8 bytes exactly.
  std::snprintf(buffer, sizeof buffer, "#%06X", device::PaletteRgb(colour & 15) & 0xFFFFFFu);
  return buffer;
}

std::string SvgCanvas::Num(double v) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", v);
  return buffer;
}

std::string SvgCanvas::ClipRef() const {
  return clipping_ ? " clip-path=\"url(#c" + std::to_string(clips_) + ")\"" : std::string();
}

}  // namespace chart::detail
