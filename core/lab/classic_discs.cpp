/*
 * Drives the classroom step from one collision to the next and keeps the measurements beside it.
 * The constructor fills SimState, Next runs the steps, and Examine, called between the impulse and
 * the flight, compares the velocities with the copies of the step before to learn what the
 * collision did. Centres and velocities live in SimState alone, so the reading methods give the
 * state as the last step left it.
 */
#include "core/lab/classic_discs.h"

#include <cmath>
#include <limits>

#include "core/scenario.h"
#include "core/sim_state.h"
#include "core/step.h"

ClassicDiscs::ClassicDiscs(const DiscStart& start) : n_(static_cast<int>(start.X.size())) {
  const double density = n_ / (start.Side * start.Side);
  SetUpRoom(static_cast<int16_t>(n_), density, start.Diameter, MaxSamples * 100 + 99);
  ResetExperiment();
  SimState.StepTimeMax = 0.01;  // the program's own step time at start
  // 0-based storage: entry k of the lab's start is molecule k + 1.
  double* x = SimState.X.Data();
  double* y = SimState.Y.Data();
  double* vx = SimState.Vx.Data();
  double* vy = SimState.Vy.Data();
  for (int k = 0; k < n_; ++k) {
    x[k] = start.X[k];
    y[k] = start.Y[k];
    vx[k] = start.Vx[k];
    vy[k] = start.Vy[k];
    SimState.Vx0.Data()[k] = vx[k];
    SimState.Vy0.Data()[k] = vy[k];
  }
  // Examine finds a colliding pair by its difference from these copies, and only adds changes to
  // kinetic_, so both must start from the velocities just stored.
  seenVx_.assign(vx, vx + n_);
  seenVy_.assign(vy, vy + n_);
  kinetic_ = Kinetic();
}

// The limit is tested only before a step and the flight is not shortened to it, so the time can
// end beyond the limit. On false, virial and separation are left untouched.
bool ClassicDiscs::Next(double limit, double& virial, double& separation) {
  while (time_ < limit) {
    const int32_t before = SimState.CollisionCount;
    BeginStep();
    const bool collided = SimState.CollisionCount != before;
    // Must come before the flight: the centres are still those at which the impulse acted.
    if (collided) Examine(virial, separation);
    const double flight = SimState.MinCollTime;
    for (int i = 1; i <= n_; ++i) AdvanceMolecule(i, flight);
    FinishStep();
    time_ += flight;
    // Velocities are constant in free flight, so this product is the exact integral but for
    // rounding. kinetic_ already includes this step's collision.
    integral_ += kinetic_ * flight;
    ++steps_;
    if (collided) {
      ++collisions_;
      return true;
    }
  }
  return false;
}

double ClassicDiscs::Side() const { return SimState.RoomSize; }

// Sums afresh with unit mass, independently of the running kinetic_ that Next integrates.
double ClassicDiscs::Kinetic() const {
  const double* vx = SimState.Vx.Data();
  const double* vy = SimState.Vy.Data();
  double sum = 0;
  for (int k = 0; k < n_; ++k) sum += 0.5 * (vx[k] * vx[k] + vy[k] * vy[k]);
  return sum;
}

void ClassicDiscs::Momentum(double& px, double& py) const {
  px = py = 0;
  for (int k = 0; k < n_; ++k) {
    px += SimState.Vx.Data()[k];
    py += SimState.Vy.Data()[k];
  }
}

double ClassicDiscs::Smallest() const {
  const double* x = SimState.X.Data();
  const double* y = SimState.Y.Data();
  // Stays infinite when there are fewer than two discs.
  double smallest = std::numeric_limits<double>::infinity();
  for (int a = 0; a < n_; ++a) {
    for (int b = a + 1; b < n_; ++b) {
      const double dx = x[a] - x[b], dy = y[a] - y[b];
      smallest = std::fmin(smallest, std::sqrt(dx * dx + dy * dy));
    }
  }
  return smallest;
}

void ClassicDiscs::AddSpeeds(SpeedTest& test) const {
  const double kinetic = Kinetic();
  for (int k = 0; k < n_; ++k) {
    const double vx = SimState.Vx.Data()[k], vy = SimState.Vy.Data()[k];
    test.Add(std::sqrt(vx * vx + vy * vy), kinetic);
  }
}

double ClassicDiscs::X(int k) const { return SimState.X.Data()[k]; }
double ClassicDiscs::Y(int k) const { return SimState.Y.Data()[k]; }
double ClassicDiscs::Vx(int k) const { return SimState.Vx.Data()[k]; }
double ClassicDiscs::Vy(int k) const { return SimState.Vy.Data()[k]; }

void ClassicDiscs::Examine(double& virial, double& separation) {
  const double* x = SimState.X.Data();
  const double* y = SimState.Y.Data();
  const double* vx = SimState.Vx.Data();
  const double* vy = SimState.Vy.Data();
  int changed[2] = {-1, -1};
  int found = 0;
  for (int k = 0; k < n_ && found < 2; ++k) {
    if (vx[k] != seenVx_[k] || vy[k] != seenVy_[k]) changed[found++] = k;
  }
  virial = 0;
  separation = std::numeric_limits<double>::infinity();
  if (found < 2) return;  // an impulse that rounded to nothing
  const int a = changed[0], b = changed[1];
  const double dx = x[a] - x[b], dy = y[a] - y[b];
  // The centre difference and the velocity change both belong to disc a, so a push away from b
  // counts positive: dx = 1 with a change of +2 in Vx gives 2.
  virial = dx * (vx[a] - seenVx_[a]) + dy * (vy[a] - seenVy_[a]);
  separation = std::sqrt(dx * dx + dy * dy);
  for (int k : {a, b}) {
    // Only the pair's energy is exchanged, new for old, which avoids a sum over every disc. The
    // old velocities are needed here, so the copies are refreshed afterwards.
    kinetic_ += 0.5 * (vx[k] * vx[k] + vy[k] * vy[k]) -
                0.5 * (seenVx_[k] * seenVx_[k] + seenVy_[k] * seenVy_[k]);
    seenVx_[k] = vx[k];
    seenVy_[k] = vy[k];
  }
}
