#include "core/lab/live_gas.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "core/lab/eos.h"
#include "core/lab/observables.h"
#include "core/lab/starts.h"
#include "core/lab/stats.h"

namespace {

constexpr double kDiameter = 1.0;  // the lab measures lengths in diameters
constexpr int kMostDiscs = 1000000;
constexpr double kHighestPacking = 0.76;
// The closest pair may come this much nearer than contact allows by the rounding of the
// scaled centres; the compression leaves it this far apart, relative to d.
constexpr double kContactMargin = 1e-9;

// x brought into [0, L) after a flight or a scaling that may have taken it a little out.
double IntoRoom(double x, double side) {
  if (x >= side) x -= side;
  if (x < 0) x += side;
  return (x >= 0 && x < side) ? x : 0.0;
}

}  // namespace

const char* LiveRefusal(const LiveSettings& s) {
  if (s.Discs < FewestDiscs || s.Discs > kMostDiscs) return "from 3 to 1,000,000 discs";
  if (!(s.Packing > 0.0) || s.Packing > kHighestPacking) return "the packing fraction must lie in (0, 0.76]";
  const double side = SideForPacking(s.Discs, kDiameter, s.Packing);
  if (!(side >= EventDiscs::SmallestSide(kDiameter))) return "the room would be narrower than three diameters";
  if (!(side <= EventDiscs::LargestSide(kDiameter))) return "the room would be wider than 2048 diameters";
  if (!(s.SettlePerDisc >= 0) || !(s.BlockPerDisc > 0)) return "settling and blocks need positive lengths";
  return nullptr;
}

LiveGas::LiveGas(const LiveSettings& settings) : settings_(settings) {
  const int n = settings.Discs;
  const double eta = settings.Packing;
  blockLength_ = std::max<int64_t>(1, std::llround(settings.BlockPerDisc * n / 2.0));
  DiscStart start;
  bool placed = settings.Triangular && TriangularStart(n, eta, kDiameter, settings.Seed, start);
  // The square lattice, as the command-line lab starts, wherever it holds the discs.
  if (!placed) placed = eta < LatticePackingLimit(n) && LatticeStart(n, eta, kDiameter, settings.Seed, start);
  if (!placed) {
    // Denser than the lattice holds: start at the most it holds, in a room of at least
    // three diameters, and compress.
    const double fit = std::min(0.95 * std::min(LatticePackingLimit(n), 0.75),
                                PackingFraction(n, kDiameter, 1.01 * EventDiscs::SmallestSide(kDiameter)));
    LatticeStart(n, fit, kDiameter, settings.Seed, start);
  }
  Rebuild(start);
  kineticSet_ = kinetic0_;
  // A compression by steps, the gas running for about half a collision per disc between
  // them (for a time, not up to a collision, whose pair would be left in contact).
  for (int round = 0; round < 100000 && Packing() < eta * (1 - 1e-12); ++round) {
    Run(0.5 / EnskogCollisionRate(Packing(), Temperature(), kDiameter), std::numeric_limits<int64_t>::max());
    CompressToward(eta, 0.01);
  }
  collisions_ = 0;
  RestartMeasurement(std::llround(settings.SettlePerDisc * n / 2.0));
}

LiveGas::~LiveGas() = default;

void LiveGas::Rebuild(const DiscStart& discs) {
  engine_ = std::make_unique<EventDiscs>(discs);
  base_ += tau_;
  tau_ = 0;
  kinetic0_ = engine_->KineticEnergy();
}

void LiveGas::RestartMeasurement(int64_t settle) {
  settleLeft_ = settle;
  measured_ = 0;
  sum_ = blockSum_ = 0;
  time0_ = blockTime0_ = tau_;
  blocks_.clear();
}

int64_t LiveGas::Run(double time, int64_t most) {
  const double until = tau_ + time;
  int64_t done = 0;
  DiscCollision c;
  while (done < most) {
    if (!engine_->NextCollision(c, until)) {
      // Nothing more before `until`: the discs fly on to it (or, with no event left at all
      // and no limit, the clock stays).
      if (std::isfinite(until)) tau_ = until;
      return done;
    }
    ++done;
    ++collisions_;
    tau_ = c.Time;
    if (settleLeft_ > 0) {
      // Measuring starts at the last settling collision, as the command-line lab's does at
      // the end of its equilibration.
      if (--settleLeft_ == 0) time0_ = blockTime0_ = c.Time;
      continue;
    }
    ++measured_;
    sum_ += c.Virial;
    blockSum_ += c.Virial;
    if (measured_ % blockLength_ == 0) {
      blocks_.push_back(CompressibilityFactor(blockSum_, kinetic0_ * c.Time - kinetic0_ * blockTime0_, Count()));
      blockSum_ = 0;
      blockTime0_ = c.Time;
    }
  }
  return done;
}

int LiveGas::Count() const { return engine_->Count(); }
double LiveGas::Side() const { return engine_->Side(); }
double LiveGas::Packing() const { return PackingFraction(Count(), kDiameter, Side()); }

void LiveGas::Position(int i, double& x, double& y) const {
  engine_->Position(i, x, y);
  const double flight = tau_ - engine_->Time();
  x = IntoRoom(x + engine_->Vx(i) * flight, Side());
  y = IntoRoom(y + engine_->Vy(i) * flight, Side());
}

double LiveGas::Vx(int i) const { return engine_->Vx(i); }
double LiveGas::Vy(int i) const { return engine_->Vy(i); }

DiscStart LiveGas::Now() const {
  DiscStart s;
  s.Side = Side();
  s.Diameter = kDiameter;
  const int n = Count();
  s.X.resize(n);
  s.Y.resize(n);
  s.Vx.resize(n);
  s.Vy.resize(n);
  for (int i = 0; i < n; ++i) {
    Position(i, s.X[i], s.Y[i]);
    s.Vx[i] = Vx(i);
    s.Vy[i] = Vy(i);
  }
  return s;
}

double LiveGas::KineticEnergy() const { return engine_->KineticEnergy(); }
double LiveGas::Temperature() const { return ::Temperature(KineticEnergy(), Count()); }
double LiveGas::EnergyDrift() const { return (KineticEnergy() - kineticSet_) / kineticSet_; }

double LiveGas::SmallestSeparation() const {
  // Every pair closer than 1.5 d at the clock, through the nearest image.
  double closest = std::numeric_limits<double>::infinity();
  const DiscStart now = Now();
  ForEachPairWithin(now, std::min(1.5 * kDiameter, 0.5 * now.Side), [&](int, int, double dx, double dy) {
    closest = std::min(closest, std::sqrt(dx * dx + dy * dy));
  });
  return closest;
}

void LiveGas::ScaleSpeeds(double factor) {
  DiscStart s = Now();
  for (size_t i = 0; i < s.Vx.size(); ++i) {
    s.Vx[i] *= factor;
    s.Vy[i] *= factor;
  }
  Rebuild(s);
  kineticSet_ = kinetic0_;
  RestartMeasurement(0);
}

double LiveGas::CompressToward(double eta, double mostStep) {
  const int n = Count();
  const double side = Side();
  const double target = std::clamp(SideForPacking(n, kDiameter, eta), EventDiscs::SmallestSide(kDiameter),
                                   EventDiscs::LargestSide(kDiameter));
  if (target == side) return Packing();
  DiscStart s = Now();
  double scale = std::max(target / side, 1.0 - mostStep);
  if (target > side) {
    scale = std::min(target / side, 1.0 + mostStep);
  } else {
    // Pairs closer than d / scale would overlap after the scaling.
    const double range = std::min(kDiameter / scale, 0.5 * side);
    double closest = std::numeric_limits<double>::infinity();  // none that near: no limit
    ForEachPairWithin(s, range, [&](int, int, double dx, double dy) {
      closest = std::min(closest, std::sqrt(dx * dx + dy * dy));
    });
    scale = std::max(scale, kDiameter * (1 + kContactMargin) / closest);
    if (!(scale < 1.0)) return Packing();  // a pair in contact: run on first
  }
  // The room exactly as asked once it is reached, so the packing fraction reads as set.
  s.Side = scale == target / side ? target : side * scale;
  for (int i = 0; i < n; ++i) {
    s.X[i] = IntoRoom(s.X[i] * scale, s.Side);
    s.Y[i] = IntoRoom(s.Y[i] * scale, s.Side);
  }
  Rebuild(s);
  RestartMeasurement(std::llround(settings_.SettlePerDisc * n / 2.0));
  return Packing();
}

double LiveGas::MeasuredTime() const { return settleLeft_ > 0 ? 0.0 : tau_ - time0_; }

double LiveGas::Z() const {
  if (settleLeft_ > 0 || measured_ == 0) return 0.0;
  return CompressibilityFactor(sum_, kinetic0_ * tau_ - kinetic0_ * time0_, Count());
}

double LiveGas::ZError() const { return MeanOfBlocks(blocks_).Error; }

double LiveGas::CollisionRate() const {
  const double t = MeasuredTime();
  return t > 0 ? 2.0 * measured_ / (Count() * t) : 0.0;
}
