/*
 * Carries discs in a periodic square from one collision to the next, testing every pair afresh on
 * each call instead of keeping predictions. The earliest contact sets how far all discs and the
 * clock advance before Collide handles the pair.
 */
#include "core/rescan_discs.h"

#include <cmath>
#include <limits>

#include "core/disc_pair.h"

RescanDiscs::RescanDiscs(const DiscStart& start)
    : side_(start.Side),
      diameterSq_(start.Diameter * start.Diameter),
      x_(start.X),
      y_(start.Y),
      vx_(start.Vx),
      vy_(start.Vy) {}

double RescanDiscs::Nearest(double delta) const {
  // On a side of 10 a difference of 7 becomes -3, the offset to the nearer periodic image.
  if (delta > 0.5 * side_) return delta - side_;
  if (delta < -0.5 * side_) return delta + side_;
  return delta;
}

bool RescanDiscs::NextCollision(DiscCollision& collision) {
  const int n = Count();
  double earliest = std::numeric_limits<double>::infinity();
  int first = -1, second = -1;
  for (int i = 0; i < n - 1; ++i) {
    for (int j = i + 1; j < n; ++j) {
      const double t = ContactTime(Nearest(x_[i] - x_[j]), Nearest(y_[i] - y_[j]),
                                   vx_[i] - vx_[j], vy_[i] - vy_[j], diameterSq_);
      // Strict, so equal times keep the pair met first and an infinite or NaN time never wins;
      // without a winner the call returns false and nothing has moved.
      if (t < earliest) {
        earliest = t;
        first = i;
        second = j;
      }
    }
  }
  if (first < 0) return false;
  now_ += earliest;
  for (int i = 0; i < n; ++i) {
    x_[i] += vx_[i] * earliest;
    y_[i] += vy_[i] * earliest;
    if (x_[i] >= side_) x_[i] -= side_;
    if (x_[i] < 0.0) x_[i] += side_;
    if (y_[i] >= side_) y_[i] -= side_;
    if (y_[i] < 0.0) y_[i] += side_;
  }
  const double dx = Nearest(x_[first] - x_[second]);
  const double dy = Nearest(y_[first] - y_[second]);
  collision.I = first;
  collision.J = second;
  collision.Time = now_;
  collision.Virial = Collide(dx, dy, vx_[first], vy_[first], vx_[second], vy_[second]);
  collision.Separation = std::sqrt(dx * dx + dy * dy);
  return true;
}

double RescanDiscs::KineticEnergy() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += 0.5 * (vx_[i] * vx_[i] + vy_[i] * vy_[i]);
  return sum;
}
