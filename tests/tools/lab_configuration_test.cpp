// The lab's configuration file: written and read back bit for bit, files that are not one
// refused with their line, and the command line's --checkpoint and --start-from with it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/lab/eos.h"
#include "io/lab/configuration.h"
#include "tests/support/harness.h"
#include "tests/support/lab_state.h"

namespace {

LabConfiguration Sample() {
  LabConfiguration c;
  LatticeStart(16, 0.3, 1.0, 4, c.Discs);
  c.Discs.Vx[3] = 0.1 + 0.2;  // no short decimal
  c.Time = 1.0 / 3;
  c.Collisions = 9007199254740993;
  c.Seed = 18446744073709551615ULL;
  return c;
}

// A checkpoint of a short run, in its measurement.
LabConfiguration MidRun() {
  EosSettings s = labstate::ShortPoint(25, 0.5, 3000, 20);
  s.CheckpointEvery = 1000;
  const labstate::KeptRun run = labstate::RunKeepingCheckpoints(s);
  EXPECT_EQ(run.Checkpoints.size(), 4u);
  return *run.Checkpoints.at(1);
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The text with `from` (once) replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The text with its checksum line made anew, as a tool that mends a file would: a change
// that keeps it is refused for what it changed, not for the checksum.
std::string Resummed(const std::string& text) {
  const size_t at = text.find("\nchecksum ") + 1;
  EXPECT_NE(at, 0u);
  const size_t end = text.find('\n', at);
  return text.substr(0, at) + "checksum " + std::to_string(ConfigurationChecksum(text.substr(0, at))) +
         text.substr(end);
}

TEST(LabConfiguration, ACheckpointReadsBackBitForBit) {
  const LabConfiguration c = MidRun();
  ASSERT_TRUE(c.Run);
  const std::string text = ConfigurationText(c);
  LabConfiguration back;
  std::string error;
  ASSERT_TRUE(ReadConfiguration(text, back, error)) << error;
  ASSERT_TRUE(back.Run);
  // Each double is written exactly (in hexadecimal), so the same text again means the same
  // bits everywhere.
  EXPECT_EQ(ConfigurationText(back), text);
  EXPECT_EQ(back.Discs.X, c.Discs.X);
  EXPECT_EQ(back.Discs.Vy, c.Discs.Vy);
  EXPECT_EQ(back.Time, c.Time);
  // And field by field, against the run's own state (not only against what was written).
  EXPECT_TRUE(labstate::SameItems(c.Run->Items, back.Run->Items));
  EXPECT_TRUE(labstate::SameEngine(c.Run->Engine, back.Run->Engine));
  EXPECT_EQ(back.Run->Engine.Discs.size(), 25u);
  EXPECT_NE(text.find(" inf "), std::string::npos);  // a disc with no collision set aside
  // The run's reals in hexadecimal, exactly at the edges of the doubles too.
  LabConfiguration edges = c;
  const std::vector<double> extremes = {-0.0, 0.0, 5e-324, 2.225073858507201e-308, 2.2250738585072014e-308,
                                        1.7976931348623157e308, -0.1, 1.0 / 3, -std::numeric_limits<double>::infinity()};
  edges.Run->Items.push_back({"extremes", false, {}, extremes});
  ASSERT_TRUE(ReadConfiguration(ConfigurationText(edges), back, error)) << error;
  ASSERT_EQ(back.Run->Items.back().Reals.size(), extremes.size());
  EXPECT_TRUE(labstate::SameReals(back.Run->Items.back().Reals, extremes));
  // And its counts at the edges of the 64-bit integers.
  const std::vector<int64_t> counts = {std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max(), -1, 0};
  edges.Run->Items.push_back({"extreme-counts", true, counts, {}});
  ASSERT_TRUE(ReadConfiguration(ConfigurationText(edges), back, error)) << error;
  EXPECT_EQ(back.Run->Items.back().Counts, counts);
  EXPECT_NE(ConfigurationText(edges).find("count extreme-counts 4 -9223372036854775808 9223372036854775807 -1 0\n"),
            std::string::npos);
  EXPECT_NE(ConfigurationText(edges).find(" -0x0p+0 0x0p+0 0x0.0000000000001p-1022 0x0.fffffffffffffp-1022 0x1p-1022 "
                                          "0x1.fffffffffffffp+1023 -0x1.999999999999ap-4 0x1.5555555555555p-2 -inf\n"),
            std::string::npos);
  // Comments and CR LF ends leave the checksum whole.
  std::string crlf = "# made by hand\r\n";
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  ASSERT_TRUE(ReadConfiguration(crlf, back, error)) << error;
  EXPECT_EQ(ConfigurationText(back), text);
}

TEST(LabConfiguration, RefusesADamagedOrInconsistentCheckpoint) {
  const LabConfiguration c = MidRun();
  const std::string good = ConfigurationText(c);
  const size_t engine = good.find("\nengine ") + 1;
  const std::string firstEngineDisc = good.substr(good.find('\n', engine) + 1, good.find('\n', good.find('\n', engine) + 1) - good.find('\n', engine) - 1);
  const std::string firstEngineLine = good.substr(engine, good.find('\n', engine) - engine);
  const std::string lastItem = good.substr(good.rfind("\n", engine - 2) + 1, engine - 1 - good.rfind("\n", engine - 2) - 1);
  LabConfiguration elsewhere = c;
  elsewhere.Discs.X[3] += 1e-12;
  LabConfiguration impossible = c;
  impossible.Run->Engine.Discs[2].Place = 7;
  struct Case {
    const char* what;
    std::string text;
    const char* error;
  };
  const Case cases[] = {
      {"cut short", good.substr(0, good.size() / 2), "cut short"},
      {"cut short in a line", good.substr(0, good.size() - 30), "not \""},
      {"a digit changed", Replaced(good, firstEngineDisc.substr(0, firstEngineDisc.find(' ')) + " ",
                                   firstEngineDisc.substr(0, firstEngineDisc.find(' ')) + "0 "),
       "checksum does not match"},
      {"a field of a disc dropped", Replaced(good, firstEngineDisc, firstEngineDisc.substr(0, firstEngineDisc.rfind(' '))),
       "16 numbers"},
      {"an item of the wrong length", Replaced(good, lastItem, lastItem + " 1"), "K numbers"},
      {"an engine line of another N", Replaced(good, "engine 25 ", "engine 24 "), "engine 25"},
      {"a real not as written", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0X1p-1"), "cannot use"},
      {"a real of too many digits", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0x1.00000000000000p-1"),
       "cannot use"},
      {"a real in decimal", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0.5"), "cannot use"},
      {"a real beyond the doubles", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0x1p+1024"), "cannot use"},
      {"a subnormal of another exponent", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0x0.8p-1021"),
       "cannot use"},
      {"a zero with an exponent", Replaced(good, "real packing 1 0x1p-1", "real packing 1 0x0p+1"), "cannot use"},
      // Counts beyond the 64-bit integers, or beyond a field's own range, with the checksum
      // made anew: refused, not wrapped round into one.
      {"a count below the least", Resummed(Replaced(good, "count settle 1 0\n", "count settle 1 -9223372036854775809\n")),
       "cannot use '-9223372036854775809' in settle"},
      {"a count far below the least",
       Resummed(Replaced(good, "count settle 1 0\n", "count settle 1 -18446744073709551615\n")), "cannot use"},
      {"a count above the most", Resummed(Replaced(good, "count settle 1 0\n", "count settle 1 9223372036854775808\n")),
       "cannot use"},
      {"an engine count far below the least",
       Resummed(Replaced(good, " inf -1 0\n", " inf -18446744073709551615 0\n")), "16 numbers"},
      {"an engine count below its field's least",
       Resummed(Replaced(good, " inf -1 0\n", " inf -2147483649 0\n")), "16 numbers"},
      {"an engine total below the least",
       Resummed(Replaced(good, firstEngineLine, firstEngineLine.substr(0, firstEngineLine.rfind(' ')) +
                                                    " -9223372036854775809")),
       "not \"engine 25"},
      {"a checksum that is none", Replaced(good, "checksum ", "checksum x"), "checksum H"},
      {"no checksum", Replaced(good, "checksum ", "# checksum "), "not \"checksum H\""},
      {"an engine elsewhere", ConfigurationText(elsewhere), "not where the disc lines are"},
      {"an engine in no state", ConfigurationText(impossible), "no state an engine can be"},
  };
  for (const Case& k : cases) {
    LabConfiguration read;
    std::string error;
    EXPECT_FALSE(ReadConfiguration(k.text, read, error)) << k.what;
    EXPECT_NE(error.find(k.error), std::string::npos) << k.what << ": " << error;
  }
}

TEST(LabConfiguration, ReadsBackBitForBit) {
  const LabConfiguration c = Sample();
  const std::string text = ConfigurationText(c);
  LabConfiguration back;
  std::string error;
  ASSERT_TRUE(ReadConfiguration(text, back, error)) << error;
  EXPECT_EQ(back.Discs.Side, c.Discs.Side);
  EXPECT_EQ(back.Discs.Diameter, 1.0);
  EXPECT_EQ(back.Discs.X, c.Discs.X);
  EXPECT_EQ(back.Discs.Y, c.Discs.Y);
  EXPECT_EQ(back.Discs.Vx, c.Discs.Vx);
  EXPECT_EQ(back.Discs.Vy, c.Discs.Vy);
  EXPECT_EQ(back.Time, c.Time);
  EXPECT_EQ(back.Collisions, c.Collisions);
  EXPECT_EQ(back.Seed, c.Seed);
  EXPECT_EQ(ConfigurationText(back), text);
  // CR LF ends and comments are read too.
  std::string crlf = "# made by hand\r\n";
  for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  ASSERT_TRUE(ReadConfiguration(crlf, back, error)) << error;
  EXPECT_EQ(back.Discs.X, c.Discs.X);
  EXPECT_FALSE(back.Run);
  // A configuration without a run is written as version 1, as the lab always wrote it and
  // its page exports it.
  EXPECT_EQ(text.rfind("hardspheres-lab configuration 1\n", 0), 0u);
  EXPECT_EQ(text.find("checksum"), std::string::npos);
}

TEST(LabConfiguration, RefusesWhatIsNotOneWithTheLine) {
  const std::string good = ConfigurationText(Sample());
  const auto replaced = [&good](const std::string& from, const std::string& to) {
    std::string t = good;
    t.replace(t.find(from), from.size(), to);
    return t;
  };
  const std::string firstDisc = good.substr(good.find("discs-follow\n") + 13, good.find('\n', good.find("discs-follow\n") + 13) - good.find("discs-follow\n") - 13);
  struct Case {
    std::string text;
    const char* error;
  };
  for (const Case& c : {Case{"", "line 1: not"}, Case{replaced("configuration 1", "configuration 3"), "line 1"},
                        Case{replaced("configuration 1", "configuration 2"), "checksum"},
                        Case{replaced("discs 16", "discs 2"), "line 2: cannot use '2' for discs"},
                        Case{replaced("discs 16", "discs 17"), "disc lines"},
                        Case{replaced("discs 16", "discs x"), "line 2"},
                        Case{replaced("diameter 1", "diameter 2"), "line 4"},
                        Case{replaced("time ", "time -"), "line 5"},
                        Case{replaced("seed ", "seed -"), "line 7"},
                        Case{replaced("discs-follow", "discs"), "line 8"},
                        Case{replaced(firstDisc, "1 2 3"), "line 9: not \"x y vx vy\""},
                        Case{replaced(firstDisc, "-0.5 1 0 0"), "line 9: a centre outside the room"},
                        Case{replaced(firstDisc, "1e999 1 0 0"), "line 9"},
                        Case{replaced("end\n", "stop\n"), "not \"end\""},
                        Case{replaced(firstDisc, firstDisc.substr(0, firstDisc.find(' ')) + " " +
                                                     good.substr(0, 0) + "0.1 0 0"),
                             "overlapping"}}) {
    LabConfiguration read;
    std::string error;
    EXPECT_FALSE(ReadConfiguration(c.text, read, error)) << c.error;
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

TEST(LabConfiguration, CheckpointThenStartFrom) {
  const std::string dir = harness::FreshDir();
  const harness::Run first = harness::RunTool(
      dir, HS_LAB_EXE, "eos --n 64 --eta 0.4 --collisions 6000 --equilibrate 10 --replicas 2 --checkpoint --out a");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  LabConfiguration saved;
  std::string error;
  ASSERT_TRUE(ReadConfiguration(harness::ReadFile(dir + "/a/configuration-1.txt"), saved, error)) << error;
  EXPECT_EQ(saved.Seed, 2u);  // the second run: seed 2
  EXPECT_EQ(saved.Collisions, 6000 + 320);
  EXPECT_GT(saved.Time, 0);
  EXPECT_NEAR(PackingFraction(64, 1.0, saved.Discs.Side), 0.4, 1e-12);

  const harness::Run again = harness::RunTool(
      dir, HS_LAB_EXE, "eos --start-from a/configuration-1.txt --seeds 2,5 --collisions 6000 --equilibrate 0 --out b");
  ASSERT_EQ(again.exitCode, 0) << again.err;
  EXPECT_NE(again.out.find("N = 64,"), std::string::npos) << again.out;
  EXPECT_NE(again.out.find("given start"), std::string::npos);
  EXPECT_NE(again.out.find("exact    0.40"), std::string::npos);
  // N and eta come from the file; the classic model and a file that is none are refused.
  for (const char* args : {"eos --start-from a/configuration-1.txt --n 100",
                           "eos --start-from a/configuration-1.txt --eta 0.3",
                           "eos --start-from a/configuration-1.txt --model classic",
                           "eos --start-from a/eos.csv"}) {
    const harness::Run r = harness::RunTool(dir, HS_LAB_EXE, args);
    EXPECT_EQ(r.exitCode, 2) << args;
    EXPECT_NE(r.err.find("hardspheres-lab:"), std::string::npos) << args;
  }
}

// Several replicas' ends taken up at once: each replica starts from the file of its seed, as
// a run from that file alone would; lists that do not fit the replicas are refused.
TEST(LabConfiguration, StartFromOneFilePerReplica) {
  const std::string dir = harness::FreshDir();
  const harness::Run first = harness::RunTool(
      dir, HS_LAB_EXE, "eos --n 64 --eta 0.6 --collisions 6000 --equilibrate 10 --seeds 3,4 --checkpoint --out a");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string both = "a/configuration-0.txt,a/configuration-1.txt";
  const std::string tail = " --collisions 6000 --equilibrate 5 --no-snapshots";
  // The files in the other order: each still goes to the run of its own seed.
  const harness::Run together = harness::RunTool(
      dir, HS_LAB_EXE, "eos --start-from a/configuration-1.txt,a/configuration-0.txt --seeds 3,4" + tail + " --out b");
  ASSERT_EQ(together.exitCode, 0) << together.err;
  const std::vector<std::string> rows = LinesOf(harness::ReadFile(dir + "/b/replicas.csv"));
  ASSERT_EQ(rows.size(), 3u);
  for (int k = 0; k < 2; ++k) {
    const std::string alone = "c" + std::to_string(k);
    const harness::Run one = harness::RunTool(dir, HS_LAB_EXE,
                                              "eos --start-from a/configuration-" + std::to_string(k) +
                                                  ".txt --seed " + std::to_string(3 + k) + tail + " --out " + alone);
    ASSERT_EQ(one.exitCode, 0) << one.err;
    const std::vector<std::string> own = LinesOf(harness::ReadFile(dir + "/" + alone + "/replicas.csv"));
    ASSERT_EQ(own.size(), 2u);
    // Z (the 11th column) and everything after the run's place but the timing columns.
    const std::vector<std::string> a = harness::CsvCells(rows[1 + k]), b = harness::CsvCells(own[1]);
    ASSERT_EQ(a.size(), b.size());
    for (size_t c = 2; c < a.size(); ++c) {
      if (c == 18 || c == 19) continue;  // seconds, collisions_per_second
      EXPECT_EQ(a[c], b[c]) << "run " << k << ", column " << c;
    }
  }
  // A file of seed 4 with other discs than the first file's.
  const harness::Run other = harness::RunTool(
      dir, HS_LAB_EXE, "eos --n 36 --eta 0.6 --collisions 2000 --equilibrate 0 --seed 4 --checkpoint --out e");
  ASSERT_EQ(other.exitCode, 0) << other.err;
  struct Case {
    std::string args;
    const char* why;  // in the refusal
  };
  for (const Case& c : std::vector<Case>{
           {"eos --start-from " + both + " --seeds 3,5", "which no replica has"},  // no file of seed 5
           {"eos --start-from " + both + " --seeds 3,4,5", "2 files for 3 replicas"},
           {"eos --start-from a/configuration-0.txt,a/configuration-0.txt --seeds 3,4", "two files of seed 3"},
           {"eos --start-from a/configuration-0.txt, --seeds 3,4", "empty name"},
           {"eos --start-from a/configuration-0.txt,e/configuration-0.txt --seeds 3,4",
            "another number of discs or packing fraction"},
       }) {
    const harness::Run r = harness::RunTool(dir, HS_LAB_EXE, c.args + " --out d");
    EXPECT_NE(r.exitCode, 0) << c.args;
    EXPECT_NE(r.err.find("hardspheres-lab:"), std::string::npos) << c.args;
    EXPECT_NE(r.err.find(c.why), std::string::npos) << c.args << ": " << r.err;
  }
}

TEST(LabConfiguration, AGivenStartKeepsItsSeedsVelocitiesAndDrawsOthers) {
  auto from = std::make_shared<LabConfiguration>(Sample());
  from->Seed = 4;
  EosSettings s;
  s.Discs = 16;
  s.Packing = 0.3;
  s.Start = LabStart::Given;
  s.From = from;
  s.Seed = 4;
  DiscStart own, other;
  ASSERT_TRUE(MakeStart(s, own));
  s.Seed = 5;
  ASSERT_TRUE(MakeStart(s, other));
  double k0 = 0, k1 = 0, k2 = 0, px = 0;
  double mx = 0;
  for (int i = 0; i < 16; ++i) mx += from->Discs.Vx[i] / 16;
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(own.X[i], from->Discs.X[i]);
    EXPECT_EQ(other.Y[i], from->Discs.Y[i]);
    EXPECT_DOUBLE_EQ(own.Vx[i], from->Discs.Vx[i] - mx);
    k0 += 0.5 * (from->Discs.Vx[i] * from->Discs.Vx[i] + from->Discs.Vy[i] * from->Discs.Vy[i]);
    k1 += 0.5 * (own.Vx[i] * own.Vx[i] + own.Vy[i] * own.Vy[i]);
    k2 += 0.5 * (other.Vx[i] * other.Vx[i] + other.Vy[i] * other.Vy[i]);
    px += other.Vx[i];
  }
  EXPECT_NE(other.Vx, own.Vx);
  EXPECT_NEAR(px, 0, 1e-12);
  EXPECT_NEAR(k2, k0, 1e-9 * k0);  // drawn at the file's energy (its mean motion aside)
  EXPECT_LE(k1, k0 + 1e-12);
}

}  // namespace
