// The speed histogram's classes: class j of B holds the speeds v with 2j/B < v <= 2(j+1)/B, so
// a molecule at rest and one faster than 2 are in no class, and a speed on an edge between two
// classes belongs to the lower one.
#include <string>
#include <vector>

#include "core/speed_classes.h"
#include "core_fixture.h"

namespace {

struct Velocity {
  double vx, vy;
};

struct ClassCase {
  std::string name;
  int classes;
  std::vector<Velocity> velocities;  // molecules 1, 2, ... in this order
  std::vector<int> expected;         // count of each class
};
void PrintTo(const ClassCase& c, std::ostream* os) { *os << c.name; }

// Speeds on the axes (sqrt(v^2) is exactly |v|) so that an edge is hit exactly: 2j/B for
// B = 10 is 0.2 j, for B = 4 it is 0.5 j.
const ClassCase kClassCases[] = {
    {"AtRestIsInNoClass", 10, {{0, 0}}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"JustAboveZeroIsInTheFirst", 10, {{1e-12, 0}}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OnTheFirstUpperEdgeIsInTheFirst", 10, {{0.2, 0}}, {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    {"OnAnInnerEdgeIsInTheLowerClass", 4, {{0, 0.5}, {-1.0, 0}, {0, -1.5}}, {1, 1, 1, 0}},
    {"JustAboveAnEdgeIsInTheUpperClass", 4, {{0.5000001, 0}, {0, 1.0000001}}, {0, 1, 1, 0}},
    {"TwoIsInTheLastClass", 4, {{2.0, 0}, {0, -2.0}}, {0, 0, 0, 2}},
    {"AboveTwoIsInNoClass", 4, {{2.0000001, 0}, {0, 3}, {0, 0}}, {0, 0, 0, 0}},
    {"JustBelowOneAfterPlacement", 10, {{0.6, 0.7995}, {0.9995, 0}, {0, -0.9999}},
     {0, 0, 0, 0, 3, 0, 0, 0, 0, 0}},
    {"OneClassTakesAllButRestAndAboveTwo", 1, {{0, 0}, {0.3, 0.4}, {2, 0}, {2.5, 0}}, {2}},
};

class SpeedClassesTest : public CoreTest, public ::testing::WithParamInterface<ClassCase> {};

TEST_P(SpeedClassesTest, CountsEachSpeedInItsClass) {
  const ClassCase& c = GetParam();
  SimState.NumMolecules = static_cast<int16_t>(c.velocities.size());
  for (size_t i = 0; i < c.velocities.size(); ++i) {
    PutMolecule(static_cast<int>(i) + 1, 1.0, 1.0, c.velocities[i].vx, c.velocities[i].vy);
  }
  // A stale entry beyond NumMolecules is never counted.
  PutMolecule(static_cast<int>(c.velocities.size()) + 1, 1.0, 1.0, 0.1, 0.0);
  EXPECT_EQ(SpeedClassCounts(c.classes), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedClassesTest, ::testing::ValuesIn(kClassCases),
                         [](const auto& info) { return info.param.name; });

TEST(SpeedClassEdges, SpreadZeroToTwoOverTheClasses) {
  struct Edge {
    int j, classes;
    double lower, upper;
  };
  for (const Edge e : {Edge{0, 10, 0.0, 0.2}, Edge{4, 10, 0.8, 1.0}, Edge{9, 10, 1.8, 2.0},
                       Edge{0, 210, 0.0, 2.0 / 210}, Edge{209, 210, 2.0 * 209 / 210, 2.0}}) {
    EXPECT_DOUBLE_EQ(SpeedClassLower(e.j, e.classes), e.lower) << e.j << " of " << e.classes;
    EXPECT_DOUBLE_EQ(SpeedClassUpper(e.j, e.classes), e.upper) << e.j << " of " << e.classes;
  }
}

}  // namespace
