/*
 * Decodes indexed PNG files into rows of colour numbers and measures or compares what they show:
 * pixel counts, text lengths, cells, areas and button faces. Builds with HS_TEST_LIBPNG decode
 * through libpng, others walk the PNG chunks here and let stb_image inflate the data. Either way a
 * refused file comes back as a default Image whose Loaded() is false. The measurements read
 * through Image::At, which checks no bounds, so callers keep their rectangles inside a loaded
 * picture.
 */
#include "tests/support/image.h"

#include <gtest/gtest.h>
#if HS_TEST_LIBPNG
#include <png.h>
#else
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include <stb_image.h>
#endif

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace harness {

// A rectangle with x2 < x1 or y2 < y1 runs no loop and counts 0.
int Image::Count(int c, int x1, int y1, int x2, int y2) const {
  int n = 0;
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      if (At(x, y) == c) ++n;
    }
  }
  return n;
}

#if HS_TEST_LIBPNG
Image LoadPng(const std::string& path) {
  Image image;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return image;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng's default error handler jumps back here when a later call fails, so a damaged file ends
  // as a picture that is not loaded.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Image{};
  }
  png_init_io(png, file);
  png_read_info(png, info);
  const int width = static_cast<int>(png_get_image_width(png, info));
  const int height = static_cast<int>(png_get_image_height(png, info));
  // Only in a palette image are the samples colour numbers; grey or RGB samples would be
  // brightnesses.
  if (png_get_color_type(png, info) != PNG_COLOR_TYPE_PALETTE) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    return Image{};
  }
  // Gives each pixel its own byte without changing its value. At 4 bits, 640 pixels would
  // otherwise fill 320 bytes, not the width bytes per row the buffer below assumes.
  if (png_get_bit_depth(png, info) < 8) png_set_packing(png);
  png_read_update_info(png, info);
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height);
  std::vector<png_bytep> rows(height);
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width;
  png_read_image(png, rows.data());
  png_read_end(png, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return image;
}
#else
namespace {

// Bytes 00 00 02 80 give 640. The cast to uint8_t keeps a byte above 127 from sign-extending over
// the bits already gathered. The caller makes sure that four bytes remain at `at`.
uint32_t BigEndian(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (size_t k = 0; k < 4; ++k) value = (value << 8) | static_cast<uint8_t>(bytes[at + k]);
  return value;
}

}  // namespace

// Without libpng (the browser build's tests) only what that build writes is read: an 8-bit
// indexed PNG, rows without a filter; stb_image inflates the image data.
Image LoadPng(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Image{};
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  if (bytes.size() < 8 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return Image{};
  int width = 0, height = 0;
  std::string zlib;
  // Each chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes
  // besides the data. The 13-byte IHDR at 8 puts the next chunk at 33. The CRC is not checked.
  for (size_t at = 8; at + 12 <= bytes.size();) {
    const uint32_t length = BigEndian(bytes, at);
    const std::string type = bytes.substr(at + 4, 4);
    if (at + 12 + length > bytes.size()) return Image{};
    if (type == "IHDR") {
      width = static_cast<int>(BigEndian(bytes, at + 8));
      height = static_cast<int>(BigEndian(bytes, at + 12));
      if (bytes[at + 16] != 8 || bytes[at + 17] != 3) return Image{};
    } else if (type == "IDAT") {
      // One zlib stream may be spread over several IDAT chunks, so the parts are joined before
      // inflating.
      zlib += bytes.substr(at + 8, length);
    }
    at += 12 + length;
  }
  int rawLength = 0;
  char* inflated = stbi_zlib_decode_malloc(zlib.data(), static_cast<int>(zlib.size()), &rawLength);
  if (inflated == nullptr) return Image{};
  const std::string raw(inflated, static_cast<size_t>(rawLength));
  std::free(inflated);
  // Each row is one filter byte and then width pixels: 640 x 480 must inflate to 480 * 641 =
  // 307680 bytes. Without an IHDR the width is still 0 and the file is refused.
  if (width <= 0 || raw.size() != static_cast<size_t>(height) * (static_cast<size_t>(width) + 1)) return Image{};
  Image image;
  image.width = width;
  image.height = height;
  for (int y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * (static_cast<size_t>(width) + 1);
    // Filter type 0 means the bytes are the pixels themselves; other types store differences from
    // neighbouring bytes.
    if (raw[row] != 0) return Image{};
    image.pixels.insert(image.pixels.end(), raw.begin() + static_cast<long>(row) + 1,
                        raw.begin() + static_cast<long>(row) + 1 + width);
  }
  return image;
}
#endif

// Gives -1 for a picture that is not loaded, to tell it from 0 for no text.
int TextCells(const Image& image, int x, int y, int c, int maxCells) {
  if (!image.Loaded()) return -1;
  int n = 0;
  // A cell must fit whole: with x = 0 and width 20, cells 0 and 1 are looked at and cell 2, ending
  // at column 23, is not.
  for (int i = 0; i < maxCells && x + 8 * i + 7 < image.width; ++i) {
    // An empty cell does not end the search: ink in cells 0, 1 and 3 gives 4.
    if (image.Count(c, x + 8 * i, y, x + 8 * i + 7, y + 7) > 0) n = i + 1;
  }
  return n;
}

// The mask runs row by row, and every colour but c becomes 0, so cells with the same glyph compare
// equal on different backgrounds.
std::vector<int> Cell(const Image& image, int x, int y, int c) {
  std::vector<int> mask;
  for (int dy = 0; dy < 8; ++dy)
    for (int dx = 0; dx < 8; ++dx) mask.push_back(image.At(x + dx, y + dy) == c ? 1 : 0);
  return mask;
}

// The images may differ in size, since each is indexed by its own width, as long as the rectangle
// lies in both.
bool SameArea(const Image& a, const Image& b, int x1, int y1, int x2, int y2) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (a.At(x, y) != b.At(x, y)) return false;
  return true;
}

bool OnlyColour(const Image& image, int c, int x1, int y1, int x2, int y2) {
  return image.Count(c, x1, y1, x2, y2) == (x2 - x1 + 1) * (y2 - y1 + 1);
}

namespace {

// Pixels of the button face drawn at offset o (0 raised, 1 pressed) in the box that disagree
// with it: a white outline on all four sides of (x1+o, y1+o)-(x2-2+o, y2-2+o), dark grey
// inside it, and black in the two-pixel band of the box the face leaves uncovered. Gives
// the count and the first such pixel.
int FaceMismatches(const Image& im, int x1, int y1, int x2, int y2, int o, std::string& first) {
  int count = 0;
  auto expect = [&](int x, int y, int colour) {
    if (im.At(x, y) == colour) return;
    if (count++ == 0) {
      std::ostringstream text;
      text << "(" << x << "," << y << ") is " << im.At(x, y) << ", not " << colour;
      first = text.str();
    }
  };
  // For the box (10,10)-(29,19) the raised face is (10,10)-(27,17), leaving columns 28-29 and rows
  // 18-19 black. Pressed it is (11,11)-(28,18), leaving one black line on each side.
  const int fx1 = x1 + o, fy1 = y1 + o, fx2 = x2 - 2 + o, fy2 = y2 - 2 + o;
  // Both loops visit the corners, so a wrong corner counts twice; the callers only compare the
  // count with 0.
  for (int x = fx1; x <= fx2; ++x) expect(x, fy1, 15), expect(x, fy2, 15);
  for (int y = fy1; y <= fy2; ++y) expect(fx1, y, 15), expect(fx2, y, 15);
  // Only two opposite inner corners are sampled for dark grey, so whatever is drawn further inside
  // the face does not matter.
  expect(fx1 + 1, fy1 + 1, 8);
  expect(fx2 - 1, fy2 - 1, 8);
  for (int y = y1; y <= y2; ++y) {
    for (int x = x1; x <= x2; ++x) {
      const bool onFace = x >= fx1 && x <= fx2 && y >= fy1 && y <= fy2;
      if (!onFace) expect(x, y, 0);
    }
  }
  return count;
}

}  // namespace

void ExpectRaised(const Image& im, int x1, int y1, int x2, int y2, const std::string& what) {
  std::string first;
  // The message is streamed after the comparison, when `first` has been filled in.
  EXPECT_EQ(FaceMismatches(im, x1, y1, x2, y2, 0, first), 0) << what << " raised: " << first;
}

void ExpectPressed(const Image& im, int x1, int y1, int x2, int y2, const std::string& what) {
  std::string first;
  EXPECT_EQ(FaceMismatches(im, x1, y1, x2, y2, 1, first), 0) << what << " pressed: " << first;
}

}  // namespace harness
