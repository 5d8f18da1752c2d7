// The active switch and maintenance stamps (stamps.h).
#include "stamps.h"

#include <cstring>
#include <string>

#include "host/date.h"
#include "host/session.h"
#include "host/table.h"

namespace tmpl {
namespace {

// The bytes of view field n of the current record and its definition, or
// nullptr when the view has no such field.
unsigned char* Field(ViewInstance* v, int32_t n, const host::FieldEntry** def) {
  if (!FieldValid(*v->desc, n)) return nullptr;
  *def = &FieldDef(*v->desc, n);
  return FieldData(v, n, v->images);
}

void StampDate(ViewInstance* v, int32_t n) {
  const host::FieldEntry* f = nullptr;
  unsigned char* at = Field(v, n, &f);
  if (at == nullptr || f->type != host::kTypeDate || f->wLength != host::kDateSize) return;
  host::datePack(at, host::sessionDate(v->hpib));
}

void StampUser(ViewInstance* v, int32_t n) {
  const host::FieldEntry* f = nullptr;
  unsigned char* at = Field(v, n, &f);
  if (at == nullptr || f->type != host::kTypeText) return;
  const std::string user = host::sessionUser(v->hpib, true);
  std::memset(at, ' ', f->wLength);
  std::memcpy(at, user.data(), user.size() < f->wLength ? user.size() : f->wLength);
}

// SWACTV as stored, or -1 when the view has no 16-bit SWACTV.
int32_t ActiveSwitch(ViewInstance* v) {
  const host::FieldEntry* f = nullptr;
  unsigned char* at = Field(v, kFieldSwactv, &f);
  if (at == nullptr || f->type != host::kTypeInt16 || f->wLength != 2) return -1;
  int16_t value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

}  // namespace

host::Status StampNewRecord(ViewInstance* v) {
  StampUser(v, kFieldLastMnBy);
  StampDate(v, kFieldDateLastMn);
  const host::FieldEntry* f = nullptr;
  unsigned char* at = Field(v, kFieldSwactv, &f);
  if (at != nullptr && f->type == host::kTypeInt16 && f->wLength == 2) {
    const int16_t active = 1;
    std::memcpy(at, &active, sizeof active);
  }
  return host::VIEW_OK;
}

host::Status StampAfterPut(ViewInstance* v, int32_t field, const void*, uint16_t) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  if (field == kFieldSwactv && ActiveSwitch(v) == 0) StampDate(v, kFieldDateInac);
  StampMaintenance(v);
  return host::VIEW_OK;
}

void StampMaintenance(ViewInstance* v) {
  StampUser(v, kFieldLastMnBy);
  StampDate(v, kFieldDateLastMn);
}

}  // namespace tmpl
