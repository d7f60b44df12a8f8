// Whether two saved states of the lab's runs and exact engine are the same to the last bit,
// and a run with its checkpoints kept: for the tests of checkpoints, in memory and through
// the file.
#pragma once

#include <cstdint>
#include <cstring>

#include <memory>
#include <string>
#include <vector>

#include "core/lab/configuration.h"
#include "core/lab/engine_state.h"
#include "core/lab/eos.h"

namespace labstate {

/// The same reals bit for bit (-0 is not 0), empty lists too.
inline bool SameReals(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

/// The same named lists of a saved run, in the same order; the item named `unchecked` (the
/// wall clock's) only by its name and length.
inline bool SameItems(const std::vector<SavedItem>& a, const std::vector<SavedItem>& b,
                      const std::string& unchecked = "") {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k) {
    const SavedItem &x = a[k], &y = b[k];
    if (x.Name != y.Name || x.Count != y.Count || x.Counts != y.Counts || x.Reals.size() != y.Reals.size()) return false;
    if (x.Name != unchecked && !SameReals(x.Reals, y.Reals)) return false;
  }
  return true;
}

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

/// A short point: n discs at packing fraction eta, c collisions measured after `settle` per
/// disc of equilibration, the other settings their defaults.
inline EosSettings ShortPoint(int n, double eta, int64_t c, double settle) {
  EosSettings s;
  s.Discs = n;
  s.Packing = eta;
  s.Collisions = c;
  s.EquilibrationPerDisc = settle;
  return s;
}

/// A run of the exact model with every checkpoint it wrote kept, in the order written.
struct KeptRun {
  EosResult Result;
  std::vector<std::shared_ptr<const LabConfiguration>> Checkpoints;
};

/// Runs `s` with the exact model (its own Checkpoint replaced) and keeps what it wrote.
inline KeptRun RunKeepingCheckpoints(EosSettings s) {
  KeptRun out;
  s.Checkpoint = [&out](const LabConfiguration& c) {
    out.Checkpoints.push_back(std::make_shared<const LabConfiguration>(c));
  };
  out.Result = RunEosPoint(LabModel::Exact, s, {});
  return out;
}

}  // namespace labstate
