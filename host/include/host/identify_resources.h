// Identification request 7 of identifyEntry: the security resources that
// grant rights on a view, so that the admin tool can tell which resource
// names a grant may name without knowing any view.
//
//   lpArg1  u16 count of distinct resources (may be nullptr)
//   lParam  10-character blank-padded names back to back, size lField
//           (lField 0 asks the count only)
// Returns 0, or VIEW_BAD_SIZE when the buffer is too small for them all;
// a module that does not answer it returns VIEW_NOT_SUPPORTED.
#ifndef HOST_IDENTIFY_RESOURCES_H
#define HOST_IDENTIFY_RESOURCES_H

#include <cstdint>

namespace host {

inline constexpr int32_t ID_RESOURCES = 7;

}  // namespace host

#endif  // HOST_IDENTIFY_RESOURCES_H
