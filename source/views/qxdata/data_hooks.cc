// The field checks and hooks of QX0130 (data_hooks.h).
//
// Map: helpers; field checks; new-record defaults; after-put effects;
// the sample definition.
#include "data_hooks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "design/range_check.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/session.h"
#include "qxdata_fields.h"
#include "template/account_segments.h"
#include "template/composites.h"
#include "template/field_access.h"
#include "template/init_verify.h"
#include "template/records.h"
#include "template/request_checks.h"
#include "template/stamps.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"

namespace qxdata {
namespace {

// Text field n (of `width`) to `text` blank-padded, straight into the record.
void SetText(tmpl::ViewInstance* v, int32_t n, size_t width, const std::string& text) {
  unsigned char* at = tmpl::FieldData(v, n, v->images);
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), std::min(width, text.size()));
}

// Puts a blank-padded text through the view's own checked put.
host::Status PutText(tmpl::ViewInstance* v, int32_t n, size_t width, const std::string& text) {
  std::string padded = text;
  padded.resize(width, ' ');
  return tmpl::genPut(v, n, padded.data(), static_cast<int32_t>(width), true);
}

host::Status PutInt16(tmpl::ViewInstance* v, int32_t n, int16_t value) {
  return tmpl::genPut(v, n, &value, sizeof value, true);
}

// Every SEGnSWCON to 1 (consolidated), straight into the record.
void ConsolidateSegments(tmpl::ViewInstance* v) {
  for (int n = 1; n <= kSegments; ++n) tmpl::SetRecordInt16(v, SegSwCon(n), 1);
}

// When SWCONSOL is 1 the segments are consolidated too.
void dataResetSegments(tmpl::ViewInstance* v) {
  if (tmpl::RecordInt16(v, kSwConsol) == 1) ConsolidateSegments(v);
}

// SORTBY changed: consolidation is forced, then the segments follow it.
void dataForceConsolidated(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kSwConsol, 1);
  dataResetSegments(v);
}

}  // namespace

// --- field checks ----------------------------------------------------------------------

host::Status dataCheckCoyGroup(tmpl::ViewInstance* v, int32_t, const void* value) {
  return tmpl::CheckCompanyGroup(v, {kSortBy, kSwCoyGrp, kGroupsView}, value);
}

host::Status dataCheckSegSeparate(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return tmpl::CheckSeparateSegments(v, {SegSwCon(1), SegSwCon(2) - SegSwCon(1)}, field, value);
}

// --- new-record defaults -------------------------------------------------------------------

namespace {

// Segment k of the company into SEGk... through the view's checked put,
// with its upper bound SEGkTO of "Z" over the segment's length.
host::Status TakeSegment(tmpl::ViewInstance* v, const tmpl::AccountSegment& seg, int k) {
  host::Status s = tmpl::genPut(v, SegId(k), seg.id, sizeof seg.id, true);
  if (!host::isError(s)) s = PutInt16(v, SegType(k), seg.type);
  if (!host::isError(s)) s = tmpl::genPut(v, SegDesc(k), seg.desc, sizeof seg.desc, true);
  if (!host::isError(s)) s = PutInt16(v, SegLen(k), seg.length);
  if (!host::isError(s))
    s = PutText(v, SegTo(k), 15, std::string(static_cast<size_t>(seg.length), 'Z'));
  return s;
}

}  // namespace

host::Status DataInitNonBlankFields(tmpl::ViewInstance* v) {
  tmpl::StampNewRecord(v);
  tmpl::SetRecordInt16(v, kSwConsol, 1);
  tmpl::SetRecordInt16(v, kSortBy, 1);
  SetText(v, kAcctTo, 45, std::string(45, 'Z'));
  SetText(v, kGroupTo, 12, std::string(12, 'Z'));
  SetText(v, kGrpSortTo, 12, std::string(12, 'Z'));
  SetText(v, kCoyTo, 6, std::string(6, 'Z'));
  for (int n = 1; n <= kSegments; ++n) SetText(v, SegTo(n), 15, std::string(15, 'Z'));

  // Each active segment by its own number; an inactive one leaves its
  // place empty with the "Z" bound of 15.
  tmpl::AccountSegments segments;
  host::Status s = tmpl::ReadAccountSegments(v, kSegmentsView, &segments);
  if (host::isError(s)) return s;
  for (int k = 1; k <= kSegments; ++k) {
    if (!segments.present[k - 1]) continue;
    s = TakeSegment(v, segments.seg[k - 1], k);
    if (host::isError(s)) return s;
  }
  ConsolidateSegments(v);
  return host::VIEW_OK;
}

// --- after-put effects -----------------------------------------------------------------------

host::Status DataPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  switch (field) {
    case kSwactv:
      if (tmpl::RecordInt16(v, kSwactv) == 0)
        host::datePack(tmpl::FieldData(v, kDateInac, v->images), host::sessionDate(v->hpib));
      dataResetSegments(v);
      break;
    case kSwConsol: dataResetSegments(v); break;
    case kSortBy: dataForceConsolidated(v); break;
    default: break;
  }
  return host::VIEW_OK;
}

// --- the sample definition -------------------------------------------------------------------

host::Status dataCreateDefault(tmpl::ViewInstance* v) {
  host::Status s = tmpl::genInit(v);
  if (host::isError(s)) return s;
  SetText(v, kDataSetId, 12, "CSG");
  SetText(v, kDesc, 60, "Consolidated Sample Group of Companies");
  tmpl::SetRecordInt16(v, kSortBy, kSortByCompany);
  SetText(v, kCoyFrom, 6, "SAMINC");
  SetText(v, kCoyTo, 6, "SAMLTD");
  s = tmpl::fileTransBegin(v);
  if (host::isError(s)) return s;
  s = tmpl::genInsert(v);
  if (host::isError(s)) {
    tmpl::fileTransRollback(v);
    return s;
  }
  const host::Status c = tmpl::fileTransCommit(v);
  return host::isError(c) ? c : s;
}

host::Status DataVerifyEtc(tmpl::ViewInstance* v) {
  namespace d = qxdesign::data;
  const auto text = [&](int32_t n) {
    return std::string_view(reinterpret_cast<const char*>(tmpl::FieldData(v, n, v->images)),
                            tmpl::FieldDef(*v->desc, n).wLength);
  };
  struct Range {
    const char* label;
    const char* fromField;
    const char* toField;
    int32_t from, to;
  };
  const Range fixed[] = {
      {"Account", "ACCTFROM", "ACCTTO", d::kAcctFrom, d::kAcctTo},
      {"Account group", "GROUPFROM", "GROUPTO", d::kGroupFrom, d::kGroupTo},
      {"Account group sort code", "GRPSORTFR", "GRPSORTTO", d::kGrpSortFr, d::kGrpSortTo},
      {"Company", "COYFROM", "COYTO", d::kCoyFrom, d::kCoyTo},
  };
  std::string fault;
  int32_t to = 0;  // the end of the range refused
  for (const Range& r : fixed) {
    if (fault.empty())
      fault = qxdesign::RangeFault(r.label, r.fromField, r.toField, text(r.from), text(r.to));
    if (!fault.empty() && to == 0) to = r.to;
  }
  for (int n = 1; n <= d::kSegments && fault.empty(); ++n) {
    const std::string k = std::to_string(n);
    fault = qxdesign::RangeFault("Segment " + k, "SEG" + k + "FROM", "SEG" + k + "TO",
                                 text(d::SegFrom(n)), text(d::SegTo(n)));
    if (!fault.empty()) to = d::SegTo(n);
  }
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, 3, fault);
  // The range is refused at its end, as the request refuses a TO put
  // before its FROM: a stored record is named by that field.
  tmpl::MarkRefused(v, to);
  return host::VIEW_VERIFY_FAILED;
}

}  // namespace qxdata
