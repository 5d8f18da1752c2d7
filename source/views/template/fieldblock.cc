// The field block library (fieldblock.h).
//
// Map: building blocks; the single-field and separate sends; the packed
// send through one work area; the two sends and their common ending.
#include "fieldblock.h"

#include <cstdint>
#include <cstring>

#include "host/alloc.h"

namespace tmpl {
namespace {

// --- building ------------------------------------------------------------------

FieldBlock* NewBlock(host::RvHandle rvh, host::ViewHandle view, int32_t capacity) {
  auto* b = static_cast<FieldBlock*>(host::memAlloc(sizeof(FieldBlock)));
  if (b == nullptr) return nullptr;
  b->entries = static_cast<FieldBlockEntry*>(
      host::memAlloc(static_cast<size_t>(capacity) * sizeof(FieldBlockEntry)));
  if (b->entries == nullptr) {
    host::memFree(b);
    return nullptr;
  }
  b->rvh = rvh;
  b->view = view;
  b->separate = b->failed = b->keep = 0;
  b->capacity = capacity;
  b->count = 0;
  return b;
}

void FreeBlock(FieldBlock* b) {
  host::memFree(b->entries);
  host::memFree(b);
}

// --- sending ---------------------------------------------------------------------

host::Status SingleGet(const FieldBlock* b, const FieldBlockEntry& e) {
  return host::viewGet(b->rvh, b->view, e.field, e.buffer, e.size);
}

host::Status SinglePut(const FieldBlock* b, const FieldBlockEntry& e, bool verify) {
  return host::viewPut(b->rvh, b->view, e.field, e.buffer, e.size, verify);
}

// One single-field call per entry, in order. Warnings (10) and
// informational (negative) answers are merged and the send goes on; the
// first error stops it, leaving the entries before it done.
host::Status SendSeparate(const FieldBlock* b, bool put, bool verify) {
  host::Status result = host::VIEW_OK;
  for (int32_t i = 0; i < b->count; ++i) {
    const FieldBlockEntry& e = b->entries[i];
    const host::Status s = put ? SinglePut(b, e, verify) : SingleGet(b, e);
    result = host::mergeStatus(result, s);
    if (host::isError(s)) return s;
  }
  return result;
}

// The packed send: one work area holding the size list (a u16 in a room of
// 4 bytes per entry), the field number list and the values back to back.
host::Status SendPacked(const FieldBlock* b, bool put, bool verify) {
  const size_t n = static_cast<size_t>(b->count);
  size_t total = kBlockBytesPerEntry * n;
  for (size_t i = 0; i < n; ++i) total += b->entries[i].size;
  if (total > kBlockMaxBytes) return host::BLOCK_FAILED;
  auto* area = static_cast<unsigned char*>(host::memAlloc(total));
  if (area == nullptr) return host::BLOCK_FAILED;
  auto* sizes = reinterpret_cast<uint16_t*>(area);
  auto* fields = reinterpret_cast<int32_t*>(area + 4 * n);
  unsigned char* data = area + kBlockBytesPerEntry * n;

  size_t at = 0;
  for (size_t i = 0; i < n; ++i) {
    const FieldBlockEntry& e = b->entries[i];
    sizes[i] = e.size;
    fields[i] = e.field;
    if (put && e.size > 0) std::memcpy(data + at, e.buffer, e.size);
    at += e.size;
  }

  host::Status s;
  if (put) {
    s = host::viewBlockPut(b->rvh, b->view, b->count, fields, sizes, data, verify);
  } else {
    s = host::viewBlockGet(b->rvh, b->view, b->count, fields, sizes, data);
    // A warning is a success: the values are there and go to the callers.
    if (!host::isError(s)) {
      at = 0;
      for (size_t i = 0; i < n; ++i) {
        const FieldBlockEntry& e = b->entries[i];
        if (e.size > 0) std::memcpy(e.buffer, data + at, e.size);
        at += e.size;
      }
    }
  }
  host::memFree(area);
  return s;
}

int16_t Send(FieldBlock* b, bool put, bool verify) {
  if (b == nullptr) return host::BLOCK_FAILED;
  host::Status s;
  if (b->failed) s = host::BLOCK_FAILED;
  else if (b->count == 0) s = host::VIEW_OK;
  else if (b->count == 1)
    s = put ? SinglePut(b, b->entries[0], verify) : SingleGet(b, b->entries[0]);
  else if (b->separate) s = SendSeparate(b, put, verify);
  else s = SendPacked(b, put, verify);

  // A kept block survives a send that succeeded (also with a warning) once.
  if (b->keep && !host::isError(s)) b->keep = 0;
  else FreeBlock(b);
  return s;
}

}  // namespace

FieldBlock* BLOCKLIB_pBegin(host::RvHandle rvh, host::ViewHandle view) {
  return NewBlock(rvh, view, kBlockInitialCapacity);
}

void BLOCKLIB_Field(FieldBlock* b, int32_t field, void* buffer, size_t size) {
  if (b == nullptr || b->failed) return;
  if (size > kBlockMaxBytes) {
    b->failed = 1;
    return;
  }
  if (b->count == b->capacity) {
    if (b->capacity > INT32_MAX - kBlockGrowth) {
      b->failed = 1;
      return;
    }
    const int32_t grown = b->capacity + kBlockGrowth;
    void* more = host::memRealloc(b->entries, static_cast<size_t>(grown) * sizeof(FieldBlockEntry));
    if (more == nullptr) {
      b->failed = 1;
      return;
    }
    b->entries = static_cast<FieldBlockEntry*>(more);
    b->capacity = grown;
  }
  b->entries[b->count++] = FieldBlockEntry{field, buffer, static_cast<uint16_t>(size)};
}

void BLOCKLIB_Separate(FieldBlock* b) {
  if (b != nullptr) b->separate = 1;
}

void BLOCKLIB_SuppressCancel(FieldBlock* b) {
  if (b != nullptr) b->keep = 1;
}

void BLOCKLIB_Cancel(FieldBlock* b) {
  if (b != nullptr) FreeBlock(b);
}

int16_t BLOCKLIB_errDoGet(FieldBlock* b) { return Send(b, false, false); }

int16_t BLOCKLIB_errDoPut(FieldBlock* b, bool verify) { return Send(b, true, verify); }

FieldBlock* BLOCKLIB_pReplicate(const FieldBlock* b) {
  if (b == nullptr) return nullptr;
  FieldBlock* copy = NewBlock(b->rvh, b->view, b->capacity);
  if (copy == nullptr) return nullptr;
  if (b->count > 0)
    std::memcpy(copy->entries, b->entries, static_cast<size_t>(b->count) * sizeof(FieldBlockEntry));
  copy->count = b->count;
  copy->separate = b->separate;
  copy->keep = b->keep;
  return copy;
}

}  // namespace tmpl
