// The checks and hooks of QX0111 (row_checks.h).
#include "row_checks.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "account_filter.h"
#include "host/message.h"
#include "host/record.h"
#include "host/table.h"
#include "qxrowd_fields.h"
#include "row_defaults.h"
#include "row_masks.h"
#include "row_mode.h"
#include "row_names.h"
#include "row_palette.h"
#include "template/init_verify.h"
#include "template/messages.h"

namespace qxrowd {
namespace {

// Implements the field checks and record hooks of the row set details view. A Row ID must not be
// blank, and a column set row must name a column set the lookup finds. After every init and put,
// the split selection-criteria and formula pieces are joined into SELCRIT and FORMULA, and the
// account filter is rebuilt into FILTER. rowdRecordFilter gathers the record's selection fields
// into a RowSelection for rowdBuildFilter; rowdCalcFields stores its result, and rowdVerifyEtc
// refuses the record when that result would be too long. A put on SELCRIT or FORMULA splits the
// value back into its pieces before they are rejoined.
constexpr size_t kRowIdSize = 12;
constexpr int16_t kCalcRange = 1;
constexpr int16_t kTypeColumnSetRow = 8;
constexpr int32_t kColumnSetLookup = 5;  // composite 5, QX0120
// Texts of application QX shared with the row set header.
constexpr int32_t kTextRangeFromBlank = 2124;
constexpr int32_t kTextRangeToBlank = 2125;

std::string FieldText(tmpl::ViewInstance* v, int32_t n) {
  return rowdTrim(tmpl::FieldData(v, n, v->images), tmpl::FieldDef(*v->desc, n).wLength);
}

// Blank-fills the whole field, then copies at most its declared length, so a longer text is cut
// and a shorter one is blank-padded.
void SetText(tmpl::ViewInstance* v, int32_t n, const std::string& text) {
  const size_t size = tmpl::FieldDef(*v->desc, n).wLength;
  unsigned char* at = tmpl::FieldData(v, n, v->images);
  std::memset(at, ' ', size);
  std::memcpy(at, text.data(), std::min(size, text.size()));
}

// Posts `format` (at most two %s) with its arguments, severity 3.
host::Status Refuse(tmpl::ViewInstance* v, const char* format, const std::string& a = "",
                    const std::string& b = "") {
  // snprintf cuts the text at 511 characters; when the format has fewer than two %s, the extra
  // arguments are ignored.
  char text[512];
  std::snprintf(text, sizeof text, format, a.c_str(), b.c_str());
  host::msgPostText(v->hpib, tmpl::kSeverityError, text);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace

host::Status rowdCheckRowId(tmpl::ViewInstance* v, int32_t, const void* value) {
  // In check mode kCheckModeAll the blank test is skipped; otherwise an ID whose 12 bytes are all
  // blank is refused.
  if (v->pseudo997 == kCheckModeAll) return host::VIEW_OK;
  if (!rowdTrim(value, kRowIdSize).empty()) return host::VIEW_OK;
  return Refuse(v, "Invalid Input. Row ID can not be blank.");
}

host::Status rowdCheckColSet(tmpl::ViewInstance* v, int32_t, const void* value) {
  // Skipped during the references pass, and only type 8 rows need a column set. A failed lookup
  // returns the validation status the lookup left, if that is an error, and otherwise a generic
  // check failure.
  if (rowdReferencesPass(v)) return host::VIEW_OK;
  if (tmpl::RecordInt16(v, kType) != kTypeColumnSetRow) return host::VIEW_OK;
  const tmpl::LookupSpec spec = {
      kColumnSetLookup, 1, 12, static_cast<const char*>(value), "Column Set", 1, 1, 1, 0, 3};
  if (tmpl::VerifyLookup(v, spec)) return host::VIEW_OK;
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_CHECK_FAILED;
}

bool rowdRecordFilter(tmpl::ViewInstance* v, std::string* out) {
  RowSelection row;
  for (int n = 1; n <= kSelections; ++n) {
    Selection& s = row.sel[n - 1];
    s.selectBy = tmpl::RecordInt16(v, SelectBy(n));
    s.selType = tmpl::RecordInt16(v, SelType(n));
    s.from = FieldText(v, SelectFr(n));
    s.to = FieldText(v, SelectTo(n));
    s.grpCatFrom = tmpl::RecordInt16(v, GrpCatFr(n));
    s.grpCatTo = tmpl::RecordInt16(v, GrpCatTo(n));
  }
  row.selOperator = tmpl::RecordInt16(v, kSelOperatr);
  row.selCritOp = tmpl::RecordInt16(v, kSelCritOp);
  // The five pieces are appended at full length and trimmed once, so blanks between pieces stay
  // part of the criteria.
  for (int p = 1; p <= 5; ++p) {
    const int32_t f = SelCritPiece(p);
    row.selCrit.append(reinterpret_cast<const char*>(tmpl::FieldData(v, f, v->images)),
                       tmpl::FieldDef(*v->desc, f).wLength);
  }
  row.selCrit = rowdTrim(row.selCrit.data(), row.selCrit.size());
  for (int k = 1; k <= kSegments; ++k) row.segLen[k - 1] = tmpl::RecordInt16(v, SegLen(k));
  return rowdBuildFilter(row, out);
}

// rowdCalcFields runs last, so FILTER is built from the record as the defaults and the segment
// step left it; a segment error stops before it.
host::Status rowdInitNonBlankFields(tmpl::ViewInstance* v) {
  ApplyRowDefaults(v->images[0]);
  const host::Status s = rowdInitSegments(v);
  if (host::isError(s)) return s;
  return rowdCalcFields(v);
}

host::Status rowdCalcFields(tmpl::ViewInstance* v) {
  std::string selCrit, formula;
  for (int p = 1; p <= 5; ++p) {
    const int32_t f = SelCritPiece(p);
    selCrit.append(reinterpret_cast<const char*>(tmpl::FieldData(v, f, v->images)),
                   tmpl::FieldDef(*v->desc, f).wLength);
  }
  for (int p = 1; p <= 3; ++p) {
    const int32_t f = FormulaPiece(p);
    formula.append(reinterpret_cast<const char*>(tmpl::FieldData(v, f, v->images)),
                   tmpl::FieldDef(*v->desc, f).wLength);
  }
  SetText(v, kSelCrit, selCrit);
  SetText(v, kFormula, formula);
  std::string filter;
  // Rows that are not fiscal rows, and filters too long to store, leave FILTER empty (all NUL).
  if (tmpl::RecordInt16(v, kType) != kTypeFiscalRow || !rowdRecordFilter(v, &filter))
    filter.clear();
  // FILTER ends with NUL bytes after its text, as the field always did.
  unsigned char* at = tmpl::FieldData(v, kFilter, v->images);
  std::memset(at, 0, kFilterFieldSize);
  // Copying at most kFilterMaxLength bytes keeps at least the last of the 1024 bytes NUL.
  std::memcpy(at, filter.data(), std::min(filter.size(), kFilterMaxLength));
  return host::VIEW_OK;
}

host::Status rowdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  // A new kind of selection starts over; a colour's code and components follow each other.
  if (v->call.valueChanged && !rowdSelectionPut(v, field)) rowdPalettePut(v, field);
  if (v->call.valueChanged) rowdRecheckNames(v, field);
  if (field == kSelCrit || field == kFormula) {
    const int pieces = field == kSelCrit ? 5 : 3;
    const unsigned char* whole = tmpl::FieldData(v, field, v->images);
    const size_t size = tmpl::FieldDef(*v->desc, field).wLength;
    size_t at = 0;
    for (int p = 1; p <= pieces; ++p) {
      const int32_t f = field == kSelCrit ? SelCritPiece(p) : FormulaPiece(p);
      const size_t n = tmpl::FieldDef(*v->desc, f).wLength;
      unsigned char* piece = tmpl::FieldData(v, f, v->images);
      for (size_t i = 0; i < n; ++i) {
        // Each piece takes the next n bytes of the joined field; bytes past its end become blanks,
        // and so do NUL bytes. rowdCalcFields then rejoins the pieces into the joined field.
        const unsigned char c = at + i < size ? whole[at + i] : ' ';
        piece[i] = c == '\0' ? ' ' : c;
      }
      at += n;
    }
  }
  return rowdCalcFields(v);
}

host::Status rowdVerifyEtc(tmpl::ViewInstance* v) {
  // A formula that does not compile, in every check mode: the rule reads
  // no other record, and a run verifies its rows in check mode 1.
  if (const std::string fault = rowdFormulaFault(v, FieldText(v, kFormula)); !fault.empty()) {
    host::msgPostText(v->hpib, tmpl::kSeverityError, fault);
    tmpl::MarkRefused(v, kFormula);
    return host::VIEW_VERIFY_FAILED;
  }
  for (int n = 1; n <= kSelections; ++n) {
    // Only range selections with a positive SELECTBY are ordered; categories are compared as
    // numbers.
    if (tmpl::RecordInt16(v, SelectBy(n)) <= 0 || tmpl::RecordInt16(v, SelType(n)) != kSelRange)
      continue;
    bool wrong;
    if (tmpl::RecordInt16(v, SelectBy(n)) == kSelectCategory) {
      wrong = tmpl::RecordInt16(v, GrpCatTo(n)) < tmpl::RecordInt16(v, GrpCatFr(n));
    } else {
      // Raw bytes of the blank-padded fields: From "2000" against To "1999" is refused, and so is
      // a non-blank From against a blank To, since a blank sorts below digits and letters.
      wrong = std::memcmp(tmpl::FieldData(v, SelectFr(n), v->images),
                          tmpl::FieldData(v, SelectTo(n), v->images), 45) > 0;
    }
    if (wrong) {
      Refuse(v,
             "Invalid Input. The entry in the From box cannot be greater than the entry in "
             "the To box.");
      return host::VIEW_VERIFY_FAILED;
    }
  }
  // A range calculation needs both ends: a blank end would count as no
  // row at all and surface later as a false circular reference.
  if (tmpl::RecordInt16(v, kType) == kTypeCalcRow &&
      tmpl::RecordInt16(v, kCalcType) == kCalcRange) {
    const std::string id = FieldText(v, kRowId);
    for (int32_t f : {kRowFrom, kRowTo}) {
      if (!FieldText(v, f).empty()) continue;
      host::msgPost(v->hpib, "QX", f == kRowFrom ? kTextRangeFromBlank : kTextRangeToBlank,
                    tmpl::kSeverityError, id.c_str());
      return host::VIEW_VERIFY_FAILED;
    }
    const host::Status s = rowdVerifyRange(v);
    if (s != host::VIEW_OK) return s;
  }
  std::string filter;
  // The filter is rebuilt here only for its length; the message argument is the row ID.
  if (tmpl::RecordInt16(v, kType) == kTypeFiscalRow && !rowdRecordFilter(v, &filter)) {
    const std::string id = FieldText(v, kRowId);
    host::msgPost(v->hpib, "QX", kTextFilterTooLong, tmpl::kSeverityError, id.c_str());
    return host::VIEW_VERIFY_FAILED;
  }
  return host::VIEW_OK;
}

}  // namespace qxrowd
