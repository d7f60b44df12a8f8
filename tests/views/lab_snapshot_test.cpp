// The lab's snapshot: the colours of phases on the wheel, discs to scale in the colour of
// their local psi6, cut by the edges and drawn on both sides, a point a disc for a million,
// and the key.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <utility>
#include <vector>

#include "core/lab/observables.h"
#include "core/lab/starts.h"
#include "tests/support/lab_discs.h"
#include "views/lab/snapshot.h"

namespace {

constexpr double Pi = 3.14159265358979323846;

using harness::Points;

// The pixel of the room's point (x, y).
uint32_t ColourAt(const RgbPicture& p, double side, double x, double y) {
  double column, row;
  SnapshotPlace(side, SnapshotRoomPixels(side), x, y, column, row);
  return p.At(static_cast<int>(column), static_cast<int>(row));
}

TEST(LabSnapshot, PhasesGoOnceRoundTheColourCircle) {
  const struct {
    double phase;
    uint32_t colour;
  } cases[] = {
      {0, 0xFF0000},          {Pi / 3, 0xFFFF00},      {2 * Pi / 3, 0x00FF00}, {Pi, 0x00FFFF},
      {4 * Pi / 3, 0x0000FF}, {5 * Pi / 3, 0xFF00FF},  {-Pi / 3, 0xFF00FF},    {2 * Pi, 0xFF0000},
      {Pi / 6, 0xFF8000},     {-13 * Pi / 3, 0xFF00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(PhaseColour(c.phase), c.colour) << c.phase;
}

TEST(LabSnapshot, RoomToScaleWithAPixelADiscForAMillion) {
  const struct {
    double side;
    int pixels;
  } cases[] = {{10, 480}, {20, 480}, {30, 720}, {42.5, 1020}, {43, 1024}, {1059, 1024}};
  for (const auto& c : cases) EXPECT_EQ(SnapshotRoomPixels(c.side), c.pixels) << c.side;
  // y up: the room's bottom left corner is the picture's row 480 at column 0.
  double column, row;
  SnapshotPlace(20, 480, 0, 0, column, row);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(row, 480);
  SnapshotPlace(20, 480, 5, 15, column, row);
  EXPECT_EQ(column, 120);
  EXPECT_EQ(row, 120);
}

// Discs of given psi6 in a room of 20 (24 pixels a diameter): each in the colour of its
// phase, with a darker rim, the ground white between them; a disc without neighbours grey.
TEST(LabSnapshot, DiscsInTheColourOfTheirPhase) {
  const DiscStart discs = Points(20, {{5, 5}, {10, 12}, {15, 5}, {12, 17}});
  const std::vector<std::complex<double>> psi6 = {std::polar(1.0, 0.0), std::polar(0.4, 2 * Pi / 3),
                                                  std::polar(0.9, -2 * Pi / 3), 0.0};
  const RgbPicture p = PhaseSnapshot(discs, psi6, "seed 1");
  EXPECT_EQ(p.Width, 480 + 272);
  EXPECT_EQ(p.Height, 480);
  ASSERT_EQ(p.Rgb.size(), static_cast<size_t>(p.Width) * p.Height * 3);
  EXPECT_EQ(ColourAt(p, 20, 5, 5), 0xFF0000u);
  EXPECT_EQ(ColourAt(p, 20, 5.25, 5.2), 0xFF0000u);  // inside, off the centre
  EXPECT_EQ(ColourAt(p, 20, 10, 12), 0x00FF00u);
  EXPECT_EQ(ColourAt(p, 20, 15, 5), 0x0000FFu);
  EXPECT_EQ(ColourAt(p, 20, 12, 17), NoPhaseColour);
  // The rim, just inside the edge; the ground just outside it and between the discs.
  EXPECT_EQ(ColourAt(p, 20, 5.48, 5), 0x8C0000u);
  EXPECT_EQ(ColourAt(p, 20, 5.56, 5), 0xFFFFFFu);
  EXPECT_EQ(ColourAt(p, 20, 8, 8), 0xFFFFFFu);
}

// The local psi6 of a hexagon of neighbours turned by alpha, drawn: the centre disc in the
// colour of 6 alpha; a square patch (psi6 = 0 at its centre) grey.
TEST(LabSnapshot, ATurnedPatchTurnsTheColourBySixTimesTheAngle) {
  for (const double alpha : {0.0, 0.1, 0.35, -0.5}) {
    SCOPED_TRACE(alpha);
    std::vector<std::pair<double, double>> at = {{10, 10}};
    for (int k = 0; k < 6; ++k) at.emplace_back(10 + 1.2 * std::cos(alpha + k * Pi / 3), 10 + 1.2 * std::sin(alpha + k * Pi / 3));
    const DiscStart discs = Points(20, at);
    const auto psi6 = LocalBondOrder(discs, 6, 1.5);
    EXPECT_NEAR(std::abs(psi6[0]), 1.0, 1e-12);
    const RgbPicture p = PhaseSnapshot(discs, psi6, "");
    EXPECT_EQ(ColourAt(p, 20, 10, 10), PhaseColour(6 * alpha));
  }
  const DiscStart square = Points(20, {{10, 10}, {11.2, 10}, {10, 11.2}, {8.8, 10}, {10, 8.8}});
  const auto psi6 = LocalBondOrder(square, 6, 1.5);
  EXPECT_NEAR(std::abs(psi6[0]), 0.0, 1e-12);
  EXPECT_NEAR(std::abs(LocalBondOrder(square, 4, 1.5)[0]), 1.0, 1e-12);
}

// A disc cut by an edge is drawn on both sides, and one at a corner in all four corners.
TEST(LabSnapshot, DiscsCutByAnEdgeAreDrawnOnBothSides) {
  const DiscStart discs = Points(20, {{0.1, 10}, {10, 19.8}, {19.9, 0.2}});
  const std::vector<std::complex<double>> psi6 = {std::polar(1.0, 0.0), std::polar(1.0, 2 * Pi / 3),
                                                  std::polar(1.0, 4 * Pi / 3)};
  const RgbPicture p = PhaseSnapshot(discs, psi6, "");
  const int room = 480;
  // Left edge: its centre at column 2, its other part at the right edge of the room.
  EXPECT_EQ(p.At(2, 240), 0xFF0000u);
  EXPECT_EQ(p.At(room - 3, 240), 0xFF0000u);
  EXPECT_EQ(p.At(room - 14, 240), 0xFFFFFFu);  // beyond its radius of 12 pixels less 2.4
  // Top edge: the other part at the bottom.
  EXPECT_EQ(p.At(240, 2), 0x00FF00u);
  EXPECT_EQ(p.At(240, room - 3), 0x00FF00u);
  // A corner: all four.
  for (const auto& [x, y] : {std::pair{room - 3, room - 6}, std::pair{2, room - 6}, std::pair{room - 3, 2},
                             std::pair{2, 2}}) {
    EXPECT_EQ(p.At(x, y), 0x0000FFu) << x << " " << y;
  }
}

// A million discs: a room about 1000 diameters across at 1024 pixels, each disc the pixels
// its square touches (a disc of 1.024 pixels: two by two here), wrapped into the room; a
// lattice of spacing a little above a pixel leaves no line of pixels empty.
TEST(LabSnapshot, DiscsSmallerThanAPixelAndAHalfAreTheirSquaresPixels) {
  const DiscStart discs = Points(1000, {{500.3, 500.3}, {999.99, 0.01}});
  const RgbPicture p = PhaseSnapshot(discs, {std::polar(1.0, 0.0), std::polar(1.0, Pi)}, "");
  EXPECT_EQ(p.Width, 1024 + 272);
  EXPECT_EQ(p.Height, 1024);
  double column, row;
  SnapshotPlace(1000, 1024, 500.3, 500.3, column, row);  // 512.3, 511.7: the square from 511.8 to 512.8 and 511.2 to 512.2
  for (int y = 510; y <= 513; ++y) {
    for (int x = 510; x <= 513; ++x) {
      const bool inside = (x == 511 || x == 512) && (y == 511 || y == 512);
      EXPECT_EQ(p.At(x, y), inside ? 0xFF0000u : 0xFFFFFFu) << x << " " << y;
    }
  }
  // Near the room's bottom right corner: across both edges, in all four corners.
  for (const auto& [x, y] : {std::pair{1023, 1023}, std::pair{0, 1023}, std::pair{1023, 0}, std::pair{0, 0}}) {
    EXPECT_EQ(p.At(x, y), 0x00FFFFu) << x << " " << y;
  }
  // 980 x 980 discs of spacing 1.05 d, 1.075 pixels: every pixel of the room painted.
  std::vector<std::pair<double, double>> lattice;
  for (int i = 0; i < 980; ++i) {
    for (int j = 0; j < 980; ++j) lattice.emplace_back(0.3 + 1.05 * i, 0.3 + 1.05 * j);
  }
  const DiscStart crystal = Points(1029, lattice);
  const RgbPicture full = PhaseSnapshot(crystal, std::vector<std::complex<double>>(lattice.size(), 1.0), "");
  const int room = SnapshotRoomPixels(1029);
  int blank = 0;
  for (int y = 0; y < room; ++y) {
    for (int x = 0; x < room; ++x) blank += full.At(x, y) == 0xFFFFFFu ? 1 : 0;
  }
  EXPECT_EQ(blank, 0);
}

// The key: the wheel shows the colour of each phase at its angle, and the texts are drawn.
TEST(LabSnapshot, TheKeyHasTheWheelAndTheFigures) {
  const DiscStart discs = Points(20, {{5, 5}});
  const RgbPicture p = PhaseSnapshot(discs, {std::polar(1.0, 0.0)}, "seed 1");
  // The wheel's centre: the key's middle, 200 pixels down; the ring from 44 to 80 pixels.
  const int cx = 480 + 136, cy = 200;
  EXPECT_EQ(p.At(cx + 62, cy), PhaseColour(0));
  EXPECT_EQ(p.At(cx, cy - 62), PhaseColour(Pi / 2));
  EXPECT_EQ(p.At(cx - 62, cy), PhaseColour(Pi));
  EXPECT_EQ(p.At(cx, cy + 62), PhaseColour(-Pi / 2));
  EXPECT_EQ(p.At(cx, cy), 0xFFFFFFu);  // inside the ring
  // The line between room and key, and text (black pixels) in the first line's band.
  EXPECT_EQ(p.At(480, 10), 0x000000u);
  int ink = 0;
  for (int y = 20; y < 36; ++y) {
    for (int x = 496; x < 496 + 8 * 16; ++x) ink += p.At(x, y) == 0 ? 1 : 0;
  }
  EXPECT_GT(ink, 100);
}

}  // namespace
