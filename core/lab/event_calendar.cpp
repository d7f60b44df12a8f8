#include "core/lab/event_calendar.h"

void EventCalendar::Start(double width, size_t buckets, double from) {
  size_t size = 16;
  while (size < buckets) size *= 2;
  mask_ = size - 1;
  heads_.assign(size, None);
  from_ = from;
  perWidth_ = 1.0 / width;
  current_ = 0;
  turnEnd_ = static_cast<int64_t>(size);
  far_ = None;
  pending_ = None;
  inRing_ = inFar_ = 0;
  pool_.clear();
  next_.clear();
  free_.clear();
  window_.clear();
  taken_ = 0;
}

int32_t EventCalendar::NewEntry(double time, int32_t slot, int32_t key) {
  int32_t e;
  if (!free_.empty()) {
    e = free_.back();
    free_.pop_back();
  } else {
    e = static_cast<int32_t>(pool_.size());
    pool_.push_back({});
    next_.push_back(None);
  }
  pool_[e] = {time, key, slot};
  return e;
}

void EventCalendar::Link(int32_t entry, int64_t bucket) {
  if (bucket >= turnEnd_) {
    next_[entry] = far_;
    far_ = entry;
    ++inFar_;
  } else {
    int32_t& head = heads_[static_cast<size_t>(bucket) & mask_];
    next_[entry] = head;
    head = entry;
    ++inRing_;
  }
}

int32_t EventCalendar::Add(double time, int32_t slot, int32_t key) {
  Settle();
  const int32_t e = NewEntry(time, slot, key);
  const int64_t bucket = Bucket(time);
  if (bucket <= current_) {
    Push({time, key, e});
  } else {
    if (bucket < turnEnd_) __builtin_prefetch(&heads_[static_cast<size_t>(bucket) & mask_]);
    pending_ = e;
    pendingBucket_ = bucket;
  }
  return e;
}

void EventCalendar::Push(const Item& item) {
  // Insertion from the back (the earliest end): the window holds a few buckets' entries.
  size_t hole = window_.size();
  window_.push_back(item);
  Item* w = window_.data();
  while (hole > 0 && Before(w[hole - 1], item)) {
    w[hole] = w[hole - 1];
    --hole;
  }
  w[hole] = item;
}

void EventCalendar::Turn(int64_t start) {
  // The ring now covers buckets start ... start + size - 1; the far entries of those are
  // filed in it, the others wait for the next turn.
  current_ = start - 1;
  turnEnd_ = start + static_cast<int64_t>(mask_ + 1);
  int32_t e = far_;
  far_ = None;
  inFar_ = 0;
  while (e != None) {
    const int32_t next = next_[e];
    if (pool_[e].Slot == Dead) {
      free_.push_back(e);
    } else {
      Link(e, Bucket(pool_[e].Time));
    }
    e = next;
  }
}

bool EventCalendar::LoadBucket() {
  Settle();
  if (inRing_ == 0) {
    if (inFar_ == 0) return false;
    // Nothing left in this turn: the next one starts at the earliest far entry.
    int64_t earliest = int64_t{1} << 62;
    for (int32_t e = far_; e != None; e = next_[e]) {
      if (pool_[e].Slot != Dead) earliest = std::min(earliest, Bucket(pool_[e].Time));
    }
    Turn(std::max(earliest, turnEnd_));
  }
  ++current_;
  if (current_ == turnEnd_) {
    Turn(current_);
    ++current_;
  }
  int32_t& head = heads_[static_cast<size_t>(current_) & mask_];
  // The bucket's list first, each entry asked for as it is found, then the entries: their
  // cache misses overlap instead of following one another.
  constexpr int Batch = 16;
  int32_t found[Batch];
  int32_t e = head;
  head = None;
  while (e != None) {
    int count = 0;
    for (; e != None && count < Batch; e = next_[e]) {
      __builtin_prefetch(&pool_[e]);
      found[count++] = e;
    }
    inRing_ -= count;
    for (int k = 0; k < count; ++k) {
      const Entry& entry = pool_[found[k]];
      if (entry.Slot == Dead) {
        free_.push_back(found[k]);
      } else {
        Push({entry.Time, entry.Key, found[k]});
      }
    }
  }
  return true;
}

bool EventCalendar::Advance() {
  while (window_.empty()) {
    if (!LoadBucket()) return false;
  }
  return true;
}

bool EventCalendar::Peek(Due& due) {
  for (;;) {
    while (!window_.empty()) {
      const Item& first = window_.back();
      const int32_t slot = pool_[first.Entry].Slot;
      if (slot != Dead) {
        due = {first.Time, slot, first.Entry};
        // The next few are known ahead while this one is done (a later bucket holds only
        // later times, so loading it early changes no order).
        while (window_.size() < ahead_ && inRing_ > 0) LoadBucket();
        return true;
      }
      Free(first.Entry);
      PopWindow();
    }
    if (!Advance()) return false;
  }
}

void EventCalendar::Take() {
  Free(window_.back().Entry);
  PopWindow();
  ++taken_;
}

void EventCalendar::Renumber(const std::vector<int32_t>& map) {
  for (Entry& e : pool_) {
    if (e.Slot != Dead) e.Slot = map[e.Slot];
  }
}

size_t EventCalendar::Bytes() const {
  return heads_.capacity() * sizeof(int32_t) + pool_.capacity() * sizeof(Entry) +
         next_.capacity() * sizeof(int32_t) + free_.capacity() * sizeof(int32_t) +
         window_.capacity() * sizeof(Item);
}
