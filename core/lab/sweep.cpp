/*
 * Runs a grid of simulations on several threads and merges the runs that differ only in their seed
 * into points with one value and error per quantity. The list of runs is built first, may be cut
 * into shards, and is then worked off by a pool whose results stand in the order of the list,
 * whichever run ends first. Merging relies on that order: it joins neighbours in the list, so the
 * runs of one point must stand next to each other. The flags of a point are read from the results
 * kept in it, not from the merged summary.
 */
#include "core/lab/sweep.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "core/lab/stats.h"

// Seeds vary fastest, so the replicas of one packing and model come out next to each other, as
// CombineReplicas needs. Index is the place in the whole list: with 2 models and 3 seeds, the
// second packing starts at 6.
std::vector<SweepRun> SweepRuns(const SweepPlan& plan) {
  std::vector<SweepRun> runs;
  for (double eta : plan.Packings) {
    for (LabModel model : plan.Models) {
      for (uint64_t seed : plan.Seeds) {
        SweepRun run;
        run.Index = static_cast<int>(runs.size());
        run.Model = model;
        run.Settings = plan.Settings;
        run.Settings.Packing = eta;
        run.Settings.Seed = seed;
        runs.push_back(run);
      }
    }
  }
  return runs;
}

// Shards count from 1 and must be at least 1 in number. Runs are dealt out in turn: of 7 runs in 3
// shards, shard 1 gets indices 0, 3 and 6. Each run keeps its Index from the whole list, so
// replicas of one point usually land in different shards and have to be put back in Index order
// before CombineReplicas sees them.
std::vector<SweepRun> ShardRuns(const std::vector<SweepRun>& runs, int shard, int shards) {
  std::vector<SweepRun> mine;
  for (const SweepRun& run : runs) {
    if (run.Index % shards == shard - 1) mine.push_back(run);
  }
  return mine;
}

std::vector<EosResult> RunSweep(const std::vector<SweepRun>& runs, int jobs,
                                const std::function<void(const SweepRun&, double)>& progress) {
  std::vector<EosResult> results(runs.size());
  std::vector<double> done(runs.size(), 0.0);  // share of each run done, under `report`
  std::mutex report, classroom;
  std::atomic<size_t> next{0};
  std::atomic<bool> stopped{false};  // a run was stopped (EosSettings::Stop): start no more
  const auto worker = [&] {
    // The atomic increment gives each index to one worker only, so results[k] has a single writer
    // and needs no lock.
    for (size_t k = next++; k < runs.size() && !stopped; k = next++) {
      const SweepRun& run = runs[k];
      if (run.Settings.Stop && run.Settings.Stop->load()) {
        stopped = true;
        break;
      }
      // Calls of progress come one at a time, under the lock that also guards `done`, so a slow
      // callback holds up the other runs that report. The fraction passed is that of the whole
      // sweep, with each run weighing the same: of 4 runs, one finished and one half done give
      // 0.375.
      const auto told = [&](double fraction) {
        if (!progress) return;
        std::lock_guard<std::mutex> lock(report);
        done[k] = fraction;
        double sum = 0;
        for (double d : done) sum += d;
        progress(run, sum / runs.size());
      };
      try {
        if (run.Model == LabModel::Classic) {
          // Runs of the Classic model go one at a time, the lock held for the whole run; a worker
          // waiting here keeps its thread, while other models run alongside.
          std::lock_guard<std::mutex> lock(classroom);
          results[k] = RunEosPoint(run.Model, run.Settings, told);
        } else {
          results[k] = RunEosPoint(run.Model, run.Settings, told);
        }
      } catch (const RunStopped&) {
        stopped = true;
      }
    }
  };
  // The calling thread is one of the workers: 8 jobs for 3 runs make 3 threads, two of them in the
  // pool. Zero or negative jobs still leave the caller working.
  const int threads = std::max(1, std::min<int>(jobs, static_cast<int>(runs.size())));
  std::vector<std::thread> pool;
  try {
    for (int t = 1; t < threads; ++t) pool.emplace_back(worker);
  } catch (const std::system_error&) {
    // No more threads to be had (a browser build without them): the ones there are, and this
    // one, take all the runs between them all the same.
  }
  worker();
  // The workers refer to local variables of this function, so all must have ended before it
  // returns or throws. A stopped sweep gives no results at all, not even those of runs already
  // finished.
  for (std::thread& t : pool) t.join();
  if (stopped) throw RunStopped();
  return results;
}

// One replica that drifts or whose blocking did not converge is enough; disagreement between
// replicas is not asked here, only in Flags.
bool EosPoint::Unsettled() const {
  return std::any_of(Replicas.begin(), Replicas.end(),
                     [](const EosResult& r) { return r.Drifting() || !r.BlockingConverged; });
}

std::string EosPoint::Flags() const {
  std::string flags;
  const auto add = [&flags](const char* flag) {
    if (!flags.empty()) flags += "; ";
    flags += flag;
  };
  if (Disagree()) add("replicas disagree");
  if (std::any_of(Replicas.begin(), Replicas.end(), [](const EosResult& r) { return r.ZDrifting(); })) {
    add("Z drifts");
  }
  if (std::any_of(Replicas.begin(), Replicas.end(), [](const EosResult& r) { return r.Psi6Drifting(); })) {
    add("psi6 drifts");
  }
  // A run with no settling windows is not reported as unsteady, whatever its Steady says.
  if (std::any_of(Replicas.begin(), Replicas.end(), [](const EosResult& r) { return r.SettleWindows > 0 && !r.Steady; })) {
    add("not steady");
  }
  if (std::any_of(Replicas.begin(), Replicas.end(), [](const EosResult& r) { return !r.BlockingConverged; })) {
    add("error not converged");
  }
  return flags;
}

namespace {

// The error of the replicas' mean of a quantity, quoted as Z's is: the larger of the block
// error (their own errors combined, sqrt(sum e^2) / R) and the spread error (their standard
// deviation / sqrt(R), with two or more).
double ReplicaError(const std::vector<double>& values, const std::vector<double>& errors) {
  // Needs at least one value. For values 1 and 3 with errors 0.5 each, the block error is
  // sqrt(0.5) / 2 = 0.354 and the spread error sqrt(2 / 1 / 2) = 1, so 1 is returned.
  const double count = static_cast<double>(values.size());
  double mean = 0, squares = 0, spread = 0;
  for (size_t k = 0; k < values.size(); ++k) {
    mean += values[k] / count;
    squares += errors[k] * errors[k];
  }
  for (double v : values) spread += (v - mean) * (v - mean);
  const double block = std::sqrt(squares) / count;
  return values.size() >= 2 ? std::max(block, std::sqrt(spread / (count - 1) / count)) : block;
}

// The replicas' pair distributions and contact values together: their means and the errors
// of ReplicaError, class by class.
void CombinePairs(const std::vector<EosResult>& replicas, EosResult& s) {
  std::vector<double> values, errors;
  for (const EosResult& r : replicas) {
    values.push_back(r.ContactG);
    errors.push_back(r.ContactGError);
  }
  s.ContactGError = ReplicaError(values, errors);
  // Z at contact is linear in g(d) with slope 2 eta, so its error is scaled by the same factor.
  s.ZContactError = 2 * s.Packing * s.ContactGError;
  // The first replica sets the number of classes; a shorter one counts as 0 in the classes it
  // lacks.
  const size_t classes = replicas.front().PairG.size();
  s.PairG.assign(classes, 0.0);
  s.PairGError.assign(classes, 0.0);
  for (size_t b = 0; b < classes; ++b) {
    values.clear();
    errors.clear();
    for (const EosResult& r : replicas) {
      values.push_back(b < r.PairG.size() ? r.PairG[b] : 0.0);
      errors.push_back(b < r.PairGError.size() ? r.PairGError[b] : 0.0);
    }
    for (double v : values) s.PairG[b] += v / static_cast<double>(values.size());
    s.PairGError[b] = ReplicaError(values, errors);
  }
}

// The other observables' errors of the replicas together (ReplicaError), and the figures of
// the order parameters' sums by block only where every replica has them.
void CombineObservableErrors(const std::vector<EosResult>& replicas, EosResult& s) {
  // One replica without order samples is enough to set the summed count and the ordering errors to
  // 0.
  const bool ordered = std::all_of(replicas.begin(), replicas.end(), [](const EosResult& r) { return r.OrderSamples > 0; });
  s.OrderSamples = 0;
  for (const EosResult& r : replicas) s.OrderSamples += ordered ? r.OrderSamples : 0;
  using Field = double EosResult::*;
  const std::pair<Field, Field> ordering[] = {
      {&EosResult::Psi6, &EosResult::Psi6Error},
      {&EosResult::Psi4, &EosResult::Psi4Error},
      {&EosResult::Psi6Susceptibility, &EosResult::Psi6SusceptibilityError},
      {&EosResult::Psi4Susceptibility, &EosResult::Psi4SusceptibilityError},
      {&EosResult::LocalPsi6, &EosResult::LocalPsi6Error},
      {&EosResult::LocalPsi4, &EosResult::LocalPsi4Error}};
  const std::pair<Field, Field> others[] = {
      {&EosResult::MeanFreeTime, &EosResult::MeanFreeTimeError},
      {&EosResult::MeanFreePath, &EosResult::MeanFreePathError},
      {&EosResult::MeanSquaredDisplacement, &EosResult::MeanSquaredDisplacementError},
      {&EosResult::Diffusion, &EosResult::DiffusionError}};
  const auto combine = [&](Field value, Field error) {
    std::vector<double> values, errors;
    for (const EosResult& r : replicas) {
      values.push_back(r.*value);
      errors.push_back(r.*error);
    }
    s.*error = ReplicaError(values, errors);
  };
  for (const auto& [value, error] : ordering) {
    if (ordered) {
      combine(value, error);
    } else {
      s.*error = 0;
    }
  }
  // The figures that only the sums by block give (their means are Combine's) stand for the
  // point only where every replica kept them.
  if (!ordered) {
    // This overwrites means already stored in the summary, so the function has to be called after
    // Combine has averaged the fields.
    for (Field value : {&EosResult::Psi4Susceptibility, &EosResult::LocalPsi6, &EosResult::LocalPsi4}) s.*value = 0;
  }
  for (const auto& [value, error] : others) combine(value, error);
}

// Needs at least one replica. The summary starts as a copy of the first, so a field not merged
// below keeps that replica's value.
EosPoint Combine(std::vector<EosResult> replicas) {
  EosPoint p;
  p.Replicas = std::move(replicas);
  const double count = static_cast<double>(p.Replicas.size());
  EosResult& s = p.Summary;
  s = p.Replicas.front();
  double sumZ = 0, squares = 0, plainSquares = 0, blockingSquares = 0, chi2 = 0;
  int dof = 0;
  // Sums restart from zero because the loop adds the first replica again; the maxima, minima and
  // logical ands may start from its copied values, as counting it twice does not change them.
  s.Collisions = s.Equilibration = s.Steps = s.SpeedSamples = s.Psi6Samples = 0;
  s.CollisionsPerDisc = s.Seconds = s.MeasuredTime = 0;
  for (const EosResult& r : p.Replicas) {
    sumZ += r.Z;
    squares += r.ZError * r.ZError;
    plainSquares += r.ZPlainError * r.ZPlainError;
    blockingSquares += r.ZBlockingError * r.ZBlockingError;
    s.BlockingLength = std::max(s.BlockingLength, r.BlockingLength);
    s.BlockingConverged = s.BlockingConverged && r.BlockingConverged;
    // The drift largest in size is kept with its sign.
    if (std::fabs(r.EnergyDrift) > std::fabs(s.EnergyDrift)) s.EnergyDrift = r.EnergyDrift;
    s.MomentumDrift = std::max(s.MomentumDrift, r.MomentumDrift);
    s.SmallestRatio = std::min(s.SmallestRatio, r.SmallestRatio);
    s.Collisions += r.Collisions;
    s.Equilibration += r.Equilibration;
    s.CollisionsPerDisc += r.CollisionsPerDisc;
    s.Seconds += r.Seconds;
    s.MeasuredTime += r.MeasuredTime;
    s.Steps += r.Steps;
    s.SpeedSamples += r.SpeedSamples;
    s.Psi6Samples += r.Psi6Samples;
    chi2 += r.SpeedChiSquare;
    dof += r.SpeedDegrees;
    s.Complete = s.Complete && r.Complete;
    s.SettleWindows = std::max(s.SettleWindows, r.SettleWindows);
    s.Steady = s.Steady && r.Steady;
  }
  s.Z = sumZ / count;
  // The observables: the replicas' mean.
  for (double EosResult::*field : {&EosResult::Psi4, &EosResult::Psi6, &EosResult::Psi6Susceptibility,
                                    &EosResult::ContactG, &EosResult::ZContact, &EosResult::MeanFreeTime,
                                    &EosResult::EnskogFreeTime, &EosResult::MeanFreePath,
                                    &EosResult::MeanSquaredDisplacement, &EosResult::Diffusion,
                                    &EosResult::Psi4Susceptibility, &EosResult::LocalPsi6, &EosResult::LocalPsi4}) {
    double sum = 0;
    for (const EosResult& r : p.Replicas) sum += r.*field;
    s.*field = sum / count;
  }
  CombinePairs(p.Replicas, s);
  CombineObservableErrors(p.Replicas, s);
  // The replicas are taken as independent, so errors add in squares: 0.03 and 0.04 give 0.05 / 2 =
  // 0.025. The spread between replicas does not enter here; it goes to SpreadError.
  s.ZError = std::sqrt(squares) / count;
  s.ZPlainError = std::sqrt(plainSquares) / count;
  s.ZBlockingError = std::sqrt(blockingSquares) / count;
  // Sums of independent chi-squares follow the same distribution with the degrees of freedom
  // added, so one tail probability tests all replicas' speeds together.
  s.SpeedChiSquare = chi2;
  s.SpeedDegrees = dof;
  s.SpeedP = s.SpeedSamples > 0 ? ChiSquareTail(chi2, dof) : 0.0;
  s.CollisionsPerSecond = s.Seconds > 0 ? (s.Collisions + s.Equilibration) / s.Seconds : 0.0;
  p.BlockError = s.ZError;
  if (p.Replicas.size() >= 2) {
    double spread = 0, agreement = 0;
    bool errors = true;
    for (const EosResult& r : p.Replicas) {
      spread += (r.Z - s.Z) * (r.Z - s.Z);
      errors = errors && r.ZError > 0;
      if (r.ZError > 0) agreement += (r.Z - s.Z) * (r.Z - s.Z) / (r.ZError * r.ZError);
    }
    p.SpreadError = std::sqrt(spread / (count - 1) / count);
    // One degree of freedom goes to the mean, taken from the same replicas. Z of 2.00 and 2.06
    // with errors 0.02 give 2 (0.03 / 0.02)^2 = 4.5 at one degree, a probability of about 0.034.
    // If any replica has no error the test cannot be made and 1 is stored.
    p.AgreementP = errors ? ChiSquareTail(agreement, static_cast<int>(p.Replicas.size()) - 1) : 1.0;
  }
  return p;
}

}  // namespace

std::vector<EosPoint> CombineReplicas(const std::vector<EosResult>& results) {
  std::vector<EosPoint> points;
  std::vector<EosResult> group;
  for (const EosResult& r : results) {
    // Only neighbours are joined: equal settings further apart in the list give separate points.
    // Packing is compared exactly, which holds for replicas given the same value from the plan.
    if (!group.empty() && (group.front().Model != r.Model || group.front().Packing != r.Packing ||
                           group.front().Discs != r.Discs)) {
      points.push_back(Combine(std::move(group)));
      // A vector that was moved from has unspecified contents, so it is cleared before the next
      // group is collected.
      group.clear();
    }
    group.push_back(r);
  }
  if (!group.empty()) points.push_back(Combine(std::move(group)));
  return points;
}
