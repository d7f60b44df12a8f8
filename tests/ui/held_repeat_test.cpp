// The pace of a held control: at once on the press, then keyboard auto-repeat in front of a
// person, and every step without one.
#include <gtest/gtest.h>

#include <vector>

#include "ui/held_repeat.h"

namespace {

// A polling loop with a fake clock: steps every stepSeconds from 0 to endSeconds (exclusive),
// the button held within the given presses [from, to). Gives the times at which the
// control acted [s].
struct Press {
  double from, to;  // [s]
};
std::vector<double> ActionTimes(bool paced, double stepSeconds, double endSeconds,
                                const std::vector<Press>& presses) {
  HeldRepeat control(paced);
  std::vector<double> times;
  for (int k = 0; k * stepSeconds < endSeconds; ++k) {
    const double now = k * stepSeconds;
    bool held = false;
    for (const Press& p : presses) held = held || (now >= p.from && now < p.to);
    if (control.Acts(held, now)) times.push_back(now);
  }
  return times;
}

struct PaceCase {
  const char* what;
  bool paced;
  double stepSeconds;  // [s] between two polls
  double endSeconds;   // [s]
  std::vector<Press> presses;
  std::vector<double> expected;  // [s] times the control acts
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.what; }

class HeldRepeatPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(HeldRepeatPace, ActsAtTheExpectedTimes) {
  const PaceCase& c = GetParam();
  const std::vector<double> times = ActionTimes(c.paced, c.stepSeconds, c.endSeconds, c.presses);
  ASSERT_EQ(times.size(), c.expected.size()) << c.what;
  // Each action falls on the first poll at or after the time the pace gives.
  for (size_t k = 0; k < times.size(); ++k) {
    EXPECT_GE(times[k], c.expected[k] - 1e-9) << c.what << ", action " << k;
    EXPECT_LT(times[k], c.expected[k] + c.stepSeconds) << c.what << ", action " << k;
  }
}

// 0.004 s between polls is the animation's pace at 100 molecules of density 0.5
// (25 x RoomSize steps a second).
INSTANTIATE_TEST_SUITE_P(
    Table, HeldRepeatPace,
    ::testing::Values(
        PaceCase{"a 0.1 s click acts once", true, 0.004, 1.0, {{0.2, 0.3}}, {0.2}},
        PaceCase{"a click just under the delay acts once", true, 0.004, 1.0, {{0.0, 0.396}}, {0.0}},
        PaceCase{"held 1 s: at once, then from 0.4 s ten times a second",
                 true, 0.004, 2.0, {{0.0, 0.95}}, {0.0, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        PaceCase{"two presses each act at once", true, 0.004, 1.0, {{0.0, 0.1}, {0.2, 0.3}},
                 {0.0, 0.2}},
        PaceCase{"polls slower than the repeat act once a poll, without a burst",
                 true, 0.3, 1.6, {{0.0, 1.6}}, {0.0, 0.6, 0.9, 1.2, 1.5}},
        PaceCase{"without a person every held poll acts", false, 0.004, 0.03, {{0.008, 0.02}},
                 {0.008, 0.012, 0.016}},
        PaceCase{"not held, never acts", true, 0.004, 1.0, {}, {}}));

}  // namespace
