// The lab page's program: the lab's exact gas (LiveGas, core/lab/live_gas.h) and the classroom
// step beside it (ClassicDiscs, core/lab/classic_discs.h), compiled for the browser and handed
// to the page's script (apps/lab_page/page.js) as one object, `LabPage`. Everything the page
// shows is computed here by the lab's own code; the script only draws and asks.
#include <emscripten/bind.h>
#include <emscripten/emscripten.h>
#include <emscripten/val.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/lab/classic_discs.h"
#include "core/lab/eos.h"
#include "core/lab/live_gas.h"
#include "core/lab/observables.h"
#include "core/lab/stats.h"
#include "core/sim_state.h"
#include "io/lab/configuration.h"

namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();

LiveSettings MakeSettings(int n, double eta, double seed, bool triangular) {
  LiveSettings s;
  s.Discs = n;
  s.Packing = eta;
  s.Seed = static_cast<uint64_t>(seed);
  s.Triangular = triangular;
  return s;
}

emscripten::val View(const std::vector<float>& v) {
  return emscripten::val(emscripten::typed_memory_view(v.size(), v.data()));
}

}  // namespace

/// Why a gas of n discs at eta cannot start ("" if it can).
std::string Refusal(int n, double eta) {
  const char* why = LiveRefusal(MakeSettings(n, eta, 1, false));
  return why ? why : "";
}

/// The page's gas, and the classroom step beside it when asked for.
class LabPage {
 public:
  LabPage(int n, double eta, double seed, bool triangular)
      : gas_(MakeSettings(n, eta, seed, triangular)), seed_(static_cast<uint64_t>(seed)) {}

  /// Runs for `time` of simulated time (Infinity: as far as it gets), for at most `wallMs`
  /// milliseconds of the browser's clock. Returns the collisions performed.
  double Run(double time, double wallMs) {
    const double began = emscripten_get_now();
    const double until = gas_.Time() + time;
    int64_t done = 0;
    // Slices of a few thousand collisions between looks at the clock, which costs a
    // microsecond or so.
    const int64_t slice = 4096;
    while (gas_.Time() < until) {
      const int64_t did = gas_.Run(until - gas_.Time(), slice);
      done += did;
      if (did < slice || emscripten_get_now() - began >= wallMs) break;
    }
    return static_cast<double>(done);
  }
  /// Exactly `count` collisions (fewer only if no disc moves).
  double RunCollisions(double count) {
    return static_cast<double>(gas_.Run(kForever, static_cast<int64_t>(count)));
  }

  int Count() const { return gas_.Count(); }
  double Packing() const { return gas_.Packing(); }
  double Side() const { return gas_.Side(); }
  double Time() const { return gas_.Time(); }
  double Temperature() const { return gas_.Temperature(); }
  double Z() const { return gas_.Z(); }
  double ZError() const { return gas_.ZError(); }
  int Blocks() const { return gas_.Blocks(); }
  bool Settling() const { return gas_.Settling(); }
  double Measured() const { return static_cast<double>(gas_.MeasuredCollisions()); }
  double Collisions() const { return static_cast<double>(gas_.Collisions()); }
  double EnergyDrift() const { return gas_.EnergyDrift(); }
  double CollisionRate() const { return gas_.CollisionRate(); }
  double EnskogRate() const { return EnskogCollisionRate(gas_.Packing(), gas_.Temperature(), gas_.Diameter()); }
  double Smallest() const { return gas_.SmallestSeparation(); }

  void ScaleSpeeds(double factor) { gas_.ScaleSpeeds(factor); }
  double CompressToward(double eta, double step) { return gas_.CompressToward(eta, step); }

  /// x, y of every disc at the clock.
  emscripten::val Positions() {
    xy_.resize(2 * static_cast<size_t>(gas_.Count()));
    for (int i = 0; i < gas_.Count(); ++i) {
      double x, y;
      gas_.Position(i, x, y);
      xy_[2 * i] = static_cast<float>(x);
      xy_[2 * i + 1] = static_cast<float>(y);
    }
    return View(xy_);
  }
  /// The speed of every disc.
  emscripten::val Speeds() {
    speeds_.resize(gas_.Count());
    for (int i = 0; i < gas_.Count(); ++i) speeds_[i] = static_cast<float>(std::hypot(gas_.Vx(i), gas_.Vy(i)));
    return View(speeds_);
  }
  /// The local psi6 of every disc as (modulus, phase in [-pi, pi]) pairs; the global
  /// |psi6| is kept for GlobalPsi6.
  emscripten::val LocalPsi6() {
    const DiscStart now = gas_.Now();
    const auto local = LocalBondOrder(now, 6, BondCutoff(now));
    global_ = std::abs(MeanBondOrder(local));
    psi_.resize(2 * local.size());
    for (size_t i = 0; i < local.size(); ++i) {
      psi_[2 * i] = static_cast<float>(std::abs(local[i]));
      psi_[2 * i + 1] = static_cast<float>(std::arg(local[i]));
    }
    return View(psi_);
  }
  /// |Psi6| of the last LocalPsi6.
  double GlobalPsi6() const { return global_; }
  /// g(r) over [0, rMax) in `bins` classes.
  emscripten::val PairDistribution(double rMax, int bins) {
    const auto g = PairCorrelation(gas_.Now(), std::fmin(rMax, 0.5 * gas_.Side()), bins);
    g_.assign(g.G.begin(), g.G.end());
    return View(g_);
  }

  /// The gas as it is now as the lab's configuration file (core/lab/configuration.h), which
  /// `hardspheres-lab eos --start-from FILE` starts from.
  std::string Configuration() const {
    LabConfiguration c;
    c.Discs = gas_.Now();
    c.Time = gas_.Time();
    c.Collisions = gas_.Collisions();
    c.Seed = seed_;
    return ConfigurationText(c);
  }

  /// Starts the classroom step from the gas as it is now (at most 1000 discs).
  bool StartClassic() {
    if (gas_.Count() > MaxMolecules) return false;
    classic_ = std::make_unique<ClassicDiscs>(gas_.Now());
    classicStart_ = gas_.Time();
    classicKinetic0_ = classic_->Kinetic();
    classicVirial_ = 0;
    return true;
  }
  void StopClassic() { classic_.reset(); }
  bool HasClassic() const { return classic_ != nullptr; }
  /// Runs the classroom step up to the gas's clock, for at most `wallMs` milliseconds.
  void RunClassic(double wallMs) {
    if (!classic_) return;
    const double began = emscripten_get_now();
    const double until = gas_.Time() - classicStart_;
    double virial, separation;
    int steps = 0;
    while (classic_->Time() < until) {
      if (classic_->Next(until, virial, separation)) classicVirial_ += virial;
      if (++steps % 64 == 0 && emscripten_get_now() - began >= wallMs) break;
    }
  }
  double ClassicTime() const { return classic_ ? classicStart_ + classic_->Time() : 0.0; }
  double ClassicTemperature() const { return classic_ ? ::Temperature(classic_->Kinetic(), classic_->Count()) : 0.0; }
  double ClassicEnergyDrift() const {
    return classic_ ? (classic_->Kinetic() - classicKinetic0_) / classicKinetic0_ : 0.0;
  }
  double ClassicZ() const {
    return classic_ && classic_->KineticIntegral() > 0
               ? CompressibilityFactor(classicVirial_, classic_->KineticIntegral(), classic_->Count())
               : 0.0;
  }
  double ClassicCollisions() const { return classic_ ? static_cast<double>(classic_->Collisions()) : 0.0; }
  emscripten::val ClassicPositions() {
    const int n = classic_ ? classic_->Count() : 0;
    classicXy_.resize(2 * static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) {
      classicXy_[2 * k] = static_cast<float>(classic_->X(k));
      classicXy_[2 * k + 1] = static_cast<float>(classic_->Y(k));
    }
    return View(classicXy_);
  }
  emscripten::val ClassicSpeeds() {
    const int n = classic_ ? classic_->Count() : 0;
    classicSpeeds_.resize(n);
    for (int k = 0; k < n; ++k) classicSpeeds_[k] = static_cast<float>(std::hypot(classic_->Vx(k), classic_->Vy(k)));
    return View(classicSpeeds_);
  }

 private:
  LiveGas gas_;
  uint64_t seed_;
  std::vector<float> xy_, speeds_, psi_, g_, classicXy_, classicSpeeds_;
  double global_ = 0;
  std::unique_ptr<ClassicDiscs> classic_;
  double classicStart_ = 0, classicKinetic0_ = 0, classicVirial_ = 0;
};

/// The published values the chart shows beside the measurement, as [eta, Z, eta, Z, ...]: at
/// each packing fraction the one the lab compares n discs with, where it is a published
/// table's (the virial series is a curve of its own).
emscripten::val ReferencePoints(int n) {
  emscripten::val out = emscripten::val::array();
  for (int k = 1; k <= 74; ++k) {
    ReferenceZ reference;
    const double eta = k / 100.0;
    if (FindReferenceZ(eta, n, reference) && reference.Kind != ReferenceKind::InfiniteDiscs) {
      out.call<void>("push", eta);
      out.call<void>("push", reference.Z);
    }
  }
  return out;
}

EMSCRIPTEN_BINDINGS(lab_page) {
  emscripten::function("refusal", &Refusal);
  emscripten::function("hendersonZ", &HendersonZ);
  emscripten::function("virialSeriesZ", &VirialSeriesZ);
  emscripten::function("referencePoints", &ReferencePoints);
  emscripten::class_<LabPage>("LabPage")
      .constructor<int, double, double, bool>()
      .function("run", &LabPage::Run)
      .function("runCollisions", &LabPage::RunCollisions)
      .function("count", &LabPage::Count)
      .function("packing", &LabPage::Packing)
      .function("side", &LabPage::Side)
      .function("time", &LabPage::Time)
      .function("kT", &LabPage::Temperature)
      .function("z", &LabPage::Z)
      .function("zError", &LabPage::ZError)
      .function("blocks", &LabPage::Blocks)
      .function("settling", &LabPage::Settling)
      .function("measured", &LabPage::Measured)
      .function("collisions", &LabPage::Collisions)
      .function("energyDrift", &LabPage::EnergyDrift)
      .function("collisionRate", &LabPage::CollisionRate)
      .function("enskogRate", &LabPage::EnskogRate)
      .function("smallest", &LabPage::Smallest)
      .function("configuration", &LabPage::Configuration)
      .function("scaleSpeeds", &LabPage::ScaleSpeeds)
      .function("compressToward", &LabPage::CompressToward)
      .function("positions", &LabPage::Positions)
      .function("speeds", &LabPage::Speeds)
      .function("localPsi6", &LabPage::LocalPsi6)
      .function("globalPsi6", &LabPage::GlobalPsi6)
      .function("pairDistribution", &LabPage::PairDistribution)
      .function("startClassic", &LabPage::StartClassic)
      .function("stopClassic", &LabPage::StopClassic)
      .function("hasClassic", &LabPage::HasClassic)
      .function("runClassic", &LabPage::RunClassic)
      .function("classicTime", &LabPage::ClassicTime)
      .function("classicKT", &LabPage::ClassicTemperature)
      .function("classicEnergyDrift", &LabPage::ClassicEnergyDrift)
      .function("classicZ", &LabPage::ClassicZ)
      .function("classicCollisions", &LabPage::ClassicCollisions)
      .function("classicPositions", &LabPage::ClassicPositions)
      .function("classicSpeeds", &LabPage::ClassicSpeeds);
}
