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
// - Each disc has one event of its own waiting in a binary heap: its earliest collision
//   with a neighbour or, if that comes first, its cell exit. The heap holds one entry per
//   disc and knows where, so a new prediction moves the disc's entry. Each disc counts the
//   changes of its velocity, and an event remembers its partner's count: a collision whose
//   partner has changed course since it was predicted is dropped when it comes up, and the
//   disc looks around afresh instead (lazy invalidation by the collision counters).
// - Each disc keeps its position at the time it was last touched; its position at any later
//   time is worked out when needed.
// Only +, -, *, / and sqrt (all correctly rounded) decide events, and the heap is ordered by
// time alone in an order that the run itself fixes, so a run is the same bit for bit on
// every machine and build.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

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

  /// Takes the discs of `start` at time 0. Every centre must lie in [0, L) and no two discs
  /// may overlap; throws std::invalid_argument if L is below SmallestSide(d) or above
  /// LargestSide(d).
  explicit EventDiscs(const DiscStart& start);

  /// Performs events up to and including the next collision and reports it, if it comes no
  /// later than `until`. Returns false, with every event up to `until` done, otherwise; with
  /// the default, only if no disc moves at all.
  bool NextCollision(DiscCollision& collision,
                     double until = std::numeric_limits<double>::infinity());

  int Count() const { return static_cast<int>(discs_.size()); }  ///< number of discs
  double Side() const { return side_; }                       ///< L [length]
  double Diameter() const { return diameter_; }               ///< d [length]
  double Time() const { return now_; }                        ///< time of the last event [time]
  int CellsPerSide() const { return cells_; }                 ///< M

  /// Centre of disc i at Time(), inside [0, L] up to rounding [length].
  void Position(int i, double& x, double& y) const;
  double Vx(int i) const { return discs_[i].Vx; }  ///< [length/time]
  double Vy(int i) const { return discs_[i].Vy; }  ///< [length/time]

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
  /// Entries in the calendar: one per disc.
  size_t CalendarSize() const { return heap_.size(); }

 private:
  static constexpr int32_t CrossX = -1;  // Disc::Partner of a cell exit along x
  static constexpr int32_t CrossY = -2;  // ... along y

  // One disc, kept together and aligned so that a neighbour costs one cache line. The kind
  // and partner of the disc's own event live here; its calendar entry only says when.
  struct alignas(64) Disc {
    double X, Y;      // centre at time T [length]
    double Vx, Vy;    // [length/time]
    double T;         // time at which X, Y hold [time]
    uint32_t Changes; // velocity changes so far
    int32_t Partner;  // partner of the disc's own event, or CrossX / CrossY for a cell exit
    uint32_t PartnerChanges;  // the partner's velocity changes when the event was predicted
    int Cx, Cy;       // cell
  };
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
  // A calendar entry: when disc A's own event is due.
  struct Event {
    double Time;  // when [time]; infinity: never
    int32_t A;    // disc
  };

  // Order of the calendar: by time alone. Entries of equal time come out in an order fixed
  // by the sequence of pushes and pops, which the run itself fixes, so it is the same in
  // every build.
  static bool Earlier(const Event& a, const Event& b);
  void Place(size_t hole, const Event& e);     // heap_[hole] := e, and where_ told
  void SiftUp(size_t hole, const Event& e);    // puts e at hole or above
  void SiftDown(size_t hole, const Event& e);  // puts e at hole or below
  void Reschedule(const Event& e);             // disc e.A's entry gets time e.Time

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
  int Wrap(int c) const { return c < 0 ? c + cells_ : (c >= cells_ ? c - cells_ : c); }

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
  double now_ = 0;
  std::vector<Disc> discs_;
  std::vector<Candidate> kept_;  // per disc: the collision set aside for its cell exit
  std::vector<Cell> grid_;  // the cells, row by row
  std::vector<Event> heap_;     // one entry per disc
  std::vector<int32_t> where_;  // per disc: the index of its entry in heap_
  int64_t collisions_ = 0, events_ = 0;
};
