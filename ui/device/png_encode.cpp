// An indexed PNG written without any library: the image data goes into stored (uncompressed)
// deflate blocks, with the zlib and PNG checksums computed here. The files are larger than
// compressed ones but every PNG reader takes them; the browser build has no libpng or zlib.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"

namespace device::detail {
namespace {

constexpr size_t kStoredBlockMax = 65535;  // [bytes] the most one stored block holds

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

uint32_t Adler32(const std::string& bytes) {
  constexpr uint32_t kMod = 65521;
  uint32_t a = 1, b = 0;
  for (const char ch : bytes) {
    a = (a + static_cast<uint8_t>(ch)) % kMod;
    b = (b + a) % kMod;
  }
  return (b << 16) | a;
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

}  // namespace

std::string EncodeIndexedPng(const uint8_t* pixels, int width, int height) {
  // The filtered rows: filter type 0 (none) and the row's palette indices.
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (static_cast<size_t>(width) + 1));
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(pixels) + static_cast<size_t>(y) * width,
               static_cast<size_t>(width));
  }

  // zlib stream: header (deflate, 32 KiB window, no dictionary, check bits), stored blocks,
  // Adler-32 of the uncompressed data.
  std::string zlib = "\x78\x01";
  size_t at = 0;
  do {
    const size_t length = std::min(kStoredBlockMax, raw.size() - at);
    const bool last = at + length == raw.size();
    zlib += static_cast<char>(last ? 1 : 0);  // BFINAL, BTYPE 00 (stored)
    zlib += static_cast<char>(length & 0xFF);
    zlib += static_cast<char>(length >> 8);
    zlib += static_cast<char>(~length & 0xFF);
    zlib += static_cast<char>((~length >> 8) & 0xFF);
    zlib.append(raw, at, length);
    at += length;
  } while (at < raw.size());
  PutBigEndian(zlib, Adler32(raw));

  std::string header;
  PutBigEndian(header, static_cast<uint32_t>(width));
  PutBigEndian(header, static_cast<uint32_t>(height));
  header += '\x08';  // bit depth
  header += '\x03';  // colour type: palette
  header += '\0';    // compression: deflate
  header += '\0';    // filter method
  header += '\0';    // no interlace
  std::string palette;
  for (int c = 0; c < 16; ++c) {
    const uint32_t rgb = PaletteRgb(c);
    palette += static_cast<char>((rgb >> 16) & 0xFF);
    palette += static_cast<char>((rgb >> 8) & 0xFF);
    palette += static_cast<char>(rgb & 0xFF);
  }

  std::string png = "\x89PNG\r\n\x1a\n";
  PutChunk(png, "IHDR", header);
  PutChunk(png, "PLTE", palette);
  PutChunk(png, "IDAT", zlib);
  PutChunk(png, "IEND", std::string());
  return png;
}

}  // namespace device::detail
