// The exact engine's calendar: whatever its bucket width, ring size and how far ahead its
// window knows, it gives the live entries in the order of time, then key, as an ordered set
// does, through cancellations, turns of the ring and entries beyond it.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

#include "core/lab/event_calendar.h"

namespace {

struct Layout {
  double width;   // bucket width [time]
  size_t buckets;  // ring size asked for
  size_t ahead;    // entries the window is to know ahead
};

TEST(EventCalendar, GivesTheEntriesInTheOrderOfTimeThenKey) {
  for (const Layout layout : {Layout{0.01, 16, 1}, Layout{0.01, 16, 8}, Layout{0.3, 64, 1}, Layout{0.3, 64, 8},
                              Layout{5.0, 16, 3}, Layout{1e-4, 1024, 8}}) {
    SCOPED_TRACE(testing::Message() << "width " << layout.width << " buckets " << layout.buckets << " ahead "
                                    << layout.ahead);
    EventCalendar calendar;
    calendar.Start(layout.width, layout.buckets, 0.0);
    calendar.KnowAhead(layout.ahead);
    // The reference: (time, key, slot) of every live entry, and each slot's live entry.
    std::set<std::tuple<double, int32_t, int32_t>> live;
    constexpr int Slots = 40;
    std::vector<int32_t> entry(Slots, -1);
    std::vector<double> when(Slots, 0);
    uint64_t random = 12345;
    auto draw = [&random](uint64_t range) {
      random = random * 6364136223846793005ULL + 1442695040888963407ULL;
      return (random >> 33) % range;
    };
    double now = 0;
    // Each slot's entry filed anew at a time from now on: on a coarse grid of times (so that
    // many are equal and the keys decide), now and then far beyond the ring.
    auto file = [&](int32_t slot) {
      if (entry[slot] >= 0) {
        calendar.Cancel(entry[slot]);
        live.erase({when[slot], slot ^ 5, slot});
      }
      const double later = draw(8) == 0 ? 50.0 + draw(400) : 0.125 * static_cast<double>(draw(24));
      when[slot] = now + later;
      entry[slot] = calendar.Add(when[slot], slot, slot ^ 5);
      live.insert({when[slot], slot ^ 5, slot});
    };
    for (int32_t slot = 0; slot < Slots; ++slot) file(slot);
    int taken = 0;
    for (; taken < 20000; ++taken) {
      EventCalendar::Due due;
      ASSERT_TRUE(calendar.Peek(due));
      const auto [time, key, slot] = *live.begin();  // a copy: the entry may be erased below
      ASSERT_EQ(due.Time, time) << "event " << taken;
      ASSERT_EQ(due.Slot, slot) << "event " << taken;
      // What is known ahead (cancelled entries shown as -1) is what comes next, as long as
      // nothing is filed in between.
      int32_t next[3];
      const int known = calendar.Following(next, 3);
      auto ahead = live.begin();
      for (int k = 0; k < known; ++k) {
        if (next[k] < 0) continue;
        ASSERT_TRUE(ahead != live.end());
        ASSERT_EQ(next[k], std::get<2>(*ahead)) << "event " << taken << ", " << k << " ahead";
        ++ahead;
      }
      calendar.Take();
      live.erase(live.begin());
      entry[slot] = -1;
      now = time;
      // The slot gets a new entry, and so, often, does another one (a partner).
      file(slot);
      if (draw(2) == 0) file(static_cast<int32_t>(draw(Slots)));
    }
    EXPECT_EQ(taken, 20000);
  }
}

}  // namespace
