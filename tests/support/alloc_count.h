// Counting the operator-new calls a piece of code makes, for the tests that
// show a path allocates nothing per record. The header replaces the
// program's global operator new and delete: include it in exactly one file
// of a test program.
#ifndef KLV_TESTS_SUPPORT_ALLOC_COUNT_H
#define KLV_TESTS_SUPPORT_ALLOC_COUNT_H

#include <atomic>
#include <cstdlib>
#include <new>

namespace klvtest {

inline std::atomic<bool> gCountingAllocations{false};
inline std::atomic<long> gAllocations{0};

// The operator-new calls made by `f`.
template <typename F>
long allocationsOf(F f) {
  gAllocations = 0;
  gCountingAllocations = true;
  f();
  gCountingAllocations = false;
  return gAllocations.load();
}

}  // namespace klvtest

// Every form of the global operator new and delete is replaced, so that
// each pair meets (under AddressSanitizer too, whose own forms would
// otherwise take the ones left out). Kept out of line: inlined into a
// caller, GCC takes the pair for a mismatched new and free.
namespace klvtest {
[[gnu::noinline]] inline void* countedAlloc(std::size_t n) noexcept {
  if (gCountingAllocations.load(std::memory_order_relaxed)) gAllocations.fetch_add(1);
  return std::malloc(n != 0 ? n : 1);
}
}  // namespace klvtest

[[gnu::noinline]] void* operator new(std::size_t n) {
  if (void* p = klvtest::countedAlloc(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new[](std::size_t n) {
  if (void* p = klvtest::countedAlloc(n)) return p;
  throw std::bad_alloc();
}
[[gnu::noinline]] void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
  return klvtest::countedAlloc(n);
}
[[gnu::noinline]] void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
  return klvtest::countedAlloc(n);
}
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

#endif  // KLV_TESTS_SUPPORT_ALLOC_COUNT_H
