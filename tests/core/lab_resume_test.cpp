// A measurement of the exact model stopped at a checkpoint and taken up from it ends with
// the result of the run straight through, bit for bit (its wall-clock time aside): in the
// equilibration, in the settling, in the measurement, just after a block, a renumbering or
// a moving back of the clock, and at the end; checkpoints that do not fit the run are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/lab/configuration.h"
#include "core/lab/eos.h"
#include "tests/support/lab_state.h"

namespace {

// Every figure of a result but the wall clock's, as bits.
std::vector<double> Figures(const EosResult& r) {
  std::vector<double> f = {r.Z, r.ZError, r.EnergyDrift, r.MomentumDrift, r.SmallestRatio,
                           static_cast<double>(r.Collisions), static_cast<double>(r.Equilibration),
                           r.CollisionsPerDisc, r.MeasuredTime, static_cast<double>(r.Steps), r.SpeedChiSquare,
                           static_cast<double>(r.SpeedDegrees), r.SpeedP, static_cast<double>(r.SpeedSamples),
                           static_cast<double>(r.Complete), static_cast<double>(r.Seed),
                           static_cast<double>(r.SettleWindows), static_cast<double>(r.Steady), r.ZFirstHalf,
                           r.ZSecondHalf, r.ZHalvesError, r.Psi6FirstHalf, r.Psi6SecondHalf, r.Psi6HalvesError,
                           static_cast<double>(r.Psi6Samples), r.Psi4, r.Psi6, r.Psi6Susceptibility, r.ContactG,
                           r.ZContact, r.MeanFreeTime, r.EnskogFreeTime, r.MeanFreePath,
                           r.MeanSquaredDisplacement, r.Diffusion};
  f.insert(f.end(), {r.ContactGError, r.ZContactError, r.ZPlainError, r.ZBlockingError,
                     static_cast<double>(r.BlockingLength), static_cast<double>(r.BlockingConverged)});
  f.insert(f.end(), {static_cast<double>(r.OrderSamples), r.Psi6Error, r.Psi4Error, r.Psi6SusceptibilityError,
                     r.Psi4Susceptibility, r.Psi4SusceptibilityError, r.LocalPsi6, r.LocalPsi6Error, r.LocalPsi4,
                     r.LocalPsi4Error, r.MeanFreeTimeError, r.MeanFreePathError, r.MeanSquaredDisplacementError,
                     r.DiffusionError});
  f.insert(f.end(), r.PairG.begin(), r.PairG.end());
  f.insert(f.end(), r.PairGError.begin(), r.PairGError.end());
  for (const EosBlock& b : r.Series) f.insert(f.end(), {b.End, b.Z, b.KT});
  return f;
}

bool SameBits(const EosResult& a, const EosResult& b) {
  const std::vector<double> fa = Figures(a), fb = Figures(b);
  return fa.size() == fb.size() && std::memcmp(fa.data(), fb.data(), fa.size() * sizeof(double)) == 0;
}

int64_t Count(const LabConfiguration& c, const std::string& name) {
  for (const SavedItem& item : c.Run->Items) {
    if (item.Name == name && item.Count && item.Counts.size() == 1) return item.Counts[0];
  }
  ADD_FAILURE() << "no " << name;
  return -1;
}

// Sets the saved count `name` of a checkpoint (which must have one).
void SetCount(LabConfiguration& c, const std::string& name, int64_t value) {
  for (SavedItem& item : c.Run->Items) {
    if (item.Name == name && item.Count && item.Counts.size() == 1) {
      item.Counts[0] = value;
      return;
    }
  }
  ADD_FAILURE() << "no " << name;
}

int64_t Listed(const LabConfiguration& c, const std::string& name) {
  for (const SavedItem& item : c.Run->Items) {
    if (item.Name == name) return static_cast<int64_t>(item.Reals.size());
  }
  return -1;
}

// The run straight through, with its checkpoints (every s.CheckpointEvery collisions) kept.
using Straight = labstate::KeptRun;

Straight RunStraight(const EosSettings& s) { return labstate::RunKeepingCheckpoints(s); }

// The whole state of two checkpoints is the same to the bit, the wall clock aside.
bool SameState(const LabConfiguration& a, const LabConfiguration& b) {
  const auto same = [](const void* x, const void* y, size_t bytes) { return std::memcmp(x, y, bytes) == 0; };
  if (a.Collisions != b.Collisions || !same(&a.Time, &b.Time, sizeof a.Time) || !a.Run || !b.Run ||
      !labstate::SameItems(a.Run->Items, b.Run->Items, "seconds")) {
    return false;
  }
  return labstate::SameEngine(a.Run->Engine, b.Run->Engine);
}

// The run taken up from `from`: its result, and its own checkpoints (as often as the
// straight run's) the same as the straight run's at the same collisions.
EosResult Resumed(EosSettings s, const Straight& straight, size_t from) {
  s.Resume = straight.Checkpoints[from];
  EXPECT_EQ(ResumeRefusal(LabModel::Exact, s), "");
  const Straight again = RunStraight(s);
  // The first few after the stop and the one at the end (which a run taken up at its end
  // writes again).
  const size_t later = straight.Checkpoints.size() - from - 1;
  EXPECT_EQ(again.Checkpoints.size(), std::max<size_t>(later, 1));
  for (size_t k = 0; k < std::min(again.Checkpoints.size(), later); ++k) {
    if (k >= 3 && k + 1 < later) continue;
    EXPECT_TRUE(SameState(*again.Checkpoints[k], *straight.Checkpoints[from + 1 + k]))
        << "checkpoint " << k << " after taking up differs";
  }
  EXPECT_TRUE(!again.Checkpoints.empty() && SameState(*again.Checkpoints.back(), *straight.Checkpoints.back()));
  return again.Result;
}

// What a checkpoint is chosen for: the first that the test holds of the straight run's.
using Choice = std::function<bool(const LabConfiguration& c, const LabConfiguration* before)>;

void ResumeAt(const EosSettings& s, const Straight& straight, const char* what, const Choice& choose) {
  SCOPED_TRACE(what);
  for (size_t k = 0; k < straight.Checkpoints.size(); ++k) {
    const LabConfiguration* before = k > 0 ? straight.Checkpoints[k - 1].get() : nullptr;
    if (!choose(*straight.Checkpoints[k], before)) continue;
    const EosResult r = Resumed(s, straight, k);
    EXPECT_TRUE(SameBits(r, straight.Result)) << "taken up after collision " << straight.Checkpoints[k]->Collisions;
    EXPECT_GT(r.Seconds, 0);
    return;
  }
  ADD_FAILURE() << "no such checkpoint";
}

bool InPhase(const LabConfiguration& c, int phase) { return Count(c, "phase") == phase; }

TEST(LabResume, EndsAsTheRunStraightThroughWhereverItStopped) {
  EosSettings s = labstate::ShortPoint(64, 0.6, 6000, 60);  // 1920 collisions, then windows of 1920 to settle
  s.Blocks = 10;
  s.SettleUntilSteady = true;
  s.CheckpointEvery = 1;
  const Straight straight = RunStraight(s);
  ASSERT_GT(straight.Result.SettleWindows, 0);
  // One checkpoint after every collision, and one at the end.
  ASSERT_EQ(straight.Checkpoints.size(),
            static_cast<size_t>(straight.Result.Equilibration + straight.Result.Collisions + 1));
  ResumeAt(s, straight, "in the equilibration", [](const LabConfiguration& c, auto) { return c.Collisions == 700; });
  ResumeAt(s, straight, "at the equilibration's last collision",
           [](const LabConfiguration& c, auto) { return c.Collisions == 1920; });
  ResumeAt(s, straight, "in a part of a settling window",
           [](const LabConfiguration& c, auto) { return InPhase(c, 1) && Count(c, "settle-part") == 2; });
  ResumeAt(s, straight, "after the first settling window",
           [](const LabConfiguration& c, auto) { return InPhase(c, 1) && Count(c, "settle-windows") == 1; });
  ResumeAt(s, straight, "at the first collision measured",
           [](const LabConfiguration& c, auto) { return InPhase(c, 2) && Count(c, "measured") == 1; });
  ResumeAt(s, straight, "just after a block closed", [](const LabConfiguration& c, const LabConfiguration* b) {
    return b && InPhase(c, 2) && Listed(c, "block-z") == 3 && Listed(*b, "block-z") == 2;
  });
  ResumeAt(s, straight, "just after a speed sample", [](const LabConfiguration& c, auto) {
    return InPhase(c, 2) && Count(c, "observed") == 2 && Count(c, "measured") % 320 == 0;
  });
  ResumeAt(s, straight, "just after a renumbering", [](const LabConfiguration& c, const LabConfiguration* b) {
    return b && InPhase(c, 2) && c.Run->Engine.NextUpkeep != b->Run->Engine.NextUpkeep;
  });
  ResumeAt(s, straight, "at the last collision",
           [](const LabConfiguration& c, auto) { return InPhase(c, 2) && Count(c, "measured") == 6000; });
  ResumeAt(s, straight, "at the end", [](const LabConfiguration& c, auto) { return InPhase(c, 3); });
}

TEST(LabResume, EndsAsTheRunStraightThroughPastAMovingBackOfTheClock) {
  // Nine discs at 0.1 pass t = 8192 after about 20000 collisions.
  EosSettings s = labstate::ShortPoint(9, 0.1, 30000, 100);
  s.CheckpointEvery = 50;
  const Straight straight = RunStraight(s);
  ASSERT_GT(straight.Checkpoints.back()->Run->Engine.Origin, 0) << "the clock never moved back";
  ResumeAt(s, straight, "just after the clock moved back", [](const LabConfiguration& c, const LabConfiguration* b) {
    return b && c.Run->Engine.Origin != b->Run->Engine.Origin;
  });
  ResumeAt(s, straight, "in the equilibration", [](const LabConfiguration& c, auto) { return c.Collisions == 200; });
}

TEST(LabResume, TheClockIsLookedAtEvery4096thCollisionOfTheRun) {
  // A checkpoint by the clock comes at a collision count that is a multiple of 4096 (of the
  // whole run, settling included, counted from its start also in a run taken up), once
  // CheckpointSeconds have passed: at once with 0, never within a test with 1e9. Besides
  // those only the ones after every CheckpointEvery-th collision and the one at the end.
  EosSettings s = labstate::ShortPoint(64, 0.5, 10000, 60);  // 1920 collisions, then windows of 1920 to settle
  s.Blocks = 10;
  s.SettleUntilSteady = true;
  s.CheckpointEvery = 3000;
  s.CheckpointSeconds = 1e9;
  const Straight counted = RunStraight(s);
  ASSERT_GE(counted.Checkpoints.size(), 2u);
  ASSERT_EQ(counted.Checkpoints[0]->Collisions, 3000);
  const int64_t total = counted.Result.Equilibration + counted.Result.Collisions;
  ASSERT_GT(counted.Result.Equilibration, 4096) << "the settling should pass a multiple of 4096";
  struct Case {
    const char* what;
    double seconds;
    int64_t every;
    bool resumed;  // taken up from the checkpoint after collision 3000
  };
  const Case cases[] = {
      {"by the clock at once", 0, 0, false},
      {"by the clock and by the count", 0, 3000, false},
      {"by the count, the clock never due", 1e9, 3000, false},
      {"only the end", 1e9, 0, false},
      {"by the clock at once, taken up", 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EosSettings e = s;
    e.CheckpointSeconds = c.seconds;
    e.CheckpointEvery = c.every;
    if (c.resumed) e.Resume = counted.Checkpoints[0];
    const Straight run = RunStraight(e);
    std::vector<int64_t> expected;
    for (int64_t k = c.resumed ? 3001 : 1; k <= total; ++k) {
      if ((c.seconds == 0 && k % 4096 == 0) || (c.every > 0 && k % c.every == 0)) expected.push_back(k);
    }
    expected.push_back(total);
    std::vector<int64_t> written;
    for (const auto& checkpoint : run.Checkpoints) written.push_back(checkpoint->Collisions);
    EXPECT_EQ(written, expected);
    EXPECT_TRUE(SameBits(run.Result, counted.Result));
  }
}

// Block j (from 0) of the exact model ends at the first count m measured with m B >= (j + 1) C,
// as the checkpoints after each collision show: by m measured, floor(m B / C) blocks have
// closed, whether B divides C or not and with about a collision a block, and none is lost.
TEST(LabResume, BlocksEndAtExactCounts) {
  const struct {
    int64_t collisions;
    int blocks;
  } cases[] = {{40, 8}, {10, 4}, {30, 7}, {13, 12}, {49, 49}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.collisions << " collisions in " << c.blocks << " blocks");
    EosSettings s = labstate::ShortPoint(16, 0.3, c.collisions, 10);
    s.Blocks = c.blocks;
    s.CheckpointEvery = 1;
    const Straight straight = RunStraight(s);
    int64_t measuring = 0;
    for (const auto& k : straight.Checkpoints) {
      if (!InPhase(*k, 2)) continue;
      const int64_t m = Count(*k, "measured");
      EXPECT_EQ(Listed(*k, "block-z"), m * c.blocks / c.collisions) << "after " << m << " measured";
      ++measuring;
    }
    EXPECT_EQ(measuring, c.collisions);
    EXPECT_EQ(straight.Result.Series.size(), static_cast<size_t>(c.blocks));
  }
}

TEST(LabResume, RefusesACheckpointOfAnotherRun) {
  EosSettings s = labstate::ShortPoint(36, 0.4, 2000, 20);
  s.CheckpointEvery = 500;
  const Straight straight = RunStraight(s);
  ASSERT_GE(straight.Checkpoints.size(), 3u);
  const std::shared_ptr<const LabConfiguration> good = straight.Checkpoints[1];
  struct Case {
    const char* what;
    std::function<void(EosSettings&)> change;    // of the command
    std::function<void(LabConfiguration&)> spoil;  // of the file
    const char* error;
  };
  const auto none = [](auto&) {};
  const Case cases[] = {
      {"other N", [](EosSettings& e) { e.Discs = 49; }, none, "number of discs"},
      {"other eta", [](EosSettings& e) { e.Packing = 0.41; }, none, "packing fraction"},
      {"other seed", [](EosSettings& e) { e.Seed = 2; }, none, "seed"},
      {"other collisions", [](EosSettings& e) { e.Collisions = 3000; }, none, "collisions"},
      {"other equilibration", [](EosSettings& e) { e.EquilibrationPerDisc = 21; }, none, "equilibration"},
      {"other blocks", [](EosSettings& e) { e.Blocks = 10; }, none, "blocks"},
      {"other start", [](EosSettings& e) { e.Start = LabStart::Triangular; }, none, "start"},
      {"settling asked for", [](EosSettings& e) { e.SettleUntilSteady = true; }, none, "settling"},
      {"a configuration only", none, [](LabConfiguration& c) { c.Run.reset(); }, "configuration only"},
      {"an item missing", none, [](LabConfiguration& c) { c.Run->Items.erase(c.Run->Items.begin() + 12); }, "no "},
      {"a disc missing from the engine", none, [](LabConfiguration& c) { c.Run->Engine.Discs.pop_back(); },
       "engine"},
      {"an engine of other counts", none, [](LabConfiguration& c) { c.Run->Engine.Collisions += 1; }, "engine"},
      {"an engine in no state", none, [](LabConfiguration& c) { c.Run->Engine.Discs[3].Partner = 99; },
       "engine's state"},
      {"a phase past the end", none, [](LabConfiguration& c) { SetCount(c, "phase", 4); }, "phase that is none"},
      {"a phase before the start", none, [](LabConfiguration& c) { SetCount(c, "phase", -1); }, "phase that is none"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EosSettings e = s;
    c.change(e);
    auto file = std::make_shared<LabConfiguration>(*good);
    c.spoil(*file);
    e.Resume = file;
    const std::string why = ResumeRefusal(LabModel::Exact, e);
    EXPECT_NE(why.find(c.error), std::string::npos) << why;
  }
  EosSettings classic = s;
  classic.Resume = good;
  EXPECT_NE(ResumeRefusal(LabModel::Classic, classic), "");
}

}  // namespace
