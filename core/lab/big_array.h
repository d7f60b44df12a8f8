// Storage for the exact engine's large arrays (its discs, cells and calendar).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

/// An allocator for arrays that are read at random all over: one of 2 MB or more is laid
/// in 2 MB pages where the system offers them (Linux, transparent huge pages on request).
/// With 4 KB pages nearly every access to the discs of a large room also misses the
/// processor's cache of page translations, and the page walk costs about as much again as
/// the access itself (a random walk over 256 MB: 295 ns a step with 4 KB pages, 175 ns with
/// 2 MB ones, on our machine under KVM). Smaller arrays are allocated as usual.
template <class T>
struct BigArrayAllocator {
  using value_type = T;
  static constexpr size_t Huge = size_t{2} << 20;  // [bytes]

  BigArrayAllocator() = default;
  template <class U>
  BigArrayAllocator(const BigArrayAllocator<U>&) {}

  T* allocate(size_t n) {
    // No larger than an object can be (PTRDIFF_MAX bytes), rounded up to whole pages.
    if (n > (static_cast<size_t>(PTRDIFF_MAX) - Huge) / sizeof(T)) throw std::bad_alloc();
    const size_t bytes = n * sizeof(T);
    if (bytes < Huge) return static_cast<T*>(::operator new(bytes, std::align_val_t{alignof(T)}));
    const size_t rounded = (bytes + Huge - 1) / Huge * Huge;
    void* p = std::aligned_alloc(Huge, rounded);
    if (p == nullptr) throw std::bad_alloc();
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    madvise(p, rounded, MADV_HUGEPAGE);  // a request; without it the pages are small ones
#endif
    return static_cast<T*>(p);
  }

  void deallocate(T* p, size_t n) {
    if (n * sizeof(T) < Huge) {
      ::operator delete(p, std::align_val_t{alignof(T)});
    } else {
      std::free(p);
    }
  }

  friend bool operator==(const BigArrayAllocator&, const BigArrayAllocator&) { return true; }
};

/// A vector in BigArrayAllocator's memory.
template <class T>
using BigArray = std::vector<T, BigArrayAllocator<T>>;
