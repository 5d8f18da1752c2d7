// The selection criteria of a column line (cold_criteria.h).
#include "cold_criteria.h"

#include <string>

#include "design/column_criteria.h"
#include "qxcold_fields.h"
#include "template/composites.h"
#include "template/viewcalls.h"

namespace qxcold {
namespace {

// The fiscal-set view's composite slot.
constexpr int32_t kFiscalSets = 2;
constexpr size_t kCriteriaWidth = 1024;

std::string Trimmed(const void* data, size_t size) {
  std::string s(static_cast<const char*>(data), size);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// A filter GL0031 refused: one it cannot compile (too long and too deep
// included), or one naming a field the criteria may not name.
bool RefusedFilter(host::Status s) {
  return s >= host::FILTER_BAD_CONSTANT && s <= host::FILTER_TOO_DEEP;
}

// Puts `criteria` into force on GL0031 as a run does; the browse refuses
// them or keeps them (in this instance's own GL0031, which nothing reads).
host::Status AskFiscalSets(tmpl::ViewInstance* v, const std::string& criteria) {
  host::Status s = tmpl::OpenComposite(v, kFiscalSets);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& sets = v->composites[kFiscalSets];
  const int16_t on = 1;
  s = tmpl::viewExtendedPut(sets, qxdesign::cold::kFiscalCriteriaSwitch, &on, sizeof on, true);
  if (host::isError(s)) return s;
  s = tmpl::viewExtendedBrowse(sets, criteria.c_str(), true);
  if (RefusedFilter(s)) return host::VIEW_CHECK_FAILED;
  return host::isError(s) ? s : host::VIEW_OK;
}

host::Status Check(tmpl::ViewInstance* v, const void* criteria) {
  const std::string text = Trimmed(criteria, kCriteriaWidth);
  if (!qxdesign::cold::ColumnHasCriteria(tmpl::RecordInt16(v, kFunction), text))
    return host::VIEW_OK;
  return AskFiscalSets(v, text);
}

}  // namespace

host::Status CheckSelCrit(tmpl::ViewInstance* v, int32_t, const void* value) {
  if (v->call.verifying) return host::VIEW_OK;
  return Check(v, value);
}

host::Status CheckRecordCriteria(tmpl::ViewInstance* v) {
  // The pieces lie back to back: the joined text as stored.
  return Check(v, tmpl::FieldData(v, kSelCrit1, v->images));
}

}  // namespace qxcold
