// The names of a point's files carry its packing fraction to 12 significant digits: a room read
// from a configuration file, whose eta is a few units of its last binary digit off the fraction
// it was made at, is named as that fraction, a typed --eta as typed, and two fractions of one
// sweep never share a name (a sweep whose fractions would is refused).
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "core/lab/event_discs.h"
#include "io/lab/configuration.h"
#include "io/lab/eos_report.h"
#include "io/text_file.h"
#include "tests/support/harness.h"

namespace fs = std::filesystem;

namespace {

// eta of a room of n discs made at `eta`, written to a configuration file and read back, as
// --start-from takes it.
double RoomPacking(int n, double eta) {
  LabConfiguration c;
  EXPECT_TRUE(LatticeStart(n, eta, 1.0, 1, c.Discs));
  LabConfiguration read;
  std::string error;
  EXPECT_TRUE(ReadConfiguration(ConfigurationText(c), read, error)) << error;
  return PackingFraction(n, read.Discs.Diameter, read.Discs.Side);
}

TEST(LabNames, ARoomReadFromAFileIsNamedAsTheFractionItWasMadeAt) {
  struct Case {
    double eta;        // the fraction the room was made at
    int discs;         // a number of discs whose room's eta is off it
    const char* name;  // the point's name for both
  };
  for (const Case& c : std::vector<Case>{{0.71, 64, "0.71"},   // 0.7100000000000002
                                         {0.71, 36, "0.71"},   // 0.7099999999999999
                                         {0.72, 25, "0.72"},   // 0.7199999999999999
                                         {0.7, 36, "0.7"},     // 0.7000000000000002
                                         {0.705, 16, "0.705"},
                                         {0.123456789, 64, "0.123456789"}}) {
    const double room = RoomPacking(c.discs, c.eta);
    SCOPED_TRACE(textfile::ShortestReal(room));
    EXPECT_NE(room, c.eta);  // the case is one the room's arithmetic moves
    const std::string name = c.name;
    for (double eta : {room, c.eta}) {
      EXPECT_EQ(PackingName(eta), name);
      EXPECT_EQ(PairFileName(eta), "gr-eta" + name + ".csv");
      EXPECT_EQ(PairPictureName(eta), "gr-eta" + name + ".png");
      EXPECT_EQ(SnapshotFileName(eta, 3), "snapshot-eta" + name + "-seed3.png");
      EXPECT_EQ(SeriesPictureName(LabModel::Exact, eta, 3), "series-exact-eta" + name + "-seed3.png");
    }
  }
}

// A fraction typed with at most 12 significant digits keeps the name it has always had: its
// shortest text. More digits are rounded to 12.
TEST(LabNames, ATypedFractionIsNamedAsTyped) {
  for (double eta : {0.7, 0.72, 0.705, 0.3, 0.75, 0.123456789, 0.123456789012, 1e-08, 0.0001}) {
    EXPECT_EQ(PackingName(eta), textfile::ShortestReal(eta));
  }
  EXPECT_EQ(PackingName(0.1234567890123), "0.123456789012");
  EXPECT_EQ(PackingName(0.7000000000006), "0.700000000001");
}

TEST(LabNames, TwoFractionsOfASweepNeverShareAName) {
  struct Case {
    std::vector<double> packings;
    const char* clash;  // in the refusal; nullptr: none
  };
  for (const Case& c : std::vector<Case>{
           {{0.2, 0.4, 0.7, 0.72, 0.705}, nullptr},
           {{0.7, 0.72, 0.7}, nullptr},  // one fraction twice is one point's name
           {{0.123456789011, 0.123456789012}, nullptr},
           {{0.3, 0.71, 0.7100000000000002},
            "eta 0.71 and 0.7100000000000002 agree to 12 significant digits, and their files would be one "
            "(gr-eta0.71.csv)"},
           {{0.1234567890121, 0.5, 0.1234567890122}, "eta 0.1234567890121 and 0.1234567890122 agree"},
       }) {
    const std::string why = PackingNameClash(c.packings);
    if (c.clash) {
      EXPECT_NE(why.find(c.clash), std::string::npos) << why;
    } else {
      EXPECT_EQ(why, "");
    }
  }
  // Fractions as close as 12 digits tell apart: a sweep allowed, each with names of its own;
  // closer ones are refused.
  std::vector<double> near, nearer;
  for (int k = 0; k < 100; ++k) {
    near.push_back(0.7 + k * 1e-11);
    nearer.push_back(0.7 + k * 1e-13);
  }
  EXPECT_EQ(PackingNameClash(near), "");
  EXPECT_NE(PackingNameClash(nearer), "");
  std::set<std::string> names;
  for (double eta : near) {
    for (const std::string& name : {PairFileName(eta), PairPictureName(eta), SnapshotFileName(eta, 1),
                                    SeriesPictureName(LabModel::Exact, eta, 1)}) {
      names.insert(name);
    }
  }
  EXPECT_EQ(names.size(), 4 * near.size());
}

std::vector<std::string> FilesIn(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : fs::directory_iterator(dir)) files.push_back(entry.path().filename().string());
  return files;
}

// A run from a configuration file written at eta 0.71 (64 discs: a room of eta
// 0.7100000000000002) writes gr-eta0.71.csv and the pictures of that name; eos.csv keeps the
// room's exact eta; shards of it merge into the same names.
TEST(LabNames, AStartFromAFileAt071WritesTheFilesOf071) {
  const std::string dir = harness::FreshDir();
  const harness::Run first = harness::RunTool(
      dir, HS_LAB_EXE, "eos --n 64 --eta 0.71 --collisions 2000 --equilibrate 0 --checkpoint --no-snapshots --out a");
  ASSERT_EQ(first.exitCode, 0) << first.err;
  const std::string start = "eos --start-from a/configuration-0.txt --seeds 3,4 --collisions 2000 --equilibrate 0 --series";
  const harness::Run from = harness::RunTool(dir, HS_LAB_EXE, start + " --out b");
  ASSERT_EQ(from.exitCode, 0) << from.err;
  EXPECT_NE(from.out.find("exact    0.71 "), std::string::npos) << from.out;
  for (const std::string shard : {"1", "2"}) {
    const harness::Run r = harness::RunTool(dir, HS_LAB_EXE, start + " --shard " + shard + "/2 --out s" + shard);
    ASSERT_EQ(r.exitCode, 0) << r.err;
  }
  const harness::Run merged = harness::RunTool(dir, HS_LAB_EXE, "merge s1 s2 --out m");
  ASSERT_EQ(merged.exitCode, 0) << merged.err;
  for (const char* out : {"b", "m"}) {
    SCOPED_TRACE(out);
    const std::string folder = dir + "/" + out;
    for (const char* file : {"gr-eta0.71.csv", "gr-eta0.71.png", "snapshot-eta0.71-seed3.png",
                             "snapshot-eta0.71-seed4.png", "series-exact-eta0.71-seed3.png",
                             "series-exact-eta0.71-seed4.png"}) {
      EXPECT_TRUE(fs::is_regular_file(folder + "/" + file)) << file;
    }
    for (const std::string& file : FilesIn(folder)) EXPECT_EQ(file.find("0000"), std::string::npos) << file;
    const std::string eos = harness::ReadFile(folder + "/eos.csv");
    EXPECT_NE(eos.find("\nexact,0.7100000000000002,64,"), std::string::npos) << eos;
  }
}

// A sweep whose fractions would share the files is refused before it runs, and writes nothing;
// so are shards whose runs together hold such fractions (each shard's own sweep has none).
TEST(LabNames, ASweepOfFractionsThatWouldShareTheirFilesIsRefused) {
  const std::string dir = harness::FreshDir();
  const harness::Run r =
      harness::RunTool(dir, HS_LAB_EXE, "eos --n 36 --eta 0.3,0.71,0.7100000000000002 --collisions 100 --out x");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("--eta: eta 0.71 and 0.7100000000000002 agree to 12 significant digits"), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(dir + "/x"));
  // Run 0 of one sweep at 0.71 and run 1 of another at 0.7100000000000002: one whole sweep of
  // two runs to merge, but both points would write gr-eta0.71.csv.
  for (const char* shard : {"--eta 0.71,0.3 --shard 1/2 --out a", "--eta 0.3,0.7100000000000002 --shard 2/2 --out b"}) {
    const harness::Run s =
        harness::RunTool(dir, HS_LAB_EXE, std::string("eos --n 16 --collisions 100 --no-snapshots ") + shard);
    ASSERT_EQ(s.exitCode, 0) << s.err;
  }
  const harness::Run merged = harness::RunTool(dir, HS_LAB_EXE, "merge a b --out m");
  EXPECT_EQ(merged.exitCode, 2);
  EXPECT_NE(merged.err.find("the shards' eta 0.71 and 0.7100000000000002 agree to 12 significant digits"),
            std::string::npos)
      << merged.err;
  EXPECT_FALSE(fs::exists(dir + "/m"));
}

}  // namespace
