#include "views/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include "ui/device/device.h"

namespace chart {
namespace {

constexpr int kGrid = LightGray;  // the grid lines
constexpr int kTextSize = 2;    // the 8x8 font at twice its size
constexpr int kCell = 8 * kTextSize;  // [pixels] per character, both ways
constexpr int kGap = 8;         // [pixels] between texts and the frame
constexpr int kTickLength = 6;  // [pixels]
constexpr int kRowHeight = kCell + 6;  // [pixels] per legend line
constexpr int kSampleWidth = 32;       // [pixels] of the legend's sample of a series
constexpr int kMarkerRadius = 4;       // [pixels]
constexpr int kCapHalf = 5;            // [pixels] half width of an error bar's caps

// ---- Texts -------------------------------------------------------------------------------

// Code points of a UTF-8 text; a broken sequence gives U+FFFD for its first byte.
std::vector<char32_t> CodePoints(const std::string& text) {
  std::vector<char32_t> out;
  size_t i = 0;
  while (i < text.size()) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t cp = more <= 0 ? c : c & (0x3F >> more);
    bool ok = more >= 0 && i + more < text.size();
    for (int k = 1; ok && k <= more; ++k) {
      const unsigned char n = static_cast<unsigned char>(text[i + k]);
      ok = (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    out.push_back(ok ? cp : 0xFFFD);
    i += ok ? more + 1 : 1;
  }
  return out;
}

int TextWidth(const std::string& text) {
  return static_cast<int>(CodePoints(text).size()) * kCell;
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
  };
  for (const auto& g : glyphs) {
    if (g.cp == cp) return g.rows;
  }
  return nullptr;
}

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

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // "-0.0" reads as a fault on an axis.
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return text;
}

// ---- Two ways of drawing the same layout --------------------------------------------------

enum class Align { Left, Centre, Right };

// Left edge of a text of `width` pixels placed at x with the alignment.
int LeftEdge(int x, int width, Align align) {
  return align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
}

// Coordinates are chart pixels, corners inclusive; colours are palette numbers.
class Canvas {
 public:
  virtual ~Canvas() = default;
  virtual void Fill(int left, int top, int right, int bottom, int colour) = 0;
  virtual void Line(int x1, int y1, int x2, int y2, int colour, int width) = 0;
  virtual void Disc(int x, int y, int radius, int colour) = 0;
  /// Text in cells of kCell pixels with its top at y and, by `align`, its left edge, centre
  /// or right edge at x.
  virtual void Text(int x, int y, const std::string& text, int colour, Align align) = 0;
  /// Later drawing stays inside the rectangle until Unclip.
  virtual void Clip(int left, int top, int right, int bottom) = 0;
  virtual void Unclip() = 0;

  void Outline(int left, int top, int right, int bottom, int colour) {
    Line(left, top, right, top, colour, 1);
    Line(left, bottom, right, bottom, colour, 1);
    Line(left, top, left, bottom, colour, 1);
    Line(right, top, right, bottom, colour, 1);
  }
};

class ScreenCanvas final : public Canvas {
 public:
  ScreenCanvas(int width, int height) : width_(width), height_(height) { Unclip(); }

  void Fill(int left, int top, int right, int bottom, int colour) override {
    setfillstyle(SOLID_FILL, colour);
    bar(left - dx_, top - dy_, right - dx_, bottom - dy_);
  }
  void Line(int x1, int y1, int x2, int y2, int colour, int width) override {
    setcolor(colour);
    const int from = -(width - 1) / 2, to = width / 2;
    for (int ox = from; ox <= to; ++ox) {
      for (int oy = from; oy <= to; ++oy) {
        line(x1 + ox - dx_, y1 + oy - dy_, x2 + ox - dx_, y2 + oy - dy_);
      }
    }
  }
  void Disc(int x, int y, int radius, int colour) override {
    setcolor(colour);
    setfillstyle(SOLID_FILL, colour);
    fillellipse(x - dx_, y - dy_, radius, radius);
  }
  void Text(int x, int y, const std::string& text, int colour, Align align) override {
    setcolor(colour);
    settextstyle(DEFAULT_FONT, HORIZ_DIR, kTextSize);
    setfillstyle(SOLID_FILL, colour);
    int at = LeftEdge(x, TextWidth(text), align) - dx_;
    for (char32_t cp : CodePoints(text)) {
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
  void Clip(int left, int top, int right, int bottom) override {
    setviewport(left, top, right, bottom, true);
    dx_ = left;
    dy_ = top;
  }
  void Unclip() override {
    setviewport(0, 0, width_ - 1, height_ - 1, true);
    dx_ = dy_ = 0;
  }

 private:
  int width_, height_;   // [pixels] of the chart, which nothing drawn leaves
  int dx_ = 0, dy_ = 0;  // corner of the current viewport [chart pixels]
};

class SvgCanvas final : public Canvas {
 public:
  explicit SvgCanvas(std::string& out) : out_(out) {}

  void Fill(int left, int top, int right, int bottom, int colour) override {
    if (left > right) std::swap(left, right);
    if (top > bottom) std::swap(top, bottom);
    out_ += "<rect x=\"" + std::to_string(left) + "\" y=\"" + std::to_string(top) +
            "\" width=\"" + std::to_string(right - left + 1) + "\" height=\"" +
            std::to_string(bottom - top + 1) + "\" fill=\"" + Rgb(colour) + "\"" + ClipRef() +
            "/>\n";
  }
  void Line(int x1, int y1, int x2, int y2, int colour, int width) override {
    // Pixel centres; a width of w pixels covers the same rows as the framebuffer's brush.
    const double shift = 0.5 + (width % 2 == 0 ? 0.5 : 0.0);
    out_ += "<line x1=\"" + Num(x1 + shift) + "\" y1=\"" + Num(y1 + shift) + "\" x2=\"" +
            Num(x2 + shift) + "\" y2=\"" + Num(y2 + shift) + "\" stroke=\"" + Rgb(colour) +
            "\" stroke-width=\"" + std::to_string(width) + "\" stroke-linecap=\"" +
            (width > 1 ? "round" : "square") + "\"" +
            ClipRef() + "/>\n";
  }
  void Disc(int x, int y, int radius, int colour) override {
    out_ += "<circle cx=\"" + Num(x + 0.5) + "\" cy=\"" + Num(y + 0.5) + "\" r=\"" +
            Num(radius + 0.5) + "\" fill=\"" + Rgb(colour) + "\"" + ClipRef() + "/>\n";
  }
  void Text(int x, int y, const std::string& text, int colour, Align align) override {
    if (text.empty()) return;
    // A proportional font is narrower than the framebuffer's cells, so the text is anchored
    // where the layout aligns it.
    const char* anchor = align == Align::Left ? "start" : align == Align::Centre ? "middle" : "end";
    out_ += "<text x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y + kCell - 3) +
            "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"" +
            std::to_string(kCell) + "\" text-anchor=\"" + anchor + "\" fill=\"" + Rgb(colour) +
            "\">" + SvgEscape(text) + "</text>\n";
  }
  void Clip(int left, int top, int right, int bottom) override {
    ++clips_;
    out_ += "<clipPath id=\"c" + std::to_string(clips_) + "\"><rect x=\"" +
            std::to_string(left) + "\" y=\"" + std::to_string(top) + "\" width=\"" +
            std::to_string(right - left + 1) + "\" height=\"" + std::to_string(bottom - top + 1) +
            "\"/></clipPath>\n";
    clipping_ = true;
  }
  void Unclip() override { clipping_ = false; }

 private:
  static std::string Rgb(int colour) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%06X", device::PaletteRgb(colour & 15) & 0xFFFFFFu);
    return buffer;
  }
  static std::string Num(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }
  std::string ClipRef() const {
    return clipping_ ? " clip-path=\"url(#c" + std::to_string(clips_) + ")\"" : std::string();
  }

  std::string& out_;
  int clips_ = 0;
  bool clipping_ = false;
};

void DrawMarker(Canvas& canvas, Marker marker, int x, int y, int colour) {
  if (marker == Marker::Square) {
    canvas.Fill(x - kMarkerRadius, y - kMarkerRadius, x + kMarkerRadius, y + kMarkerRadius, colour);
  } else if (marker == Marker::Frame) {
    const int r = kMarkerRadius + 3;
    canvas.Line(x - r, y - r, x + r, y - r, colour, 2);
    canvas.Line(x + r, y - r, x + r, y + r, colour, 2);
    canvas.Line(x + r, y + r, x - r, y + r, colour, 2);
    canvas.Line(x - r, y + r, x - r, y - r, colour, 2);
  } else {
    canvas.Disc(x, y, kMarkerRadius, colour);
  }
}

// ---- Layout ------------------------------------------------------------------------------

double BarWidth(const Series& s) {
  if (s.barWidth > 0) return s.barWidth;
  if (s.points.size() >= 2) return std::fabs(s.points[1].x - s.points[0].x);
  return 1;
}

struct Range {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -std::numeric_limits<double>::infinity();
  void Add(double v) {
    if (!std::isfinite(v)) return;
    lo = std::min(lo, v);
    hi = std::max(hi, v);
  }
  bool Empty() const { return lo > hi; }
};

Ticks AxisTicks(const Axis& axis, const Range& data) {
  if (axis.from != axis.to) return ChooseTicks(axis.from, axis.to, axis.tick, false);
  if (data.Empty()) return ChooseTicks(0, 1, axis.tick, true);
  return ChooseTicks(data.lo, data.hi, axis.tick, true);
}

// Decimals that show the value exactly enough for a tick label.
int DecimalsOf(double value) {
  for (int d = 0; d < 6; ++d) {
    const double scaled = value * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) < 1e-6 * std::max(1.0, std::fabs(scaled))) return d;
  }
  return 6;
}

template <typename F>
void ForEachTick(const Ticks& t, F f) {
  const int n = static_cast<int>(std::floor((t.to - t.from) / t.step + 1e-9));
  for (int k = 0; k <= n; ++k) f(t.from + k * t.step);
}

std::vector<const Series*> LegendEntries(const Chart& c) {
  std::vector<const Series*> entries;
  for (const Series& s : c.series) {
    if (!s.label.empty()) entries.push_back(&s);
  }
  return entries;
}

// The grid at the ticks, under everything else.
void DrawGrid(const Frame& f, Canvas& canvas) {
  ForEachTick(f.x, [&](double v) { canvas.Line(f.PixelX(v), f.top, f.PixelX(v), f.bottom, kGrid, 1); });
  ForEachTick(f.y, [&](double v) { canvas.Line(f.left, f.PixelY(v), f.right, f.PixelY(v), kGrid, 1); });
}

// One series inside the plot area; bars stand on `base`.
void DrawSeries(const Series& s, const Frame& f, double base, Canvas& canvas) {
  switch (s.style) {
    case Style::Bars: {
      const double half = BarWidth(s) / 2;
      for (const Point& p : s.points) {
        const int l = f.PixelX(p.x - half), r = f.PixelX(p.x + half);
        const int b = f.PixelY(base), t = f.PixelY(p.y);
        if (b == t) continue;
        canvas.Fill(l, t, r, b, s.colour);
        canvas.Outline(l, t, r, b, Black);
      }
      break;
    }
    case Style::Line:
      for (size_t k = 1; k < s.points.size(); ++k) {
        canvas.Line(f.PixelX(s.points[k - 1].x), f.PixelY(s.points[k - 1].y),
                    f.PixelX(s.points[k].x), f.PixelY(s.points[k].y), s.colour,
                    std::max(1, s.lineWidth));
      }
      break;
    case Style::Points:
      for (const Point& p : s.points) {
        const int x = f.PixelX(p.x);
        if (p.error > 0) {
          const int lo = f.PixelY(p.y - p.error), hi = f.PixelY(p.y + p.error);
          canvas.Line(x, lo, x, hi, s.colour, 2);
          canvas.Line(x - kCapHalf, lo, x + kCapHalf, lo, s.colour, 2);
          canvas.Line(x - kCapHalf, hi, x + kCapHalf, hi, s.colour, 2);
        }
        DrawMarker(canvas, s.marker, x, f.PixelY(p.y), s.colour);
      }
      break;
  }
}

// Axes, ticks and their labels, the axis labels and the title.
void DrawAxes(const Chart& c, const Frame& f, Canvas& canvas) {
  canvas.Line(f.left, f.bottom, f.right, f.bottom, Black, 2);
  canvas.Line(f.left, f.top, f.left, f.bottom, Black, 2);
  ForEachTick(f.x, [&](double v) {
    const int x = f.PixelX(v);
    canvas.Line(x, f.bottom, x, f.bottom + kTickLength, Black, 2);
    const std::string label = Fixed(v, f.x.decimals);
    canvas.Text(x, f.bottom + kTickLength + 4, label, Black, Align::Centre);
  });
  ForEachTick(f.y, [&](double v) {
    const int y = f.PixelY(v);
    canvas.Line(f.left - kTickLength, y, f.left, y, Black, 2);
    const std::string label = Fixed(v, f.y.decimals);
    canvas.Text(f.left - kTickLength - 4, y - kCell / 2, label, Black, Align::Right);
  });
  canvas.Text((f.left + f.right) / 2, f.bottom + kTickLength + 4 + kCell + kGap, c.x.label,
              Black, Align::Centre);
  canvas.Text(kGap, f.top - 2 * kGap - kCell, c.y.label, Black, Align::Left);
  canvas.Text(c.width / 2, kGap, c.title, Black, Align::Centre);
}

// The legend, if the layout gave it room: a sample of each series beside its label, then
// the notes.
void DrawLegend(const Chart& c, const Frame& f, Canvas& canvas) {
  if (f.legendRight <= f.legendLeft) return;
  canvas.Fill(f.legendLeft, f.legendTop, f.legendRight, f.legendBottom, White);
  canvas.Outline(f.legendLeft, f.legendTop, f.legendRight, f.legendBottom, Black);
  int y = f.legendTop + kGap / 2 + 3;
  const int sx = f.legendLeft + kGap;
  for (const Series* s : LegendEntries(c)) {
    const int mid = y + kCell / 2;
    switch (s->style) {
      case Style::Bars:
        canvas.Fill(sx, y, sx + kSampleWidth - 1, y + kCell - 1, s->colour);
        canvas.Outline(sx, y, sx + kSampleWidth - 1, y + kCell - 1, Black);
        break;
      case Style::Line:
        canvas.Line(sx, mid, sx + kSampleWidth - 1, mid, s->colour, std::max(1, s->lineWidth));
        break;
      case Style::Points:
        canvas.Line(sx + kSampleWidth / 2, y, sx + kSampleWidth / 2, y + kCell - 1, s->colour, 2);
        DrawMarker(canvas, s->marker, sx + kSampleWidth / 2, mid, s->colour);
        break;
    }
    canvas.Text(sx + kSampleWidth + kGap, y, s->label, Black, Align::Left);
    y += kRowHeight;
  }
  for (const std::string& note : c.notes) {
    canvas.Text(sx, y, note, Black, Align::Left);
    y += kRowHeight;
  }
}

void DrawChart(const Chart& c, Canvas& canvas) {
  const Frame f = Layout(c);
  canvas.Fill(0, 0, c.width - 1, c.height - 1, White);
  DrawGrid(f, canvas);
  canvas.Clip(f.left, f.top, f.right, f.bottom);
  const double base = std::clamp(0.0, std::min(f.y.from, f.y.to), std::max(f.y.from, f.y.to));
  for (const Series& s : c.series) DrawSeries(s, f, base, canvas);
  canvas.Unclip();
  DrawAxes(c, f, canvas);
  DrawLegend(c, f, canvas);
}

}  // namespace

Ticks ChooseTicks(double lo, double hi, double step, bool widen) {
  if (!std::isfinite(lo) || !std::isfinite(hi)) lo = 0, hi = 1;
  if (hi < lo) std::swap(lo, hi);
  if (hi == lo) {
    const double pad = lo == 0 ? 1 : std::fabs(lo) / 2;
    lo -= widen ? pad : 0;
    hi += pad;
  }
  if (!(step > 0)) {
    const double span = hi - lo;
    double unit = std::pow(10.0, std::floor(std::log10(span / 10)));
    step = unit;
    for (int tries = 0; tries < 40; ++tries) {
      bool found = false;
      for (double m : {1.0, 2.0, 5.0}) {
        if (span / (m * unit) <= 8 + 1e-9) {
          step = m * unit;
          found = true;
          break;
        }
      }
      if (found) break;
      unit *= 10;
    }
  }
  Ticks t;
  t.step = step;
  if (widen) {
    t.from = std::floor(lo / step + 1e-9) * step;
    t.to = std::ceil(hi / step - 1e-9) * step;
  } else {
    t.from = lo;
    t.to = hi;
  }
  if (t.to <= t.from) t.to = t.from + step;
  t.decimals = std::max(DecimalsOf(step), DecimalsOf(t.from));
  return t;
}

int Frame::PixelX(double x) const {
  return left + static_cast<int>(std::lround((x - this->x.from) / (this->x.to - this->x.from) *
                                             (right - left)));
}

int Frame::PixelY(double y) const {
  return bottom - static_cast<int>(std::lround((y - this->y.from) / (this->y.to - this->y.from) *
                                               (bottom - top)));
}

Frame Layout(const Chart& c) {
  Range xs, ys;
  for (const Series& s : c.series) {
    const double half = s.style == Style::Bars ? BarWidth(s) / 2 : 0;
    for (const Point& p : s.points) {
      xs.Add(p.x - half);
      xs.Add(p.x + half);
      ys.Add(p.y - std::max(0.0, p.error));
      ys.Add(p.y + std::max(0.0, p.error));
      if (s.style == Style::Bars) ys.Add(0);
    }
  }
  Frame f;
  f.x = AxisTicks(c.x, xs);
  f.y = AxisTicks(c.y, ys);

  int yLabels = 0;
  ForEachTick(f.y, [&](double v) { yLabels = std::max(yLabels, TextWidth(Fixed(v, f.y.decimals))); });
  const int lastX = TextWidth(Fixed(f.x.to, f.x.decimals));
  f.left = kGap + yLabels + 4 + kTickLength;
  f.top = kGap + kCell + kGap + kCell + 2 * kGap;  // the title, the y label, the top tick label
  f.right = c.width - 1 - std::max(kCell, lastX / 2 + 4);
  f.bottom = c.height - 1 - (kTickLength + 4 + kCell + kGap + kCell + kGap);

  const std::vector<const Series*> entries = LegendEntries(c);
  if (!entries.empty() || !c.notes.empty()) {
    int width = 0;
    for (const Series* s : entries) width = std::max(width, kSampleWidth + kGap + TextWidth(s->label));
    for (const std::string& note : c.notes) width = std::max(width, TextWidth(note));
    const int lines = static_cast<int>(entries.size() + c.notes.size());
    if (c.legendLeft) {
      f.legendLeft = f.left + kGap;
      f.legendRight = f.legendLeft + width + 2 * kGap;
    } else {
      f.legendRight = f.right - kGap;
      f.legendLeft = f.legendRight - (width + 2 * kGap);
    }
    f.legendTop = f.top + kGap;
    f.legendBottom = f.legendTop + lines * kRowHeight + kGap / 2;
  }
  return f;
}

void Draw(const Chart& c) {
  Chart bounded = c;
  bounded.width = std::clamp(c.width, 1, device::ScreenWidth);
  bounded.height = std::clamp(c.height, 1, device::ScreenHeight);
  ScreenCanvas canvas(bounded.width, bounded.height);
  DrawChart(bounded, canvas);
  setviewport(0, 0, device::ScreenWidth - 1, device::ScreenHeight - 1, true);
}

bool SavePng(const Chart& c, const std::string& path) {
  const int width = std::clamp(c.width, 1, device::ScreenWidth);
  const int height = std::clamp(c.height, 1, device::ScreenHeight);
  setviewport(0, 0, device::ScreenWidth - 1, device::ScreenHeight - 1, true);
  std::vector<uint8_t> saved(imagesize(0, 0, width - 1, height - 1));
  getimage(0, 0, width - 1, height - 1, saved.data());
  Draw(c);
  const uint8_t* screen = device::ScreenPixels();
  std::vector<uint8_t> picture(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    std::copy_n(screen + static_cast<size_t>(y) * device::ScreenWidth, width,
                picture.begin() + static_cast<ptrdiff_t>(y) * width);
  }
  putimage(0, 0, saved.data(), COPY_PUT);
  return device::WriteIndexedPng(path, picture.data(), width, height);
}

std::string Svg(const Chart& c) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(c.width) + "\" height=\"" + std::to_string(c.height) +
                    "\" viewBox=\"0 0 " + std::to_string(c.width) + " " +
                    std::to_string(c.height) + "\">\n";
  SvgCanvas canvas(out);
  DrawChart(c, canvas);
  out += "</svg>\n";
  return out;
}

bool SaveSvg(const Chart& c, const std::string& path) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  file << Svg(c);
  file.close();
  return static_cast<bool>(file);
}

}  // namespace chart
