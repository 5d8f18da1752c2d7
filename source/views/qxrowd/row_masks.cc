// The selection masks and the selection reset of QX0111 (row_masks.h).
#include "row_masks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "account_filter.h"
#include "qxrowd_fields.h"

namespace qxrowd {
namespace {

// Builds the 15 mask records at compile time; record w-1 names text kTextWidthMask1 + w - 1, so
// width 12 gives text 3571.
constexpr auto MakeWidthMasks() {
  struct Masks {
    tmpl::EditRecord m[kWidthMasks];
  } out{};
  for (int w = 1; w <= kWidthMasks; ++w)
    out.m[w - 1] = {'M', 1, static_cast<uint32_t>(kTextWidthMask1 + w - 1), nullptr, nullptr};
  return out;
}
// rowdSegmentMask hands out pointers into this table, which lives for the whole program.
constexpr auto kWidthMaskRecords = MakeWidthMasks();

// Reads SEGkLEN of the current record into out[k-1], the order the mask and width functions
// receive.
void SegmentLengths(tmpl::ViewInstance* v, int16_t out[kSegments]) {
  for (int k = 1; k <= kSegments; ++k) out[k - 1] = tmpl::RecordInt16(v, SegLen(k));
}

// The selection (1..4) whose SELECTFRn or SELECTTOn is `field`, else 0.
int SelectionOfValue(int32_t field) {
  for (int n = 1; n <= kSelections; ++n)
    if (field == SelectFr(n) || field == SelectTo(n)) return n;
  return 0;
}

void MarkPresentationChanged(tmpl::ViewInstance* v, int32_t field) {
  v->presentation[field] |= tmpl::kPresentPresentation;
  v->anyPresentation = 1;
}

}  // namespace

const tmpl::EditRecord* rowdSegmentMask(tmpl::ViewInstance* v, int n) {
  int16_t lengths[kSegments];
  SegmentLengths(v, lengths);
  const std::string mask = rowdSelectionMask(tmpl::RecordInt16(v, SelectBy(n)), lengths);
  if (mask.empty()) return nullptr;
  // "%-<w>N": the record of width w.
  const int w = std::atoi(mask.c_str() + 2);
  if (w < 1 || w > kWidthMasks) return nullptr;
  return &kWidthMaskRecords.m[w - 1];
}

const tmpl::EditRecord* rowdPresentationEtc(tmpl::ViewInstance* v, int32_t field) {
  // Only SELECTFRn and SELECTTOn can get a width mask; any other field, or a selection without
  // one, falls back to its attribute entry.
  const int n = SelectionOfValue(field);
  if (n != 0) {
    if (const tmpl::EditRecord* mask = rowdSegmentMask(v, n)) return mask;
  }
  return v->desc->attrs[field].presentation;
}

void rowdResetSelection(tmpl::ViewInstance* v, int n) {
  int16_t lengths[kSegments];
  SegmentLengths(v, lengths);
  const int width = rowdSelectionWidth(tmpl::RecordInt16(v, SelectBy(n)), lengths);
  tmpl::SetRecordInt16(v, SelType(n), kSelRange);
  for (int32_t f : {SelectFr(n), SelectTo(n)}) {
    const size_t size = tmpl::FieldDef(*v->desc, f).wLength;
    unsigned char* at = tmpl::FieldData(v, f, v->images);
    std::memset(at, ' ', size);
    // The whole field is blanked first, then 'Z' fills the width capped at the field size: width
    // 12 on 45 characters gives 12 'Z' and 33 blanks.
    if (f == SelectTo(n)) std::memset(at, 'Z', std::min(size, static_cast<size_t>(width)));
    // Subscribers must ask again, since the mask follows the new SELECTBYn.
    MarkPresentationChanged(v, f);
  }
  tmpl::SetRecordInt16(v, GrpCatFr(n), 0);
  tmpl::SetRecordInt16(v, GrpCatTo(n), 0);
}

bool rowdSelectionPut(tmpl::ViewInstance* v, int32_t field) {
  for (int n = 1; n <= kSelections; ++n) {
    // Only a SELECTBYn resets; the first match ends the search.
    if (field != SelectBy(n)) continue;
    rowdResetSelection(v, n);
    return true;
  }
  return false;
}

}  // namespace qxrowd
