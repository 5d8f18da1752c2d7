// The view plug-in boundary: the request record, the operation codes, the
// notification callback and the two entry points every view plug-in exports.
//
// This boundary grows only by appending: operation codes and reason codes
// are never renumbered, and RotoRequest keeps its field order. Pointer-sized
// fields hold everything that may carry a pointer (the 64-bit form of the
// record: lParam carries the caller's text buffer for identifyEntry, and the
// callback's context, info and extra may carry pointers).
#ifndef HOST_ROTO_H
#define HOST_ROTO_H

#include <cstddef>
#include <cstdint>

#include "host/status.h"

#define KLV_EXPORT extern "C" __attribute__((visibility("default")))

namespace host {

// The request record passed to rotoEntry and identifyEntry. The size passed
// with the call counts the whole record; for InstanceOpen the open data
// follows the fixed fields and its length is size - sizeof(RotoRequest).
struct RotoRequest {
  int32_t op;       // operation code (ViewOp) or identification request
  void* lpv;        // the instance; written by Open/InstanceOpen; session for identifyEntry
  int32_t lField;   // field number or flag word; buffer size for identifyEntry 4 and 6
  intptr_t lParam;  // session, size, key, count or level; text buffer for identifyEntry
  uint32_t wParam;  // link number or boolean in the low 16 bits
  void* lpArg1;
  void* lpArg2;
  void* lpArg3;
  void* lpArg4;
};

// Open data of InstanceOpen starts right after the fixed fields.
inline constexpr int32_t kRotoHeaderSize = static_cast<int32_t>(sizeof(RotoRequest));

inline unsigned char* rotoOpenData(RotoRequest* r) {
  return reinterpret_cast<unsigned char*>(r) + sizeof(RotoRequest);
}

// The pseudo-field a detail view answers on get (2 bytes, int16): 1 while
// lines it took wait for their header's insert or update, else 0.
inline constexpr int32_t kFieldUnpostedLines = 999999996;

// Operation codes of rotoEntry.
enum ViewOp : int32_t {
  OP_OPEN = 0,
  OP_CLOSE = 1,
  OP_COMPOSITES = 2,
  OP_COMPOSE = 3,
  OP_FIELD_COUNT = 4,
  OP_FIELD = 5,
  OP_ATTRIBS = 6,
  OP_TYPE = 7,
  OP_GET = 8,
  OP_PUT = 9,
  OP_VERIFY = 10,
  OP_EXISTS = 11,
  OP_DIRTY = 12,
  OP_INIT = 13,
  OP_READ = 14,
  OP_INSERT = 15,
  OP_UPDATE = 16,
  OP_DELETE = 17,
  OP_BROWSE = 18,
  OP_FETCH = 19,
  OP_SECURITY = 20,
  OP_ORDER = 21,
  OP_KEY_COUNT = 22,
  OP_KEY = 23,
  OP_NAME = 24,
  OP_POST = 25,
  OP_CANCEL = 26,
  OP_PRESENTATION = 27,
  OP_CREATE = 28,
  OP_BLOCK_GET = 29,
  OP_BLOCK_PUT = 30,
  OP_PROCESS = 31,
  OP_DROP = 32,
  OP_FETCH_LOCK = 33,
  OP_READ_LOCK = 34,
  OP_UNLOCK = 35,
  OP_INSTANCE_OPEN = -10000,
  OP_INSTANCE_NOTIFY = -10001,
  OP_INSTANCE_SECURITY = -10002,
  OP_INSTANCE_INFO = -10003,
  OP_RESERVED_10004 = -10004,
  OP_FILTER_DELETE = -10050,
  OP_FILTER_FETCH = -10051,
  OP_FILTER_SELECT = -10052,
  OP_FILTER_COUNT = -10053,
  OP_REVISION_CANCEL = -10100,
  OP_REVISION_POST = -10101,
  OP_RESERVED_10102 = -10102,
  OP_REVISION_UNPOSTED = -10103,
  OP_REVISION_REKEY = -10104,
  OP_HANDLES = -10149,
  OP_DELETE_ALL = -10150,
  OP_RECORD_CLEAR = -10200,
  OP_RECORD_GENERATE = -10201,
  OP_FIELD_NAME = -10250,
  OP_FIELD_EXISTS = -10251,
};

// Identification requests of identifyEntry.
enum IdentifyRequest : int32_t {
  ID_BUILD = 1,        // 3-char build text into lParam, packed date into lpArg1
  ID_LEVEL = 2,        // 3-char level text into lParam
  ID_DESCRIPTION = 4,  // description text into lParam, size lField, session in lpv
  ID_TABLE_COUNT = 5,  // u16 count of stored tables into lpArg1
  ID_TABLE_NAMES = 6,  // 8-char names back to back into lParam, size lField
};

// Notification reasons.
enum NotifyReason : int32_t {
  FIELD_VALUE = 0,
  FIELD_PRESENTATION = 1,
  FIELD_ATTRIBUTES = 2,
  INSTANCE_SECURITY = 10,
  INSTANCE_ORDER = 11,
  INSTANCE_FILTER = 12,
  INSTANCE_CLOSING = 13,
  REVISION_POSTED = 20,
  REVISION_CANCELLED = 21,
  REVISION_POSTING = 22,
  REVISION_EXTRACTED_RECORD = 23,
  REVISION_COMMITTED_RECORD = 24,
  RECORD_INITIALIZED = 30,
  RECORD_RETRIEVED = 31,
  RECORD_WRITTEN = 32,
  RECORD_DELETING = 33,
  RECORD_DELETED = 34,
  RECORD_VERIFYING = 35,
};

// A subscriber's callback: (context, reason, view ID, info, extra, hostView,
// hostView) -> status. extra carries a filter text pointer for
// INSTANCE_FILTER and RECORD_DELETING.
using NotifyCallback = int16_t (*)(intptr_t context, int32_t reason, uint32_t viewId, intptr_t info,
                                   intptr_t extra, intptr_t hostView, intptr_t hostView2);

// The two entry points of a view plug-in.
using EntryPoint = int16_t (*)(RotoRequest* request, int32_t size);
inline constexpr const char* kIdentifyEntryName = "identifyEntry";
inline constexpr const char* kRotoEntryName = "rotoEntry";

// View IDs: six characters, two letters and four digits ("QX0120"). The
// 32-bit form holds the two letters in the high word (first letter in the
// high byte) and the four digits as a number in the low word.
constexpr uint32_t viewIdFromText(const char* id) {
  for (int i = 0; i < 2; ++i)
    if (id[i] < 'A' || id[i] > 'Z') return 0;
  uint32_t n = 0;
  for (int i = 2; i < 6; ++i) {
    if (id[i] < '0' || id[i] > '9') return 0;
    n = n * 10 + static_cast<uint32_t>(id[i] - '0');
  }
  return (static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) | n;
}

// Writes the six characters and a NUL into out[7]; false for a malformed ID.
inline bool viewIdToText(uint32_t id, char out[7]) {
  char a = static_cast<char>(id >> 24), b = static_cast<char>((id >> 16) & 0xFF);
  uint32_t n = id & 0xFFFF;
  if (a < 'A' || a > 'Z' || b < 'A' || b > 'Z' || n > 9999) return false;
  out[0] = a;
  out[1] = b;
  for (int i = 5; i >= 2; --i) {
    out[i] = static_cast<char>('0' + n % 10);
    n /= 10;
  }
  out[6] = '\0';
  return true;
}

// Application code of an extension field ID: "QX" as a 16-bit number.
inline constexpr uint32_t kAppCodeQX = 0x5158;

}  // namespace host

#endif  // HOST_ROTO_H
