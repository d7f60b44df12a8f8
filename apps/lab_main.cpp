// hardspheres-lab eos [options]: the equation of state of hard discs measured with the exact
// event-driven model and with the classroom program's own step, set against published
// values. Prints a table and writes eos.csv and the pictures of the sweep (eos.png, order.png,
// transport.png).
//
// The command line is one CLI11 definition: each option's name, default (from EosSettings and
// the few defaults below), range and help are said once, and --help and the man page's check
// (tests/tools/lab_test.cpp) come from it.
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <CLI/CLI.hpp>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <thread>

#include <algorithm>
#include <atomic>
#include <memory>

#include "core/lab/eos.h"
#include "core/lab/observables.h"
#include "core/lab/sweep.h"
#include "io/lab/configuration.h"
#include "io/lab/eos_report.h"
#include "io/file_access.h"
#include "io/text_file.h"
#include "ui/device/device.h"
#include "views/chart.h"
#include "views/lab/eos_chart.h"
#include "views/lab/observables_chart.h"
#include "views/lab/pair_chart.h"
#include "views/lab/series_chart.h"
#include "views/lab/snapshot.h"

namespace fs = std::filesystem;

namespace {

// Set by SIGTERM or SIGINT while the runs write checkpoints: each run then writes one where
// it stands and the lab ends (exit status 3), to be taken up with --resume. A signal handler
// can reach nothing but a global; this is the lab program's only one.
std::atomic<bool> StopAsked{false};
extern "C" void AskStop(int) { StopAsked.store(true); }

// All cores: the runs are independent.
int DefaultJobs() { return std::max(1u, std::thread::hardware_concurrency()); }

// What the command line asks for: the settings of every point, the models and packing
// fractions to run, and where the files go. The defaults of the settings are EosSettings's.
struct LabCommand {
  SweepPlan plan;  // its Settings hold the defaults of a point
  std::string model = "exact";
  std::string packingList = "0.1,0.2,0.3,0.4,0.5,0.6,0.7";
  std::string start = "square";
  int replicas = 1;
  std::string seedList;  // "" : the seeds from --seed on, one per replica
  int jobs = DefaultJobs();
  int shard = 0, shards = 0;  // 0 0: the whole sweep
  std::string outDir = ".";
  std::vector<std::string> mergeDirs;
  std::string startFrom;  // a configuration file, or ""
  bool checkpoint = false;
  int64_t checkpointEvery = 0;  // collisions; 0: by the clock only
  bool resume = false;
  bool series = false;
  bool noSnapshots = false;
  bool blocksGiven = false;  // --blocks on the command line; without it, at most --collisions
};

constexpr const char* Description =
    R"(Measures the compressibility factor Z = PA/(NkT) of N equal hard discs (unit mass,
diameter 1) in a periodic square room at each packing fraction eta = N pi d^2 / (4 L^2),
each point as one or more independent replicas, and sets it beside Henderson's equation of
state and published reference values.
  hardspheres-lab merge DIR... [--out DIR] makes eos.csv, eos.png, order.png,
transport.png, replicas.csv, the g(r) files and the snapshots of a sweep run in shards (--shard) from the shards' folders, the
same as one run would.)";

constexpr const char* Outputs =
    R"(The table, one row per model and packing fraction:
  Z +- error     1 + sum of d|dv| over the collisions / (2 t N kT), kT = K/(N-1) (the total
                 momentum is zero: 2N-2 degrees of freedom), the mean of the replicas; the
                 error is the larger of the block error (a run's: the larger of the
                 standard error of its --blocks block averages and the blocking error,
                 that of the blocks merged pairwise until they are independent; of the
                 replicas together) and the spread error (the replicas' standard
                 deviation / sqrt(R)), both shown with several replicas;
                 Henderson  (1 + eta^2/8)/(1 - eta)^2; reference  a published square-box
                 value for the same N (Li et al. 2022: N = 72, 224, 870 at 0.65 to 0.73,
                 16384 at 0.704 to 0.716; Engel et al. 2013: 65536, 262144),
                 else the virial series of Clisby & McCoy (infinite N) for eta <= 0.5, else
                 the value of the largest N published (Bernard & Krauth 2011, N = 1048576,
                 at 0.70 to 0.72), marked * when it is not for the run's N; "-" where none
                 is known; (Z-ref)/err  the deviation in combined error bars; energy drift
                 (E_end - E_start)/E_start; min r/d  the smallest centre distance seen, in
                 diameters; flags  "replicas disagree" (their spread beyond their block
                 errors, p < 0.01), "Z drifts" or "psi6 drifts" (a replica's first and
                 second half of the measurement differ by more than four errors: it had
                 not settled), "error not converged" (a replica's blocking analysis found
                 no block length long enough: the run is too short for its correlation
                 time, its error a lower bound), "-" for none; after them the note other
                 N (finite size) where the reference is of another N at an eta where the
                 published Z of different N differ beyond their errors (0.67 to 0.72,
                 most near the transition, 0.70 to 0.72): the deviation is the sizes'
                 difference there.
  While it runs, a progress line on the terminal (standard error) names a model and
  packing fraction at work and how far the whole sweep is; it is cleared before the table.

eos.csv, one row per model and packing fraction (CR LF line ends):
  model, eta, discs, Z, Z_error, henderson, reference, reference_source, deviation,
  energy_drift, momentum_drift (|P_end - P_start|), min_r_over_d, collisions (measured),
  collisions_per_disc (2 C / N), equilibration_collisions, simulated_time (of the
  measurement), seconds (wall clock of the runs), collisions_per_second, steps (classic:
  steps made; exact: calendar events), speed_chi_square, speed_dof, speed_p_value (speeds
  sampled every 10 collisions per disc against the exact distribution of N discs of fixed
  energy and momentum, in 20 classes), speed_samples, seed, complete, reference_error,
  reference_discs (N of the reference, or infinite), reference_kind (same_n, other_n,
  infinite_n), replicas, seeds, Z_block_error, Z_spread_error, replica_agreement_p, psi6
  (the global hexatic order |Psi6| of the second halves), start, flags, psi4, psi6_mean
  (|Psi4| and |Psi6| over all the sampled configurations), psi6_susceptibility
  (N (<|Psi6|^2> - <|Psi6|>^2)), g_contact (g(r) at contact, a parabola through eight
  classes of 0.005 d), Z_contact (1 + 2 eta g_contact: a check of Z to a few per cent),
  mean_free_time (N t / 2C), enskog_free_time, mean_free_path, msd (mean squared
  displacement over the measurement), diffusion (msd / 4t); the replicas' counts and times
  summed, their drifts the largest, their chi-squares summed, their observables averaged;
  settle_windows, steady (with --settle: the windows it took, the most of the replicas, and
  1 if every replica was found steady), finite_size (1 where the table notes other N
  (finite size), else 0; empty without a reference), g_contact_error, Z_contact_error (from
  the blocks' contact values, and of several replicas the larger of that and their spread,
  as for Z), Z_plain_error (the standard error of the block averages), Z_blocking_error
  (the blocking analysis's), Z_blocking_length (blocks merged into each at the length it
  chose: the longest of the replicas), Z_blocking_converged (1 if every replica's analysis
  found independent blocks); Z_error and Z_block_error use the larger of the first two;
  then the observables' errors, each as Z's (the larger of the plain and the blocking error
  of its values in the blocks of Z; of several replicas the larger of that and their
  spread): psi4_error, psi6_mean_error, psi6_susceptibility_error, psi4_susceptibility
  (N (<|Psi4|^2> - <|Psi4|>^2)), psi4_susceptibility_error, local_psi6, local_psi6_error,
  local_psi4, local_psi4_error (<|psi6(j)|> and <|psi4(j)|> over the discs and the
  sampled configurations), mean_free_time_error, mean_free_path_error (from the blocks'
  own mean free times), msd_error, diffusion_error (the replicas' spread, empty for one
  replica: a run has no error of its own for them); the order parameters' columns are
  empty where a run was taken up in its measurement from a checkpoint of a lab before
  them.
  The table after its rows: g(d) and Z_contact with their errors beside the virial Z.

gr-eta0.7.csv (one per packing fraction of the exact model; in this name and the others
  eta to 12 significant digits: --eta's fractions as typed, two that agree to 12 digits
  refused, and gr-eta0.71.csv where eos.csv has the 0.7100000000000002 a room read with
  --start-from gives): the pair distribution g(r) of every fifth sampled configuration (50
  collisions per disc apart) from 0 to 5 d (or the half room) in classes of 0.02 d: r_over_d
  (the class's centre), g, g_error (from the blocks; of several replicas the larger of that and
  their spread), bin_width_over_d. gr-replicas.csv: every run's g(r), for merge.
  gr-eta0.7.png beside it: g(r) against r/d (0.5 to 5) with its error band, the line
  g = 1, the contact value g(d) with its error bar at r = d, and in the legend g(d),
  Z_contact and the virial Z with their errors, 640 x 480 pixels.

snapshot-eta0.7-seed1.png (one per run of the exact model, unless --no-snapshots): the last
  configuration to scale, y up, each disc coloured by the phase of its local psi6 (its
  neighbours closer than 1.2 lattice spacings) on the wheel beside it, with N, eta and
  |Psi6|; a disc cut by an edge is drawn on both sides; 24 pixels a diameter, the room
  480 to 1024 pixels across (a million discs about a pixel each).

replicas.csv, one row per run: run, runs, model, start, eta, discs, seed,
  requested_collisions, equilibrate_per_disc, blocks, then the run's own figures as in
  eos.csv, and Z_first_half, Z_second_half, Z_halves_error, psi6_first_half,
  psi6_second_half, psi6_halves_error, psi6_samples, the observables, the run's
  Z_plain_error, Z_blocking_error, Z_blocking_length and Z_blocking_converged, then
  order_samples (configurations in the order parameters' sums by block, 0 without them)
  and the observables' errors as in eos.csv; every number exactly, so that merge gives
  the files of one run.

series.csv (with --series), one row per block of every run: run, model, eta, seed, block,
  end (time from the start of the measurement), Z, kT. series-exact-eta0.7-seed1.png (and
  series-classic-...) beside it, one per run: each block's Z against the time measured, the
  run's Z with its error band, the two halves' means with their errors as the drift check
  takes them, and in the legend how many errors apart they are and kT of the blocks, 640 x
  480 pixels. merge makes both when every shard was run with --series.

eos.png: Z against eta with error bars for each model, Henderson's curve and the
reference points, the flags in the legend, 640 x 480 pixels for a slide.
order.png: the bond order against eta, |Psi6| and |Psi4| (psi6_mean and psi4 of eos.csv) on
  the left axis and the psi6 susceptibility on the right one. transport.png: the mean free
  time over Enskog's (mean_free_time / enskog_free_time, the ratio of the free paths too)
  about Enskog's line at 1 on the left axis, and the diffusion coefficient on the right one.
  Both 640 x 480, with error bars where the value has an error (psi6_mean_error,
  psi4_error, psi6_susceptibility_error; mean_free_time_error over Enskog's time;
  diffusion_error, of two replicas or more); only the points that
  sampled configurations (the exact model's) measured these, each model that did in a
  series of its own (a disc for the exact model, a square for the classic one); a sweep
  without one gets the axes and the note "no point measured these".

Stopping and going on: with --checkpoint each run of the exact model keeps its checkpoint in
  configuration-RUN.txt (RUN its number in the sweep); the same command again with --resume
  (and the same --out) takes each run up where its checkpoint left it and writes every file
  (eos.csv, replicas.csv, series.csv, the g(r) files, the pictures) as one run straight
  through would have, whatever --jobs (all but the timing columns: seconds and
  collisions_per_second). SIGTERM or SIGINT (a batch
  scheduler's time limit, Ctrl-C) makes each run under way write its checkpoint where it
  stands before the lab ends, so nothing is done twice. A checkpoint of another
  command's run (other N, eta, seed, collisions, equilibration, blocks, start or settling),
  or a file that is cut short or damaged, is refused.

Exit status: 0 done, 1 the files could not be written, 2 a wrong command line, 3 stopped by
SIGTERM or SIGINT while writing checkpoints (each run under way wrote one where it stood).)";

bool ParseNumber(std::string_view text, int& value) {
  uint64_t count;
  if (!textfile::ParseCount(text, INT32_MAX, count)) return false;
  value = static_cast<int>(count);
  return true;
}

bool ParseNumber(std::string_view text, int64_t& value) {
  uint64_t count;
  if (!textfile::ParseCount(text, INT64_MAX, count)) return false;
  value = static_cast<int64_t>(count);
  return true;
}

bool ParseNumber(std::string_view text, uint64_t& value) {
  return textfile::ParseCount(text, UINT64_MAX, value);
}

// Reals through the program's own exact decimal reading, so a value is the same double on
// every machine.
bool ParseNumber(std::string_view text, double& value) {
  return textfile::ParseReal(text, value) && std::isfinite(value);
}

std::string NumberText(double value) { return textfile::ShortestReal(value); }
template <class T>
std::string NumberText(T value) {
  return std::to_string(value);
}

// The items of a command line's comma list, empty ones kept: "a,,b" is three, "" one.
std::vector<std::string_view> ListItems(std::string_view text) {
  std::vector<std::string_view> items;
  while (true) {
    const size_t comma = text.find(',');
    items.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return items;
    text.remove_prefix(comma + 1);
  }
}

bool ParsePackings(std::string_view text, std::vector<double>& packings) {
  packings.clear();
  for (std::string_view item : ListItems(text)) {
    double eta;
    if (!ParseNumber(item, eta)) return false;
    packings.push_back(eta);
  }
  return true;
}

bool ParseSeeds(std::string_view text, std::vector<uint64_t>& seeds) {
  seeds.clear();
  for (std::string_view item : ListItems(text)) {
    uint64_t seed;
    if (!ParseNumber(item, seed)) return false;
    seeds.push_back(seed);
  }
  return true;
}

// Help text broken into lines of at most HelpWidth characters; CLI11 indents each line under
// the option.
constexpr size_t HelpColumn = 24, HelpWidth = 80 - HelpColumn;
std::string Wrap(const std::string& text) {
  std::string out, line;
  size_t from = 0;
  while (from < text.size()) {
    size_t to = text.find(' ', from);
    if (to == std::string::npos) to = text.size();
    const std::string word = text.substr(from, to - from);
    if (!line.empty() && line.size() + 1 + word.size() > HelpWidth) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    from = to + 1;
  }
  return out + line;
}

// A numeric option read by the parsers above (CLI11's own would take "0x10", "-1" for an
// unsigned count, or round a real twice), at least `least`; its default is the value the
// target holds.
template <class T>
CLI::Option* AddNumber(CLI::App& app, const std::string& name, const std::string& type, T& target,
                       T least, const std::string& help) {
  CLI::Option* option = app.add_option_function<std::string>(
      name,
      [&target, name, least](const std::string& text) {
        T value;
        if (!ParseNumber(text, value) || value < least) {
          throw CLI::ValidationError(name, "cannot use '" + text + "'");
        }
        target = value;
      },
      Wrap(help));
  option->type_name(type);
  option->default_str(NumberText(target));
  return option;
}

// The one definition of the command line.
void DefineCommandLine(CLI::App& app, CLI::App& eos, CLI::App& merge, LabCommand& c) {
  app.require_subcommand(1);
  app.get_formatter()->column_width(HelpColumn);
  eos.get_formatter()->column_width(HelpColumn);
  app.set_help_flag("-h,--help", "this text");
  eos.set_help_flag("-h,--help", "this text");
  eos.description(Description);
  eos.footer(Outputs);
  EosSettings& s = c.plan.Settings;
  eos.add_option_function<std::string>(
         "--model",
         [&c](const std::string& m) {
           if (m == "exact") {
             c.plan.Models = {LabModel::Exact};
           } else if (m == "classic") {
             c.plan.Models = {LabModel::Classic};
           } else if (m == "both") {
             c.plan.Models = {LabModel::Exact, LabModel::Classic};
           } else {
             throw CLI::ValidationError("--model", "cannot use '" + m + "'");
           }
         },
         Wrap("exact: the event-driven model, collisions done exactly at contact; classic: the "
              "classroom program's own step (one collision a step, then a flight of the step "
              "time 0.01); both: each, from the same start."))
      ->type_name("M")
      ->default_str(c.model);
  AddNumber(eos, "--n", "N", s.Discs, FewestDiscs,
            "number of discs, at least 3 (the classic model holds at most 1000).");
  eos.add_option_function<std::string>(
         "--eta",
         [&c](const std::string& list) {
           if (!ParsePackings(list, c.plan.Packings)) {
             throw CLI::ValidationError("--eta", "cannot use '" + list + "'");
           }
         },
         Wrap("packing fractions, comma-separated, each in (0, 0.75]; a room wider than 2048 "
              "diameters (a tiny fraction, or millions of discs) is refused."))
      ->type_name("LIST")
      ->default_str(c.packingList);
  AddNumber(eos, "--collisions", "C", s.Collisions, int64_t{1},
            "collisions measured per point. The classic model flies for the time the exact one "
            "needs for them and counts its own.");
  AddNumber(eos, "--equilibrate", "C", s.EquilibrationPerDisc, 0.0,
            "collisions per disc before measuring.");
  AddNumber(eos, "--blocks", "B", s.Blocks, 2,
            "blocks of equal collision count (classic model: of equal time) each run's "
            "measurement is cut into, for its error bar and series.csv; at most --collisions "
            "(without --blocks, 256 or --collisions if fewer). The blocking analysis merges "
            "them pairwise into longer and longer blocks until they are independent; the more "
            "there are, the longer the correlation it can see through.")
      ->each([&c](const std::string&) { c.blocksGiven = true; });
  AddNumber(eos, "--seed", "S", s.Seed, uint64_t{0},
            "seed of the starting velocities; a seed gives the same run bit for bit on every "
            "machine.");
  AddNumber(eos, "--replicas", "R", c.replicas, 1,
            "independent runs of each point, with the seeds S, S+1, ... from --seed; their "
            "spread gives an error of its own beside the block error.");
  eos.add_option("--seeds", c.seedList,
                 Wrap("the replicas' seeds, comma-separated, instead of --seed and --replicas."))
      ->type_name("LIST");
  eos.add_option_function<std::string>(
         "--start",
         [&c](const std::string& m) {
           if (m == "square") {
             c.plan.Settings.Start = LabStart::Square;
           } else if (m == "triangular") {
             c.plan.Settings.Start = LabStart::Triangular;
           } else if (m == "compressed") {
             c.plan.Settings.Start = LabStart::Compressed;
           } else {
             throw CLI::ValidationError("--start", "cannot use '" + m + "'");
           }
         },
         Wrap("square: the square lattice (biased toward square order when dense); "
              "triangular: the triangular lattice as near equilateral as the square room lets "
              "it be (even rows; the last row may have holes); compressed: a fluid at eta 0.3 "
              "or less compressed to eta faster than it can order (no lattice's bias)."))
      ->type_name("S")
      ->default_str(c.start);
  eos.add_flag("--series", c.series,
               Wrap("write series.csv too: every run's blocks, each with its end, Z and kT, to "
                    "see a run settle or drift; and a picture of each run's blocks, "
                    "series-exact-eta0.7-seed1.png."));
  eos.add_flag("--no-snapshots", c.noSnapshots,
               Wrap("write no snapshot-*.png (the last configuration coloured by the phase of the "
                    "local psi6) for the runs of the exact model: a sweep of many large runs "
                    "saves the time and the room they take."));
  eos.add_flag("--settle", s.SettleUntilSteady,
               Wrap("after --equilibrate, go on settling in windows of as many collisions "
                    "(at least 10 per disc) until two in a row agree with the one before "
                    "(Z within four errors, |Psi6| within 0.02), at most 50 windows; the table "
                    "says how long it took (exact model)."));
  CLI::Option* from = eos.add_option(
      "--start-from", c.startFrom,
      Wrap("start every run from the configuration in FILE (its discs and room give N and eta; "
           "its velocities the run of its own seed, other seeds draw theirs at its energy); "
           "the format is in the manual. FILE,FILE,... (one for each replica, of the same N "
           "and eta): each replica starts from the file of its own seed, positions and "
           "velocities, to go on with several replicas' ends as independent runs."));
  from->type_name("FILE[,FILE...]");
  eos.add_flag("--checkpoint", c.checkpoint,
               Wrap("write each run's checkpoint to configuration-RUN.txt in the output folder "
                    "at the end and every ten minutes (exact model): its configuration, as "
                    "--start-from reads it, with all that --resume needs to go on with the run."));
  AddNumber(eos, "--checkpoint-every", "C", c.checkpointEvery, int64_t{0},
            "also write the checkpoints after every C collisions of each run (settling "
            "included); implies --checkpoint. 0: by the clock only.");
  eos.add_flag("--resume", c.resume,
               Wrap("take up each run from its checkpoint in the output folder, left by a run of "
                    "the same command that was stopped, and end it as if it had never stopped "
                    "(bit for bit but the timing columns); runs without a checkpoint start "
                    "afresh. Implies --checkpoint. A checkpoint of another sweep is refused."));
  AddNumber(eos, "--jobs", "J", c.jobs, 1,
            "threads the runs share (default: all cores); the output is the same whatever J.")
      ->default_str("all cores");
  eos.add_option_function<std::string>(
         "--shard",
         [&c](const std::string& text) {
           const size_t slash = text.find('/');
           if (slash == std::string::npos || !ParseNumber(text.substr(0, slash), c.shard) ||
               !ParseNumber(text.substr(slash + 1), c.shards) || c.shard < 1 || c.shard > c.shards) {
             throw CLI::ValidationError("--shard", "cannot use '" + text + "'");
           }
         },
         Wrap("run only the K-th of M equal shares of the runs (1 <= K <= M) and write their "
              "replicas.csv, gr-replicas.csv and snapshots; hardspheres-lab merge makes the files "
              "of all shares."))
      ->type_name("K/M");
  for (const char* fixed : {"--n", "--eta", "--start"}) from->excludes(eos.get_option(fixed));
  eos.add_option("--out", c.outDir, Wrap("folder for eos.csv, eos.png, order.png, transport.png, replicas.csv, the "
                                    "g(r) files and the snapshots (. is the current folder)."))
      ->type_name("DIR")
      ->capture_default_str();

  merge.set_help_flag("-h,--help", "this text");
  merge.description(
      "Makes eos.csv, eos.png, order.png, transport.png, replicas.csv, the g(r) files and the snapshots of a sweep "
      "run in shards from the shards' folders.");
  merge.add_option("DIR", c.mergeDirs, "the shards' --out folders")->required()->type_name("DIR...");
  merge.add_option("--out", c.outDir, "folder for the merged files")->type_name("DIR")->capture_default_str();
}

int Refuse(const std::string& message) {
  std::cerr << "hardspheres-lab: " << message << "\n(hardspheres-lab --help explains the options)\n";
  return 2;
}

// Every point the command asks for must be one the lab can run; the first that is not is
// named.
const char* FirstRefusal(const LabCommand& c, std::string& which) {
  for (double eta : c.plan.Packings) {
    for (LabModel model : c.plan.Models) {
      EosSettings point = c.plan.Settings;
      point.Packing = eta;
      if (const char* why = EosRefusal(model, point)) {
        which = std::string(LabModelName(model)) + " model at eta " + PackingName(eta);
        return why;
      }
    }
  }
  return nullptr;
}

// The progress line: on a terminal only, redrawn in place at most five times a second and
// cleared at the end, so that a long run shows it is working and a short one leaves no trace.
class Progress {
 public:
  Progress() : terminal_(isatty(STDERR_FILENO)) {}
  void Show(const char* model, double eta, double fraction) {
    if (!terminal_) return;
    const auto now = std::chrono::steady_clock::now();
    if (shown_ && now - last_ < std::chrono::milliseconds(200)) return;
    last_ = now;
    std::fprintf(stderr, "\r%-8s eta %.2f  %3.0f%%", model, eta, 100 * fraction);
    std::fflush(stderr);
    shown_ = true;
  }
  void Clear() {
    if (shown_) std::fprintf(stderr, "\r%30s\r", "");
    shown_ = false;
  }

 private:
  bool terminal_;
  bool shown_ = false;
  std::chrono::steady_clock::time_point last_;
};

// The output folder is made before the runs, so that a wrong --out is told at once and not
// after minutes of measuring; so is a name held by something that is no ordinary file.
bool PrepareOutputs(const fs::path& outDir, const std::vector<std::string>& paths) {
  std::error_code ec;
  fs::create_directories(outDir, ec);
  if (!fs::is_directory(outDir, ec)) {
    std::cerr << "hardspheres-lab: cannot make the folder " << outDir.string() << "\n";
    return false;
  }
  for (const std::string& path : paths) {
    if (fileaccess::HeldByNonFile(path)) {
      std::cerr << "hardspheres-lab: " << path << " is not an ordinary file\n";
      return false;
    }
  }
  return true;
}

std::vector<EosResult> RunPoints(const std::vector<SweepRun>& runs, int jobs) {
  Progress progress;
  std::vector<EosResult> results;
  try {
    results = RunSweep(runs, jobs, [&](const SweepRun& run, double fraction) {
      progress.Show(LabModelName(run.Model), run.Settings.Packing, fraction);
    });
  } catch (const RunStopped&) {
    progress.Clear();
    throw;
  }
  progress.Clear();
  return results;
}

// A chart written as a PNG (the screen open); false, the file named, if it could not be.
bool SavePicture(const std::string& path, const chart::Chart& c) {
  if (chart::SavePng(c, path)) return true;
  std::cerr << "hardspheres-lab: cannot write " << path << "\n";
  return false;
}

// The files of a sweep: eos.csv, eos.png, order.png, transport.png, the points' gr-*.csv and
// gr-*.png, replicas.csv and gr-replicas.csv (for a shard only the last two), said on standard
// output once all are written; false (with the file named) if one could not be written.
bool WriteOutputs(const std::vector<EosPoint>& points, const SweepPlan& plan, const std::string& outDir,
                  const std::string& replicas, const std::string& pairs, bool shard) {
  bool written = true;
  const auto write = [&](const std::string& path, const std::string& text) {
    if (fileaccess::ReplaceFile(path, text) != 0) {
      std::cerr << "hardspheres-lab: cannot write " << path << "\n";
      written = false;
    }
  };
  const fs::path dir = outDir;
  write((dir / "replicas.csv").string(), replicas);
  write((dir / "gr-replicas.csv").string(), pairs);
  if (shard) return written;
  write((dir / "eos.csv").string(), EosCsv(points, plan));
  for (const EosPoint& p : points) {
    if (!p.Summary.PairG.empty()) write((dir / PairFileName(p.Summary.Packing)).string(), PairCsv(p.Summary));
  }
  device::UseHeadlessBackend(std::string(), outDir);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  written = SavePicture((dir / "eos.png").string(), EosChart(points, plan)) && written;
  written = SavePicture((dir / "order.png").string(), OrderChart(points, plan)) && written;
  written = SavePicture((dir / "transport.png").string(), TransportChart(points, plan)) && written;
  for (const EosPoint& p : points) {
    if (p.Summary.PairG.empty()) continue;
    written = SavePicture((dir / PairPictureName(p.Summary.Packing)).string(), PairChart(p)) && written;
  }
  closegraph();
  if (written) std::cout << "\nWrote eos.csv, eos.png, order.png, transport.png and replicas.csv in " << outDir << "\n";
  return written;
}

// With --series, each run's blocks as a picture beside series.csv (a shard's runs too: merge
// takes them from its folder as it takes the snapshots); false if one could not be written.
bool WriteSeriesPictures(const std::vector<SweepRun>& runs, const std::vector<EosResult>& results,
                         const std::string& outDir) {
  device::UseHeadlessBackend(std::string(), outDir);
  int driver = DETECT, mode = 0;
  initgraph(&driver, &mode, "");
  bool written = true;
  for (size_t k = 0; k < runs.size() && k < results.size(); ++k) {
    if (results[k].Series.empty()) continue;
    const EosSettings& s = runs[k].Settings;
    const std::string path = (fs::path(outDir) / SeriesPictureName(runs[k].Model, s.Packing, s.Seed)).string();
    written = SavePicture(path, SeriesChart(results[k])) && written;
  }
  closegraph();
  return written;
}

std::vector<std::string> OutputPaths(const std::string& outDir, const SweepPlan& plan) {
  const fs::path dir = outDir;
  std::vector<std::string> paths = {(dir / "eos.csv").string(), (dir / "eos.png").string(),
                                    (dir / "order.png").string(), (dir / "transport.png").string(),
                                    (dir / "replicas.csv").string(), (dir / "series.csv").string(),
                                    (dir / "gr-replicas.csv").string()};
  for (double eta : plan.Packings) {
    paths.push_back((dir / PairFileName(eta)).string());
    paths.push_back((dir / PairPictureName(eta)).string());
    for (uint64_t seed : plan.Seeds) {
      paths.push_back((dir / SnapshotFileName(eta, seed)).string());
      for (LabModel model : plan.Models) paths.push_back((dir / SeriesPictureName(model, eta, seed)).string());
    }
  }
  return paths;
}

// The snapshot of each run of the exact model, drawn and written by the run's own thread when
// it ends; a file that cannot be written is told and `failed` set.
void AskForSnapshots(std::vector<SweepRun>& runs, const std::string& outDir,
                     const std::shared_ptr<std::atomic<bool>>& failed) {
  for (SweepRun& run : runs) {
    if (run.Model != LabModel::Exact) continue;
    const std::string path =
        (fs::path(outDir) / SnapshotFileName(run.Settings.Packing, run.Settings.Seed)).string();
    const std::string caption = "seed " + std::to_string(run.Settings.Seed);
    run.Settings.Finished = [path, caption, failed](const DiscStart& discs) {
      const RgbPicture picture = PhaseSnapshot(discs, LocalBondOrder(discs, 6, BondCutoff(discs)), caption);
      if (!device::WriteRgbPng(path, picture.Rgb.data(), picture.Width, picture.Height)) {
        std::cerr << "hardspheres-lab: cannot write " + path + "\n";
        *failed = true;
      }
    };
  }
}

// A configuration file holds about 80 bytes a disc, a checkpoint about 250: room for ten
// million discs (where memory is addressed in 32 bits, what it can address).
constexpr size_t MostConfigurationBytes = static_cast<size_t>(std::min<uint64_t>(uint64_t{1} << 32, SIZE_MAX));

std::string CheckpointPath(const std::string& outDir, int run) {
  return (fs::path(outDir) / ("configuration-" + std::to_string(run) + ".txt")).string();
}

// --resume for one run: 0 taken up from its checkpoint at `path`, 3 none there (it starts
// afresh), else the exit status (the reason told): 1 unreadable, 2 not a checkpoint of
// this run.
int TakeUp(const std::string& path, SweepRun& run) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return 3;
  std::string text, error;
  auto saved = std::make_shared<LabConfiguration>();
  if (fileaccess::ReadWholeFile(path, text, MostConfigurationBytes) != 0) {
    std::cerr << "hardspheres-lab: cannot read " << path << "\n";
    return 1;
  }
  if (!ReadConfiguration(text, *saved, error)) return Refuse("--resume: " + path + ", " + error);
  run.Settings.Resume = saved;
  const std::string why = ResumeRefusal(run.Model, run.Settings);
  if (!why.empty()) return Refuse("--resume: " + path + " is no checkpoint of run " + std::to_string(run.Index) + ": " + why);
  return 0;
}

// hardspheres-lab eos.
int Eos(LabCommand& command) {
  SweepPlan& plan = command.plan;
  if (!command.seedList.empty()) {
    if (!ParseSeeds(command.seedList, plan.Seeds)) return Refuse("--seeds: cannot use '" + command.seedList + "'");
  } else {
    plan.Seeds.clear();
    for (int r = 0; r < command.replicas; ++r) plan.Seeds.push_back(plan.Settings.Seed + r);
  }
  // --start-from: one file for every run, or one per replica, each taken by the run of its seed.
  std::vector<std::shared_ptr<const LabConfiguration>> froms;
  if (!command.startFrom.empty()) {
    std::vector<std::string> files;
    for (std::string_view item : ListItems(command.startFrom)) files.emplace_back(item);
    for (const std::string& file : files) {
      std::string text, error;
      auto from = std::make_shared<LabConfiguration>();
      if (file.empty() || fileaccess::ReadWholeFile(file, text, MostConfigurationBytes) != 0) {
        std::cerr << "hardspheres-lab: cannot read " << (file.empty() ? "--start-from's empty name" : file) << "\n";
        return 1;
      }
      if (!ReadConfiguration(text, *from, error)) return Refuse(file + ", " + error);
      const int discs = static_cast<int>(from->Discs.X.size());
      const double packing = PackingFraction(discs, from->Discs.Diameter, from->Discs.Side);
      if (!froms.empty() && (discs != plan.Settings.Discs || packing != plan.Packings[0])) {
        return Refuse("--start-from: " + file + " holds another number of discs or packing fraction than " + files[0]);
      }
      if (froms.empty()) {
        plan.Settings.Start = LabStart::Given;
        plan.Settings.Discs = discs;
        plan.Packings = {packing};
        plan.Settings.From = from;
      }
      if (files.size() > 1) {
        for (const auto& earlier : froms) {
          if (earlier->Seed == from->Seed) {
            return Refuse("--start-from: two files of seed " + std::to_string(from->Seed) + " (" + file + ")");
          }
        }
        if (std::find(plan.Seeds.begin(), plan.Seeds.end(), from->Seed) == plan.Seeds.end()) {
          return Refuse("--start-from: " + file + " is of seed " + std::to_string(from->Seed) +
                        ", which no replica has (--seed, --replicas, --seeds)");
        }
      }
      froms.push_back(from);
    }
    if (froms.size() > 1 && froms.size() != plan.Seeds.size()) {
      return Refuse("--start-from: " + std::to_string(froms.size()) + " files for " + std::to_string(plan.Seeds.size()) +
                    " replicas: give one file, or one for each replica's seed");
    }
  }
  // A short run keeps a collision a block rather than being refused for a default it was
  // not asked about.
  if (!command.blocksGiven && plan.Settings.Collisions < plan.Settings.Blocks) {
    plan.Settings.Blocks = static_cast<int>(plan.Settings.Collisions);
  }
  std::string which;
  if (const char* why = FirstRefusal(command, which)) return Refuse(which + ": " + why);
  if (const std::string clash = PackingNameClash(plan.Packings); !clash.empty()) return Refuse("--eta: " + clash);
  if (!PrepareOutputs(command.outDir, OutputPaths(command.outDir, plan))) return 1;

  std::vector<SweepRun> all = SweepRuns(plan);
  if (froms.size() > 1) {
    for (SweepRun& run : all) {
      for (const auto& from : froms) {
        if (from->Seed == run.Settings.Seed) run.Settings.From = from;
      }
    }
  }
  const auto snapshotFailed = std::make_shared<std::atomic<bool>>(false);
  if (!command.noSnapshots) AskForSnapshots(all, command.outDir, snapshotFailed);
  const bool shard = command.shards > 0;
  std::vector<SweepRun> runs = shard ? ShardRuns(all, command.shard, command.shards) : all;
  if (command.checkpoint || command.checkpointEvery > 0 || command.resume) {
    // One checkpoint written at a time: a replacing write takes a temporary file of its own
    // process for the leftover of an ended save and removes it, so two threads writing into
    // one folder at once could lose one of the files.
    const auto writing = std::make_shared<std::mutex>();
    int resumed = 0;
    for (SweepRun& run : runs) {
      if (run.Model != LabModel::Exact) continue;
      const std::string path = CheckpointPath(command.outDir, run.Index);
      if (command.resume) {
        const int status = TakeUp(path, run);
        if (status == 1 || status == 2) return status;
        resumed += status == 0;
      }
      run.Settings.CheckpointEvery = command.checkpointEvery;
      run.Settings.Stop = &StopAsked;
      run.Settings.Checkpoint = [path, writing](const LabConfiguration& c) {
        const std::string text = ConfigurationText(c);
        std::lock_guard<std::mutex> lock(*writing);
        if (fileaccess::ReplaceFile(path, text) != 0) {
          std::cerr << "hardspheres-lab: cannot write " << path << "\n";
        }
      };
    }
    if (command.resume && resumed == 0) {
      return Refuse("--resume: no checkpoint (configuration-RUN.txt) of these runs in " + command.outDir);
    }
    std::signal(SIGTERM, AskStop);
    std::signal(SIGINT, AskStop);
  }
  std::vector<EosResult> results;
  try {
    results = RunPoints(runs, command.jobs);
  } catch (const RunStopped&) {
    std::cerr << "hardspheres-lab: stopped; the runs under way wrote their checkpoints in " << command.outDir
              << ": the same command with --resume goes on\n";
    return 3;
  }
  const std::string replicas = ReplicaCsv(runs, results, static_cast<int>(all.size()));
  const std::string pairs = PairReplicaCsv(runs, results);
  if (*snapshotFailed) return 1;
  if (command.series) {
    const std::string path = (fs::path(command.outDir) / "series.csv").string();
    if (fileaccess::ReplaceFile(path, SeriesCsv(runs, results)) != 0) {
      std::cerr << "hardspheres-lab: cannot write " << path << "\n";
      return 1;
    }
    if (!WriteSeriesPictures(runs, results, command.outDir)) return 1;
  }
  if (shard) {
    std::cout << "Shard " << command.shard << " of " << command.shards << ": " << runs.size() << " of "
              << all.size() << " runs\n";
    if (!WriteOutputs({}, plan, command.outDir, replicas, pairs, true)) return 1;
    std::cout << "Wrote " << (fs::path(command.outDir) / "replicas.csv").string() << "\n";
    return 0;
  }
  const std::vector<EosPoint> points = CombineReplicas(results);
  std::cout << EosTable(points, plan);
  if (!WriteOutputs(points, plan, command.outDir, replicas, pairs, false)) return 1;
  return 0;
}

// replicas.csv holds about 600 bytes a run: room for a million runs.
constexpr size_t MostReplicaBytes = size_t{1} << 30;
// A snapshot of 1296 x 1024 pixels in RGB, uncompressed, is 4 MB.
constexpr size_t MostSnapshotBytes = size_t{1} << 26;

// A shard's series.csv (with --series) at `path`: each line after the header to the text of
// its run in `byRun`, where the run is one of the shard's `runs`; false (told) for a file
// that cannot be read, a line of another run or none, or a run of the shard without a block
// (a file cut short would otherwise merge into a series.csv with runs missing).
bool TakeSeriesLines(const std::string& path, const std::vector<ReadRun>& runs, std::map<int, std::string>& byRun) {
  std::string text;
  if (fileaccess::ReadWholeFile(path, text, MostReplicaBytes) != 0) {
    std::cerr << "hardspheres-lab: cannot read " << path << "\n";
    return false;
  }
  std::set<int> shard;
  for (const ReadRun& r : runs) shard.insert(r.Run.Index);
  const std::string header = SeriesCsv({}, {});
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (number == 1) {
      if (line + "\n" == header) continue;
    } else {
      int run = -1;
      if (ParseNumber(std::string_view(line).substr(0, line.find(',')), run) && shard.count(run)) {
        byRun[run] += line + "\n";
        continue;
      }
    }
    std::cerr << "hardspheres-lab: " << path << ", line " << number << ": not a block of a run of replicas.csv\n";
    return false;
  }
  for (int run : shard) {
    if (byRun.count(run) == 0) {
      std::cerr << "hardspheres-lab: " << path << ": no block of run " << run << " of replicas.csv\n";
      return false;
    }
  }
  return true;
}

// hardspheres-lab merge: the shards' runs read back, checked to be one whole sweep (every
// run once, the same settings), and written as one run would have written them.
int Merge(const LabCommand& command) {
  std::vector<ReadRun> read;
  std::vector<std::string> folders;  // of each run read
  int withSeries = -1;                // the shards wrote series.csv (1) or not (0); -1: none read yet
  std::map<int, std::string> seriesByRun;  // the lines of series.csv, by run
  for (const std::string& dir : command.mergeDirs) {
    const std::string path = (fs::path(dir) / "replicas.csv").string();
    std::string text;
    if (fileaccess::ReadWholeFile(path, text, MostReplicaBytes) != 0) {
      std::cerr << "hardspheres-lab: cannot read " << path << "\n";
      return 1;
    }
    std::string error;
    std::vector<ReadRun> shard;
    if (!ReadReplicaCsv(text, shard, error)) {
      std::cerr << "hardspheres-lab: " << path << ", " << error << "\n";
      return 1;
    }
    // The shard's pair distributions, to its runs (about 15 KB a run of 250 classes: the same
    // limit holds some 70,000 runs a shard).
    const std::string pairPath = (fs::path(dir) / "gr-replicas.csv").string();
    if (fileaccess::ReadWholeFile(pairPath, text, MostReplicaBytes) != 0) {
      std::cerr << "hardspheres-lab: cannot read " << pairPath << "\n";
      return 1;
    }
    if (!ReadPairReplicaCsv(text, shard, error)) {
      std::cerr << "hardspheres-lab: " << pairPath << ", " << error << "\n";
      return 1;
    }
    // The shard's block series, if it wrote them: all shards or none (one sweep's command).
    const std::string seriesPath = (fs::path(dir) / "series.csv").string();
    std::error_code ec;
    const int hasSeries = fs::exists(seriesPath, ec) ? 1 : 0;
    if (withSeries >= 0 && hasSeries != withSeries) {
      return Refuse("the shards are of different sweeps: series.csv in some of their folders only");
    }
    withSeries = hasSeries;
    if (hasSeries && !TakeSeriesLines(seriesPath, shard, seriesByRun)) return 1;
    folders.insert(folders.end(), shard.size(), dir);
    read.insert(read.end(), shard.begin(), shard.end());
  }
  if (read.empty()) return Refuse("the shards hold no runs");
  const int total = read.front().TotalRuns;
  std::vector<const ReadRun*> byIndex(total, nullptr);
  for (const ReadRun& r : read) {
    if (r.TotalRuns != total) return Refuse("the shards are of different sweeps");
    if (byIndex[r.Run.Index]) return Refuse("run " + std::to_string(r.Run.Index) + " is in two shards");
    byIndex[r.Run.Index] = &r;
  }
  for (int k = 0; k < total; ++k) {
    if (!byIndex[k]) return Refuse("run " + std::to_string(k) + " of " + std::to_string(total) + " is in no shard");
  }
  // The plan again, from the runs in the sweep's order: packing fractions, then models, then seeds.
  SweepPlan plan;
  plan.Settings = byIndex[0]->Run.Settings;
  plan.Models.clear();
  plan.Seeds.clear();
  std::vector<SweepRun> runs;
  std::vector<EosResult> results;
  for (const ReadRun* r : byIndex) {
    const EosSettings& s = r->Run.Settings;
    if (s.Discs != plan.Settings.Discs || s.Collisions != plan.Settings.Collisions ||
        s.EquilibrationPerDisc != plan.Settings.EquilibrationPerDisc || s.Blocks != plan.Settings.Blocks ||
        s.Start != plan.Settings.Start) {
      return Refuse("the shards are of different sweeps");
    }
    const auto add = [](auto& list, auto value) {
      if (std::find(list.begin(), list.end(), value) == list.end()) list.push_back(value);
    };
    add(plan.Packings, s.Packing);
    add(plan.Models, r->Run.Model);
    add(plan.Seeds, s.Seed);
    runs.push_back(r->Run);
    results.push_back(r->Result);
  }
  plan.Settings.Seed = plan.Seeds.front();
  if (SweepRuns(plan).size() != runs.size()) return Refuse("the shards are not one whole sweep");
  if (const std::string clash = PackingNameClash(plan.Packings); !clash.empty()) return Refuse("the shards' " + clash);
  if (!PrepareOutputs(command.outDir, OutputPaths(command.outDir, plan))) return 1;
  if (withSeries == 1) {
    // The runs' blocks in the sweep's order, as one run writes them.
    std::string series = SeriesCsv({}, {});
    for (int k = 0; k < total; ++k) series += seriesByRun[k];
    const std::string path = (fs::path(command.outDir) / "series.csv").string();
    if (fileaccess::ReplaceFile(path, series) != 0) {
      std::cerr << "hardspheres-lab: cannot write " << path << "\n";
      return 1;
    }
  }
  // The shards' pictures of their runs, where they made them, into the merged folder: the
  // snapshots and, with --series, the block series.
  for (size_t k = 0; k < read.size(); ++k) {
    const ReadRun& r = read[k];
    const EosSettings& s = r.Run.Settings;
    std::vector<std::string> names = {SeriesPictureName(r.Run.Model, s.Packing, s.Seed)};
    if (r.Run.Model == LabModel::Exact) names.push_back(SnapshotFileName(s.Packing, s.Seed));
    for (const std::string& name : names) {
      const fs::path from = fs::path(folders[k]) / name, to = fs::path(command.outDir) / name;
      std::error_code ec;
      if (!fs::exists(from, ec) || fs::equivalent(from, to, ec)) continue;
      std::string picture;
      if (fileaccess::ReadWholeFile(from.string(), picture, MostSnapshotBytes) != 0 ||
          fileaccess::ReplaceFile(to.string(), picture) != 0) {
        std::cerr << "hardspheres-lab: cannot copy " << from.string() << " to " << to.string() << "\n";
        return 1;
      }
    }
  }
  const std::vector<EosPoint> points = CombineReplicas(results);
  std::cout << EosTable(points, plan);
  if (!WriteOutputs(points, plan, command.outDir, ReplicaCsv(runs, results, total), PairReplicaCsv(runs, results),
                    false)) {
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  LabCommand command;
  ParsePackings(command.packingList, command.plan.Packings);
  CLI::App app{"hardspheres-lab: the equation of state of hard discs", "hardspheres-lab"};
  CLI::App* eos = app.add_subcommand("eos", "the equation of state, point by point");
  CLI::App* merge = app.add_subcommand("merge", "one sweep's files from its shards");
  DefineCommandLine(app, *eos, *merge, command);
  // Two commands; "hardspheres-lab --help" shows the help of eos, the one most use.
  const std::string first = argc > 1 ? argv[1] : "";
  if (first != "eos" && first != "merge" && first != "--help" && first != "-h") {
    return Refuse(first.empty() ? "no command; the commands are eos and merge"
                                : "unknown command '" + first + "'; the commands are eos and merge");
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::CallForHelp&) {
    std::cout << (merge->parsed() ? merge->help("hardspheres-lab") : eos->help("hardspheres-lab"));
    return 0;
  } catch (const CLI::ParseError& e) {
    return Refuse(e.what());
  }
  return merge->parsed() ? Merge(command) : Eos(command);
}
