// The fast collision search against the reference CollisionStep: from the same state, every
// step must leave the complete record (the observable state: the step's working times live
// in the search itself) identical bit for bit, whichever search is used.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/collision.h"
#include "core/collision_fast.h"
#include "core/flight.h"
#include "core/measurements.h"
#include "core/scenario.h"
#include "core/step.h"
#include "core_fixture.h"

namespace {

template <class T, int N>
std::string ArrayDifference(const char* name, const Array1<T, N>& a, const Array1<T, N>& b) {
  for (int i = 1; i <= N; ++i)
    if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
      return std::string(name) + "[" + std::to_string(i) + "]: " + std::to_string(a[i]) +
             " against " + std::to_string(b[i]);
  return "";
}

template <class T>
std::string ValueDifference(const char* name, const T& a, const T& b) {
  if (std::memcmp(&a, &b, sizeof(T)) == 0) return "";
  return std::string(name) + ": " + std::to_string(a) + " against " + std::to_string(b);
}

// The first field in which two records differ in any bit, or "" when they are identical.
std::string FirstDifference(const SimStateRecord& a, const SimStateRecord& b) {
  const std::string found[] = {
      ValueDifference("NumMolecules", a.NumMolecules, b.NumMolecules),
      ArrayDifference("X", a.X, b.X),
      ArrayDifference("Y", a.Y, b.Y),
      ArrayDifference("Vx", a.Vx, b.Vx),
      ArrayDifference("Vy", a.Vy, b.Vy),
      ArrayDifference("Vx0", a.Vx0, b.Vx0),
      ArrayDifference("Vy0", a.Vy0, b.Vy0),
      ValueDifference("StepNumber", a.StepNumber, b.StepNumber),
      ValueDifference("NumSteps", a.NumSteps, b.NumSteps),
      ValueDifference("CollisionCount", a.CollisionCount, b.CollisionCount),
      ArrayDifference("GkxHistory", a.GkxHistory, b.GkxHistory),
      ArrayDifference("GkyHistory", a.GkyHistory, b.GkyHistory),
      ArrayDifference("WkHistory", a.WkHistory, b.WkHistory),
      ArrayDifference("PressureCurve", a.PressureCurve, b.PressureCurve),
      ArrayDifference("DensityGrid", a.DensityGrid, b.DensityGrid),
      ValueDifference("RoomDensity", a.RoomDensity, b.RoomDensity),
      ValueDifference("Diameter", a.Diameter, b.Diameter),
      ValueDifference("RoomSize", a.RoomSize, b.RoomSize),
      ValueDifference("StepTimeMax", a.StepTimeMax, b.StepTimeMax),
      ValueDifference("MinCollTime", a.MinCollTime, b.MinCollTime),
  };
  for (const std::string& f : found)
    if (!f.empty()) return f;
  return "";
}

// One whole step as the calculation run makes it, with the given collision search.
void RunStep(CollisionSearch search) {
  SimulationStep(search);
  if (SimState.StepNumber >= 1) SamplePressureCurve();
}

// A stretch of steps with one setting of the animation's controls.
struct Phase {
  int steps;
  double stepTimeMax;
  double density = 0;       // set before the stretch (0: unchanged)
  double densityStep = 0;   // added before every step, clamped as the density controls do
};

struct Scenario {
  std::string name;
  std::function<void()> setUp;  // leaves a state ready for stepping
  std::vector<Phase> phases;
  bool expectNear = true;       // the searches over near pairs must have carried some steps
  bool expectCollisions = true; // some steps must have performed a collision
};

// The density control of the animation: RoomSize follows, the positions stay where they are.
void SetDensity(double density) {
  SimState.RoomDensity = std::clamp(density, 0.01, 0.8);
  DeriveRoomSize();
}

void Experiment(int molecules, double density, double diameter, PlacementMode mode) {
  ASSERT_EQ(SetUpExperiment(static_cast<int16_t>(molecules), density, diameter,
                            StandardGasSteps, mode),
            PlacementResult::Placed);
}

// A room set up by hand: n molecules, side from the density, no placement.
void HandMadeRoom(int molecules, double density, double diameter) {
  SetUpRoom(static_cast<int16_t>(molecules), density, diameter, StandardGasSteps);
  ResetExperiment();
}

void RecordStartingVelocities() {
  for (int i = 1; i <= SimState.NumMolecules; ++i) {
    SimState.Vx0[i] = SimState.Vx[i];
    SimState.Vy0[i] = SimState.Vy[i];
  }
}

// 12 x 12 sites one unit apart, diameter 0.5, velocities of exactly one unit along the
// axes in a pattern that sets many pairs head-on at exactly the same distance: their times
// tie exactly. Site numbers are scrambled so that tied partners lie in different cells
// and in no particular index order.
void LatticeOfTies() {
  HandMadeRoom(144, 1.0, 0.5);
  const double velocity[5][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};
  for (int site = 0; site < 144; ++site) {
    const int row = site / 12, col = site % 12;
    const int i = (site * 37) % 144 + 1;
    const double* v = velocity[(row + col) % 4 + (row % 5 == 4 ? 1 : 0)];
    PutMolecule(i, col + 0.5, row + 0.5, v[0], v[1]);
  }
  RecordStartingVelocities();
}

// A disc at rest with four others touching it from the four sides and moving onto it: the
// four pairs tie at time 0. The centre has the lowest number, so it is the molecule chosen
// and the tie among its partners decides the pair. Eight further pairs farther out tie
// among themselves.
void StarOfTies() {
  HandMadeRoom(13, 0.13, 0.5);
  const double c = 5.0;
  PutMolecule(1, c, c, 0, 0);
  PutMolecule(8, c + 0.5, c, -1, 0);
  PutMolecule(3, c - 0.5, c, 1, 0);
  PutMolecule(11, c, c + 0.5, 0, -1);
  PutMolecule(6, c, c - 0.5, 0, 1);
  const int outer[8] = {2, 4, 5, 7, 9, 10, 12, 13};
  for (int k = 0; k < 8; ++k) {
    const double sx = (k & 1) ? 1 : -1, sy = (k & 2) ? 1 : -1;
    const double far = (k & 4) ? 3.0 : 2.0;
    PutMolecule(outer[k], c + sx * far, c + sy * far, -sx, -sy);
  }
  RecordStartingVelocities();
}

// Molecule 1 has two partners with time zero: molecule 3 touches it exactly (time +0) and
// molecule 10 overlaps it by one rounding unit at an enormous speed, so that its time
// rounds to -0 as a 32-bit float. The two tie in value; the collision must be the one with
// the lower partner, as the reference's loop order has it (molecule 10's impulse would be
// enormous).
void SignedZeroTie() {
  HandMadeRoom(12, 0.12, 0.5);
  const double c = 5.0;
  PutMolecule(1, c, c, 0, 0);
  PutMolecule(3, c + 0.5, c, -1, 0);
  PutMolecule(10, std::nextafter(c - 0.5, c), c, 1e31, 0);
  const int others[9] = {2, 4, 5, 6, 7, 8, 9, 11, 12};
  for (int k = 0; k < 9; ++k) PutMolecule(others[k], 1.0 + k, 8.0, 0.1 * k, -0.2);
  RecordStartingVelocities();
}

// Two pairs of discs one rounding unit short of contact, at speeds where the time formula
// cancels: pair (1, 2)'s time rounds to 4.53e-18 and pair (3, 4)'s to 4.44e-18, below the
// lower bound (rsq - dd) / (-2b) = 5.55e-18 of its exact time. The later pair is the
// earliest, so a search that skipped it by that bound (against the earlier pair's time)
// would collide the wrong pair.
void ContactTimesBelowTheirBound() {
  HandMadeRoom(4, 0.04, 0.5);
  const double touching = std::nextafter(0.5, 1.0);
  PutMolecule(1, 0, 2, 7, 0);
  PutMolecule(2, touching, 2, -7, 0);
  PutMolecule(3, 0, 6, 10, 0);
  PutMolecule(4, touching, 6, -10, 0);
  RecordStartingVelocities();
}

// Molecules right on the edges of the room and on the wrap bounds half a diameter beyond
// them, moving in and out, some overlapping their neighbours.
void OnTheEdges() {
  HandMadeRoom(64, 1.0, 0.1);
  const double L = SimState.RoomSize, h = SimState.Diameter / 2.0;
  for (int j = 0; j < 16; ++j) {
    const double along = j * L / 15.0;
    const double places[4][2] = {{-h, along}, {L + h, along}, {along, -h}, {along, L + h}};
    for (int side = 0; side < 4; ++side) {
      const int i = side * 16 + j + 1;
      const double vx = ((i * 7) % 5 - 2) * 0.3, vy = ((i * 3) % 5 - 2) * 0.3;
      PutMolecule(i, places[side][0], places[side][1], vx, vy);
    }
  }
  RecordStartingVelocities();
}

// A column of molecules just inside the right-hand wrap bound flies out of the room one or
// two a step and comes back on the left, where it runs into a slow column that has drifted
// since the neighbour list was built: the molecules that wrapped must find partners they
// were nowhere near at the build, and keep finding them in the steps after.
void WrapsIntoDriftedNeighbours() {
  HandMadeRoom(60, 0.5, 0.1);
  const double L = SimState.RoomSize, h = SimState.Diameter / 2.0;
  for (int k = 0; k < 30; ++k) {
    const double y = 0.2 + 0.3 * k;
    PutMolecule(2 * k + 1, L + h - 0.001 - 0.004 * k, y, 0.5, 0.01 * (k % 3 - 1));
    PutMolecule(2 * k + 2, 0.2 + 0.002 * k, y + 0.01 * (k % 5 - 2), 0.02, 0.0);
  }
  RecordStartingVelocities();
}

// Pairs that meet the approach and touch tests on their bounds, in exact binary fractions of
// a diameter of 1/8: two pairs moving across their line of centres (b = 0), one overlapping
// and one in contact, and two grazing passes whose discriminant is exactly 0.
void AcrossAndGrazing() {
  HandMadeRoom(8, 0.08, 0.125);
  PutMolecule(1, 2, 2, 0, 1);
  PutMolecule(2, 2.0625, 2, 0, -1);
  PutMolecule(3, 4, 2, 0, 1);
  PutMolecule(4, 4.125, 2, 0, -1);
  PutMolecule(5, 2, 6, 0, 0);
  PutMolecule(6, 2.25, 6.125, -1, 0);
  PutMolecule(7, 6, 6, 0, 0);
  PutMolecule(8, 6.5, 6.125, -1, 0);
  RecordStartingVelocities();
}

void TwoHeadOn() {
  HandMadeRoom(2, 0.02, 0.1);
  PutMolecule(1, 3, 5, 1, 0.25);
  PutMolecule(2, 7, 5, -1, 0.25);
  RecordStartingVelocities();
}

// StepTimeMax as the animation's "+" control reaches it from 0.01: 2.01, 4.01, ... 18.01.
double RaisedStepTime(int presses) {
  double t = 0.01;
  for (int k = 0; k < presses; ++k) t = t + 2.0;
  return t;
}

// `count` stretches of `steps` steps, at step times a and b in turn.
std::vector<Phase> AlternatingPhases(int count, int steps, double a, double b) {
  std::vector<Phase> phases;
  for (int k = 0; k < count; ++k) phases.push_back({steps, k % 2 == 0 ? a : b});
  return phases;
}

std::vector<Scenario> Scenarios() {
  return {
      {"AccidentalStepTimeSwitched",
       [] { ASSERT_EQ(SetUpStandardGas(200), PlacementResult::Placed); },
       {{1800, 0.01}, {800, RaisedStepTime(1)}, {500, 20.0}, {900, 0.01}}},
      {"EdgeLineStepTimeRoundedUp",
       [] { Experiment(200, 0.5, 0.1, PlacementMode::EdgeLine); },
       {{1800, 0.01}, {900, RaisedStepTime(9)}, {800, 0.01}}},
      {"DenseRoom", [] { Experiment(150, 0.8, 0.8, PlacementMode::Accidental); },
       {{1500, 0.01}, {500, RaisedStepTime(1)}, {500, 0.01}}},
      {"SparseRoom", [] { Experiment(100, 0.01, 0.1, PlacementMode::Accidental); },
       {{1500, 0.01}, {500, 20.0}, {500, RaisedStepTime(2)}}},
      // Placed in a wide room, then the room shrinks to a fraction of it: most molecules
      // are several periods outside and come back one period per step.
      {"RoomShrunkAndWidened", [] { Experiment(200, 0.01, 0.1, PlacementMode::Accidental); },
       {{200, 0.01},
        {600, RaisedStepTime(1), 0.8},
        {600, 0.01, 0, -0.01},
        {600, 20.0, 0, +0.01},
        {500, 0.01, 0.3}}},
      // The step time raised fourfold and set back every other step (as a data file may set it): the
      // list's allowance shrinks below what the flight before watched for it.
      {"StepTimeRaisedAndBack",
       [] { ASSERT_EQ(SetUpStandardGas(300), PlacementResult::Placed); },
       AlternatingPhases(300, 2, 0.01, 0.04)},
      {"OnTheEdges", OnTheEdges, {{1500, 0.01}, {500, RaisedStepTime(1)}}},
      {"WrapsIntoDriftedNeighbours", WrapsIntoDriftedNeighbours, {{800, 0.01}}},
      {"LatticeOfTies", LatticeOfTies, {{500, 0.01}, {500, 2.0}, {500, 0.01}, {500, 20.0}}},
      {"StarOfTies", StarOfTies, {{300, 0.01}, {200, 2.0}}, false},
      {"SignedZeroTie", SignedZeroTie, {{20, 0.01}}, false},
      {"ContactTimesBelowTheirBound", ContactTimesBelowTheirBound, {{20, 0.01}}, false},
      {"OneMolecule", [] { Experiment(1, 0.5, 0.1, PlacementMode::Accidental); },
       {{150, 0.01}, {150, 20.0}}, false, false},
      {"AcrossAndGrazing", AcrossAndGrazing, {{40, 0.01}, {20, RaisedStepTime(1)}}, false, false},
      {"TwoMolecules", TwoHeadOn, {{200, 0.01}, {200, RaisedStepTime(1)}, {200, 20.0}},
       false},
  };
}

void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

class FastExactnessTest : public CoreTest, public ::testing::WithParamInterface<Scenario> {};

// The forced forms, taken in turn one per step.
const CollisionSearch kForced[] = {
    CollisionSearch::NeighbourList,  CollisionSearch::Grid,
    CollisionSearch::Rings,          CollisionSearch::AllPairsScalar,
    CollisionSearch::AllPairsSse2,   CollisionSearch::AllPairsAvx2,
    CollisionSearch::AllPairsAvx512,
};
constexpr int kForcedCount = sizeof kForced / sizeof kForced[0];

// Each step starts from the reference's state; the reference, the automatic choice and one
// forced search in turn make the step, and their records must be identical.
TEST_P(FastExactnessTest, EveryStepLeavesTheReferenceState) {
  const Scenario& scenario = GetParam();
  scenario.setUp();
  if (HasFatalFailure()) return;

  const auto start = std::make_unique<SimStateRecord>();
  const auto expected = std::make_unique<SimStateRecord>();
  int nearSteps = 0;
  int collisionSteps = 0;
  int step = 0;
  for (const Phase& phase : scenario.phases) {
    SimState.StepTimeMax = phase.stepTimeMax;
    if (phase.density != 0) SetDensity(phase.density);
    for (int k = 0; k < phase.steps; ++k, ++step) {
      if (phase.densityStep != 0) SetDensity(SimState.RoomDensity + phase.densityStep);
      *start = SimState;
      RunStep(CollisionSearch::Reference);
      *expected = SimState;
      collisionSteps += expected->CollisionCount != start->CollisionCount;

      for (const CollisionSearch search : {CollisionSearch::Auto, kForced[step % kForcedCount]}) {
        SimState = *start;
        RunStep(search);
        const CollisionSearch used = LastCollisionSearch();
        nearSteps += used == CollisionSearch::NeighbourList || used == CollisionSearch::Grid ||
                     used == CollisionSearch::Rings;
        const std::string difference = FirstDifference(SimState, *expected);
        ASSERT_EQ(difference, "") << "step " << step << ", search "
                                  << CollisionSearchName(search) << " (used "
                                  << CollisionSearchName(LastCollisionSearch()) << ")";
      }
      SimState = *expected;
    }
  }
  if (scenario.expectCollisions) {
    EXPECT_GT(collisionSteps, 0) << "the scenario never collided";
  }
  if (scenario.expectNear) {
    EXPECT_GT(nearSteps, step / 8) << "the searches over near pairs were hardly used";
  }
}

// The reference step as SimulationStep(Reference) makes it, without the fast search's own
// bookkeeping, so that a StepRun stepped in between keeps what its flight measured.
void ReferenceStep() {
  CollisionStep();
  SimState.StepNumber = SimState.StepNumber + 1;
  AdvanceAllMolecules(SimState.MinCollTime, VectorLevel::Scalar);
  FinishStep();
  if (SimState.StepNumber >= 1) SamplePressureCurve();
}

// A whole scenario as the calculation run makes it, one StepRun per form (each flight
// measuring for the next search): after every step the record must be the reference's, and
// what the flight measured must be what the search's own passes find.
TEST_P(FastExactnessTest, StepsOfARunLeaveTheReferenceStates) {
  const Scenario& scenario = GetParam();
  // The widest all-pairs form flies at the widest width there is (capped by HS_VECTOR in
  // the CoreAtVectorWidth runs), the scalar one at none.
  const CollisionSearch forms[] = {CollisionSearch::Auto, CollisionSearch::NeighbourList,
                                   CollisionSearch::Grid, CollisionSearch::AllPairsScalar,
                                   CollisionSearch::AllPairsAvx512};
  const auto initial = std::make_unique<SimStateRecord>();
  const auto reference = std::make_unique<SimStateRecord>();
  const auto fast = std::make_unique<SimStateRecord>();
  for (const CollisionSearch search : forms) {
    SimState = SimStateRecord{};
    RandomSeed = 0;
    scenario.setUp();
    if (HasFatalFailure()) return;
    *reference = SimState;
    *fast = SimState;
    StepRun run(search, 1);  // the flight measures at every count
    int listChecks = 0;
    int listSteps = 0;
    int step = 0;
    for (const Phase& phase : scenario.phases) {
      for (SimStateRecord* record : {reference.get(), fast.get()}) {
        SimState = *record;
        SimState.StepTimeMax = phase.stepTimeMax;
        if (phase.density != 0) SetDensity(phase.density);
        *record = SimState;
      }
      for (int k = 0; k < phase.steps; ++k, ++step) {
        SimState = *reference;
        if (phase.densityStep != 0) SetDensity(SimState.RoomDensity + phase.densityStep);
        ReferenceStep();
        *reference = SimState;

        SimState = *fast;
        if (phase.densityStep != 0) SetDensity(SimState.RoomDensity + phase.densityStep);
        // What the last flight measured, as this step's search (at its step time) takes it.
        bool listChecked = false;
        if (step > 0) {
          ASSERT_TRUE(CarriedScanIsFresh(search, listChecked))
              << "step " << step << ", search " << CollisionSearchName(search);
        }
        run.Step();
        if (SimState.StepNumber >= 1) SamplePressureCurve();
        listChecks += listChecked;
        listSteps += LastCollisionSearch() == CollisionSearch::NeighbourList;
        *fast = SimState;
        ASSERT_EQ(FirstDifference(*fast, *reference), "")
            << "step " << step << ", search " << CollisionSearchName(search) << " (used "
            << CollisionSearchName(LastCollisionSearch()) << ")";
      }
    }
    // Where the list served, its check came from the flight for most steps (not after a
    // raised step time or a collision that raised the largest speed, which shrink the
    // allowance below what was watched, nor while many molecules are near it).
    EXPECT_GE(listChecks, listSteps / 2)
        << CollisionSearchName(search) << ": " << listSteps << " steps by the list";
  }
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FastExactnessTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return info.param.name; });

// The form a forced search must run as: itself, or for an all-pairs form the widest one
// the processor has up to it.
CollisionSearch ExpectedForm(CollisionSearch search) {
  switch (search) {
    case CollisionSearch::AllPairsScalar:
    case CollisionSearch::AllPairsSse2:
    case CollisionSearch::AllPairsAvx2:
    case CollisionSearch::AllPairsAvx512: break;
    default: return search;
  }
  switch (VectorLevelOf(search)) {
    case VectorLevel::Avx512: return CollisionSearch::AllPairsAvx512;
    case VectorLevel::Avx2: return CollisionSearch::AllPairsAvx2;
    case VectorLevel::Sse2: return CollisionSearch::AllPairsSse2;
    case VectorLevel::Scalar: break;
  }
  return CollisionSearch::AllPairsScalar;
}

// A forced form must run as itself wherever it can, or the comparisons above would test
// another form under its name: the grid, the rings and the list on a gas wide enough for
// them, at the program's step time and a long one, the vector forms wherever the processor
// has them.
TEST_F(CoreTest, ForcedFormsRunAsThemselves) {
  for (const double stepTime : {0.01, RaisedStepTime(1)}) {
    ASSERT_EQ(SetUpStandardGas(400), PlacementResult::Placed);
    SimState.StepTimeMax = stepTime;
    for (const CollisionSearch search : kForced) {
      if (search == CollisionSearch::NeighbourList && stepTime > 1) continue;  // too far
      for (int k = 0; k < 3; ++k) {
        SimulationStep(search);
        EXPECT_EQ(std::string(CollisionSearchName(LastCollisionSearch())),
                  CollisionSearchName(ExpectedForm(search)))
            << "forced " << CollisionSearchName(search) << ", step time " << stepTime
            << ", step " << k;
      }
    }
  }
}

// A step time that rounds up as a 32-bit float (18.01): in the reference every molecule's
// untouched time (StepTimeMax) lies below MinCollTime's start, so its scan picks molecule 1
// without a partner; no form may take that for a collision, and the flight is the rounded
// step time.
TEST_F(CoreTest, StepTimeRoundedUpIsFlownWithoutCollision) {
  const double stepTime = RaisedStepTime(9);
  ASSERT_GT(static_cast<double>(static_cast<float>(stepTime)), stepTime);
  for (const CollisionSearch search : AllCollisionSearches) {
    SimState = SimStateRecord{};
    TwoHeadOn();
    SimState.StepTimeMax = stepTime;
    PutMolecule(2, 7, 5, 1, 0.25);  // both fly the same way: no pair approaches
    SimulationStep(search);
    EXPECT_EQ(SimState.CollisionCount, 0) << CollisionSearchName(search);
    EXPECT_EQ(SimState.MinCollTime, static_cast<float>(stepTime)) << CollisionSearchName(search);
  }
}

}  // namespace
