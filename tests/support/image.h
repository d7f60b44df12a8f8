// Test support: pictures of the screen as colour numbers, read from the program's shots or
// copied from the framebuffer, and the comparisons the tests make on them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace harness {

/// A picture: width x height palette indices (colour numbers), row by row.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;
  bool Loaded() const { return width > 0; }
  /// Colour number at screen pixel (x, y).
  int At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
  /// Number of pixels of colour c in the inclusive rectangle.
  int Count(int c, int x1, int y1, int x2, int y2) const;
};

/// Loads an indexed PNG as the program writes its shots (pixel values are colour numbers);
/// not loaded when the file is missing or not indexed.
Image LoadPng(const std::string& path);

/// Length of the text at (x, y) in character cells: 1 + the last of the first maxCells cells
/// that holds a pixel of colour c, 0 when none does (blanks inside the text are counted).
int TextCells(const Image& image, int x, int y, int c, int maxCells = 30);

/// The 8x8 cell with top left (x, y) as a mask of pixels of colour c (one 0/1 per pixel).
std::vector<int> Cell(const Image& image, int x, int y, int c);

/// True when both images agree on every pixel of the inclusive rectangle.
bool SameArea(const Image& a, const Image& b, int x1, int y1, int x2, int y2);

/// The rectangle holds no colour other than c.
bool OnlyColour(const Image& image, int c, int x1, int y1, int x2, int y2);

/// Checks the raised face of a button box: white outline at the top left, dark grey inside,
/// two-pixel black edge right and below.
void ExpectRaised(const Image& im, int x1, int y1, int x2, int y2, const std::string& what);

/// Checks the pressed face: the same face one pixel right and down, black at the top left.
void ExpectPressed(const Image& im, int x1, int y1, int x2, int y2, const std::string& what);

}  // namespace harness
