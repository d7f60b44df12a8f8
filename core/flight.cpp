#include "core/flight.h"

#include "core/sim_state.h"

void AdvanceMolecule(int i, double t) {
  SimStateRecord& s = SimState;
  s.X[i] = s.X[i] + s.Vx[i] * t;
  s.Y[i] = s.Y[i] + s.Vy[i] * t;
  WrapPosition(s.X[i], s.Y[i], i);
}

void WrapPosition(double x, double y, int i) {
  SimStateRecord& s = SimState;
  const double L = s.RoomSize;
  const double d = s.Diameter;
  // All four tests use the arguments, so each coordinate moves at most one period per call.
  if (x > L + d / 2.0) s.X[i] = x - (L + d);
  if (x < 0 - d / 2.0) s.X[i] = x + (L + d);
  if (y > L + d / 2.0) s.Y[i] = y - (L + d);
  if (y < 0 - d / 2.0) s.Y[i] = y + (L + d);
}

void AdvanceAllMolecules(double t, VectorLevel level) {
  SimStateRecord& s = SimState;
  const int done = KernelsAt(level).advance(s, t);
  for (int i = done + 1; i <= s.NumMolecules; ++i) AdvanceMolecule(i, t);
}
