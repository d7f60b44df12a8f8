#include "core/lab/eos.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/lab/classic_discs.h"
#include "core/lab/event_discs.h"
#include "core/lab/stats.h"
#include "core/sim_state.h"

namespace {

constexpr double Diameter = 1.0;  // the lab measures lengths in diameters
constexpr double Never = std::numeric_limits<double>::infinity();

// Collisions per disc between two speed samples. The chi-square test wants independent
// speeds: at two collisions per disc the p-values of repeated seeded runs pile up below 0.05
// (a disc that has not collided since the last sample repeats its speed, and one that has
// collided once still remembers it); at ten they spread evenly over (0, 1).
constexpr int SampleSpacing = 10;

// Collision rate per disc of the exact motion at packing fraction eta, from Henderson's Z:
// each collision gives a disc |dv| = v_n, whose flux-weighted mean is sqrt(pi kT / m), so
// Z - 1 = rate d sqrt(pi m / kT) / 4 (m = kT = d = 1 in the lab), which is Enskog's rate. The
// classic model flies the time the exact model needs for its collisions at this rate.
double CollisionRate(double eta) { return EnskogCollisionRate(eta, 1.0, Diameter); }

// What the measurement needs of a model.
class Dynamics {
 public:
  virtual ~Dynamics() = default;
  /// Runs to the next collision (true) or, with no collision before it, to about time
  /// `limit` (false).
  virtual bool Next(double limit, double& virial, double& separation) = 0;
  /// Integral of the kinetic energy over the time flown so far [energy x time].
  virtual double KineticIntegral() const = 0;
  virtual double Time() const = 0;        ///< time flown [time]
  virtual double Kinetic() const = 0;     ///< kinetic energy now [energy]
  virtual void Momentum(double& px, double& py) const = 0;
  /// Smallest centre distance of any pair now, as the model sees its room [length].
  virtual double Smallest() const = 0;
  /// Adds the speed of every disc, tested at kT = K / N of this moment.
  virtual void AddSpeeds(SpeedTest& test) const = 0;
  virtual int64_t Steps() const = 0;
};

class ExactDynamics : public Dynamics {
 public:
  explicit ExactDynamics(const DiscStart& start) : engine_(start) {
    kinetic0_ = engine_.KineticEnergy();
  }
  bool Next(double, double& virial, double& separation) override {
    DiscCollision c;
    if (!engine_.NextCollision(c)) return false;
    virial = c.Virial;
    separation = c.Separation;
    return true;
  }
  // The kinetic energy is a constant of the exact motion (to rounding).
  double KineticIntegral() const override { return kinetic0_ * engine_.Time(); }
  double Time() const override { return engine_.Time(); }
  double Kinetic() const override { return engine_.KineticEnergy(); }
  void Momentum(double& px, double& py) const override { engine_.Momentum(px, py); }
  double Smallest() const override { return engine_.SmallestSeparation(); }
  void AddSpeeds(SpeedTest& test) const override {
    const double kT = engine_.KineticEnergy() / engine_.Count();
    for (int i = 0; i < engine_.Count(); ++i) {
      test.Add(std::sqrt(engine_.Vx(i) * engine_.Vx(i) + engine_.Vy(i) * engine_.Vy(i)), kT);
    }
  }
  int64_t Steps() const override { return engine_.EventsProcessed(); }

 private:
  EventDiscs engine_;
  double kinetic0_ = 0;
};

// The classroom program's step on SimState (core/lab/classic_discs.h).
class ClassicDynamics : public Dynamics {
 public:
  explicit ClassicDynamics(const DiscStart& start) : gas_(start) {}
  bool Next(double limit, double& virial, double& separation) override {
    return gas_.Next(limit, virial, separation);
  }
  double KineticIntegral() const override { return gas_.KineticIntegral(); }
  double Time() const override { return gas_.Time(); }
  double Kinetic() const override { return gas_.Kinetic(); }
  void Momentum(double& px, double& py) const override { gas_.Momentum(px, py); }
  double Smallest() const override { return gas_.Smallest(); }
  void AddSpeeds(SpeedTest& test) const override { gas_.AddSpeeds(test); }
  int64_t Steps() const override { return gas_.Steps(); }

 private:
  ClassicDiscs gas_;
};

}  // namespace

double CompressibilityFactor(double virialSum, double kineticIntegral) {
  return 1.0 + virialSum / (2.0 * kineticIntegral);
}

const char* LabModelName(LabModel model) {
  return model == LabModel::Exact ? "exact" : "classic";
}

const char* EosRefusal(LabModel model, const EosSettings& s) {
  if (s.Discs < 2) return "at least 2 discs are needed";
  if (model == LabModel::Classic && s.Discs > MaxMolecules) {
    return "the classic model holds at most 1000 molecules";
  }
  if (!(s.Packing > 0.0) || s.Packing > 0.75) return "the packing fraction must lie in (0, 0.75]";
  // Before anything is made for the discs: so many, or so sparse a gas, would need more
  // memory than there is.
  if (!(SideForPacking(s.Discs, Diameter, s.Packing) <= EventDiscs::LargestSide(Diameter))) {
    return "the room would be wider than 2048 diameters: fewer discs or a higher packing fraction";
  }
  if (!(s.Packing < LatticePackingLimit(s.Discs))) {
    return "the square lattice cannot hold that many discs at this packing fraction";
  }
  DiscStart start;
  if (!LatticeStart(s.Discs, s.Packing, Diameter, s.Seed, start)) {
    return "the room would be narrower than three diameters";
  }
  if (s.Collisions < 1) return "at least one collision must be measured";
  if (s.EquilibrationPerDisc < 0) return "the equilibration cannot be negative";
  // Far beyond any run that ends (a year at two million a second), and the counts stay
  // exact in 64 bits.
  constexpr double MostCollisions = 1e15;
  if (s.Collisions > MostCollisions || !(s.EquilibrationPerDisc * s.Discs / 2.0 <= MostCollisions)) {
    return "a run of more than 10^15 collisions would never end";
  }
  if (s.Blocks < 2) return "at least two blocks are needed for an error bar";
  return nullptr;
}

EosResult RunEosPoint(LabModel model, const EosSettings& s,
                      const std::function<void(double)>& progress) {
  const auto began = std::chrono::steady_clock::now();
  EosResult r;
  r.Model = model;
  r.Discs = s.Discs;
  r.Packing = s.Packing;

  DiscStart start;
  LatticeStart(s.Discs, s.Packing, Diameter, s.Seed, start);
  std::unique_ptr<Dynamics> dynamics;
  if (model == LabModel::Exact) {
    dynamics = std::make_unique<ExactDynamics>(start);
  } else {
    dynamics = std::make_unique<ClassicDynamics>(start);
  }
  const double kinetic0 = dynamics->Kinetic();
  double px0, py0;
  dynamics->Momentum(px0, py0);

  // The exact model is measured over a number of collisions, the classic one over the time
  // the exact one would take for them: its own collisions are what it is judged by.
  const bool byTime = model == LabModel::Classic;
  const int64_t equilibration = std::llround(s.EquilibrationPerDisc * s.Discs / 2.0);
  const double rate = CollisionRate(s.Packing) * s.Discs / 2.0;  // collisions per time
  const double settleTime = equilibration / rate;
  const double measureTime = s.Collisions / rate;
  const auto fraction = [&](int64_t collisions, double time) {
    return byTime ? time / (settleTime + measureTime)
                  : static_cast<double>(collisions) / (equilibration + s.Collisions);
  };
  double smallest = std::numeric_limits<double>::infinity();
  int64_t done = 0;
  double nextReport = 0.005;
  // One collision, or none before `limit`.
  auto advance = [&](double limit, double& virial) {
    double separation;
    const bool collided = dynamics->Next(limit, virial, separation);
    if (collided) {
      smallest = std::fmin(smallest, separation);
      ++done;
    }
    const double f = fraction(done, dynamics->Time());
    if (progress && f >= nextReport) {
      progress(f);
      nextReport = f + 0.005;
    }
    return collided;
  };

  double virial = 0;
  if (byTime) {
    while (dynamics->Time() < settleTime) advance(settleTime, virial);
  } else {
    for (int64_t c = 0; c < equilibration; ++c) advance(Never, virial);
  }

  // Measuring: the virial sum over blocks of equal length (collisions for the exact model,
  // time for the classic one); the speeds and a check of every pair distance each time
  // every disc has had SampleSpacing collisions on average.
  const int64_t sampleEvery = static_cast<int64_t>(SampleSpacing) * s.Discs / 2;
  const double time0 = dynamics->Time();
  const double integral0 = dynamics->KineticIntegral();
  const double endTime = time0 + measureTime;
  double sum = 0, blockSum = 0, blockIntegral0 = integral0;
  std::vector<double> blocks;
  SpeedTest speeds(s.SpeedClasses);
  int64_t measured = 0;
  const auto closeBlock = [&] {
    const double integral = dynamics->KineticIntegral();
    if (integral > blockIntegral0) {
      blocks.push_back(CompressibilityFactor(blockSum, integral - blockIntegral0));
    }
    blockSum = 0;
    blockIntegral0 = integral;
  };
  bool complete = true;
  // The classic model's block is counted, not worked out again from the time: a time that
  // reached a block's end by one rounding could otherwise be taken back into that block, and
  // the step would be asked again and again for a limit it has already passed.
  int timeBlock = 0;
  for (;;) {
    const double part = byTime ? (dynamics->Time() - time0) / measureTime
                               : static_cast<double>(measured) / s.Collisions;
    if (part >= 1.0 || (byTime && timeBlock >= s.Blocks)) break;
    const int block = byTime ? timeBlock : static_cast<int>(part * s.Blocks);
    // The end of the current block, as a time limit for the classic model.
    const double limit = byTime ? time0 + measureTime * (block + 1) / s.Blocks : Never;
    if (advance(std::fmin(limit, endTime), virial)) {
      ++measured;
      sum += virial;
      blockSum += virial;
      if (measured % sampleEvery == 0) {
        dynamics->AddSpeeds(speeds);
        smallest = std::fmin(smallest, dynamics->Smallest());
      }
    } else if (!byTime) {
      complete = false;  // the exact model has nothing left to do: no disc moves
      break;
    }
    if (byTime) {
      if (dynamics->Time() >= limit) {
        closeBlock();
        ++timeBlock;
      }
    } else if (static_cast<int>(static_cast<double>(measured) / s.Collisions * s.Blocks) > block) {
      closeBlock();
    }
  }
  smallest = std::fmin(smallest, dynamics->Smallest());

  r.Complete = complete;
  r.Collisions = measured;
  r.Equilibration = byTime ? done - measured : equilibration;
  r.MeasuredTime = dynamics->Time() - time0;
  const double integral = dynamics->KineticIntegral() - integral0;
  r.Z = integral > 0 ? CompressibilityFactor(sum, integral) : 0.0;
  r.ZError = MeanOfBlocks(blocks).Error;
  r.EnergyDrift = (dynamics->Kinetic() - kinetic0) / kinetic0;
  double px, py;
  dynamics->Momentum(px, py);
  r.MomentumDrift = std::sqrt((px - px0) * (px - px0) + (py - py0) * (py - py0));
  r.SmallestRatio = smallest / Diameter;
  r.CollisionsPerDisc = 2.0 * measured / s.Discs;
  r.Steps = dynamics->Steps();
  r.SpeedChiSquare = speeds.ChiSquare();
  r.SpeedDegrees = speeds.DegreesOfFreedom();
  r.SpeedP = speeds.Samples() > 0 ? speeds.PValue() : 0.0;
  r.SpeedSamples = speeds.Samples();
  r.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
  r.CollisionsPerSecond = r.Seconds > 0 ? done / r.Seconds : 0.0;
  if (progress) progress(1.0);
  return r;
}
