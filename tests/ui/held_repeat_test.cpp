// The pace of a held control: at once on the press, then keyboard auto-repeat in front of a
// person, and every step without one.
#include <gtest/gtest.h>

#include <vector>

#include "ui/held_repeat.h"

namespace {

// A polling loop with a fake clock: it polls in runs of equal pace, one after the other from
// 0, the button held within the given presses [from, to).
struct Polls {
  int count;           // polls of this run
  double stepSeconds;  // [s] from each of them to the next poll
};
struct Press {
  double from, to;  // [s]
};
// One action of the control: the poll at which it acted and the poll before it [s].
struct Action {
  double time, previousPoll;
};
std::vector<Action> Actions(bool paced, const std::vector<Polls>& polls,
                            const std::vector<Press>& presses) {
  HeldRepeat control(paced);
  std::vector<Action> actions;
  double start = 0.0, previous = -1.0;
  for (const Polls& run : polls) {
    for (int k = 0; k < run.count; ++k) {
      const double now = start + k * run.stepSeconds;
      bool held = false;
      for (const Press& p : presses) held = held || (now >= p.from && now < p.to);
      if (control.Acts(held, now)) actions.push_back({now, previous});
      previous = now;
    }
    start += run.count * run.stepSeconds;
  }
  return actions;
}

struct PaceCase {
  const char* what;
  bool paced;
  std::vector<Polls> polls;
  std::vector<Press> presses;
  std::vector<double> expected;  // [s] times the control acts
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.what; }

class HeldRepeatPace : public ::testing::TestWithParam<PaceCase> {};

TEST_P(HeldRepeatPace, ActsAtTheExpectedTimes) {
  const PaceCase& c = GetParam();
  const std::vector<Action> actions = Actions(c.paced, c.polls, c.presses);
  ASSERT_EQ(actions.size(), c.expected.size()) << c.what;
  // Each action falls on the first poll at or after the time the pace gives (within the
  // rounding of the sums of seconds, which can put a poll a hair before a due time).
  for (size_t k = 0; k < actions.size(); ++k) {
    EXPECT_GE(actions[k].time, c.expected[k] - 1e-9) << c.what << ", action " << k;
    EXPECT_LT(actions[k].previousPoll, c.expected[k] + 1e-9) << c.what << ", action " << k;
  }
}

// 0.004 s between polls is the animation's pace at 100 molecules of density 0.5
// (25 x RoomSize steps a second).
INSTANTIATE_TEST_SUITE_P(
    Table, HeldRepeatPace,
    ::testing::Values(
        PaceCase{"a 0.1 s click acts once", true, {{250, 0.004}}, {{0.2, 0.3}}, {0.2}},
        PaceCase{"a click just under the delay acts once", true, {{250, 0.004}}, {{0.0, 0.396}},
                 {0.0}},
        PaceCase{"held 1 s: at once, then from 0.4 s ten times a second",
                 true, {{500, 0.004}}, {{0.0, 0.95}}, {0.0, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9}},
        PaceCase{"two presses each act at once", true, {{250, 0.004}}, {{0.0, 0.1}, {0.2, 0.3}},
                 {0.0, 0.2}},
        PaceCase{"polls slower than the repeat act once a poll, without a burst",
                 true, {{6, 0.3}}, {{0.0, 1.6}}, {0.0, 0.6, 0.9, 1.2, 1.5}},
        // Polls at 0..0.916 every 4 ms, one at 0.92, the next 0.5 s later at 1.42, then every
        // 4 ms again: the slow poll acts once and the repeat goes on from it, with no burst
        // of the repeats it missed.
        PaceCase{"fast, one slow poll, fast again: no burst after the slow poll",
                 true, {{230, 0.004}, {1, 0.5}, {95, 0.004}}, {{0.0, 2.0}},
                 {0.0, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.42, 1.52, 1.62, 1.72}},
        PaceCase{"without a person every held poll acts", false, {{8, 0.004}}, {{0.008, 0.02}},
                 {0.008, 0.012, 0.016}},
        PaceCase{"not held, never acts", true, {{250, 0.004}}, {}, {}}));

}  // namespace
