// The exact gas as the lab page runs it: the event-driven engine (EventDiscs, through its
// public interface only) on a clock that goes on between collisions, with the hands a class
// puts on a running gas (heat and cool, compress and expand) and the measurement of Z that
// restarts whenever they change what is measured.
//
// How the hands keep the motion exact: each takes the discs as they are at the clock, changes
// them, and starts a fresh engine from there (the engine's own clock then starts at 0 again;
// the gas's clock goes on). Heating scales every velocity by one factor, so the kinetic
// energy is multiplied by its square and then kept. Compressing scales the room and every
// centre with it, but only as far as the closest pair allows: the centre distances shrink by
// the same factor, so the closest pair may come to contact and no pair overlaps; the
// velocities, and so the energy, stay. Between two such steps the gas runs, the pairs move,
// and the next step can go further (the room shrinks by steps of about the smallest gap).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/lab/event_discs.h"

/// How a live gas starts.
struct LiveSettings {
  int Discs = 1000;           ///< N
  double Packing = 0.5;       ///< eta
  uint64_t Seed = 1;          ///< seed of the starting velocities
  bool Triangular = false;    ///< a triangular lattice instead of the square one
  double SettlePerDisc = 20;  ///< collisions per disc before Z is measured, after a start or a compression
  double BlockPerDisc = 10;   ///< collisions per disc in each block of Z's error bar
};

/// Why such a gas cannot start, or nullptr if it can: 3 to 1,000,000 discs, eta in
/// (0, 0.76], a room of 3 to 2048 diameters.
const char* LiveRefusal(const LiveSettings& settings);

/// The running gas. Diameter 1, unit mass; the kinetic energy N at the start.
class LiveGas {
 public:
  /// The lattice start of `settings`, at its packing fraction: where the lattice cannot hold
  /// so many discs so densely, the square lattice at the densest fraction it holds, then
  /// compressed (CompressToward) to the one asked for. Call only when LiveRefusal gives nullptr.
  explicit LiveGas(const LiveSettings& settings);
  ~LiveGas();

  /// Advances the clock by `time`, or only to the `most`-th collision if that comes first (the
  /// clock then stands at that collision). Returns the collisions performed.
  int64_t Run(double time, int64_t most);

  int Count() const;                 ///< N
  double Side() const;               ///< room side L [length]
  double Diameter() const { return 1.0; }  ///< d [length]
  double Packing() const;            ///< eta of the room now
  double Time() const { return base_ + tau_; }  ///< the gas's clock [time]
  int64_t Collisions() const { return collisions_; }  ///< collisions since the start
  /// Centre of disc i at the clock, in [0, L) [length].
  void Position(int i, double& x, double& y) const;
  double Vx(int i) const;  ///< [length/time]
  double Vy(int i) const;  ///< [length/time]
  /// The discs at the clock: positions in [0, L), velocities.
  DiscStart Now() const;
  double KineticEnergy() const;      ///< sum of v^2 / 2 [energy]
  /// kT = K / (N - 1): the total momentum stays zero, so 2N - 2 degrees of freedom share
  /// the energy (Temperature in core/lab/eos.h) [energy]
  double Temperature() const;
  /// (K - K_set) / K_set, K_set the energy at the start or as the last heating left it.
  double EnergyDrift() const;
  /// Smallest centre distance at the clock over the pairs closer than 1.5 d (infinity if
  /// none is) [length]: below d only if a collision was missed.
  double SmallestSeparation() const;

  /// Scales every velocity by `factor` (> 0): heating above 1, cooling below. Z is measured
  /// afresh from here, without settling (the configuration is that of the equilibrium it was
  /// in, only faster or slower).
  void ScaleSpeeds(double factor);
  /// Scales the room toward packing fraction `eta` by at most the relative `mostStep` of its
  /// side (0 < mostStep < 1), and when compressing only as far as the closest pair allows.
  /// Returns the packing fraction reached. Z is measured afresh after settling.
  double CompressToward(double eta, double mostStep);

  // The measurement of Z = PA/(NkT) from the collision virial, since the last start, heating
  // or compression (after SettlePerDisc collisions per disc when the room changed).
  bool Settling() const { return settleLeft_ > 0; }  ///< still settling: nothing measured yet
  int64_t MeasuredCollisions() const { return measured_; }
  double MeasuredTime() const;      ///< simulated time measured [time]
  /// Z over the measured collisions, as CompressibilityFactor (core/lab/eos.h) reckons it
  /// over the time from the first to the clock; 0 before anything is measured.
  double Z() const;
  double ZError() const;            ///< standard error of the completed blocks' Z (0 below two)
  int Blocks() const { return static_cast<int>(blocks_.size()); }
  /// Collisions per disc and unit time measured [1/time].
  double CollisionRate() const;

 private:
  void Rebuild(const DiscStart& discs);
  void RestartMeasurement(int64_t settle);

  LiveSettings settings_;
  std::unique_ptr<EventDiscs> engine_;
  double base_ = 0;    // the gas's clock when the engine started [time]
  double tau_ = 0;     // the clock on the engine's time [time]
  double kinetic0_ = 0;   // kinetic energy when the engine started [energy]
  double kineticSet_ = 0; // the energy as the start or the last heating set it [energy]
  int64_t collisions_ = 0;

  int64_t settleLeft_ = 0;  // collisions before measuring
  int64_t blockLength_ = 1; // collisions per block
  int64_t measured_ = 0;
  double time0_ = 0;        // engine time at which measuring began [time]
  double sum_ = 0, blockSum_ = 0, blockTime0_ = 0;
  std::vector<double> blocks_;
};
