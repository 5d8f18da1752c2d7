// The record hooks of QX0121 (cold_hooks.h).
#include "cold_hooks.h"

#include <cstring>

#include "qxcold_view.h"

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
  std::memcpy(tmpl::FieldData(v, j.joined, v->images),
              tmpl::FieldData(v, j.firstPiece, v->images), kJoinedWidth);
}

void Split(tmpl::ViewInstance* v, const Joined& j) {
  std::memcpy(tmpl::FieldData(v, j.firstPiece, v->images),
              tmpl::FieldData(v, j.joined, v->images), kJoinedWidth);
}

}  // namespace

host::Status ColdCalcFields(tmpl::ViewInstance* v) {
  for (const Joined& j : kJoinedFields) Join(v, j);
  return host::VIEW_OK;
}

host::Status ColdPutEtc(tmpl::ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (!v->valueChanged) return host::VIEW_OK;
  for (const Joined& j : kJoinedFields) {
    if (field == j.joined) Split(v, j);
    if (field >= j.firstPiece && field < j.firstPiece + kPieces) Join(v, j);
  }
  return host::VIEW_OK;
}

}  // namespace qxcold
