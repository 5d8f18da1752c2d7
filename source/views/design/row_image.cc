// A row's names in a stored record of QXROWD (row_image.h).
#include "design/row_image.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "design/rowd_fields.h"

namespace qxdesign::rowd {
namespace {

size_t Offset(int32_t field) { return Entry(field).offset; }
size_t Size(int32_t field) { return Entry(field).wLength; }

// Reads the field's fixed width and passes it through TrimId.
std::string Text(const unsigned char* image, int32_t field) {
  return TrimId(std::string(reinterpret_cast<const char*>(image + Offset(field)), Size(field)));
}

int16_t I16(const unsigned char* image, int32_t field) {
  int16_t x = 0;
  std::memcpy(&x, image + Offset(field), sizeof x);
  return x;
}

void SetText(unsigned char* image, int32_t field, const std::string& text) {
  std::memset(image + Offset(field), ' ', Size(field));
  std::memcpy(image + Offset(field), text.data(), std::min(text.size(), Size(field)));
}

}  // namespace

RowRefs ReadRowRefs(const unsigned char* image) {
  RowRefs r;
  // SEQNO is copied raw, with its width taken from RowRefs, not from the entry.
  std::memcpy(&r.seqNo, image + Offset(kSeqNo), sizeof r.seqNo);
  r.rowId = Text(image, kRowId);
  r.type = I16(image, kType);
  r.calcType = I16(image, kCalcType);
  for (int i = 0; i < kRowRefCount; ++i) r.rows[i] = Text(image, Row(i + 1));
  r.rowFrom = Text(image, kRowFrom);
  r.rowTo = Text(image, kRowTo);
  r.baseRow = Text(image, kBaseRow);
  std::string formula;
  // The pieces are joined untrimmed, so blanks at the end of one piece stay inside the formula.
  // Only the whole result is trimmed.
  for (int p = 1; p <= kFormulaPieces; ++p)
    formula.append(reinterpret_cast<const char*>(image + Offset(FormulaPiece(p))),
                   Size(FormulaPiece(p)));
  r.formula = TrimId(formula);
  return r;
}

// SEQNO, TYPE and CALCTYPE are not written.
void WriteRowRefs(const RowRefs& r, unsigned char* image) {
  SetText(image, kRowId, r.rowId);
  for (int i = 0; i < kRowRefCount; ++i) SetText(image, Row(i + 1), r.rows[i]);
  SetText(image, kRowFrom, r.rowFrom);
  SetText(image, kRowTo, r.rowTo);
  SetText(image, kBaseRow, r.baseRow);
  size_t at = 0;
  for (int p = 1; p <= kFormulaPieces; ++p) {
    const int32_t f = FormulaPiece(p);
    // Each piece takes the next Size(f) characters. A piece past the formula's end is blanked, and
    // text beyond the last piece is dropped.
    SetText(image, f, at < r.formula.size() ? r.formula.substr(at, Size(f)) : std::string());
    at += Size(f);
  }
}

}  // namespace qxdesign::rowd
