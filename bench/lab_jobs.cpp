// Wall-clock time of a sweep of the lab's exact model on one thread against the same sweep
// on J threads, in the same run, with their ratio: how far --jobs shares the work. The
// sweep: P packing fractions (0.30 to 0.65) of N discs, one replica each; the two runs must
// give the same results, which is checked too.
//
// lab_jobs [--points P] [--jobs J] [--n N] [--collisions C]
//   defaults: 8 points, 8 threads, 1024 discs, 400000 collisions a point.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "core/lab/sweep.h"

namespace {

double Seconds(std::chrono::steady_clock::time_point from) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  int points = 8, jobs = 8, n = 1024;
  long long collisions = 400000;
  for (int a = 1; a + 1 < argc; a += 2) {
    if (!std::strcmp(argv[a], "--points")) points = std::atoi(argv[a + 1]);
    if (!std::strcmp(argv[a], "--jobs")) jobs = std::atoi(argv[a + 1]);
    if (!std::strcmp(argv[a], "--n")) n = std::atoi(argv[a + 1]);
    if (!std::strcmp(argv[a], "--collisions")) collisions = std::atoll(argv[a + 1]);
  }
  SweepPlan plan;
  plan.Settings.Discs = n;
  plan.Settings.Collisions = collisions;
  plan.Settings.EquilibrationPerDisc = 50;
  for (int p = 0; p < points; ++p) plan.Packings.push_back(0.30 + 0.35 * p / (points > 1 ? points - 1 : 1));
  const std::vector<SweepRun> runs = SweepRuns(plan);

  auto start = std::chrono::steady_clock::now();
  const std::vector<EosResult> one = RunSweep(runs, 1, {});
  const double serial = Seconds(start);
  start = std::chrono::steady_clock::now();
  const std::vector<EosResult> many = RunSweep(runs, jobs, {});
  const double parallel = Seconds(start);

  double longest = 0;  // no share of the runs can end before the longest of them
  for (const EosResult& r : one) longest = std::max(longest, r.Seconds);
  bool same = true;
  for (size_t k = 0; k < runs.size(); ++k) same = same && one[k].Z == many[k].Z && one[k].ZError == many[k].ZError;
  std::printf("%d points of %d discs, %lld collisions each, on a machine of %u cores\n", points, n, collisions,
              std::thread::hardware_concurrency());
  std::printf("1 thread:   %.3f s\n%d threads: %.3f s\nratio %.3f (the threads' time over one thread's; "
              "1/%d would be a perfect share)\nresults %s\n",
              serial, jobs, parallel, parallel / serial, jobs, same ? "the same" : "DIFFER");
  std::printf("the longest run alone: %.3f s, %.3f of one thread's time (the least any share can take)\n",
              longest, longest / serial);
  return same ? 0 : 1;
}
