// Arithmetic of one pair of hard discs, shared by the lab's exact engines so that both
// predict and collide in exactly the same way.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

/// c ? a : b without a branch, for conditions that are coin tosses to the processor (a
/// mispredicted branch costs more than computing both sides).
inline double Select(bool c, double a, double b) {
  uint64_t ia, ib;
  std::memcpy(&ia, &a, sizeof ia);
  std::memcpy(&ib, &b, sizeof ib);
  const uint64_t mask = 0 - static_cast<uint64_t>(c);
  const uint64_t r = (ia & mask) | (ib & ~mask);
  double out;
  std::memcpy(&out, &r, sizeof out);
  return out;
}

/// The difference delta of two coordinates in a periodic room of side L, taken to the
/// nearest image: in [-L/2, L/2] for a delta in (-L, L).
inline double NearestImage(double delta, double side) {
  if (delta > 0.5 * side) return delta - side;
  if (delta < -0.5 * side) return delta + side;
  return delta;
}

/// Time until two discs touch (centre distance d, dsq = d^2), given their relative position
/// (dx, dy) = r_i - r_j and relative velocity (dvx, dvy) = v_i - v_j: the earlier root of
/// |r + v t| = d, only for a pair that is approaching (r.v < 0) and whose root is real;
/// infinity otherwise. A pair that rounding has left a hair inside contact gets 0. The root
/// (-b - sqrt(disc)) / v^2 is written as (r^2 - d^2) / (-b + sqrt(disc)), which has no
/// cancellation when the discs are nearly in contact.
inline double ContactTime(double dx, double dy, double dvx, double dvy, double dsq) {
  // Worked out without branches: whether a pair approaches or not is a coin toss, and a
  // mispredicted branch costs more than the square root and the division.
  const double b = dx * dvx + dy * dvy;
  const double vsq = dvx * dvx + dvy * dvy;
  const double gap = dx * dx + dy * dy - dsq;
  const double disc = b * b - vsq * gap;
  const double root = std::sqrt(Select(disc > 0.0, disc, 0.0));
  const double t = gap / (root - b);
  const bool meets = (b < 0.0) & (disc >= 0.0);
  return Select(meets, Select(t > 0.0, t, 0.0), std::numeric_limits<double>::infinity());
}

/// Elastic collision of two discs of equal mass at relative position (dx, dy) = r_i - r_j:
/// each velocity changes along the line of centres by the relative velocity's component on
/// it. Dividing by the actual |r|^2 (not d^2) keeps the kinetic energy up to rounding even a
/// hair off contact. Returns the pair virial r_ij . dv_i (= d |dv_i| at contact), or 0 and no
/// change when the pair is not approaching.
inline double Collide(double dx, double dy, double& vxi, double& vyi, double& vxj, double& vyj) {
  const double dot = dx * (vxi - vxj) + dy * (vyi - vyj);
  if (!(dot < 0.0)) return 0.0;
  const double f = dot / (dx * dx + dy * dy);
  vxi -= f * dx;
  vyi -= f * dy;
  vxj += f * dx;
  vyj += f * dy;
  return -dot;
}
