// A table of owned records reached through checked handles.
//
// A handle is a slot index (plus one, so that 0 is never valid) in the low
// 32 bits and the slot's generation in the high 32 bits. Removing a record
// bumps its slot's generation, so a handle kept after the removal never
// finds the slot's next occupant. Records live behind unique_ptr: their
// addresses stay put while the table grows, which lets a caller hold a
// record across a plug-in call that opens more.
#ifndef HOST_RUNTIME_HANDLE_TABLE_H
#define HOST_RUNTIME_HANDLE_TABLE_H

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

namespace host {

template <class T>
class HandleTable {
 public:
  // Takes `item` and returns its handle; 0 when the table cannot grow
  // (the item is destroyed then). Never throws.
  uint64_t add(std::unique_ptr<T> item) {
    try {
      uint32_t index;
      if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
      } else {
        slots_.emplace_back();
        index = static_cast<uint32_t>(slots_.size() - 1);
      }
      Slot& slot = slots_[index];
      slot.item = std::move(item);
      ++live_;
      return (static_cast<uint64_t>(slot.generation) << 32) | (index + 1u);
    } catch (const std::bad_alloc&) {
      return 0;
    }
  }

  // The record of `handle`, or nullptr for 0, an index out of range, an
  // empty slot or a generation that does not match.
  T* find(uint64_t handle) const {
    const uint64_t low = handle & 0xFFFFFFFFu;
    if (low == 0 || low > slots_.size()) return nullptr;
    const Slot& slot = slots_[low - 1];
    if (!slot.item || slot.generation != static_cast<uint32_t>(handle >> 32)) return nullptr;
    return slot.item.get();
  }

  // Destroys the record of `handle` and retires the handle; an invalid
  // handle is ignored.
  void remove(uint64_t handle) {
    if (!find(handle)) return;
    const uint32_t index = static_cast<uint32_t>((handle & 0xFFFFFFFFu) - 1);
    Slot& slot = slots_[index];
    slot.item.reset();
    if (++slot.generation == 0) slot.generation = 1;
    --live_;
    try {
      free_.push_back(index);
    } catch (const std::bad_alloc&) {
      // The slot is simply not reused.
    }
  }

  // Calls fn(handle, record) for every live record; fn must not add or
  // remove records.
  template <class Fn>
  void forEach(Fn fn) const {
    for (size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].item) {
        fn((static_cast<uint64_t>(slots_[i].generation) << 32) | (i + 1), slots_[i].item.get());
      }
    }
  }

  int size() const { return live_; }

 private:
  struct Slot {
    uint32_t generation = 1;
    std::unique_ptr<T> item;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
  int live_ = 0;
};

}  // namespace host

#endif  // HOST_RUNTIME_HANDLE_TABLE_H
