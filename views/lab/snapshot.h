// A snapshot of a configuration of the lab, as papers on hard discs show hexatic order: the
// periodic room drawn to scale, each disc in the colour of the phase of its local
// bond-orientational order psi6 (the orientation of the lattice around it, times six), with a
// key of the colours (a wheel of phases) and the configuration's N, eta and |Psi6| beside it.
// Drawn in RGB, as the 16 colours of the screen cannot show a wheel of phases.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <vector>

#include "core/lab/event_discs.h"

/// A picture of width x height pixels, three bytes (red, green, blue) a pixel, row by row
/// from the top.
struct RgbPicture {
  int Width = 0, Height = 0;  ///< [pixels]
  std::vector<uint8_t> Rgb;
  /// The colour at (x, y) as 0xRRGGBB.
  uint32_t At(int x, int y) const;
};

/// The colour of a phase of psi6 on the snapshot's wheel, as 0xRRGGBB: the hue runs once
/// round the colour circle as the phase goes from 0 (red) through 2 pi / 3 (green) and
/// 4 pi / 3 (blue), at full saturation and brightness. Any real phase (taken modulo 2 pi).
uint32_t PhaseColour(double phase);

/// The colour of a disc without neighbours (psi6 = 0, no phase), 0xRRGGBB.
inline constexpr uint32_t NoPhaseColour = 0x808080;

/// Side of the room's square in the snapshot [pixels] for a room of `side` diameters: 24
/// pixels a diameter, but at least 480 pixels and at most 1024, so that a million discs
/// (1000 diameters across) are about a pixel each.
int SnapshotRoomPixels(double side);

/// Where the room's square of `pixels` pixels a side puts a point of the room (x, y) [length]
/// (y up, as in the room; x, y in [0, L)): its column and row, in pixels from the picture's
/// top left corner, as reals (the pixel is their whole part).
void SnapshotPlace(double side, int pixels, double x, double y, double& column, double& row);

/// The snapshot of `discs` with `psi6` the local psi6 of each disc (LocalBondOrder, fold 6):
/// the room's square (SnapshotRoomPixels) on the left, y up, every disc a filled circle to
/// scale in PhaseColour(arg psi6) with a darker rim when it is 8 pixels across or more, or,
/// when it is smaller than a pixel and a half, the one to four pixels its square touches (so
/// that a million discs fill the room without gaps); a disc cut by an edge of the room
/// is drawn on both sides. On the right the key: N, eta, |Psi6| (the mean of psi6) and
/// `caption` (e.g. the seed), and the wheel of PhaseColour.
RgbPicture PhaseSnapshot(const DiscStart& discs, const std::vector<std::complex<double>>& psi6,
                         const std::string& caption);
