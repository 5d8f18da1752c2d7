// The record hooks of QX0121 (cold_hooks.h).
#include "cold_hooks.h"

#include <cstring>
#include <string>

#include "column_amount.h"
#include "column_filter.h"
#include "qxcold_fields.h"

namespace qxcold {
namespace {

constexpr size_t kJoinedWidth = 1024;
constexpr int32_t kPieces = 5;

// A joined field and the first of its five pieces, which lie back to back
// in the stored record and add up to the joined width.
struct Joined {
  int32_t joined;
  int32_t firstPiece;
};
constexpr Joined kJoinedFields[] = {{kSelCrit, kSelCrit1}, {kFormula, kFormula1}};

void Join(tmpl::ViewInstance* v, const Joined& j) {
  std::memcpy(tmpl::FieldData(v, j.joined, v->images), tmpl::FieldData(v, j.firstPiece, v->images),
              kJoinedWidth);
}

void Split(tmpl::ViewInstance* v, const Joined& j) {
  std::memcpy(tmpl::FieldData(v, j.firstPiece, v->images), tmpl::FieldData(v, j.joined, v->images),
              kJoinedWidth);
}

std::string GetText(tmpl::ViewInstance* v, int32_t field, size_t width) {
  return std::string(reinterpret_cast<const char*>(tmpl::FieldData(v, field, v->images)), width);
}

// Blank-padded into the record; a longer text is cut at the field's width.
void SetText(tmpl::ViewInstance* v, int32_t field, size_t width, const std::string& text) {
  unsigned char* at = tmpl::FieldData(v, field, v->images);
  std::memset(at, ' ', width);
  std::memcpy(at, text.data(), text.size() < width ? text.size() : width);
}

void AmountAndFilter(tmpl::ViewInstance* v) {
  const int32_t field =
      coldAmountField(tmpl::RecordInt16(v, kFunction), tmpl::RecordInt16(v, kFieldName),
                      tmpl::RecordInt16(v, kFieldHash));
  tmpl::SetRecordInt16(v, kIdxFrFisc, static_cast<int16_t>(field));
  ColumnSegments c;
  c.acctSegRef = tmpl::RecordInt16(v, kAcctSegRef);
  c.segNo = GetText(v, kSegNo, 6);
  c.swRange = tmpl::RecordInt16(v, kSwRange);
  c.from = GetText(v, kAcctSeg, 45);
  c.to = GetText(v, kAcctSegTo, 45);
  SetText(v, kFilter, kJoinedWidth, coldColumnFilter(c));
}

}  // namespace

host::Status ColdInitNonBlankFields(tmpl::ViewInstance* v) {
  tmpl::SetRecordInt16(v, kFieldName, 1);
  SetText(v, kDesignator, 1, "0");
  SetText(v, kCurType, 1, "F");
  // A new column's heading cells show their heading line's own colours: no
  // border background of their own until one is chosen. (Palette index 0
  // would paint them black, under the heading line's dark text.)
  for (int32_t n = 0; n < 10; ++n)
    tmpl::SetRecordInt16(v, kBdrBgCol1 + n, qxdesign::cold::kNoBorderBackground);
  return host::VIEW_OK;
}

host::Status ColdCalcFields(tmpl::ViewInstance* v) {
  for (const Joined& j : kJoinedFields) Join(v, j);
  AmountAndFilter(v);
  return host::VIEW_OK;
}

host::Status ColdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  for (const Joined& j : kJoinedFields) {
    if (field == j.joined) Split(v, j);
    if (field >= j.firstPiece && field < j.firstPiece + kPieces) Join(v, j);
  }
  if (field == kFieldName) {
    int low = 0, high = 0;
    if (coldPeriodNumberRange(tmpl::RecordInt16(v, kFieldName), kMaxPeriods, &low, &high) &&
        high == 0)
      tmpl::SetRecordInt16(v, kFieldHash, 0);
  }
  AmountAndFilter(v);
  return host::VIEW_OK;
}

}  // namespace qxcold
