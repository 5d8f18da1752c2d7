// The process-wide allocator shared by the host and every plug-in.
//
// Plug-ins free what plug-ins allocated and the host frees field blocks the
// plug-ins built, so both sides must use these calls, never malloc/free
// directly, for memory that crosses the boundary. A test switch makes the
// n-th allocation from now fail, and a live count lets tests prove that every
// failure path released what it took.
#ifndef HOST_ALLOC_H
#define HOST_ALLOC_H

#include <cstddef>
#include <cstdint>

namespace host {

// Returns a block of at least `size` bytes (zero-filled), or nullptr when
// the allocation fails or the fault switch fires. size 0 gives a valid
// 1-byte block. The caller owns the block and releases it with memFree.
void* memAlloc(size_t size);

// Grows or shrinks `block` (nullptr acts as memAlloc). New bytes are zero.
// On failure returns nullptr and leaves `block` untouched and still owned
// by the caller.
void* memRealloc(void* block, size_t size);

// Releases a block from memAlloc/memRealloc. nullptr is ignored.
void memFree(void* block);

// Number of blocks currently allocated and not yet freed.
int64_t memLiveCount();

// Fault injection: the n-th allocation from now (1 = the next one) fails;
// 0 switches fault injection off. Reallocation counts as an allocation.
void memFailAt(int64_t n);

// Allocations made since the process started (to plan a fault sweep).
int64_t memAllocCount();

}  // namespace host

#endif  // HOST_ALLOC_H
