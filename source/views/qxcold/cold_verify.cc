// The record check of QX0121 (cold_verify.h).
#include "cold_verify.h"

#include "host/message.h"
#include "host/text.h"
#include "qxcold_fields.h"

namespace qxcold {

host::Status ColdVerifyEtc(tmpl::ViewInstance* v) {
  constexpr int kSetIdWidth = 12;
  constexpr int kSeverityError = 3;
  const unsigned char* id = tmpl::FieldData(v, kColSetId, v->images);
  for (int i = 0; i < kSetIdWidth; ++i)
    if (id[i] != ' ' && id[i] != '\0') return host::VIEW_OK;
  host::msgPost(v->hpib, host::kAppQX, kMsgSetBlank, kSeverityError);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxcold
