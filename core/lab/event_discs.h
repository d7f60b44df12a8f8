// The lab's exact model: equal hard discs in a periodic square room, moved from collision to
// collision. It keeps its own state (it never touches SimState) and knows nothing of the
// screen, so the lab program, the tests and the benchmarks drive it alike.
//
// How it stays exact and fast:
// - A pair's collision time is the earlier root of |r + v t| = d, taken only when the pair
//   is approaching (r.v < 0) and the root is real (ContactTime, core/lab/internal/disc_pair.h).
// - The room is cut into M x M cells a little wider than a diameter, so discs that can touch
//   lie in neighbouring cells, and the cell offsets say which periodic image of a neighbour
//   is the near one. A disc's exit from its cell is an event of its own; at it the disc
//   looks at the row or column of cells that has just become its neighbour. So a collision
//   is never missed, at any density: discs in contact are less than a cell apart, so their
//   cells are neighbours through the image they touch through; whether two discs are
//   neighbours, and through which image, changes only when one of them changes cell, and
//   that one then looks at the row or column it now faces.
// - Each disc has one event of its own waiting in the calendar (core/lab/event_calendar.h,
//   a calendar queue: unsorted time buckets, only the current one ordered): its earliest
//   collision with a neighbour or, if that comes first, its cell exit. A new prediction
//   cancels the disc's entry and files a new one. Each disc counts the changes of its
//   velocity, and an event remembers its partner's count: a collision whose partner has
//   changed course since it was predicted is dropped when it comes up, and the disc looks
//   around afresh instead (lazy invalidation by the collision counters).
// - Each disc keeps its position at the time it was last touched; its position at any later
//   time is worked out when needed.
// - Now and then the discs are stored anew in the order of their cells (so that neighbours
//   are near in memory; the discs keep their numbers outside), the calendar's bucket width
//   is set from the rate of events, and, once the clock has passed RebaseAfter, every time
//   held is moved back so that the clock starts from 0 again.
// Only +, -, *, / and sqrt (all correctly rounded) decide events, and the calendar is ordered
// by time, then by disc number, so a run is the same bit for bit on every machine and build,
// and with or without the renumbering.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/lab/big_array.h"
#include "core/lab/engine_state.h"
#include "core/lab/event_calendar.h"

/// Positions and velocities of discs in a periodic square room, 0-based by disc number (the
/// lab's own numbering, not the classroom record's). Unit mass.
struct DiscStart {
  double Side = 0;      ///< side L of the room [length]
  double Diameter = 1;  ///< diameter d of every disc [length]
  std::vector<double> X, Y;    ///< centres, each in [0, L) [length]
  std::vector<double> Vx, Vy;  ///< velocities [length/time]
};

/// Room side for n discs of diameter d at packing fraction eta = n pi d^2 / (4 L^2).
double SideForPacking(int n, double diameter, double eta);

/// Packing fraction of n discs of diameter d in a room of side L.
double PackingFraction(int n, double diameter, double side);

/// Largest packing fraction at which n discs still fit on the square lattice the start uses
/// (ceil(sqrt n) sites a row) without touching; the start also stops at 0.75.
double LatticePackingLimit(int n);

/// Square-lattice start at packing fraction eta (0 < eta <= 0.75, below LatticePackingLimit)
/// for n discs of diameter d: rows of ceil(sqrt n) sites filled from the bottom; velocity
/// components drawn uniformly from the seeded generator, the mean removed (zero total
/// momentum) and scaled so that the kinetic energy is n kT with kT = 1. The room must be at
/// least EventDiscs::SmallestSide(d) and at most EventDiscs::LargestSide(d) wide. Returns
/// false, leaving `start` untouched, when these do not hold.
bool LatticeStart(int n, double eta, double diameter, uint64_t seed, DiscStart& start);

/// One collision as performed.
struct DiscCollision {
  int I = -1, J = -1;     ///< the two discs (0-based)
  double Time = 0;        ///< when it happened [time]
  double Virial = 0;      ///< r_ij . dv_i with r_ij = r_i - r_j at contact: d |dv_i| [length^2/time]
  double Separation = 0;  ///< |r_ij| at the moment of the impulse [length]
};

/// The exact event-driven engine.
class EventDiscs {
 public:
  /// Smallest room side the engine takes for discs of diameter d: MinCellsPerSide cells of a
  /// little more than d, so that the 3 x 3 cells around a disc are nine different cells
  /// [length]. With three across, the row or column that becomes a neighbour when a disc
  /// enters a cell is the one it has just left behind, now on its other side: the same cells,
  /// but seen through the image one room width over, so the disc looks at it like any other
  /// new row or column (see EnterCell).
  static double SmallestSide(double diameter);
  static constexpr int MinCellsPerSide = 3;
  /// Largest room side the engine takes for discs of diameter d: MostCellsPerSide cells of
  /// a diameter, whose grid alone takes 64 MB [length].
  static double LargestSide(double diameter);
  static constexpr int MostCellsPerSide = 2048;
  /// Cells are this much (relatively) wider than a diameter, so that the rounding of lazily
  /// computed positions (far below this) can never hide a pair in a non-neighbouring cell.
  static constexpr double CellMargin = 1e-9;

  /// Takes the discs of `start` at time 0. Every centre must lie in [0, L) and no two discs
  /// may overlap; throws std::invalid_argument if L is below SmallestSide(d) or above
  /// LargestSide(d).
  explicit EventDiscs(const DiscStart& start);

  /// Takes up a run where Save left it (core/lab/engine_state.cpp): the same events follow,
  /// bit for bit. Throws std::invalid_argument for a state no engine could have been in
  /// (room, cells, slots, partners or places out of range or inconsistent).
  explicit EventDiscs(const EngineState& saved);
  /// Everything the further run depends on (core/lab/engine_state.h).
  EngineState Save() const;

  /// Performs events up to and including the next collision and reports it, if it comes no
  /// later than `until`. Returns false, with every event up to `until` done, otherwise. With
  /// the default (no limit) it returns false if no disc moves at all, or if no collision
  /// comes within as many events as every disc needs to cross the room QuietCrossings times
  /// (a room in which every path misses or only grazes the others would cross cells for
  /// ever); a further call goes on from there.
  bool NextCollision(DiscCollision& collision,
                     double until = std::numeric_limits<double>::infinity());
  static constexpr int QuietCrossings = 16;

  /// Whether the discs are stored anew in the order of their cells now and then, which keeps
  /// neighbours near in memory; the default in a room of more than LargeRoom discs (a smaller
  /// one stays in the processor's cache whatever the order). A run is the same bit for bit
  /// either way; for tests and benchmarks.
  void KeepCellOrder(bool on) { cellOrder_ = on ? 1 : 0; }
  /// From this many discs on, the engine stores them in cell order and fetches the next
  /// events' memory ahead: below, discs and cells stay in the processor's own cache, and the
  /// work would only cost time.
  static constexpr int LargeRoom = 16384;

  /// Once the clock has run this long since it last started from 0, every time the engine
  /// holds is moved back and the clock starts from 0 again, so that times keep the
  /// resolution they have early in a run [time]. Runs shorter than this are as they were
  /// before there was a rebasing.
  static constexpr double RebaseAfter = 8192;

  int Count() const { return static_cast<int>(discs_.size()); }  ///< number of discs
  double Side() const { return side_; }                       ///< L [length]
  double Diameter() const { return diameter_; }               ///< d [length]
  double Time() const { return origin_ + now_; }              ///< time of the last event [time]
  int CellsPerSide() const { return cells_; }                 ///< M

  /// Centre of disc i at Time(), inside [0, L] up to rounding [length].
  void Position(int i, double& x, double& y) const;
  double Vx(int i) const { return discs_[slotOf_[i]].Vx; }  ///< of disc i [length/time]
  double Vy(int i) const { return discs_[slotOf_[i]].Vy; }  ///< of disc i [length/time]

  /// The discs as they are at Time(), centres brought into [0, L): a start for another run
  /// (or the other engine) from here.
  DiscStart State() const;

  /// Sum of v^2/2 over the discs [energy].
  double KineticEnergy() const;
  /// Total momentum [momentum].
  void Momentum(double& px, double& py) const;
  /// Smallest centre distance at Time() over the pairs in neighbouring cells, through the
  /// image the cells name [length]: the smallest of all pairs whenever one is closer than a
  /// cell width, infinity if no two discs are neighbours. A value below d means a collision
  /// was missed.
  double SmallestSeparation() const;

  /// Collisions performed so far.
  int64_t Collisions() const { return collisions_; }
  /// Events taken from the calendar so far: collisions, cell exits and dropped ones.
  int64_t EventsProcessed() const { return events_; }

 private:
  static constexpr int32_t CrossX = -1;  // Disc::Partner of a cell exit along x
  static constexpr int32_t CrossY = -2;  // ... along y

  // One disc, kept together and aligned so that a neighbour costs one cache line. The kind
  // and partner of the disc's own event live here; its calendar entry only says when. The
  // engine works with slots (the index in discs_), which the renumbering changes; Id is the
  // disc's number outside.
  struct alignas(64) Disc {
    double X, Y;      // centre at time T [length]
    double Vx, Vy;    // [length/time]
    double T;         // time at which X, Y hold [time]
    uint32_t Changes; // velocity changes so far
    int32_t Partner;  // slot of the partner of the disc's own event, or CrossX / CrossY for a cell exit
    uint32_t PartnerChanges;  // the partner's velocity changes when the event was predicted
    int16_t Cx, Cy;   // cell (MostCellsPerSide fits)
    int32_t Id;       // the disc's number
    int32_t Entry;    // its live calendar entry, or -1: none
  };
  static_assert(sizeof(Disc) == 64, "one disc, one cache line");
  // A cell is a little wider than a diameter and less than sqrt(2) diameters, so it holds at
  // most four centres of discs that do not overlap.
  static constexpr int CellCapacity = 4;
  struct Cell {
    int32_t Discs[CellCapacity];  // the discs in the cell first, then -1
  };
  // A predicted collision of one disc.
  struct Candidate {
    double Time = std::numeric_limits<double>::infinity();  // when [time]
    int Partner = -1;                                        // the other disc, or -1: none
    uint32_t Changes = 0;  // the partner's velocity changes when predicted
  };
  void Reschedule(int i, double time);  // disc i's own event is due at `time` (infinity: never)
  size_t CalendarBuckets() const;       // the calendar ring's size
  bool Large() const { return Count() >= LargeRoom; }
  int64_t UpkeepEvery() const;          // events between two upkeeps
  void Upkeep();                        // rebase if due, renumber, calendar width anew
  // Cache hints for the next events' discs and cells. Always inlined: a call of a function
  // whose only effect is hints is dropped by the optimizer as doing nothing.
  [[gnu::always_inline]] inline void FetchAhead() const;
  void Rebase();                        // every time moved back by now_; now_ := 0
  void Renumber();                      // slots in the cells' Z order
  void Refile(double shift);            // the calendar anew, its times moved back by shift
  void At(const Disc& d, double& x, double& y) const;  // centre of d at now_

  void Bring(Disc& d) const;  // moves the stored position of d to now_
  // From now_ until i and the image of k shifted by (sx, sy) touch, or infinity.
  double PairTime(const Disc& i, const Disc& k, double sx, double sy) const;
  // Candidate := (when, k) if that is earlier.
  void Take(double when, int k, Candidate& best) const;
  // Candidate := the collision with disc k (image shift sx, sy) if it is earlier.
  void Consider(const Disc& d, int k, double sx, double sy, Candidate& best) const;
  // Puts disc i's next event in the calendar: its earliest collision with a neighbour (not
  // `exclude`) or, if that comes later, its exit from its cell.
  void Predict(int i, int exclude);
  // The earlier of `best` and disc i's cell exit becomes its own event.
  void Schedule(int i, const Candidate& best);
  double ExitTime(const Disc& d, int axis) const;  // from now_ until d leaves its cell
  void EnterCell(int i, int axis);
  void Unlink(int i);
  void Link(int i);
  int CellIndex(int cx, int cy) const { return cy * cells_ + cx; }

  // The discs k (i itself included) in the 3 x 3 cells around disc i's cell and, next to a
  // joined edge, the shift (sx, sy) that takes each k to its image next to i: the cell
  // offsets say which image that is, so no distance needs testing. Gathered without a
  // branch per cell (how many discs a cell holds is unpredictable), so the caller loops once
  // over a short list. Returns whether the shifts were filled in (else all are 0).
  struct Neighbours {
    int Count = 0;
    int32_t Disc[9 * CellCapacity];
    double Sx[9 * CellCapacity], Sy[9 * CellCapacity];
  };
  bool Gather(int i, Neighbours& around) const;

  double side_ = 0, diameter_ = 0, diameterSq_ = 0, cellWidth_ = 0;
  int cells_ = 1;
  double now_ = 0;      // time of the last event, since origin_ [time]
  double origin_ = 0;   // what the clock was moved back by so far [time]
  BigArray<Disc> discs_;  // by slot
  BigArray<int32_t> slotOf_;  // per disc number: its slot
  BigArray<Candidate> kept_;  // per disc: the collision set aside for its cell exit
  BigArray<Cell> grid_;  // the cells, row by row
  EventCalendar calendar_;
  double calendarFrom_ = 0;     // now_ when the calendar was last started [time]
  int64_t nextUpkeep_ = 0;      // events_ at which the next upkeep is due
  int cellOrder_ = -1;  // 1 or 0 as KeepCellOrder said; -1: as Large()
  int64_t collisions_ = 0, events_ = 0;
};
