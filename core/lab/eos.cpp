#include "core/lab/eos.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <string>
#include <memory>
#include <vector>

#include "core/lab/classic_discs.h"
#include "core/lab/event_discs.h"
#include "core/lab/observables.h"
#include "core/lab/starts.h"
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

// Blocks of |Psi6| samples in each half of the measurement, for the error of its mean.
constexpr size_t HalfBlocks = 5;

// g(r) near contact: classes of 0.005 d up to 1.2 d; the contact value from the eight from
// r = d outward.
constexpr double ContactRange = 1.2;
constexpr int ContactBins = 240, ContactFirst = 200, ContactFitted = 8;

// g(r) out to 5 d takes about a quarter of the time of the collisions between two samples
// (4096 discs at 0.7: 3.7 ms against 15.6, bench_lab_observables.cpp): it is taken at every
// fifth sample, 50 collisions per disc apart, for a twentieth.
constexpr int64_t PairEvery = 5;

// The order parameters of a sampled configuration, gathered by block of Z (PointRun::order_)
// for their errors: |Psi6| and its square, |Psi4| and its square, and the mean over the discs
// of the local |psi6(j)| and |psi4(j)|.
enum OrderValue : size_t { Psi6Value, Psi6Square, Psi4Value, Psi4Square, LocalPsi6Value, LocalPsi4Value, OrderValues };

// The mean modulus of local bond orders (LocalBondOrder), 0 for none.
double MeanModulus(const std::vector<std::complex<double>>& local) {
  double sum = 0;
  for (const std::complex<double>& psi : local) sum += std::abs(psi);
  return local.empty() ? 0.0 : sum / static_cast<double>(local.size());
}

// g(d) of a mean pair distribution in the classes above: a parabola a + b x + c x^2 (x = r - d)
// through the first ContactFitted classes from contact outward, by least squares; g(d) = a.
double ContactValue(const std::vector<double>& g) {
  // The classes from contact outward: r = d lies on the edge of class ContactFirst.
  double sx = 0, sx2 = 0, sx3 = 0, sx4 = 0, sy = 0, sxy = 0, sx2y = 0;
  for (int b = ContactFirst; b < ContactFirst + ContactFitted; ++b) {
    const double x = (b + 0.5) * ContactRange / ContactBins - Diameter, y = g[b];
    sx += x, sx2 += x * x, sx3 += x * x * x, sx4 += x * x * x * x;
    sy += y, sxy += x * y, sx2y += x * x * y;
  }
  // The normal equations by Cramer's rule.
  const double m = ContactFitted;
  const double det = m * (sx2 * sx4 - sx3 * sx3) - sx * (sx * sx4 - sx3 * sx2) + sx2 * (sx * sx3 - sx2 * sx2);
  const double detA = sy * (sx2 * sx4 - sx3 * sx3) - sx * (sxy * sx4 - sx3 * sx2y) + sx2 * (sxy * sx3 - sx2 * sx2y);
  return det != 0 ? detA / det : 0.0;
}

// Collision rate per disc of the exact motion at packing fraction eta and temperature kT, from
// Henderson's Z: each collision gives a disc |dv| = v_n, whose flux-weighted mean is
// sqrt(pi kT / m), so Z - 1 = rate d sqrt(pi m / kT) / 4 (m = d = 1 in the lab), which is
// Enskog's rate. The classic model flies the time the exact model needs for its collisions
// at this rate.
double CollisionRate(double eta, double kT) { return EnskogCollisionRate(eta, kT, Diameter); }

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
  /// Adds the speed of every disc, tested at the kinetic energy of this moment.
  virtual void AddSpeeds(SpeedTest& test) const = 0;
  virtual int64_t Steps() const = 0;
  /// The discs now, for the observables of a configuration; empty where the model keeps
  /// them elsewhere (the classic model's room is SimState).
  virtual DiscStart Configuration() const { return {}; }
};

class ExactDynamics : public Dynamics {
 public:
  explicit ExactDynamics(const DiscStart& start) : engine_(start) {
    kinetic0_ = engine_.KineticEnergy();
  }
  /// Goes on from a saved engine whose run began with kinetic energy `kinetic0`.
  ExactDynamics(const EngineState& saved, double kinetic0) : engine_(saved), kinetic0_(kinetic0) {}
  const EventDiscs& Engine() const { return engine_; }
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
    const double kinetic = engine_.KineticEnergy();
    for (int i = 0; i < engine_.Count(); ++i) {
      test.Add(std::sqrt(engine_.Vx(i) * engine_.Vx(i) + engine_.Vy(i) * engine_.Vy(i)), kinetic);
    }
  }
  int64_t Steps() const override { return engine_.EventsProcessed(); }
  DiscStart Configuration() const override { return engine_.State(); }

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

const char* LabStartName(LabStart start) {
  switch (start) {
    case LabStart::Triangular: return "triangular";
    case LabStart::Compressed: return "compressed";
    case LabStart::Given: return "given";
    case LabStart::Square: break;
  }
  return "square";
}

namespace {

// The start of LabStart::Given (see EosSettings::From).
bool GivenStart(const LabConfiguration& from, uint64_t seed, DiscStart& start) {
  DiscStart s = from.Discs;
  const int n = static_cast<int>(s.X.size());
  if (n < FewestDiscs || s.Vx.size() != s.X.size()) return false;
  const auto kinetic = [](const DiscStart& d) {
    double sum = 0;
    for (size_t i = 0; i < d.Vx.size(); ++i) sum += 0.5 * (d.Vx[i] * d.Vx[i] + d.Vy[i] * d.Vy[i]);
    return sum;
  };
  if (seed != from.Seed) {
    // Velocities of this seed, from the square start in a room where it fits.
    DiscStart drawn;
    const double sparse = std::min(0.5 * LatticePackingLimit(n), n * 3.14159265358979323846 / 64.0);
    if (!LatticeStart(n, sparse, Diameter, seed, drawn)) return false;
    const double scale = std::sqrt(kinetic(s) / kinetic(drawn));
    for (int i = 0; i < n; ++i) {
      s.Vx[i] = drawn.Vx[i] * scale;
      s.Vy[i] = drawn.Vy[i] * scale;
    }
  }
  double mx = 0, my = 0;
  for (int i = 0; i < n; ++i) {
    mx += s.Vx[i] / n;
    my += s.Vy[i] / n;
  }
  for (int i = 0; i < n; ++i) {
    s.Vx[i] -= mx;
    s.Vy[i] -= my;
  }
  if (!(kinetic(s) > 0)) return false;
  start = std::move(s);
  return true;
}

}  // namespace

bool MakeStart(const EosSettings& s, DiscStart& start) {
  switch (s.Start) {
    case LabStart::Triangular: return TriangularStart(s.Discs, s.Packing, Diameter, s.Seed, start);
    case LabStart::Compressed: return CompressedStart(s.Discs, s.Packing, s.Seed, start);
    case LabStart::Given: return s.From && GivenStart(*s.From, s.Seed, start);
    case LabStart::Square: break;
  }
  return s.Packing < LatticePackingLimit(s.Discs) && LatticeStart(s.Discs, s.Packing, Diameter, s.Seed, start);
}

namespace {

// Two halves differ beyond their errors: by more than four combined standard errors. With
// ten blocks a half (20 blocks) the ratio follows Student's t of about 18 degrees of freedom,
// which passes three 1 % of the time (a sweep of many points would flag settled ones) and
// four 0.08 %; with the 128 of 256 blocks nearly the normal's 0.27 % and 0.006 %. The error
// takes the blocks as independent, as the plain block error does: where they are not, the
// test is stricter by the same factor (the blocking error over the plain one).
bool Differ(double first, double second, double error) {
  return error > 0 && std::fabs(second - first) > 4 * error;
}

}  // namespace

bool EosResult::ZDrifting() const { return Differ(ZFirstHalf, ZSecondHalf, ZHalvesError); }
bool EosResult::Psi6Drifting() const {
  return Psi6Samples > 0 && Differ(Psi6FirstHalf, Psi6SecondHalf, Psi6HalvesError);
}

int PairClasses(double side) {
  constexpr double Range = 5 * Diameter;
  return static_cast<int>(std::min(Range, 0.5 * side) / PairClassWidth + 1e-9);
}

double Temperature(double kinetic, int discs) { return kinetic / (discs - 1); }

double CompressibilityFactor(double virialSum, double kineticIntegral, int discs) {
  // N kT = K N / (N - 1).
  return 1.0 + virialSum * (discs - 1) / (2.0 * kineticIntegral * discs);
}

const char* LabModelName(LabModel model) {
  return model == LabModel::Exact ? "exact" : "classic";
}

const char* EosRefusal(LabModel model, const EosSettings& s) {
  if (s.Discs < FewestDiscs) return "at least 3 discs are needed";
  if (model == LabModel::Classic && s.Discs > MaxMolecules) {
    return "the classic model holds at most 1000 molecules";
  }
  if (!(s.Packing > 0.0) || s.Packing > 0.75) return "the packing fraction must lie in (0, 0.75]";
  // Before anything is made for the discs: so many, or so sparse a gas, would need more
  // memory than there is.
  if (!(SideForPacking(s.Discs, Diameter, s.Packing) <= EventDiscs::LargestSide(Diameter))) {
    return "the room would be wider than 2048 diameters: fewer discs or a higher packing fraction";
  }
  if (s.Start == LabStart::Given) {
    DiscStart given;
    if (!s.From || !MakeStart(s, given)) return "the configuration has no motion to start from";
    if (model == LabModel::Classic) return "the classic model starts from the lattice only";
  }
  if (s.Start == LabStart::Square && !(s.Packing < LatticePackingLimit(s.Discs))) {
    return "the square lattice cannot hold that many discs at this packing fraction";
  }
  if (!(SideForPacking(s.Discs, Diameter, s.Packing) >= EventDiscs::SmallestSide(Diameter))) {
    return "the room would be narrower than three diameters";
  }
  // The compressed start is made only to run it (it takes a while); the lattices are cheap.
  DiscStart start;
  if (s.Start != LabStart::Compressed && s.Start != LabStart::Given && !MakeStart(s, start)) {
    return "the lattice cannot hold that many discs at this packing fraction";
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
  if (s.Blocks > s.Collisions) return "a block must hold at least one measured collision";
  return nullptr;
}

namespace {

// Where a run stands.
enum class Phase { Equilibrating, Settling, Measuring, Done };

// What one window of settling measured: Z with the error of its five blocks, |Psi6| at its
// end.
struct Window {
  double Z = 0, Error = 0, Psi6 = 0;
};

// A run's numbers into a checkpoint's items (SavedItem), one call per member; Loader takes
// them back by the same calls, so the list of what is saved is written once (PointRun::Fields).
class Saver {
 public:
  explicit Saver(std::vector<SavedItem>& items) : items_(items) {}
  void Fail(const std::string&) {}  // what is saved is the run's own
  template <class T>
  void Count(const char* name, const T& value) {
    items_.push_back({name, true, {static_cast<int64_t>(value)}, {}});
  }
  void Counts(const char* name, const std::vector<int64_t>& values) { items_.push_back({name, true, values, {}}); }
  void Real(const char* name, const double& value) { items_.push_back({name, false, {}, {value}}); }
  void Reals(const char* name, const std::vector<double>& values) { items_.push_back({name, false, {}, values}); }
  // Records of reals, the fields one after the other.
  template <class T>
  void Rows(const char* name, const std::vector<T>& rows, std::initializer_list<double T::*> fields) {
    std::vector<double> flat;
    for (const T& row : rows) {
      for (double T::*f : fields) flat.push_back(row.*f);
    }
    Reals(name, flat);
  }

 private:
  std::vector<SavedItem>& items_;
};

class Loader {
 public:
  explicit Loader(const std::vector<SavedItem>& items) : items_(items) {}
  const std::string& Error() const { return error_; }
  void Fail(const std::string& why) {
    if (error_.empty()) error_ = why;
  }
  template <class T>
  void Count(const char* name, T& value) {
    const SavedItem* item = Find(name, true);
    if (!item || item->Counts.size() != 1) return Fail(std::string("no single count ") + name);
    const int64_t v = item->Counts[0];
    if (static_cast<int64_t>(static_cast<T>(v)) != v) return Fail(std::string("a count out of range for ") + name);
    value = static_cast<T>(v);
  }
  void Counts(const char* name, std::vector<int64_t>& values) {
    if (const SavedItem* item = Find(name, true)) values = item->Counts;
  }
  void Real(const char* name, double& value) {
    const SavedItem* item = Find(name, false);
    if (!item || item->Reals.size() != 1) return Fail(std::string("no single real ") + name);
    value = item->Reals[0];
  }
  void Reals(const char* name, std::vector<double>& values) {
    if (const SavedItem* item = Find(name, false)) values = item->Reals;
  }
  template <class T>
  void Rows(const char* name, std::vector<T>& rows, std::initializer_list<double T::*> fields) {
    std::vector<double> flat;
    Reals(name, flat);
    if (flat.size() % fields.size() != 0) return Fail(std::string("not whole records in ") + name);
    rows.assign(flat.size() / fields.size(), T{});
    size_t k = 0;
    for (T& row : rows) {
      for (double T::*f : fields) row.*f = flat[k++];
    }
  }

 private:
  const SavedItem* Find(const char* name, bool count) {
    for (const SavedItem& item : items_) {
      if (item.Name == name && item.Count == count) return &item;
    }
    Fail(std::string("no ") + name);
    return nullptr;
  }
  const std::vector<SavedItem>& items_;
  std::string error_;
};

// A key of the configuration a run of LabStart::Given starts from, so that a checkpoint is
// not taken up with another (FNV-1a of its bits); 0 for the other starts, which the settings
// make.
int64_t StartKey(const EosSettings& s) {
  if (s.Start != LabStart::Given || !s.From) return 0;
  uint64_t h = 1469598103934665603ULL;
  const auto mix = [&h](double v) {
    unsigned char bytes[sizeof v];
    std::memcpy(bytes, &v, sizeof v);
    for (unsigned char b : bytes) h = (h ^ b) * 1099511628211ULL;
  };
  const DiscStart& d = s.From->Discs;
  mix(d.Side);
  for (size_t i = 0; i < d.X.size(); ++i) {
    mix(d.X[i]);
    mix(d.Y[i]);
    mix(d.Vx[i]);
    mix(d.Vy[i]);
  }
  mix(static_cast<double>(s.From->Seed));
  return static_cast<int64_t>(h);
}

// One point's run, in its phases: equilibrate, settle (with SettleUntilSteady), measure (by
// collisions for the exact model, by time for the classic one), fill the result. What the
// phases gather, and how far each has come, is kept in the members, so that both measuring
// loops add to it alike and a run of the exact model can be saved after any collision and
// taken up there (Fields lists what that takes).
class PointRun {
 public:
  PointRun(LabModel model, const EosSettings& s, const std::function<void(double)>& progress)
      : model_(model), s_(s), progress_(progress), speeds_(s.SpeedClasses, s.Discs) {
    byTime_ = model == LabModel::Classic;
    equilibration_ = std::llround(s.EquilibrationPerDisc * s.Discs / 2.0);
    settleWindow_ = std::max<int64_t>(equilibration_, 5 * s.Discs);
    if (s.Resume) {
      Load(*s.Resume);
      if (!resumeError_.empty()) return;
    } else {
      MakeStart(s, start_);
      if (model == LabModel::Exact) {
        auto exact = std::make_unique<ExactDynamics>(start_);
        exact_ = exact.get();
        dynamics_ = std::move(exact);
      } else {
        dynamics_ = std::make_unique<ClassicDynamics>(start_);
      }
      kinetic0_ = dynamics_->Kinetic();
      dynamics_->Momentum(px0_, py0_);
    }
    // collisions per time
    const double rate = CollisionRate(s.Packing, Temperature(kinetic0_, s.Discs)) * s.Discs / 2.0;
    settleTime_ = equilibration_ / rate;
    measureTime_ = s.Collisions / rate;
    pairClasses_ = PairClasses(s.Resume ? s.Resume->Discs.Side : start_.Side);
    pairG_ = BlockedCurves(static_cast<size_t>(pairClasses_));
    if (s.Resume && resumeError_.empty()) LoadCurves(*s.Resume);
  }

  /// Why the checkpoint of EosSettings::Resume could not be taken up ("": it was).
  const std::string& ResumeError() const { return resumeError_; }

  EosResult Run() {
    if (phase_ == Phase::Equilibrating) {
      Equilibrate();
      phase_ = !byTime_ && s_.SettleUntilSteady ? Phase::Settling : Phase::Measuring;
      if (phase_ == Phase::Measuring) BeginMeasuring();
    }
    if (phase_ == Phase::Settling) {
      SettleUntilSteady();
      BeginMeasuring();
      phase_ = Phase::Measuring;
    }
    if (phase_ == Phase::Measuring) {
      if (byTime_) {
        MeasureByTime();
      } else {
        MeasureByCollisions();
      }
      phase_ = Phase::Done;
    }
    return Fill();
  }

 private:
  // The share of the whole run done, for the progress report.
  double Fraction() const {
    return byTime_ ? dynamics_->Time() / (settleTime_ + measureTime_)
                   : static_cast<double>(done_) / (equilibration_ + s_.Collisions);
  }

  // One collision, or none before `limit`.
  bool Advance(double limit, double& virial) {
    double separation;
    const bool collided = dynamics_->Next(limit, virial, separation);
    if (collided) {
      smallest_ = std::fmin(smallest_, separation);
      ++done_;
    }
    const double f = Fraction();
    if (progress_ && f >= nextReport_) {
      progress_(f);
      nextReport_ = f + 0.005;
    }
    return collided;
  }

  // The exact model settles for a number of collisions, the classic one for the time the
  // exact one would take for them.
  void Equilibrate() {
    double virial = 0;
    if (byTime_) {
      while (dynamics_->Time() < settleTime_) Advance(settleTime_, virial);
    } else {
      while (equilibrated_ < equilibration_) {
        Advance(Never, virial);
        ++equilibrated_;
        MaybeCheckpoint();
      }
    }
  }

  // One window of settling, in SettleParts parts of equal collision count, from where it
  // stands (settlePart_, settleCount_).
  static constexpr int SettleParts = 5;
  Window SettleWindow() {
    double virial = 0;
    const int64_t per = settleWindow_ / SettleParts;
    for (; settlePart_ < SettleParts; ++settlePart_, settleCount_ = 0) {
      if (settleCount_ == 0) {
        partIntegral0_ = dynamics_->KineticIntegral();
        partSum_ = 0;
      }
      while (settleCount_ < per) {
        if (Advance(Never, virial)) partSum_ += virial;
        ++settleCount_;
        MaybeCheckpoint();
      }
      const double integral = dynamics_->KineticIntegral() - partIntegral0_;
      if (integral > 0) parts_.push_back(CompressibilityFactor(partSum_, integral, s_.Discs));
    }
    const BlockMean m = MeanOfBlocks(parts_);
    parts_.clear();
    settlePart_ = 0;
    const DiscStart now = dynamics_->Configuration();
    return {m.Mean, m.Error, std::abs(MeanBondOrder(LocalBondOrder(now, 6, BondCutoff(now))))};
  }

  // Windows of the equilibration's length until the last two agree with the one before.
  void SettleUntilSteady() {
    const auto agree = [](const Window& a, const Window& b) {
      return std::fabs(a.Z - b.Z) <= 4 * std::hypot(a.Error, b.Error) && std::fabs(a.Psi6 - b.Psi6) <= 0.02;
    };
    while (settleWindows_ < s_.MostSettleWindows) {
      seen_.push_back(SettleWindow());
      ++settleWindows_;
      equilibration_ += settleWindow_ / SettleParts * SettleParts;
      const size_t k = seen_.size();
      if (k >= 3 && agree(seen_[k - 3], seen_[k - 2]) && agree(seen_[k - 3], seen_[k - 1])) {
        steady_ = true;
        return;
      }
    }
  }

  void BeginMeasuring() {
    sampleEvery_ = static_cast<int64_t>(SampleSpacing) * s_.Discs / 2;
    time0_ = dynamics_->Time();
    integral0_ = dynamics_->KineticIntegral();
    blockIntegral0_ = integral0_;
    blockTime0_ = time0_;
  }

  // A collision of the measuring phase: its virial into the sums; the speeds and a check of
  // every pair distance each time every disc has had SampleSpacing collisions on average.
  void Record(double virial) {
    ++measured_;
    sum_ += virial;
    blockSum_ += virial;
    if (measured_ % sampleEvery_ == 0) {
      dynamics_->AddSpeeds(speeds_);
      smallest_ = std::fmin(smallest_, dynamics_->Smallest());
      const DiscStart now = dynamics_->Configuration();
      if (!now.X.empty()) Observe(now);
    }
  }

  void CloseBlock() {
    const double integral = dynamics_->KineticIntegral();
    if (integral > blockIntegral0_) {
      blocks_.push_back(CompressibilityFactor(blockSum_, integral - blockIntegral0_, s_.Discs));
      // The block's mean kT: its kinetic integral over its time, shared by N - 1.
      const double end = dynamics_->Time();
      series_.push_back({end - time0_, blocks_.back(),
                         Temperature((integral - blockIntegral0_) / (end - blockTime0_), s_.Discs)});
      if (byTime_) closedAt_.push_back(measured_);
    }
    blockSum_ = 0;
    blockIntegral0_ = integral;
    blockTime0_ = dynamics_->Time();
  }

  // The collisions measured when block j (from 0) of the exact model ends: the first count m
  // with m B >= (j + 1) C, ceil((j + 1) C / B), exact in 64 bits by C = q B + r as
  // (j + 1) q + ceil((j + 1) r / B) (r < B < 2^31). The block of a count worked out in
  // doubles, m / C * B, rounds below a whole number now and then: with about a collision a
  // block, two blocks then closed at one collision and one of them was lost.
  int64_t BlockEnd(int64_t j) const {
    const int64_t q = s_.Collisions / s_.Blocks, r = s_.Collisions % s_.Blocks, k = j + 1;
    return k * q + (k * r + s_.Blocks - 1) / s_.Blocks;
  }

  // The exact model: blocks of equal collision count (to one collision), from the block the
  // measurement stands in (a run taken up may stand anywhere).
  void MeasureByCollisions() {
    double virial = 0;
    int64_t block = 0;  // blocks ended before: the most whose last ends by measured_
    for (int64_t step = int64_t{1} << 30; step > 0; step /= 2) {
      if (block + step < s_.Blocks && BlockEnd(block + step - 1) <= measured_) block += step;
    }
    int64_t end = BlockEnd(block);  // worked out once a block, not at every collision
    while (measured_ < s_.Collisions) {
      if (!Advance(Never, virial)) {
        complete_ = false;  // nothing left to do: no disc moves
        return;
      }
      Record(virial);
      if (measured_ == end) {
        CloseBlock();
        end = BlockEnd(++block);
      }
      MaybeCheckpoint();
    }
  }

  // The classic model: blocks of equal time. The block is counted, not worked out again from
  // the time: a time that reached a block's end by one rounding could otherwise be taken back
  // into that block, and the step would be asked again and again for a limit it has already
  // passed.
  void MeasureByTime() {
    double virial = 0;
    const double endTime = time0_ + measureTime_;
    for (int block = 0; block < s_.Blocks && (dynamics_->Time() - time0_) / measureTime_ < 1.0;) {
      const double limit = time0_ + measureTime_ * (block + 1) / s_.Blocks;
      if (Advance(std::fmin(limit, endTime), virial)) Record(virial);
      if (dynamics_->Time() >= limit) {
        CloseBlock();
        ++block;
      }
    }
  }

  // The observables of a sampled configuration: psi4 and psi6, g(r) near contact, and each
  // disc's way across the joined edges (its step since the last sample taken as the nearest
  // image, which holds while no disc flies half the room between two samples).
  void Observe(const DiscStart& now) {
    const std::vector<std::complex<double>> local4 = LocalBondOrder(now, 4, BondCutoff(now));
    const double psi4 = std::abs(MeanBondOrder(local4));
    psi4_ += psi4;
    // The configuration is taken at a collision, whose pair is in contact: one pair at r = d
    // that a moment chosen at random would not have. Each sample goes to the block of Z it
    // was taken in, for the error bars.
    const size_t block = blocks_.size();
    contactG_.Add(block, PairCorrelationAtCollision(now, ContactRange, ContactBins).G);
    if (observed_ % PairEvery == 0) {
      pairG_.Add(block, PairCorrelationAtCollision(now, pairClasses_ * PairClassWidth, pairClasses_).G);
    }
    const size_t n = now.X.size();
    if (wayX_.empty()) {
      wayX_ = now.X;
      wayY_ = now.Y;
      firstX_ = now.X;
      firstY_ = now.Y;
    } else {
      for (size_t i = 0; i < n; ++i) {
        const double half = 0.5 * now.Side;
        const auto step = [&](double to, double from) {
          double d = to - from;
          if (d > half) d -= now.Side;
          if (d < -half) d += now.Side;
          return d;
        };
        // wayX_ is the centre followed across the edges, lastX_ where it stood at the last sample.
        wayX_[i] += step(now.X[i], lastX_[i]);
        wayY_[i] += step(now.Y[i], lastY_[i]);
      }
    }
    lastX_ = now.X;
    lastY_ = now.Y;
    if (observed_ == 0) sampledFrom_ = dynamics_->Time();
    sampledUntil_ = dynamics_->Time();
    const bool keepsOrder = KeepsOrder();
    ++observed_;
    const std::vector<std::complex<double>> local6 = LocalBondOrder(now, 6, BondCutoff(now));
    const double psi6 = std::abs(MeanBondOrder(local6));
    psi6_.push_back(psi6);
    // The local orders' means cost a modulus a disc beside the neighbours' search.
    if (keepsOrder) {
      std::vector<double> order(OrderValues);
      order[Psi6Value] = psi6;
      order[Psi6Square] = psi6 * psi6;
      order[Psi4Value] = psi4;
      order[Psi4Square] = psi4 * psi4;
      order[LocalPsi6Value] = MeanModulus(local6);
      order[LocalPsi4Value] = MeanModulus(local4);
      order_.Add(block, order);
    }
  }

  // The observables' figures of a finished run.
  void FillObservables(EosResult& r) const {
    if (observed_ == 0) return;
    r.Psi4 = psi4_ / observed_;
    double sum = 0, squares = 0;
    for (double p : psi6_) {
      sum += p;
      squares += p * p;
    }
    const double count = static_cast<double>(psi6_.size());
    r.Psi6 = sum / count;
    r.Psi6Susceptibility = s_.Discs * (squares / count - r.Psi6 * r.Psi6);
    r.ContactG = ContactValue(contactG_.Mean());
    std::vector<double> contacts;
    for (const std::vector<double>& g : contactG_.BlockMeans()) contacts.push_back(ContactValue(g));
    r.ContactGError = MeanOfBlocks(contacts).Error;
    r.ZContactError = 2 * s_.Packing * r.ContactGError;
    r.PairG = pairG_.Mean();
    r.PairGError = pairG_.Error();
    r.ZContact = 1 + 2 * s_.Packing * r.ContactG;
    double msd = 0;
    for (size_t i = 0; i < wayX_.size(); ++i) {
      const double dx = wayX_[i] - firstX_[i], dy = wayY_[i] - firstY_[i];
      msd += (dx * dx + dy * dy) / wayX_.size();
    }
    r.MeanSquaredDisplacement = msd;
    const double span = sampledUntil_ - sampledFrom_;
    r.Diffusion = span > 0 ? msd / (4 * span) : 0.0;
    FillOrderErrors(r);
  }

  // The order parameters' sums by block hold every sampled configuration: always, but in a
  // run taken up in its measurement from a checkpoint without them, whose sums stay empty.
  bool KeepsOrder() const { return order_.Count() == observed_; }

  // The order parameters' errors from their sums by block, where those hold every sampled
  // configuration (not so in a run taken up from a checkpoint without them).
  void FillOrderErrors(EosResult& r) const {
    if (!KeepsOrder()) return;
    r.OrderSamples = observed_;
    const std::vector<std::vector<double>> blocks = order_.BlockMeans();
    const auto error = [&blocks](const std::function<double(const std::vector<double>&)>& value) {
      std::vector<double> values;
      for (const std::vector<double>& b : blocks) values.push_back(value(b));
      return ErrorOfBlocks(values).Error;
    };
    const double n = s_.Discs;
    const std::vector<double> mean = order_.Mean();
    r.Psi6Error = error([](const std::vector<double>& b) { return b[Psi6Value]; });
    r.Psi4Error = error([](const std::vector<double>& b) { return b[Psi4Value]; });
    // The susceptibility of the blocks to first order about the run's means: its change with
    // a block's mean of |Psi| and of |Psi|^2 (a block's own variance would be none for a
    // block of one configuration).
    const auto susceptibility = [&](size_t value, size_t square, double mean1) {
      return error([=](const std::vector<double>& b) {
        return n * (b[square] - 2 * mean1 * b[value] + mean1 * mean1);
      });
    };
    r.Psi6SusceptibilityError = susceptibility(Psi6Value, Psi6Square, r.Psi6);
    r.Psi4Susceptibility = n * (mean[Psi4Square] - r.Psi4 * r.Psi4);
    r.Psi4SusceptibilityError = susceptibility(Psi4Value, Psi4Square, r.Psi4);
    r.LocalPsi6 = mean[LocalPsi6Value];
    r.LocalPsi6Error = error([](const std::vector<double>& b) { return b[LocalPsi6Value]; });
    r.LocalPsi4 = mean[LocalPsi4Value];
    r.LocalPsi4Error = error([](const std::vector<double>& b) { return b[LocalPsi4Value]; });
  }

  // The measured collisions when the series' block j closed: of the exact model BlockEnd,
  // the classic model's counted.
  int64_t ClosedAt(size_t j) const { return byTime_ ? closedAt_[j] : BlockEnd(static_cast<int64_t>(j)); }

  // The error of the mean free time from the blocks' own, N t_b / (2 C_b): from the series
  // alone (and the exact model's block ends), which a checkpoint holds.
  double FreeTimeError() const {
    // A block of the exact model that closed without time flown would have left no entry in
    // the series and shifted the ends; then there is no error to tell.
    int64_t closed = 0;
    while (!byTime_ && closed < s_.Blocks && BlockEnd(closed) <= measured_) ++closed;
    if (!byTime_ && static_cast<size_t>(closed) != series_.size()) return 0;
    std::vector<double> times;
    int64_t before = 0;
    double from = 0;
    for (size_t j = 0; j < series_.size(); ++j) {
      const int64_t at = ClosedAt(j);
      if (at > before) times.push_back(s_.Discs * (series_[j].End - from) / (2.0 * (at - before)));
      before = at;
      from = series_[j].End;
    }
    return ErrorOfBlocks(times).Error;
  }

  // Everything a checkpoint holds besides the engine, in one list for saving and loading:
  // the settings it must be taken up with (checked by Load), where the run stands, and what
  // it has gathered.
  template <class Io>
  void Fields(Io& io) {
    int discs = s_.Discs, blocks = s_.Blocks, classes = s_.SpeedClasses, settle = s_.SettleUntilSteady;
    int mostWindows = s_.MostSettleWindows, start = static_cast<int>(s_.Start);
    int64_t collisions = s_.Collisions, startKey = StartKey(s_);
    double packing = s_.Packing, perDisc = s_.EquilibrationPerDisc;
    io.Count("discs", discs);
    io.Real("packing", packing);
    io.Count("measure-collisions", collisions);
    io.Real("equilibrate-per-disc", perDisc);
    io.Count("blocks", blocks);
    io.Count("speed-classes", classes);
    io.Count("start", start);
    io.Count("start-key", startKey);
    io.Count("settle", settle);
    io.Count("most-settle-windows", mostWindows);
    const auto must = [&io](bool same, const char* what) {
      if (!same) io.Fail(std::string("the checkpoint is of a run with another ") + what);
    };
    must(discs == s_.Discs, "number of discs");
    must(packing == s_.Packing, "packing fraction");
    must(collisions == s_.Collisions, "number of collisions to measure");
    must(perDisc == s_.EquilibrationPerDisc, "equilibration");
    // Its count said: a run begun before the default of 256 blocks had 20, which the same
    // command now needs to be told.
    must(blocks == s_.Blocks, ("number of blocks (" + std::to_string(blocks) + ")").c_str());
    must(classes == s_.SpeedClasses, "number of speed classes");
    must(start == static_cast<int>(s_.Start) && startKey == StartKey(s_), "start");
    must(settle == static_cast<int>(s_.SettleUntilSteady) && mostWindows == s_.MostSettleWindows, "settling");
    int phase = static_cast<int>(phase_);
    io.Count("phase", phase);
    if (phase < 0 || phase > static_cast<int>(Phase::Done)) io.Fail("a phase that is none");
    phase_ = static_cast<Phase>(phase);
    io.Real("kinetic0", kinetic0_);
    io.Real("px0", px0_);
    io.Real("py0", py0_);
    io.Count("equilibration", equilibration_);
    io.Count("equilibrated", equilibrated_);
    io.Count("done", done_);
    io.Real("smallest", smallest_);
    io.Real("seconds", secondsBefore_);
    io.Count("settle-windows", settleWindows_);
    io.Count("steady", steady_);
    io.Rows("settle-seen", seen_, {&Window::Z, &Window::Error, &Window::Psi6});
    io.Count("settle-part", settlePart_);
    io.Count("settle-count", settleCount_);
    io.Reals("settle-parts", parts_);
    io.Real("settle-part-sum", partSum_);
    io.Real("settle-part-integral0", partIntegral0_);
    io.Count("sample-every", sampleEvery_);
    io.Count("measured", measured_);
    io.Real("time0", time0_);
    io.Real("integral0", integral0_);
    io.Real("sum", sum_);
    io.Real("block-sum", blockSum_);
    io.Real("block-integral0", blockIntegral0_);
    io.Real("block-time0", blockTime0_);
    io.Reals("block-z", blocks_);
    io.Rows("series", series_, {&EosBlock::End, &EosBlock::Z, &EosBlock::KT});
    io.Reals("psi6", psi6_);
    io.Count("observed", observed_);
    io.Real("psi4", psi4_);
    io.Reals("way-x", wayX_);
    io.Reals("way-y", wayY_);
    io.Reals("last-x", lastX_);
    io.Reals("last-y", lastY_);
    io.Reals("first-x", firstX_);
    io.Reals("first-y", firstY_);
    io.Real("sampled-from", sampledFrom_);
    io.Real("sampled-until", sampledUntil_);
    io.Count("complete", complete_);
  }

  // A checkpoint now, if one is due: after every CheckpointEvery-th collision, or once
  // CheckpointSeconds have passed (the clock looked at every 4096 collisions).
  // Stopped (EosSettings::Stop): a checkpoint of where the run stands, and RunStopped.
  void MaybeCheckpoint() {
    if (!s_.Checkpoint || !exact_) return;
    if (s_.Stop && s_.Stop->load(std::memory_order_relaxed)) {
      if (done_ != checkpointedAt_) TellCheckpoint();
      throw RunStopped();
    }
    if (done_ == checkpointedAt_) return;
    const bool counted = s_.CheckpointEvery > 0 && done_ % s_.CheckpointEvery == 0;
    if (counted || ((done_ & 4095) == 0 && std::chrono::steady_clock::now() - lastCheckpoint_ >=
                                                std::chrono::duration<double>(s_.CheckpointSeconds))) {
      TellCheckpoint();
    }
  }

  void TellCheckpoint() {
    LabConfiguration c;
    c.Discs = dynamics_->Configuration();
    c.Time = dynamics_->Time();
    c.Collisions = done_;
    c.Seed = s_.Seed;
    c.Run.emplace();
    const double before = secondsBefore_;
    secondsBefore_ += Seconds();
    Saver saver(c.Run->Items);
    Fields(saver);
    secondsBefore_ = before;
    saver.Counts("speed-counts", speeds_.Counts());
    SaveCurves(saver);
    c.Run->Engine = exact_->Engine().Save();
    s_.Checkpoint(c);
    lastCheckpoint_ = std::chrono::steady_clock::now();
    checkpointedAt_ = done_;
  }

  // The sums by block (BlockedCurves) of the pair distributions and of the order parameters
  // saved and taken back. The order parameters' came later: a checkpoint without them is
  // taken up all the same, and the run goes on without them (KeepsOrder) unless it had
  // sampled nothing yet.
  void SaveCurves(Saver& saver) const {
    std::vector<double> sums;
    std::vector<int64_t> counts;
    for (const auto& [name, curves] : {std::pair{"contact-g", &contactG_}, std::pair{"pair-g", &pairG_},
                                       std::pair{"order", &order_}}) {
      if (curves == &order_ && !KeepsOrder()) continue;
      curves->Save(sums, counts);
      saver.Reals((std::string(name) + "-sums").c_str(), sums);
      saver.Counts((std::string(name) + "-counts").c_str(), counts);
    }
  }
  void LoadCurves(const LabConfiguration& from) {
    Loader loader(from.Run->Items);
    const bool saved = std::any_of(from.Run->Items.begin(), from.Run->Items.end(),
                                   [](const SavedItem& item) { return item.Name == "order-counts"; });
    for (const auto& [name, curves] : {std::pair{"contact-g", &contactG_}, std::pair{"pair-g", &pairG_},
                                       std::pair{"order", &order_}}) {
      if (curves == &order_ && !saved) continue;
      std::vector<double> sums;
      std::vector<int64_t> counts;
      loader.Reals((std::string(name) + "-sums").c_str(), sums);
      loader.Counts((std::string(name) + "-counts").c_str(), counts);
      if (loader.Error().empty() && !curves->Resume(sums, counts)) loader.Fail(std::string(name) + " not of its classes");
    }
    if (loader.Error().empty() && saved && !KeepsOrder()) {
      loader.Fail("order parameters not of every sampled configuration");
    }
    resumeError_ = loader.Error();
  }

  // Takes up the run of a checkpoint; resumeError_ says why it could not.
  void Load(const LabConfiguration& from) {
    if (model_ != LabModel::Exact) {
      resumeError_ = "only a run of the exact model can be taken up";
      return;
    }
    if (!from.Run) {
      resumeError_ = "the file is a configuration only, with no run to go on with";
      return;
    }
    if (from.Seed != s_.Seed) {
      resumeError_ = "the checkpoint is of a run with another seed";
      return;
    }
    Loader loader(from.Run->Items);
    Fields(loader);
    std::vector<int64_t> counts;
    loader.Counts("speed-counts", counts);
    if (loader.Error().empty() && !speeds_.Resume(counts)) loader.Fail("speed counts of other classes");
    // The lists that are indexed by disc or class must be whole.
    const size_t n = static_cast<size_t>(s_.Discs);
    for (const std::vector<double>* v : {&wayX_, &wayY_, &lastX_, &lastY_, &firstX_, &firstY_}) {
      if (v->size() != (observed_ > 0 ? n : 0)) loader.Fail("observables not of every disc");
    }
    const int64_t settled = std::llround(s_.EquilibrationPerDisc * s_.Discs / 2.0) +
                            static_cast<int64_t>(settleWindows_) * (settleWindow_ / SettleParts * SettleParts);
    if (psi6_.size() > static_cast<size_t>(observed_) || settlePart_ < 0 || settlePart_ > SettleParts ||
        settleCount_ < 0 || settleCount_ > settleWindow_ / SettleParts || sampleEvery_ < 1 || measured_ < 0 ||
        measured_ > s_.Collisions || equilibrated_ < 0 || equilibrated_ > equilibration_ || settleWindows_ < 0 ||
        equilibration_ != settled || done_ < measured_) {
      loader.Fail("counts that do not fit together");
    }
    if (from.Run->Engine.Discs.size() != n || from.Run->Engine.Collisions != done_ || from.Collisions != done_) {
      loader.Fail("an engine that did not run this measurement");
    }
    if (!loader.Error().empty()) {
      resumeError_ = loader.Error();
      return;
    }
    try {
      auto exact = std::make_unique<ExactDynamics>(from.Run->Engine, kinetic0_);
      exact_ = exact.get();
      dynamics_ = std::move(exact);
    } catch (const std::invalid_argument& e) {
      resumeError_ = std::string("the engine's state is not one: ") + e.what();
      return;
    }
    checkpointedAt_ = done_;
  }

  double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - began_).count(); }

  EosResult Fill() {
    smallest_ = std::fmin(smallest_, dynamics_->Smallest());
    if (s_.Checkpoint && exact_) TellCheckpoint();
    if (s_.Finished) {
      const DiscStart now = dynamics_->Configuration();
      if (!now.X.empty()) s_.Finished(now);
    }
    EosResult r;
    r.Model = model_;
    r.Discs = s_.Discs;
    r.Packing = s_.Packing;
    r.Complete = complete_;
    r.Collisions = measured_;
    r.Equilibration = byTime_ ? done_ - measured_ : equilibration_;
    r.Series = series_;
    r.SettleWindows = settleWindows_;
    r.Steady = steady_;
    r.MeasuredTime = dynamics_->Time() - time0_;
    const double integral = dynamics_->KineticIntegral() - integral0_;
    r.Z = integral > 0 ? CompressibilityFactor(sum_, integral, s_.Discs) : 0.0;
    // From the block values alone, which a checkpoint holds: a finished run taken up again
    // reports its errors anew.
    const RunError error = ErrorOfBlocks(blocks_);
    r.ZPlainError = error.Plain;
    r.ZBlockingError = error.Blocking;
    r.BlockingLength = error.Length;
    r.BlockingConverged = error.Converged;
    r.ZError = error.Error;
    r.EnergyDrift = (dynamics_->Kinetic() - kinetic0_) / kinetic0_;
    double px, py;
    dynamics_->Momentum(px, py);
    r.MomentumDrift = std::sqrt((px - px0_) * (px - px0_) + (py - py0_) * (py - py0_));
    r.SmallestRatio = smallest_ / Diameter;
    r.CollisionsPerDisc = 2.0 * measured_ / s_.Discs;
    r.Steps = dynamics_->Steps();
    r.SpeedChiSquare = speeds_.ChiSquare();
    r.SpeedDegrees = speeds_.DegreesOfFreedom();
    r.SpeedP = speeds_.Samples() > 0 ? speeds_.PValue() : 0.0;
    r.SpeedSamples = speeds_.Samples();
    r.Seed = s_.Seed;
    {
      const Halves h = HalvesOf(blocks_);
      r.ZFirstHalf = h.First, r.ZSecondHalf = h.Second, r.ZHalvesError = h.Error;
    }
    r.Psi6Samples = static_cast<int64_t>(psi6_.size());
    if (psi6_.size() >= 2 * HalfBlocks) {
      // Samples a few collisions per disc apart are correlated: each half's error from the
      // means of HalfBlocks runs of samples.
      std::vector<double> means;
      const size_t per = psi6_.size() / (2 * HalfBlocks);
      for (size_t b = 0; b < 2 * HalfBlocks; ++b) {
        double sum = 0;
        for (size_t k = b * per; k < (b + 1) * per; ++k) sum += psi6_[k];
        means.push_back(sum / per);
      }
      const Halves h = HalvesOf(means);
      r.Psi6FirstHalf = h.First, r.Psi6SecondHalf = h.Second, r.Psi6HalvesError = h.Error;
    } else {
      r.Psi6Samples = 0;
    }
    FillObservables(r);
    const double kT = Temperature(kinetic0_, s_.Discs);
    if (measured_ > 0) {
      r.MeanFreeTime = s_.Discs * r.MeasuredTime / (2.0 * measured_);
      const double meanSpeed = std::sqrt(3.14159265358979323846 * kT / 2);
      r.MeanFreePath = r.MeanFreeTime * meanSpeed;
      r.MeanFreeTimeError = FreeTimeError();
      r.MeanFreePathError = r.MeanFreeTimeError * meanSpeed;
    }
    r.EnskogFreeTime = 1 / EnskogCollisionRate(s_.Packing, kT, Diameter);
    r.Seconds = secondsBefore_ + Seconds();
    r.CollisionsPerSecond = r.Seconds > 0 ? done_ / r.Seconds : 0.0;
    return r;
  }

  const std::chrono::steady_clock::time_point began_ = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point lastCheckpoint_ = began_;
  LabModel model_;
  EosSettings s_;
  const std::function<void(double)>& progress_;
  DiscStart start_;
  std::unique_ptr<Dynamics> dynamics_;
  const ExactDynamics* exact_ = nullptr;  // dynamics_ of the exact model, else nullptr
  std::string resumeError_;
  Phase phase_ = Phase::Equilibrating;
  double secondsBefore_ = 0;  // wall clock of the run before it was taken up [s]
  int64_t checkpointedAt_ = -1;  // done_ at the last checkpoint
  int64_t equilibrated_ = 0;  // collisions sought in the first equilibration so far
  // Settling (SettleUntilSteady): the window's length, the windows seen, and how far the
  // present window has come: its part, the collisions sought in that part, the parts'
  // values, the part's virial sum and where its kinetic integral started.
  int64_t settleWindow_ = 0;
  std::vector<Window> seen_;
  int settlePart_ = 0;
  int64_t settleCount_ = 0;
  std::vector<double> parts_;
  double partSum_ = 0, partIntegral0_ = 0;
  double kinetic0_ = 0, px0_ = 0, py0_ = 0;
  bool byTime_ = false;
  int64_t equilibration_ = 0;  // collisions before measuring, the settling windows included
  int settleWindows_ = 0;
  bool steady_ = false;
  double settleTime_ = 0, measureTime_ = 0;  // [time]
  double smallest_ = std::numeric_limits<double>::infinity();  // [length]
  int64_t done_ = 0;  // collisions so far, settling included
  double nextReport_ = 0.005;
  // The measuring phase.
  int64_t sampleEvery_ = 1, measured_ = 0;
  double time0_ = 0, integral0_ = 0;
  double sum_ = 0, blockSum_ = 0, blockIntegral0_ = 0;
  std::vector<double> blocks_;
  std::vector<EosBlock> series_;
  double blockTime0_ = 0;  // [time]
  SpeedTest speeds_;
  std::vector<double> psi6_;  // |Psi6| of each sampled configuration
  // The other observables of the sampled configurations.
  int64_t observed_ = 0;
  double psi4_ = 0;                 // sum of |Psi4|
  BlockedCurves contactG_{ContactBins};  // g(r) in the classes up to ContactRange
  int pairClasses_ = 0;                  // of the g(r) reported, PairClasses
  BlockedCurves pairG_{0};               // g(r) in those classes
  // The order parameters by block (OrderValue), unless the run was taken up from a checkpoint
  // without them: it then goes on without them (KeepsOrder).
  BlockedCurves order_{OrderValues};
  std::vector<int64_t> closedAt_;  // the classic model's measured collisions at each block's close
  std::vector<double> wayX_, wayY_, lastX_, lastY_, firstX_, firstY_;  // [length]
  double sampledFrom_ = 0, sampledUntil_ = 0;  // [time]
  bool complete_ = true;
};

}  // namespace

std::string ResumeRefusal(LabModel model, const EosSettings& s) {
  if (!s.Resume) return "";
  const std::function<void(double)> none;
  return PointRun(model, s, none).ResumeError();
}

EosResult RunEosPoint(LabModel model, const EosSettings& s,
                      const std::function<void(double)>& progress) {
  PointRun run(model, s, progress);
  if (!run.ResumeError().empty()) throw std::invalid_argument(run.ResumeError());
  EosResult r = run.Run();
  if (progress) progress(1.0);
  return r;
}
