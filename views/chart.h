// Charts for slides and lab reports, drawn on the program's own framebuffer: a title, two
// labelled axes with ticks, and any number of series, each drawn as a line, as points with
// vertical error bars, as histogram bars, or as an error band, with its colour and a legend
// entry; a series may be drawn against a second axis on the right (a quantity of other units
// beside the first). The same layout is written as a PNG (through the device layer) or as an
// SVG.
//
// Usage (the screen must be open: initgraph, with any backend; the in-memory one serves
// tools and tests):
//
//   chart::Chart c;
//   c.title = "Speeds after 20000 steps";
//   c.x = {"speed", 0, 2};                  // label, from, to; ticks chosen automatically
//   c.y = {"molecules per class"};          // from == to: the range follows the data
//   c.notes = {"class width 0.2"};          // extra lines in the legend box
//   chart::Series bars{"measured", chart::Style::Bars, chart::Blue};
//   bars.points = {{0.1, 3}, {0.3, 12}};    // bar centres and heights
//   bars.barWidth = 0.2;
//   chart::Series mb{"Maxwell-Boltzmann", chart::Style::Line, chart::Red};
//   mb.points = {{0, 0}, {0.1, 4.5}, ...};  // a curve is a polyline through its points
//   chart::Series z{"measured", chart::Style::Points, chart::Black};
//   z.points = {{0.2, 1.4, 0.05}};          // x, y and the half length of the error bar
//   z.marker = chart::Marker::Square;       // a disc unless told
//   c.y2 = {"pressure"};                    // the right axis, drawn when a series is on it
//   chart::Series p{"pressure", chart::Style::Points, chart::Magenta};
//   p.rightAxis = true;                     // against c.y2, not c.y
//   c.series = {bars, mb, z, p};
//   chart::SavePng(c, "speeds.png");        // the screen's pixels are left as they were
//   chart::SaveSvg(c, "speeds.svg");
//
// Texts are UTF-8. The PNG draws them with the program's 8x8 font at twice its size: ASCII,
// and of the rest ρ η σ ε π µ Δ ² · ± ≈ ° Ψ χ τ (− × ⟨ ⟩ as - x < >); another character shows
// as "?". The SVG keeps every character.
#pragma once

#include <string>
#include <vector>

#include "ui/device/device.h"

namespace chart {

/// The palette's colours by name (chart::Blue is the device layer's Blue). Those that read
/// well on the chart's white ground: Black, Blue, Green, Cyan, Red, Magenta, Brown, DarkGray,
/// LightBlue.
using enum ::Colour;

/// How a series is drawn.
enum class Style {
  Line,    ///< a polyline through the points, in the order given
  Points,  ///< a filled marker at each point, with its error bar when error > 0
  Bars,    ///< a bar from 0 (or the bottom of the axis) to y, centred on x, barWidth wide
  Band,    ///< a filled strip from y - error to y + error, barWidth wide about each x, no
           ///< outline: the error band of a curve measured in classes (drawn before it)
};

/// The marker of a Points series.
enum class Marker {
  Disc,    ///< a filled disc
  Square,  ///< a filled square, to tell reference values from measured ones
  Frame,   ///< an open square a little wider than the other markers: drawn over a point, it
           ///< leaves the point seen inside it (reference values over measured ones)
};

/// One data point [units of the axes]. A point or a line's end with a NaN or infinite x or y
/// is not drawn, and fits no axis; an infinite error bar is drawn to the plot's edges.
struct Point {
  double x = 0;
  double y = 0;
  double error = 0;  ///< half length of the vertical error bar (Points only); 0: none
};

/// One series: what is drawn and its legend entry.
struct Series {
  std::string label = {};  ///< legend text; empty: no legend entry
  Style style = Style::Line;
  int colour = Black;  ///< palette number 0..15
  std::vector<Point> points = {};
  double barWidth = 0;  ///< Bars, Band: width [x units]; 0: the spacing of the first two points
  int lineWidth = 3;    ///< Line: thickness [pixels]
  Marker marker = Marker::Disc;  ///< Points: the marker
  bool rightAxis = false;  ///< drawn against the right axis (Chart::y2) instead of Chart::y
};

/// An axis: its label and range.
struct Axis {
  std::string label = {};
  double from = 0;  ///< lower end; from == to: the range is taken from the data
  double to = 0;    ///< upper end
  double tick = 0;  ///< distance of the ticks [axis units]; 0: chosen (1, 2 or 5 x 10^k)
};

/// A whole chart.
struct Chart {
  std::string title = {};
  Axis x;
  Axis y;
  Axis y2;  ///< the right axis: drawn, ticks and label, only when a series is on it
  std::vector<Series> series = {};
  std::vector<std::string> notes = {};  ///< extra lines under the legend entries
  bool legendLeft = false;              ///< legend in the top left corner, not the top right
  int width = 640;                      ///< [pixels], at most the screen's 640
  int height = 480;                     ///< [pixels], at most the screen's 480
};

/// Ticks of an axis, which runs from `from` to `to`: ticks at from, from + step, ... <= to.
struct Ticks {
  double from = 0;
  double to = 1;
  double step = 1;
  int decimals = 0;  ///< decimals of the tick labels
};

/// Ticks for the range lo..hi: the given step, or the smallest 1, 2 or 5 x 10^k giving at
/// most 8 steps. When `widen` is set, the range grows outwards to whole steps.
Ticks ChooseTicks(double lo, double hi, double step, bool widen);

/// Fixes `axis` to lo..hi widened to whole ticks of the step chosen for it (ChooseTicks,
/// widened), and that step as its tick.
void FitAxis(Axis& axis, double lo, double hi);

/// Where the chart puts things [pixels from the chart's top left corner].
struct Frame {
  int left = 0, top = 0, right = 0, bottom = 0;  ///< the plot area, inclusive
  Ticks x, y;                                     ///< ticks; their ends are the axis ends
  bool hasRightAxis = false;  ///< a series is on the right axis, which is drawn
  Ticks y2;                   ///< the right axis's ticks (when hasRightAxis)
  int legendLeft = 0, legendTop = 0, legendRight = 0, legendBottom = 0;  ///< legend box
  /// Pixel column of x [x units].
  int PixelX(double x) const;
  /// Pixel row of y [y units].
  int PixelY(double y) const;
  /// The same frame with the right axis's ticks as y: its PixelY places a value of the right
  /// axis [y2 units].
  Frame RightAxis() const;
};

/// The layout Draw, SavePng and Svg use for the chart.
Frame Layout(const Chart& chart);

/// A value and its error for a legend: as many decimals as the error has up to its second
/// significant digit (two to six, four without an error), joined by ±: "10.115 ± 0.038".
std::string WithError(double value, double error);

/// The gap the lab's charts keep between the legend box and the data under it [pixels].
inline constexpr int LegendClearance = 4;

/// Raises the top of the chart's y axis (fixed, y.from < y.to; to whole ticks, chosen again)
/// until no value of the series that lies in the legend's columns (a point with its error
/// bar, a band with its error, across its width) is above the legend box's bottom less
/// `clearance` pixels: the legend in a corner over the data hides none of it. The right axis
/// (y2, when fixed) is raised so for the series drawn against it. A chart without a legend is
/// left as it is.
void KeepDataUnderTheLegend(Chart& chart, int clearance = LegendClearance);

/// Draws the chart on the screen with its top left corner at (0, 0), over whatever was
/// there; the full-screen viewport is set afterwards.
void Draw(const Chart& chart);

/// Draws the chart, writes it as an indexed PNG of width x height pixels and puts the
/// screen's pixels back as they were. False when the file cannot be written.
bool SavePng(const Chart& chart, const std::string& path);

/// The chart as an SVG document with the same layout.
std::string Svg(const Chart& chart);

/// Writes Svg(chart) to path. False when the file cannot be written.
bool SaveSvg(const Chart& chart, const std::string& path);

}  // namespace chart
