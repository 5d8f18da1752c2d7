// The message stacks of the sessions, database error reports and message
// boxes. See host/message.h.
//
// Every text placed on a stack is cut to kMessageTextMax characters and
// every argument to kMessageArgMax before formatting, so a caller's
// unterminated or huge buffer costs at most that many bytes read.
#include "host/message.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "host/longop.h"
#include "host/text.h"

namespace host {
namespace {

std::unordered_map<SessionId, std::vector<Message>>& stacks() {
  static std::unordered_map<SessionId, std::vector<Message>> m;
  return m;
}

// What a session's stack counts beside its messages: the error posts and
// the dropped posts (neither reset by msgClear), and the open holds of the
// summary setting (tokens, oldest first). Dropped when the session closes.
struct Tally {
  uint64_t errors = 0;
  uint64_t dropped = 0;
  std::vector<int32_t> holds;
};

std::unordered_map<SessionId, Tally>& tallies() {
  static std::unordered_map<SessionId, Tally> m;
  return m;
}

void forgetTally(SessionId s) { tallies().erase(s); }

// The tally of an open session, made on first use.
Tally& tally(SessionId s) {
  static const bool hooked = (sessionAddCloseHook(forgetTally), true);
  (void)hooked;
  return tallies()[s];
}

const Tally* findTally(SessionId s) {
  auto it = tallies().find(s);
  return it == tallies().end() ? nullptr : &it->second;
}

int32_t g_lastToken = 0;

int clampSeverity(int severity) { return severity < 1 ? 1 : severity > 3 ? 3 : severity; }

std::string argText(const char* arg) {
  if (arg == nullptr) return std::string();
  return std::string(arg, strnlen(arg, kMessageArgMax));
}

void cutText(std::string* text) {
  if (text->size() > kMessageTextMax) text->resize(kMessageTextMax);
}

// Fills the %s slots of `format` with the arguments in order (a slot past
// the last argument takes nothing); %% gives one percent sign; any other
// % sequence is kept as written.
std::string formatSlots(const std::string& format, const std::string* args, int nargs) {
  std::string out;
  int next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    if (c == '%' && i + 1 < format.size()) {
      char k = format[i + 1];
      if (k == 's') {
        if (next < nargs) out += args[next];
        ++next;
        ++i;
        continue;
      }
      if (k == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += c;
    if (out.size() > kMessageTextMax) break;
  }
  return out;
}

void push(SessionId s, int severity, int32_t number, std::string text) {
  cutText(&text);
  severity = clampSeverity(severity);
  Tally& t = tally(s);
  if (severity == 3) ++t.errors;
  std::vector<Message>& stack = stacks()[s];
  // A runaway loop must not exhaust memory: beyond the limit the oldest
  // messages are kept (they name the first failure) and new ones dropped.
  // A held summary setting opens a small reserve past the limit.
  const size_t limit = kMessageStackMax + (t.holds.empty() ? 0 : kMessageSummaryReserve);
  if (stack.size() >= limit) {
    ++t.dropped;
    return;
  }
  stack.push_back(Message{severity, number, std::move(text)});
}

// A short name of a database status for the report of kind 0.
const char* dbStatusName(Status status) {
  switch (status) {
    case DB_NOT_FOUND: return "record not found";
    case DB_END_OF_TABLE: return "end of table";
    case DB_NO_CURRENT: return "no current record";
    case DB_LOCKED: return "record locked";
    case DB_KEY_EXISTS: return "key already exists";
    case DB_TABLE_MISSING: return "table does not exist";
    case TRANS_TOO_DEEP: return "transactions nested too deep";
    case TRANS_NONE: return "no transaction";
    default: return "database error";
  }
}

// The fixed prefixes, each exactly kDbErrorPrefixLength characters.
constexpr char kPrefixDatabase[] = "Database operation has failed: ";
constexpr char kPrefixFilter[] = "Filter text cannot be applied: ";
constexpr char kPrefixOther[] = "Database layer reported error: ";
static_assert(sizeof(kPrefixDatabase) - 1 == kDbErrorPrefixLength);
static_assert(sizeof(kPrefixFilter) - 1 == kDbErrorPrefixLength);
static_assert(sizeof(kPrefixOther) - 1 == kDbErrorPrefixLength);

}  // namespace

Status msgPost(SessionId s, const char* app, int32_t number, int severity, const char* arg1,
               const char* arg2, const char* arg3) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  const std::string args[3] = {argText(arg1), argText(arg2), argText(arg3)};
  std::string format(kMessageTextMax + 1, '\0');
  Status found = textLoad(s, app, number, format.data(), format.size());
  format.resize(std::strlen(format.c_str()));
  std::string text;
  if (found == VIEW_OK) {
    text = formatSlots(format, args, 3);
  } else {
    // No such message: name it, and keep the arguments so nothing is lost.
    char head[48];
    std::snprintf(head, sizeof head, "Message %.8s %d", app ? app : "?", number);
    text = head;
    const char* sep = ": ";
    for (const std::string& a : args) {
      if (a.empty()) continue;
      text += sep;
      text += a;
      sep = ", ";
    }
  }
  push(s, severity, number, std::move(text));
  return VIEW_OK;
}

Status msgPostText(SessionId s, int severity, const std::string& text) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  push(s, severity, 0, text.substr(0, kMessageTextMax));
  return VIEW_OK;
}

int msgCount(SessionId s) {
  auto it = stacks().find(s);
  return it == stacks().end() ? 0 : static_cast<int>(it->second.size());
}

bool msgRead(SessionId s, int index, Message* out) {
  auto it = stacks().find(s);
  if (out == nullptr || it == stacks().end() || index < 0 ||
      static_cast<size_t>(index) >= it->second.size()) {
    return false;
  }
  *out = it->second[static_cast<size_t>(index)];
  return true;
}

std::vector<Message> msgAll(SessionId s) {
  auto it = stacks().find(s);
  return it == stacks().end() ? std::vector<Message>() : it->second;
}

void msgClear(SessionId s) { stacks().erase(s); }

uint64_t msgDropped(SessionId s) {
  const Tally* t = findTally(s);
  return t ? t->dropped : 0;
}

uint64_t msgErrorsPosted(SessionId s) {
  const Tally* t = findTally(s);
  return t ? t->errors : 0;
}

int32_t msgQuerySetting(SessionId s, int32_t what) {
  if (what != kMsgSettingSummary || !sessionValid(s) || g_lastToken == INT32_MAX) return 0;
  const int32_t token = ++g_lastToken;
  tally(s).holds.push_back(token);
  return token;
}

void msgRestoreSetting(SessionId s, int32_t what, int32_t token) {
  if (what != kMsgSettingSummary || token == 0) return;
  auto it = tallies().find(s);
  if (it == tallies().end()) return;
  std::vector<int32_t>& holds = it->second.holds;
  for (size_t i = holds.size(); i-- > 0;) {
    if (holds[i] == token) {
      holds.resize(i);  // with it every hold opened after it
      return;
    }
  }
}

int msgSettingHolds(SessionId s, int32_t what) {
  const Tally* t = what == kMsgSettingSummary ? findTally(s) : nullptr;
  return t ? static_cast<int>(t->holds.size()) : 0;
}

// Views compare the 15 characters from position 31 of a report of kind 4
// with the start of these: each phrase's first 15 characters are its own.
const char* msgFilterPhrase(Status status) {
  switch (status) {
    case FILTER_BAD_CONSTANT: return "Incorrect constant";
    case FILTER_BAD_PARENTHESES: return "Invalid parentheses";
    case FILTER_BAD_OPERATOR: return "Invalid operator";
    case FILTER_UNBALANCED: return "Unbalanced parentheses";
    case FILTER_NO_FIELD: return "Field not found";
    case FILTER_BAD_BOOLEAN: return "Invalid boolean";
    case FILTER_TOO_LONG: return "Too long (over 65,535 characters)";
    case FILTER_TOO_DEEP: return "Nested too deep (over 200 levels)";
    default: return nullptr;
  }
}

namespace {

// The text of a filter report (kind 4): the prefix, the phrase, the view,
// the operation and, when given, what was wrong.
std::string filterReport(const std::string& view, int32_t op, Status status,
                         const std::string& why) {
  char num[64];
  std::string text = kPrefixFilter;
  if (const char* phrase = msgFilterPhrase(status)) {
    text += phrase;
  } else {
    std::snprintf(num, sizeof num, "Filter status %d", status);
    text += num;
  }
  if (!view.empty()) text += " in view " + view;
  std::snprintf(num, sizeof num, " (operation %d)", op);
  text += num;
  if (!why.empty()) text += ": " + why;
  return text + '.';
}

}  // namespace

Status msgPostFilterError(SessionId s, const char* app, const char* viewName, int32_t op,
                          Status status, const std::string& why) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  push(s, 3, 0, filterReport(argText(viewName), op, status, why));
  return VIEW_OK;
}

std::string msgFilterWhy(const std::string& text) {
  if (text.compare(0, kDbErrorPrefixLength, kPrefixFilter) != 0 || text.empty() ||
      text.back() != '.')
    return "";
  size_t at = text.find(" (operation ", kDbErrorPrefixLength);
  if (at == std::string::npos) return "";
  at = text.find(')', at);
  if (at == std::string::npos || text.compare(at, 3, "): ") != 0) return "";
  return text.substr(at + 3, text.size() - at - 4);
}

Status msgPostDbError(SessionId s, const char* app, const char* viewName, int kind, int32_t detail,
                      Status status, const DbErrorBlock* block) {
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  std::string view = argText(viewName);
  char num[64];
  std::string text;
  if (kind == kDbErrorKindFilter) {
    text = filterReport(view, detail, status, "");
  } else {
    text = kind == kDbErrorKindDatabase ? kPrefixDatabase : kPrefixOther;
    std::snprintf(num, sizeof num, "status %d (%s)", status, dbStatusName(status));
    text += num;
    if (!view.empty()) text += " in view " + view;
    if (detail != 0) {
      std::snprintf(num, sizeof num, ", engine code %d", detail);
      text += num;
    }
    // The block comes from a link; its text is bounded by the block even
    // when the terminator is missing.
    if (block != nullptr) {
      size_t n = strnlen(block->text, sizeof block->text);
      if (n > 0) text += ": " + std::string(block->text, n);
    }
    text += '.';
  }
  push(s, 3, 0, std::move(text));
  return VIEW_OK;
}

void msgBox(SessionId s, int severity, const std::string& text) {
  static const char* const kWords[] = {"Information", "Warning", "Error"};
  std::string line = text.substr(0, kMessageTextMax);
  std::string oneLine = line;
  for (char& c : oneLine) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  std::fprintf(stderr, "%s: %s\n", kWords[clampSeverity(severity) - 1], oneLine.c_str());
  std::fflush(stderr);
  if (sessionValid(s)) push(s, severity, 0, std::move(line));
}

}  // namespace host
