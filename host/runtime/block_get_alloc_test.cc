// The multi-field get of a record's few fields allocates nothing: its work
// copy is on the stack (operator new is counted while a test asks for it);
// a get larger than that copy still answers, and an error still leaves the
// caller's area as it was.
#include <vector>

#include "runtime_testing.h"
#include "tests/support/alloc_count.h"

namespace host {
namespace {

using BlockGetAllocTest = RuntimeTest;

TEST_F(BlockGetAllocTest, SmallGetsAllocateNothingLargeOnesStillAnswer) {
  RvHandle rvh = 0;
  ViewHandle view = 0;
  ASSERT_EQ(viewOpenById(session_, kRawId, 1, 0, nullptr, 0, &rvh, &view), 0);
  const int32_t fields[3] = {1, 2, 3};
  const uint16_t sizes4[3] = {4, 4, 4};
  const int32_t in[3] = {11, 22, 33};
  ASSERT_EQ(viewBlockPut(rvh, view, 3, fields, sizes4, in, false), 0);

  // A record's worth: fields 1, 2, 3 over and over, 300 bytes.
  struct Case {
    size_t count;
    long allocations;  // at most
  };
  for (const Case& k : {Case{75, 0}, Case{1000, 1}}) {  // 300 bytes; 4,000 bytes
    SCOPED_TRACE(k.count);
    std::vector<int32_t> f(k.count), out(k.count, -1);
    std::vector<uint16_t> sizes(k.count, 4);
    for (size_t i = 0; i < k.count; ++i) f[i] = fields[i % 3];
    Status st = -1;
    const long allocations = klvtest::allocationsOf([&] {
      for (int round = 0; round < 10; ++round)
        st = viewBlockGet(rvh, view, static_cast<int32_t>(k.count), f.data(), sizes.data(),
                          out.data());
    });
    EXPECT_EQ(st, 0);
    EXPECT_LE(allocations, 10 * k.allocations);
    for (size_t i = 0; i < k.count; ++i) ASSERT_EQ(out[i], in[i % 3]) << i;

    // An error leaves the caller's area as it was, the large copy's too.
    f.back() = 99;
    std::vector<int32_t> keep(k.count, -1);
    EXPECT_EQ(
        viewBlockGet(rvh, view, static_cast<int32_t>(k.count), f.data(), sizes.data(), keep.data()),
        VIEW_BAD_FIELD);
    for (size_t i = 0; i < k.count; ++i) ASSERT_EQ(keep[i], -1) << i;
  }
  EXPECT_EQ(viewClose(rvh, view), 0);
}

}  // namespace
}  // namespace host
