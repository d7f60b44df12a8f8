// hardspheres-lab eos: the table, eos.csv and the pictures of a small run, the same files for
// the same seed, the help, the progress line on a terminal, and command lines it refuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/harness.h"

namespace {

namespace fs = std::filesystem;

harness::Run RunLab(const std::string& dir, const std::string& args) {
  return harness::RunTool(dir, HS_LAB_EXE, args);
}

// eos.csv as rows of named cells.
std::vector<std::map<std::string, std::string>> ReadCsv(const std::string& path) {
  std::vector<std::map<std::string, std::string>> rows;
  std::istringstream lines(harness::ReadFile(path));
  std::vector<std::string> names;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_FALSE(line.empty());
    EXPECT_EQ(line.back(), '\r');  // CR LF, as the program's other CSV files
    line.pop_back();
    const std::vector<std::string> cells = harness::CsvCells(line);
    if (names.empty()) {
      names = cells;
      continue;
    }
    EXPECT_EQ(cells.size(), names.size()) << line;
    std::map<std::string, std::string> row;
    for (size_t c = 0; c < names.size() && c < cells.size(); ++c) row[names[c]] = cells[c];
    rows.push_back(row);
  }
  return rows;
}

constexpr const char* Small = "eos --model both --n 64 --eta 0.2,0.5 --collisions 20000 --equilibrate 50";

TEST(Lab, SmallRunPrintsTheTableAndWritesTheFiles) {
  const std::string dir = harness::FreshDir();
  const harness::Run r = RunLab(dir, std::string(Small) + " --out results");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress line when standard error is no terminal
  EXPECT_NE(r.out.find("N = 64, 20000 collisions measured per point"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Henderson  reference  (Z-ref)/err  energy drift  min r/d"), std::string::npos);
  for (const char* row : {"exact    0.20", "classic  0.20", "exact    0.50", "classic  0.50"}) {
    EXPECT_NE(r.out.find(row), std::string::npos) << row;
  }
  EXPECT_NE(r.out.find("Reference: Clisby & McCoy 2006 virial series (infinite N)."), std::string::npos);
  EXPECT_NE(r.out.find("* for another N than the run's"), std::string::npos);

  const auto rows = ReadCsv(dir + "/results/eos.csv");
  ASSERT_EQ(rows.size(), 4u);
  const char* models[] = {"exact", "classic", "exact", "classic"};
  const char* etas[] = {"0.2", "0.2", "0.5", "0.5"};
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto& row = rows[k];
    for (const char* column : {"model", "eta", "Z", "Z_error", "energy_drift", "min_r_over_d",
                               "collisions", "seconds"}) {
      ASSERT_TRUE(row.count(column)) << column;
    }
    EXPECT_EQ(row.at("model"), models[k]);
    EXPECT_EQ(row.at("eta"), etas[k]);
    EXPECT_EQ(row.at("discs"), "64");
    EXPECT_GT(std::stod(row.at("Z_error")), 0);
    EXPECT_GT(std::stod(row.at("seconds")), 0);
    EXPECT_NE(row.at("reference"), "");
    EXPECT_EQ(row.at("reference_kind"), "infinite_n");
    EXPECT_EQ(row.at("reference_discs"), "infinite");
  }
  // The exact rows measured what was asked and kept their energy; the classic rows counted
  // the collisions their step performed.
  EXPECT_EQ(rows[0].at("collisions"), "20000");
  EXPECT_LT(std::fabs(std::stod(rows[0].at("energy_drift"))), 1e-12);
  EXPECT_GT(std::stod(rows[0].at("min_r_over_d")), 1 - 1e-9);
  EXPECT_GT(std::stoll(rows[1].at("collisions")), 0);
  EXPECT_NEAR(std::stod(rows[1].at("simulated_time")), std::stod(rows[0].at("simulated_time")),
              0.1 * std::stod(rows[0].at("simulated_time")));

  const harness::Image png = harness::LoadPng(dir + "/results/eos.png");
  ASSERT_TRUE(png.Loaded());
  EXPECT_EQ(png.width, 640);
  EXPECT_EQ(png.height, 480);
  // Measured points of both models in their colours: blue for exact, red for classic.
  EXPECT_GT(png.Count(1, 0, 0, 639, 479), 50);
  EXPECT_GT(png.Count(4, 0, 0, 639, 479), 50);
  // The exact points' observables beside it: |Psi6| (blue), |Psi4| (green) and the
  // susceptibility (magenta); the mean free time over Enskog's (blue) and the diffusion
  // coefficient (magenta). A marker is some 50 pixels and the legend's sample of a series
  // some 65: more than 120 of a colour are both points.
  const struct {
    const char* file;
    std::vector<int> colours;
  } observables[] = {{"order.png", {1, 2, 5}}, {"transport.png", {1, 5}}};
  for (const auto& o : observables) {
    SCOPED_TRACE(o.file);
    const harness::Image picture = harness::LoadPng(dir + "/results/" + o.file);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    for (int colour : o.colours) EXPECT_GT(picture.Count(colour, 0, 0, 639, 479), 120) << colour;
  }

  // The contact value's error: given for the exact model's points, about 2 eta times g(d)'s,
  // and Z_contact within a few of them of the virial Z; none for the classic model's.
  for (size_t k = 0; k < rows.size(); ++k) {
    const auto& row = rows[k];
    SCOPED_TRACE(k);
    if (k % 2 == 1) {
      EXPECT_EQ(row.at("g_contact_error"), "");
      EXPECT_EQ(row.at("Z_contact_error"), "");
      continue;
    }
    const double eta = std::stod(row.at("eta")), error = std::stod(row.at("g_contact_error"));
    // 64 discs give few pairs at contact: some ten per cent.
    EXPECT_GT(error, 0.01 * std::stod(row.at("g_contact")));
    EXPECT_LT(error, 0.5 * std::stod(row.at("g_contact")));
    EXPECT_NEAR(std::stod(row.at("Z_contact_error")), 2 * eta * error, 1e-12);
    EXPECT_NEAR(std::stod(row.at("Z_contact")), std::stod(row.at("Z")),
                4 * std::hypot(std::stod(row.at("Z_contact_error")), std::stod(row.at("Z_error"))) + 0.02);
  }
  EXPECT_NE(r.out.find("\n  exact    0.50  "), std::string::npos) << "the contact value's row";
  EXPECT_NE(r.out.find("Z contact +- error    Z (virial) +- error"), std::string::npos) << r.out;

  // g(r) of each exact point: 0.02 d classes to 5 d (the half room of 64 discs at 0.5 is 5.01 d),
  // none inside contact, near 1 far out at 0.2.
  for (const char* eta : {"0.2", "0.5"}) {
    SCOPED_TRACE(eta);
    const auto g = ReadCsv(dir + "/results/gr-eta" + eta + ".csv");
    ASSERT_EQ(g.size(), 250u);
    for (size_t b = 0; b < g.size(); ++b) {
      EXPECT_EQ(g[b].at("bin_width_over_d"), "0.02");
      EXPECT_NEAR(std::stod(g[b].at("r_over_d")), 0.01 + 0.02 * b, 1e-12);
      // Written as the decimal itself, without the rounding of 0.02 carried in.
      char centre[48];
      std::snprintf(centre, sizeof centre, "%zu.%02zu", (2 * b + 1) / 100, (2 * b + 1) % 100);
      EXPECT_EQ(g[b].at("r_over_d"), centre);
      if (b < 50) {
        EXPECT_EQ(g[b].at("g"), "0") << b;
      }
    }
    EXPECT_GT(std::stod(g[50].at("g")), 1.2);
    EXPECT_GT(std::stod(g[50].at("g_error")), 0);
    if (std::string(eta) == "0.2") {
      EXPECT_NEAR(std::stod(g[249].at("g")), 1.0, 0.15);
    }
  }
  // The snapshots of the exact runs, RGB pictures of the room (480 pixels, at least) and the key.
  for (const char* eta : {"0.2", "0.5"}) {
    SCOPED_TRACE(eta);
    const std::string picture = harness::ReadFile(dir + "/results/snapshot-eta" + eta + "-seed1.png");
    ASSERT_GT(picture.size(), 33u);
    const auto big = [&](size_t at) {
      return (uint32_t(uint8_t(picture[at])) << 24) | (uint32_t(uint8_t(picture[at + 1])) << 16) |
             (uint32_t(uint8_t(picture[at + 2])) << 8) | uint8_t(picture[at + 3]);
    };
    EXPECT_EQ(picture.substr(12, 4), "IHDR");
    EXPECT_EQ(big(16), 480u + 272u);  // width
    EXPECT_EQ(big(20), 480u);         // height
    EXPECT_EQ(picture[25], 2);        // colour type: RGB
  }
  // Each exact point's g(r) drawn beside its file: a chart of 640 x 480 in the palette.
  for (const char* eta : {"0.2", "0.5"}) {
    SCOPED_TRACE(eta);
    const harness::Image gr = harness::LoadPng(dir + "/results/gr-eta" + eta + ".png");
    ASSERT_TRUE(gr.Loaded());
    EXPECT_EQ(gr.width, 640);
    EXPECT_EQ(gr.height, 480);
    EXPECT_GT(gr.Count(1, 0, 0, 639, 479), 200);  // the curve, in blue
    EXPECT_GT(gr.Count(4, 0, 0, 639, 479), 20);   // the contact value, in red
  }
  int snapshots = 0, pairPictures = 0;
  for (const auto& entry : fs::directory_iterator(dir + "/results")) {
    const std::string name = entry.path().filename().string();
    snapshots += name.rfind("snapshot-", 0) == 0 ? 1 : 0;
    pairPictures += name.rfind("gr-", 0) == 0 && entry.path().extension() == ".png" ? 1 : 0;
  }
  EXPECT_EQ(snapshots, 2);     // none for the classic model
  EXPECT_EQ(pairPictures, 2);  // nor a g(r)
  EXPECT_FALSE(fs::exists(dir + "/results/series-exact-eta0.2-seed1.png"));  // without --series
  // --no-snapshots: none, and the rest the same.
  const harness::Run without = RunLab(dir, std::string(Small) + " --no-snapshots --out plain");
  ASSERT_EQ(without.exitCode, 0) << without.err;
  for (const auto& entry : fs::directory_iterator(dir + "/plain")) {
    EXPECT_NE(entry.path().filename().string().rfind("snapshot-", 0), 0u) << entry.path();
  }
  EXPECT_EQ(harness::ReadFile(dir + "/plain/gr-eta0.5.csv"), harness::ReadFile(dir + "/results/gr-eta0.5.csv"));
}

TEST(Lab, ASeedGivesTheSameFilesApartFromTheClock) {
  const std::string dir = harness::FreshDir();
  ASSERT_EQ(RunLab(dir, std::string(Small) + " --seed 7 --out a").exitCode, 0);
  ASSERT_EQ(RunLab(dir, std::string(Small) + " --seed 7 --out b").exitCode, 0);
  ASSERT_EQ(RunLab(dir, std::string(Small) + " --seed 8 --out c").exitCode, 0);
  auto a = ReadCsv(dir + "/a/eos.csv"), b = ReadCsv(dir + "/b/eos.csv"), c = ReadCsv(dir + "/c/eos.csv");
  ASSERT_EQ(a.size(), 4u);
  ASSERT_EQ(b.size(), 4u);
  ASSERT_EQ(c.size(), 4u);
  for (auto* rows : {&a, &b, &c}) {
    for (auto& row : *rows) {
      row.erase("seconds");
      row.erase("collisions_per_second");
    }
  }
  EXPECT_EQ(a, b);
  EXPECT_NE(a[0].at("Z"), c[0].at("Z"));
  EXPECT_EQ(harness::ReadFile(dir + "/a/eos.png"), harness::ReadFile(dir + "/b/eos.png"));
}

TEST(Lab, HelpExplainsEveryOptionAndOutput) {
  const std::string dir = harness::FreshDir();
  // Every column of eos.csv, and the one of replicas.csv the lab added after them.
  ASSERT_EQ(RunLab(dir, "eos --n 16 --eta 0.3 --collisions 200 --equilibrate 5 --out columns").exitCode, 0);
  std::string header = harness::ReadFile(dir + "/columns/eos.csv");
  header = header.substr(0, header.find('\r'));
  std::vector<std::string> columns = harness::CsvCells(header);
  ASSERT_GT(columns.size(), 60u);
  columns.push_back("order_samples");
  for (const char* args : {"--help", "eos --help"}) {
    const std::string out = RunLab(dir, args).out;
    for (const std::string& column : columns) EXPECT_NE(out.find(column), std::string::npos) << args << ": " << column;
  }
  for (const char* args : {"--help", "eos --help"}) {
    const harness::Run r = RunLab(dir, args);
    EXPECT_EQ(r.exitCode, 0);
    for (const char* word : {"--model", "exact", "classic", "both", "--n", "--eta", "--collisions",
                             "--equilibrate", "--seed", "--out", "eos.csv", "eos.png",
                             "Z_error", "energy_drift", "momentum_drift", "min_r_over_d",
                             "collisions_per_disc", "seconds", "speed_p_value", "Henderson",
                             "Clisby & McCoy", "Bernard & Krauth", "progress", "--replicas",
                             "--seeds", "--start", "triangular", "compressed", "--jobs", "--shard",
                             "merge", "replicas.csv", "Z_spread_error", "flags", "--series", "series.csv",
                             "--settle", "--checkpoint", "--start-from", "Z_contact", "diffusion",
                             "g_contact_error", "Z_contact_error", "gr-eta0.7.csv", "gr-eta0.7.png", "gr-replicas.csv",
                             "bin_width_over_d", "snapshot-eta0.7-seed1.png", "--no-snapshots",
                             "--checkpoint-every", "--resume", "Stopping and going on", "--blocks",
                             "blocking error", "Z_plain_error", "Z_blocking_error", "Z_blocking_length",
                             "Z_blocking_converged", "error not converged", "order.png", "transport.png"}) {
      EXPECT_NE(r.out.find(word), std::string::npos) << args << ": " << word;
    }
  }
}

// The man page lists the options --help lists, each with the default --help gives: both come
// from the program's one definition of its command line, which this holds the page to.
TEST(Lab, ManPageListsEveryOptionWithItsDefault) {
  const harness::Run help = RunLab(harness::FreshDir(), "eos --help");
  ASSERT_EQ(help.exitCode, 0);
  std::map<std::string, std::string> options;  // name -> default ("" for none)
  std::istringstream lines(help.out);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) != 0 || line.rfind("  --help", 0) == 0) continue;
    std::istringstream words(line);
    std::string name, type;
    words >> name >> type;
    const size_t equals = type.find('=');
    options[name] = equals == std::string::npos ? "" : type.substr(equals + 1);
  }
  ASSERT_GE(options.size(), 7u) << help.out;
  const std::string page = harness::ReadFile(std::string(HS_SOURCE_DIR) + "/packaging/hardspheres-lab.1");
  std::map<std::string, std::string> listed;  // name -> its paragraph
  for (size_t at = page.find(".TP\n.BI \\-\\-"); at != std::string::npos;
       at = page.find(".TP\n.BI \\-\\-", at + 1)) {
    const size_t nameAt = at + 12;  // after ".TP\n.BI \-\-"
    std::string name = "--";
    for (char ch : page.substr(nameAt, page.find(' ', nameAt) - nameAt)) {
      if (ch != '\\') name += ch;  // \- in a name is a hyphen
    }
    const size_t end = std::min(page.find("\n.TP", at + 1), page.find("\n.SH", at + 1));
    listed[name] = page.substr(at, end - at);
  }
  for (const auto& [name, def] : options) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(listed.count(name)) << "not in the man page";
    if (!def.empty()) {
      std::string paragraph = listed[name];
      // The page writes a hyphen as \-.
      std::string plain;
      for (size_t k = 0; k < paragraph.size(); ++k) {
        if (paragraph.compare(k, 2, "\\-") != 0) plain += paragraph[k];
      }
      paragraph = plain;
      EXPECT_NE(paragraph.find("(default " + def), std::string::npos) << paragraph;
    }
  }
  for (const auto& [name, paragraph] : listed) EXPECT_TRUE(options.count(name)) << name << " only in the man page";
  // And the synopsis names each option.
  for (const auto& [name, def] : options) {
    std::string escaped;
    for (char ch : name) escaped += ch == '-' ? std::string("\\-") : std::string(1, ch);
    EXPECT_NE(page.find(".RB [ " + escaped), std::string::npos) << name;
  }
}

// The files of a run without their timing columns (seconds, collisions_per_second), which are
// the clock's.
std::string WithoutTiming(const std::string& path) {
  auto rows = ReadCsv(path);
  std::string text;
  for (auto& row : rows) {
    row.erase("seconds");
    row.erase("collisions_per_second");
    for (const auto& [name, value] : row) text += name + "=" + value + ";";
    text += "\n";
  }
  return text;
}

constexpr const char* Sweep =
    "eos --model both --n 36 --eta 0.2,0.4 --collisions 3000 --equilibrate 10 --replicas 3";

TEST(Lab, ThreadsGiveTheSameFiles) {
  const std::string dir = harness::FreshDir();
  ASSERT_EQ(RunLab(dir, std::string(Sweep) + " --jobs 1 --out one").exitCode, 0);
  const harness::Run many = RunLab(dir, std::string(Sweep) + " --jobs 5 --out many");
  ASSERT_EQ(many.exitCode, 0) << many.err;
  for (const char* file : {"eos.csv", "replicas.csv"}) {
    SCOPED_TRACE(file);
    const std::string one = WithoutTiming(dir + "/one/" + file);
    EXPECT_FALSE(one.empty());
    EXPECT_EQ(one, WithoutTiming(dir + "/many/" + file));
  }
  for (const char* picture : {"eos.png", "order.png", "transport.png"}) {
    EXPECT_TRUE(harness::ReadFile(dir + "/one/" + picture) == harness::ReadFile(dir + "/many/" + picture))
        << picture << " differs";
  }
  // One row per point, its replicas combined; the table says so.
  const auto rows = ReadCsv(dir + "/one/eos.csv");
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[0].at("replicas"), "3");
  EXPECT_EQ(rows[0].at("seeds"), "1 2 3");
  EXPECT_NE(rows[0].at("Z_spread_error"), "");
  EXPECT_EQ(ReadCsv(dir + "/one/replicas.csv").size(), 12u);
  EXPECT_NE(many.out.find("seeds 1-3 (3 replicas)"), std::string::npos) << many.out;
  EXPECT_NE(many.out.find("block err  spread err  flags"), std::string::npos) << many.out;
}

TEST(Lab, ShardsMergedGiveTheFilesOfOneRun) {
  const std::string dir = harness::FreshDir();
  ASSERT_EQ(RunLab(dir, std::string(Sweep) + " --series --out whole").exitCode, 0);
  for (const char* shard : {"1/3", "2/3", "3/3"}) {
    const harness::Run r = RunLab(dir, std::string(Sweep) + " --series --shard " + shard + " --out s" + shard[0]);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(fs::exists(dir + "/s" + shard[0] + "/eos.csv"));
    EXPECT_EQ(ReadCsv(dir + "/s" + shard[0] + "/replicas.csv").size(), 4u);
  }
  const harness::Run merged = RunLab(dir, "merge s3 s1 s2 --out merged");
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  for (const char* file : {"eos.csv", "replicas.csv"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(WithoutTiming(dir + "/whole/" + file), WithoutTiming(dir + "/merged/" + file));
  }
  // The observables' errors are among what merge gives: filled, for the exact model the order
  // parameters' too, and of the classic model (no configurations sampled) only the free time's.
  const auto points = ReadCsv(dir + "/merged/eos.csv");
  ASSERT_EQ(points.size(), 4u);
  for (const auto& point : points) {
    const bool exact = point.at("model") == "exact";
    for (const char* column : {"psi4_error", "psi6_mean_error", "psi6_susceptibility_error", "psi4_susceptibility",
                               "psi4_susceptibility_error", "local_psi6", "local_psi6_error", "local_psi4",
                               "local_psi4_error", "msd_error", "diffusion_error"}) {
      EXPECT_EQ(point.at(column).empty(), !exact) << point.at("model") << " " << column;
    }
    for (const char* column : {"mean_free_time_error", "mean_free_path_error"}) {
      EXPECT_GT(std::stod(point.at(column)), 0) << point.at("model") << " " << column;
    }
  }
  // The pair distributions, their pictures, the snapshots, the block series and their
  // pictures: the same files, byte for byte, and no other.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir + "/whole")) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  std::vector<std::string> mergedNames;
  for (const auto& entry : fs::directory_iterator(dir + "/merged")) {
    mergedNames.push_back(entry.path().filename().string());
  }
  std::sort(mergedNames.begin(), mergedNames.end());
  EXPECT_EQ(names, mergedNames);
  int pairFiles = 0, snapshots = 0, series = 0;
  for (const std::string& name : names) {
    if (name.rfind("gr-", 0) == 0) ++pairFiles;
    if (name.rfind("series", 0) == 0) ++series;
    if (name.rfind("snapshot-", 0) != 0 && name.rfind("gr-", 0) != 0 && name.rfind("series", 0) != 0) continue;
    snapshots += name.rfind("snapshot-", 0) == 0 ? 1 : 0;
    EXPECT_EQ(harness::ReadFile(dir + "/whole/" + name), harness::ReadFile(dir + "/merged/" + name)) << name;
  }
  EXPECT_EQ(pairFiles, 5);   // gr-eta0.2.csv and .png, gr-eta0.4.csv and .png, gr-replicas.csv
  EXPECT_EQ(snapshots, 6);   // the exact model's 2 x 3 runs
  EXPECT_EQ(series, 13);     // series.csv and a picture of each of the 12 runs
  // The sweep's pictures, made anew from the shards' runs.
  for (const char* picture : {"eos.png", "order.png", "transport.png"}) {
    const std::string one = harness::ReadFile(dir + "/whole/" + picture);
    EXPECT_GT(one.size(), 1000u) << picture;
    EXPECT_TRUE(one == harness::ReadFile(dir + "/merged/" + picture)) << picture << " differs";
  }
  const harness::Run whole = RunLab(dir, "merge whole --out again");
  ASSERT_EQ(whole.exitCode, 0) << whole.err;
  EXPECT_EQ(whole.out.substr(0, whole.out.find("Wrote")), merged.out.substr(0, merged.out.find("Wrote")));

  // A sweep that is not whole, or twice, or a folder without runs, is refused.
  for (const char* args : {"merge s1 s2", "merge s1 s2 s3 s1", "merge s1 s2 nowhere", "merge"}) {
    const harness::Run r = RunLab(dir, args);
    EXPECT_NE(r.exitCode, 0) << args;
    EXPECT_NE(r.err.find("hardspheres-lab:"), std::string::npos) << args;
    EXPECT_FALSE(fs::exists(dir + "/eos.csv")) << args;
  }
  EXPECT_NE(RunLab(dir, "merge s1 s2").err.find("is in no shard"), std::string::npos);
  EXPECT_NE(RunLab(dir, "merge s1 s2 s3 s1").err.find("is in two shards"), std::string::npos);
  // A shard whose pair distributions are lost or broken is refused, the file and line named.
  const std::string pairs = harness::ReadFile(dir + "/s2/gr-replicas.csv");
  fs::remove(dir + "/s2/gr-replicas.csv");
  EXPECT_NE(RunLab(dir, "merge s1 s2 s3 --out m2").err.find("cannot read s2/gr-replicas.csv"), std::string::npos);
  harness::WriteFile(dir + "/s2/gr-replicas.csv", harness::ReadFile(dir + "/s1/gr-replicas.csv"));
  const harness::Run swapped = RunLab(dir, "merge s1 s2 s3 --out m2");
  EXPECT_EQ(swapped.exitCode, 1);
  EXPECT_NE(swapped.err.find("s2/gr-replicas.csv, line 2: not a class of a run of replicas.csv"), std::string::npos)
      << swapped.err;
  EXPECT_FALSE(fs::exists(dir + "/m2/eos.csv"));
  // So is a shard without the block series the others have, or with a line of a run not its own.
  harness::WriteFile(dir + "/s2/gr-replicas.csv", pairs);
  fs::remove(dir + "/s2/series.csv");
  const harness::Run lost = RunLab(dir, "merge s1 s2 s3 --out m3");
  EXPECT_NE(lost.err.find("series.csv in some of their folders only"), std::string::npos) << lost.err;
  harness::WriteFile(dir + "/s2/series.csv", harness::ReadFile(dir + "/s1/series.csv"));
  const harness::Run foreign = RunLab(dir, "merge s1 s2 s3 --out m3");
  EXPECT_EQ(foreign.exitCode, 1);
  EXPECT_NE(foreign.err.find("s2/series.csv, line 2: not a block of a run of replicas.csv"), std::string::npos)
      << foreign.err;
  EXPECT_FALSE(fs::exists(dir + "/m3/eos.csv"));
  // Or one cut short after its header: its runs' blocks are missing.
  const std::string full = harness::ReadFile(dir + "/s1/series.csv");
  harness::WriteFile(dir + "/s2/series.csv", full.substr(0, full.find('\n') + 1));
  const harness::Run cut = RunLab(dir, "merge s1 s2 s3 --out m3");
  EXPECT_EQ(cut.exitCode, 1);
  EXPECT_NE(cut.err.find("s2/series.csv: no block of run"), std::string::npos) << cut.err;
  EXPECT_FALSE(fs::exists(dir + "/m3/eos.csv"));
}

// --series: every run's blocks (256 by default, --blocks B, or a collision each where fewer
// are measured), their Z about the run's and the exact model's kT that of its start,
// K / (N - 1) = N / (N - 1); Z itself does not depend on the blocks.
TEST(Lab, SeriesOfTheBlocks) {
  struct Case {
    const char* options;
    size_t blocks;
  };
  const std::string dir = harness::FreshDir();
  std::string z;  // of the first run with 8000 collisions
  for (const Case& c : {Case{"--collisions 8000", 256}, Case{"--collisions 8000 --blocks 50", 50},
                        Case{"--collisions 8000 --blocks 8000", 8000}, Case{"--collisions 100", 100}}) {
    SCOPED_TRACE(c.options);
    const std::string out = "out" + std::to_string(c.blocks);
    const harness::Run r = RunLab(dir, std::string("eos --n 64 --eta 0.3 --equilibrate 10 --replicas 2 --series ") +
                                           c.options + " --out " + out);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto rows = ReadCsv(dir + "/" + out + "/series.csv");
    ASSERT_EQ(rows.size(), 2 * c.blocks);
    const auto runs = ReadCsv(dir + "/" + out + "/replicas.csv");
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].at("blocks"), std::to_string(c.blocks));
    if (c.blocks != 100) {
      if (z.empty()) z = runs[0].at("Z");
      EXPECT_EQ(runs[0].at("Z"), z);
    }
    for (size_t k = 0; k < rows.size(); ++k) {
      const auto& row = rows[k];
      const size_t run = k / c.blocks;
      EXPECT_EQ(row.at("run"), std::to_string(run));
      EXPECT_EQ(row.at("block"), std::to_string(k % c.blocks + 1));
      EXPECT_NEAR(std::stod(row.at("kT")), 64.0 / 63, 1e-12);
      if (c.blocks <= 256 && c.blocks != 100) {  // blocks of 30 collisions or more
        EXPECT_NEAR(std::stod(row.at("Z")), std::stod(runs[run].at("Z")), 3.0);
      }
      if (k % c.blocks == c.blocks - 1) {
        EXPECT_NEAR(std::stod(row.at("end")), std::stod(runs[run].at("simulated_time")), 1e-9);
      }
    }
  }
  // Each run's blocks drawn beside: a chart of 640 x 480 in the palette, the blocks in blue,
  // the halves in red; the two seeds' pictures differ.
  const std::string out = dir + "/out256";
  for (const char* seed : {"1", "2"}) {
    SCOPED_TRACE(seed);
    const harness::Image picture = harness::LoadPng(out + "/series-exact-eta0.3-seed" + seed + ".png");
    ASSERT_TRUE(picture.Loaded());
    EXPECT_EQ(picture.width, 640);
    EXPECT_EQ(picture.height, 480);
    EXPECT_GT(picture.Count(1, 0, 0, 639, 479), 20 * 30);  // 256 markers, the line between them
    EXPECT_GT(picture.Count(4, 0, 0, 639, 479), 2 * 40);   // the two halves
  }
  EXPECT_NE(harness::ReadFile(out + "/series-exact-eta0.3-seed1.png"),
            harness::ReadFile(out + "/series-exact-eta0.3-seed2.png"));
  int pictures = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    pictures += entry.path().filename().string().rfind("series-", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(pictures, 2);
}

TEST(Lab, ShowsProgressOnATerminal) {
  // `script` gives the program a terminal and keeps what it wrote there.
  const std::string dir = harness::FreshDir();
  const std::string command = "cd '" + dir + "' && script -qec '" + HS_LAB_EXE +
                              " eos --n 64 --eta 0.3 --collisions 20000 --equilibrate 10' typescript"
                              " > /dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string seen = harness::ReadFile(dir + "/typescript");
  EXPECT_NE(seen.find("\rexact    eta 0.30"), std::string::npos) << seen;
  EXPECT_NE(seen.find("%"), std::string::npos);
  EXPECT_NE(seen.find("exact    0.30"), std::string::npos);  // and then the table
}

TEST(Lab, RefusesWrongCommandLinesAndWritesNothing) {
  const std::string dir = harness::FreshDir();
  for (const char* args : {"", "frobnicate", "eos --model fast", "eos --eta 0.8", "eos --eta 0.3,,0.5",
                           "eos --n 1001 --model classic", "eos --n x", "eos --collisions",
                           "eos --collisions 0", "eos --seed -1", "eos --speed 3",
                           "eos --n 17 --eta 0.7", "eos --equilibrate -5", "eos --eta 0.00000001",
                           "eos --n 2000000000", "eos --collisions 9223372036854775807",
                           "eos --replicas 0", "eos --seeds 1,,2", "eos --jobs 0", "eos --start round",
                           "eos --shard 3/2", "eos --shard 0/2", "eos --shard 1", "eos --n 2 --eta 0.05",
                           "eos --blocks 1", "eos --blocks 0", "eos --blocks -4", "eos --blocks x",
                           "eos --collisions 100 --blocks 101", "eos --collisions 1"}) {
    const harness::Run r = RunLab(dir, args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("hardspheres-lab:"), std::string::npos) << args;
    EXPECT_EQ(r.out, "") << args;
  }
  EXPECT_FALSE(fs::exists(dir + "/eos.csv"));
  EXPECT_FALSE(fs::exists(dir + "/eos.png"));
}

// A refused packing fraction is named as it was given, not rounded to six decimals (which
// would call 1e-08 "0.000000").
TEST(Lab, RefusalNamesThePackingFractionAsGiven) {
  const harness::Run r = RunLab(harness::FreshDir(), "eos --eta 0.3,0.00000001");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("exact model at eta 1e-08: "), std::string::npos) << r.err;
}

// An --out that cannot be a folder (a file stands in its way) is told before any point is
// run: exit 1, no table.
TEST(Lab, OutputFolderThatCannotBeMadeIsToldBeforeTheRun) {
  const std::string dir = harness::FreshDir();
  harness::WriteFile(dir + "/blocker", "a file, not a folder");
  const harness::Run r = RunLab(dir, "eos --n 16 --eta 0.3 --collisions 100 --equilibrate 1 --out blocker/sub");
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("hardspheres-lab: cannot make the folder blocker/sub"), std::string::npos) << r.err;
  EXPECT_FALSE(fs::exists(dir + "/eos.csv"));
}

// eos.png or eos.csv held by a named pipe (which would block the write for ever) or a folder
// is told before the run as well; the run is bounded by a timeout, so a hang fails.
TEST(Lab, OutputNamesThatAreNotOrdinaryFilesAreToldBeforeTheRun) {
  for (const char* taken : {"eos.png", "eos.csv"}) {
    for (const bool fifo : {true, false}) {
      SCOPED_TRACE(std::string(taken) + (fifo ? " as a named pipe" : " as a folder"));
      const std::string dir = harness::FreshDir();
      const std::string path = dir + "/" + taken;
      if (fifo) {
        ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
      } else {
        fs::create_directory(path);
      }
      const harness::Run r = harness::RunTool(
          dir, "timeout", std::string("20 ") + HS_LAB_EXE + " eos --n 16 --eta 0.3 --collisions 100 --equilibrate 1");
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_NE(r.err.find(std::string(taken) + " is not an ordinary file"), std::string::npos) << r.err;
    }
  }
}

}  // namespace
