// Compile-time builders for the field tables of the row set views: a
// table's FieldEntry array is laid out field after field at a running
// offset, with families (ROW1..ROW10, CUSTCOL1..CUSTCOL16, a format
// section's members) generated from a name pattern and a count, so no
// family is ever typed out by hand.
#ifndef QXROWD_FIELD_LAYOUT_H
#define QXROWD_FIELD_LAYOUT_H

#include <cstddef>
#include <cstdint>

#include "host/table.h"

namespace qxview {

// A table of at most N fields being laid out.
template <size_t N>
struct Layout {
  host::FieldEntry fields[N] = {};
  size_t count = 0;
  uint16_t offset = 0;  // where the next field starts: the record length at the end
};

// Writes `a`, then the decimal `number` when it is positive (two digits
// when `twoDigits`), then `b`, blank-padded to the 10 characters of a
// field name. Characters past 10 are dropped (the tests check every name).
constexpr void SetName(host::FieldEntry& e, const char* a, int number, const char* b,
                       bool twoDigits = false) {
  char buf[24] = {};
  size_t n = 0;
  for (const char* p = a; p != nullptr && *p != '\0'; ++p) buf[n++] = *p;
  if (number > 0) {
    if (number >= 10 || twoDigits) buf[n++] = static_cast<char>('0' + number / 10);
    buf[n++] = static_cast<char>('0' + number % 10);
  }
  for (const char* p = b; p != nullptr && *p != '\0'; ++p) buf[n++] = *p;
  for (size_t i = 0; i < sizeof e.name; ++i) e.name[i] = i < n ? buf[i] : ' ';
}

// Appends one field at the running offset.
template <size_t N>
constexpr void Add(Layout<N>& l, const char* a, int number, const char* b, uint16_t size,
                   uint16_t type, bool twoDigits = false) {
  host::FieldEntry& e = l.fields[l.count++];
  SetName(e, a, number, b, twoDigits);
  e.offset = l.offset;
  e.wLength = size;
  e.type = type;
  e.decimals = 0;
  l.offset = static_cast<uint16_t>(l.offset + size);
}

template <size_t N>
constexpr void Add(Layout<N>& l, const char* name, uint16_t size, uint16_t type) {
  Add(l, name, 0, nullptr, size, type);
}

// Appends prefix1 .. prefixK (each followed by `suffix`).
template <size_t N>
constexpr void AddFamily(Layout<N>& l, const char* prefix, int k, const char* suffix,
                         uint16_t size, uint16_t type, bool twoDigits = false) {
  for (int n = 1; n <= k; ++n) Add(l, prefix, n, suffix, size, type, twoDigits);
}

// The four audit fields every stored table carries after its key.
template <size_t N>
constexpr void AddAudit(Layout<N>& l) {
  Add(l, "AUDTDATE", 5, host::kTypeDate);
  Add(l, "AUDTTIME", 5, host::kTypeTime);
  Add(l, "AUDTUSER", 8, host::kTypeText);
  Add(l, "AUDTORG", 6, host::kTypeText);
}

}  // namespace qxview

#endif  // QXROWD_FIELD_LAYOUT_H
