/*
 * Checks the counting allocator. New blocks read as zero. A grown block keeps its old bytes and
 * zeroes the added ones. The live count returns to where it started once blocks are freed. The
 * fault switch fails only the chosen attempt. A block whose realloc failed stays owned and
 * unchanged.
 */
#include "host/alloc.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Alloc, BlocksAreZeroedAndCounted) {
  const int64_t base = host::memLiveCount();
  auto* p = static_cast<unsigned char*>(host::memAlloc(64));
  ASSERT_NE(p, nullptr);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(p[i], 0);
  EXPECT_EQ(host::memLiveCount(), base + 1);
  std::memset(p, 0xAB, 64);
  p = static_cast<unsigned char*>(host::memRealloc(p, 128));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p[63], 0xAB);
  for (int i = 64; i < 128; ++i) EXPECT_EQ(p[i], 0) << i;
  host::memFree(p);
  host::memFree(nullptr);
  EXPECT_EQ(host::memLiveCount(), base);
}

TEST(Alloc, FaultSwitchFailsExactlyTheNthAllocation) {
  // With 3, two attempts succeed, the third returns null and the counter reaches 0, which turns
  // the switch off, so d succeeds without a reset.
  host::memFailAt(3);
  void* a = host::memAlloc(8);
  void* b = host::memAlloc(8);
  void* c = host::memAlloc(8);
  void* d = host::memAlloc(8);
  EXPECT_NE(a, nullptr);
  EXPECT_NE(b, nullptr);
  EXPECT_EQ(c, nullptr);
  EXPECT_NE(d, nullptr);
  host::memFree(a);
  host::memFree(b);
  host::memFree(d);
}

TEST(Alloc, FailedReallocLeavesTheBlockOwnedAndIntact) {
  auto* p = static_cast<char*>(host::memAlloc(4));
  ASSERT_NE(p, nullptr);
  std::memcpy(p, "abc", 4);
  host::memFailAt(1);
  EXPECT_EQ(host::memRealloc(p, 1000), nullptr);
  EXPECT_STREQ(p, "abc");
  host::memFree(p);
  host::memFailAt(0);
}

}  // namespace
