// Font tables generated at build time (ui/device/tools/fontgen) from Debian font packages.
#pragma once

#include <cstdint>

namespace device::detail {

/// 8x8 bitmap glyphs indexed by PC character code; bit 7 of a row is the leftmost pixel.
extern const uint8_t kBitmapFont[256][8];

/// One stroked glyph: horizontal extent [font units] and its run of points in the pool.
struct StrokeGlyph {
  int8_t left;     ///< [font units] left edge of the glyph's cell
  int8_t right;    ///< [font units] right edge of the glyph's cell
  uint16_t first;  ///< index of the first point pair
  uint16_t count;  ///< number of point pairs; (-128, -128) lifts the pen
};

/// A stroked font: glyphs of ASCII 32..126 and their points (x, y pairs, y downwards).
struct StrokeFontData {
  const StrokeGlyph* glyphs;
  const int8_t* points;
};

extern const StrokeFontData kGothicData;
extern const StrokeFontData kTriplexData;
extern const StrokeFontData kSansSerifData;
extern const StrokeFontData kSmallData;

}  // namespace device::detail
