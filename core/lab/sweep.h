// A sweep of the lab: the points (model x packing fraction) of one command, each run as
// several independent replicas (seeds), on as many threads as asked, or one shard of them for
// a batch scheduler's job array; and what the replicas of a point say together.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/lab/eos.h"

/// What a sweep runs: every packing fraction with every model, each with every seed. The
/// settings' Packing and Seed are those of each run; the rest is common.
struct SweepPlan {
  EosSettings Settings;
  std::vector<LabModel> Models = {LabModel::Exact};
  std::vector<double> Packings;
  std::vector<uint64_t> Seeds = {1};
};

/// One run of a sweep: its place in the sweep's fixed order (packing fraction, then model,
/// then seed) and its settings.
struct SweepRun {
  int Index = 0;
  LabModel Model = LabModel::Exact;
  EosSettings Settings;
};

/// Every run of the plan in the sweep's order.
std::vector<SweepRun> SweepRuns(const SweepPlan& plan);

/// The runs of shard `shard` of `shards` (1 <= shard <= shards): every shards-th run from
/// the shard-th, so each shard gets each packing fraction's share of the work.
std::vector<SweepRun> ShardRuns(const std::vector<SweepRun>& runs, int shard, int shards);

/// Runs the given runs on `jobs` threads (at least 1) and returns their results in the order
/// of `runs`, the same whatever `jobs` is: each run is a seeded computation of its own.
/// The classic model's runs share the classroom record (SimState) and so take turns. Where
/// no thread can be started the calling one runs them all.
/// `progress` (may be empty) is told, from any thread but one at a time, the run and the
/// share of all the work done. Throws RunStopped, once every thread has ended, when a run's
/// EosSettings::Stop stopped it (the runs under way then stop too, the others do not start).
std::vector<EosResult> RunSweep(const std::vector<SweepRun>& runs, int jobs,
                                const std::function<void(const SweepRun&, double)>& progress);

/// The replicas of one point together.
struct EosPoint {
  std::vector<EosResult> Replicas;  ///< one per seed, in the order of the seeds
  /// The replicas' figures combined: Z their mean; energy and momentum drift the largest;
  /// the smallest distance the smallest; counts, times and chi-squares summed (a sum of
  /// independent chi-squares is one, of the summed degrees of freedom); the p-value of the
  /// sum; the observables (psi4, psi6, g(d), free times, diffusion) their mean; the seed of
  /// the first replica; complete if every one is; the errors of Z (quoted, plain, blocking)
  /// each combined as BlockError is, the blocking's length the longest, and converged if
  /// every replica's analysis is.
  EosResult Summary;
  /// sqrt(sum of the replicas' errors squared) / R, of their quoted errors (EosResult::ZError:
  /// the larger of the plain block error and the blocking error).
  double BlockError = 0;
  double SpreadError = 0;  ///< standard deviation of the replicas' Z / sqrt(R) (0 for one)
  /// p-value of the replicas' Z about their mean against their block errors (chi-square of
  /// R - 1 degrees of freedom); 1 for one replica.
  double AgreementP = 1;
  /// The error to quote: the larger of the two.
  double Error() const { return SpreadError > BlockError ? SpreadError : BlockError; }
  /// The replicas disagree beyond their block errors (AgreementP below 0.01).
  bool Disagree() const { return AgreementP < 0.01; }
  /// A replica's Z or |Psi6| drifted between the halves of its measurement, its settling
  /// (EosSettings::SettleUntilSteady) ended at the limit, or its blocking analysis did not
  /// converge (the run is too short for its correlation time).
  bool Unsettled() const;
  /// The flags in words: "replicas disagree", "Z drifts", "psi6 drifts", "not steady" (the
  /// settling of EosSettings::SettleUntilSteady reached its limit), "error not converged" (a
  /// replica's blocking analysis found no block length long enough), joined by "; ", or ""
  /// when there is none.
  std::string Flags() const;
};

/// The replicas of each point of the results (in the sweep's order), combined.
std::vector<EosPoint> CombineReplicas(const std::vector<EosResult>& results);
