// QX0401, the page headers of generated runs: one row per section of a
// run in each of two tables sharing the key SEQNO, SECTNO (the two-table
// layer): QXHEAD holds margins, header texts, rounding, page width and
// column positions (view fields 1..223), QXHEAD2 the formatting of the ten
// header lines (224..628). Written only by the generator's transfer and
// deleted with the run, from both tables. The fields are the catalogue's
// (design/output_catalogue.h).
#include <array>
#include <iterator>

#include "design/output_view.h"

namespace qxhead {
namespace {

using qxdesign::kHead2FirstField;
using qxdesign::kHeadKeys;
using qxdesign::kHeadViewFields;

constexpr qxdesign::OutputViewDef kDef = {
    .viewId = "QX0401",
    .table = "QXHEAD",
    .textBase = 10000,  // B+2 the key's name, B+2+n field n's label
    .postTraceName = "head",
};

constexpr auto kHead = qxdesign::HeadTable();
constexpr auto kHeadEntries = kHead.Entries();
constexpr auto kLines = qxdesign::Head2Table();
constexpr auto kLinesEntries = kLines.Entries();
constexpr host::TableSpec kHeadSpec = qxdesign::OutputSpec(kDef.table, kHead, kHeadKeys);
constexpr host::TableSpec kLinesSpec = qxdesign::OutputSpec("QXHEAD2", kLines, kHeadKeys);
constexpr auto kKeySpec = qxdesign::OutputKeySpec<kHeadKeys>();

constexpr tmpl::TableDef kTables[] = {
    {&kHeadSpec, kHeadEntries.data(), kKeySpec.data(), kKeySpec.size()},
    {&kLinesSpec, kLinesEntries.data(), kKeySpec.data(), kKeySpec.size()},
};
constexpr tmpl::ViewKey kKeys[] = {qxdesign::OutputKey(kDef.textBase + 2, kHeadKeys)};

// View fields 1..223 are QXHEAD's stored fields without the audit stamp;
// 224..628 are QXHEAD2's after its key and audit stamp.
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kHeadViewFields + 1> p{};
  const auto head = qxdesign::OutputPlaces<kHead2FirstField - 1>(kHeadKeys);
  for (int32_t n = 0; n < kHead2FirstField; ++n) p[n] = head[n];
  const int32_t firstBody = kHeadKeys + qxdesign::kAuditFields;
  for (int32_t n = kHead2FirstField; n <= kHeadViewFields; ++n)
    p[n] = {1, n - kHead2FirstField + firstBody};
  return p;
}
static_assert(kHead.count - qxdesign::kAuditFields == kHead2FirstField - 1, "QXHEAD's view fields");
static_assert(kHead2FirstField - 1 + kLines.count - qxdesign::kAuditFields - kHeadKeys ==
                  kHeadViewFields,
              "QXHEAD2's view fields follow QXHEAD's");

constexpr const qxdesign::BuiltField* kBuiltTables[] = {kHead.fields.data(), kLines.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kHeadViewFields>(BuildPlaces(), kBuiltTables,
                                                              qxdesign::OutputLabelBase(kDef));

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::OutputDescriptor(
    kDef, kTables, static_cast<int32_t>(std::size(kTables)), kKeys, kAttrs.data(), kHeadViewFields);

}  // namespace qxhead

KLV_VIEW_ENTRY_POINTS(qxhead::kView)
