// Trunc and Round of a picture coordinate, as the views compute them.
#pragma once

/// Keeps a coordinate within the graphics library's 16-bit range, so a molecule far outside
/// the room or a sample a data file made extreme cannot overflow the conversion; towards zero.
inline int TruncCoord(double v) {
  if (!(v > -32768.0)) return -32768;  // also not-a-number
  if (!(v < 32767.0)) return 32767;
  return static_cast<int>(v);
}

/// Nearest whole coordinate, halves away from zero, within the 16-bit range. Written out
/// rather than calling lround: the animation rounds twice per disc.
inline int RoundCoord(double v) {
  if (!(v > -32768.0)) return -32768;  // also not-a-number
  if (!(v < 32767.0)) return 32767;
  const int whole = static_cast<int>(v);  // towards zero
  const double fraction = v - whole;      // exact at these magnitudes
  // Without branches: the fraction of a disc position is as good as random.
  return whole + static_cast<int>(fraction >= 0.5) - static_cast<int>(fraction <= -0.5);
}
