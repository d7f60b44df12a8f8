// hardspheres-lab eos --checkpoint-every and --resume: a sweep killed in the middle and run
// again with --resume writes the files of the sweep run straight through (the timing columns
// aside), also on several threads; checkpoints that do not fit the command are refused.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/lab/configuration.h"
#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

harness::Run RunLab(const std::string& dir, const std::string& args) {
  return harness::RunTool(dir, HS_LAB_EXE, args);
}

// A CSV file without the columns of the wall clock (seconds, collisions_per_second), nor
// those of `without`.
std::string Untimed(const std::string& path, const std::set<std::string>& without = {}) {
  std::istringstream lines(harness::ReadFile(path));
  std::vector<bool> keep;
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const std::vector<std::string> cells = harness::CsvCells(line);
    if (keep.empty()) {
      for (std::string name : cells) {
        if (!name.empty() && name.back() == '\r') name.pop_back();
        keep.push_back(name != "seconds" && name != "collisions_per_second" && !without.count(name));
      }
    }
    for (size_t k = 0; k < cells.size(); ++k) {
      if (k >= keep.size() || keep[k]) out += cells[k] + ",";
    }
    out += "\n";
  }
  return out;
}

// The phase a checkpoint file was written in (3: the run's end), or -1 for none.
int PhaseOf(const std::string& path) {
  LabConfiguration c;
  std::string error;
  if (!fs::exists(path) || !ReadConfiguration(harness::ReadFile(path), c, error) || !c.Run) return -1;
  for (const SavedItem& item : c.Run->Items) {
    if (item.Name == "phase" && item.Count) return static_cast<int>(item.Counts.at(0));
  }
  return -1;
}

// Four runs long enough to be killed in the middle: each writes a checkpoint every 20000 of
// its 150000 collisions and more.
constexpr const char* Sweep =
    "eos --n 144 --eta 0.3,0.5 --collisions 150000 --equilibrate 40 --replicas 2 --settle --series";

// Runs the sweep in the background until its first run has written a checkpoint (another
// than the one there before), then sends it `signal` (KILL: it does nothing of its own at
// the end; TERM: it writes its checkpoints and ends); returns its exit status.
int RunAndStop(const std::string& dir, const std::string& args, const std::string& out, const char* signal) {
  const std::string first = out + "/configuration-0.txt";
  const std::string command =
      "cd '" + dir + "' && ( '" HS_LAB_EXE "' " + args + " --out " + out + " > /dev/null 2> " + out +
      ".err & pid=$!; old=$(sed -n 6p " + first + " 2> /dev/null); n=0; while [ \"$(sed -n 6p " + first +
      " 2> /dev/null)\" = \"$old\" ] && [ $n -lt 3000 ]; do sleep 0.01; n=$((n + 1)); done; kill -" + signal +
      " $pid; wait $pid; echo $? > " + out + ".status ) 2> /dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0);
  return std::atoi(harness::ReadFile(dir + "/" + out + ".status").c_str());
}

// A checkpoint's text without its wall-clock time (and so its checksum): the whole state of
// the run, every double exact; `orderless`: without the order parameters' sums by block too.
std::string StateText(const std::string& path, bool orderless = false) {
  std::istringstream lines(harness::ReadFile(path));
  std::string out;
  for (std::string line; std::getline(lines, line);) {
    const bool order = line.rfind("real order-", 0) == 0 || line.rfind("count order-", 0) == 0;
    if (line.rfind("real seconds ", 0) != 0 && line.rfind("checksum ", 0) != 0 && !(orderless && order)) {
      out += line + "\n";
    }
  }
  return out;
}

// The columns of the order parameters' figures from their sums by block, which a run taken up
// from a checkpoint of the lab before them leaves empty (EosResult::OrderSamples).
const std::set<std::string> OrderColumns = {
    "order_samples", "psi4_error", "psi6_mean_error", "psi6_susceptibility_error", "psi4_susceptibility",
    "psi4_susceptibility_error", "local_psi6", "local_psi6_error", "local_psi4", "local_psi4_error"};

// The cells of column `name` of a CSV file's rows (its header left out).
std::vector<std::string> Column(const std::string& path, const std::string& name) {
  std::istringstream lines(harness::ReadFile(path));
  std::vector<std::string> cells;
  size_t at = std::string::npos;
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> row = harness::CsvCells(line);
    if (at == std::string::npos) {
      for (size_t k = 0; k < row.size(); ++k) at = row[k] == name ? k : at;
      EXPECT_NE(at, std::string::npos) << name;
      if (at == std::string::npos) return cells;
    } else {
      cells.push_back(at < row.size() ? row[at] : "(none)");
    }
  }
  return cells;
}

TEST(LabResume, AKilledSweepTakenUpWritesTheFilesOfOneRunStraightThrough) {
  const std::string dir = harness::FreshDir();
  const harness::Run straight = RunLab(dir, std::string(Sweep) + " --jobs 1 --out straight");
  ASSERT_EQ(straight.exitCode, 0) << straight.err;
  // The same with its checkpoints at the end: the engine's and the measurement's whole state.
  ASSERT_EQ(RunLab(dir, std::string(Sweep) + " --jobs 2 --checkpoint --out ends").exitCode, 0);
  for (const char* file : {"eos.csv", "replicas.csv", "series.csv"}) {
    EXPECT_EQ(Untimed(dir + "/ends/" + file), Untimed(dir + "/straight/" + file)) << file;
  }
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(std::string("--jobs ") + jobs);
    const std::string out = std::string("stopped") + jobs;
    const std::string args = std::string(Sweep) + " --checkpoint-every 20000 --jobs " + jobs;
    EXPECT_EQ(RunAndStop(dir, args, out, "KILL"), 128 + 9);
    ASSERT_FALSE(fs::exists(dir + "/" + out + "/eos.csv")) << "the sweep ended before it was killed";
    const int phase = PhaseOf(dir + "/" + out + "/configuration-0.txt");
    EXPECT_GE(phase, 0);
    EXPECT_LT(phase, 3) << "the first run had ended";
    // Stopped again after going on a while, by SIGTERM this time: the runs under way write
    // where they stand and the lab says so.
    EXPECT_EQ(RunAndStop(dir, args + " --resume", out, "TERM"), 3);
    EXPECT_NE(harness::ReadFile(dir + "/" + out + ".err").find("--resume goes on"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir + "/" + out + "/eos.csv"));
    EXPECT_LT(PhaseOf(dir + "/" + out + "/configuration-0.txt"), 3);
    // Where it stood, not at the last checkpoint of the count (1 in 20000 it is both).
    const std::string stopped = harness::ReadFile(dir + "/" + out + "/configuration-0.txt");
    const long long at = std::atoll(stopped.substr(stopped.find("\ncollisions ") + 12).c_str());
    EXPECT_NE(at % 20000, 0) << at;
    const harness::Run resumed = RunLab(dir, args + " --resume --out " + out);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    // Every file the straight run wrote: the CSV files but their timing columns, the rest
    // (the chart, the snapshots) byte for byte.
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(dir + "/straight")) {
      const std::string file = entry.path().filename().string();
      SCOPED_TRACE(file);
      const std::string there = dir + "/" + out + "/" + file;
      ASSERT_TRUE(fs::exists(there));
      if (entry.path().extension() == ".csv") {
        const std::string one = Untimed(entry.path().string());
        EXPECT_GT(one.size(), 100u);
        EXPECT_EQ(Untimed(there), one);
      } else {
        EXPECT_EQ(harness::ReadFile(there), harness::ReadFile(entry.path().string()));
      }
      ++compared;
    }
    EXPECT_GE(compared, 4 + 4);  // eos.csv, replicas.csv, series.csv, eos.png, a snapshot a run
    for (int run = 0; run < 4; ++run) {
      const std::string name = "/configuration-" + std::to_string(run) + ".txt";
      EXPECT_EQ(PhaseOf(dir + "/" + out + name), 3);
      EXPECT_EQ(StateText(dir + "/" + out + name), StateText(dir + "/ends" + name)) << "the end of run " << run;
    }
    EXPECT_EQ(resumed.out.substr(0, resumed.out.find("Wrote")), straight.out.substr(0, straight.out.find("Wrote")));
    // Taken up at their ends, the runs give their files once more.
    const harness::Run again = RunLab(dir, args + " --resume --out " + out);
    ASSERT_EQ(again.exitCode, 0) << again.err;
    EXPECT_EQ(Untimed(dir + "/" + out + "/eos.csv"), Untimed(dir + "/straight/eos.csv"));
  }
}

// Checkpoints written by the lab before its errors had a blocking analysis (of version 2,
// like today's; tests/tools/lab_checkpoints/README.md says how they were made), at the end of
// a run and in its measurement, taken up by this lab with the same command: the files of its
// own run straight through, the blocking's figures and the free time's error (from the
// block values and the series the checkpoint holds) included, and the same checkpoint at the
// end. Only the order parameters' figures from their sums by block, which such a checkpoint
// has not, are left empty, and its run goes on without those sums.
TEST(LabResume, TakesUpTheCheckpointsOfTheLabBeforeItsBlockingAnalysis) {
  const std::string dir = harness::FreshDir();
  const std::string command =
      "eos --n 16 --eta 0.3 --collisions 2000 --equilibrate 10 --blocks 64 --series --checkpoint";
  const harness::Run straight = RunLab(dir, command + " --out straight");
  ASSERT_EQ(straight.exitCode, 0) << straight.err;
  for (const char* phase : {"done", "measuring"}) {
    SCOPED_TRACE(phase);
    const std::string out = dir + "/" + phase;
    fs::create_directories(out);
    fs::copy_file(std::string(HS_SOURCE_DIR) + "/tests/tools/lab_checkpoints/" + phase + "/configuration-0.txt",
                  out + "/configuration-0.txt");
    EXPECT_EQ(PhaseOf(out + "/configuration-0.txt"), std::string(phase) == "done" ? 3 : 2);
    const harness::Run resumed = RunLab(dir, command + " --resume --out " + phase);
    ASSERT_EQ(resumed.exitCode, 0) << resumed.err;
    for (const char* file : {"eos.csv", "replicas.csv", "series.csv", "gr-eta0.3.csv"}) {
      EXPECT_EQ(Untimed(out + "/" + file, OrderColumns), Untimed(dir + "/straight/" + file, OrderColumns)) << file;
    }
    for (const std::string& name : OrderColumns) {
      SCOPED_TRACE(name);
      if (name != "order_samples") {
        EXPECT_EQ(Column(out + "/eos.csv", name), std::vector<std::string>{""});
        EXPECT_NE(Column(dir + "/straight/eos.csv", name), std::vector<std::string>{""});
      }
      EXPECT_EQ(Column(out + "/replicas.csv", name), std::vector<std::string>{"0"});
      EXPECT_NE(Column(dir + "/straight/replicas.csv", name), std::vector<std::string>{"0"});
    }
    EXPECT_NE(Column(out + "/eos.csv", "mean_free_time_error"), std::vector<std::string>{"0"});
    for (const char* file : {"eos.png", "snapshot-eta0.3-seed1.png"}) {
      EXPECT_EQ(harness::ReadFile(out + "/" + file), harness::ReadFile(dir + "/straight/" + file)) << file;
    }
    EXPECT_EQ(StateText(out + "/configuration-0.txt"), StateText(dir + "/straight/configuration-0.txt", true));
    EXPECT_EQ(resumed.out.substr(0, resumed.out.find("Wrote")), straight.out.substr(0, straight.out.find("Wrote")));
  }
  // The blocking's columns are there and filled: 64 blocks of an uncorrelated fluid converge.
  EXPECT_EQ(Column(dir + "/straight/replicas.csv", "Z_blocking_converged"), std::vector<std::string>{"1"});
}

TEST(LabResume, RefusesACheckpointThatDoesNotFitTheCommand) {
  const std::string dir = harness::FreshDir();
  const std::string base = "eos --n 36 --eta 0.4 --collisions 4000 --equilibrate 20 --seed 3";
  ASSERT_EQ(RunLab(dir, base + " --checkpoint-every 1000 --out a").exitCode, 0);
  const std::string text = harness::ReadFile(dir + "/a/configuration-0.txt");
  const auto put = [&dir](const std::string& folder, const std::string& content) {
    fs::create_directories(dir + "/" + folder);
    std::ofstream(dir + "/" + folder + "/configuration-0.txt", std::ios::binary) << content;
  };
  // Cut short, as by a disk that filled up.
  put("cut", text.substr(0, text.size() / 2));
  // A digit of the first engine disc line changed.
  std::string changed = text;
  size_t digit = changed.find('.', changed.find('\n', changed.find("\nengine ") + 1)) + 3;
  changed[digit] = changed[digit] == '9' ? '8' : static_cast<char>(changed[digit] + 1);
  put("changed", changed);
  // A configuration only (as the lab page exports): version 1, no run.
  std::string plain = text.substr(0, text.find("run-follows\n"));
  plain.replace(plain.find("configuration 2"), 15, "configuration 1");
  put("plain", plain + "end\n");
  // The second disc on the first.
  std::string overlap = text;
  const size_t first = overlap.find("discs-follow\n") + 13;
  const size_t second = overlap.find('\n', first) + 1;
  overlap.replace(second, overlap.find('\n', second) - second, overlap.substr(first, second - 1 - first));
  put("overlap", overlap);
  struct Case {
    std::string args;
    const char* error;
  };
  const Case cases[] = {
      {"eos --n 49 --eta 0.4 --collisions 4000 --equilibrate 20 --seed 3 --out a", "number of discs"},
      {"eos --n 36 --eta 0.41 --collisions 4000 --equilibrate 20 --seed 3 --out a", "packing fraction"},
      {"eos --n 36 --eta 0.4 --collisions 4000 --equilibrate 20 --seed 4 --out a", "seed"},
      {"eos --n 36 --eta 0.4 --collisions 5000 --equilibrate 20 --seed 3 --out a", "collisions"},
      {"eos --n 36 --eta 0.4 --collisions 4000 --equilibrate 30 --seed 3 --out a", "equilibration"},
      {base + " --start triangular --out a", "start"},
      {base + " --settle --out a", "settling"},
      {base + " --blocks 20 --out a", "another number of blocks (256)"},
      {base + " --out cut", "cut short"},
      {base + " --out changed", "checksum"},
      {base + " --out plain", "configuration only"},
      {base + " --out overlap", "overlapping"},
      {base + " --out nothing", "no checkpoint"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const harness::Run r = RunLab(dir, c.args + " --resume");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.err.find(c.error), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");  // refused before any run
  }
}

}  // namespace

namespace {

TEST(LabResume, RunsOnManyThreadsLoseNoCheckpoint) {
  // Eight runs at once, each writing a checkpoint every 500 collisions into one folder.
  const std::string dir = harness::FreshDir();
  const harness::Run r = RunLab(dir, "eos --n 100 --eta 0.3,0.5 --replicas 4 --collisions 40000 --equilibrate 10 "
                                     "--checkpoint-every 500 --jobs 8 --no-snapshots --out many");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err.find("cannot write"), std::string::npos) << r.err;
  for (int run = 0; run < 8; ++run) EXPECT_EQ(PhaseOf(dir + "/many/configuration-" + std::to_string(run) + ".txt"), 3);
}

}  // namespace
