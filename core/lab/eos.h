// The lab's measurement of the equation of state: one packing fraction, one model, from the
// square-lattice start to the finished figures. Both models run from the same start and are
// measured by the same code, so their numbers can be set side by side.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>

#include <memory>
#include <string>
#include <vector>

#include "core/lab/configuration.h"
#include "core/lab/event_discs.h"

/// Which dynamics a point is measured with.
enum class LabModel {
  Exact,    ///< the event-driven engine (EventDiscs)
  Classic,  ///< the classroom program's own shared step (core/step.h) on SimState
};

/// "exact" or "classic".
const char* LabModelName(LabModel model);

/// The fewest discs a point takes: two of zero total momentum only bounce to and fro.
inline constexpr int FewestDiscs = 3;

/// How the discs of a point start.
enum class LabStart {
  Square,      ///< the square lattice (LatticeStart): biased toward square order when dense
  Given,       ///< a saved configuration (EosSettings::From)
  Triangular,  ///< the triangular lattice as near equilateral as the square room lets it be
  Compressed,  ///< a fluid at low density compressed to the packing fraction (CompressedStart)
};

/// "square", "given", "triangular" or "compressed".
const char* LabStartName(LabStart start);

/// Settings of one point.
struct EosSettings {
  int Discs = 256;                      ///< N
  double Packing = 0.5;                 ///< eta
  int64_t Collisions = 200000;          ///< collisions measured
  double EquilibrationPerDisc = 500;    ///< collisions per disc before measuring
  uint64_t Seed = 1;                    ///< seed of the starting velocities
  /// Blocks of equal collision count (classic model: equal time) the measurement is cut into,
  /// for the error bar: enough for the blocking analysis (BlockingAnalysis) to find blocks
  /// of independent Z. Twenty cannot: their levels of eight blocks or more are of 1 and 2
  /// blocks, and the criterion wants B^3 > 40. 256 tell correlations over up to about eight
  /// of them (converged at B = 32 where (err_B / err_0)^2 < 8).
  int Blocks = 256;
  int SpeedClasses = 20;                ///< classes of the speed distribution test
  LabStart Start = LabStart::Square;    ///< how the discs start
  /// The configuration of LabStart::Given. Its centres are the start's; its velocities too
  /// for the run whose seed is the configuration's, while a run of another seed draws its
  /// own (as the square start does for that seed) at the configuration's kinetic energy. The
  /// mean velocity is taken off either way.
  std::shared_ptr<const LabConfiguration> From;
  /// Told the run's configuration, with all it needs to go on (LabConfiguration::Run), at
  /// its end, every CheckpointSeconds of wall clock (looked at every 4096 collisions) and,
  /// with CheckpointEvery, after every CheckpointEvery-th collision of the run (settling
  /// included), for a file to start from or to take the run up from; empty: none. Exact
  /// model only. Telling it changes nothing in the run.
  std::function<void(const LabConfiguration&)> Checkpoint;
  double CheckpointSeconds = 600;       ///< [s]
  int64_t CheckpointEvery = 0;          ///< collisions between checkpoints (0: by the clock only)
  /// A checkpoint of this very run (LabConfiguration::Run set) to go on from instead of
  /// starting: the run then ends as it would have without the stop, bit for bit (but its
  /// wall-clock time). Check it with ResumeRefusal first.
  std::shared_ptr<const LabConfiguration> Resume;
  /// Told the run's configuration at its end (exact model), for a picture of it; empty: none.
  std::function<void(const DiscStart&)> Finished;
  /// Set (by a signal handler, or any thread) to stop the run: at its next collision it tells
  /// Checkpoint where it stands (unless it has just done so) and RunEosPoint throws
  /// RunStopped. Exact model with Checkpoint only; nullptr: never.
  const std::atomic<bool>* Stop = nullptr;
  /// After the EquilibrationPerDisc collisions, go on settling (exact model) in windows of
  /// as many collisions until two windows in a row agree with the one before them, Z within
  /// four combined errors (from five blocks each) and |Psi6| within 0.02, or until
  /// MostSettleWindows windows have passed.
  bool SettleUntilSteady = false;
  int MostSettleWindows = 50;
};

/// What RunEosPoint and RunSweep throw when EosSettings::Stop stopped a run.
struct RunStopped : std::runtime_error {
  RunStopped() : std::runtime_error("the run was stopped") {}
};

/// One block of a point's measurement.
struct EosBlock {
  double End = 0;  ///< its end, from the start of the measurement [time]
  double Z = 0;    ///< Z over the block
  double KT = 0;   ///< mean kT over the block, K / (N - 1) [energy]
};

/// What a point measured.
struct EosResult {
  LabModel Model = LabModel::Exact;
  int Discs = 0;
  double Packing = 0;
  double Z = 0;            ///< 1 + W / (2 integral of N kT dt) over the measuring time
  /// The run's error of Z, the one quoted: the larger of ZPlainError and ZBlockingError.
  /// Blocks shorter than the correlation time make the plain error too small, and the
  /// blocking analysis grows it to where the blocks are independent; but where they already
  /// are, its error is taken from fewer, longer blocks and scatters more about the same
  /// value, half the time below the plain one. The larger never quotes less than the plain
  /// error (today's, as precise as the blocks allow), and grows where the blocks are
  /// correlated. Not converged, both are lower bounds (BlockingConverged).
  double ZError = 0;
  double ZPlainError = 0;     ///< standard error of the mean of the block values of Z
  /// The error of the blocking analysis of the block values of Z (BlockingAnalysis): at the
  /// level it chose, or, not converged, the largest error of the levels of eight blocks or more.
  double ZBlockingError = 0;
  int BlockingLength = 0;     ///< blocks of the run merged into each at that level
  bool BlockingConverged = false;  ///< the analysis found blocks long enough to be independent
  double EnergyDrift = 0;  ///< (K_end - K_start) / K_start over the whole run
  double MomentumDrift = 0;     ///< |P_end - P_start| over the whole run [momentum]
  double SmallestRatio = 0;     ///< smallest centre distance seen / d
  int64_t Collisions = 0;       ///< collisions measured (classic: those it performed)
  int64_t Equilibration = 0;    ///< collisions before measuring
  double CollisionsPerDisc = 0; ///< 2 Collisions / N
  double Seconds = 0;           ///< wall-clock time of the whole point [s]
  double CollisionsPerSecond = 0;  ///< (Equilibration + Collisions) / Seconds
  double MeasuredTime = 0;      ///< simulated time of the measuring part [time]
  int64_t Steps = 0;            ///< classic: steps made; exact: calendar events taken
  double SpeedChiSquare = 0;    ///< speed histogram against the N-disc distribution
  int SpeedDegrees = 0;         ///< its degrees of freedom
  double SpeedP = 0;            ///< its p-value
  int64_t SpeedSamples = 0;     ///< speeds in the histogram
  bool Complete = true;         ///< false if the run stopped early (no disc moves)
  uint64_t Seed = 0;            ///< seed of the run
  std::vector<EosBlock> Series;  ///< the blocks, in the order measured
  int SettleWindows = 0;        ///< windows SettleUntilSteady went on for (0 without it)
  bool Steady = false;          ///< SettleUntilSteady found the run steady before its limit
  // Whether the run had settled: Z and the global hexatic order |Psi6| (exact model; sampled
  // with the speeds) over the first and the second half of the measuring time, each with
  // the standard error of its blocks. A difference of more than four combined errors is a
  // drift (ZDrifting, Psi6Drifting).
  double ZFirstHalf = 0, ZSecondHalf = 0, ZHalvesError = 0;
  double Psi6FirstHalf = 0, Psi6SecondHalf = 0, Psi6HalvesError = 0;
  int64_t Psi6Samples = 0;      ///< configurations |Psi6| was measured in (0: none)
  // The observables of the configurations sampled with the speeds (exact model; 0 where
  // none was sampled).
  double Psi4 = 0;              ///< mean global square order |Psi4|
  double Psi6 = 0;              ///< mean global hexatic order |Psi6|
  double Psi6Susceptibility = 0;  ///< N (<|Psi6|^2> - <|Psi6|>^2)
  /// g(r) at contact, from the mean pair distribution in classes of 0.005 d just outside
  /// contact, a parabola through the first eight extrapolated to r = d.
  double ContactG = 0;
  double ZContact = 0;          ///< 1 + 2 eta g(d): Z from the contact value, beside the virial's
  /// Standard error of ContactG: the contact values of the blocks' mean pair distributions
  /// (the blocks of Z that hold a sampled configuration) about their mean. Of a point's
  /// replicas together, the larger of the block and the spread error, as for Z.
  double ContactGError = 0;
  double ZContactError = 0;     ///< 2 eta ContactGError
  /// g(r) of every fifth sampled configuration from 0 to 5 d (or the half room, if narrower) in
  /// classes of PairClassWidth, the pairs at contact as PairCorrelationAtCollision counts
  /// them: the mean of the configurations and its standard error from the blocks (of a
  /// point, the replicas' mean and the larger of the block and the spread error).
  std::vector<double> PairG, PairGError;
  double MeanFreeTime = 0;      ///< time between a disc's collisions, N t / (2 C) [time]
  double EnskogFreeTime = 0;    ///< Enskog's, 1 / EnskogCollisionRate at the run's kT [time]
  double MeanFreePath = 0;      ///< MeanFreeTime times the mean speed sqrt(pi kT / 2) [length]
  /// Mean squared displacement over the measuring time (followed across the joined edges
  /// from sample to sample) [length^2], and the diffusion coefficient MSD / (4 t) [length^2/time].
  double MeanSquaredDisplacement = 0, Diffusion = 0;
  // The observables' errors. Of a run, the error it quotes for Z (ErrorOfBlocks: the larger
  // of the plain and the blocking error) of the observable's values in the blocks of Z; of a
  // point's replicas, the larger of their errors combined and their spread (as Z's).
  /// Configurations in the order parameters' sums by block, from which the figures from
  /// Psi6Error to LocalPsi4Error come: every sampled one. 0 where none was sampled or the
  /// run was taken up, in its measurement, from a checkpoint of a lab that kept no such sums
  /// (those figures are then not measured, and eos.csv leaves them empty); of a point, the
  /// replicas' sum when every replica has them, else 0.
  int64_t OrderSamples = 0;
  double Psi6Error = 0;         ///< of Psi6: the blocks' mean |Psi6|
  double Psi4Error = 0;         ///< of Psi4: the blocks' mean |Psi4|
  /// Of Psi6Susceptibility: the blocks' values of it to first order about the run's means,
  /// N (<|Psi6|^2>_b - 2 <|Psi6|> <|Psi6|>_b + <|Psi6|>^2), whose spread is that of the
  /// susceptibility (a block of one configuration has none of its own).
  double Psi6SusceptibilityError = 0;
  double Psi4Susceptibility = 0;       ///< N (<|Psi4|^2> - <|Psi4|>^2)
  double Psi4SusceptibilityError = 0;  ///< as Psi6SusceptibilityError
  /// Mean local orders <|psi6(j)|> and <|psi4(j)|> over the discs and the sampled
  /// configurations (LocalBondOrder): near 1 wherever the neighbours are ordered, even
  /// where the orientation of the order wanders and the global |Psi6| is small.
  double LocalPsi6 = 0, LocalPsi6Error = 0;
  double LocalPsi4 = 0, LocalPsi4Error = 0;
  /// Of MeanFreeTime: the blocks' own mean free times, N t_b / (2 C_b) from their ends
  /// (EosBlock::End) and collisions; of the classic model, blocks of equal time, the
  /// collisions each held [time].
  double MeanFreeTimeError = 0;
  double MeanFreePathError = 0;  ///< MeanFreeTimeError times the mean speed [length]
  /// Of MeanSquaredDisplacement and Diffusion: 0 for a run (one run follows each disc once;
  /// it has no blocks of its own), of a point of two or more replicas their spread.
  double MeanSquaredDisplacementError = 0, DiffusionError = 0;
  bool ZDrifting() const;       ///< Z of the two halves differ beyond their errors
  bool Psi6Drifting() const;    ///< |Psi6| of the two halves differ beyond their errors
  /// Had not settled: Z or |Psi6| drifting, or the settling ended at its limit.
  bool Drifting() const { return ZDrifting() || Psi6Drifting() || (SettleWindows > 0 && !Steady); }
};

/// Width of the classes of EosResult::PairG [length]: 0.02 d, fine enough for the contact
/// peak of the dense fluid, which falls over about 0.1 d.
inline constexpr double PairClassWidth = 0.02;

/// The centre of class b of EosResult::PairG [d], as gr-eta*.csv writes it: (2b + 1) / 100
/// rounds to the decimal itself (1.01, 0.95), where (b + 0.5) * 0.02 would carry the rounding
/// of 0.02.
inline double PairClassCentre(size_t b) { return (2.0 * b + 1) / (2.0 / PairClassWidth); }

/// The classes of EosResult::PairG for a room of side `side` [length]: 5 d of them, or as
/// many whole ones as the half room holds.
int PairClasses(double side);

/// kT of `discs` discs of total kinetic energy `kinetic` whose total momentum is fixed (zero
/// from the start): 2N - 2 degrees of freedom share the energy, so kT = K / (N - 1).
double Temperature(double kinetic, int discs);

/// Z = P A / (N kT) from the collision virial in two dimensions: 1 + W / (2 integral of N kT dt),
/// with W the sum of r_ij . dv_i (= d |dv_i| at contact, unit mass) over the collisions of
/// the measuring time and kT = K / (N - 1) (Temperature) from the kinetic energy K. The 2 is
/// the dimension: the pressure is the mean of the two diagonal momentum fluxes.
double CompressibilityFactor(double virialSum, double kineticIntegral, int discs);

/// The start of a point's discs as `settings` asks for it; false where it cannot be made.
bool MakeStart(const EosSettings& settings, DiscStart& start);

/// Why a point cannot be run, or nullptr if it can: the start must hold the discs at eta,
/// and the classic model has room for at most 1000 molecules.
const char* EosRefusal(LabModel model, const EosSettings& settings);

/// Why `settings.Resume` cannot be taken up as the run of `model` with these settings, or ""
/// if it can: the checkpoint must be of the exact model with the same discs, packing
/// fraction, seed, start, numbers of collisions, blocks, speed classes and settling, and its
/// saved state whole and consistent.
std::string ResumeRefusal(LabModel model, const EosSettings& settings);

/// Runs one point. The exact model equilibrates and measures for the given numbers of
/// collisions; the classic model flies for the time the exact motion needs for them (at the
/// collision rate that Henderson's Z implies) and counts the collisions it performs in that
/// time. `progress` (may be empty) is told the fraction done now and then. The classic model
/// overwrites SimState. Call only when EosRefusal gives nullptr (and, with settings.Resume,
/// ResumeRefusal "").
EosResult RunEosPoint(LabModel model, const EosSettings& settings,
                      const std::function<void(double)>& progress);
