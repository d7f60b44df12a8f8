// replicas.csv: every figure of a run written so that reading it back gives the same run,
// bit for bit (merge makes eos.csv of a sharded sweep from it), and files that are not one
// refused with the line that is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "io/lab/eos_report.h"

namespace {

// Tests the replica files as text in memory: runs and results are built by hand, turned into CSV
// by the writers and handed back to the readers. The first test fills a single run with figures
// that are hard to print, compares them with exact equality, then writes the read copy again and
// compares bytes. The other two do the same for refusals: they cut or alter a well-formed text and
// look for the number of the offending line in the error. The pair-distribution reader differs in
// needing its runs beforehand, since it adds to results already identified by their index.
TEST(LabReplicas, EveryFigureReadsBackExactly) {
  SweepRun run;
  run.Index = 7;
  run.Model = LabModel::Classic;
  run.Settings.Discs = 123;
  run.Settings.Packing = 0.1 + 0.2;  // not a short decimal
  // The largest unsigned 64-bit value, 2^64 - 1: a reader going through a signed integer or a
  // double would not return it.
  run.Settings.Seed = 18446744073709551615ULL;
  // 2^53 + 1, the first whole number a double cannot hold: parsed as a double it would come back
  // as 9007199254740992.
  run.Settings.Collisions = 9007199254740993;
  run.Settings.EquilibrationPerDisc = 1.0 / 3;
  run.Settings.Blocks = 17;
  run.Settings.Start = LabStart::Compressed;
  EosResult r;
  r.Model = LabModel::Classic;
  r.Discs = 123;
  r.Packing = run.Settings.Packing;
  r.Seed = run.Settings.Seed;
  // One step of the last binary digit above 10, about 10.000000000000002. Fifteen significant
  // digits would print it as 10 and lose the step.
  r.Z = std::nextafter(10.0, 11.0);
  r.ZError = 1e-300;
  // The smallest subnormal, negative: it must come back neither as zero nor without its sign, nor
  // be refused as out of range.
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
  r.ContactGError = 1.0 / 3;
  r.ZContactError = 2e-301;
  r.ZPlainError = 1.0 / 7;
  r.ZBlockingError = std::nextafter(0.5, 1.0);
  r.BlockingLength = 2048;
  r.BlockingConverged = true;
  // The observables' figures, each a value of its own that no other column holds.
  using Field = double EosResult::*;
  // One table of member pointers serves both the filling and the comparison below, so a field
  // added here is covered by both.
  const Field observables[] = {&EosResult::Psi4, &EosResult::Psi6, &EosResult::Psi6Susceptibility,
                               &EosResult::ContactG, &EosResult::ZContact, &EosResult::MeanFreeTime,
                               &EosResult::EnskogFreeTime, &EosResult::MeanFreePath,
                               &EosResult::MeanSquaredDisplacement, &EosResult::Diffusion,
                               &EosResult::Psi4Error, &EosResult::Psi6Error, &EosResult::Psi6SusceptibilityError,
                               &EosResult::Psi4Susceptibility, &EosResult::Psi4SusceptibilityError,
                               &EosResult::LocalPsi6, &EosResult::LocalPsi6Error, &EosResult::LocalPsi4,
                               &EosResult::LocalPsi4Error, &EosResult::MeanFreeTimeError,
                               &EosResult::MeanFreePathError, &EosResult::MeanSquaredDisplacementError,
                               &EosResult::DiffusionError};
  // The values fall as k grows, from 1/3 at k = 0 to just above 1/25 at k = 22, so two of these
  // columns swapped between writer and reader would show.
  for (size_t k = 0; k < std::size(observables); ++k) r.*observables[k] = 1.0 / (k + 3) + 1e-17 * k;
  // 2^33 + 1: cut to 32 bits it would read back as 1.
  r.OrderSamples = 8589934593;
  // The index 7 has to lie below the 9 runs given here, since the reader refuses a run beyond the
  // total.
  const std::string csv = ReplicaCsv({run}, {r}, 9);
  std::vector<ReadRun> read;
  std::string error;
  ASSERT_TRUE(ReadReplicaCsv(csv, read, error)) << error;
  // Fatal on failure, because read[0] is used right after.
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
                           &EosResult::Psi6HalvesError, &EosResult::ContactGError, &EosResult::ZContactError,
                           &EosResult::ZPlainError, &EosResult::ZBlockingError}) {
    // Plain equality with no tolerance: a difference in the last binary digit fails.
    EXPECT_EQ(b.*field, r.*field);
  }
  for (const auto field : {&EosResult::Collisions, &EosResult::Equilibration, &EosResult::Steps,
                           &EosResult::SpeedSamples, &EosResult::Psi6Samples}) {
    EXPECT_EQ(b.*field, r.*field);
  }
  for (const Field field : observables) EXPECT_EQ(b.*field, r.*field);
  EXPECT_EQ(b.OrderSamples, r.OrderSamples);
  EXPECT_EQ(b.SpeedDegrees, 19);
  EXPECT_EQ(b.Complete, false);
  EXPECT_EQ(b.BlockingLength, 2048);
  EXPECT_EQ(b.BlockingConverged, true);
  // The blocking's columns come after all the others, which keep their places, and the
  // observables' errors after them.
  const std::string header = csv.substr(0, csv.find('\r'));
  const std::string last = "Z_contact_error,Z_plain_error,Z_blocking_error,Z_blocking_length,Z_blocking_converged,"
                           "order_samples,psi4_error,psi6_mean_error,psi6_susceptibility_error,psi4_susceptibility,"
                           "psi4_susceptibility_error,local_psi6,local_psi6_error,local_psi4,local_psi4_error,"
                           "mean_free_time_error,mean_free_path_error,msd_error,diffusion_error";
  // The sizes are unsigned, so with a shorter header the subtraction below would wrap round and
  // substr would throw. This stops the test first.
  ASSERT_GT(header.size(), last.size());
  EXPECT_EQ(header.substr(header.size() - last.size()), last);
  // Written again, the same bytes.
  EXPECT_EQ(ReplicaCsv({back.Run}, {b}, 9), csv);
}

TEST(LabReplicas, FilesThatAreNotOneAreRefusedWithTheLine) {
  SweepRun run;
  EosResult r;
  // The result has to carry the same number of discs as its run's settings, so that the row is
  // consistent before a case alters it.
  r.Discs = run.Settings.Discs;
  const std::string good = ReplicaCsv({run}, {r}, 1);
  const std::string header = good.substr(0, good.find('\n') + 1);
  const std::string row = good.substr(good.find('\n') + 1);
  struct Case {
    std::string text;
    const char* where;
  };
  // Returns the header and the good row with the first occurrence of `from` changed. If the row
  // lacks `from`, find gives npos and replace throws, so a changed default setting cannot leave a
  // case testing an unaltered row.
  const auto replaced = [&](const std::string& from, const std::string& to) {
    std::string t = row;
    t.replace(t.find(from), from.size(), to);
    return header + t;
  };
  // The good row begins 0,1,exact: run 0 of 1, so index 1 is already too high. The last case puts
  // a good row before the bad one, with substr dropping the second header, and so checks that the
  // reader counts lines rather than always naming the first row.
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
  // The unaltered text is accepted, which shows that the refusals above come from the alterations.
  EXPECT_TRUE(ReadReplicaCsv(good, read, error)) << error;
  // A file of the lab before the blocking analysis (its header ended at Z_contact_error) is
  // told for what it is.
  const size_t cut = header.find(",Z_plain_error");
  ASSERT_NE(cut, std::string::npos);
  EXPECT_FALSE(ReadReplicaCsv(header.substr(0, cut) + "\r\n", read, error));
  EXPECT_NE(error.find("line 1: replicas.csv of an older lab"), std::string::npos) << error;
  EXPECT_NE(error.find("--resume"), std::string::npos) << error;
  // One column more than the older header matches no known layout, so the general message is
  // expected, whole. As `error` still holds the previous text, this also shows that the reader
  // replaces it.
  EXPECT_FALSE(ReadReplicaCsv(header.substr(0, cut) + ",Z_plain_error\r\n", read, error));
  EXPECT_EQ(error, "line 1: not the header of replicas.csv");
  // One of the lab before the observables' errors (its header ended at Z_blocking_converged).
  const size_t errors = header.find(",order_samples");
  ASSERT_NE(errors, std::string::npos);
  EXPECT_FALSE(ReadReplicaCsv(header.substr(0, errors) + "\r\n", read, error));
  EXPECT_NE(error.find("line 1: replicas.csv of an older lab, without the observables' errors"), std::string::npos)
      << error;
}

// gr-replicas.csv: every class of every run's g(r) back exactly, to the run of its index;
// lines that are not the next class of a known run refused with the line.
TEST(LabReplicas, PairDistributionsReadBackExactlyToTheirRuns) {
  SweepRun first, second;
  first.Index = 4;
  second.Index = 11;
  second.Settings.Packing = 0.1 + 0.2;
  EosResult a, b;
  // Three classes here and two in b: runs of different lengths share the file, so the reader
  // cannot assume one number of classes for all.
  a.PairG = {0, 1.0 / 3, 7.25};
  a.PairGError = {0, 1e-300, 0.1};
  b.PairG = {std::nextafter(1.0, 2.0), 2};
  b.PairGError = {1.0 / 7, 0};
  const std::string csv = PairReplicaCsv({first, second}, {a, b});
  // The reader fills runs that are already in the vector. Matching rows by position instead of by
  // index would swap the two distributions, as the file has run 4 first.
  std::vector<ReadRun> read(2);
  read[0].Run.Index = 11;  // in another order than the file's
  read[1].Run.Index = 4;
  std::string error;
  ASSERT_TRUE(ReadPairReplicaCsv(csv, read, error)) << error;
  EXPECT_EQ(read[1].Result.PairG, a.PairG);
  EXPECT_EQ(read[1].Result.PairGError, a.PairGError);
  EXPECT_EQ(read[0].Result.PairG, b.PairG);
  EXPECT_EQ(read[0].Result.PairGError, b.PairGError);
  // The results are passed in the file's order, run 4 and then run 11, to get the same bytes.
  EXPECT_EQ(PairReplicaCsv({first, second}, {read[1].Result, read[0].Result}), csv);

  const std::string header = csv.substr(0, csv.find('\n') + 1);
  // The length is the position of the row's newline, plus one to include it, less the row's start:
  // with a header of 10 characters and the newline at 15, that is 6.
  const std::string row0 = csv.substr(header.size(), csv.find('\n', header.size()) + 1 - header.size());
  const std::string row1 = csv.substr(header.size() + row0.size(),
                                      csv.find('\n', header.size() + row0.size()) + 1 - header.size() - row0.size());
  struct Case {
    std::string text;
    const char* where;
  };
  // Replacing the first character turns run 4 into run 5, which works because that index has one
  // digit. The last two cases cut the row at its final comma, leaving first a field that is no
  // number and then one field too few.
  for (const Case& c : {Case{"", "line 1"}, Case{"run,eta\r\n", "line 1"},
                        Case{header + row1, "line 2"},                 // class 1 before class 0
                        Case{header + row0 + row0, "line 3"},          // class 0 twice
                        Case{header + "5" + row0.substr(1), "line 2"},  // a run replicas.csv has not
                        Case{header + row0.substr(0, row0.rfind(',')) + ",x\r\n", "line 2"},
                        Case{header + row0.substr(0, row0.rfind(',')) + "\r\n", "line 2"}}) {
    // Fresh runs for each case, so that classes stored before an earlier refusal cannot affect
    // which class is expected next.
    std::vector<ReadRun> runs(2);
    runs[0].Run.Index = 4;
    runs[1].Run.Index = 11;
    EXPECT_FALSE(ReadPairReplicaCsv(c.text, runs, error)) << c.text;
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
  }
}

}  // namespace
