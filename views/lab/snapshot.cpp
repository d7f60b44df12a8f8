#include "views/lab/snapshot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/lab/observables.h"
#include "ui/device/device.h"

namespace {

constexpr double Pi = 3.14159265358979323846;
constexpr uint32_t Ink = 0x000000;  // the key's texts and lines
constexpr int KeyWidth = 272;        // the key's column right of the room [pixels]
constexpr int TextScale = 2;         // the 8x8 font at twice its size
constexpr int Line = 10 * TextScale;  // [pixels] from one line of text to the next
constexpr int WheelOuter = 80, WheelInner = 44;  // radii of the wheel's ring [pixels]

// A disc this many pixels across or more has a rim, and below that many it is one pixel.
constexpr double RimFrom = 8, PointBelow = 1.5;

void Put(RgbPicture& p, int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) return;
  uint8_t* at = &p.Rgb[(static_cast<size_t>(y) * p.Width + x) * 3];
  at[0] = static_cast<uint8_t>(colour >> 16);
  at[1] = static_cast<uint8_t>(colour >> 8);
  at[2] = static_cast<uint8_t>(colour);
}

// The colour a little darker, for the rims.
uint32_t Darker(uint32_t colour) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) out |= (((colour >> shift) & 0xFF) * 11 / 20) << shift;
  return out;
}

// Text in the program's 8x8 font at TextScale with its top left at (x, y).
void Text(RgbPicture& p, int x, int y, const std::string& text, uint32_t colour) {
  for (const char ch : text) {
    const uint8_t* rows = device::FontRows(static_cast<unsigned char>(ch));
    for (int r = 0; r < 8; ++r) {
      for (int b = 0; b < 8; ++b) {
        if (!(rows[r] & (0x80 >> b))) continue;
        for (int k = 0; k < TextScale * TextScale; ++k) {
          Put(p, x + b * TextScale + k % TextScale, y + r * TextScale + k / TextScale, colour);
        }
      }
    }
    x += 8 * TextScale;
  }
}

// One disc of `radius` pixels about (column, row), its pixels taken modulo the room's square of
// `pixels` a side: what leaves the square by one edge comes back by the other.
void Disc(RgbPicture& p, int pixels, double column, double row, double radius, uint32_t colour) {
  const auto wrap = [pixels](long v) { return static_cast<int>(((v % pixels) + pixels) % pixels); };
  if (2 * radius < PointBelow) {
    // The pixels the disc's square touches (one to four): a lattice whose spacing is a little
    // more than a pixel would otherwise leave lines of pixels that no disc's centre falls in.
    for (long y = static_cast<long>(std::floor(row - radius)); y <= static_cast<long>(std::floor(row + radius)); ++y) {
      for (long x = static_cast<long>(std::floor(column - radius)); x <= static_cast<long>(std::floor(column + radius));
           ++x) {
        Put(p, wrap(x), wrap(y), colour);
      }
    }
    return;
  }
  const bool rim = 2 * radius >= RimFrom;
  const uint32_t edge = Darker(colour);
  for (long y = static_cast<long>(std::floor(row - radius)); y <= static_cast<long>(std::ceil(row + radius)); ++y) {
    for (long x = static_cast<long>(std::floor(column - radius)); x <= static_cast<long>(std::ceil(column + radius));
         ++x) {
      // The pixel's centre inside the circle.
      const double r = std::hypot(x + 0.5 - column, y + 0.5 - row);
      if (r > radius) continue;
      Put(p, wrap(x), wrap(y), rim && r > radius - 1.5 ? edge : colour);
    }
  }
}

// The key's wheel about (cx, cy): the colour of each phase at its angle (counterclockwise
// from the right, as in the room), with the phases 0 and pi named.
void Wheel(RgbPicture& p, int cx, int cy) {
  for (int y = -WheelOuter; y <= WheelOuter; ++y) {
    for (int x = -WheelOuter; x <= WheelOuter; ++x) {
      const double r = std::hypot(x, y);
      if (r < WheelInner || r > WheelOuter) continue;
      Put(p, cx + x, cy + y, PhaseColour(std::atan2(-y, x)));
    }
  }
  Text(p, cx + WheelOuter + 4, cy - 4 * TextScale, "0", Ink);
  Text(p, cx - WheelOuter - 4 - 2 * 8 * TextScale, cy - 4 * TextScale, "pi", Ink);
}

}  // namespace

uint32_t RgbPicture::At(int x, int y) const {
  const uint8_t* at = &Rgb[(static_cast<size_t>(y) * Width + x) * 3];
  return (uint32_t{at[0]} << 16) | (uint32_t{at[1]} << 8) | at[2];
}

uint32_t PhaseColour(double phase) {
  // The hue in sixths of the circle: red, yellow, green, cyan, blue, magenta.
  double h = std::fmod(phase / (2 * Pi), 1.0);
  if (h < 0) h += 1.0;
  h *= 6;
  const int sector = std::min(static_cast<int>(h), 5);
  const double f = h - sector;
  const auto level = [](double v) { return static_cast<uint32_t>(std::lround(255 * v)); };
  const uint32_t rise = level(f), fall = level(1 - f);
  uint32_t r = 0, g = 0, b = 0;
  switch (sector) {
    case 0: r = 255, g = rise; break;
    case 1: r = fall, g = 255; break;
    case 2: g = 255, b = rise; break;
    case 3: g = fall, b = 255; break;
    case 4: r = rise, b = 255; break;
    default: r = 255, b = fall; break;
  }
  return (r << 16) | (g << 8) | b;
}

int SnapshotRoomPixels(double side) {
  return static_cast<int>(std::clamp(std::lround(24 * side), 480L, 1024L));
}

void SnapshotPlace(double side, int pixels, double x, double y, double& column, double& row) {
  const double scale = pixels / side;  // pixels a unit of length
  column = x * scale;
  row = (side - y) * scale;
}

RgbPicture PhaseSnapshot(const DiscStart& discs, const std::vector<std::complex<double>>& psi6,
                         const std::string& caption) {
  const int room = SnapshotRoomPixels(discs.Side);
  RgbPicture p;
  p.Width = room + KeyWidth;
  p.Height = std::max(room, 12 * Line + 2 * WheelOuter);
  p.Rgb.assign(static_cast<size_t>(p.Width) * p.Height * 3, 0xFF);
  const double radius = 0.5 * discs.Diameter * room / discs.Side;
  for (size_t i = 0; i < discs.X.size(); ++i) {
    const std::complex<double> psi = i < psi6.size() ? psi6[i] : 0.0;
    const uint32_t colour = psi == 0.0 ? NoPhaseColour : PhaseColour(std::arg(psi));
    double column, row;
    SnapshotPlace(discs.Side, room, discs.X[i], discs.Y[i], column, row);
    Disc(p, room, column, row, radius, colour);
  }
  // The key: a line between it and the room, the figures, the wheel.
  for (int y = 0; y < p.Height; ++y) Put(p, room, y, Ink);
  const int left = room + 16;
  const int n = static_cast<int>(discs.X.size());
  char line[64];
  int y = Line;
  std::snprintf(line, sizeof line, "N = %d", n);
  Text(p, left, y, line, Ink);
  std::snprintf(line, sizeof line, "eta = %.4f", PackingFraction(n, discs.Diameter, discs.Side));
  Text(p, left, y += Line, line, Ink);
  std::snprintf(line, sizeof line, "|psi6| = %.3f", std::abs(MeanBondOrder(psi6)));
  Text(p, left, y += Line, line, Ink);
  Text(p, left, y += Line, caption, Ink);
  const int wheelY = (y += 2 * Line) + WheelOuter;
  Wheel(p, room + KeyWidth / 2, wheelY);
  y = wheelY + WheelOuter + Line;
  Text(p, left, y, "hue: arg psi6", Ink);
  Text(p, left, y += Line, "= 6 x the angle", Ink);
  Text(p, left, y += Line, "  of the bonds", Ink);
  return p;
}
