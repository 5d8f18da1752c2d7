// The field block library: several (field, buffer, size) requests for one
// view, collected and sent in one runtime call.
//
// A block is begun for a target view (the runtime handles of a composite),
// filled with entries, optionally marked separate (send field by field) or
// kept (survives one successful send), then sent once as a get (every
// entry's field into the caller's buffer) or a put (every buffer into its
// field). The library frees the block after the send unless it was kept
// and the send succeeded; BLOCKLIB_Cancel frees a block that is not sent.
// Block record and entry array come from the host allocator. The callers'
// buffers are never copied into the block: they must stay valid until the
// send.
//
// Sizes are counted in size_t. An entry is at most 65535 bytes (an entry
// over that marks the block failed); a packed send moves at most 65535
// bytes in its work area (8 bytes per entry plus the values) and answers
// BLOCK_FAILED (9901) beyond, without calling the view.
//
// Statuses of a send are the runtime's as they came (no mapping): 0, 10
// and negative values are success, any other positive value an error.
//
// Six plug-ins export the library (KLV_BLOCKLIB_EXPORTS); inside the
// system each plug-in uses its own copy through the tmpl:: names.
#ifndef TEMPLATE_FIELDBLOCK_H
#define TEMPLATE_FIELDBLOCK_H

#include <cstddef>
#include <cstdint>

#include "host/roto.h"
#include "host/runtime.h"
#include "host/status.h"

namespace tmpl {

// Entries of a new block, and the growth when it is full.
inline constexpr int32_t kBlockInitialCapacity = 100;
inline constexpr int32_t kBlockGrowth = 50;
// The largest entry and the largest packed work area.
inline constexpr size_t kBlockMaxBytes = 65535;
// Bytes of the work area per entry besides its value: the size list (a
// 16-bit size in a room of 4 bytes) and the field number list (32-bit).
inline constexpr size_t kBlockBytesPerEntry = 8;

// One requested field.
struct FieldBlockEntry {
  int32_t field;
  void* buffer;   // the caller's buffer (not owned)
  uint16_t size;  // bytes of buffer
};

// The block record.
struct FieldBlock {
  host::RvHandle rvh;        // the target view's plug-in
  host::ViewHandle view;     // the target instance
  int32_t separate;          // 1: one single-field call per entry
  int32_t failed;            // 1: an entry could not be added; every send fails
  int32_t keep;              // 1: survive the next successful send
  int32_t capacity;          // entries the array holds
  int32_t count;             // entries in use
  FieldBlockEntry* entries;  // capacity entries
};

// Allocates a block for the target with room for 100 entries. nullptr when
// an allocation fails (nothing is left allocated).
FieldBlock* BLOCKLIB_pBegin(host::RvHandle rvh, host::ViewHandle view);

// Appends the entry (field, buffer, size). Ignored for a null or failed
// block. A full array grows by 50 entries through the host's reallocation;
// when that fails, or size is over 65535, the block is marked failed and
// the entry dropped.
void BLOCKLIB_Field(FieldBlock* b, int32_t field, void* buffer, size_t size);

// Marks the block to be sent field by field. Null is ignored.
void BLOCKLIB_Separate(FieldBlock* b);

// Keeps the block after its next successful send. Null is ignored.
void BLOCKLIB_SuppressCancel(FieldBlock* b);

// Frees a block that is not sent. Null is ignored.
void BLOCKLIB_Cancel(FieldBlock* b);

// Gets every entry's field into its buffer:
//   null block: 9901, nothing else; failed block: 9901; no entries: 0;
//   one entry: one single-field get;
//   separate: one single-field get per entry in order, going on past 10
//     and negative answers (merged) and stopping at the first error (the
//     fields before it are filled);
//   otherwise one multi-field get through a work area (9901 when it cannot
//     be allocated or would exceed 65535 bytes); the buffers are filled
//     from it on any answer that is no error, and none is touched on an
//     error.
// Afterwards the block is freed, except that a kept block whose send was
// no error survives one more send (keep is cleared). Returns the status.
int16_t BLOCKLIB_errDoGet(FieldBlock* b);

// Puts every entry's buffer into its field with `verify` passed to the
// view's put; otherwise as BLOCKLIB_errDoGet (a multi-field put copies
// the buffers into the work area before the call).
int16_t BLOCKLIB_errDoPut(FieldBlock* b, bool verify);

// A copy of the block with its own entry array of the same capacity and
// the same entries (the buffers are shared), the same target and the same
// separate and keep flags, failed cleared. nullptr for a null block or
// when an allocation fails (nothing is left allocated).
FieldBlock* BLOCKLIB_pReplicate(const FieldBlock* b);

}  // namespace tmpl

// Defines the exported block library of a plug-in: eight extern "C"
// functions passing straight to the plug-in's own copy of the library.
// Use once, at namespace scope, in the plug-in's own source.
#define KLV_BLOCKLIB_EXPORTS()                                                                     \
  KLV_EXPORT tmpl::FieldBlock* BLOCKLIB_pBegin(uint64_t rvh, uint64_t view) {                      \
    return tmpl::BLOCKLIB_pBegin(rvh, view);                                                       \
  }                                                                                                \
  KLV_EXPORT void BLOCKLIB_Field(tmpl::FieldBlock* b, int32_t field, void* buffer, size_t size) {  \
    tmpl::BLOCKLIB_Field(b, field, buffer, size);                                                  \
  }                                                                                                \
  KLV_EXPORT void BLOCKLIB_Separate(tmpl::FieldBlock* b) { tmpl::BLOCKLIB_Separate(b); }           \
  KLV_EXPORT void BLOCKLIB_SuppressCancel(tmpl::FieldBlock* b) {                                   \
    tmpl::BLOCKLIB_SuppressCancel(b);                                                              \
  }                                                                                                \
  KLV_EXPORT void BLOCKLIB_Cancel(tmpl::FieldBlock* b) { tmpl::BLOCKLIB_Cancel(b); }               \
  KLV_EXPORT int16_t BLOCKLIB_errDoGet(tmpl::FieldBlock* b) { return tmpl::BLOCKLIB_errDoGet(b); } \
  KLV_EXPORT int16_t BLOCKLIB_errDoPut(tmpl::FieldBlock* b, int32_t verify) {                      \
    return tmpl::BLOCKLIB_errDoPut(b, verify != 0);                                                \
  }                                                                                                \
  KLV_EXPORT tmpl::FieldBlock* BLOCKLIB_pReplicate(tmpl::FieldBlock* b) {                          \
    return tmpl::BLOCKLIB_pReplicate(b);                                                           \
  }

#endif  // TEMPLATE_FIELDBLOCK_H
