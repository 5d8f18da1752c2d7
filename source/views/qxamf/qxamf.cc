// The exported entry points of QX0310, the account extension.
#include "amf_entry.h"
#include "template/descriptor.h"

KLV_EXPORT int16_t identifyEntry(host::RotoRequest* request, int32_t size) {
  return qxamf::AmfIdentify(request, size);
}
KLV_EXPORT int16_t rotoEntry(host::RotoRequest* request, int32_t size) {
  return qxamf::AmfRoto(request, size);
}
