// The definition records of a run and its row and column sets
// (run/run_steps.h): OpenAndReadViews, PopulateWorkTables, ReadDefinitions,
// LoadColumnSet.
//
// Map: field numbers; reading one record; the column set header and its
// lines; the definitions as a table of steps; the views of a run.
#include <cassert>
#include <cstring>
#include <string>
#include <utility>

#include "calc/calc.h"
#include "design/column_codes.h"
#include "design/row_references.h"
#include "design/stored_fault.h"
#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/message.h"
#include "host/table.h"
#include "host/trace.h"
#include "host/value_text.h"
#include "run/run_steps.h"
#include "run/walk.h"
#include "template/composites.h"
#include "template/field_info.h"
#include "template/fieldblock.h"
#include "template/messages.h"
#include "template/viewcalls.h"
#include "work/load.h"
#include "work/set_store.h"

namespace qxgen {
namespace {

// --- field numbers -------------------------------------------------------------------

constexpr int32_t kReptRowSet = 8, kReptDataSet = 10;          // QX0190
constexpr int32_t kSetId = 1, kSetDesc = 2;                    // QX0110, QX0120, QX0130
constexpr int32_t kColhProcessCmd = 378, kColhTopoSort = 381;  // QX0120
constexpr int16_t kCmdCalcOrder = 4;
constexpr size_t kTopoSortBytes = 300;
constexpr int32_t kOptUnits = 10;  // QX0001
// The status a column set whose calculation order is refused answers.
constexpr host::Status kCircular = 2;

// --- reading one record --------------------------------------------------------------

// The handle name of a definition view's slot, as the failure traces name
// its calls.
const char* HandleName(int32_t slot) {
  switch (slot) {
    case QXREPT: return "QXREPT";
    case QXROWH: return "QXROWH";
    case QXROWD: return "QXROWD";
    case QXCOLH: return "QXCOLH";
    case QXCOLD: return "QXCOLD";
    case QXDATA: return "QXDATA";
    case QXCOYH: return "QXCOYH";
    case QXCOYD: return "QXCOYD";
    case QXCOYH2: return "QXCOYH2";
    case QXCOYD2: return "QXCOYD2";
    default: return "view";
  }
}

// The view ID of a definition view's slot, as a refused record names it.
const char* ViewIdOf(int32_t slot) {
  switch (slot) {
    case QXREPT: return "QX0190";
    case QXROWH: return "QX0110";
    case QXROWD: return "QX0111";
    case QXCOLH: return "QX0120";
    case QXCOLD: return "QX0121";
    case QXDATA: return "QX0130";
    case QXOPT: return "QX0001";
    default: return "view";
  }
}

// The record `slot` holds, verified by its view before the run uses it: a
// value outside its field's rules (written behind the view's back) stops
// the run in one line naming the company, the view, the record, the field
// and the value (design/stored_fault.h).
host::Status VerifyStored(tmpl::ViewInstance* v, const tmpl::CompositeSlot& slot, int32_t which) {
  const qxdesign::StoredFault f =
      qxdesign::VerifyStoredRecord(v->hpib, v->wLinkNo, tmpl::RvhOf(slot), tmpl::ViewOf(slot),
                                   State(v)->company.orgId, ViewIdOf(which));
  if (!f.refused) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, f.line);
  return host::VIEW_CHECK_FAILED;
}

// What the loaded rows of the row set name among themselves, by the row
// view's rule (design/row_references.h): a row that names no row of the
// set or itself, a base row of another type, a formula token naming no
// row, a range the wrong way round, or a name that closes a cycle stops
// the run before anything is calculated, in the line the integrity check
// gives the refused stored record.
host::Status CheckRowNames(GenRun& run) {
  std::vector<qxdesign::rowd::RowRefs> rows;
  host::RunningStatus s;
  if (!s.Ok(ReadRowSet(run.db, run.cat, &rows))) return s;
  qxdesign::rowd::RowRefFault fault;
  if (qxdesign::rowd::CheckRowReferences(rows, &fault)) return s;
  const std::string key = run.defs.rowSetId + " " + std::to_string(rows[fault.row].seqNo);
  const std::string value =
      host::fieldValueText(reinterpret_cast<const unsigned char*>(fault.value.data()),
                           fault.value.size(), host::kTypeText);
  host::msgPostText(run.v->hpib, tmpl::kSeverityError,
                    qxdesign::StoredFaultLine(State(run.v)->company.orgId, ViewIdOf(QXROWD), key,
                                              fault.field, value, fault.words));
  return host::VIEW_CHECK_FAILED;
}

// The lines of the row set the header view holds loaded into QXROWD, each
// verified by its view first, then what they name among themselves.
//
// The lines are verified in the row view's check mode 1, in which its
// reference checks pass: done line by line they read the row set and
// browse the accounts again for every line. The run checks them over the
// whole set once it is loaded instead, by the view's own rule
// (CheckRowNames; the account selection refuses a criterion the accounts
// view cannot take). The mode is put back after the load.
host::Status LoadRowLines(GenRun& run, const tmpl::CompositeSlot& rows) {
  constexpr int16_t kReferencesPass = 1;
  int16_t mode = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::viewExtendedGet(rows, tmpl::kPseudoWord997, &mode, 2))) ||
      !s.Ok(GEN_TRACED(kTraceView, tmpl::viewExtendedPut(rows, tmpl::kPseudoWord997,
                                                         &kReferencesPass, 2, false))))
    return s;
  const host::Status loaded =
      GEN_TRACED_AS(kTraceWork, "populateQXROWD (lpv)",
                    work::LoadFromView(run.db, run.cat[work::WorkTableId::kRowd], rows,
                                       [&] { return VerifyStored(run.v, rows, QXROWD); }));
  const host::Status back =
      GEN_TRACED(kTraceView, tmpl::viewExtendedPut(rows, tmpl::kPseudoWord997, &mode, 2, false));
  if (!s.Ok(loaded) || !s.Ok(back)) return s;
  return s.Merge(CheckRowNames(run));
}

// "<call> (<H>->rvh, <H>->view<rest>)", the form of a traced view call.
std::string ViewCall(const char* call, const std::string& h, const std::string& rest = {}) {
  return std::string(call) + " (" + h + "->rvh, " + h + "->view" + rest + ")";
}

// Every view field of the record `slot` holds into `out`, in one block
// get, with the sizes of the design view's field table.
host::Status BlockGetRecord(const tmpl::CompositeSlot& slot, qxdesign::DesignView view,
                            DefinitionRecord* out) {
  assert(slot.view != nullptr && out != nullptr);
  const qxdesign::DesignViewFields f = qxdesign::FieldsOf(view);
  DefinitionRecord r;
  r.fields.resize(f.fields.size());
  for (size_t i = 0; i < f.fields.size(); ++i) r.fields[i].assign(f.fields[i].size, 0);
  tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(slot), tmpl::ViewOf(slot));
  for (size_t i = 0; i < r.fields.size(); ++i)
    tmpl::BLOCKLIB_Field(b, static_cast<int32_t>(i + 1), r.fields[i].data(), r.fields[i].size());
  const host::Status s = tmpl::BLOCKLIB_errDoGet(b);
  if (!host::isError(s)) *out = std::move(r);
  return s;
}

// Puts `id` (12, verified) into field 1 of `slot` and reads the record;
// `check` runs the view's record check after the read (VerifyStored on
// slot `which`). The traces name the slot by `handle` and the code by
// `keyName` ("lpr->reptdefid").
host::Status ReadById(tmpl::ViewInstance* v, const tmpl::CompositeSlot& slot, int32_t which,
                      const std::string& id, bool check, const std::string& handle,
                      const std::string& keyName) {
  assert(slot.view != nullptr);
  const std::string key = Padded(id, 12);
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED_AS(
          kTraceSteps,
          ViewCall("viewExtendedPut", handle, ", ((1)), " + keyName + ", (12), 1)").c_str(),
          tmpl::viewExtendedPut(slot, kSetId, key.data(), 12, true))) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, ViewCall("viewExtendedRead", handle).c_str(),
                          tmpl::viewExtendedRead(slot))) ||
      !check)
    return s;
  return s.Merge(GEN_TRACED_AS(kTraceSteps, ViewCall("viewExtendedVerify", handle).c_str(),
                               VerifyStored(v, slot, which)));
}

// Opens `slot`, reads the record `id` (checked when `check`) and copies it
// into `out` as design view `view`'s record.
host::Status ReadRecord(tmpl::ViewInstance* v, int32_t slot, const std::string& id, bool check,
                        const std::string& keyName, qxdesign::DesignView view,
                        DefinitionRecord* out) {
  tmpl::CompositeSlot h{};
  const std::string handle = HandleName(slot);
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, slot, &h)) || !s.Ok(ReadById(v, h, slot, id, check, handle, keyName)))
    return s;
  return s.Merge(GEN_TRACED_AS(kTraceSteps, ("BlockGet" + handle + " (lpv)").c_str(),
                               BlockGetRecord(h, view, out)));
}

// Composes `header` with `detail` and back, so that the detail answers
// the lines of the header's record.
host::Status ComposeSet(tmpl::ViewInstance* v, int32_t headerSlot, int32_t detailSlot) {
  tmpl::CompositeSlot h{}, d{};
  host::CompositeHandle toDetail[1] = {}, toHeader[1] = {};
  const std::string header = HandleName(headerSlot), detail = HandleName(detailSlot);
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, headerSlot, &h)) || !s.Ok(OpenSlot(v, detailSlot, &d))) return s;
  toDetail[0] = {tmpl::RvhOf(d), tmpl::ViewOf(d)};
  toHeader[0] = {tmpl::RvhOf(h), tmpl::ViewOf(h)};
  if (!s.Ok(GEN_TRACED_AS(kTraceSteps, ViewCall("viewCompCnt", header, ", 1").c_str(),
                          host::viewCompCnt(tmpl::RvhOf(h), tmpl::ViewOf(h), 1))) ||
      !s.Ok(GEN_TRACED_AS(
          kTraceSteps,
          ViewCall("viewExtendedCompose", header, ", " + header + "composelist").c_str(),
          tmpl::viewExtendedCompose(h, toDetail))) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, ViewCall("viewCompCnt", detail, ", 1").c_str(),
                          host::viewCompCnt(tmpl::RvhOf(d), tmpl::ViewOf(d), 1))))
    return s;
  return s.Merge(GEN_TRACED_AS(
      kTraceSteps, ViewCall("viewExtendedCompose", detail, ", " + detail + "composelist").c_str(),
      tmpl::viewExtendedCompose(d, toHeader)));
}

// --- the column set header and its lines -----------------------------------------------

// The calculation order of the set the header holds was refused (its
// message from index `keep` on the stack): the first line the column view
// refuses when it verifies each line (one whose references lead back to
// its own column, a code that is no column code) is named in the line a
// refused stored record gets, in place of the order's message; the
// integrity check names it in the same words. A set whose lines all pass
// (a reference to a column the set does not have) keeps the order's
// message and answers 2.
host::Status NameCircularColumn(tmpl::ViewInstance* v, size_t keep) {
  const std::string words = qxdesign::WithdrawErrors(v->hpib, keep);
  tmpl::CompositeSlot d{};
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXCOLD, &d)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedRecordClear(d))) ||
      !s.Ok(BrowseAll(d, "", kTraceSteps, [&] { return VerifyStored(v, d, QXCOLD); })))
    return s;
  if (!words.empty()) host::msgPostText(v->hpib, tmpl::kSeverityError, words);
  return kCircular;
}

// The column set header `colSetId`: read and checked, its calculation
// order worked out by the view, then copied into `out`. A circular
// calculation stops the run naming the column (NameCircularColumn); `out`
// keeps what it held.
host::Status ReadColumnSetHeader(tmpl::ViewInstance* v, const std::string& colSetId,
                                 const std::string& keyName, DefinitionRecord* out) {
  tmpl::CompositeSlot h{};
  host::RunningStatus s;
  const int16_t cmd = kCmdCalcOrder;
  if (!s.Ok(OpenSlot(v, QXCOLH, &h)) ||
      !s.Ok(ReadById(v, h, QXCOLH, colSetId, true, "QXCOLH", keyName)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedPut(h, kColhProcessCmd, &cmd, 2, true))))
    return s;
  const size_t keep = static_cast<size_t>(host::msgCount(v->hpib));
  const host::Status p = tmpl::viewExtendedProcess(h);
  char order[kTopoSortBytes + 1] = {};
  const host::Status g = tmpl::viewExtendedGet(h, kColhTopoSort, order, kTopoSortBytes);
  // The view answers a refused order with its message and "CYCLE".
  if (!host::isError(g) && std::strncmp(order, "CYCLE", 5) == 0) return NameCircularColumn(v, keep);
  DefinitionRecord colh;
  if (s.Ok(GEN_TRACED_AS(kTraceSteps, "viewExtendedProcess (QXCOLH->rvh, QXCOLH->view)", p)) &&
      s.Ok(GEN_TRACED(kTraceSteps, g)) &&
      s.Ok(GEN_TRACED_AS(kTraceSteps, "BlockGetQXCOLH (lpv)",
                         BlockGetRecord(h, qxdesign::DesignView::kColh, &colh))))
    *out = std::move(colh);
  return s;
}

// Every COLID of set `colSetId` in QXCOLD names a column 1 to 99;
// otherwise the run stops with a message naming the set and the column.
host::Status CheckColumnIds(tmpl::ViewInstance* v, work::WorkDb& db, const std::string& colSetId) {
  return work::ForEachColumnId(db, Padded(colSetId, 12), [&](std::string_view code) {
    const int n = qxdesign::ColumnNumber(code);
    if (n >= 1 && n <= qxdesign::kMaxColumns) return host::VIEW_OK;
    host::msgPostText(v->hpib, tmpl::kSeverityError,
                      FormatText(kMsgBadColumn, Trimmed(code.data(), code.size()), colSetId));
    return host::HOST_BAD_ARGUMENT;
  });
}

// The lines of the column set the header view holds (`colSetId`) loaded
// into QXCOLD beside the sets there, each verified by its view first.
//
// The lines are verified in the column view's check mode 1, in which its
// circular-reference checks pass: done line by line they look the set's
// other lines up again for every reference. The header's calculation
// order, worked out over the whole set before (ReadColumnSetHeader), has
// refused every circle. The mode is put back after the load.
host::Status LoadColumnLines(tmpl::ViewInstance* v, work::WorkDb& db,
                             const work::WorkCatalogue& cat, const std::string& colSetId) {
  constexpr int16_t kReferencesPass = 1;
  tmpl::CompositeSlot d{};
  int16_t mode = 0;
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXCOLD, &d)) ||
      !s.Ok(GEN_TRACED(kTraceView, tmpl::viewExtendedGet(d, tmpl::kPseudoWord997, &mode, 2))) ||
      !s.Ok(GEN_TRACED(kTraceView,
                       tmpl::viewExtendedPut(d, tmpl::kPseudoWord997, &kReferencesPass, 2, false))))
    return s;
  const host::Status loaded =
      GEN_TRACED_AS(kTraceSteps, "populateQXCOLD (lpv)",
                    work::LoadFromView(db, cat[work::WorkTableId::kCold], d,
                                       [&] { return VerifyStored(v, d, QXCOLD); }));
  const host::Status back =
      GEN_TRACED(kTraceView, tmpl::viewExtendedPut(d, tmpl::kPseudoWord997, &mode, 2, false));
  if (!s.Ok(loaded) || !s.Ok(back)) return s;
  return s.Merge(CheckColumnIds(v, db, colSetId));
}

// --- the definitions as a table of steps ----------------------------------------------

struct Definitions {
  tmpl::ViewInstance* v;
  RunDefinitions& run;
};

host::Status ReportSpecification(Definitions& d) {
  tmpl::CompositeSlot rept{};
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(d.v, QXREPT, &rept)) ||
      !s.Ok(GEN_TRACED(kTraceSteps, tmpl::viewExtendedInit(rept))))
    return s;
  return s.Merge(ReadRecord(d.v, QXREPT, RequestText(d.v, kReptDefId, 12), true, "lpr->reptdefid",
                            qxdesign::DesignView::kRept, &d.run.rept));
}

host::Status RowSetHeader(Definitions& d) {
  d.run.rowSetId = d.run.rept.Text(kReptRowSet);
  d.run.dataSetId = d.run.rept.Text(kReptDataSet);
  const host::Status s = ReadRecord(d.v, QXROWH, d.run.rowSetId, true, "ROWSETID",
                                    qxdesign::DesignView::kRowh, &d.run.rowh);
  if (!host::isError(s)) d.run.rowSetDesc = d.run.rowh.Text(kSetDesc);
  return s;
}

host::Status ColumnSetHeader(Definitions& d) {
  return ReadColumnSetHeader(d.v, d.run.ReportColSetId(), "COLSETID", &d.run.colh);
}

host::Status DataDefinition(Definitions& d) {
  if (d.run.dataSetId.empty()) return host::VIEW_OK;
  const host::Status s = ReadRecord(d.v, QXDATA, d.run.dataSetId, false, "DATASETID",
                                    qxdesign::DesignView::kData, &d.run.data);
  if (!host::isError(s)) d.run.dataSetDesc = d.run.data.Text(kSetDesc);
  return s;
}

// Each failing step has traced its own calls.
constexpr Step<Definitions> kDefinitionSteps[] = {
    {"report specification", nullptr, nullptr, ReportSpecification},
    {"row set header", nullptr, nullptr, RowSetHeader},
    {"column set header", nullptr, nullptr, ColumnSetHeader},
    {"data definition", nullptr, nullptr, DataDefinition},
};

// --- the views of a run ----------------------------------------------------------------

// The options record, made with its defaults when the company has none,
// else verified by its view as a stored record is (VerifyStored: a UNITS
// the view refuses would lay the page out in no known unit); its UNITS
// into the run's definitions.
host::Status ReadOptions(GenRun& run) {
  tmpl::ViewInstance* v = run.v;
  tmpl::CompositeSlot opt{};
  int32_t exists = 0;
  int16_t units = 0;
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXOPT, &opt)) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, "viewExtendedInit (QXOPT->rvh, QXOPT->view)",
                          tmpl::viewExtendedInit(opt))) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, "viewExtendedExists (QXOPT->rvh, QXOPT->view, &bExists)",
                          tmpl::viewExtendedExists(opt, &exists))) ||
      !s.Ok(exists != 0 ? GEN_TRACED_AS(kTraceSteps, "viewExtendedRead (QXOPT->rvh, QXOPT->view)",
                                        tmpl::viewExtendedRead(opt))
                        : GEN_TRACED_AS(kTraceSteps, "viewExtendedInsert(QXOPT->rvh, QXOPT->view)",
                                        tmpl::viewExtendedInsert(opt))) ||
      (exists != 0 &&
       !s.Ok(GEN_TRACED_AS(kTraceSteps, "viewExtendedVerify (QXOPT->rvh, QXOPT->view)",
                           VerifyStored(v, opt, QXOPT)))) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps,
                          "viewExtendedGet (QXOPT->rvh, QXOPT->view, ((10)), &QXOPT_UNITS, (2))",
                          tmpl::viewExtendedGet(opt, kOptUnits, &units, 2))))
    return s;
  run.defs.pageUnits = units;
  return s;
}

}  // namespace

host::Status ReadDefinitions(GenRun& run) {
  tmpl::ViewInstance* v = run.v;
  assert(v != nullptr);
  RunDefinitions& defs = run.defs;
  // Nothing read before stays: the data definition in particular.
  defs.rept = {};
  defs.rowh = {};
  defs.colh = {};
  defs.data = {};
  defs.dataSetId.clear();
  defs.dataSetDesc.clear();
  Definitions d{v, defs};
  host::RunningStatus s;
  if (!s.Ok(WalkSteps(run, kTraceSteps, kDefinitionSteps, d))) return s;
  host::tracePrintf("QX0900 definitions rows %s columns %s data %s", defs.rowSetId.c_str(),
                    defs.ReportColSetId().c_str(), defs.dataSetId.c_str());
  return s;
}

host::Status LoadColumnSet(GenRun& run, const std::string& colSetId) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  bool loaded = false;
  host::RunningStatus s;
  if (!s.Ok(work::ColumnSetHasLines(db, Padded(colSetId, 12), &loaded)) || loaded) return s;
  // The header is read for its checks (the set exists, its calculations
  // are not circular); the run's definitions keep the report's header.
  DefinitionRecord header;
  if (!s.Ok(ReadColumnSetHeader(v, colSetId, "lpv->QXROWD.COLSETID", &header))) return s;
  return s.Merge(LoadColumnLines(v, db, cat, colSetId));
}

host::Status OpenAndReadViews(GenRun& run) {
  tmpl::ViewInstance* v = run.v;
  assert(v != nullptr);
  // Fresh instances for every run: details before their headers.
  static const int32_t kClosed[] = {QXHEAD,     QXTTLS,  QXHDR1, QXHDR1 + 1, QXHDR1 + 2, QXHDR1 + 3,
                                    QXHDR1 + 4, QXDATA,  GLOPT,  QXLINE,     QXROWD,     QXREPT,
                                    QXROWH,     QXCOLD,  QXCOLH, QXCOYD,     QXCOYH,     ASORGS,
                                    QXCOYD2,    QXCOYH2, QXCUBE, QXINFO};
  for (int32_t slot : kClosed) tmpl::CloseComposite(v, slot);
  tmpl::CompositeSlot gl{};
  host::RunningStatus s;
  if (!s.Ok(ReadOptions(run)) || !s.Ok(ComposeSet(v, QXROWH, QXROWD)) ||
      !s.Ok(ComposeSet(v, QXCOLH, QXCOLD)) || !s.Ok(ComposeSet(v, QXCOYH, QXCOYD)) ||
      !s.Ok(ComposeSet(v, QXCOYH2, QXCOYD2)) || !s.Ok(ReadDefinitions(run)) ||
      !s.Ok(OpenSlot(v, GLOPT, &gl)) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, "viewExtendedInit (GLOPT->rvh, GLOPT->view)",
                          tmpl::viewExtendedInit(gl))))
    return s;
  return s.Merge(GEN_TRACED_AS(kTraceSteps, "viewExtendedRead (GLOPT->rvh, GLOPT->view)",
                               tmpl::viewExtendedRead(gl)));
}

host::Status PopulateWorkTables(GenRun& run) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  // The row set's lines, each verified by its view first, then the column
  // set's.
  tmpl::CompositeSlot rows{};
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(v, QXROWD, &rows)) || !s.Ok(LoadRowLines(run, rows)) ||
      !s.Ok(GEN_TRACED_AS(kTraceSteps, "emptyTABLE (lpv, \"QXCOLD\")", db.EmptyTable("QXCOLD"))))
    return s;
  return s.Merge(LoadColumnLines(v, db, cat, run.defs.ReportColSetId()));
}

}  // namespace qxgen
