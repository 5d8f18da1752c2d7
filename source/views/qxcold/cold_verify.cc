// The record check of QX0121 (cold_verify.h).
#include "cold_verify.h"

#include "cold_criteria.h"
#include "host/message.h"
#include "host/text.h"
#include "qxcold_fields.h"
#include "template/messages.h"

namespace qxcold {

host::Status ColdVerifyEtc(tmpl::ViewInstance* v) {
  constexpr int kSetIdWidth = 12;
  const unsigned char* id = tmpl::FieldData(v, kColSetId, v->images);
  bool blank = true;
  for (int i = 0; i < kSetIdWidth && blank; ++i) blank = id[i] == ' ' || id[i] == '\0';
  if (blank) host::msgPost(v->hpib, host::kAppQX, kMsgSetBlank, tmpl::kSeverityError);
  const host::Status s = CheckRecordCriteria(v);
  if (s != host::VIEW_OK) return s;
  return blank ? host::VIEW_CHECK_FAILED : host::VIEW_OK;
}

}  // namespace qxcold
