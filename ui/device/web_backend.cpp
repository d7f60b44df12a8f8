// The browser page: the 640x480 picture on a canvas, keys and mouse from the page's events.
//
// The program busy-polls as in the window. The page's script (web/page.js) queues the
// browser's events; each poll takes them from there. The browser only runs its own work (the
// events, the picture, timers) when the program gives it the thread back, which Asyncify
// makes possible from inside any poll: while the program waits with nothing drawn, a poll
// sleeps on a timer (about 10 ms); while it computes, a poll yields through a message
// channel (no timer clamping) at most every 1/60 s, so the picture and Esc stay live.
#include <emscripten.h>
#include <wasm_simd128.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ui/device/device.h"
#include "ui/device/internal/device_internal.h"
#include "ui/device/keys.h"
#include "ui/device/internal/showing_backend.h"

// The page's side, defined in web/page.js.
EM_JS(void, hs_page_show, (const uint8_t* rgba, int width, int height),
      { Module.hsShow(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, hs_page_key_names, (const char* names), { Module.hsKeyNames(UTF8ToString(names).split(" ")); });
EM_JS(int, hs_page_take_events, (int* out, int capacity),
      { return Module.hsTakeEvents(HEAP32, out >> 2, capacity); });
EM_ASYNC_JS(void, hs_page_yield, (int ms, int waiting), { await Module.hsYield(ms, waiting); });
EM_JS(void, hs_page_download, (const char* name, const uint8_t* data, int size),
      { Module.hsDownload(UTF8ToString(name), HEAPU8.slice(data, data + size), "image/png"); });
EM_JS(void, hs_page_ended, (const char* text), { Module.hsEnded(UTF8ToString(text)); });
EM_JS(void, hs_page_awaiting, (int what), { if (Module.hsAwaiting) Module.hsAwaiting(what); });

namespace device::detail {
namespace {

constexpr double kFrameSeconds = 1.0 / 60;  // [s] between two showings; longest time without yielding
constexpr int kIdleSleepMs = 10;            // [ms] one sleep of a poll while the program waits
constexpr int kLongIdleSleepMs = 40;        // [ms] the same once it has waited kLongIdleSeconds
constexpr double kLongIdleSeconds = 1.0;    // [s] of waiting with nothing drawn and no input
constexpr double kPumpSeconds = 0.0005;     // [s] shortest time between two event fetches
constexpr double kQuickLookSeconds = 0.001;   // [s] busy polls this close together skip more
constexpr int kMostPollsSkipped = 127;        // polls a busy poll lets pass without a look

// Event records of the page's queue: kind and three values.
enum EventKind {
  kCharacter = 1,  // a printable character
  kNamedKey = 2,   // a key of kNamedKeys, by its place there
  kMove = 3,       // the pointer at x, y
  kDown = 4,       // a button (bit) went down at x, y
  kUp = 5,         // a button (bit) went up at x, y
  kPicture = 6,    // the screen is asked for as a picture (F12 or the page's button)
  kInside = 7,     // the pointer came over the picture (1) or left it (0)
};
constexpr int kEventInts = 4;

// What the program waits for, as the page's on-screen keyboard reads it (web/keyboard.js).
enum Awaited {
  kAwaitNothing = 0,  // keys and the mouse (the menu, a window with buttons): taps work
  kAwaitNumber = 1,   // a text field for numbers (device::FieldKind::Number)
  kAwaitName = 2,     // a text field for a name or an answer (device::FieldKind::Name)
  kAwaitAnyKey = 3,   // any key ("Press key to continue..."): a tap counts as Enter
  kAwaitRunning = 4,  // keys only while it computes (a calculation run: Esc stops it)
};
constexpr int kEventsPerFetch = 64;

// The browser's names of the keys without a character (KeyboardEvent.key) and what the
// program reads for them; the keypad gives the same names without Num Lock. F11 and F12
// belong to the page (full screen, picture).
struct NamedKey {
  const char* name;
  KeyEvent key;
};
const NamedKey kNamedKeys[] = {
    {"Enter", {keys::Enter, 0}},          {"Escape", {keys::Esc, 0}},
    {"Backspace", {keys::Backspace, 0}},  {"Tab", {keys::Tab, 0}},
    {"ArrowUp", {0, keys::ScanUp}},       {"ArrowDown", {0, keys::ScanDown}},
    {"ArrowLeft", {0, keys::ScanLeft}},   {"ArrowRight", {0, keys::ScanRight}},
    {"Home", {0, keys::ScanHome}},        {"End", {0, keys::ScanEnd}},
    {"PageUp", {0, keys::ScanPageUp}},    {"PageDown", {0, keys::ScanPageDown}},
    {"Insert", {0, keys::ScanInsert}},    {"Delete", {0, keys::ScanDelete}},
    {"F1", {0, keys::ScanF1}},            {"F2", {0, keys::ScanF1 + 1}},
    {"F3", {0, keys::ScanF1 + 2}},        {"F4", {0, keys::ScanF1 + 3}},
    {"F5", {0, keys::ScanF1 + 4}},        {"F6", {0, keys::ScanF1 + 5}},
    {"F7", {0, keys::ScanF1 + 6}},        {"F8", {0, keys::ScanF1 + 7}},
    {"F9", {0, keys::ScanF1 + 8}},        {"F10", {0, keys::ScanF10}},
};
constexpr int kNamedKeyCount = static_cast<int>(sizeof kNamedKeys / sizeof kNamedKeys[0]);

class WebBackend;
WebBackend* livePage = nullptr;  // for the exit handler
void ShowEnd();

class WebBackend final : public ShowingBackend {
 public:
  WebBackend() {
    for (int c = 0; c < 16; ++c) {
      const uint32_t rgb = PaletteRgb(c);
      // Canvas pixels are R, G, B, A bytes: little-endian 0xAABBGGRR.
      rgba_[c] = 0xFF000000u | ((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
    }
    pixels_.resize(static_cast<size_t>(ScreenWidth) * ScreenHeight);
    std::string names;
    for (const NamedKey& k : kNamedKeys) names += std::string(names.empty() ? "" : " ") + k.name;
    hs_page_key_names(names.c_str());
    livePage = this;
  }
  ~WebBackend() override {
    if (livePage == this) livePage = nullptr;
  }

  bool OpenGraphics(std::string&) override {
    MarkDrawn();
    return true;
  }
  void CloseGraphics() override {
    MarkDrawn();
    closing_.clear();
  }

  void TextWritten(const std::string& line, bool lineEnded) override {
    MarkDrawn();
    if (lineEnded) {
      closing_ += line + "\n";
      partial_.clear();
    } else {
      partial_ = line;
    }
  }

  void Sleep(double seconds) override {
    const double end = ClockSeconds() + seconds;
    for (;;) {
      Fetch();
      const double now = ClockSeconds();
      MaybePresent(now);
      if (now >= end) break;
      Yield(std::min(kIdleSleepMs, static_cast<int>((end - now) * 1000.0)), false);
    }
    idle_.Done(ClockSeconds());
  }

  /// The last picture and the closing text (written since the graphics were last closed) go
  /// to the page, which offers to start again.
  void End() {
    TakeDrawing();
    Present();
    hs_page_ended((closing_ + partial_).c_str());
  }

 private:
  void Service() override {
    // Reading the browser's clock costs about a microsecond, and a run polls once a step
    // (some ten microseconds): only every few busy polls look at the clock (see the end).
    if (pollsToSkip_ > 0) {
      --pollsToSkip_;
      return;
    }
    TakeDrawing();
    const double now = ClockSeconds();
    const bool idle = idle_.Poll(now, TakeDrawnSincePoll());
    if (now - lastFetch_ >= kPumpSeconds) Fetch();
    const bool waiting = idle && !KeyWaiting();
    Await(idle);
    if (!waiting) idleSince_ = -1.0;
    if (waiting) {
      MaybePresent(now);
      // Every timer wake costs the browser some work; input ends a sleep at once anyway.
      if (idleSince_ < 0) idleSince_ = now;
      Yield(now - idleSince_ < kLongIdleSeconds ? kIdleSleepMs : kLongIdleSleepMs, true);
      Fetch();
      MaybePresent(ClockSeconds());
    } else if (now - lastYield_ >= kFrameSeconds) {
      // While the program computes, the picture is shown once a yield, the newest one just
      // before the browser paints (showing it between two yields as well would be wasted:
      // the browser paints only when it has the thread).
      NoteCursorChange();
      Present();
      Yield(0, false);
      Fetch();
    } else {
      // A poll between two yields (thousands a second in a run) reads the clock once. While
      // the polls since the last look came in quick succession, the next look comes after
      // more of them (up to kMostPollsSkipped), so the clock is still read at least about
      // every kQuickLookSeconds; a slower stretch halves the count again.
      skipped_ = now - lastLook_ < kQuickLookSeconds ? std::min(2 * skipped_ + 1, kMostPollsSkipped)
                                                     : skipped_ / 2;
      pollsToSkip_ = skipped_;
      lastLook_ = now;
      idle_.Done(now);
      return;
    }
    skipped_ = 0;
    lastLook_ = ClockSeconds();
    idle_.Done(lastLook_);
  }

  // Tells the page what the program waits for, when that changes. idle: the program only
  // waits (nothing drawn, no computing).
  void Await(bool idle) {
    int now = kAwaitNothing;
    if (OpenField != 0) {
      now = OpenField == static_cast<int>(FieldKind::Number) ? kAwaitNumber : kAwaitName;
    } else if (KeysOnly()) {
      now = idle ? kAwaitAnyKey : kAwaitRunning;
    }
    if (now == awaited_) return;
    awaited_ = now;
    hs_page_awaiting(now);
  }

  // Gives the thread to the browser: a timer sleep of ms, or (0) just its waiting work;
  // waiting: the program only waits for input.
  void Yield(int ms, bool waiting) {
    hs_page_yield(ms, waiting ? 1 : 0);
    lastYield_ = ClockSeconds();
  }

  void Fetch() {
    lastFetch_ = ClockSeconds();
    int events[kEventsPerFetch * kEventInts];
    for (;;) {
      const int n = hs_page_take_events(events, kEventsPerFetch);
      for (int i = 0; i < n; ++i) Handle(&events[i * kEventInts]);
      if (n < kEventsPerFetch) break;
    }
  }

  void Handle(const int* e) {
    switch (e[0]) {
      case kCharacter:
        Key(static_cast<char>(e[1]));
        break;
      case kNamedKey:
        if (e[1] >= 0 && e[1] < kNamedKeyCount) Key(kNamedKeys[e[1]].key.ch, kNamedKeys[e[1]].key.scan);
        break;
      case kMove:
        PointerAt(e[1], e[2]);
        break;
      case kDown:
        if (awaited_ == kAwaitAnyKey) {
          // Where any key is wanted, a tap (or click) is one: Enter, which is no command of
          // the menu it returns to; the button itself stays up for the program.
          Key(keys::Enter);
          tapsAsKeys_ |= e[1];
          PointerAt(e[2], e[3]);
          break;
        }
        Button(static_cast<uint8_t>(e[1]), true, e[2], e[3]);
        break;
      case kUp:
        if (tapsAsKeys_ & e[1]) {
          tapsAsKeys_ &= ~e[1];
          PointerAt(e[2], e[3]);
          break;
        }
        Button(static_cast<uint8_t>(e[1]), false, e[2], e[3]);
        break;
      case kPicture:
        DownloadPicture();
        break;
      case kInside:
        pointerInside_ = e[1] != 0;
        break;
      default:
        break;
    }
  }

  // The screen as shown, without the cursor, as an indexed PNG download.
  void DownloadPicture() {
    std::vector<uint8_t> picture(static_cast<size_t>(ScreenWidth) * ScreenHeight);
    RenderShown(picture.data());
    const std::string png = EncodeIndexedPng(picture.data(), ScreenWidth, ScreenHeight);
    char name[32];
    std::snprintf(name, sizeof name, "screen-%03d.png", ++pictures_);
    hs_page_download(name, reinterpret_cast<const uint8_t*>(png.data()), static_cast<int>(png.size()));
  }

  // The program's cursor is drawn while the pointer is over the picture (elsewhere the
  // browser shows its own).
  bool CursorWanted() const override { return pointerInside_ && CursorCounter() >= 0; }

  void MaybePresent(double now) {
    TakeDrawing();
    NoteCursorChange();
    if (!NeedsPresent() || now - lastPresent_ < kFrameSeconds) return;
    Present();
  }

  void Present() {
    if (!NeedsPresent()) return;
    lastPresent_ = ClockSeconds();
    RenderForShowing();
    const std::vector<uint8_t>& shown = Shown();
    ToCanvasPixels(shown.data(), pixels_.data(), shown.size());
    hs_page_show(reinterpret_cast<const uint8_t*>(pixels_.data()), ScreenWidth, ScreenHeight);
  }

  // Palette indices as canvas pixels, sixteen at a time (a run shows its picture at every
  // yield): each channel's byte looked up in its own sixteen-byte table, the four channels
  // then interleaved into R, G, B, A order.
  void ToCanvasPixels(const uint8_t* shown, uint32_t* out, size_t count) const {
    uint8_t channel[4][16];
    for (int c = 0; c < 16; ++c) {
      for (int k = 0; k < 4; ++k) channel[k][c] = static_cast<uint8_t>(rgba_[c] >> (8 * k));
    }
    const v128_t red = wasm_v128_load(channel[0]), green = wasm_v128_load(channel[1]);
    const v128_t blue = wasm_v128_load(channel[2]), alpha = wasm_v128_load(channel[3]);
    const v128_t low4 = wasm_i8x16_splat(15);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
      const v128_t index = wasm_v128_and(wasm_v128_load(shown + i), low4);
      const v128_t r = wasm_i8x16_swizzle(red, index), g = wasm_i8x16_swizzle(green, index);
      const v128_t b = wasm_i8x16_swizzle(blue, index), a = wasm_i8x16_swizzle(alpha, index);
      const v128_t rgLow = wasm_i8x16_shuffle(r, g, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const v128_t rgHigh = wasm_i8x16_shuffle(r, g, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      const v128_t baLow = wasm_i8x16_shuffle(b, a, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
      const v128_t baHigh = wasm_i8x16_shuffle(b, a, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13, 29, 14, 30, 15, 31);
      wasm_v128_store(out + i, wasm_i16x8_shuffle(rgLow, baLow, 0, 8, 1, 9, 2, 10, 3, 11));
      wasm_v128_store(out + i + 4, wasm_i16x8_shuffle(rgLow, baLow, 4, 12, 5, 13, 6, 14, 7, 15));
      wasm_v128_store(out + i + 8, wasm_i16x8_shuffle(rgHigh, baHigh, 0, 8, 1, 9, 2, 10, 3, 11));
      wasm_v128_store(out + i + 12, wasm_i16x8_shuffle(rgHigh, baHigh, 4, 12, 5, 13, 6, 14, 7, 15));
    }
    for (; i < count; ++i) out[i] = rgba_[shown[i] & 15];
  }

  uint32_t rgba_[16] = {};
  std::vector<uint32_t> pixels_;  // the shown picture as canvas pixels
  bool pointerInside_ = false;    // the pointer is over the picture
  double lastPresent_ = -1.0;   // [s]
  double lastYield_ = 0.0;      // [s]
  double lastFetch_ = -1.0;     // [s]
  double lastLook_ = 0.0;       // [s] the last poll that read the clock
  int skipped_ = 0;             // polls let pass after the last look
  int pollsToSkip_ = 0;         // of these, the ones still to come
  double idleSince_ = -1.0;     // [s] start of the present wait for input; -1 when not waiting
  int pictures_ = 0;            // pictures downloaded so far
  int awaited_ = kAwaitNothing; // what the page was last told the program waits for
  int tapsAsKeys_ = 0;          // buttons down that were taken as a key (their release is not given)
  std::string closing_;         // lines written since the graphics were last closed
  std::string partial_;         // the line being written
};

// At exit (the program's end, or a refusal at start) the page shows what the program left.
void ShowEnd() {
  if (livePage) livePage->End();
}

}  // namespace
}  // namespace device::detail

void device::UseWebBackend() {
  detail::InstallBackend(new detail::WebBackend());
  detail::ResetLayer();
  // Registered after the layer exists, so it runs while the layer and its backend still do.
  static const bool exitHandler = std::atexit(detail::ShowEnd) == 0;
  (void)exitHandler;
}
