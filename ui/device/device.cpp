// The common part of the layer: text screen, keyboard, mouse counter and range, files,
// palette, PNG files, clock, and the choice of backend.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#if HS_DEVICE_LIBPNG
#include <png.h>
#endif
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/regular_file.h"
#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"
#include "ui/device/keys.h"

namespace device::detail {
// Makes the in-memory backend with a script and a folder for its shots; defined in
// headless_backend.cpp.
Backend* MakeHeadlessBackend(const std::string& scriptText, const std::string& shotsDir);
}  // namespace device::detail

namespace {

using device::detail::kTextColumns;
using device::detail::kTextRows;

// The layer's own state, reached only through the layer's functions.
struct Layer {
  std::unique_ptr<device::detail::Backend> backend;
  void (*quitHandler)() = nullptr;
  // Text screen: rows of characters, the cursor, and the whole line being written.
  std::vector<std::string> rows = std::vector<std::string>(kTextRows, std::string());
  int row = 0;                // cursor row
  int col = 0;                // cursor column
  std::string currentLine;    // the logical line so far (also across wrapped rows)
  // Keyboard: the scan code still to be given after a 0.
  int pendingScan = -1;
  // Mouse.
  int cursorCounter = -1;     // visible at 0
  int rangeX1 = 0, rangeY1 = 0, rangeX2 = device::ScreenWidth - 1, rangeY2 = device::ScreenHeight - 1;
};

Layer& L() {
  static Layer layer;
  return layer;
}

void ScrollIfNeeded(Layer& l) {
  if (l.row < kTextRows) return;
  l.rows.erase(l.rows.begin());
  l.rows.emplace_back();
  l.row = kTextRows - 1;
}

void NextRow(Layer& l) {
  ++l.row;
  l.col = 0;
  ScrollIfNeeded(l);
}

void PutChar(Layer& l, char ch) {
  std::string& r = l.rows[static_cast<size_t>(l.row)];
  if (static_cast<int>(r.size()) <= l.col) r.resize(static_cast<size_t>(l.col) + 1, ' ');
  r[static_cast<size_t>(l.col)] = ch;
  ++l.col;
  if (l.col >= kTextColumns) NextRow(l);
}

void EndLine(Layer& l) {
  const std::string done = l.currentLine;
  l.currentLine.clear();
  NextRow(l);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  device::detail::CurrentBackend().TextWritten(done, true);
}

void WriteChars(const std::string& text, bool endLine) {
  Layer& l = L();
  device::detail::Backend& b = device::detail::CurrentBackend();
  size_t start = 0;
  for (size_t k = 0; k < text.size(); ++k) {
    const char ch = text[k];
    if (ch == '\n') {
      std::fwrite(text.data() + start, 1, k - start, stdout);
      start = k + 1;
      EndLine(l);
    } else if (ch == '\r') {
      l.col = 0;
    } else {
      PutChar(l, ch);
      l.currentLine += ch;
    }
  }
  std::fwrite(text.data() + start, 1, text.size() - start, stdout);
  if (endLine) {
    EndLine(l);
  } else {
    b.TextWritten(l.currentLine, false);
  }
  b.Drawn();
}

}  // namespace

// ---- Keyboard and text screen -----------------------------------------------------------

bool KeyPressed() {
  Layer& l = L();
  const bool waiting = device::detail::CurrentBackend().PollKey();
  return waiting || l.pendingScan >= 0;
}

char ReadKey() {
  Layer& l = L();
  if (l.pendingScan >= 0) {
    const char scan = static_cast<char>(l.pendingScan);
    l.pendingScan = -1;
    return scan;
  }
  const device::detail::KeyEvent key = device::detail::CurrentBackend().TakeKey();
  if (key.ch == 0) l.pendingScan = key.scan;
  return key.ch;
}

void ClrScr() {
  Layer& l = L();
  for (std::string& r : l.rows) r.clear();
  l.row = 0;
  l.col = 0;
  device::detail::CurrentBackend().Drawn();
}

void WriteText(const std::string& text) { WriteChars(text, false); }

void WriteLine(const std::string& text) { WriteChars(text, true); }

// ---- Mouse ------------------------------------------------------------------------------

void MouseShow() {
  Layer& l = L();
  if (l.cursorCounter < 0) ++l.cursorCounter;
  device::detail::CurrentBackend().Drawn();
}

void MouseHide() {
  --L().cursorCounter;
  device::detail::CurrentBackend().Drawn();
}

void MouseRead(uint8_t& buttons, uint16_t& x, uint16_t& y) {
  int px = 0, py = 0;
  device::detail::CurrentBackend().PollMouse(buttons, px, py);
  device::detail::ClampToRange(px, py);
  x = static_cast<uint16_t>(px);
  y = static_cast<uint16_t>(py);
}

void MouseSetRange(int xmin, int ymin, int xmax, int ymax) {
  Layer& l = L();
  if (xmin > xmax) std::swap(xmin, xmax);
  if (ymin > ymax) std::swap(ymin, ymax);
  xmin = std::clamp(xmin, 0, device::ScreenWidth - 1);
  xmax = std::clamp(xmax, 0, device::ScreenWidth - 1);
  ymin = std::clamp(ymin, 0, device::ScreenHeight - 1);
  ymax = std::clamp(ymax, 0, device::ScreenHeight - 1);
  // The main loop sets the same range at every pass; only a new range can move the pointer,
  // and telling the backend otherwise would keep an idle program from resting.
  if (xmin == l.rangeX1 && xmax == l.rangeX2 && ymin == l.rangeY1 && ymax == l.rangeY2) return;
  l.rangeX1 = xmin;
  l.rangeX2 = xmax;
  l.rangeY1 = ymin;
  l.rangeY2 = ymax;
  device::detail::CurrentBackend().RangeChanged();
}

// ---- Files ------------------------------------------------------------------------------

bool FileExists(const std::string& name) {
  if (name.empty()) return false;
  // Only a regular file (after links) counts: a folder, a device or a named pipe is no
  // file to read, and opening a pipe would wait for a writer for ever.
  const regularfile::Opened opened = regularfile::OpenForReading(name);
  if (opened.fd < 0) return false;
  ::close(opened.fd);
  return true;
}

// ---- Services ---------------------------------------------------------------------------

namespace device {

void SetQuitHandler(void (*handler)()) { L().quitHandler = handler; }

bool Paced() { return detail::CurrentBackend().Paced(); }
void Working() { detail::ProgramWorking = true; }

void FieldOpened(FieldKind kind) { detail::OpenField = static_cast<int>(kind); }
void FieldClosed() { detail::OpenField = 0; }

double ClockSeconds() {
#ifdef __EMSCRIPTEN__
  // The browser's clock (milliseconds since the page started) in one call: the standard
  // clock reaches it through an exception wrapper and a system call, which cost about as
  // much as a few hundred molecules' flight on every poll of a run.
  return emscripten_get_now() / 1000.0;
#else
  using Clock = std::chrono::steady_clock;
  static const Clock::time_point start = Clock::now();
  return std::chrono::duration<double>(Clock::now() - start).count();
#endif
}

void ShowErrorMessage(const std::string& message) { detail::CurrentBackend().ShowError(message); }

void SleepSeconds(double seconds) {
  if (seconds > 0) detail::CurrentBackend().Sleep(seconds);
}

uint32_t PaletteRgb(int c) {
  static constexpr uint32_t kPalette[16] = {
      0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
      0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return kPalette[c & 15];
}

#if HS_DEVICE_LIBPNG
namespace {

// An 8-bit PNG through libpng: palette indices (with the 16-colour palette) or RGB triples.
bool WritePng(const std::string& path, const uint8_t* pixels, int width, int height, bool rgb) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               rgb ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[16];
  if (!rgb) {
    for (int c = 0; c < 16; ++c) {
      const uint32_t colour = PaletteRgb(c);
      palette[c].red = static_cast<png_byte>(colour >> 16);
      palette[c].green = static_cast<png_byte>(colour >> 8);
      palette[c].blue = static_cast<png_byte>(colour);
    }
    png_set_PLTE(png, info, palette, 16);
  }
  png_write_info(png, info);
  const size_t stride = static_cast<size_t>(width) * (rgb ? 3 : 1);
  for (int y = 0; y < height; ++y) {
    png_write_row(png, const_cast<png_bytep>(pixels + static_cast<size_t>(y) * stride));
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(file) == 0;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height) {
  return WritePng(path, pixels, width, height, false);
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height) {
  return WritePng(path, rgb, width, height, true);
}
#else
namespace {

// Without libpng (the browser build) the program's own encoder writes the file.
bool WriteBytes(const std::string& path, const std::string& png) {
  if (png.empty()) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

bool WriteIndexedPng(const std::string& path, const uint8_t* pixels, int width, int height) {
  return WriteBytes(path, detail::EncodeIndexedPng(pixels, width, height));
}

bool WriteRgbPng(const std::string& path, const uint8_t* rgb, int width, int height) {
  return WriteBytes(path, detail::EncodeRgbPng(rgb, width, height));
}
#endif

namespace detail {

Backend& CurrentBackend() {
  Layer& l = L();
  if (!l.backend) l.backend.reset(MakeHeadlessBackend("", "."));
  return *l.backend;
}

void InstallBackend(Backend* backend) { L().backend.reset(backend); }

#ifdef __EMSCRIPTEN__
// The browser build's emulated system starts with the file creation mask 0777: every new
// file would get no permission bits at all and could not be replaced later. The program
// gets the usual mask of a desktop system instead, before any file is written.
const mode_t kStartMask = ::umask(022);
#endif

void RenderShown(uint8_t* out) {
  if (GraphicsOpen()) {
    std::memcpy(out, Framebuffer(), static_cast<size_t>(ScreenWidth) * ScreenHeight);
    return;
  }
  std::memset(out, 0, static_cast<size_t>(ScreenWidth) * ScreenHeight);
  const Layer& l = L();
  for (int r = 0; r < kTextRows; ++r) {
    const std::string& text = l.rows[static_cast<size_t>(r)];
    for (size_t c = 0; c < text.size() && c < static_cast<size_t>(kTextColumns); ++c) {
      DrawGlyphInto(out, ScreenWidth, static_cast<int>(c) * 8, r * 16, static_cast<uint8_t>(text[c]), 2, 7);
    }
  }
}

void DrawCursorInto(uint8_t* picture, int x, int y) {
  // 'X' black edge, '.' white inside, blank transparent.
  static constexpr const char* kArrow[] = {
      "X",          "XX",          "X.X",       "X..X",      "X...X",     "X....X",
      "X.....X",    "X......X",    "X.......X", "X........X", "X.....XXXXX", "X..X..X",
      "X.X X..X",   "XX  X..X",    "X    X..X", "     X..X", "      XX",
  };
  ClampToRange(x, y);
  for (int r = 0; r < static_cast<int>(sizeof kArrow / sizeof kArrow[0]); ++r) {
    for (int c = 0; kArrow[r][c]; ++c) {
      const int px = x + c, py = y + r;
      if (kArrow[r][c] == ' ' || px >= ScreenWidth || py >= ScreenHeight) continue;
      picture[static_cast<size_t>(py) * ScreenWidth + px] = kArrow[r][c] == 'X' ? 0 : 15;
    }
  }
}

std::string TextRow(int r) {
  if (r < 0 || r >= kTextRows) return std::string();
  std::string row = L().rows[static_cast<size_t>(r)];
  while (!row.empty() && row.back() == ' ') row.pop_back();
  return row;
}

int CursorCounter() { return L().cursorCounter; }

void ClampToRange(int& x, int& y) {
  const Layer& l = L();
  x = std::clamp(std::clamp(x, 0, ScreenWidth - 1), l.rangeX1, l.rangeX2);
  y = std::clamp(std::clamp(y, 0, ScreenHeight - 1), l.rangeY1, l.rangeY2);
}

void ResetLayer() {
  Layer& l = L();
  l.rows.assign(kTextRows, std::string());
  l.row = 0;
  l.col = 0;
  l.currentLine.clear();
  l.pendingScan = -1;
  l.cursorCounter = -1;
  l.rangeX1 = 0;
  l.rangeY1 = 0;
  l.rangeX2 = ScreenWidth - 1;
  l.rangeY2 = ScreenHeight - 1;
  ResetGraphics();
}

void Quit() {
  if (L().quitHandler) L().quitHandler();
  std::exit(0);
}

bool KeyByName(const std::string& name, KeyEvent& key) {
  struct Named {
    const char* name;
    char ch;
    uint8_t scan;
  };
  // F1..F10 are consecutive scan codes.
  static constexpr Named kNames[] = {
      {"Enter", keys::Enter, 0},      {"Esc", keys::Esc, 0},          {"Backspace", keys::Backspace, 0},
      {"Tab", keys::Tab, 0},          {"Space", ' ', 0},              {"F1", 0, keys::ScanF1},
      {"F2", 0, keys::ScanF1 + 1},    {"F3", 0, keys::ScanF1 + 2},    {"F4", 0, keys::ScanF1 + 3},
      {"F5", 0, keys::ScanF1 + 4},    {"F6", 0, keys::ScanF1 + 5},    {"F7", 0, keys::ScanF1 + 6},
      {"F8", 0, keys::ScanF1 + 7},    {"F9", 0, keys::ScanF1 + 8},    {"F10", 0, keys::ScanF10},
      {"F11", 0, keys::ScanF11},      {"F12", 0, keys::ScanF12},      {"Up", 0, keys::ScanUp},
      {"Down", 0, keys::ScanDown},    {"Left", 0, keys::ScanLeft},    {"Right", 0, keys::ScanRight},
      {"Home", 0, keys::ScanHome},    {"End", 0, keys::ScanEnd},      {"PgUp", 0, keys::ScanPageUp},
      {"PgDn", 0, keys::ScanPageDown}, {"Ins", 0, keys::ScanInsert},  {"Del", 0, keys::ScanDelete},
  };
  for (const Named& n : kNames) {
    if (name == n.name) {
      key = KeyEvent{n.ch, n.scan};
      return true;
    }
  }
  return false;
}

}  // namespace detail
}  // namespace device
