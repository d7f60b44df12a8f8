// The exact engine's calendar of future events (EventDiscs holds one).
//
// A calendar queue: time is cut into buckets of a fixed width, a ring of them covers the near
// future, and each bucket is a list of entries in no order; only the bucket whose time has
// come (and, if asked, the next few) is sorted, into a short ordered array (the window), so
// that the next events can be known a few ahead (for fetching their memory early). An event
// is filed in O(1) and taken in O(1) on average, and the memory it touches is the bucket's
// head and its own entry, where a heap of a million entries misses the cache at every one of
// its twenty levels. Events later than the ring wait in a far list that is looked at once
// per turn of the ring.
//
// The order is exact whatever the width: an earlier bucket holds only earlier times (the
// bucket number floor(t / width) never decreases with t), and the window orders by time,
// then by a key the caller gives (the disc's own number), so the width and the ring's size
// change the speed, never the order. Entries are cancelled lazily: a cancelled entry stays
// where it is, marked, and is dropped when its bucket is emptied.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/lab/big_array.h"

class EventCalendar {
 public:
  /// The earliest live entry.
  struct Due {
    double Time = 0;   ///< when [time]
    int32_t Slot = -1;  ///< whose event (the caller's index)
    int32_t Entry = -1;  ///< the entry, for Cancel or Take
  };

  /// Empties the calendar and sets the bucket width [time] (> 0) and the ring's size (rounded
  /// up to a power of two); the buckets start at time `from`.
  void Start(double width, size_t buckets, double from);

  /// Files an event of `slot` at `time` (finite, >= the time of the last entry taken) with
  /// the tie key `key`; returns its entry.
  int32_t Add(double time, int32_t slot, int32_t key);

  /// Marks an entry dead; it is dropped unread when it comes up.
  void Cancel(int32_t entry) { pool_[entry].Slot = Dead; }

  /// The earliest live entry (earliest time, then smallest key), or false if none is left.
  /// Not const: it empties the buckets it passes.
  bool Peek(Due& due);

  /// Removes the entry Peek returned (its entry number may then be reused).
  void Take();

  /// Calls `visit(time, slot, key)` for every live entry, in no particular order.
  template <class Visit>
  void ForEach(Visit visit) const;

  /// The slots of the up to `most` earliest entries, in order (a cancelled one as -1), as far
  /// as the window knows them (for fetching ahead: events filed later may come between);
  /// returns how many.
  int Following(int32_t* slots, int most) const {
    const int known = static_cast<int>(window_.size());
    const int count = known < most ? known : most;
    for (int k = 0; k < count; ++k) slots[k] = pool_[window_[known - 1 - k].Entry].Slot;
    return count;
  }

  /// How many of the earliest entries the window is to know ahead (at least 1; 1 by
  /// default), for Following.
  void KnowAhead(size_t entries) { ahead_ = entries > 0 ? entries : 1; }

  /// Renames the slots of every live entry: slot s becomes map[s].
  void Renumber(const std::vector<int32_t>& map);

  /// Live entries taken since Start.
  int64_t Taken() const { return taken_; }

  /// Bytes held by the calendar.
  size_t Bytes() const;

 private:
  static constexpr int32_t Dead = -1;  // Entry::Slot of a cancelled or free entry
  static constexpr int32_t None = -1;  // end of a list
  struct Entry {
    double Time;   // [time]
    int32_t Key;   // the tie key
    int32_t Slot;  // the caller's index, or Dead
  };
  // A window entry: what the order needs, beside the entry's number.
  struct Item {
    double Time;
    int32_t Key;
    int32_t Entry;
  };
  static bool Before(const Item& a, const Item& b) {
    return a.Time < b.Time || (a.Time == b.Time && a.Key < b.Key);
  }
  // Bucket number of a time; never decreasing in t, capped so that it fits.
  int64_t Bucket(double t) const {
    const double b = (t - from_) * perWidth_;
    return b < 0x1p62 ? static_cast<int64_t>(b) : int64_t{1} << 62;
  }
  int32_t NewEntry(double time, int32_t slot, int32_t key);
  void Free(int32_t entry) {
    pool_[entry].Slot = Dead;
    free_.push_back(entry);
  }
  void Push(const Item& item);  // into the window, in order
  void PopWindow() { window_.pop_back(); }  // drops the window's first item
  bool LoadBucket();            // the next bucket into the window; false if no entry is left
  bool Advance();               // fills the window from the next non-empty bucket
  void Turn(int64_t start);     // the ring's next turn from bucket `start`; the far list re-filed
  void Link(int32_t entry, int64_t bucket);
  // Links the entry Add left pending, if any.
  void Settle() {
    if (pending_ != None) Link(pending_, pendingBucket_);
    pending_ = None;
  }
  double from_ = 0, perWidth_ = 1;
  size_t mask_ = 0;               // ring size - 1
  int64_t current_ = 0;           // the bucket whose entries are in the window
  int64_t turnEnd_ = 0;           // first bucket beyond this turn of the ring
  BigArray<int32_t> heads_;       // per ring bucket: its first entry, or None
  int32_t far_ = None;            // entries beyond this turn of the ring
  // The entry last filed beyond the window, not yet linked into its bucket: Add asks for the
  // bucket's head and links it at the next Add (or before a bucket is loaded), so that the
  // head's cache miss overlaps the work in between.
  int32_t pending_ = None;
  int64_t pendingBucket_ = 0;
  int64_t inRing_ = 0, inFar_ = 0;  // entries linked there (dead ones included)
  BigArray<Entry> pool_;
  // Per entry: the next entry of its bucket or of the far list. Apart from the entries, so
  // that a bucket's list is walked in an array a sixth of their size, which the cache holds
  // far better, while the entries themselves are asked for all at once.
  BigArray<int32_t> next_;
  std::vector<int32_t> free_;     // entries free for reuse
  // The entries of the buckets up to current_, latest first, so that the earliest is at the
  // back and the few after it are known (see Following). At least ahead_ of them are held
  // while the ring has entries.
  std::vector<Item> window_;
  size_t ahead_ = 1;
  int64_t taken_ = 0;
};

template <class Visit>
void EventCalendar::ForEach(Visit visit) const {
  for (size_t e = 0; e < pool_.size(); ++e) {
    if (pool_[e].Slot != Dead) visit(pool_[e].Time, pool_[e].Slot, pool_[e].Key);
  }
}
