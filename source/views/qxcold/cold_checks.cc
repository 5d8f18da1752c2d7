// The field checks of QX0121 (cold_checks.h).
//
// Map: helpers; column codes; function and period; designator and
// currency; print control and colours; companies; measures; segment
// number.
#include "cold_checks.h"

#include <cctype>
#include <cstring>
#include <string>
#include <string_view>

#include "cold_cycles.h"
#include "cold_messages.h"
#include "column_amount.h"
#include "column_filter.h"
#include "design/column_codes.h"
#include "design/column_line.h"
#include "design/column_measure.h"
#include "design/column_messages.h"
#include "design/range_check.h"
#include "host/currency.h"
#include "host/fiscal.h"
#include "host/fiscal_periods.h"
#include "host/link.h"
#include "host/master_rules.h"
#include "host/message.h"
#include "host/text.h"
#include "host/users.h"
#include "qxcold_fields.h"
#include "template/init_verify.h"
#include "template/messages.h"

namespace qxcold {

using qxdesign::cold::kMsgBadColumnId;
namespace {

// Width in characters of ORGID and ORGIDTO; TextOf reads exactly this many bytes before trimming.
constexpr size_t kOrgIdWidth = 6;
// Width in characters of ACCTSEG and ACCTSEGTO, the values passed to the filter and range checks.
constexpr size_t kSegmentValueWidth = 45;
// CheckCompany refuses an organisation of any other type as if it did not exist.
constexpr int kOrgTypeCompany = 1;  // ORGTYPE of a company (0: the system database)

// The two bytes are copied with memcpy, which places no alignment demand on `value`; they are read
// in the machine's byte order.
int16_t Int16Of(const void* value) {
  int16_t n = 0;
  std::memcpy(&n, value, sizeof n);
  return n;
}

// A text value without its trailing blanks.
std::string TextOf(const void* value, size_t width) {
  // Exactly `width` bytes are copied, including any nulls inside, and only trailing blanks and
  // nulls are dropped. An all-blank value becomes the empty string, which callers treat as blank.
  std::string s(static_cast<const char*>(value), width);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// Posts `message` at error severity with up to three text arguments, the unused ones empty, and
// answers VIEW_CHECK_FAILED so a check can return the call directly.
host::Status Refuse(tmpl::ViewInstance* v, int32_t message, const std::string& a1 = "",
                    const std::string& a2 = "", const std::string& a3 = "") {
  host::msgPost(v->hpib, host::kAppQX, message, tmpl::kSeverityError, a1.c_str(), a2.c_str(),
                a3.c_str());
  return host::VIEW_CHECK_FAILED;
}

// A from/to range whose start comes after its end selects nothing: refused
// in the data definition's words (design/range_check.h).
host::Status RefuseRange(tmpl::ViewInstance* v, const std::string& label, const char* fromField,
                         const char* toField, const std::string& from, const std::string& to) {
  // An empty fault means the range runs forwards or has an open end, and nothing is posted.
  const std::string fault = qxdesign::RangeFault(label, fromField, toField, from, to);
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
  return host::VIEW_CHECK_FAILED;
}

// Stored text field `n` of the record without its trailing blanks.
std::string FieldText(tmpl::ViewInstance* v, int32_t n) {
  // Reads the record's stored image of field `n` at its defined length, not a value being put, so
  // a check can compare against a field set earlier.
  return TextOf(tmpl::FieldData(v, n, v->images), tmpl::FieldDef(*v->desc, n).wLength);
}

// The value is judged as a signed 16-bit number; for example, 7 against 0..6 is refused with the
// argument "7".
host::Status InRange(tmpl::ViewInstance* v, const void* value, int low, int high, int32_t message) {
  const int16_t n = Int16Of(value);
  if (n >= low && n <= high) return host::VIEW_OK;
  return Refuse(v, message, std::to_string(n));
}

// FUNCTION is read from the record, so a check that depends on it follows the function already
// stored, not one still to be put.
bool AmountColumn(tmpl::ViewInstance* v) {
  return IsAmountFunction(tmpl::RecordInt16(v, kFunction));
}

// A one-character code: blank (refused in a column of amounts) or one of
// `allowed`.
host::Status OneOf(tmpl::ViewInstance* v, const void* value, const char* allowed,
                   int32_t badMessage, int32_t blankMessage) {
  // Only the first byte is judged, and blank and null count alike.
  const char c = *static_cast<const char*>(value);
  if (c == ' ' || c == '\0') {
    // Blank passes unless FUNCTION makes this a column of amounts, where it is refused with its
    // own message.
    if (!AmountColumn(v)) return host::VIEW_OK;
    return Refuse(v, blankMessage);
  }
  // The match is exact, byte for byte, against the characters of `allowed`.
  if (std::strchr(allowed, c) != nullptr) return host::VIEW_OK;
  return Refuse(v, badMessage, std::string(1, c));
}

// ColumnNumber's 0 passes only where a blank is allowed; any other result that is not positive is
// refused, with the code shown trimmed.
host::Status ColumnCode(tmpl::ViewInstance* v, const void* value, bool blankAllowed) {
  const std::string code(static_cast<const char*>(value), qxdesign::kCodeWidth);
  const int n = qxdesign::ColumnNumber(code);
  if (n > 0 || (n == 0 && blankAllowed)) return host::VIEW_OK;
  host::msgPost(v->hpib, host::kAppQX, kMsgBadColumnId, tmpl::kSeverityError,
                TextOf(value, qxdesign::kCodeWidth).c_str());
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

// --- column codes ----------------------------------------------------------------------

host::Status CheckColumnId(tmpl::ViewInstance* v, int32_t, const void* value) {
  // COLID itself may never be blank.
  return ColumnCode(v, value, false);
}

host::Status CheckColumnRef(tmpl::ViewInstance* v, int32_t field, const void* value) {
  const host::Status s = ColumnCode(v, value, true);
  // A failed code is returned at once. The heading references, kHeadingLines fields from kHdrTo1,
  // stop after the code check and never reach CheckCalcReferences.
  if (s != host::VIEW_OK || (field >= kHdrTo1 && field < kHdrTo1 + qxdesign::cold::kHeadingLines))
    return s;
  // Only COLTO of a range calculation is compared, with COLFROM taken from the stored record.
  if (field == kColTo && tmpl::RecordInt16(v, kFunction) == kFunctionCalc &&
      tmpl::RecordInt16(v, kCalcType) == qxdesign::cold::kCalcRange) {
    // The end of a range calculation's range, against its start.
    const std::string from(reinterpret_cast<const char*>(tmpl::FieldData(v, kColFrom, v->images)),
                           qxdesign::kCodeWidth);
    const std::string to(static_cast<const char*>(value), qxdesign::kCodeWidth);
    const int first = qxdesign::ColumnNumber(from), last = qxdesign::ColumnNumber(to);
    // A blank end (number 0) is never compared. If COLFROM numbers 3 and COLTO numbers 2, the
    // check refuses both codes.
    if (first > 0 && last > 0 && first > last)
      return Refuse(v, kMsgRangeBackwards, TextOf(from.data(), from.size()),
                    TextOf(value, qxdesign::kCodeWidth));
  }
  // The columns it names are columns of the set and do not lead back to
  // the column itself.
  return CheckCalcReferences(v, field, value);
}

// --- function and period -----------------------------------------------------------------

host::Status CheckFunction(tmpl::ViewInstance* v, int32_t, const void* value) {
  // FUNCTION must lie from kFunctionEmpty to kFunctionCalc inclusive.
  return InRange(v, value, kFunctionEmpty, kFunctionCalc, kMsgBadFunction);
}

host::Status CheckPeriodCode(tmpl::ViewInstance* v, int32_t, const void* value) {
  // The period code matters only in a column of amounts; elsewhere, any value passes.
  if (!AmountColumn(v)) return host::VIEW_OK;
  int low = 0, high = 0;
  const int16_t code = Int16Of(value);
  // A false answer means the code is no period code; low and high are not used here.
  if (coldPeriodNumberRange(code, kMaxPeriods, &low, &high)) return host::VIEW_OK;
  return Refuse(v, kMsgBadPeriodCode, std::to_string(code));
}

host::Status CheckPeriodNumber(tmpl::ViewInstance* v, int32_t, const void* value) {
  if (!AmountColumn(v)) return host::VIEW_OK;
  // The number is judged against the period code already stored in FIELDNAME.
  const int16_t code = tmpl::RecordInt16(v, kFieldName);
  const int16_t n = Int16Of(value);
  int low = 0, high = 0;
  // A code that is no period code is refused by its own check.
  if (!coldPeriodNumberRange(code, kMaxPeriods, &low, &high)) return host::VIEW_OK;
  // A high bound of 0 means the code takes no number, so only 0 is accepted.
  if (high == 0) {
    if (n == 0) return host::VIEW_OK;
    return Refuse(v, kMsgPeriodNumberNone, std::to_string(code));
  }
  // Only a period-of-the-year code gets its bounds from the company; other codes keep the range
  // computed above.
  if (host::periodCodeNumber(code) == host::PeriodNumber::kPeriod) {
    // A period of the year: up to the company's own number of periods. A
    // company without a profile has no calendar yet, nor one whose PERDFSC
    // breaks its rule (the profile's view names it); their columns take
    // the periods of the longest calendar.
    host::CompanyInfo info;
    // Stays the default when no company record is read.
    info.periods = kMaxPeriods;
    const host::Status s = tmpl::ReadCompanyInfo(v, &info);
    // A missing record or table is treated as no profile; any other error is returned, so the
    // check cannot decide.
    if (host::isError(s) && s != host::DB_NOT_FOUND && s != host::DB_TABLE_MISSING) return s;
    // Any count that companyPeriodsFault rejects falls back to kMaxPeriods.
    if (!host::companyPeriodsFault(info.periods).empty()) info.periods = kMaxPeriods;
    // The result is ignored, since the code was already found to be a period code above.
    coldPeriodNumberRange(code, info.periods, &low, &high);
  }
  // For example, code 20 with no profile gives 1-13: 13 passes, but 14 is refused with the range
  // text "1-13".
  if (n >= low && n <= high) return host::VIEW_OK;
  return Refuse(v, kMsgBadPeriodNumber, std::to_string(n), std::to_string(code),
                std::to_string(low) + "-" + std::to_string(high));
}

// --- designator and currency -------------------------------------------------------------

host::Status CheckDesignator(tmpl::ViewInstance* v, int32_t, const void* value) {
  // Blank is handled by OneOf; any other character must be one of these.
  return OneOf(v, value, "0APQUO12345", kMsgBadDesignator, kMsgDesignatorBlank);
}

host::Status CheckCurrencyType(tmpl::ViewInstance* v, int32_t, const void* value) {
  return OneOf(v, value, "F0SR", kMsgBadCurrencyType, kMsgCurrencyTypeBlank);
}

host::Status CheckCurrency(tmpl::ViewInstance* v, int32_t, const void* value) {
  // A three-character code; blanks mean the functional currency, so nothing is looked up.
  const std::string code = TextOf(value, 3);
  if (code.empty()) return host::VIEW_OK;  // the company's functional currency
  host::LinkId system = 0;
  // The currency table is read through the system database link.
  host::Status s = host::lnkSystem(v->hpib, &system);
  if (host::isError(s)) return s;
  host::CurrencyRecord record;
  s = host::currencyRead(system, code, &record);
  // Only not-found becomes a refusal naming the code; any other error is returned as it came.
  if (s == host::DB_NOT_FOUND) return Refuse(v, kMsgNoSuchCurrency, code);
  return host::isError(s) ? s : host::VIEW_OK;
}

// --- print control and colours -----------------------------------------------------------

host::Status CheckPrintControl(tmpl::ViewInstance* v, int32_t, const void* value) {
  // Print control must be 0..6.
  return InRange(v, value, 0, 6, kMsgBadPrintControl);
}

host::Status CheckBorderColour(tmpl::ViewInstance* v, int32_t, const void* value) {
  // A border colour must be 0..17.
  return InRange(v, value, 0, 17, kMsgBadBorderColour);
}

// --- companies --------------------------------------------------------------------------

host::Status CheckCompanyRef(tmpl::ViewInstance* v, int32_t, const void* value) {
  // COYREFTYPE must lie from kCompanyRefAll to kCompanyRefGroup.
  return InRange(v, value, kCompanyRefAll, kCompanyRefGroup, kMsgBadCompanyRef);
}

host::Status CheckCompanyGroup(tmpl::ViewInstance* v, int32_t, const void* value) {
  // GROUPID is checked only when COYREFTYPE names a group.
  if (tmpl::RecordInt16(v, kCoyRefType) != kCompanyRefGroup) return host::VIEW_OK;
  constexpr int32_t kGroupsComposite = 3;  // QX0010
  constexpr int32_t kGroupKeyField = 1;    // GROUPID
  constexpr int32_t kGroupIdWidth = 12;
  // Looks GROUPID up in composite 3 by key field 1, with "Company Group" as the label. The only
  // setting that follows the check mode is 0 when pseudo997 is kCheckModeAll and 1 otherwise.
  const tmpl::LookupSpec spec = {kGroupsComposite,
                                 kGroupKeyField,
                                 kGroupIdWidth,
                                 static_cast<const char*>(value),
                                 "Company Group",
                                 1,
                                 v->pseudo997 == kCheckModeAll ? 0 : 1,
                                 0,
                                 0,
                                 0};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  // When the lookup fails, an error it recorded in eValidation is passed on; otherwise the answer
  // is a plain refusal.
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

host::Status CheckCompany(tmpl::ViewInstance* v, int32_t, const void* value) {
  // A range's ends need not be companies: each may be left open (blank).
  if (tmpl::RecordInt16(v, kCoyRefType) != kCompanyRefOne || tmpl::RecordInt16(v, kCoyRange) != 0)
    return host::VIEW_OK;
  const std::string org = TextOf(value, kOrgIdWidth);
  if (org.empty()) return Refuse(v, kMsgCompanyBlank);
  // In check-all mode, only blankness is judged and no lookup is made.
  if (v->pseudo997 == kCheckModeAll) return host::VIEW_OK;
  host::LinkId system = 0;
  host::Status s = host::lnkSystem(v->hpib, &system);
  if (host::isError(s)) return s;
  host::Organisation found;
  s = host::orgFind(system, org, &found);
  // An organisation that exists but is not a company is refused the same way as one that is
  // missing.
  if (s == host::DB_NOT_FOUND || (!host::isError(s) && found.type != kOrgTypeCompany))
    return Refuse(v, kMsgNoSuchCompany, org);
  return host::isError(s) ? s : host::VIEW_OK;
}

host::Status CheckCompanyRange(tmpl::ViewInstance* v, int32_t, const void* value) {
  // The order is judged only for a company range (COYREFTYPE one, COYRANGE set).
  if (tmpl::RecordInt16(v, kCoyRefType) != kCompanyRefOne || tmpl::RecordInt16(v, kCoyRange) == 0)
    return host::VIEW_OK;
  // ORGID comes from the stored record, and ORGIDTO is the value being put.
  return RefuseRange(v, "Company", "ORGID", "ORGIDTO", FieldText(v, kOrgId),
                     TextOf(value, kOrgIdWidth));
}

// --- measures --------------------------------------------------------------------------

host::Status CheckMeasure(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // Views the stored field untrimmed, at its defined length.
  const auto text = [&](int32_t n) {
    return std::string_view(reinterpret_cast<const char*>(tmpl::FieldData(v, n, v->images)),
                            tmpl::FieldDef(*v->desc, n).wLength);
  };
  // Any field other than COLWIDTH or COLXPOS is named COLEXTSPAC in the message.
  const char* name = field == kColWidth ? "COLWIDTH" : field == kColXPos ? "COLXPOS" : "COLEXTSPAC";
  const std::string fault =
      qxdesign::ColumnMeasureFault(qxdesign::ColumnPlace(text(kColSetId), text(kColId)), name,
                                   static_cast<const unsigned char*>(value));
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
  return host::VIEW_CHECK_FAILED;
}

// --- segment number ----------------------------------------------------------------------

host::Status CheckSegmentNumber(tmpl::ViewInstance* v, int32_t, const void* value) {
  // SEGNO is judged only when ACCTSEGREF selects by segment.
  if (tmpl::RecordInt16(v, kAcctSegRef) != kSegmentSelection) return host::VIEW_OK;
  const std::string segNo(static_cast<const char*>(value), 6);
  // A zero answer means no valid segment; the six bytes are passed untrimmed.
  if (coldSegmentNumber(segNo) != 0) return host::VIEW_OK;
  return Refuse(v, kMsgBadSegmentNumber, TextOf(value, 6));
}

namespace {

// A segment value (ACCTSEG or ACCTSEGTO, `field`, taking `value`) that the
// account's segment field cannot take as a filter constant: refused in the
// filter compiler's words (column_filter.h), 0 otherwise.
host::Status RefuseUnfitSegmentValue(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // Built from the record, except that the field being put takes `value`, so both ends are judged
  // together whichever is put first.
  ColumnSegments c;
  c.acctSegRef = tmpl::RecordInt16(v, kAcctSegRef);
  c.segNo = FieldText(v, kSegNo);
  c.swRange = tmpl::RecordInt16(v, kSwRange);
  c.from = field == kAcctSeg ? TextOf(value, kSegmentValueWidth) : FieldText(v, kAcctSeg);
  c.to = field == kAcctSegTo ? TextOf(value, kSegmentValueWidth) : FieldText(v, kAcctSegTo);
  std::string fault = coldColumnFilterFault(c);
  if (fault.empty()) return host::VIEW_OK;
  // The fault is not empty here, so its first byte exists to be capitalised.
  fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
  host::msgPostText(v->hpib, tmpl::kSeverityError, "Invalid input. " + fault + ".");
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status CheckSegmentValue(tmpl::ViewInstance* v, int32_t field, const void* value) {
  return RefuseUnfitSegmentValue(v, field, value);
}

host::Status CheckSegmentRange(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // The fit of the value is judged first; an unfit value is refused before the order is checked.
  const host::Status fit = RefuseUnfitSegmentValue(v, field, value);
  if (fit != host::VIEW_OK) return fit;
  // The order is compared only for a segment selection with SWRANGE set.
  if (tmpl::RecordInt16(v, kAcctSegRef) != kSegmentSelection || tmpl::RecordInt16(v, kSwRange) == 0)
    return host::VIEW_OK;
  const int n = coldSegmentNumber(FieldText(v, kSegNo));
  // For example, SEGNO naming segment 3 gives "Segment 3"; a number that is not positive gives
  // just "Segment".
  const std::string label = n > 0 ? "Segment " + std::to_string(n) : std::string("Segment");
  return RefuseRange(v, label, "ACCTSEG", "ACCTSEGTO", FieldText(v, kAcctSeg),
                     TextOf(value, kSegmentValueWidth));
}

}  // namespace qxcold
