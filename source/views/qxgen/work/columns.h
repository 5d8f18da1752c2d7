// The columns of the work tables as compile-time indexes.
//
// A work table's columns are its view's fields (work_catalogue.h), and
// those come from compact field tables built at compile time by the design
// library (design/output_catalogue.h, rowd_fields.h, cold_fields.h). The
// same tables give every column name its index here, at compile time:
//
//   work::Col<WorkTableId::kLine>("ROWSEQ")   the index of QXLINE's ROWSEQ
//   work::Letters<WorkTableId::kLine>("COL")  COLA..COLCU: index of COLA,
//                                             checked to run on by column
//                                             number (At(x) for column x)
//   work::Numbered<WorkTableId::kCold>("HDRTO", 10)
//                                             HDRTO1..HDRTO10, likewise
//
// Every one of them is `consteval`: a name the table lacks, or a family
// whose members do not lie back to back, is no constant expression, so a
// misspelt column does not build. The index is the column's place in
// WorkTable::columns and in a RowBuffer, and its position in "SELECT *".
// work_catalogue_test.cc checks, table by table, that the run-time
// catalogue has the same count and the same name at every index.
//
// Map: the names of each table; lookups by name; families; typed rows.
#ifndef QXGEN_WORK_COLUMNS_H
#define QXGEN_WORK_COLUMNS_H

#include <array>
#include <cassert>
#include <cstddef>
#include <string>
#include <string_view>

#include "design/cold_fields.h"
#include "design/column_codes.h"
#include "design/output_catalogue.h"
#include "design/rowd_fields.h"
#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// --- the names of each table -----------------------------------------------------

// The blank-padded ten-character names of a table's columns, in order.
template <size_t N>
struct ColumnNames {
  std::array<std::array<char, 10>, N> name{};
  static constexpr size_t kCount = N;
};

namespace columns_detail {

constexpr std::array<char, 10> NameOf(const host::FieldEntry& e) {
  std::array<char, 10> n{};
  for (size_t i = 0; i < 10; ++i) n[i] = e.name[i];
  return n;
}

// An output table's columns: its stored fields without the audit stamp
// that follows the key (design/output_catalogue.h, OutputPlaces).
template <size_t V, size_t N>
constexpr ColumnNames<V> OutputNames(const qxdesign::FieldTableBuilder<N>& b, int keys) {
  ColumnNames<V> out;
  for (size_t i = 0; i < V; ++i) {
    const size_t stored = static_cast<int>(i) < keys ? i : i + qxdesign::kAuditFields;
    out.name[i] = NameOf(b.fields[stored].entry);
  }
  return out;
}

// QX0401's columns: QXHEAD's, then QXHEAD2's without its key.
constexpr ColumnNames<qxdesign::kHeadViewFields> HeadNames() {
  constexpr auto head = qxdesign::HeadTable();
  constexpr auto head2 = qxdesign::Head2Table();
  constexpr size_t kFirst = qxdesign::kHead2FirstField - 1;
  const auto a = OutputNames<kFirst>(head, qxdesign::kHeadKeys);
  ColumnNames<qxdesign::kHeadViewFields> out;
  for (size_t i = 0; i < kFirst; ++i) out.name[i] = a.name[i];
  for (size_t i = kFirst; i < static_cast<size_t>(qxdesign::kHeadViewFields); ++i)
    out.name[i] =
        NameOf(head2.fields[i - kFirst + qxdesign::kHeadKeys + qxdesign::kAuditFields].entry);
  return out;
}

constexpr ColumnNames<qxdesign::rowd::kViewFieldCount> RowdNames() {
  ColumnNames<qxdesign::rowd::kViewFieldCount> out;
  for (int32_t n = 1; n <= qxdesign::rowd::kViewFieldCount; ++n)
    out.name[static_cast<size_t>(n - 1)] = NameOf(qxdesign::rowd::Entry(n));
  return out;
}

constexpr ColumnNames<qxdesign::cold::kFieldCount> ColdNames() {
  ColumnNames<qxdesign::cold::kFieldCount> out;
  for (int32_t n = 1; n <= qxdesign::cold::kFieldCount; ++n)
    out.name[static_cast<size_t>(n - 1)] = NameOf(qxdesign::cold::Entry(n));
  return out;
}

}  // namespace columns_detail

// The column names of work table T (one constant per table kind; the five
// heading tables QXHDR1..QXHDR5 share theirs).
template <WorkTableId T>
inline constexpr auto kColumnNames = [] {
  using namespace columns_detail;
  if constexpr (T == WorkTableId::kRowd) return RowdNames();
  else if constexpr (T == WorkTableId::kCold) return ColdNames();
  else if constexpr (T == WorkTableId::kLine)
    return OutputNames<qxdesign::kLineViewFields>(qxdesign::LineTable(), qxdesign::kLineKeys);
  else if constexpr (T == WorkTableId::kHead) return HeadNames();
  else if constexpr (T == WorkTableId::kTotals)
    return OutputNames<qxdesign::kTotalsViewFields>(qxdesign::TotalsTable(), qxdesign::kTotalsKeys);
  else if constexpr (T == WorkTableId::kCube)
    return OutputNames<qxdesign::kCubeViewFields>(qxdesign::CubeTable(), qxdesign::kCubeKeys);
  else
    return OutputNames<qxdesign::kHeadingViewFields>(qxdesign::HeadingTable(),
                                                     qxdesign::kHeadingKeys);
}();

// --- lookups by name ----------------------------------------------------------------

namespace columns_detail {

constexpr bool Same(const std::array<char, 10>& padded, std::string_view name) {
  if (name.size() > 10) return false;
  for (size_t i = 0; i < 10; ++i) {
    const char want = i < name.size() ? name[i] : ' ';
    if (padded[i] != want) return false;
  }
  return true;
}

template <size_t N>
constexpr size_t IndexOf(const ColumnNames<N>& names, std::string_view name) {
  for (size_t i = 0; i < N; ++i)
    if (Same(names.name[i], name)) return i;
  throw "no such work column";  // not a constant expression: does not build
}

// prefix + the letters of column n.
constexpr bool SameLetters(const std::array<char, 10>& padded, std::string_view prefix, int n) {
  char letters[2] = {};
  const int len = qxdesign::ColumnLetters(n, letters);
  char full[10] = {};
  size_t k = 0;
  for (char c : prefix) full[k++] = c;
  for (int i = 0; i < len; ++i) full[k++] = letters[i];
  return Same(padded, std::string_view(full, k));
}

// prefix + the decimal number n (1..99).
constexpr bool SameNumbered(const std::array<char, 10>& padded, std::string_view prefix, int n,
                            std::string_view suffix) {
  char full[12] = {};
  size_t k = 0;
  for (char c : prefix) full[k++] = c;
  if (n >= 10) full[k++] = static_cast<char>('0' + n / 10);
  full[k++] = static_cast<char>('0' + n % 10);
  for (char c : suffix) full[k++] = c;
  return k <= 10 && Same(padded, std::string_view(full, k));
}

}  // namespace columns_detail

// The index of the column `name` of work table T.
template <WorkTableId T>
consteval size_t Col(std::string_view name) {
  return columns_detail::IndexOf(kColumnNames<T>, name);
}

// Whether work table T has a column `name` (for checks at compile time).
template <WorkTableId T>
consteval bool Has(std::string_view name) {
  for (const auto& n : kColumnNames<T>.name)
    if (columns_detail::Same(n, name)) return true;
  return false;
}

// A column of work table T: an index that only reads rows of T.
template <WorkTableId T>
struct ColumnId {
  size_t index;
};

// The typed column `name` of work table T, and one short name per table
// the generator reads rows of.
template <WorkTableId T>
consteval ColumnId<T> Id(std::string_view name) {
  return {Col<T>(name)};
}
consteval ColumnId<WorkTableId::kRowd> RowdId(std::string_view name) {
  return Id<WorkTableId::kRowd>(name);
}
consteval ColumnId<WorkTableId::kCold> ColdId(std::string_view name) {
  return Id<WorkTableId::kCold>(name);
}

// --- families -------------------------------------------------------------------------

// A family of columns lying back to back: member k (counted from 1) at
// first + k - 1.
struct ColumnFamily {
  size_t first;
  int count;
  // The index of member k, 1 <= k <= count.
  constexpr size_t At(int k) const { return first + static_cast<size_t>(k - 1); }
};

// prefix + the letters of columns 1..99 (COLA..COLCU): the family, checked
// member by member.
template <WorkTableId T>
consteval ColumnFamily Letters(std::string_view prefix) {
  const auto& names = kColumnNames<T>;
  for (size_t i = 0; i + qxdesign::kMaxColumns <= names.kCount; ++i) {
    if (!columns_detail::SameLetters(names.name[i], prefix, 1)) continue;
    for (int n = 2; n <= qxdesign::kMaxColumns; ++n)
      if (!columns_detail::SameLetters(names.name[i + static_cast<size_t>(n - 1)], prefix, n))
        throw "letter family not back to back";
    return {i, qxdesign::kMaxColumns};
  }
  throw "no such letter family";
}

// prefix + 1..count + suffix (HDRTO1..HDRTO10, COL1OP..COL14OP): the
// family, checked member by member.
template <WorkTableId T>
consteval ColumnFamily Numbered(std::string_view prefix, int count,
                                std::string_view suffix = std::string_view()) {
  const auto& names = kColumnNames<T>;
  for (size_t i = 0; i + static_cast<size_t>(count) <= names.kCount; ++i) {
    if (!columns_detail::SameNumbered(names.name[i], prefix, 1, suffix)) continue;
    for (int n = 2; n <= count; ++n)
      if (!columns_detail::SameNumbered(names.name[i + static_cast<size_t>(n - 1)], prefix, n,
                                        suffix))
        throw "numbered family not back to back";
    return {i, count};
  }
  throw "no such numbered family";
}

// --- typed rows -------------------------------------------------------------------------

// A row of work table T in a RowBuffer (work_db.h), read by typed column:
// a column of another table does not build. The buffer must be of table T
// (asserted) and outlive the view.
template <WorkTableId T>
class Row {
 public:
  explicit Row(const RowBuffer& b) : b_(b) {
    assert(b.table().columns.size() == kColumnNames<T>.kCount);
  }
  // A text column without its trailing blanks.
  std::string Text(ColumnId<T> c) const { return b_.Text(c.index); }
  // A text column at its full width (trailing blanks kept).
  std::string Full(ColumnId<T> c) const { return b_.Full(c.index); }
  // A 16- or 32-bit column (0 for a column of another kind).
  int32_t Int(ColumnId<T> c) const { return b_.Int(c.index); }

 private:
  const RowBuffer& b_;
};

}  // namespace qxgen::work

#endif  // QXGEN_WORK_COLUMNS_H
