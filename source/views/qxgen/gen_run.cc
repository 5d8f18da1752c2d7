// The generation run of QX0900 (gen_run.h).
#include "gen_run.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "gen_process.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/runs.h"
#include "host/trace.h"
#include "template/composites.h"
#include "template/filter_text.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"
#include "work/load.h"
#include "work/transfer.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {
namespace {

constexpr int kSeverityError = 3;
constexpr int16_t kSortByCompany = 3;

// Fields of the views the run reads.
constexpr int32_t kCoyGroupId = 1, kCoyOrgId = 3, kCoyRateType = 4;  // QX0010, QX0011
constexpr int32_t kOrgId = 0;                                        // AS0020
constexpr int32_t kDflRateType = 35;                                 // GL0005
constexpr int32_t kNextSequence = 2;                                 // CS0020

// The views of the work tables, by ID, in the instance's slots.
work::ViewOpener WorkViews(tmpl::ViewInstance* v) {
  return [v](const char* id, tmpl::CompositeSlot* out) -> host::Status {
    static const struct {
      const char* id;
      int32_t slot;
    } kSlots[] = {{"QX0111", QXROWD},     {"QX0121", QXCOLD},     {"QX0400", QXLINE},
                  {"QX0401", QXHEAD},     {"QX0405", QXTTLS},     {"QX0410", QXCUBE},
                  {"QX0411", QXHDR1},     {"QX0412", QXHDR1 + 1}, {"QX0413", QXHDR1 + 2},
                  {"QX0414", QXHDR1 + 3}, {"QX0415", QXHDR1 + 4}, {"QX0420", QXINFO}};
    for (const auto& e : kSlots)
      if (std::strcmp(e.id, id) == 0) return OpenSlot(v, e.slot, out);
    return host::HOST_BAD_ARGUMENT;
  };
}

// GetSequenceNumber: reads CS0020's next number as the run's, puts the one
// after it back and updates, in a transaction of its own. The caller has
// begun the transaction and commits or rolls back.
host::Status GetSequenceNumber(tmpl::ViewInstance* v, unsigned char seqno[10]) {
  GeneratorState* st = State(v);
  host::meterSetText(st->run.meter, "Getting Sequence Number...");
  if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
  tmpl::CompositeSlot seq{};
  host::Status s = OpenSlot(v, CSSEQN, &seq);
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedInit(seq)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedRead(seq)));
  if (host::isError(s)) return s;
  unsigned char next[10] = {};
  s = host::mergeStatus(s,
                        GEN_TRACED("qxgen", tmpl::viewExtendedGet(seq, kNextSequence, next, 10)));
  if (host::isError(s)) return s;
  std::memcpy(seqno, next, 10);
  unsigned char one[10] = {};
  host::decFromScaled(one, 10, 1);
  s = host::mergeStatus(s, GEN_TRACED("qxgen", host::decAdd(next, 10, 0, one, 10, 0)));
  if (host::isError(s)) return s;
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen", tmpl::viewExtendedPut(seq, kNextSequence, next, 10, true)));
  if (host::isError(s)) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedUpdate(seq)));
}

// Fetches every record of the browse `filter` in `slot`, calling `each`
// after each fetch. Only VIEW_END ends the loop.
template <typename Each>
host::Status BrowseAll(const tmpl::CompositeSlot& slot, const std::string& filter, Each each) {
  host::Status s = GEN_TRACED("qxgen", tmpl::viewExtendedBrowse(slot, filter.c_str(), true));
  if (host::isError(s)) return s;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(slot);
    if (f == host::VIEW_END) return s;
    s = host::mergeStatus(s, f);
    if (host::isError(s)) return GEN_TRACED("qxgen", s);
    s = host::mergeStatus(s, each());
    if (host::isError(s)) return s;
  }
}

// Writes the run's record (host/runs.h): the request as the record holds
// it now, the run number in SEQNO. Called inside the transfer's
// transaction.
host::Status WriteRunRecord(tmpl::ViewInstance* v, const unsigned char seqno[10]) {
  int64_t number = 0;
  host::Status s = host::decToScaled64(seqno, 10, &number);
  if (host::isError(s)) return s;
  std::vector<host::FieldEntry> fields;
  const tmpl::ViewDescriptor& d = *v->desc;
  for (int32_t n = 1; n <= tmpl::FieldCount(d); ++n)
    if (tmpl::FieldValid(d, n) && d.attrs[n].tblNo == 0) fields.push_back(tmpl::FieldDef(d, n));
  return host::runRecordWrite(v->wLinkNo, number, RequestText(v, kReptDefId, 12), fields.data(),
                              fields.size(), v->images[0]);
}

// GenerateCompany with the reads on the instance's link inside one read
// level of the link: they take the file locks once and see one snapshot.
// The pass's writes on that link (the account synchronisation) run as they
// would without it (host/link.h); the level ends before the transfer.
host::Status GenerateCompanyReading(tmpl::ViewInstance* v, work::WorkDb& db,
                                    const work::WorkCatalogue& cat, const RunCompany& c) {
  int16_t level = 0;
  uint32_t id = 0;
  const bool reading = host::lnkBeginReadTrans(v->wLinkNo, &level, &id) == 0;
  const host::Status s = GenerateCompany(v, db, cat, c);
  if (reading) host::lnkCommitTrans(v->wLinkNo, &level, id);
  return s;
}

// The run's steps after the work tables exist; the caller closes the work
// database whatever this answers.
host::Status RunSteps(tmpl::ViewInstance* v, work::WorkDb& db) {
  GeneratorState* st = State(v);
  st->run.sectNo = 1;
  // Column positions belong to the run that made them.
  st->colsPositioned = false;
  work::WorkCatalogue cat;
  host::Status s = GEN_TRACED("qxgen5", work::BuildCatalogue(&cat));
  if (host::isError(s)) return s;
  s = host::mergeStatus(s, GEN_TRACED("qxgen5", db.CreateTables(cat)));
  if (host::isError(s)) return s;

  // The run number, committed on its own.
  unsigned char seqno[10] = {};
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::fileTransBegin(v)));
  if (host::isError(s)) return s;
  host::Status q = GetSequenceNumber(v, seqno);
  bool zero = false;
  if (!host::isError(q) && q != host::VIEW_CANCELLED) {
    int64_t number = 0;
    q = host::mergeStatus(q, host::decToScaled64(seqno, 10, &number));
    zero = !host::isError(q) && number == 0;
  }
  if (host::isError(q) || q == host::VIEW_CANCELLED || zero) {
    GEN_TRACED("qxgen", tmpl::fileTransRollback(v));
    if (zero) {
      host::msgPostText(v->hpib, kSeverityError, kMsgNoSequence);
      return host::HOST_BAD_ARGUMENT;
    }
    return q;
  }
  s = host::mergeStatus(s, q);
  s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::fileTransCommit(v)));
  if (host::isError(s)) return s;
  std::memcpy(tmpl::FieldData(v, kSeqNo, v->images), seqno, 10);

  s = host::mergeStatus(s, OpenAndReadViews(v, db, cat));
  if (host::isError(s)) return s;

  std::vector<RunCompany> companies;
  s = host::mergeStatus(s, CompanyList(v, &companies));
  if (host::isError(s)) return s;
  // The last company actually generated (a blank ORGID generates nothing).
  std::string lastGenerated;
  for (const RunCompany& c : companies) {
    host::tracePrintf("QX0900 run company %s rate type %s", c.orgId.c_str(), c.rateType.c_str());
    if (host::meterCancelled(st->run.meter)) return CancelledByUser(v);
    s = host::mergeStatus(s, GenerateCompanyReading(v, db, cat, c));
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
    if (!c.orgId.empty()) lastGenerated = c.orgId;
  }
  const bool consolidate =
      tmpl::RecordInt16(v, kSortBy) == kSortByCompany && tmpl::RecordInt16(v, kSwConsol) == 1;
  if (consolidate && !lastGenerated.empty()) {
    // The consolidated calculations on section 1 with the last company's
    // calculated-row lines, then zero suppression on the final amounts.
    CalcScope scope;
    scope.orgId = lastGenerated;
    scope.colSetId = st->run.colSetId;
    s = host::mergeStatus(s, CalcRows(v, db, cat, scope));
    if (!host::isError(s)) s = host::mergeStatus(s, CalcColumns(v, db, cat, scope));
    if (!host::isError(s)) s = host::mergeStatus(s, CalcPercentages(v, db, cat, scope));
    if (!host::isError(s)) s = host::mergeStatus(s, CalcTotals(v, db, cat, scope));
    if (!host::isError(s)) s = host::mergeStatus(s, SuppressZerosAndBreakPages(v, db, cat));
    if (!host::isError(s)) s = host::mergeStatus(s, ConsolidatedCube(v, db, cat, companies));
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  }

  // downloadTablesSqlite: the whole run in one transaction; its last cancel
  // poll comes before the commit.
  // The output views are opened before the transaction begins, so that the
  // transaction is the only one they write in.
  for (const char* id : {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0412", "QX0413",
                         "QX0414", "QX0415", "QX0420"}) {
    tmpl::CompositeSlot out{};
    s = host::mergeStatus(s, WorkViews(v)(id, &out));
    if (host::isError(s)) return s;
  }
  work::TransferRequest r;
  r.instance = v;
  r.open = WorkViews(v);
  std::memcpy(r.seqno, seqno, 10);
  r.reportId = RequestText(v, kReptDefId, 12);
  r.meter = st->run.meter;
  r.record = [v, &seqno]() { return WriteRunRecord(v, seqno); };
  s = host::mergeStatus(s, GEN_TRACED("qxgen5", work::TransferRun(db, cat, r)));
  if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  host::meterSetText(st->run.meter, "Finished Generating Report...");
  return s;
}

}  // namespace

host::Status CompanyList(tmpl::ViewInstance* v, std::vector<RunCompany>* out) {
  out->clear();
  GeneratorState* st = State(v);
  if (tmpl::RecordInt16(v, kSortBy) != kSortByCompany) {
    out->push_back({st->company.orgId, st->company.rateType});
    return host::VIEW_OK;
  }
  host::Status s = host::VIEW_OK;
  if (tmpl::RecordInt16(v, kSwCoyGrp) != 0) {
    const std::string group = tmpl::FilterQuote(RequestText(v, kCoyGroup, 12));
    const std::string filter = "GROUPID >= " + group + " AND GROUPID <= " + group;
    tmpl::CompositeSlot head{}, lines{};
    s = OpenSlot(v, QXCOYH, &head);
    if (!host::isError(s)) s = host::mergeStatus(s, OpenSlot(v, QXCOYD, &lines));
    if (host::isError(s)) return s;
    return host::mergeStatus(
        s, BrowseAll(head, filter, [&]() -> host::Status {
          char groupId[12];
          host::Status g =
              GEN_TRACED("qxgen", tmpl::viewExtendedGet(head, kCoyGroupId, groupId, 12));
          if (host::isError(g)) return g;
          // The lines' browse keeps to the group their record holds.
          g = host::mergeStatus(g, GEN_TRACED("qxgen", tmpl::viewExtendedRecordClear(lines)));
          if (host::isError(g)) return g;
          g = host::mergeStatus(g, GEN_TRACED("qxgen", tmpl::viewExtendedPut(lines, kCoyGroupId,
                                                                             groupId, 12, false)));
          if (host::isError(g)) return g;
          return host::mergeStatus(
              g, BrowseAll(lines, filter, [&]() -> host::Status {
                char org[6], rate[2];
                host::Status m =
                    GEN_TRACED("qxgen", tmpl::viewExtendedGet(lines, kCoyOrgId, org, 6));
                if (!host::isError(m))
                  m = host::mergeStatus(
                      m, GEN_TRACED("qxgen", tmpl::viewExtendedGet(lines, kCoyRateType, rate, 2)));
                if (!host::isError(m)) out->push_back({Trimmed(org, 6), Trimmed(rate, 2)});
                return m;
              }));
        }));
  }
  // A company range: the companies of the installation, with the default
  // rate type of the G/L options.
  tmpl::CompositeSlot opt{}, orgs{};
  s = OpenSlot(v, GLOPT, &opt);
  if (!host::isError(s)) s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedInit(opt)));
  if (!host::isError(s)) s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedRead(opt)));
  char rate[2] = {' ', ' '};
  if (!host::isError(s))
    s = host::mergeStatus(s,
                          GEN_TRACED("qxgen", tmpl::viewExtendedGet(opt, kDflRateType, rate, 2)));
  if (!host::isError(s)) s = host::mergeStatus(s, OpenSlot(v, ASORGS, &orgs));
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen", tmpl::viewExtendedInit(orgs)));
  if (host::isError(s)) return s;
  const std::string filter =
      "ORGTYPE = 1 AND ORGID >= " + tmpl::FilterQuote(RequestText(v, kCoyFrom, 6)) +
      " AND ORGID <= " + tmpl::FilterQuote(RequestText(v, kCoyTo, 6));
  const std::string rateType = Trimmed(rate, 2);
  return host::mergeStatus(s, BrowseAll(orgs, filter, [&]() -> host::Status {
                             char org[6];
                             const host::Status m =
                                 GEN_TRACED("qxgen", tmpl::viewExtendedGet(orgs, kOrgId, org, 6));
                             if (!host::isError(m)) out->push_back({Trimmed(org, 6), rateType});
                             return m;
                           }));
}

host::Status GenerateReportRun(tmpl::ViewInstance* v) {
  work::WorkDb db(v->hpib);
  host::Status s = GEN_TRACED("qxgen5", db.Open());
  if (!host::isError(s)) s = RunSteps(v, db);
  // The work database goes on every path; a close that is not clean fails a
  // run that had not failed.
  const host::Status c = db.Close();
  if (c != 0 && !host::isError(s) && s != host::VIEW_CANCELLED) s = GEN_TRACED("qxgen5", c);
  return s;
}

}  // namespace qxgen
