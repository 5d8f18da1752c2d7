// The test view rawview: its fields and the test-only operations it serves
// beyond the operation table, shared by the plug-in and the tests that
// drive it.
//
// Fields (all 4-byte integers):
//   1..3  free values, 0 after open
//   4     starts from the first 4 bytes of InstanceOpen's open data
//   5     the count the last Compose carried (read-only)
//   6     the low 32 bits of the host view handle InstanceOpen passed (read-only)
//   7     the open flags (read-only)
// A Put that changes a value notifies FIELD_VALUE (info = field) to every
// subscriber; Process notifies RECORD_WRITTEN; Close notifies
// INSTANCE_CLOSING before the instance is freed.
#ifndef RAWVIEW_H
#define RAWVIEW_H

#include <cstdint>

namespace rawview {

inline constexpr int32_t kFieldCount = 7;
inline constexpr int32_t kFieldOpenData = 4;
inline constexpr int32_t kFieldComposeCount = 5;
inline constexpr int32_t kFieldHostView = 6;
inline constexpr int32_t kFieldFlags = 7;

// Test operations: lpArg1 points to a host::CompositeHandle naming the
// target instance.
inline constexpr int32_t kOpCloseTarget = 9001;  // host viewClose(target); its status
inline constexpr int32_t kOpGetTarget = 9002;    // host viewGet(target, lField) into lpArg2
inline constexpr int32_t kOpUnbalance = 9003;    // raise the session's call-nesting counter by 3
inline constexpr int32_t kOpNesting = 9004;      // the counter's value into lpArg1 (int32)

}  // namespace rawview

#endif  // RAWVIEW_H
