// The exact engine's large arrays: what they hold survives their growth across the size at
// which they move to 2 MB pages, and each lies on the boundary its pages or its type need.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/lab/big_array.h"

namespace {

struct alignas(64) Line {
  int64_t Value[8];
};

TEST(BigArray, KeepsItsContentsAcrossTheHugePageSizeAndAlignsThem) {
  BigArray<int32_t> numbers;
  BigArray<Line> lines;
  constexpr int32_t Most = 3 << 20;  // 12 MB of numbers
  for (int32_t k = 0; k < Most; ++k) {
    numbers.push_back(k * 7);
    if (k < (1 << 16)) lines.push_back(Line{{k, -k, 0, 0, 0, 0, 0, k}});
    if (k == 1000 || k == (1 << 15) || k == Most - 1) {
      // Small ones on their type's boundary, large ones (2 MB and more) on a page's.
      const size_t bytes = numbers.capacity() * sizeof(int32_t);
      const uintptr_t at = reinterpret_cast<uintptr_t>(numbers.data());
      EXPECT_EQ(at % (bytes >= BigArrayAllocator<int32_t>::Huge ? BigArrayAllocator<int32_t>::Huge : alignof(int32_t)), 0u) << k;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(lines.data()) % 64, 0u) << k;
    }
  }
  bool same = true;
  for (int32_t k = 0; k < Most; ++k) same = same && numbers[k] == k * 7;
  for (int32_t k = 0; k < (1 << 16); ++k) same = same && lines[k].Value[0] == k && lines[k].Value[1] == -k && lines[k].Value[7] == k;
  EXPECT_TRUE(same);
  numbers.resize(10);  // and back below the size, then freed
  numbers.shrink_to_fit();
  EXPECT_EQ(numbers[9], 63);
}

}  // namespace
