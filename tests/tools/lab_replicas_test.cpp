// replicas.csv: every figure of a run written so that reading it back gives the same run,
// bit for bit (merge makes eos.csv of a sharded sweep from it), and files that are not one
// refused with the line that is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "io/lab/eos_report.h"

namespace {

TEST(LabReplicas, EveryFigureReadsBackExactly) {
  SweepRun run;
  run.Index = 7;
  run.Model = LabModel::Classic;
  run.Settings.Discs = 123;
  run.Settings.Packing = 0.1 + 0.2;  // not a short decimal
  run.Settings.Seed = 18446744073709551615ULL;
  run.Settings.Collisions = 9007199254740993;
  run.Settings.EquilibrationPerDisc = 1.0 / 3;
  run.Settings.Blocks = 17;
  run.Settings.Start = LabStart::Compressed;
  EosResult r;
  r.Model = LabModel::Classic;
  r.Discs = 123;
  r.Packing = run.Settings.Packing;
  r.Seed = run.Settings.Seed;
  r.Z = std::nextafter(10.0, 11.0);
  r.ZError = 1e-300;
  r.EnergyDrift = -std::numeric_limits<double>::denorm_min();
  r.MomentumDrift = 3e-17;
  r.SmallestRatio = 0.9999999999999999;
  r.Collisions = 123456789012345;
  r.Equilibration = 42;
  r.CollisionsPerDisc = 2.0 / 7;
  r.Seconds = 12.5;
  r.CollisionsPerSecond = 1e7 / 3;
  r.MeasuredTime = 1e5 / 7;
  r.Steps = 99;
  r.SpeedChiSquare = 21.25;
  r.SpeedDegrees = 19;
  r.SpeedP = 0.3;
  r.SpeedSamples = 5;
  r.Complete = false;
  r.ZFirstHalf = 1.1;
  r.ZSecondHalf = 1.2;
  r.ZHalvesError = 0.01;
  r.Psi6FirstHalf = 0.5;
  r.Psi6SecondHalf = 0.25;
  r.Psi6HalvesError = 1.0 / 9;
  r.Psi6Samples = 40;
  const std::string csv = ReplicaCsv({run}, {r}, 9);
  std::vector<ReadRun> read;
  std::string error;
  ASSERT_TRUE(ReadReplicaCsv(csv, read, error)) << error;
  ASSERT_EQ(read.size(), 1u);
  const ReadRun& back = read[0];
  EXPECT_EQ(back.TotalRuns, 9);
  EXPECT_EQ(back.Run.Index, 7);
  EXPECT_EQ(back.Run.Model, LabModel::Classic);
  EXPECT_EQ(back.Run.Settings.Discs, 123);
  EXPECT_EQ(back.Run.Settings.Packing, run.Settings.Packing);
  EXPECT_EQ(back.Run.Settings.Seed, run.Settings.Seed);
  EXPECT_EQ(back.Run.Settings.Collisions, run.Settings.Collisions);
  EXPECT_EQ(back.Run.Settings.EquilibrationPerDisc, run.Settings.EquilibrationPerDisc);
  EXPECT_EQ(back.Run.Settings.Blocks, 17);
  EXPECT_EQ(back.Run.Settings.Start, LabStart::Compressed);
  const EosResult& b = back.Result;
  EXPECT_EQ(b.Model, r.Model);
  EXPECT_EQ(b.Discs, r.Discs);
  EXPECT_EQ(b.Packing, r.Packing);
  EXPECT_EQ(b.Seed, r.Seed);
  for (const auto field : {&EosResult::Z, &EosResult::ZError, &EosResult::EnergyDrift, &EosResult::MomentumDrift,
                           &EosResult::SmallestRatio, &EosResult::CollisionsPerDisc, &EosResult::Seconds,
                           &EosResult::CollisionsPerSecond, &EosResult::MeasuredTime, &EosResult::SpeedChiSquare,
                           &EosResult::SpeedP, &EosResult::ZFirstHalf, &EosResult::ZSecondHalf,
                           &EosResult::ZHalvesError, &EosResult::Psi6FirstHalf, &EosResult::Psi6SecondHalf,
                           &EosResult::Psi6HalvesError}) {
    EXPECT_EQ(b.*field, r.*field);
  }
  for (const auto field : {&EosResult::Collisions, &EosResult::Equilibration, &EosResult::Steps,
                           &EosResult::SpeedSamples, &EosResult::Psi6Samples}) {
    EXPECT_EQ(b.*field, r.*field);
  }
  EXPECT_EQ(b.SpeedDegrees, 19);
  EXPECT_EQ(b.Complete, false);
  // Written again, the same bytes.
  EXPECT_EQ(ReplicaCsv({back.Run}, {b}, 9), csv);
}

TEST(LabReplicas, FilesThatAreNotOneAreRefusedWithTheLine) {
  SweepRun run;
  EosResult r;
  r.Discs = run.Settings.Discs;
  const std::string good = ReplicaCsv({run}, {r}, 1);
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string row = good.substr(good.find('\n') + 1);
  struct Case {
    std::string text;
    const char* where;
  };
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = row;
    t.replace(t.find(from), from.size(), to);
    return header + t;
  };
  for (const Case& c : {Case{"", "line 1"}, Case{"run,runs\r\n", "line 1"},
                        Case{header + "0,1,exact\r\n", "line 2"},
                        Case{replaced("0,1,exact", "0,1,fast"), "line 2"},
                        Case{replaced("0,1,exact", "1,1,exact"), "line 2"},  // run beyond the runs
                        Case{replaced("0,1,exact", "-1,1,exact"), "line 2"},
                        Case{replaced(",square,", ",round,"), "line 2"},
                        Case{replaced(",256,", ",2,"), "line 2"},  // too few discs
                        Case{header + row + replaced(",256,", ",x,").substr(header.size()), "line 3"}}) {
    std::vector<ReadRun> read;
    std::string error;
    EXPECT_FALSE(ReadReplicaCsv(c.text, read, error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
  std::vector<ReadRun> read;
  std::string error;
  EXPECT_TRUE(ReadReplicaCsv(good, read, error)) << error;
}

}  // namespace
