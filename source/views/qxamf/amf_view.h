// QX0310, the account extension (deliverable QXAMF): the host's account
// view (its base, GL0001 behind the public account view GL0110) with one
// field of the product's own, the account's group category.
//
//   field            name    type        size  notes
//   1..N             the base's fields, forwarded
//   N + 1 (ID 0x51580001)  GRPCAT  16-bit int  2   kept in table QXAMF
//
// Table QXAMF (company database, record 71 bytes, one key): ACCTID (text
// 45, key 0: the base's key-0 values), the audit stamp, GRPCAT.
#ifndef QXAMF_AMF_VIEW_H
#define QXAMF_AMF_VIEW_H

#include <cstdint>

#include "template/descriptor.h"
#include "template/layer_defs.h"

namespace qxamf {

inline constexpr char kViewId[] = "QX0310";
inline constexpr int32_t kTextBase = 33000;
inline constexpr uint16_t kRecordLength = 71;
inline constexpr uint16_t kStoredFields = 6;

// The descriptor's own view fields (the template's numbering).
enum Field : int32_t {
  kGrpCat = 1,  // the group category
  kAcctId = 2,  // the base's key, not shown to clients
  kFieldCount = 2,
};

// The ID clients address GRPCAT by: the application code QX in the high
// word (first letter in the high byte), the field in the low word.
inline constexpr uint32_t kGrpCatId =
    (static_cast<uint32_t>('Q') << 24) | (static_cast<uint32_t>('X') << 16) | kGrpCat;
static_assert(kGrpCatId == 0x51580001u, "GRPCAT's field ID");

extern const tmpl::ExtensionDef kExtension;
extern const tmpl::ViewDescriptor kView;

}  // namespace qxamf

#endif  // QXAMF_AMF_VIEW_H
