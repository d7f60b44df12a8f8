// The text screen (and its copy on standard output), shots and the PNG format.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/device/device_fixture.h"

namespace {

struct Png {
  int width = 0, height = 0, colorType = -1, bitDepth = 0;
  std::vector<png_color> palette;
  std::vector<uint8_t> pixels;
};

struct FileCloser {
  std::FILE* f;
  ~FileCloser() {
    if (f) std::fclose(f);
  }
};

Png ReadPng(const std::string& path) {
  Png out;
  const FileCloser file{std::fopen(path.c_str(), "rb")};
  std::FILE* f = file.f;
  if (!f) return out;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return Png{};
  }
  png_init_io(png, f);
  png_read_info(png, info);
  out.width = static_cast<int>(png_get_image_width(png, info));
  out.height = static_cast<int>(png_get_image_height(png, info));
  out.colorType = png_get_color_type(png, info);
  out.bitDepth = png_get_bit_depth(png, info);
  png_colorp palette = nullptr;
  int entries = 0;
  if (png_get_PLTE(png, info, &palette, &entries)) out.palette.assign(palette, palette + entries);
  // A row's bytes: one a pixel indexed, three for RGB.
  const size_t stride = png_get_rowbytes(png, info);
  out.pixels.resize(stride * out.height);
  for (int y = 0; y < out.height; ++y) png_read_row(png, out.pixels.data() + stride * y, nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return out;
}

// The bytes of an encoded picture into a file, as the browser build's writer puts them.
bool WriteBytes(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && written;
}

struct NamedWriter {
  const char* name;
  std::function<bool(const std::string&, const uint8_t*, int, int)> write;
};

// Both writers of one kind of picture: the program's (libpng here) and the bytes of the one
// without libpng (the browser build's own encoder), put into a file.
std::vector<NamedWriter> BothWriters(bool (*library)(const std::string&, const uint8_t*, int, int),
                                     std::string (*own)(const uint8_t*, int, int)) {
  return {{"library", library},
          {"own", [own](const std::string& path, const uint8_t* pixels, int width, int height) {
             return WriteBytes(path, own(pixels, width, height));
           }}};
}

// A full screen, a tiny picture and one of odd rows.
struct PictureSize {
  int width, height;
};
constexpr PictureSize kSizes[] = {{640, 480}, {3, 2}, {256, 255}};

// Both writers: the program's (libpng here) and the one without libpng (the browser build's:
// its own chunks and checksums, stb_image_write's deflate), which libpng reads and verifies.
TEST(Png, IndexedWithTheSixteenColourPaletteAndColourNumbersAsPixels) {
  const std::string dir = harness::FreshDir();
  const std::vector<NamedWriter> writers =
      BothWriters(&device::WriteIndexedPng, &device::detail::EncodeIndexedPng);
  // The standard EGA/VGA colours.
  const uint32_t ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                            0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  for (const auto& writer : writers) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
      std::vector<uint8_t> pixels(static_cast<size_t>(size.width) * size.height);
      for (size_t k = 0; k < pixels.size(); ++k) pixels[k] = static_cast<uint8_t>((k / 7 + k / 640) % 16);
      const std::string path = dir + "/" + writer.name + ".png";
      ASSERT_TRUE(writer.write(path, pixels.data(), size.width, size.height));
      // Compressed: the screen's runs of colour take a small part of its bytes.
      if (size.width == 640) {
        EXPECT_LT(std::filesystem::file_size(path), pixels.size() / 10);
      }
      const Png png = ReadPng(path);
      EXPECT_EQ(png.width, size.width);
      EXPECT_EQ(png.height, size.height);
      EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(png.bitDepth, 8);
      EXPECT_EQ(png.pixels, pixels);
      ASSERT_EQ(png.palette.size(), 16u);
      for (int c = 0; c < 16; ++c) {
        const uint32_t rgb = (uint32_t(png.palette[c].red) << 16) | (uint32_t(png.palette[c].green) << 8) | png.palette[c].blue;
        EXPECT_EQ(rgb, ega[c]) << c;
        EXPECT_EQ(device::PaletteRgb(c), ega[c]) << c;
      }
    }
    std::vector<uint8_t> pixels(640 * 480);
    EXPECT_FALSE(writer.write(dir + "/no/such/folder/p.png", pixels.data(), 640, 480));
  }
}

// The RGB pictures of both writers, read back by libpng byte for byte, in the same sizes.
TEST(Png, RgbTriplesAsGiven) {
  const std::string dir = harness::FreshDir();
  const std::vector<NamedWriter> writers = BothWriters(&device::WriteRgbPng, &device::detail::EncodeRgbPng);
  for (const auto& writer : writers) {
    for (const auto& size : kSizes) {
      SCOPED_TRACE(std::string(writer.name) + " " + std::to_string(size.width) + "x" + std::to_string(size.height));
      std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * size.height * 3);
      for (size_t k = 0; k < rgb.size(); ++k) rgb[k] = static_cast<uint8_t>(k * 7 + k / 1920);
      const std::string path = dir + "/" + writer.name + ".png";
      ASSERT_TRUE(writer.write(path, rgb.data(), size.width, size.height));
      const Png png = ReadPng(path);
      EXPECT_EQ(png.width, size.width);
      EXPECT_EQ(png.height, size.height);
      EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
      EXPECT_EQ(png.bitDepth, 8);
      EXPECT_TRUE(png.palette.empty());
      EXPECT_EQ(png.pixels, rgb);
    }
    std::vector<uint8_t> rgb(30 * 20 * 3);
    EXPECT_FALSE(writer.write(dir + "/no/such/folder/p.png", rgb.data(), 30, 20));
  }
}

TEST(Shots, CaptureTheScreenAtThePollAndTheTextScreenWhenClosed) {
  const std::string dir = harness::FreshDir();
  devtest::StartScreen("shot one\nkey k\nshot two\nkey k\nshot text\n", dir);
  setfillstyle(SOLID_FILL, 4);
  bar(10, 10, 20, 20);
  ASSERT_TRUE(KeyPressed());  // "one" taken at this poll, then the key
  bar(30, 30, 40, 40);        // after the first shot
  ReadKey();
  ASSERT_TRUE(KeyPressed());
  ReadKey();
  closegraph();
  ::testing::internal::CaptureStdout();
  WriteLine("Hello");
  ::testing::internal::GetCapturedStdout();
  KeyPressed();
  const Png one = ReadPng(dir + "/one.png");
  const Png two = ReadPng(dir + "/two.png");
  const Png text = ReadPng(dir + "/text.png");
  ASSERT_EQ(one.width, 640);
  ASSERT_EQ(two.width, 640);
  ASSERT_EQ(text.width, 640);
  EXPECT_EQ(one.pixels[15 * 640 + 15], 4);
  EXPECT_EQ(one.pixels[35 * 640 + 35], 0);
  EXPECT_EQ(two.pixels[35 * 640 + 35], 4);
  // "Hello" in the top text line: light grey glyph pixels within the first five cells.
  int lit = 0, elsewhere = 0;
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int p = text.pixels[static_cast<size_t>(y) * 640 + x];
      if (p == 0) continue;
      EXPECT_EQ(p, 7);
      (x < 40 && y < 16 ? lit : elsewhere) += 1;
    }
  }
  EXPECT_GT(lit, 20);
  EXPECT_EQ(elsewhere, 0);
}

TEST(TextScreen, LinesGoToStandardOutputAndWrapAndScroll) {
  device::UseHeadlessBackend("", ".");
  ::testing::internal::CaptureStdout();
  WriteText("Step ");
  WriteText("100");
  WriteLine();
  WriteLine(std::string(85, 'x'));
  const std::string out = ::testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "Step 100\n" + std::string(85, 'x') + "\n");
  EXPECT_EQ(device::testing::TextRow(0), "Step 100");
  EXPECT_EQ(device::testing::TextRow(1), std::string(80, 'x'));
  EXPECT_EQ(device::testing::TextRow(2), std::string(5, 'x'));
  EXPECT_EQ(device::testing::TextRow(3), "");

  ClrScr();
  EXPECT_EQ(device::testing::TextRow(0), "");
  ::testing::internal::CaptureStdout();
  for (int k = 1; k <= 35; ++k) WriteLine("line " + std::to_string(k));
  ::testing::internal::GetCapturedStdout();
  // 30 rows: the last line written leaves the cursor on an empty bottom row.
  EXPECT_EQ(device::testing::TextRow(0), "line 7");
  EXPECT_EQ(device::testing::TextRow(28), "line 35");
  EXPECT_EQ(device::testing::TextRow(29), "");
}

}  // namespace
