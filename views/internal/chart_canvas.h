// The two canvases a chart is drawn on, the same layout on each: the program's framebuffer
// (for the PNG) and SVG text. Only the chart drawer (views/chart.cpp) uses them.
#pragma once

#include <string>

namespace chart::detail {

inline constexpr int kTextSize = 2;          ///< the 8x8 font at twice its size
inline constexpr int kCell = 8 * kTextSize;  ///< [pixels] per character, both ways

/// Width of a UTF-8 text in cells of kCell [pixels].
int TextWidth(const std::string& text);

enum class Align { Left, Centre, Right };

/// Left edge of a text of `width` pixels placed at x with the alignment.
inline int LeftEdge(int x, int width, Align align) {
  return align == Align::Left ? x : align == Align::Centre ? x - width / 2 : x - width;
}

/// Where a chart is drawn. Coordinates are chart pixels, corners inclusive; colours are
/// palette numbers.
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

  /// A rectangle's outline, one pixel wide.
  void Outline(int left, int top, int right, int bottom, int colour) {
    Line(left, top, right, top, colour, 1);
    Line(left, bottom, right, bottom, colour, 1);
    Line(left, top, left, bottom, colour, 1);
    Line(right, top, right, bottom, colour, 1);
  }
};

/// The program's framebuffer, with its 8x8 font at twice its size (and the glyphs of physics
/// texts it lacks, drawn in its manner).
class ScreenCanvas final : public Canvas {
 public:
  /// The chart's top left at the screen's, width x height pixels [pixels].
  ScreenCanvas(int width, int height);

  void Fill(int left, int top, int right, int bottom, int colour) override;
  void Line(int x1, int y1, int x2, int y2, int colour, int width) override;
  void Disc(int x, int y, int radius, int colour) override;
  void Text(int x, int y, const std::string& text, int colour, Align align) override;
  void Clip(int left, int top, int right, int bottom) override;
  void Unclip() override;

 private:
  int width_, height_;   // [pixels] of the chart, which nothing drawn leaves
  int dx_ = 0, dy_ = 0;  // corner of the current viewport [chart pixels]
};

/// SVG elements appended to a text, texts in a proportional font anchored where the layout
/// aligns them.
class SvgCanvas final : public Canvas {
 public:
  /// Appends to out, which outlives the canvas.
  explicit SvgCanvas(std::string& out) : out_(out) {}

  void Fill(int left, int top, int right, int bottom, int colour) override;
  void Line(int x1, int y1, int x2, int y2, int colour, int width) override;
  void Disc(int x, int y, int radius, int colour) override;
  void Text(int x, int y, const std::string& text, int colour, Align align) override;
  void Clip(int left, int top, int right, int bottom) override;
  void Unclip() override;

 private:
  static std::string Rgb(int colour);
  static std::string Num(double v);
  std::string ClipRef() const;

  std::string& out_;
  int clips_ = 0;
  bool clipping_ = false;
};

}  // namespace chart::detail
