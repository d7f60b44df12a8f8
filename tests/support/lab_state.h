// Whether two saved states of the lab's exact engine are the same to the last bit: for the
// tests of checkpoints, in memory and through the file.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/lab/engine_state.h"

namespace labstate {

/// Every field of the engine and of each disc equal, the reals bit for bit.
inline bool SameEngine(const EngineState& e, const EngineState& f) {
  const auto same = [](const void* x, const void* y, size_t bytes) { return std::memcmp(x, y, bytes) == 0; };
  if (!same(&e.Now, &f.Now, sizeof e.Now) || !same(&e.Origin, &f.Origin, sizeof e.Origin) ||
      !same(&e.Side, &f.Side, sizeof e.Side) || e.Collisions != f.Collisions || e.Events != f.Events ||
      e.NextUpkeep != f.NextUpkeep || e.Discs.size() != f.Discs.size()) {
    return false;
  }
  for (size_t k = 0; k < e.Discs.size(); ++k) {
    const EngineDisc &x = e.Discs[k], &y = f.Discs[k];
    const double rx[] = {x.X, x.Y, x.Vx, x.Vy, x.T, x.Event, x.KeptTime};
    const double ry[] = {y.X, y.Y, y.Vx, y.Vy, y.T, y.Event, y.KeptTime};
    const int64_t cx[] = {x.Id, x.Changes, x.Partner, x.PartnerChanges, x.Cx, x.Cy, x.Place, x.KeptPartner, x.KeptChanges};
    const int64_t cy[] = {y.Id, y.Changes, y.Partner, y.PartnerChanges, y.Cx, y.Cy, y.Place, y.KeptPartner, y.KeptChanges};
    if (!same(rx, ry, sizeof rx) || !same(cx, cy, sizeof cx)) return false;
  }
  return true;
}

}  // namespace labstate
