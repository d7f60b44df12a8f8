// A whole calculation run as a process, with the reference step and with the fast one, timed
// in the same run and given as a ratio: hardspheres-headless started in a folder of its own
// with a configuration of 1000 molecules (density 0.5, diameter 0.08: the largest the start-up
// check lets 1000 molecules have at that density) and 1000 steps, played by a script that
// places them (Accidental), runs cAlc. to its end and leaves the program. The reference runs
// with HS_SEARCH=reference. Start-up, the configuration, placement, the screens and the exit
// are all in the time. Runs alternate between the two forms; the medians are compared. Every
// run's text (the report of every hundredth step) must be the same, and one more run of each
// writes the text screen at the run's end as a picture, which must be the same too; the exit
// code is 2 if anything differs.
//
// Usage: calc_ratio [fast runs, default 15] [reference runs, default 3]

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#ifndef HS_HEADLESS_PATH
#error "HS_HEADLESS_PATH names the headless program"
#endif

namespace {

using Clock = std::chrono::steady_clock;

const char* const kScript =
    "key Enter\n"  // the author window
    "key a\n"      // Accidental
    "key a\n"      // cAlc.
    "until-text Press key to continue\n";
const char* const kShot = "shot report\n";
const char* const kLeave =
    "key Enter\n"
    "key x\n"
    "key y\n";

bool WriteFile(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary);
  out << text;
  return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the headless program in folder with the script, its output into outPath; the wall
// time [s], or a negative value if it did not end with exit code 0.
double RunOnce(const std::string& folder, const std::string& script, bool reference,
               const std::string& outPath) {
  std::fflush(stdout);  // or the child would write what is still buffered once more
  const Clock::time_point start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(folder.c_str()) != 0) _exit(127);
    if (std::freopen(outPath.c_str(), "w", stdout) == nullptr) _exit(127);
    if (reference) {
      setenv("HS_SEARCH", "reference", 1);
    } else {
      unsetenv("HS_SEARCH");
    }
    execl(HS_HEADLESS_PATH, HS_HEADLESS_PATH, "--shots", folder.c_str(), script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? seconds : -1;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  const int fastRuns = argc > 1 ? std::max(1, std::atoi(argv[1])) : 15;
  const int referenceRuns = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  char folderTemplate[] = "/tmp/calc_ratio.XXXXXX";
  if (mkdtemp(folderTemplate) == nullptr) {
    std::perror("calc_ratio: mkdtemp");
    return 1;
  }
  const std::string folder = folderTemplate;
  const std::string run = folder + "/run.txt", shot = folder + "/shot.txt";
  if (!WriteFile(folder + "/tirvak.cfg",
                 "1000\r\n 5.0000000000000000E-0001\r\n 8.0000000000000000E-0002\r\n1000\r\n") ||
      !WriteFile(run, std::string(kScript) + kLeave) ||
      !WriteFile(shot, std::string(kScript) + kShot + kLeave)) {
    std::fprintf(stderr, "calc_ratio: cannot write into %s\n", folder.c_str());
    return 1;
  }
  std::printf("hardspheres-headless, 1000 molecules (density 0.5, diameter 0.08), 1000 steps, "
              "placement, start-up and exit included; %d fast and %d reference runs, "
              "alternating\n",
              fastRuns, referenceRuns);

  std::vector<double> fast, reference;
  bool same = true;
  std::string expected;
  // The reference runs spread among the fast ones: one first, the others evenly after.
  const int total = fastRuns + referenceRuns;
  for (int k = 0; k < total; ++k) {
    const bool isReference =
        static_cast<int>(reference.size()) < referenceRuns &&
        k * referenceRuns >= static_cast<int>(reference.size()) * total;
    const std::string out = folder + (isReference ? "/reference.out" : "/fast.out");
    const double seconds = RunOnce(folder, run, isReference, out);
    if (seconds < 0) {
      std::fprintf(stderr, "calc_ratio: a %s run failed (output in %s)\n",
                   isReference ? "reference" : "fast", out.c_str());
      return 1;
    }
    (isReference ? reference : fast).push_back(seconds);
    const std::string text = ReadFile(out);
    if (expected.empty()) expected = text;
    same = same && text == expected;
  }
  // The text screen at the run's end, as a picture, from one more run of each.
  std::string pictures[2];
  for (int f = 0; f < 2; ++f) {
    const std::string sub = folder + (f == 0 ? "/reference" : "/fast");
    if (mkdir(sub.c_str(), 0700) != 0 ||
        !WriteFile(sub + "/tirvak.cfg", ReadFile(folder + "/tirvak.cfg")) ||
        RunOnce(sub, shot, f == 0, sub + "/out") < 0) {
      std::fprintf(stderr, "calc_ratio: the run with the picture failed in %s\n", sub.c_str());
      return 1;
    }
    pictures[f] = ReadFile(sub + "/report.png");
  }
  same = same && !pictures[0].empty() && pictures[0] == pictures[1];

  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("reference median %.3f s (", Median(reference));
  for (const double s : reference) std::printf(" %.3f", s);
  std::printf(" )\nfast      median %.4f s (", Median(fast));
  for (const double s : fast) std::printf(" %.4f", s);
  std::printf(" )\nratio %.0fx, same text and picture: %s, load average %.2f %.2f %.2f\n",
              Median(reference) / Median(fast), same ? "yes" : "NO", load[0], load[1], load[2]);
  if (same) std::filesystem::remove_all(folder);
  return same ? 0 : 2;
}
