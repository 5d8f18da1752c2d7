// The record check of QX0121 (cold_verify.h).
#include "cold_verify.h"

#include "cold_criteria.h"
#include "cold_cycles.h"
#include "design/column_line.h"
#include "design/formula_check.h"
#include "host/message.h"
#include "host/text.h"
#include "qxcold_fields.h"
#include "template/init_verify.h"
#include "template/messages.h"

namespace qxcold {
namespace {

// The text of field `n` as the record holds it, trailing blanks dropped.
std::string Text(tmpl::ViewInstance* v, int32_t n, const void* value = nullptr) {
  // The width comes from the field definition; trailing blanks and NULs are trimmed, so "AB  " in
  // a 4-wide field gives "AB".
  const size_t width = tmpl::FieldDef(*v->desc, n).wLength;
  // A non-null value is the incoming put's bytes, checked before they reach the record image.
  const char* p =
      static_cast<const char*>(value != nullptr ? value : tmpl::FieldData(v, n, v->images));
  size_t end = width;
  while (end > 0 && (p[end - 1] == ' ' || p[end - 1] == '\0')) --end;
  return std::string(p, end);
}

}  // namespace

// Returns an empty string unless FUNCTION is a calculation with CALCTYPE formula; only then is the
// formula judged against the column and set IDs.
std::string ColdFormulaFault(tmpl::ViewInstance* v, const std::string& formula) {
  if (tmpl::RecordInt16(v, kFunction) != qxdesign::cold::kFunctionCalc ||
      tmpl::RecordInt16(v, kCalcType) != qxdesign::cold::kCalcFormula)
    return "";
  return qxdesign::ColumnFormulaFault(Text(v, kColId), Text(v, kColSetId), formula);
}

host::Status CheckFormula(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // During a record check the formula fault is skipped here, because ColdVerifyEtc checks the
  // stored formula itself.
  if (!v->call.verifying) {
    const std::string fault = ColdFormulaFault(v, Text(v, field, value));
    if (!fault.empty()) {
      host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
      return host::VIEW_CHECK_FAILED;
    }
  }
  return CheckCalcReferences(v, field, value);
}

host::Status ColdVerifyEtc(tmpl::ViewInstance* v) {
  constexpr int kSetIdWidth = 12;
  const unsigned char* id = tmpl::FieldData(v, kColSetId, v->images);
  bool blank = true;
  // The set ID is blank when all 12 bytes are blanks or NULs; posting the message does not stop
  // the remaining checks, so criteria faults are reported too.
  for (int i = 0; i < kSetIdWidth && blank; ++i) blank = id[i] == ' ' || id[i] == '\0';
  if (blank) host::msgPost(v->hpib, host::kAppQX, kMsgSetBlank, tmpl::kSeverityError);
  const host::Status s = CheckRecordCriteria(v);
  if (s != host::VIEW_OK) return s;
  if (const std::string fault = ColdFormulaFault(v, Text(v, kFormula)); !fault.empty()) {
    host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
    tmpl::MarkRefused(v, kFormula);
    return host::VIEW_VERIFY_FAILED;
  }
  // A blank set ID fails the check only after the criteria and the formula have passed.
  return blank ? host::VIEW_CHECK_FAILED : host::VIEW_OK;
}

}  // namespace qxcold
