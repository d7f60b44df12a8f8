// An indexed PNG written without libpng (the browser build has neither libpng nor zlib): the
// chunks and their checksums here, the image data compressed by stb_image_write's deflate
// (Debian's libstb-dev, header-only), which writes the whole zlib stream.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"

namespace device::detail {
namespace {

constexpr int kDeflateQuality = 8;  // stb's default effort for PNG

const std::array<uint32_t, 256>& CrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  return table;
}

uint32_t Crc32(const std::string& bytes, size_t from) {
  const std::array<uint32_t, 256>& table = CrcTable();
  uint32_t c = 0xFFFFFFFFu;
  for (size_t i = from; i < bytes.size(); ++i) {
    c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  }
  return c ^ 0xFFFFFFFFu;
}

void PutBigEndian(std::string& out, uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// One chunk: length, type, data, and the CRC over type and data.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBigEndian(out, static_cast<uint32_t>(data.size()));
  const size_t typeAt = out.size();
  out += type;
  out += data;
  PutBigEndian(out, Crc32(out, typeAt));
}

// A PNG of 8-bit palette indices (with the 16-colour palette) or RGB triples.
std::string EncodePng(const uint8_t* pixels, int width, int height, bool rgb) {
  // The filtered rows: filter type 0 (none) and the row's bytes.
  const size_t stride = static_cast<size_t>(width) * (rgb ? 3 : 1);
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (stride + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(pixels) + static_cast<size_t>(y) * stride, stride);
  }

  // The zlib stream: header, deflate blocks, Adler-32 of the filtered rows.
  int zlibLength = 0;
  unsigned char* compressed =
      stbi_zlib_compress(reinterpret_cast<unsigned char*>(raw.data()), static_cast<int>(raw.size()),
                         &zlibLength, kDeflateQuality);
  if (compressed == nullptr) return std::string();
  const std::string zlib(reinterpret_cast<const char*>(compressed), static_cast<size_t>(zlibLength));
  std::free(compressed);

  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header += '\x08';  // bit depth
  header += rgb ? '\x02' : '\x03';  // colour type: RGB or palette
  header += '\0';    // compression: deflate
  header += '\0';    // filter method
  header += '\0';    // no interlace
  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  if (!rgb) {
    std::string palette;
    for (int c = 0; c < 16; ++c) {
      const uint32_t colour = PaletteRgb(c);
      palette += static_cast<char>((colour >> 16) & 0xFF);
      palette += static_cast<char>((colour >> 8) & 0xFF);
      palette += static_cast<char>(colour & 0xFF);
    }
    PutChunk(png, "PLTE", palette);
  }
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", std::string());
  return png;
}

}  // namespace

std::string EncodeIndexedPng(const uint8_t* pixels, int width, int height) {
  return EncodePng(pixels, width, height, false);
}

std::string EncodeRgbPng(const uint8_t* rgb, int width, int height) {
  return EncodePng(rgb, width, height, true);
}

}  // namespace device::detail
