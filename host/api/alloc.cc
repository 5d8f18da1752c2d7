// The process-wide allocator. See host/alloc.h.
//
// Blocks carry a small header with their size so that memRealloc can zero
// the bytes it adds. Counters are plain integers: the host is
// single-threaded by contract.
#include "host/alloc.h"

#include <cstdlib>
#include <cstring>

namespace host {
namespace {

struct alignas(std::max_align_t) BlockHeader {
  size_t size;
};

int64_t g_live = 0;
int64_t g_count = 0;
int64_t g_failIn = 0;  // 0 = off; otherwise allocations left until one fails

// Counts one allocation attempt; true when the fault switch says it fails.
bool takeAllocation() {
  ++g_count;
  if (g_failIn > 0 && --g_failIn == 0) return true;
  return false;
}

BlockHeader* headerOf(void* block) { return static_cast<BlockHeader*>(block) - 1; }

}  // namespace

void* memAlloc(size_t size) {
  if (takeAllocation()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  auto* h = static_cast<BlockHeader*>(std::calloc(1, sizeof(BlockHeader) + (size ? size : 1)));
  if (!h) return nullptr;
  h->size = size;
  ++g_live;
  return h + 1;
}

void* memRealloc(void* block, size_t size) {
  if (!block) return memAlloc(size);
  if (takeAllocation()) return nullptr;
  if (size > SIZE_MAX - sizeof(BlockHeader)) return nullptr;
  BlockHeader* old = headerOf(block);
  const size_t oldSize = old->size;
  auto* h = static_cast<BlockHeader*>(std::realloc(old, sizeof(BlockHeader) + (size ? size : 1)));
  if (!h) return nullptr;
  if (size > oldSize) std::memset(reinterpret_cast<char*>(h + 1) + oldSize, 0, size - oldSize);
  h->size = size;
  return h + 1;
}

void memFree(void* block) {
  if (!block) return;
  std::free(headerOf(block));
  --g_live;
}

int64_t memLiveCount() { return g_live; }
int64_t memAllocCount() { return g_count; }
void memFailAt(int64_t n) { g_failIn = n > 0 ? n : 0; }

}  // namespace host
