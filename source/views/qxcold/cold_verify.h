// The record check of QX0121: a column line belongs to a column set, and
// its selection criteria are criteria a run can use (cold_criteria.h).
#ifndef QXCOLD_COLD_VERIFY_H
#define QXCOLD_COLD_VERIFY_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

// A column set ID that is blank posts message kMsgSetBlank (the line would
// belong to no set and be seen by none) and answers VIEW_CHECK_FAILED;
// criteria a run cannot use are refused as CheckRecordCriteria says.
// Otherwise 0.
inline constexpr int32_t kMsgSetBlank = 5242;
host::Status ColdVerifyEtc(tmpl::ViewInstance* v);

}  // namespace qxcold

#endif  // QXCOLD_COLD_VERIFY_H
