#include "views/chart.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <vector>

#include "core/lab/stats.h"
#include "ui/device/device.h"
#include "views/internal/chart_canvas.h"

namespace chart {
namespace {

using namespace detail;

constexpr int kGrid = LightGray;  // the grid lines
constexpr int kGap = 8;         // [pixels] between texts and the frame
constexpr int kTickLength = 6;  // [pixels]
constexpr int kRowHeight = kCell + 6;  // [pixels] per legend line
constexpr int kSampleWidth = 32;       // [pixels] of the legend's sample of a series
constexpr int kMarkerRadius = 4;       // [pixels]
constexpr int kCapHalf = 5;            // [pixels] half width of an error bar's caps
// [pixels] between the right axis and its tick labels. Its ticks point inwards: outside,
// a tick before a label would read as a minus sign.
constexpr int kRightLabelGap = 6;

// ---- Labels ---------------------------------------------------------------------------

std::string Fixed(double value, int decimals) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
  std::string text = buffer;
  // "-0.0" reads as a fault on an axis.
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);
  return text;
}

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

// How far a series' values reach either side of their x [x units]: half a bar or a band's
// strip, nothing for lines and points.
double HalfWidth(const Series& s) { return s.style == Style::Bars || s.style == Style::Band ? BarWidth(s) / 2 : 0; }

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

// A point with a place on the plot: a NaN or infinite x or y has none (its pixel would be
// no number), and is not drawn.
bool Placed(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// A value on the y axis held within one plot height beyond the axis's ends: the end of an
// error bar far off the axis (a huge or infinite error) is drawn past the plot's edge, where
// the clip cuts it, and its pixel row stays a number.
double HeldNearTheAxis(const Frame& f, double y) {
  const double lo = std::min(f.y.from, f.y.to), hi = std::max(f.y.from, f.y.to);
  return std::clamp(y, lo - (hi - lo), hi + (hi - lo));
}

// One series inside the plot area; bars stand on `base`. Points and lines leave out a point
// without a place.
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
    case Style::Band: {
      const double half = BarWidth(s) / 2;
      for (const Point& p : s.points) {
        if (!(p.error > 0)) continue;
        canvas.Fill(f.PixelX(p.x - half), f.PixelY(HeldNearTheAxis(f, p.y + p.error)), f.PixelX(p.x + half),
                    f.PixelY(HeldNearTheAxis(f, p.y - p.error)), s.colour);
      }
      break;
    }
    case Style::Line:
      for (size_t k = 1; k < s.points.size(); ++k) {
        if (!Placed(s.points[k - 1]) || !Placed(s.points[k])) continue;
        canvas.Line(f.PixelX(s.points[k - 1].x), f.PixelY(s.points[k - 1].y),
                    f.PixelX(s.points[k].x), f.PixelY(s.points[k].y), s.colour,
                    std::max(1, s.lineWidth));
      }
      break;
    case Style::Points:
      for (const Point& p : s.points) {
        if (!Placed(p)) continue;
        const int x = f.PixelX(p.x);
        if (p.error > 0) {
          const int lo = f.PixelY(HeldNearTheAxis(f, p.y - p.error)), hi = f.PixelY(HeldNearTheAxis(f, p.y + p.error));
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

// The right axis, where a series is drawn against it: its line, ticks (inwards), their labels
// outside and its label above, flush with the chart's right edge.
void DrawRightAxis(const Chart& c, const Frame& f, Canvas& canvas) {
  if (!f.hasRightAxis) return;
  canvas.Line(f.right, f.top, f.right, f.bottom, Black, 2);
  ForEachTick(f.y2, [&](double v) {
    const int y = f.RightAxis().PixelY(v);
    canvas.Line(f.right - kTickLength, y, f.right, y, Black, 2);
    canvas.Text(f.right + kRightLabelGap, y - kCell / 2, Fixed(v, f.y2.decimals), Black, Align::Left);
  });
  canvas.Text(c.width - 1 - kGap, f.top - 2 * kGap - kCell, c.y2.label, Black, Align::Right);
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
      case Style::Band:
        canvas.Fill(sx, y, sx + kSampleWidth - 1, y + kCell - 1, s->colour);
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
  const Frame right = f.RightAxis();
  const double rightBase = std::clamp(0.0, std::min(right.y.from, right.y.to), std::max(right.y.from, right.y.to));
  for (const Series& s : c.series) DrawSeries(s, s.rightAxis ? right : f, s.rightAxis ? rightBase : base, canvas);
  canvas.Unclip();
  DrawAxes(c, f, canvas);
  DrawRightAxis(c, f, canvas);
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

void FitAxis(Axis& axis, double lo, double hi) {
  const Ticks t = ChooseTicks(lo, hi, 0, true);
  axis.from = t.from;
  axis.to = t.to;
  axis.tick = t.step;
}

int Frame::PixelX(double x) const {
  return left + static_cast<int>(std::lround((x - this->x.from) / (this->x.to - this->x.from) *
                                             (right - left)));
}

int Frame::PixelY(double y) const {
  return bottom - static_cast<int>(std::lround((y - this->y.from) / (this->y.to - this->y.from) *
                                               (bottom - top)));
}

Frame Frame::RightAxis() const {
  Frame f = *this;
  f.y = y2;
  return f;
}

Frame Layout(const Chart& c) {
  Range xs, ys, ys2;
  Frame f;
  for (const Series& s : c.series) {
    const double half = HalfWidth(s);
    Range& values = s.rightAxis ? ys2 : ys;
    f.hasRightAxis = f.hasRightAxis || s.rightAxis;
    for (const Point& p : s.points) {
      xs.Add(p.x - half);
      xs.Add(p.x + half);
      values.Add(p.y - std::max(0.0, p.error));
      values.Add(p.y + std::max(0.0, p.error));
      if (s.style == Style::Bars) values.Add(0);
    }
  }
  f.x = AxisTicks(c.x, xs);
  f.y = AxisTicks(c.y, ys);

  // The widest tick label of an axis [pixels].
  const auto widestLabel = [](const Ticks& t) {
    int width = 0;
    ForEachTick(t, [&](double v) { width = std::max(width, TextWidth(Fixed(v, t.decimals))); });
    return width;
  };
  const int yLabels = widestLabel(f.y);
  const int lastX = TextWidth(Fixed(f.x.to, f.x.decimals));
  f.left = kGap + yLabels + 4 + kTickLength;
  f.top = kGap + kCell + kGap + kCell + 2 * kGap;  // the title, the y label, the top tick label
  f.right = c.width - 1 - std::max(kCell, lastX / 2 + 4);
  if (f.hasRightAxis) {
    // The right axis's tick labels outside it, as the left's are.
    f.y2 = AxisTicks(c.y2, ys2);
    f.right = std::min(f.right, c.width - 1 - (kGap + widestLabel(f.y2) + kRightLabelGap));
  }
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

std::string WithError(double value, double error) {
  const int decimals = ErrorDecimals(error);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*f ± %.*f", decimals, value, decimals, error);
  return buffer;
}

void KeepDataUnderTheLegend(Chart& c, int clearance) {
  // The top tick's label sets the plot's left edge and so the columns under the legend: they
  // are looked at again until the axis stays as it is (twice at most in practice).
  for (int tries = 0; tries < 8; ++tries) {
    const Frame f = Layout(c);
    if (f.legendRight <= f.legendLeft) return;
    // The share of the plot's height below the legend's box (and the clearance).
    const double share = static_cast<double>(f.bottom - f.legendBottom - clearance) / (f.bottom - f.top);
    if (!(share > 0)) return;
    bool raised = false;
    for (const bool right : {false, true}) {
      Axis& axis = right ? c.y2 : c.y;
      if (!(axis.to > axis.from)) continue;
      double under = -std::numeric_limits<double>::infinity();  // the highest value in the legend's columns
      for (const Series& s : c.series) {
        if (s.rightAxis != right) continue;
        const double half = HalfWidth(s);
        for (const Point& p : s.points) {
          if (!Placed(p) || f.PixelX(p.x + half) < f.legendLeft || f.PixelX(p.x - half) > f.legendRight) continue;
          // An error bar without end reaches past any axis, which it cannot raise.
          under = std::max(under, p.y + (std::isfinite(p.error) ? std::max(0.0, p.error) : 0.0));
        }
      }
      if (under <= axis.from + (axis.to - axis.from) * share) continue;
      FitAxis(axis, axis.from, axis.from + (under - axis.from) / share);
      raised = true;
    }
    if (!raised) return;
  }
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
