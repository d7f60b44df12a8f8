// Test support: discs of the lab placed by hand, for the tests of what a configuration shows.
#pragma once

#include <utility>
#include <vector>

#include "core/lab/event_discs.h"

namespace harness {

/// Discs of diameter 1 at rest with their centres at `at` in a room of side `side`.
inline DiscStart Points(double side, const std::vector<std::pair<double, double>>& at) {
  DiscStart s;
  s.Side = side;
  s.Diameter = 1.0;
  for (const auto& [x, y] : at) {
    s.X.push_back(x);
    s.Y.push_back(y);
    s.Vx.push_back(0);
    s.Vy.push_back(0);
  }
  return s;
}

}  // namespace harness
