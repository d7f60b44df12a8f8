#include "core/lab/event_discs.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "core/lab/internal/disc_pair.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr double Pi = 3.141592653589793238462643383279502884;

// The lattice start stops here: beyond it the square lattice is nearly closed packed and
// the discs could hardly move off their sites.
constexpr double HighestLatticePacking = 0.75;

// Events a calendar bucket holds on average: a few, so that the window knows the next
// events soon enough for their discs to be fetched ahead (see NextCollision), and the ring
// reaches far.
constexpr double EventsPerBucket = 4.0;

constexpr double Never = std::numeric_limits<double>::infinity();

// Smallest m with m * m >= n: the sites of one lattice row.
int LatticeRow(int n) {
  int m = 1;
  while (static_cast<int64_t>(m) * m < n) ++m;
  return m;
}

// SplitMix64: a small generator of good quality whose sequence is fixed by its integer
// arithmetic, so a seed gives the same start everywhere.
struct SplitMix64 {
  uint64_t State;
  uint64_t Next() {
    uint64_t z = (State += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
  }
  /// Uniform in [-1, 1), a multiple of 2^-52.
  double Symmetric() { return static_cast<double>(Next() >> 11) * 0x1p-52 - 1.0; }
};

}  // namespace

double SideForPacking(int n, double diameter, double eta) {
  return diameter * std::sqrt(n * Pi / (4.0 * eta));
}

double PackingFraction(int n, double diameter, double side) {
  return n * Pi * diameter * diameter / (4.0 * side * side);
}

double LatticePackingLimit(int n) {
  const double m = LatticeRow(n);
  return n * Pi / (4.0 * m * m);
}

bool LatticeStart(int n, double eta, double diameter, uint64_t seed, DiscStart& start) {
  if (n < 2 || !(eta > 0.0) || eta > HighestLatticePacking || !(diameter > 0.0)) return false;
  const double side = SideForPacking(n, diameter, eta);
  const int row = LatticeRow(n);
  const double spacing = side / row;
  if (!(side >= EventDiscs::SmallestSide(diameter)) || !(side <= EventDiscs::LargestSide(diameter)) ||
      !(spacing > diameter)) {
    return false;
  }

  DiscStart s;
  s.Side = side;
  s.Diameter = diameter;
  s.X.resize(n);
  s.Y.resize(n);
  s.Vx.resize(n);
  s.Vy.resize(n);
  SplitMix64 random{seed};
  double sumX = 0, sumY = 0;
  for (int k = 0; k < n; ++k) {
    s.X[k] = (k % row + 0.5) * spacing;
    s.Y[k] = (k / row + 0.5) * spacing;
    s.Vx[k] = random.Symmetric();
    s.Vy[k] = random.Symmetric();
    sumX += s.Vx[k];
    sumY += s.Vy[k];
  }
  double kinetic = 0;
  for (int k = 0; k < n; ++k) {
    s.Vx[k] -= sumX / n;
    s.Vy[k] -= sumY / n;
    kinetic += 0.5 * (s.Vx[k] * s.Vx[k] + s.Vy[k] * s.Vy[k]);
  }
  // In two dimensions the kinetic energy is N kT; kT = 1.
  const double scale = std::sqrt(n / kinetic);
  for (int k = 0; k < n; ++k) {
    s.Vx[k] *= scale;
    s.Vy[k] *= scale;
  }
  start = std::move(s);
  return true;
}

double EventDiscs::SmallestSide(double diameter) {
  return MinCellsPerSide * diameter * (1.0 + CellMargin);
}

double EventDiscs::LargestSide(double diameter) { return MostCellsPerSide * diameter; }

EventDiscs::EventDiscs(const DiscStart& start)
    : side_(start.Side), diameter_(start.Diameter), diameterSq_(start.Diameter * start.Diameter) {
  const int n = static_cast<int>(start.X.size());
  if (!(side_ >= SmallestSide(diameter_))) {
    throw std::invalid_argument("room narrower than three cells of a diameter");
  }
  // A sparse gas in a wide room would need a grid of more cells than memory holds.
  if (!(side_ <= LargestSide(diameter_))) {
    throw std::invalid_argument("room wider than the most cells of a diameter");
  }
  cells_ = static_cast<int>(side_ / (diameter_ * (1.0 + CellMargin)));
  cellWidth_ = side_ / cells_;
  grid_.assign(static_cast<size_t>(cells_) * cells_, Cell{{-1, -1, -1, -1}});
  discs_.resize(n);
  slotOf_.resize(n);
  for (int i = 0; i < n; ++i) {
    Disc& d = discs_[i];
    d.X = start.X[i];
    d.Y = start.Y[i];
    d.Vx = start.Vx[i];
    d.Vy = start.Vy[i];
    d.T = 0;
    d.Changes = 0;
    d.Partner = CrossX;
    d.PartnerChanges = 0;
    const int cx = static_cast<int>(d.X / cellWidth_), cy = static_cast<int>(d.Y / cellWidth_);
    d.Cx = static_cast<int16_t>(cx < cells_ ? cx : cells_ - 1);
    d.Cy = static_cast<int16_t>(cy < cells_ ? cy : cells_ - 1);
    d.Id = i;
    d.Entry = -1;
    slotOf_[i] = i;
    Link(i);
  }
  kept_.assign(n, Candidate{});
  // A first bucket width from the speeds: a disc crosses a cell in about cellWidth / v, so
  // the discs' events come about n v / cellWidth a unit of time. Set right from the first
  // predictions below.
  double speeds = 0;
  for (const Disc& d : discs_) speeds += std::fabs(d.Vx) + std::fabs(d.Vy);
  const double rate = speeds > 0.0 ? speeds / cellWidth_ : 1.0;
  calendar_.Start(1.0 / rate, CalendarBuckets(), 0.0);
  for (int i = 0; i < n; ++i) Predict(i, -1);
  Refile(0.0);
  nextUpkeep_ = UpkeepEvery();
}

size_t EventDiscs::CalendarBuckets() const { return discs_.size(); }

int64_t EventDiscs::UpkeepEvery() const { return 4 * static_cast<int64_t>(discs_.size()) + 1024; }

void EventDiscs::Reschedule(int i, double time) {
  Disc& d = discs_[i];
  if (d.Entry >= 0) calendar_.Cancel(d.Entry);
  // A disc that will never meet anything waits for nothing: infinity is no time to go to.
  d.Entry = time != Never ? calendar_.Add(time, i, d.Id) : -1;
}

void EventDiscs::Refile(double shift) {
  // The live entries, times moved back by `shift` (exactly, see Rebase), filed again in a
  // calendar whose bucket width gives about one event a bucket at the rate of events seen.
  struct Filed {
    double Time;
    int32_t Slot;
    int32_t Key;
  };
  std::vector<Filed> live;
  live.reserve(discs_.size());
  double sum = 0;
  calendar_.ForEach([&](double time, int32_t slot, int32_t key) {
    live.push_back({time - shift, slot, key});
    sum += time - shift - now_;
  });
  const int64_t taken = calendar_.Taken();
  const double span = now_ - calendarFrom_;
  double width;
  if (taken >= static_cast<int64_t>(discs_.size()) && span > 0.0) {
    width = EventsPerBucket * span / taken;
  } else if (!live.empty() && sum > 0.0) {
    // Each disc's next event is about one mean delay away.
    width = EventsPerBucket * sum / static_cast<double>(live.size()) / static_cast<double>(live.size());
  } else {
    width = 1.0;
  }
  if (!(width > 0.0) || !std::isfinite(width)) width = 1.0;
  calendar_.Start(width, CalendarBuckets(), now_);
  // The next events known a few ahead, for FetchAhead, in a large room only.
  calendar_.KnowAhead(Large() ? 8 : 1);
  calendarFrom_ = now_;
  for (const Filed& f : live) discs_[f.Slot].Entry = calendar_.Add(f.Time, f.Slot, f.Key);
}

void EventDiscs::Bring(Disc& d) const {
  const double dt = now_ - d.T;
  d.X += d.Vx * dt;
  d.Y += d.Vy * dt;
  d.T = now_;
}

double EventDiscs::PairTime(const Disc& i, const Disc& k, double sx, double sy) const {
  // Disc i is at now_; disc k is wherever its straight flight has taken it by now_.
  const double dtk = now_ - k.T;
  const double dx = i.X - (k.X + sx + k.Vx * dtk);
  const double dy = i.Y - (k.Y + sy + k.Vy * dtk);
  return ContactTime(dx, dy, i.Vx - k.Vx, i.Vy - k.Vy, diameterSq_);
}

void EventDiscs::Take(double when, int k, Candidate& best) const {
  // Without a branch: whether a neighbour is the earliest so far is a coin toss. Infinity
  // (no collision) never wins.
  const bool earlier = when < best.Time;
  const int32_t take = -static_cast<int32_t>(earlier);
  best.Time = Select(earlier, when, best.Time);
  best.Partner ^= (best.Partner ^ k) & take;
  best.Changes ^= (best.Changes ^ discs_[k].Changes) & static_cast<uint32_t>(take);
}

void EventDiscs::Consider(const Disc& d, int k, double sx, double sy, Candidate& best) const {
  Take(now_ + PairTime(d, discs_[k], sx, sy), k, best);
}

bool EventDiscs::Gather(int i, Neighbours& around) const {
  const Disc& d = discs_[i];
  int col[3], row[3];
  double sx[3], sy[3];
  for (int o = 0; o < 3; ++o) {
    col[o] = d.Cx + o - 1;
    row[o] = d.Cy + o - 1;
    sx[o] = sy[o] = 0.0;
  }
  const bool edge = col[0] < 0 || col[2] == cells_ || row[0] < 0 || row[2] == cells_;
  if (col[0] < 0) col[0] += cells_, sx[0] = -side_;
  if (col[2] == cells_) col[2] = 0, sx[2] = side_;
  if (row[0] < 0) row[0] += cells_, sy[0] = -side_;
  if (row[2] == cells_) row[2] = 0, sy[2] = side_;
  int n = 0;
  for (int oy = 0; oy < 3; ++oy) {
    const Cell* line = &grid_[static_cast<size_t>(row[oy]) * cells_];
    for (int ox = 0; ox < 3; ++ox) {
      const int32_t* slots = line[col[ox]].Discs;
#if defined(__SSE2__)
      // The four slots in one move, and the empty ones (-1, after the others) counted off by
      // their sign bits: the first set one of the mask is the count.
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(slots));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(&around.Disc[n]), four);
      n += __builtin_ctz(static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(four))) | 16u);
#else
      std::memcpy(&around.Disc[n], slots, sizeof(Cell::Discs));
      // An empty slot is -1, whose sign bit counts it off.
      n += CellCapacity + (slots[0] >> 31) + (slots[1] >> 31) + (slots[2] >> 31) + (slots[3] >> 31);
#endif
    }
  }
  if (edge) {
    int at = 0;
    for (int oy = 0; oy < 3; ++oy) {
      const Cell* line = &grid_[static_cast<size_t>(row[oy]) * cells_];
      for (int ox = 0; ox < 3; ++ox) {
        const int32_t* slots = line[col[ox]].Discs;
        for (int j = 0; j < CellCapacity && slots[j] >= 0; ++j, ++at) {
          around.Sx[at] = sx[ox];
          around.Sy[at] = sy[oy];
        }
      }
    }
  }
  around.Count = n;
  return edge;
}

void EventDiscs::Predict(int i, int exclude) {
  const Disc& d = discs_[i];
  Neighbours around;
  const bool shifted = Gather(i, around);
  // First the relative motion of every neighbour, keeping those that approach (about half);
  // then the contact times of those only. Disc i meets itself never (no relative motion)
  // and the partner just collided with recedes, but it is left out all the same. Away from
  // the joined edges no image is shifted.
  constexpr int Most = 9 * CellCapacity;
  double dx[Most], dy[Most], dvx[Most], dvy[Most];
  int32_t who[Most];
  int approaching = 0;
  for (int j = 0; j < around.Count; ++j) {
    const int k = around.Disc[j];
    const Disc& o = discs_[k];
    const double dtk = now_ - o.T;
    const double sx = shifted ? around.Sx[j] : 0.0, sy = shifted ? around.Sy[j] : 0.0;
    dx[approaching] = d.X - (o.X + sx + o.Vx * dtk);
    dy[approaching] = d.Y - (o.Y + sy + o.Vy * dtk);
    dvx[approaching] = d.Vx - o.Vx;
    dvy[approaching] = d.Vy - o.Vy;
    who[approaching] = k;
    const double b = dx[approaching] * dvx[approaching] + dy[approaching] * dvy[approaching];
    approaching += (b < 0.0) & (k != exclude);
  }
  Candidate best;
  for (int j = 0; j < approaching; ++j) {
    const double when = now_ + ContactTime(dx[j], dy[j], dvx[j], dvy[j], diameterSq_);
    Take(when, who[j], best);
  }
  Schedule(i, best);
}

void EventDiscs::Schedule(int i, const Candidate& best) {
  Disc& d = discs_[i];
  const double tx = ExitTime(d, 0), ty = ExitTime(d, 1);
  const double exit = now_ + (tx <= ty ? tx : ty);
  // A collision as early as the cell exit goes first.
  if (best.Partner >= 0 && best.Time <= exit) {
    d.Partner = best.Partner;
    d.PartnerChanges = best.Changes;
    Reschedule(i, best.Time);
  } else {
    // The collision, if any, is kept: at the exit only the cells that have just become
    // neighbours need looking at.
    kept_[i] = best;
    d.Partner = tx <= ty ? CrossX : CrossY;
    Reschedule(i, exit);
  }
}

double EventDiscs::ExitTime(const Disc& d, int axis) const {
  // The disc is at now_. The upper edge of the last cell is L itself, not M * (L / M).
  const double v = axis == 0 ? d.Vx : d.Vy;
  if (v == 0.0) return Never;
  const double p = axis == 0 ? d.X : d.Y;
  const int c = axis == 0 ? d.Cx : d.Cy;
  const double upper = c + 1 == cells_ ? side_ : (c + 1) * cellWidth_;
  const double dt = (Select(v > 0.0, upper, c * cellWidth_) - p) / v;
  return Select(dt < 0.0, 0.0, dt);
}

void EventDiscs::Unlink(int i) {
  int32_t* slots = grid_[CellIndex(discs_[i].Cx, discs_[i].Cy)].Discs;
  int at = 0;
  while (slots[at] != i) ++at;
  int last = at;
  while (last + 1 < CellCapacity && slots[last + 1] >= 0) ++last;
  slots[at] = slots[last];
  slots[last] = -1;
}

void EventDiscs::Link(int i) {
  int32_t* slots = grid_[CellIndex(discs_[i].Cx, discs_[i].Cy)].Discs;
  int at = 0;
  while (at < CellCapacity && slots[at] >= 0) ++at;
  if (at == CellCapacity) throw std::invalid_argument("overlapping discs");
  slots[at] = i;
}

void EventDiscs::EnterCell(int i, int axis) {
  Disc& d = discs_[i];
  Bring(d);
  Unlink(i);
  const bool up = (axis == 0 ? d.Vx : d.Vy) > 0.0;
  int16_t& c = axis == 0 ? d.Cx : d.Cy;
  double& p = axis == 0 ? d.X : d.Y;
  if (up) {
    if (++c == cells_) {
      c = 0;
      p -= side_;
    }
  } else {
    if (--c < 0) {
      c = cells_ - 1;
      p += side_;
    }
  }
  Link(i);
  // The collision kept from the last prediction still holds unless its partner has changed
  // course since (then the partner has looked for disc i itself, but disc i must look
  // around afresh for its own earliest).
  Candidate best = kept_[i];
  if (best.Partner >= 0 && discs_[best.Partner].Changes != best.Changes) {
    Predict(i, -1);
    return;
  }
  // The row or column beyond the new cell has just become a neighbour: its discs are looked
  // at (the others were before). In a room of three cells across it is the row or column
  // just left behind, now ahead of the disc through the image a room width over; skipped
  // there, discs ran through each other.
  const int beyond = c + (up ? 1 : -1);
  const int far = beyond < 0 ? beyond + cells_ : (beyond >= cells_ ? beyond - cells_ : beyond);
  const double shift = beyond < 0 ? -side_ : (beyond >= cells_ ? side_ : 0.0);
  for (int o = -1; o <= 1; ++o) {
    const int across = (axis == 0 ? d.Cy : d.Cx) + o;
    const int other = across < 0 ? across + cells_ : (across >= cells_ ? across - cells_ : across);
    const double otherShift = across < 0 ? -side_ : (across >= cells_ ? side_ : 0.0);
    const int cell = axis == 0 ? CellIndex(far, other) : CellIndex(other, far);
    const double sx = axis == 0 ? shift : otherShift;
    const double sy = axis == 0 ? otherShift : shift;
    for (const int32_t k : grid_[cell].Discs) {
      if (k < 0) break;
      Consider(d, k, sx, sy, best);
    }
  }
  Schedule(i, best);
}

inline void EventDiscs::FetchAhead() const {
  // The events after this one are known while this one is done, and each asks for what the
  // next stage needs, so that their cache misses overlap this event's work instead of
  // following one another: the third one its disc, the second (whose disc has come by now)
  // the rows of cells around it and its partner, the next one (whose cells have come) the
  // discs in those cells. A hint only; nothing depends on it.
  int32_t next[3];
  const int known = calendar_.Following(next, 3);
  if (known > 2 && next[2] >= 0) __builtin_prefetch(&discs_[next[2]]);
  if (known > 1 && next[1] >= 0) {
    const Disc& d = discs_[next[1]];
    if (d.Partner >= 0) __builtin_prefetch(&discs_[d.Partner]);
    const int left = d.Cx > 0 ? d.Cx - 1 : cells_ - 1, right = d.Cx + 1 < cells_ ? d.Cx + 1 : 0;
    for (int o = -1; o <= 1; ++o) {
      const int r = d.Cy + o < 0 ? cells_ - 1 : (d.Cy + o == cells_ ? 0 : d.Cy + o);
      const Cell* line = &grid_[static_cast<size_t>(r) * cells_];
      __builtin_prefetch(&line[left]);
      __builtin_prefetch(&line[right]);
    }
  }
  if (known > 0 && next[0] >= 0) {
    const Disc& d = discs_[next[0]];
    const int col[3] = {d.Cx > 0 ? d.Cx - 1 : cells_ - 1, d.Cx, d.Cx + 1 < cells_ ? d.Cx + 1 : 0};
    for (int o = -1; o <= 1; ++o) {
      const int r = d.Cy + o < 0 ? cells_ - 1 : (d.Cy + o == cells_ ? 0 : d.Cy + o);
      const Cell* line = &grid_[static_cast<size_t>(r) * cells_];
      for (const int c : col) {
        for (const int32_t k : line[c].Discs) {
          if (k < 0) break;
          __builtin_prefetch(&discs_[k]);
        }
      }
    }
  }
}

bool EventDiscs::NextCollision(DiscCollision& collision, double until) {
  // Without a limit, a room in which no collision comes any more (discs on parallel or
  // exactly grazing paths) would keep it crossing cells for ever: it gives up after as many
  // events as every disc needs to cross the room QuietCrossings times.
  const int64_t quietLimit = static_cast<int64_t>(QuietCrossings) * 2 * cells_ * Count() + 1024;
  int64_t quiet = 0;
  EventCalendar::Due due;
  while (calendar_.Peek(due) && due.Time <= until - origin_) {
    if (events_ >= nextUpkeep_) {
      Upkeep();  // moves times and slots: look again
      continue;
    }
    if (until == Never && ++quiet > quietLimit) return false;
    calendar_.Take();
    ++events_;
    if (Large()) FetchAhead();
    const int a = due.Slot;
    Disc& own = discs_[a];
    own.Entry = -1;
    // Every way on from here predicts disc A afresh, which files a new entry.
    now_ = due.Time;
    if (own.Partner < 0) {
      EnterCell(a, own.Partner == CrossX ? 0 : 1);
      continue;
    }
    if (own.PartnerChanges != discs_[own.Partner].Changes) {
      // Disc A waited only for its earliest partner, who has changed course: A looks
      // around afresh from here.
      Bring(own);
      Predict(a, -1);
      continue;
    }
    const int b = own.Partner;
    Disc& da = discs_[a];
    Disc& db = discs_[b];
    Bring(da);
    Bring(db);
    const double dx = NearestImage(da.X - db.X, side_);
    const double dy = NearestImage(da.Y - db.Y, side_);
    // A pair that rounding shows as no longer approaching gets no impulse (virial 0), but
    // both are predicted afresh all the same.
    const double virial = Collide(dx, dy, da.Vx, da.Vy, db.Vx, db.Vy);
    ++da.Changes;
    ++db.Changes;
    Predict(a, b);
    Predict(b, a);
    if (virial == 0.0) continue;
    ++collisions_;
    collision.I = da.Id;
    collision.J = db.Id;
    collision.Time = origin_ + now_;
    collision.Virial = virial;
    collision.Separation = std::sqrt(dx * dx + dy * dy);
    return true;
  }
  return false;
}

void EventDiscs::Upkeep() {
  if (now_ >= RebaseAfter) Rebase();
  if (cellOrder_ > 0 || (cellOrder_ < 0 && Large())) Renumber();
  Refile(0.0);
  nextUpkeep_ = events_ + UpkeepEvery();
}

void EventDiscs::Rebase() {
  // Every time held is moved back by now_, so that the clock starts again from 0 and times
  // keep the resolution they had early in the run. The moves are exact (the difference of two
  // doubles within a factor 2 of each other is), so the discs stay where they were; a disc
  // last touched before now_ / 2 is first brought to now_. What is predicted from here on is
  // rounded at the finer resolution, which is the point.
  const double shift = now_;
  for (Disc& d : discs_) {
    if (d.T < 0.5 * shift) Bring(d);
    d.T -= shift;
  }
  for (Candidate& c : kept_) c.Time -= shift;
  origin_ += shift;
  calendarFrom_ -= shift;
  now_ = 0;
  Refile(shift);
}

namespace {

// The even bits of a Morton (Z-order) code gathered: a cell's x (or, shifted by one, y).
int Compact(uint64_t z) {
  z &= 0x5555555555555555ULL;
  z = (z | (z >> 1)) & 0x3333333333333333ULL;
  z = (z | (z >> 2)) & 0x0f0f0f0f0f0f0f0fULL;
  z = (z | (z >> 4)) & 0x00ff00ff00ff00ffULL;
  z = (z | (z >> 8)) & 0x0000ffff0000ffffULL;
  z = (z | (z >> 16)) & 0x00000000ffffffffULL;
  return static_cast<int>(z);
}

}  // namespace

void EventDiscs::Renumber() {
  // New slots in the Z order of the cells, so that the discs around one are near it in
  // memory. Nothing that decides an event depends on the slots: the calendar breaks ties by
  // the discs' own numbers, and a cell keeps the order of its discs.
  const int n = Count();
  std::vector<int32_t> map(n);
  int bits = 0;
  while ((1 << bits) < cells_) ++bits;
  const uint64_t codes = uint64_t{1} << (2 * bits);
  int32_t next = 0;
  for (uint64_t z = 0; z < codes; ++z) {
    const int cx = Compact(z), cy = Compact(z >> 1);
    if (cx >= cells_ || cy >= cells_) continue;
    for (const int32_t s : grid_[CellIndex(cx, cy)].Discs) {
      if (s < 0) break;
      map[s] = next++;
    }
  }
  for (Disc& d : discs_) {
    if (d.Partner >= 0) d.Partner = map[d.Partner];
  }
  for (Candidate& c : kept_) {
    if (c.Partner >= 0) c.Partner = map[c.Partner];
  }
  for (Cell& c : grid_) {
    for (int32_t& s : c.Discs) {
      if (s >= 0) s = map[s];
    }
  }
  calendar_.Renumber(map);
  // Moved in place along the permutation's cycles; a slot done is marked in map.
  for (int s = 0; s < n; ++s) {
    if (map[s] < 0) continue;
    Disc d = discs_[s];
    Candidate c = kept_[s];
    int to = map[s];
    map[s] = -1;
    while (to != s) {
      std::swap(d, discs_[to]);
      std::swap(c, kept_[to]);
      const int after = map[to];
      map[to] = -1;
      to = after;
    }
    discs_[s] = d;
    kept_[s] = c;
  }
  for (int s = 0; s < n; ++s) slotOf_[discs_[s].Id] = s;
}

void EventDiscs::At(const Disc& d, double& x, double& y) const {
  const double dt = now_ - d.T;
  x = d.X + d.Vx * dt;
  y = d.Y + d.Vy * dt;
}

void EventDiscs::Position(int i, double& x, double& y) const { At(discs_[slotOf_[i]], x, y); }

DiscStart EventDiscs::State() const {
  DiscStart s;
  s.Side = side_;
  s.Diameter = diameter_;
  for (int i = 0; i < Count(); ++i) {
    double x, y;
    Position(i, x, y);
    // A centre a rounding error outside the room is put back at its edge.
    if (x < 0) x += side_;
    if (x >= side_) x -= side_;
    if (y < 0) y += side_;
    if (y >= side_) y -= side_;
    s.X.push_back(x < side_ ? x : 0.0);
    s.Y.push_back(y < side_ ? y : 0.0);
    s.Vx.push_back(Vx(i));
    s.Vy.push_back(Vy(i));
  }
  return s;
}

// The sums run in the discs' own order, whatever their slots, so they round alike.

double EventDiscs::KineticEnergy() const {
  double sum = 0;
  for (int i = 0; i < Count(); ++i) sum += 0.5 * (Vx(i) * Vx(i) + Vy(i) * Vy(i));
  return sum;
}

void EventDiscs::Momentum(double& px, double& py) const {
  px = 0;
  py = 0;
  for (int i = 0; i < Count(); ++i) {
    px += Vx(i);
    py += Vy(i);
  }
}

double EventDiscs::SmallestSeparation() const {
  double smallest = Never;
  for (int i = 0; i < Count(); ++i) {
    const Disc& d = discs_[i];
    double xi, yi;
    At(d, xi, yi);
    Neighbours around;
    const bool shifted = Gather(i, around);
    for (int j = 0; j < around.Count; ++j) {
      // Each pair once, seen from the disc of the lower number (so it rounds alike whatever
      // the slots).
      const Disc& o = discs_[around.Disc[j]];
      if (o.Id <= d.Id) continue;
      double xk, yk;
      At(o, xk, yk);
      if (shifted) {
        xk += around.Sx[j];
        yk += around.Sy[j];
      }
      const double dx = xi - xk, dy = yi - yk;
      const double r = std::sqrt(dx * dx + dy * dy);
      if (r < smallest) smallest = r;
    }
  }
  return smallest;
}
