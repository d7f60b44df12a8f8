#include "core/lab/rescan_discs.h"

#include <cmath>
#include <limits>

#include "core/lab/internal/disc_pair.h"

RescanDiscs::RescanDiscs(const DiscStart& start)
    : side_(start.Side),
      diameterSq_(start.Diameter * start.Diameter),
      x_(start.X),
      y_(start.Y),
      vx_(start.Vx),
      vy_(start.Vy) {}

void RescanDiscs::Fly(double t) {
  now_ += t;
  for (int i = 0; i < Count(); ++i) {
    x_[i] += vx_[i] * t;
    y_[i] += vy_[i] * t;
    if (x_[i] >= side_) x_[i] -= side_;
    if (x_[i] < 0.0) x_[i] += side_;
    if (y_[i] >= side_) y_[i] -= side_;
    if (y_[i] < 0.0) y_[i] += side_;
  }
}

bool RescanDiscs::NextCollision(DiscCollision& collision) {
  const int n = Count();
  for (;;) {
    double earliest = std::numeric_limits<double>::infinity();
    int first = -1, second = -1;
    double fastest = 0;
    for (int i = 0; i < n; ++i) {
      fastest = std::fmax(fastest, std::sqrt(vx_[i] * vx_[i] + vy_[i] * vy_[i]));
    }
    if (fastest == 0) return false;
    for (int i = 0; i < n - 1; ++i) {
      for (int j = i + 1; j < n; ++j) {
        const double t = ContactTime(NearestImage(x_[i] - x_[j], side_),
                                     NearestImage(y_[i] - y_[j], side_), vx_[i] - vx_[j],
                                     vy_[i] - vy_[j], diameterSq_);
        if (t < earliest) {
          earliest = t;
          first = i;
          second = j;
        }
      }
    }
    // The nearest image of a pair is the one that can touch only while neither disc has gone
    // far: another image lies at least L/2 away, so reaching it takes a relative flight of
    // L/2 - d. Beyond that horizon the discs fly on and every pair is looked at again.
    const double horizon = (0.5 * side_ - std::sqrt(diameterSq_)) / (2.0 * fastest);
    if (earliest > horizon) {
      Fly(horizon);
      continue;
    }
    Fly(earliest);
    const double dx = NearestImage(x_[first] - x_[second], side_);
    const double dy = NearestImage(y_[first] - y_[second], side_);
    collision.I = first;
    collision.J = second;
    collision.Time = now_;
    collision.Virial = Collide(dx, dy, vx_[first], vy_[first], vx_[second], vy_[second]);
    collision.Separation = std::sqrt(dx * dx + dy * dy);
    return true;
  }
}

double RescanDiscs::KineticEnergy() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += 0.5 * (vx_[i] * vx_[i] + vy_[i] * vy_[i]);
  return sum;
}
