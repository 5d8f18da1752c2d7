// Builds host-format record layouts from compact table descriptions.
#include "layout_def.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace host::tables {

namespace {

// The audit stamp that follows the key fields of every keyed table.
constexpr FieldRun kAudit[kAuditFields] = {
    date("AUDTDATE"),
    {"AUDTTIME", kTypeTime, 5, 0},
    text("AUDTUSER", 8),
    text("AUDTORG", 6),
};

// Blank-fills the whole field and copies at most size bytes; no terminating NUL is written, so a
// name that fills the field is unterminated.
void blankCopy(char* dst, size_t size, const std::string& src) {
  std::memset(dst, ' ', size);
  std::memcpy(dst, src.data(), src.size() < size ? src.size() : size);
}

}  // namespace

std::string familyName(const char* prefix, int n, int digits) {
  char num[16];
  // With digits 0 the width is 0, and the number prints with no padding.
  std::snprintf(num, sizeof num, "%0*d", digits, n);
  return std::string(prefix) + num;
}

TableLayout::TableLayout(const TableDescription& def) : name_(def.name), keyFields_(def.keyFields) {
  if (name_.empty() || name_.size() > sizeof spec_.name) {
    why_ = "table name must have 1 to 8 characters";
    return;
  }
  uint32_t offset = 0;
  // Each call lays the next field right after the previous one; offset only grows, so the record
  // has no gaps and its final value is the record length.
  auto add = [&](const FieldRun& r, const std::string& n) {
    if (n.size() > sizeof(FieldEntry::name)) {
      why_ = "field name longer than 10 characters: " + n;
      return;
    }
    FieldEntry e{};
    blankCopy(e.name, sizeof e.name, n);
    e.offset = static_cast<uint16_t>(offset);
    e.wLength = r.size;
    e.type = r.type;
    e.decimals = r.decimals;
    fields_.push_back(e);
    names_.push_back(n);
    offset += r.size;
  };
  for (const FieldRun& r : def.runs) {
    if (r.count == 0) {
      add(r, r.name);
    } else {
      for (int i = 1; i <= r.count; ++i) add(r, familyName(r.name, i, r.digits));
    }
    // The audit stamp goes in only when the field count equals keyFields_ exactly after a whole
    // run has been added.
    if (keyFields_ > 0 && static_cast<int>(fields_.size()) == keyFields_) {
      for (const FieldRun& a : kAudit) add(a, a.name);
    }
  }
  if (!why_.empty()) return;
  if (keyFields_ < 1 || keyFields_ > kMaxKeySegments ||
      static_cast<int>(fields_.size()) < keyFields_ + kAuditFields) {
    why_ = "key 0 must name 1 to 16 leading fields of the table";
    return;
  }
  if (offset > 0xFFFF) {
    why_ = "record longer than 65535 bytes";
    return;
  }
  // Key words: key 0 (unique, its leading fields), then the further keys.
  keys_.push_back(0);
  // Key 0 words are flags 0, the segment count, then field indexes 0 to keyFields_-1; with
  // keyFields_ 1 that gives 0, 1, 0.
  keys_.push_back(static_cast<uint16_t>(keyFields_));
  for (int i = 0; i < keyFields_; ++i) keys_.push_back(static_cast<uint16_t>(i));
  for (const KeyRun& k : def.keys) {
    size_t head = keys_.size();
    keys_.push_back(k.flags);
    // The count word starts at 0 and is raised for each field found; a nullptr ends a key that has
    // fewer than four fields.
    keys_.push_back(0);
    for (const char* f : k.fields) {
      if (f == nullptr) break;
      // Indexes count the audit stamp: for GLAMF, ACCTGRPCOD is view field 16 and table index 19.
      int idx = find(f);
      if (idx < 0) {
        why_ = std::string("key names an unknown field: ") + f;
        return;
      }
      keys_.push_back(static_cast<uint16_t>(idx));
      ++keys_[head + 1];
    }
  }
  blankCopy(spec_.name, sizeof spec_.name, name_);
  spec_.recordLength = static_cast<uint16_t>(offset);
  spec_.fieldCount = static_cast<uint16_t>(fields_.size());
  // Key 0 plus each further key of the description.
  spec_.keyCount = static_cast<uint16_t>(1 + def.keys.size());
  spec_.kind = kTableStored;
  spec_.key0Segments = static_cast<uint16_t>(keyFields_);
  spec_.reserved = 0;
}

int TableLayout::find(std::string_view name) const {
  for (size_t i = 0; i < names_.size(); ++i) {
    if (names_[i] == name) return static_cast<int>(i);
  }
  return -1;
}

const FieldEntry& TableLayout::field(std::string_view name) const {
  int i = find(name);
  if (i < 0) {
    std::fprintf(stderr, "table %s has no field %.*s\n", name_.c_str(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return fields_[static_cast<size_t>(i)];
}

// Example with keyFields_ 1: view 1 is table index 0, while view 2 skips indexes 1 to 4 of the
// audit stamp and gives 5.
int TableLayout::viewField(int n) const {
  if (n < 1 || n > viewFieldCount()) return -1;
  // View fields skip the audit stamp, which follows the key fields.
  return n <= keyFields_ ? n - 1 : n - 1 + kAuditFields;
}

}  // namespace host::tables
