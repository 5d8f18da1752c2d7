// Status codes shared by the host and the view plug-ins, and the rule by
// which two statuses merge.
//
// Every host call and every view operation answers a 16-bit signed status:
//   0        success
//   10       warning: processing goes on, the caller sees 10
//   < 0      informational, treated like success when statuses merge
//   32766    already reported (view and database statuses): pass on silently
//   32764    already reported (filter statuses): pass on silently
//   other    an error
#ifndef HOST_STATUS_H
#define HOST_STATUS_H

#include <cstdint>

namespace host {

using Status = int16_t;

// View statuses.
inline constexpr Status VIEW_OK = 0;
inline constexpr Status VIEW_WARNING = 10;
inline constexpr Status VIEW_TABLE_SMALLER = 1;  // stored table smaller than the definition
inline constexpr Status VIEW_CANNOT_LOAD = 100;  // composite plug-in cannot be loaded
inline constexpr Status VIEW_COMPOSE_101 = 101;
inline constexpr Status VIEW_COMPOSE_REFUSED = 102;
inline constexpr Status VIEW_NOT_SUPPORTED = 103;
inline constexpr Status VIEW_NO_FILTER_MEMORY = 107;
inline constexpr Status TRANS_TOO_DEEP = 114;
inline constexpr Status TRANS_NONE = 227;
inline constexpr Status VIEW_REFUSED = 1000;
inline constexpr Status VIEW_END = 1021;  // end of a browse (after mapping 121)
inline constexpr Status VIEW_VERIFY_FAILED = 1024;
inline constexpr Status VIEW_NO_RIGHTS = 1060;
inline constexpr Status VIEW_NO_MEMORY = 1080;
inline constexpr Status VIEW_BAD_SIZE = 1081;
inline constexpr Status VIEW_BAD_KEY = 1121;
inline constexpr Status VIEW_CHECK_FAILED = 1140;
inline constexpr Status VIEW_BAD_POSITION = 1141;
inline constexpr Status VIEW_BAD_FIELD = 1142;
inline constexpr Status VIEW_NOT_ENABLED = 1143;
inline constexpr Status VIEW_NOT_EDITABLE = 1144;
inline constexpr Status VIEW_CANCELLED = 1234;  // generation cancelled by the user
inline constexpr Status BLOCK_FAILED = 9901;
inline constexpr Status FILTER_SKIP = 32764;
inline constexpr Status VIEW_SKIP = 32766;
inline constexpr Status VIEW_REDUCED_COUNT = -20;  // counted with a reduced filter
inline constexpr Status VIEW_STALE_RECORD =
    1125;  // update refused: the record changed since it was read

// Host database statuses.
inline constexpr Status DB_NOT_FOUND = 119;
inline constexpr Status DB_END_OF_TABLE = 121;
inline constexpr Status DB_NO_CURRENT = 122;
inline constexpr Status DB_LOCKED = 124;
inline constexpr Status DB_KEY_EXISTS = 127;
inline constexpr Status DB_TABLE_MISSING = 133;
// Host database statuses of our own (database layer, host/db).
inline constexpr Status DB_ERROR = 2010;       // the engine failed; text in the link's last error
inline constexpr Status DB_REFUSED = 2011;     // a failed write is pending: roll back first
inline constexpr Status DB_BAD_RECORD = 2012;  // record image of the wrong size or unstorable value
inline constexpr Status DB_TABLE_EXISTS = 2013;  // create of a table that exists
inline constexpr Status DB_BAD_LAYOUT = 2014;    // table spec, fields or keys inconsistent

// Filter statuses (compile and evaluation). The database error report of
// kind 4 turns each into its fixed phrase (host/message.h).
inline constexpr Status FILTER_NO_MATCH = 22;
inline constexpr Status FILTER_PAST_RANGE = 20;
inline constexpr Status FILTER_NO_RANGE = 21;
inline constexpr Status FILTER_REFUSED = 11;
inline constexpr Status FILTER_BAD_CONSTANT = 150;     // "Incorrect constant"
inline constexpr Status FILTER_BAD_PARENTHESES = 151;  // "Invalid parentheses"
inline constexpr Status FILTER_BAD_OPERATOR = 152;     // "Invalid operator"
inline constexpr Status FILTER_UNBALANCED = 153;       // "Unbalanced parentheses"
inline constexpr Status FILTER_NO_FIELD = 154;         // "Field not found"
inline constexpr Status FILTER_BAD_BOOLEAN = 155;      // "Invalid boolean"
inline constexpr Status FILTER_TOO_LONG = 156;         // "Too long (over 65,535 characters)"
inline constexpr Status FILTER_TOO_DEEP = 157;         // "Nested too deep (over 200 levels)"

// Host session and runtime statuses (ours; outside the ranges the views use).
inline constexpr Status HOST_BAD_HANDLE = 2001;  // unknown, stale or closed handle
inline constexpr Status HOST_IN_CALL = 2002;     // close refused: instance is inside a call
inline constexpr Status HOST_BAD_ARGUMENT = 2003;
inline constexpr Status HOST_IO_ERROR = 2004;
inline constexpr Status HOST_OVERFLOW = 2005;  // a number does not fit its target
inline constexpr Status HOST_DIVIDE_BY_ZERO = 2006;
inline constexpr Status HOST_INVALID_NUMBER = 2007;  // not a valid packed value or number text
inline constexpr Status HOST_INVALID_DATE = 2008;

// View runtime statuses (2100-2119): which check of loading a plug-in
// failed, and a plug-in that broke the call contract.
inline constexpr Status HOST_VIEW_UNKNOWN = 2101;     // no registration for the view ID
inline constexpr Status HOST_MODULE_NAME = 2102;      // module name is not a plain file name
inline constexpr Status HOST_MODULE_MISSING = 2103;   // module file not in the plug-in directory
inline constexpr Status HOST_MODULE_LOAD = 2104;      // the file does not load
inline constexpr Status HOST_MODULE_ENTRY = 2105;     // an entry point is not exported
inline constexpr Status HOST_MODULE_IDENTIFY = 2106;  // identifyEntry request 1 failed
inline constexpr Status HOST_PLUGIN_FAULT = 2107;  // e.g. an open answered success with no instance
// 2108 HOST_ACTIVATION_FAILED: an activation entry point answered failure
// (host/activate.h, beside the driver that answers it).

// Sign-on, users and secrets (2120-2129).
inline constexpr Status HOST_SIGNON_REFUSED = 2120;  // wrong user, password or company
inline constexpr Status HOST_SECRET_KEY = 2121;      // no usable secret key (setting or key file)
inline constexpr Status HOST_SECRET_REFUSED =
    2122;                                          // ciphertext damaged or sealed with another key
inline constexpr Status HOST_CRYPTO_ERROR = 2123;  // the crypto library failed (init, memory)

// An error is any positive status other than the warning.
constexpr bool isError(int s) { return s > 0 && s != VIEW_WARNING; }

// The merge rule: a new non-zero status replaces the kept one when the kept
// one is 0, negative or 10; an error already kept stays.
constexpr Status mergeStatus(Status kept, Status fresh) {
  if (fresh != 0 && !isError(kept)) return fresh;
  return kept;
}

// A running status: the one way a function made of several calls answers
// their statuses. Each answer is merged by the rule above; the work stops
// at the first error, and a warning or an informational status is carried
// to the end:
//
//   host::RunningStatus s;
//   if (!s.Ok(Open(...))) return s;
//   if (!s.Ok(Read(...)) || !s.Ok(Check(...))) return s;
//   return s.Merge(Write(...));
//
// A call is made only while no error is kept, so a chain of `&&` or `||`
// on Ok skips the calls after a failing one.
class RunningStatus {
 public:
  constexpr RunningStatus() = default;
  // Starts from a status already answered (what merging it into 0 keeps).
  constexpr explicit RunningStatus(Status first) : kept_(first) {}

  // Merges `fresh`; answers whether the work goes on (no error kept).
  constexpr bool Ok(Status fresh) { return !isError(Merge(fresh)); }
  // Merges `fresh` and answers the running status: for the last call.
  constexpr Status Merge(Status fresh) {
    kept_ = mergeStatus(kept_, fresh);
    return kept_;
  }
  // Whether an error is kept.
  constexpr bool Failed() const { return isError(kept_); }
  // The running status: 0, the last warning or informational status, or
  // the first error.
  constexpr operator Status() const { return kept_; }

 private:
  Status kept_ = VIEW_OK;
};

}  // namespace host

#endif  // HOST_STATUS_H
