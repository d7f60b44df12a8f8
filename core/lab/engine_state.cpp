// EventDiscs::Save and the constructor that takes its state back (core/lab/engine_state.h):
// apart from the engine's own file so that the engine's work and its saving change apart.
#include <cmath>
#include <limits>
#include <stdexcept>

#include "core/lab/event_discs.h"

namespace {

// Marks a disc without a pending event, in Save and in the constructor alike.
constexpr double Never = std::numeric_limits<double>::infinity();

[[noreturn]] void Refuse(const char* why) { throw std::invalid_argument(why); }

}  // namespace

// Writes the discs in slot order, because the calendar and the cells refer to them by slot.
// Calendar entry numbers are not saved; the constructor obtains new ones.
EngineState EventDiscs::Save() const {
  EngineState s;
  s.Side = side_;
  s.Diameter = diameter_;
  s.Now = now_;
  s.Origin = origin_;
  s.Collisions = collisions_;
  s.Events = events_;
  s.NextUpkeep = nextUpkeep_;
  s.Discs.resize(discs_.size());
  for (size_t slot = 0; slot < discs_.size(); ++slot) {
    const Disc& d = discs_[slot];
    EngineDisc& e = s.Discs[slot];
    e.Id = d.Id;
    e.X = d.X;
    e.Y = d.Y;
    e.Vx = d.Vx;
    e.Vy = d.Vy;
    e.T = d.T;
    e.Changes = d.Changes;
    e.Partner = d.Partner;
    e.PartnerChanges = d.PartnerChanges;
    e.Cx = d.Cx;
    e.Cy = d.Cy;
    e.Event = Never;
    e.KeptTime = kept_[slot].Time;
    e.KeptPartner = kept_[slot].Partner;
    e.KeptChanges = kept_[slot].Changes;
  }
  // Discs with a pending event get its time here; the others keep the Never set above.
  calendar_.ForEach([&s](double time, int32_t slot, int64_t) { s.Discs[slot].Event = time; });
  for (const Cell& cell : grid_) {
    // The first negative place ends a cell's list. The place is saved so that the order within the
    // cell comes back too.
    for (int place = 0; place < CellCapacity && cell.Discs[place] >= 0; ++place) {
      s.Discs[cell.Discs[place]].Place = place;
    }
  }
  return s;
}

// Takes a saved state back, throwing std::invalid_argument at the first thing that does not fit.
// Each value is checked before it serves as an index, and the grid, the slot table and the
// calendar are built anew from the saved discs.
EventDiscs::EventDiscs(const EngineState& saved)
    : side_(saved.Side), diameter_(saved.Diameter), diameterSq_(saved.Diameter * saved.Diameter) {
  // Comparisons written as a negated condition also refuse NaN, which fails every ordering test.
  if (!(diameter_ > 0.0) || !std::isfinite(diameter_)) Refuse("a diameter that is not one");
  if (!(side_ >= SmallestSide(diameter_)) || !(side_ <= LargestSide(diameter_))) {
    Refuse("a room the engine does not take");
  }
  if (!(saved.Now >= 0.0) || !std::isfinite(saved.Now) || !(saved.Origin >= 0.0) ||
      !std::isfinite(saved.Origin)) {
    Refuse("a clock that is not one");
  }
  const int n = static_cast<int>(saved.Discs.size());
  // Truncating makes each cell at least a diameter plus the margin wide. Were the margin 0.001,
  // side 10 and diameter 1 would give 9.99, so 9 cells about 1.11 wide.
  cells_ = static_cast<int>(side_ / (diameter_ * (1.0 + CellMargin)));
  cellWidth_ = side_ / cells_;
  grid_.assign(static_cast<size_t>(cells_) * cells_, Cell{{-1, -1, -1, -1}});
  now_ = saved.Now;
  origin_ = saved.Origin;
  collisions_ = saved.Collisions;
  events_ = saved.Events;
  nextUpkeep_ = saved.NextUpkeep;
  discs_.resize(n);
  // The counts must satisfy collisions <= events <= next upkeep <= events + UpkeepEvery().
  if (collisions_ < 0 || events_ < collisions_ || nextUpkeep_ < events_ ||
      nextUpkeep_ > events_ + UpkeepEvery()) {
    Refuse("event counts that do not fit together");
  }
  kept_.resize(n);
  slotOf_.assign(n, -1);
  for (int slot = 0; slot < n; ++slot) {
    const EngineDisc& e = saved.Discs[slot];
    // slotOf_ holds -1 until a number is claimed, so a repeat is caught. With n discs and numbers
    // from 0 to n - 1, no repeat means that none is absent.
    if (e.Id < 0 || e.Id >= n || slotOf_[e.Id] >= 0) Refuse("disc numbers that are not each one once");
    if (!std::isfinite(e.X) || !std::isfinite(e.Y) || !std::isfinite(e.Vx) || !std::isfinite(e.Vy) ||
        !std::isfinite(e.T) || e.T > now_) {
      Refuse("a disc's motion that is not one");
    }
    if (e.Cx < 0 || e.Cx >= cells_ || e.Cy < 0 || e.Cy >= cells_ || e.Place < 0 || e.Place >= CellCapacity) {
      Refuse("a disc outside the cells");
    }
    if (e.Partner < CrossY || e.Partner >= n || e.Partner == slot || e.KeptPartner < -1 || e.KeptPartner >= n) {
      Refuse("a partner that is no disc");
    }
    // An infinite Event passes, as it means none is pending; NaN and times before the clock do
    // not.
    if (std::isnan(e.KeptTime) || !(e.Event >= now_)) Refuse("an event before the clock");
    slotOf_[e.Id] = slot;
    Disc& d = discs_[slot];
    d.X = e.X;
    d.Y = e.Y;
    d.Vx = e.Vx;
    d.Vy = e.Vy;
    d.T = e.T;
    d.Changes = e.Changes;
    d.Partner = e.Partner;
    d.PartnerChanges = e.PartnerChanges;
    d.Cx = static_cast<int16_t>(e.Cx);
    d.Cy = static_cast<int16_t>(e.Cy);
    d.Id = e.Id;
    // Remains -1 for a disc without a pending event; the last loop fills in the others.
    d.Entry = -1;
    kept_[slot] = Candidate{e.KeptTime, e.KeptPartner, e.KeptChanges};
    int32_t& place = grid_[CellIndex(e.Cx, e.Cy)].Discs[e.Place];
    if (place >= 0) Refuse("two discs in one place of a cell");
    place = slot;
  }
  // A cell lists its discs first, then -1.
  for (const Cell& cell : grid_) {
    // Save stops at the first -1, so a disc behind a gap would be overlooked there.
    for (int place = 1; place < CellCapacity; ++place) {
      if (cell.Discs[place] >= 0 && cell.Discs[place - 1] < 0) Refuse("a gap among a cell's discs");
    }
  }
  // Each disc is in its cell now (a disc leaves its cell by an event of its own), up to the
  // rounding the cells' margin allows for: else discs could meet unseen, or crowd a cell.
  const double slack = CellMargin * diameter_;
  for (const Disc& d : discs_) {
    double x, y;
    At(d, x, y);
    const auto inside = [&](double p, int c) {
      // The last cell ends at side_ itself, not at a product that may round to a slightly
      // different value.
      const double upper = c + 1 == cells_ ? side_ : (c + 1) * cellWidth_;
      return p >= c * cellWidth_ - slack && p <= upper + slack;
    };
    if (!inside(x, d.Cx) || !inside(y, d.Cy)) Refuse("a disc outside its cell");
  }
  // The calendar from the pending events, at the width the start would choose; the first
  // upkeep sets it from the rate of events.
  double speeds = 0;
  for (const Disc& d : discs_) speeds += std::fabs(d.Vx) + std::fabs(d.Vy);
  // A disc crosses cell edges at a rate of (|Vx| + |Vy|) / cellWidth_, so this estimates the
  // crossings of all discs per unit of time. Speeds adding up to 200 with cells 2 wide give 100,
  // and a calendar width of 0.01. With every disc at rest, 1.0 avoids a division by zero.
  const double rate = speeds > 0.0 ? speeds / cellWidth_ : 1.0;
  calendar_.Start(1.0 / rate, CalendarBuckets(), now_);
  calendarFrom_ = now_;
  for (int slot = 0; slot < n; ++slot) {
    const double when = saved.Discs[slot].Event;
    if (when != Never) discs_[slot].Entry = calendar_.Add(when, slot, discs_[slot].Id);
  }
  Refile(0.0);
}
