// The entry points of QX0310: the template's extension build, with what
// the account extension adds in front of it:
//   browse (op 18)        the filter's optional-field names rewritten
//                         (amf_rewrite.h) before the browse
//   insert, update        the account's group category taken from its
//   (ops 15, 16)          group (amf_category.h), then the template's
//   post (op 25)          traced as unsupported on this view, then the
//                         base's post; the own change marks cleared on
//                         success
//   revision post         traced the same way, then the base's
//   revision cancel       the base's, then the own record as a cancel
//                         leaves it (GRPCAT's starting value, no change
//                         marks, the base's key)
//   order (op 21), filter the own order kept in step with the base's
//   selection (-10052)    (amf_order.h)
//   name (op 24)          the view itself (999999998) named by QX0310's
//                         own description
//   presentation (op 27)  GRPCAT's from its own attribute entry
//   instance info         the base's words, the first marked 0x3000
//   identification        the base's answers merged (ExtensionIdentify)
#ifndef QXAMF_AMF_ENTRY_H
#define QXAMF_AMF_ENTRY_H

#include <cstdint>

#include "host/roto.h"

namespace qxamf {

inline constexpr char kPostTrace[] =
    "WARNING: amfPost is no longer supported on non-revisioned views.";
inline constexpr char kRevisionPostTrace[] =
    "WARNING: amfRevisionPost is no longer supported on non-revisioned views.";
inline constexpr char kFilterTooLong[] =
    "The filter is longer than 512 characters once its optional fields are named.";

int16_t AmfRoto(host::RotoRequest* r, int32_t size) noexcept;
int16_t AmfIdentify(host::RotoRequest* r, int32_t size) noexcept;

}  // namespace qxamf

#endif  // QXAMF_AMF_ENTRY_H
