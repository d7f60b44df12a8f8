// A run of the lab stopped and taken up again goes on bit for bit as one run straight
// through: the exact engine's saved state (core/lab/engine_state.h) at chosen moments (early,
// just past a moving back of the clock, just after a renumbering, between two events of the
// same time) and, in lab_resume_test.cpp, a whole measurement's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <vector>

#include "core/lab/engine_state.h"
#include "core/lab/event_discs.h"

namespace {

// Every bit of a collision.
struct Seen {
  int I, J;
  double Time, Virial, Separation;
  bool operator==(const Seen& o) const {
    return I == o.I && J == o.J && std::memcmp(&Time, &o.Time, sizeof Time) == 0 &&
           std::memcmp(&Virial, &o.Virial, sizeof Virial) == 0 &&
           std::memcmp(&Separation, &o.Separation, sizeof Separation) == 0;
  }
};

Seen Next(EventDiscs& engine) {
  DiscCollision c;
  EXPECT_TRUE(engine.NextCollision(c));
  return {c.I, c.J, c.Time, c.Virial, c.Separation};
}

// Every bit of where the engine ends: positions and velocities of every disc, the time, the
// counts, the smallest distance.
std::vector<double> End(const EventDiscs& engine) {
  std::vector<double> end = {engine.Time(), engine.SmallestSeparation(), engine.KineticEnergy(),
                             static_cast<double>(engine.Collisions()),
                             static_cast<double>(engine.EventsProcessed())};
  for (int i = 0; i < engine.Count(); ++i) {
    double x, y;
    engine.Position(i, x, y);
    end.insert(end.end(), {x, y, engine.Vx(i), engine.Vy(i)});
  }
  return end;
}

bool SameBits(const std::vector<double>& a, const std::vector<double>& b) {
  return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0;
}

// Runs `total` collisions straight; at the first collision after which `stopHere` holds (told
// the engine and the collision's number, from 1) the state is saved, an engine is made from
// it, and that one's further collisions and end must be the straight run's. Returns the
// collision it stopped after (0: it never stopped).
int64_t StopAndGoOn(const DiscStart& start, int64_t total,
                    const std::function<bool(const EventDiscs&, int64_t)>& stopHere) {
  EventDiscs straight(start);
  EngineState saved;
  int64_t stoppedAt = 0;
  std::vector<Seen> after;
  for (int64_t c = 1; c <= total; ++c) {
    const Seen seen = Next(straight);
    if (stoppedAt > 0) after.push_back(seen);
    // Any moment's state is one the engine takes back.
    EXPECT_NO_THROW(EventDiscs{straight.Save()}) << "after collision " << c;
    if (stoppedAt == 0 && stopHere(straight, c)) {
      saved = straight.Save();
      stoppedAt = c;
    }
  }
  if (stoppedAt == 0) return 0;
  EventDiscs resumed(saved);
  EXPECT_EQ(resumed.Collisions(), stoppedAt);
  for (size_t k = 0; k < after.size(); ++k) {
    const Seen seen = Next(resumed);
    if (!(seen == after[k])) {
      ADD_FAILURE() << "collision " << stoppedAt + 1 + static_cast<int64_t>(k) << " differs after stopping at "
                    << stoppedAt;
      return stoppedAt;
    }
  }
  EXPECT_TRUE(SameBits(End(resumed), End(straight))) << "the end differs after stopping at " << stoppedAt;
  return stoppedAt;
}

DiscStart Lattice(int n, double eta, uint64_t seed) {
  DiscStart s;
  EXPECT_TRUE(LatticeStart(n, eta, 1.0, seed, s));
  return s;
}

TEST(EngineRestart, GoesOnBitForBitFromWhereverItStopped) {
  struct Case {
    const char* when;
    int n;
    double eta;
    int64_t total;
    std::function<bool(const EventDiscs&, int64_t)> stop;
  };
  // The origin and the upkeep counter before the latest collision, to see them change.
  double origin = 0;
  int64_t upkeep = 0;
  const auto rebased = [&origin](const EventDiscs& e, int64_t) {
    const double now = e.Save().Origin;
    const bool moved = now != origin;
    origin = now;
    return moved;
  };
  const auto renumbered = [&upkeep](const EventDiscs& e, int64_t c) {
    const int64_t next = e.Save().NextUpkeep;
    const bool moved = next != upkeep && c > 1;
    upkeep = next;
    return moved;
  };
  const Case cases[] = {
      {"early", 100, 0.5, 3000, [](const EventDiscs&, int64_t c) { return c == 57; }},
      {"dense", 400, 0.72, 8000, [](const EventDiscs&, int64_t c) { return c == 2500; }},
      {"sparse", 256, 0.1, 4000, [](const EventDiscs&, int64_t c) { return c == 1999; }},
      {"just after a renumbering", 100, 0.5, 6000, renumbered},
      {"just after the clock moved back", 9, 0.1, 30000, rebased},
      {"at its first collision", 16, 0.3, 500, [](const EventDiscs&, int64_t c) { return c == 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.when);
    origin = 0;
    upkeep = 0;
    const int64_t at = StopAndGoOn(Lattice(c.n, c.eta, 7), c.total, c.stop);
    EXPECT_GT(at, 0) << "never stopped";
  }
}

TEST(EngineRestart, BetweenTwoEventsOfTheSameTime) {
  // Two pairs alike but for a shift of 4 in y: each pair's two discs head for each other
  // along x and meet at the same time to the last bit, so the calendar holds two events of
  // one time and takes the lower disc number first. Stopped between them, the other one
  // comes next all the same.
  DiscStart s;
  s.Side = 8;
  s.Diameter = 1;
  s.X = {1.0, 3.5, 1.0, 3.5};
  s.Y = {1.25, 1.25, 5.25, 5.25};
  s.Vx = {0.5, -0.5, 0.5, -0.5};
  s.Vy = {0.0, 0.0, 0.0, 0.0};
  EventDiscs straight(s);
  const Seen first = Next(straight);
  const EngineState between = straight.Save();
  const Seen second = Next(straight);
  ASSERT_EQ(std::memcmp(&first.Time, &second.Time, sizeof first.Time), 0) << "no tie made";
  EXPECT_EQ(first.I + first.J, 1);   // discs 0 and 1 first
  EXPECT_EQ(second.I + second.J, 5);  // then 2 and 3
  EventDiscs resumed(between);
  EXPECT_TRUE(Next(resumed) == second);
  for (int k = 0; k < 20; ++k) EXPECT_TRUE(Next(resumed) == Next(straight)) << k;
}

TEST(EngineRestart, RefusesAStateNoEngineCouldBeIn) {
  EventDiscs engine(Lattice(16, 0.3, 2));
  for (int k = 0; k < 40; ++k) Next(engine);
  const EngineState good = engine.Save();
  EXPECT_NO_THROW(EventDiscs{good});
  struct Case {
    const char* what;
    std::function<void(EngineState&)> spoil;
  };
  const Case cases[] = {
      {"a room too narrow", [](EngineState& s) { s.Side = 2; }},
      {"a negative clock", [](EngineState& s) { s.Now = -1; }},
      {"an upkeep already past", [](EngineState& s) { s.NextUpkeep = s.Events - 1; }},
      {"a disc number twice", [](EngineState& s) { s.Discs[1].Id = s.Discs[0].Id; }},
      {"a disc number out of range", [](EngineState& s) { s.Discs[1].Id = 16; }},
      {"a cell out of range", [](EngineState& s) { s.Discs[2].Cx = 99; }},
      {"two discs in one place of a cell",
       [](EngineState& s) {
         s.Discs[3].Cx = s.Discs[0].Cx, s.Discs[3].Cy = s.Discs[0].Cy, s.Discs[3].Place = s.Discs[0].Place;
       }},
      {"a gap in a cell", [](EngineState& s) { s.Discs[3].Place = 3; }},
      {"a partner out of range", [](EngineState& s) { s.Discs[4].Partner = 16; }},
      {"a disc its own partner", [](EngineState& s) { s.Discs[4].Partner = 4; }},
      {"an event in the past", [](EngineState& s) { s.Discs[5].Event = s.Now - 1; }},
      {"a position not a number", [](EngineState& s) { s.Discs[6].X = std::nan(""); }},
      {"a disc touched in the future", [](EngineState& s) { s.Discs[6].T = s.Now + 1; }},
      {"a disc outside its cell", [](EngineState& s) { s.Discs[7].X += 2; }},
      {"a disc flying out of its cell", [](EngineState& s) { s.Discs[7].Vy += 1e3; }},
  };
  for (const Case& c : cases) {
    EngineState bad = good;
    c.spoil(bad);
    EXPECT_THROW(EventDiscs{bad}, std::invalid_argument) << c.what;
  }
}

}  // namespace
