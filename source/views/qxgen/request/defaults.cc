// The record defaults, the fiscal-period list and the record check of the
// QX0900 request (request/request.h).
#include <cstring>
#include <string>

#include "gen_state.h"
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
#include "request/request.h"
#include "template/account_segments.h"
#include "template/field_access.h"
#include "template/init_verify.h"
#include "template/messages.h"

namespace qxgen {
namespace {

bool Blank(tmpl::ViewInstance* v, int32_t n) {
  return tmpl::IsBlank(reinterpret_cast<const char*>(At(v, n)), Width(v, n));
}

// Segment k of the company into SEGk... through the view's checked put,
// with its upper bound of Z over the segment's length.
host::Status TakeSegment(tmpl::ViewInstance* v, const tmpl::AccountSegment& seg, int k) {
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED_AS(kTraceView, "genPut (lpv, ((51))+x, SEGID, (6), 1)",
                          tmpl::genPut(v, SegId(k), seg.id, 6, true))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "genPut (lpv, ((52))+x, (LPSTR)&iTYPE, (2), 1)",
                          tmpl::genPut(v, SegType(k), &seg.type, 2, true))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "genPut (lpv, ((53))+x, SEGDESC, (60), 1)",
                          tmpl::genPut(v, SegDesc(k), seg.desc, 60, true))) ||
      !s.Ok(GEN_TRACED_AS(kTraceView, "genPut (lpv, ((54))+x, (LPSTR)&iSEGLEN, (2), 1)",
                          tmpl::genPut(v, SegLen(k), &seg.length, 2, true))))
    return s;
  char sSEGTO[15] = {};
  std::memset(sSEGTO, 'Z', static_cast<size_t>(seg.length));
  return s.Merge(GEN_TRACED_AS(kTraceView, "genPut (lpv, ((56))+x, sSEGTO, (15), 1)",
                               tmpl::genPut(v, SegTo(k), sSEGTO, 15, true)));
}

}  // namespace

host::Status GenInitNonBlankFields(tmpl::ViewInstance* v) {
  GeneratorState* st = State(v);
  if (st == nullptr) return host::VIEW_OK;  // the early init of an open: the late one follows
  const host::CompanyInfo& company = st->company;

  // The fiscal year and period of the session date; a date in no fiscal
  // year leaves them blank and 0.
  const int32_t today = host::sessionDate(v->hpib);
  std::string year = "1900";
  int16_t period = 1;
  if (host::fiscalPeriodOfDate(v->wLinkNo, today, &year, &period) == host::VIEW_OK) {
    SetText(v, kFiscYr, year);
    tmpl::SetRecordInt16(v, kFiscPer, period);
  }

  SetText(v, kCurnCodeFc, company.homeCurrency);
  SetText(v, kCurnCode, company.homeCurrency);
  SetText(v, kRateType, company.rateType);
  // The rate date is the end of that period; the session date when the
  // calendar has none.
  int32_t start = 0, end = today;
  if (host::fiscalPeriodDates(v->wLinkNo, year, period, &start, &end) != host::VIEW_OK) end = today;
  host::datePack(At(v, kRateDate), end);
  host::decFromScaled(At(v, kRateExch), 8, host::kRateOne);
  tmpl::SetRecordInt16(v, kRateOp, 1);
  host::LinkId system = 0;
  host::CurrencyRecord currency;
  if (host::lnkSystem(v->hpib, &system) == host::VIEW_OK &&
      host::currencyRead(system, company.homeCurrency, &currency) == host::VIEW_OK)
    tmpl::SetRecordInt16(v, kCurnDec, currency.decimals);

  tmpl::SetRecordInt16(v, kNoCopies, 1);
  tmpl::SetRecordInt16(v, kSwConsol, 1);
  tmpl::SetRecordInt16(v, kSortBy, 1);
  SetText(v, kSortBySeg, "000001");
  SetText(v, kAcctTo, std::string(45, 'Z'));
  SetText(v, kGroupTo, std::string(12, 'Z'));
  SetText(v, kGrpSortTo, std::string(12, 'Z'));
  SetText(v, kCoyTo, std::string(6, 'Z'));
  for (int n = 1; n <= kSegments; ++n) SetText(v, SegTo(n), std::string(15, 'Z'));

  // The company's active segments, each in its own place.
  tmpl::AccountSegments segments;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::ReadAccountSegments(v, GLABK, &segments)))) return s;
  for (int k = 1; k <= kSegments; ++k)
    if (segments.present[k - 1] && !s.Ok(TakeSegment(v, segments.seg[k - 1], k))) return s;
  for (int n = 1; n <= kSegments; ++n) tmpl::SetRecordInt16(v, SegSwCon(n), 1);
  return s;
}

const tmpl::EditRecord* GenPresentationEtc(tmpl::ViewInstance* v, int32_t field) {
  if (field == kFiscPer) {
    const GeneratorState* st = State(v);
    return st != nullptr && st->company.periods == 13 ? &kFiscPer14 : &kFiscPer13;
  }
  return v->desc->attrs[field].presentation;
}

host::Status GenVerifyEtc(tmpl::ViewInstance* v) {
  const int16_t type = tmpl::RecordInt16(v, kType);
  const int16_t method = tmpl::RecordInt16(v, kDelMethod);
  if (method != kDeliverFile && method != kDeliverEmail) return host::VIEW_OK;
  // A group's reports need a file name of their own only when they are
  // merged into one PDF.
  const bool fileName = type == kTypeSpec || (tmpl::RecordInt16(v, kFormat) == 0 &&
                                              tmpl::RecordInt16(v, kSwSingle) != 0);
  const bool folder = method == kDeliverFile;
  const bool email = method == kDeliverEmail;
  int failed = 0;
  auto refuse = [&](const char* text) {
    host::msgPostText(v->hpib, tmpl::kSeverityError, text);
    ++failed;
  };
  if (fileName && Blank(v, kFileName)) refuse(kMsgFileNameBlank);
  if (folder && Blank(v, kPrintDir)) refuse(kMsgFolderBlank);
  if (email) {
    if (Blank(v, kEmailMsgId)) refuse(kMsgMessageBlank);
    if (tmpl::RecordInt16(v, kSwEType) == 0) {
      if (Blank(v, kRecipient)) refuse(kMsgRecipientBlank);
    } else if (Blank(v, kRecGroup)) {
      refuse(kMsgRecGroupBlank);
    }
  }
  return failed == 0 ? host::VIEW_OK : host::VIEW_VERIFY_FAILED;
}

}  // namespace qxgen
