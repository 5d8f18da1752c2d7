// The definition records of a run and one company of a generation run
// (gen_steps.h).
#include <cstring>
#include <string>

#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "template/viewcalls.h"
#include "work/load.h"

namespace qxgen {
namespace {

// Fields of the views read here.
constexpr int32_t kReptId = 1, kReptRowSet = 8, kReptColSet = 9;  // QX0190
constexpr int32_t kSetId = 1;                                     // QX0110, QX0120

// Positions the set header in `headerSlot` on `id` and composes its detail
// in `detailSlot` under it, so that the detail answers the set's lines.
host::Status OpenSet(tmpl::ViewInstance* v, int32_t headerSlot, int32_t detailSlot,
                     const std::string& id, tmpl::CompositeSlot* detail) {
  tmpl::CompositeSlot h{};
  host::Status s = OpenSlot(v, headerSlot, &h);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, OpenSlot(v, detailSlot, detail));
  if (host::isError(s)) return s;
  const host::CompositeHandle toDetail[1] = {{tmpl::RvhOf(*detail), tmpl::ViewOf(*detail)}};
  const host::CompositeHandle toHeader[1] = {{tmpl::RvhOf(h), tmpl::ViewOf(h)}};
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedCompose(h, toDetail)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedCompose(*detail, toHeader)));
  if (host::isError(s)) return s;
  const std::string key = Padded(id, 12);
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen", tmpl::viewExtendedPut(h, kSetId, key.data(), 12, false)));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedRead(h)));
}

}  // namespace

// OpenAndReadViews: the specification's row set and column set, their
// lines loaded into QXROWD and QXCOLD (the column set only after the row
// set loaded).
host::Status OpenAndReadViews(tmpl::ViewInstance* v, work::WorkDb& db,
                              const work::WorkCatalogue& cat) {
  GeneratorState* st = State(v);
  tmpl::CompositeSlot rept{};
  host::Status s = OpenSlot(v, QXREPT, &rept);
  if (host::isError(s)) return s;
  const std::string id = Padded(RequestText(v, kReptDefId, 12), 12);
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedInit(rept)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen", tmpl::viewExtendedPut(rept, kReptId, id.data(), 12, false)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedRead(rept)));
  if (host::isError(s)) return s;
  char rowSet[12], colSet[12];
  s = host::mergeStatus(s,
                        GEN_TRACED("qxgen", tmpl::viewExtendedGet(rept, kReptRowSet, rowSet, 12)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s,
                        GEN_TRACED("qxgen", tmpl::viewExtendedGet(rept, kReptColSet, colSet, 12)));
  if (host::isError(s)) return s;
  st->run.rowSetId = Trimmed(rowSet, 12);
  st->run.colSetId = Trimmed(colSet, 12);

  tmpl::CompositeSlot rows{}, cols{};
  s = host::mergeStatus(s, OpenSet(v, QXROWH, QXROWD, st->run.rowSetId, &rows));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, OpenSet(v, QXCOLH, QXCOLD, st->run.colSetId, &cols));
  if (host::isError(s)) return s;
  // populateTablesSqlite: rows, then columns.
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen5", work::LoadFromView(db, cat[work::WorkTableId::kRowd], rows)));
  if (host::isError(s)) return s;
  return host::mergeStatus(
      s, GEN_TRACED("qxgen5", work::LoadFromView(db, cat[work::WorkTableId::kCold], cols)));
}

host::Status ReadDefinitions(tmpl::ViewInstance*) { return host::VIEW_OK; }

host::Status LoadColumnSet(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                           const std::string&) {
  return host::VIEW_OK;
}

host::Status GenerateCompany(tmpl::ViewInstance*, work::WorkDb&, const work::WorkCatalogue&,
                             const RunCompany&) {
  return host::VIEW_OK;
}

host::Status SuppressZerosAndBreakPages(tmpl::ViewInstance*, work::WorkDb&,
                                        const work::WorkCatalogue&) {
  return host::VIEW_OK;
}

}  // namespace qxgen
