// Collisions per second of the lab's exact engine and of the straightforward exact method
// that rescans every pair after each collision, measured side by side in the same run from
// the same equilibrated state, with their ratio; then the exactness of a long run.
//
// lab_ratio [--n N] [--eta ETA] [--seconds S] [--long C]
//   defaults: 1000 discs at eta 0.5, about 1 s per method, 1000000 collisions for the long run.

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/lab/event_discs.h"
#include "core/lab/rescan_discs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

// Collisions per second of an engine over about `seconds`, in batches.
template <class Engine>
double Rate(Engine& engine, double seconds, long& collisions, int batch) {
  collisions = 0;
  DiscCollision hit;
  const Clock::time_point start = Clock::now();
  double elapsed = 0;
  do {
    for (int k = 0; k < batch; ++k) engine.NextCollision(hit);
    collisions += batch;
    elapsed = Seconds(start);
  } while (elapsed < seconds);
  return collisions / elapsed;
}

}  // namespace

int main(int argc, char** argv) {
  int n = 1000;
  double eta = 0.5, seconds = 1.0;
  long longRun = 1000000;
  for (int a = 1; a + 1 < argc; a += 2) {
    if (!std::strcmp(argv[a], "--n")) n = std::atoi(argv[a + 1]);
    if (!std::strcmp(argv[a], "--eta")) eta = std::atof(argv[a + 1]);
    if (!std::strcmp(argv[a], "--seconds")) seconds = std::atof(argv[a + 1]);
    if (!std::strcmp(argv[a], "--long")) longRun = std::atol(argv[a + 1]);
  }
  DiscStart lattice;
  if (!LatticeStart(n, eta, 1.0, 1, lattice)) {
    std::fprintf(stderr, "lab_ratio: no lattice start for %d discs at %g\n", n, eta);
    return 2;
  }
  // A fluid state to start both from: 100 collisions per disc after the lattice.
  EventDiscs settle(lattice);
  DiscCollision hit;
  for (long c = 0; c < 50L * n; ++c) settle.NextCollision(hit);
  const DiscStart start = settle.State();

  std::printf("Exact hard discs, N = %d, eta = %.2f, one core, %s\n", n, eta, Processor().c_str());
  long fastCount = 0, slowCount = 0;
  EventDiscs fast(start);
  const double fastRate = Rate(fast, seconds, fastCount, 10000);
  RescanDiscs slow(start);
  const double slowRate = Rate(slow, seconds, slowCount, 10);
  std::printf("  event-driven (cells, calendar):        %12.0f collisions/s  (%ld collisions)\n",
              fastRate, fastCount);
  std::printf("  rescan every pair after each collision: %11.0f collisions/s  (%ld collisions)\n",
              slowRate, slowCount);
  std::printf("  ratio: %.0f\n", fastRate / slowRate);

  // Both methods from the same state collide the same pairs first.
  EventDiscs a(start);
  RescanDiscs b(start);
  int same = 0;
  for (; same < 200; ++same) {
    DiscCollision x, y;
    a.NextCollision(x);
    b.NextCollision(y);
    if (std::min(x.I, x.J) != std::min(y.I, y.J) || std::max(x.I, x.J) != std::max(y.I, y.J)) break;
  }
  std::printf("  the first %d collisions of both are the same pairs\n", same);

  EventDiscs exact(lattice);
  const double e0 = exact.KineticEnergy();
  double px0, py0;
  exact.Momentum(px0, py0);
  double smallest = 2;
  const Clock::time_point begin = Clock::now();
  for (long c = 0; c < longRun; ++c) {
    exact.NextCollision(hit);
    smallest = std::fmin(smallest, hit.Separation);
  }
  const double took = Seconds(begin);
  smallest = std::fmin(smallest, exact.SmallestSeparation());
  double px, py;
  exact.Momentum(px, py);
  std::printf("Over %ld collisions from the lattice (%.2f s, %.0f collisions/s):\n", longRun, took,
              longRun / took);
  std::printf("  relative energy drift %.2e, momentum change %.2e, smallest r/d 1 - %.2e\n",
              std::fabs(exact.KineticEnergy() - e0) / e0, std::hypot(px - px0, py - py0),
              1 - smallest);
  return 0;
}
