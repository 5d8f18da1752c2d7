// Compile-time builder of host field tables for the report design views.
//
// The design views have several hundred fields, most of them numbered
// families (TEXT1 to TEXT10, COL1OP to COL14OP, SEG1ID to SEG10LEN) laid
// out back to back. A view's definition lists its families in record order
// and the builder names each field, gives it the next free offset and
// remembers the field's presentation and initial attribute flags, so the
// table and the view's attribute table are both data generated from one
// compact list. Everything here runs at compile time: the finished tables
// are constants, and their counts and record lengths are static_asserted
// where they are built.
#ifndef DESIGN_FIELD_TABLE_H
#define DESIGN_FIELD_TABLE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign {

// One field of a table being built, with what the view's attribute table
// needs about it.
struct BuiltField {
  host::FieldEntry entry;
  const tmpl::EditRecord* presentation;
  uint32_t initialFlags;
  tmpl::FieldCheck check;  // validation callback or nullptr
  uint32_t options;        // FieldAttr options (tmpl::kFieldCheckAlways)
};

// Builds N fields of one table. Fields are appended in record order; each
// takes the next offset unless the caller says where it starts (Skip).
template <size_t N>
struct FieldTableBuilder {
  std::array<BuiltField, N> fields{};
  size_t count = 0;
  uint16_t offset = 0;

  // Appends one field named prefix + number (when number > 0) + suffix.
  constexpr void Add(std::string_view prefix, int number, std::string_view suffix, uint16_t type,
                     uint16_t width, uint16_t decimals = 0,
                     const tmpl::EditRecord* presentation = nullptr, uint32_t flags = 0) {
    BuiltField& f = fields[count++];  // out of range: not a constant expression
    char digits[3] = {};
    size_t nd = 0;
    if (number >= 10) digits[nd++] = static_cast<char>('0' + number / 10);
    if (number > 0) digits[nd++] = static_cast<char>('0' + number % 10);
    const size_t len = prefix.size() + nd + suffix.size();
    if (len > sizeof f.entry.name) throw "field name longer than ten characters";
    size_t i = 0;
    for (char c : prefix) f.entry.name[i++] = c;
    for (size_t d = 0; d < nd; ++d) f.entry.name[i++] = digits[d];
    for (char c : suffix) f.entry.name[i++] = c;
    for (; i < sizeof f.entry.name; ++i) f.entry.name[i] = ' ';
    f.entry.offset = offset;
    f.entry.wLength = width;
    f.entry.type = type;
    f.entry.decimals = decimals;
    f.presentation = presentation;
    f.initialFlags = flags;
    f.check = nullptr;
    f.options = 0;
    offset = static_cast<uint16_t>(offset + width);
  }

  // One field without a number.
  constexpr void One(std::string_view name, uint16_t type, uint16_t width, uint16_t decimals = 0,
                     const tmpl::EditRecord* presentation = nullptr, uint32_t flags = 0) {
    Add(name, 0, "", type, width, decimals, presentation, flags);
  }

  // `count` fields prefix1 .. prefix<count>, same type and width.
  constexpr void Family(std::string_view prefix, int first, int count_, uint16_t type,
                        uint16_t width, uint16_t decimals = 0,
                        const tmpl::EditRecord* presentation = nullptr, uint32_t flags = 0) {
    for (int n = first; n < first + count_; ++n)
      Add(prefix, n, "", type, width, decimals, presentation, flags);
  }

  // Gives the last `n` fields added the validation callback `check` with
  // `options`.
  constexpr void CheckLast(size_t n, tmpl::FieldCheck check, uint32_t options) {
    for (size_t i = count - n; i < count; ++i) {
      fields[i].check = check;
      fields[i].options = options;
    }
  }

  // The four audit stamp fields the host keeps in every stored table.
  constexpr void Audit() {
    One("AUDTDATE", host::kTypeDate, 5);
    One("AUDTTIME", host::kTypeTime, 5);
    One("AUDTUSER", host::kTypeText, 8);
    One("AUDTORG", host::kTypeText, 6);
  }

  // The bare host entries, for the table definition.
  constexpr std::array<host::FieldEntry, N> Entries() const {
    std::array<host::FieldEntry, N> out{};
    for (size_t i = 0; i < N; ++i) out[i] = fields[i].entry;
    return out;
  }
};

// The offset of the field named `name` among `entries` (blank-padded
// names compared without their blanks); out of range when there is none,
// which is no constant expression. A definition whose field places other
// code names as constants checks them with it.
template <size_t N>
constexpr uint16_t FieldOffset(const std::array<host::FieldEntry, N>& entries,
                               std::string_view name) {
  for (const host::FieldEntry& e : entries) {
    size_t n = sizeof e.name;
    while (n > 0 && e.name[n - 1] == ' ') --n;
    if (std::string_view(e.name, n) == name) return e.offset;
  }
  throw "no field of that name";
}

// The host definition of stored table `name` (up to eight characters)
// built by `b`: `keys` keys, key 0 over its first `key0Segments` fields.
template <size_t N>
constexpr host::TableSpec StoredTableSpec(std::string_view name, const FieldTableBuilder<N>& b,
                                          uint16_t keys, uint16_t key0Segments) {
  host::TableSpec t = {
      .name = {},
      .recordLength = b.offset,
      .fieldCount = static_cast<uint16_t>(b.count),
      .keyCount = keys,
      .kind = host::kTableStored,
      .key0Segments = key0Segments,
      .reserved = 0,
  };
  for (size_t i = 0; i < sizeof t.name; ++i) t.name[i] = i < name.size() ? name[i] : ' ';
  return t;
}

// The host definition of a calculated record of `recordLength` bytes and
// `fieldCount` fields: no name, no keys.
constexpr host::TableSpec CalculatedTableSpec(uint16_t recordLength, uint16_t fieldCount) {
  return {
      .name = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
      .recordLength = recordLength,
      .fieldCount = fieldCount,
      .keyCount = 0,
      .kind = host::kTableCalculated,
      .key0Segments = 0,
      .reserved = 0,
  };
}

// The host definition of a view's calculated record built by `b`.
template <size_t N>
constexpr host::TableSpec CalcTableSpec(const FieldTableBuilder<N>& b) {
  return CalculatedTableSpec(b.offset, static_cast<uint16_t>(b.count));
}

// Where one view field lives: table number and index in that table.
struct FieldPlace {
  int32_t table;
  int32_t index;
};

// Builds a view's attribute table (entry 0 the sentinel) from the places of
// its N view fields: label of view field n = labelBase + n; presentation
// and flags from the builders of the tables, passed as one flat list of
// BuiltField arrays indexed by table number.
template <size_t N>
constexpr std::array<tmpl::FieldAttr, N + 1> BuildAttrs(const std::array<FieldPlace, N + 1>& places,
                                                        const BuiltField* const* tables,
                                                        int32_t labelBase) {
  std::array<tmpl::FieldAttr, N + 1> out{};
  out[0] = {0, -1, 0, nullptr, nullptr, 0, 0};
  for (size_t n = 1; n <= N; ++n) {
    const FieldPlace p = places[n];
    const BuiltField& f = tables[p.table][p.index];
    out[n] = {static_cast<uint16_t>(labelBase + static_cast<int32_t>(n)),
              p.table,
              p.index,
              f.check,
              f.presentation,
              f.options,
              f.initialFlags};
  }
  return out;
}

// Compares a blank-padded field name with `name`.
constexpr bool NameIs(const host::FieldEntry& e, std::string_view name) {
  for (size_t i = 0; i < sizeof e.name; ++i) {
    const char want = i < name.size() ? name[i] : ' ';
    if (e.name[i] != want) return false;
  }
  return name.size() <= sizeof e.name;
}

}  // namespace qxdesign

#endif  // DESIGN_FIELD_TABLE_H
