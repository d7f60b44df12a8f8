// Collisions per second of the lab's exact engine at every size it is used at, after the gas
// has mixed, and the memory it holds: the engine's figures from N = 1e3 to 1e6.
//
// lab_speed [--n N,N,...] [--eta E,E,...] [--mix C] [--seconds S]
// lab_speed --point 1 --n N --eta E [--cell-order 0|1]: one point, this process (0: without
//   the renumbering in cell order, 1: with it, to see what it brings; by default as the
//   engine chooses for the size).
//   defaults: N = 1000,10000,100000,1000000; eta = 0.3,0.5,0.7; C = 20 collisions per disc
//   from the square lattice before timing; about S = 1 s of collisions timed per point.
// Rates are per second of the process's processor time (also per second of the wall clock,
// which on a shared machine counts the waits for a core too).
// Every point runs in a process of its own (this program started again), so each one's peak
// memory is its own.

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/lab/event_discs.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// Processor time of this process [s]: on a machine shared with other work the wall clock
// also counts the time the process waited for a core, the processor time only its own.
double CpuSeconds() {
  timespec t;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return t.tv_sec + 1e-9 * t.tv_nsec;
}

std::string Processor() {
  std::ifstream info("/proc/cpuinfo");
  for (std::string line; std::getline(info, line);) {
    if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
  }
  return "unknown processor";
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"), or -1.
long StatusKb(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0 && line[std::strlen(field)] == ':') {
      return std::atol(line.c_str() + std::strlen(field) + 1);
    }
  }
  return -1;
}

template <class T>
std::vector<T> List(const char* text) {
  std::vector<T> out;
  std::stringstream in(text);
  for (std::string item; std::getline(in, item, ',');) out.push_back(static_cast<T>(std::atof(item.c_str())));
  return out;
}

// One point, in this process: prints one table row.
int Point(int n, double eta, double mix, double seconds, int cellOrder) {
  const long before = StatusKb("VmRSS");
  DiscStart start;
  if (!LatticeStart(n, eta, 1.0, 1, start)) {
    std::printf("| %8d | %.1f | no lattice start |\n", n, eta);
    return 0;
  }
  EventDiscs engine(start);
  if (cellOrder >= 0) engine.KeepCellOrder(cellOrder != 0);
  start = DiscStart{};  // only the engine's own memory counts
  DiscCollision hit;
  const long mixing = static_cast<long>(mix * n / 2);  // two discs per collision
  const double mixStart = CpuSeconds();
  for (long c = 0; c < mixing; ++c) engine.NextCollision(hit);
  const double mixTook = CpuSeconds() - mixStart;
  const long held = StatusKb("VmRSS") - before;

  const int64_t events0 = engine.EventsProcessed();
  long collisions = 0;
  const int batch = 20000;
  const Clock::time_point begin = Clock::now();
  const double cpuBegin = CpuSeconds();
  double cpu = 0;
  do {
    for (int k = 0; k < batch; ++k) engine.NextCollision(hit);
    collisions += batch;
    cpu = CpuSeconds() - cpuBegin;
  } while (cpu < seconds);
  const double wall = Seconds(begin);
  const double events = static_cast<double>(engine.EventsProcessed() - events0) / collisions;
  std::printf("| %8d | %.1f | %6.2f | %6.2f | %6.2f | %5.2f | %7.1f | %7.1f |\n", n, eta, collisions / cpu * 1e-6,
              collisions / wall * 1e-6, mixing / mixTook * 1e-6, events, held / 1024.0, StatusKb("VmHWM") / 1024.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const char* sizes = "1000,10000,100000,1000000";
  const char* etas = "0.3,0.5,0.7";
  const char* mix = "20";
  const char* seconds = "1";
  bool one = false;
  int cellOrder = -1;  // the engine's own choice
  for (int a = 1; a + 1 < argc; a += 2) {
    if (!std::strcmp(argv[a], "--n")) sizes = argv[a + 1];
    if (!std::strcmp(argv[a], "--eta")) etas = argv[a + 1];
    if (!std::strcmp(argv[a], "--mix")) mix = argv[a + 1];
    if (!std::strcmp(argv[a], "--seconds")) seconds = argv[a + 1];
    if (!std::strcmp(argv[a], "--point")) one = true;
    if (!std::strcmp(argv[a], "--cell-order")) cellOrder = std::atoi(argv[a + 1]) != 0 ? 1 : 0;
  }
  if (one) return Point(List<int>(sizes)[0], List<double>(etas)[0], std::atof(mix), std::atof(seconds), cellOrder);

  std::printf("Exact hard discs after %s collisions per disc from the lattice, one core, %s\n", mix,
              Processor().c_str());
  std::printf("| N | eta | M collisions/s | M/s wall clock | M/s while mixing | events/collision | engine MB | peak MB |\n");
  std::printf("|---|---|---|---|---|---|---|---|\n");
  std::fflush(stdout);
  for (const int n : List<int>(sizes)) {
    for (const double eta : List<double>(etas)) {
      // A process of its own per point, so that its peak memory is its own.
      const pid_t child = fork();
      if (child == 0) {
        const std::string nText = std::to_string(n), etaText = std::to_string(eta);
        execl("/proc/self/exe", argv[0], "--point", "1", "--n", nText.c_str(), "--eta", etaText.c_str(), "--mix",
              mix, "--seconds", seconds, static_cast<char*>(nullptr));
        _exit(127);
      }
      int status = 0;
      waitpid(child, &status, 0);
      std::fflush(stdout);
    }
  }
  return 0;
}
