// What a row of QX0111 names among the rows of its set (row_names.h).
#include "row_names.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "design/formula_check.h"
#include "design/row_image.h"
#include "design/row_references.h"
#include "host/message.h"
#include "qxrowd_fields.h"
#include "row_mode.h"
#include "template/detail_lookup.h"
#include "template/instance.h"
#include "template/messages.h"

namespace qxrowd {
namespace {

using qxdesign::rowd::RowRefFault;
using qxdesign::rowd::RowRefs;

// The name the set's rule gives field `n` ("ROW3", "FORMULA2", "FORMULA").
std::string RuleName(int32_t n) {
  for (int k = 1; k <= kRowRefs; ++k)
    if (n == Row(k)) return "ROW" + std::to_string(k);
  for (int p = 1; p <= qxdesign::rowd::kFormulaPieces; ++p)
    if (n == FormulaPiece(p)) return "FORMULA" + std::to_string(p);
  switch (n) {
    case kRowFrom: return "ROWFROM";
    case kRowTo: return "ROWTO";
    case kBaseRow: return "BASEROW";
    default: return "FORMULA";
  }
}

// The record's formula with `value` put in field `n` (a piece, or the
// whole FORMULA), as the rule reads it: the pieces end to end.
std::string FormulaWith(tmpl::ViewInstance* v, int32_t n, const void* value) {
  if (n == kFormula) return rowdTrim(value, tmpl::FieldDef(*v->desc, kFormula).wLength);
  std::string formula;
  for (int p = 1; p <= qxdesign::rowd::kFormulaPieces; ++p) {
    const int32_t f = FormulaPiece(p);
    const size_t size = tmpl::FieldDef(*v->desc, f).wLength;
    const void* piece = f == n ? value : tmpl::FieldData(v, f, v->images);
    formula.append(static_cast<const char*>(piece), size);
  }
  return qxdesign::rowd::TrimId(formula);
}

// The record's row with `value` put in field `n` (0: none).
RowRefs RecordRow(tmpl::ViewInstance* v, int32_t n, const void* value) {
  RowRefs r = qxdesign::rowd::ReadRowRefs(v->images[0]);
  if (n == 0) return r;
  const std::string name = RuleName(n);
  const std::string text = rowdTrim(value, tmpl::FieldDef(*v->desc, n).wLength);
  if (name.rfind("FORMULA", 0) == 0) r.formula = FormulaWith(v, n, value);
  else if (n == kRowFrom) r.rowFrom = text;
  else if (n == kRowTo) r.rowTo = text;
  else if (n == kBaseRow) r.baseRow = text;
  else r.rows[std::stoi(name.substr(3)) - 1] = text;
  return r;
}

// The rows of the record's set as the user sees them, the record (with
// `value` in field `n`) in place of its stored line; *self is its index.
host::Status RowsAsSeen(tmpl::ViewInstance* v, int32_t n, const void* value,
                        std::vector<RowRefs>* rows, size_t* self) {
  std::vector<std::vector<unsigned char>> lines;
  const host::Status s = tmpl::DetailLines(v, v->images[0], v->images[0], &lines);
  if (s != host::VIEW_OK) return s;
  rows->clear();
  for (const std::vector<unsigned char>& line : lines)
    rows->push_back(qxdesign::rowd::ReadRowRefs(line.data()));
  *self = rows->size();
  rows->push_back(RecordRow(v, n, value));
  return host::VIEW_OK;
}

// Field `n` with `value` by the set's rule (row_names.h).
host::Status CheckByRule(tmpl::ViewInstance* v, int32_t n, const void* value) {
  std::vector<RowRefs> rows;
  size_t self = 0;
  const host::Status s = RowsAsSeen(v, n, value, &rows, &self);
  if (s != host::VIEW_OK) return s;
  RowRefFault fault;
  if (qxdesign::rowd::RowSetRule(rows).CheckField(self, RuleName(n), &fault)) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, fault.words);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status rowdCheckCalcRow(tmpl::ViewInstance* v, int32_t field, const void* value) {
  if (rowdReferencesPass(v) || tmpl::RecordInt16(v, kType) != kTypeCalcRow) return host::VIEW_OK;
  if (rowdTrim(value, tmpl::FieldDef(*v->desc, field).wLength).empty()) return host::VIEW_OK;
  return CheckByRule(v, field, value);
}

host::Status rowdCheckBaseRow(tmpl::ViewInstance* v, int32_t field, const void* value) {
  if (rowdReferencesPass(v) || tmpl::RecordInt16(v, kType) != kTypeBaseRow) return host::VIEW_OK;
  if (rowdTrim(value, tmpl::FieldDef(*v->desc, field).wLength).empty()) return host::VIEW_OK;
  return CheckByRule(v, field, value);
}

std::string rowdFormulaFault(tmpl::ViewInstance* v, const std::string& formula) {
  if (tmpl::RecordInt16(v, kType) != kTypeCalcRow ||
      tmpl::RecordInt16(v, kCalcType) != qxdesign::rowd::kCalcFormula)
    return "";
  return qxdesign::RowFormulaFault(
      rowdTrim(tmpl::FieldData(v, kRowId, v->images), tmpl::FieldDef(*v->desc, kRowId).wLength),
      formula);
}

host::Status rowdCheckFormula(tmpl::ViewInstance* v, int32_t field, const void* value) {
  // A verification checks the pieces (and compiles the whole itself); the
  // whole is checked when it is put.
  if (field == kFormula && v->call.verifying) return host::VIEW_OK;
  if (field == kFormula) {
    const std::string fault = rowdFormulaFault(v, FormulaWith(v, field, value));
    if (!fault.empty()) {
      host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
      return host::VIEW_CHECK_FAILED;
    }
  }
  if (rowdReferencesPass(v) || tmpl::RecordInt16(v, kType) != kTypeCalcRow ||
      tmpl::RecordInt16(v, kCalcType) != qxdesign::rowd::kCalcFormula)
    return host::VIEW_OK;
  if (FormulaWith(v, field, value).find("{ROW") == std::string::npos) return host::VIEW_OK;
  return CheckByRule(v, field, value);
}

host::Status rowdVerifyRange(tmpl::ViewInstance* v) {
  if (rowdReferencesPass(v) || tmpl::RecordInt16(v, kType) != kTypeCalcRow ||
      tmpl::RecordInt16(v, kCalcType) != qxdesign::rowd::kCalcRange)
    return host::VIEW_OK;
  std::vector<RowRefs> rows;
  size_t self = 0;
  const host::Status s = RowsAsSeen(v, 0, nullptr, &rows, &self);
  if (s != host::VIEW_OK) return s;
  RowRefFault fault;
  if (qxdesign::rowd::RowSetRule(rows).CheckRange(self, &fault)) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, fault.words);
  return host::VIEW_VERIFY_FAILED;
}

void rowdRecheckNames(tmpl::ViewInstance* v, int32_t field) {
  if (field != kType && field != kCalcType) return;
  for (int k = 1; k <= kRowRefs; ++k) v->attribs[Row(k)] |= tmpl::kAttrChanged;
  for (int p = 1; p <= qxdesign::rowd::kFormulaPieces; ++p)
    v->attribs[FormulaPiece(p)] |= tmpl::kAttrChanged;
  for (int32_t n : {kRowFrom, kRowTo, kBaseRow}) v->attribs[n] |= tmpl::kAttrChanged;
}

}  // namespace qxrowd
