// The run-time form of the output column catalogue (output_catalogue.h).
#include "output_catalogue.h"

namespace qxdesign {
namespace {

// Each builder throws on a count or record-length mismatch, so a wrong layout stops these
// constexpr initialisations from compiling.
constexpr auto kLine = LineTable();
constexpr auto kHead = HeadTable();
constexpr auto kHead2 = Head2Table();
constexpr auto kTotals = TotalsTable();
constexpr auto kHeading = HeadingTable();
constexpr auto kCube = CubeTable();
constexpr auto kInfo = InfoTable();

// After the last field, the builder's running offset is the record length.
template <size_t N>
constexpr OutputTableInfo Info(const char* name, const FieldTableBuilder<N>& b, int keys) {
  return {name, b.fields.data(), b.count, b.offset, keys};
}

// Indexed by the OutputTable enum value in OutputTableOf, so this order must match the enum's.
constexpr OutputTableInfo kTables[] = {
    Info("QXLINE", kLine, kLineKeys),      Info("QXHEAD", kHead, kHeadKeys),
    Info("QXHEAD2", kHead2, kHeadKeys),    Info("QXTTLS", kTotals, kTotalsKeys),
    Info("QXHDR", kHeading, kHeadingKeys), Info("QXCUBE", kCube, kCubeKeys),
    Info("QXINFO", kInfo, kInfoKeys),
};

// The view points into the constant tables, so it stays valid for the program's life.
std::string_view Trimmed(const host::FieldEntry& e) {
  size_t n = sizeof e.name;
  while (n > 0 && e.name[n - 1] == ' ') --n;
  return {e.name, n};
}

// Appends the view fields of `t` (its stored fields without the audit
// stamp, and without the key when `withKey` is false).
void AppendViewFields(const OutputTableInfo& t, bool withKey, std::vector<OutputColumn>* out) {
  for (size_t i = 0; i < t.fieldCount; ++i) {
    // Example with keys 2: fields 0 and 1 are the key, fields 2 to 5 are the audit stamp and are
    // skipped, and field 6 onward is kept.
    const bool key = static_cast<int>(i) < t.keys;
    const bool audit = !key && static_cast<int>(i) < t.keys + kAuditFields;
    if (audit || (key && !withKey)) continue;
    const host::FieldEntry& e = t.fields[i].entry;
    out->push_back({Trimmed(e), e.type, e.wLength, e.decimals, t.fields[i].presentation});
  }
}

}  // namespace

const OutputTableInfo& OutputTableOf(OutputTable t) { return kTables[static_cast<size_t>(t)]; }

std::vector<OutputColumn> OutputColumns(OutputTable t) {
  std::vector<OutputColumn> out;
  // QXHEAD2 alone gives 411 - 2 key - 4 audit = 405 columns.
  if (t == OutputTable::kHead2) {
    AppendViewFields(OutputTableOf(t), false, &out);
    return out;
  }
  AppendViewFields(OutputTableOf(t), true, &out);
  // QXHEAD's 227 - 4 = 223 columns, then QXHEAD2's 405, make 628, so QXHEAD2's first column is
  // view field 224.
  if (t == OutputTable::kHead) AppendViewFields(OutputTableOf(OutputTable::kHead2), false, &out);
  return out;
}

}  // namespace qxdesign
