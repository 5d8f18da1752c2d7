// The message stack of a session, database error reports and message boxes.
//
// Messages are what the user reads: every failure the user should hear about
// is posted once, with a severity (1 information, 2 warning, 3 error).
// Message texts of application QX are resource texts with printf-style
// slots (%s) for up to three arguments.
#ifndef HOST_MESSAGE_H
#define HOST_MESSAGE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "host/session.h"
#include "host/status.h"

namespace host {

struct Message {
  int severity;      // 1..3
  int32_t number;    // message number, 0 for a text posted as text
  std::string text;  // the full formatted text
};

// Limits of the stack: a message text is cut to kMessageTextMax characters,
// each argument to kMessageArgMax before it is placed; a session keeps at
// most kMessageStackMax messages (later posts are dropped, the first
// failures stay; a held summary setting opens a small reserve beyond the
// limit, host/longop.h).
inline constexpr size_t kMessageTextMax = 2047;
inline constexpr size_t kMessageArgMax = 1023;
inline constexpr size_t kMessageStackMax = 1000;

// Posts message `number` of application `app` with up to three text
// arguments (nullptr = absent). The text's %s slots take the arguments in
// order; an absent argument fills its slot with nothing. An unknown number
// posts "Message <app> <number>" with the arguments appended. Severity is
// clamped to 1..3. Returns 0, or HOST_BAD_HANDLE for an unknown session.
Status msgPost(SessionId s, const char* app, int32_t number, int severity,
               const char* arg1 = nullptr, const char* arg2 = nullptr, const char* arg3 = nullptr);

// Posts a ready text with a severity (number 0). Returns 0, or
// HOST_BAD_HANDLE for an unknown session.
Status msgPostText(SessionId s, int severity, const std::string& text);

// Number of messages on the stack, the i-th (0 = oldest), all, and clear.
int msgCount(SessionId s);
bool msgRead(SessionId s, int index, Message* out);
std::vector<Message> msgAll(SessionId s);
void msgClear(SessionId s);

// Database error block: the last database error of a link. The first 16-bit
// word holds the block size (306) on entry; `detail` is the host's code.
#pragma pack(push, 1)
struct DbErrorBlock {
  uint16_t size;   // preset to sizeof(DbErrorBlock)
  int16_t detail;  // detail word: the database engine's result code
  int16_t status;  // the host status the error was mapped to
  char text[300];  // the engine's message, NUL-terminated
};
#pragma pack(pop)
static_assert(sizeof(DbErrorBlock) == 306, "database error block is 306 bytes");

// Kinds of database error report.
inline constexpr int kDbErrorKindDatabase = 0;
inline constexpr int kDbErrorKindFilter = 4;
// Length of the fixed prefix of a database error report; the phrase of a
// filter report starts at this 0-based character.
inline constexpr size_t kDbErrorPrefixLength = 31;

// The phrase of filter status `status` in a report of kind 4 ("Incorrect
// constant", "Invalid parentheses", "Invalid operator", "Unbalanced
// parentheses", "Field not found", "Invalid boolean", "Too long (over
// 65,535 characters)", "Nested too deep (over 200 levels)"), or nullptr
// for a status that has none.
const char* msgFilterPhrase(Status status);

// Posts the database error report for `app` as one severity-3 message. The
// text starts with a fixed 31-character prefix naming the kind; for filter
// reports (kind 4) the phrase for `status` follows at character 31
// (msgFilterPhrase; "Filter status N" for a status without one).
// `viewName` names the view; `block` may be nullptr.
// Kind 0 names the status and, when `block` is given, the block's text
// (read no further than the block, terminator or not); `detail` for kind 4
// is the filter operation, for the other kinds the engine's code. Other
// kinds use a generic prefix of the same length. Returns 0, or
// HOST_BAD_HANDLE for an unknown session (nothing posted).
Status msgPostDbError(SessionId s, const char* app, const char* viewName, int kind, int32_t detail,
                      Status status, const DbErrorBlock* block);

// Posts the filter report of msgPostDbError (kind 4, `op` the filter
// operation) with `why`, what was wrong, after the operation: "Filter text
// cannot be applied: Incorrect constant in view V (operation 128): the
// constant ... does not fit field ...". An empty `why` posts the report of
// msgPostDbError. 0, or HOST_BAD_HANDLE for an unknown session.
Status msgPostFilterError(SessionId s, const char* app, const char* viewName, int32_t op,
                          Status status, const std::string& why);

// The `why` of a filter report that msgPostFilterError posted with one;
// "" for any other text.
std::string msgFilterWhy(const std::string& text);

// A message box of a batch program: written to stderr as one line and kept
// on the session's message stack (the host message log). Line breaks in
// the text become blanks on stderr only. For an unknown session the line
// still goes to stderr.
void msgBox(SessionId s, int severity, const std::string& text);

}  // namespace host

#endif  // HOST_MESSAGE_H
