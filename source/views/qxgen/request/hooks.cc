// The put hooks of the QX0900 request (request/request.h).
//
// Map: record helpers; the rate and currency hooks; report group and
// report specification; consolidation switches; the dispatch.
#include "request/request.h"

#include <cstring>
#include <string>
#include <vector>

#include "design/stored_fault.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/currency.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/session.h"
#include "request/record.h"
#include "template/composites.h"
#include "template/field_access.h"
#include "template/fieldblock.h"
#include "template/init_verify.h"
#include "template/messages.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {

constexpr int kRateSize = 8;

// --- record helpers ------------------------------------------------------------------

std::string Text(tmpl::ViewInstance* v, int32_t n) {
  return std::string(reinterpret_cast<const char*>(At(v, n)), Width(v, n));
}
void SetRate(tmpl::ViewInstance* v, int64_t rate) {
  host::decFromScaled(At(v, kRateExch), kRateSize, rate);
}
void SetDate(tmpl::ViewInstance* v, int32_t n, int32_t date) { host::datePack(At(v, n), date); }

// The functional currency, blank-padded to 3.
std::string Functional(tmpl::ViewInstance* v) {
  std::string home = State(v)->company.homeCurrency;
  home.resize(3, ' ');
  return home;
}

// --- rates and currencies ----------------------------------------------------------------

// RATEEXCH, RATEDATE and RATEOP from the rate that turns functional-currency
// amounts into report-currency amounts on RATEDATE under RATETYPE.
host::Status putetc_rateinfo(tmpl::ViewInstance* v) {
  host::LinkId system = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, host::lnkSystem(v->hpib, &system)))) return s;
  int32_t date = 0;
  host::dateUnpack(At(v, kRateDate), &date);
  host::RateRecord rate;
  int result = host::kRateNone;
  if (!s.Ok(GEN_TRACED(kTraceView,
                       host::rateLookup(system, RequestText(v, kCurnCode, Width(v, kCurnCode)),
                                        RequestText(v, kRateType, Width(v, kRateType)),
                                        State(v)->company.homeCurrency, date, &rate, &result))))
    return s;
  tmpl::SetRecordInt16(v, kSwRate, 0);
  switch (result) {
    case host::kRateFound:
      SetRate(v, rate.rate);
      SetDate(v, kRateDate, rate.date);
      tmpl::SetRecordInt16(v, kRateOp, rate.oper);
      return s;
    case host::kRateNone:
    case host::kRateLater:
      // No rate is no rate: 0 keeps a generation from translating at 1:1
      // until a rate is put or found.
      SetRate(v, 0);
      host::msgPostText(v->hpib, kSeverityWarning, kMsgNoRate);
      return host::VIEW_WARNING;
    case host::kRateBroken:
      // A stored rate that breaks a rate rule is never taken.
      host::msgPostText(v->hpib, tmpl::kSeverityError,
                        "Invalid Input. Company " + State(v)->company.orgId + ": " +
                            host::rateLookupFault(rate, result, date) + ".");
      return host::VIEW_CHECK_FAILED;
    default:
      host::msgPostText(v->hpib, tmpl::kSeverityError, kMsgRateOverflow);
      return host::HOST_OVERFLOW;
  }
}

// The report currency in the functional currency: rate type, rate,
// operator and rate date reset. Always: CURNDEC from the currency.
host::Status putetc_curncode(tmpl::ViewInstance* v) {
  GeneratorState* st = State(v);
  if (Text(v, kCurnCode) == Functional(v)) {
    SetText(v, kRateType, st->company.rateType);
    SetRate(v, host::kRateOne);
    tmpl::SetRecordInt16(v, kRateOp, 1);
    const int32_t today = host::sessionDate(v->hpib);
    SetDate(v, kRateDate, today);
    std::string year = "1900";
    int16_t period = 1;
    if (host::fiscalPeriodOfDate(v->wLinkNo, today, &year, &period) == host::VIEW_OK) {
      int32_t start = 0, end = 0;
      if (host::fiscalPeriodDates(v->wLinkNo, year, period, &start, &end) == host::VIEW_OK)
        SetDate(v, kRateDate, end);
    }
  }
  host::LinkId system = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, host::lnkSystem(v->hpib, &system)))) return s;
  host::CurrencyRecord currency;
  if (host::currencyRead(system, RequestText(v, kCurnCode, Width(v, kCurnCode)), &currency) ==
      host::VIEW_OK)
    tmpl::SetRecordInt16(v, kCurnDec, currency.decimals);
  return s;
}

host::Status putetc_rateexch(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kSwRate, 1);
  return host::VIEW_OK;
}

// A currency put: decimals and resets, then the rate.
host::Status CurrencyChanged(tmpl::ViewInstance* v) {
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED_AS(kTraceView, "putetc_curncode(lpv)", putetc_curncode(v)))) return s;
  return s.Merge(GEN_TRACED_AS(kTraceView, "putetc_rateinfo(lpv)", putetc_rateinfo(v)));
}

// --- consolidation switches ----------------------------------------------------------------

host::Status PutEtc_SWCONSOL(tmpl::ViewInstance* v) {
  if (tmpl::RecordInt16(v, kSwConsol) == 1)
    for (int n = 1; n <= kSegments; ++n) tmpl::SetRecordInt16(v, SegSwCon(n), 1);
  return host::VIEW_OK;
}

host::Status PutEtc_SORTBY(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kSwConsol, 1);
  return PutEtc_SWCONSOL(v);
}

// The data defaults of a specification without a data definition.
void InitQXDATA(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kSwConsol, 1);
  tmpl::SetRecordInt16(v, kSortBy, 1);
  SetText(v, kSortBySeg, "");
  SetText(v, kAcctFrom, "");
  SetText(v, kAcctTo, std::string(45, 'Z'));
  tmpl::SetRecordInt16(v, kSwSortCode, 0);
  SetText(v, kGroupFrom, "");
  SetText(v, kGroupTo, std::string(12, 'Z'));
  SetText(v, kGrpSortFr, "");
  SetText(v, kGrpSortTo, std::string(12, 'Z'));
  tmpl::SetRecordInt16(v, kSwCoyGrp, 0);
  SetText(v, kCoyFrom, "");
  SetText(v, kCoyTo, std::string(6, 'Z'));
  SetText(v, kCoyGroup, "");
  tmpl::SetRecordInt16(v, kSwTrnslate, 0);
  for (int n = 1; n <= kSegments; ++n) {
    SetText(v, SegFrom(n), "");
    SetText(v, SegTo(n), std::string(15, 'Z'));
    tmpl::SetRecordInt16(v, SegSwCon(n), 1);
  }
}

// --- field blocks from another view ------------------------------------------------------

// One field of another view copied into a request field.
struct Copy {
  int32_t from;
  int32_t to;
};

// Gets `copies` through `lpBlock` (begun for the view to copy from)
// straight into the request, in one block.
host::Status BlockGet(tmpl::ViewInstance* v, const std::vector<Copy>& copies,
                      tmpl::FieldBlock* lpBlock) {
  if (lpBlock == nullptr) return host::VIEW_NO_MEMORY;
  for (const Copy& c : copies) tmpl::BLOCKLIB_Field(lpBlock, c.from, At(v, c.to), Width(v, c.to));
  return GEN_TRACED_AS(kTraceView, "BLOCKLIB_errDoGet(lpBlock)", tmpl::BLOCKLIB_errDoGet(lpBlock));
}

tmpl::FieldBlock* Begin(tmpl::ViewInstance* v, int32_t slot) {
  return tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(v->composites[slot]), tmpl::ViewOf(v->composites[slot]));
}

// Opens composite `slot`, puts the 12-character `code` into its key field
// 1 (verified) and reads the record. The traces name the slot `handle`
// and the code `codeName`.
host::Status ReadByCode(tmpl::ViewInstance* v, int32_t slot, const char* code,
                        const std::string& handle, const std::string& codeName) {
  const std::string putCall = "viewExtendedPut (" + handle + "->rvh, " + handle +
                              "->view, ((1)), " + codeName + ", (12), 1)";
  const std::string readCall = "viewExtendedRead (" + handle + "->rvh, " + handle + "->view)";
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::OpenComposite(v, slot))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, putCall.c_str(),
                          tmpl::viewExtendedPut(v->composites[slot], 1, code, 12, true))))
    return s;
  return s.Merge(
      GEN_TRACED_AS(kTraceView, readCall.c_str(), tmpl::viewExtendedRead(v->composites[slot])));
}

// QX0130 fields 7..21 (switches and ranges), then SEGnFROM, SEGnTO and
// SEGnSWCON at 22 + 3 (n - 1), into the request fields of the same names.
host::Status BlockGetQXDATA(tmpl::ViewInstance* v) {
  static const int32_t kSingles[] = {kSwConsol,   kSortBy,    kSortBySeg, kAcctFrom,  kAcctTo,
                                     kSwSortCode, kGroupFrom, kGroupTo,   kGrpSortFr, kGrpSortTo,
                                     kSwCoyGrp,   kCoyFrom,   kCoyTo,     kCoyGroup,  kSwTrnslate};
  std::vector<Copy> copies;
  int32_t from = 7;
  for (int32_t to : kSingles) copies.push_back({from++, to});
  for (int n = 1; n <= kSegments; ++n) {
    copies.push_back({from++, SegFrom(n)});
    copies.push_back({from++, SegTo(n)});
    copies.push_back({from++, SegSwCon(n)});
  }
  return BlockGet(v, copies, Begin(v, QXDATA));
}

// --- report group and report specification -------------------------------------------------

host::Status PutEtc_GROUPID(tmpl::ViewInstance* v) {
  char code[12];
  std::memcpy(code, At(v, kGroupId), sizeof code);
  host::RunningStatus s;
  if (!s.Ok(ReadByCode(v, QXRPGH, code, "QXRPGH", "lpr->groupid"))) return s;
  // QX0020's description and delivery fields, whatever TYPE is.
  const std::vector<Copy> copies = {
      {2, kGroupIdD},  {7, kDelMethod}, {15, kEmailMsgId}, {12, kSwEType},    {13, kRecipient},
      {14, kRecGroup}, {8, kFormat},    {9, kSwSingle},    {19, kSwContents}, {10, kFileName},
      {11, kPrintDir}, {16, kNoCopies}, {17, kCollate}};
  return s.Merge(BlockGet(v, copies, Begin(v, QXRPGH)));
}

// The record composite `slot` holds (the specification QX0190 or its data
// definition QX0130), verified by its own view before the request takes
// its values: a value written behind the view's back (a SORTBY, RPTTYPE,
// range or report currency the view refuses when typed) is told in the
// line of a refused stored record naming the company, view, record, field
// and value, in the words the view gives it when typed
// (design/stored_fault.h), 1140, as the integrity check names it. The
// request's own check would refuse the value copied into it without
// naming where it came from. Otherwise 0.
host::Status StoredRecordFault(tmpl::ViewInstance* v, int32_t slot, const char* viewId) {
  const tmpl::CompositeSlot& record = v->composites[slot];
  const qxdesign::StoredFault f =
      qxdesign::VerifyStoredRecord(v->hpib, v->wLinkNo, tmpl::RvhOf(record), tmpl::ViewOf(record),
                                   State(v)->company.orgId, viewId);
  if (!f.refused) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, f.line);
  return host::VIEW_CHECK_FAILED;
}

host::Status PutEtc_REPTDEFID(tmpl::ViewInstance* v) {
  char code[12];
  std::memcpy(code, At(v, kReptDefId), sizeof code);
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::OpenComposite(v, QXDATA))) ||
      !s.Ok(ReadByCode(v, QXREPT, code, "QXREPT", "lpr->reptdefid")) ||
      !s.Ok(StoredRecordFault(v, QXREPT, "QX0190")))
    return s;

  // QX0190's fields; the delivery fields only for a single specification.
  char dataSetId[13] = {};
  tmpl::FieldBlock* lpBlock = Begin(v, QXREPT);
  tmpl::BLOCKLIB_Field(lpBlock, 10, dataSetId, 12);
  std::vector<Copy> copies = {{2, kReptDefIdD}, {28, kRptType},    {31, kSwRptOptns},
                              {29, kSwPageNos}, {69, kSwAudtInfo}, {11, kCurnCode},
                              {12, kRateType}};
  if (tmpl::RecordInt16(v, kType) == kTypeSpec) {
    const std::vector<Copy> delivery = {
        {32, kDelMethod}, {33, kEmailMsgId}, {67, kSwEType},  {34, kRecipient}, {35, kRecGroup},
        {36, kFormat},    {68, kFileName},   {37, kPrintDir}, {38, kNoCopies},  {39, kCollate}};
    copies.insert(copies.end(), delivery.begin(), delivery.end());
  }
  if (!s.Ok(BlockGet(v, copies, lpBlock))) return s;
  // The data definition, or the data defaults without one.
  if (tmpl::IsBlank(dataSetId, 12)) InitQXDATA(v);
  else if (!s.Ok(ReadByCode(v, QXDATA, dataSetId, "QXDATA", "DATASETID")) ||
           !s.Ok(StoredRecordFault(v, QXDATA, "QX0130")) || !s.Ok(BlockGetQXDATA(v)))
    return s;
  // The specification's currency as a put of CURNCODE would take it.
  return s.Merge(CurrencyChanged(v));
}

}  // namespace

// --- the dispatch ------------------------------------------------------------------------------

host::Status GenPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  // The request as the put left it, to be restored whole if a hook fails
  // half-way (the template then puts the field's old value back).
  const std::vector<unsigned char> before(v->images[0], v->images[0] + v->imageLength[0]);
  host::Status s = host::VIEW_OK;
  switch (field) {
    case kReptDefId:
      s = GEN_TRACED_AS(kTraceView, "PutEtc_REPTDEFID (lpv)", PutEtc_REPTDEFID(v));
      break;
    case kGroupId: s = GEN_TRACED_AS(kTraceView, "PutEtc_GROUPID (lpv)", PutEtc_GROUPID(v)); break;
    case kSwConsol:
      s = GEN_TRACED_AS(kTraceView, "PutEtc_SWCONSOL (lpv)", PutEtc_SWCONSOL(v));
      break;
    case kCurnCode: s = CurrencyChanged(v); break;
    case kRateType:
    case kRateDate:
      s = GEN_TRACED_AS(kTraceView, "putetc_rateinfo(lpv)", putetc_rateinfo(v));
      break;
    case kRateExch:
      s = GEN_TRACED_AS(kTraceView, "putetc_rateexch(lpv)", putetc_rateexch(v));
      break;
    case kSortBy: s = GEN_TRACED_AS(kTraceView, "PutEtc_SORTBY (lpv)", PutEtc_SORTBY(v)); break;
    default: break;
  }
  if (host::isError(s)) std::memcpy(v->images[0], before.data(), before.size());
  return s;
}

}  // namespace qxgen
