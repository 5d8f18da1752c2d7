// Helpers shared by klvadmin's commands.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "commands.h"
#include "host/date.h"
#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/value_text.h"

namespace klvadmin {

// Shows every message the session holds, one stderr line each, prefixed with the command, and then
// clears them so a later report does not repeat them. Always returns 1, which callers pass on as
// the exit status.
int fail(const Context& ctx, const char* command, const std::string& what) {
  const std::vector<host::Message> messages = host::msgAll(ctx.session);
  for (const host::Message& m : messages) {
    std::fprintf(stderr, "klvadmin: %s: %s\n", command, m.text.c_str());
  }
  // The caller's `what` is shown only when the host left no message, so a specific host message
  // takes the place of the generic text.
  if (messages.empty()) std::fprintf(stderr, "klvadmin: %s: %s\n", command, what.c_str());
  host::msgClear(ctx.session);
  return 1;
}

// Messages of severity below 2 go to stdout as bare lines. Severity 2 goes to stderr marked
// "warning: ", and anything higher gets the caller's `errorLabel`. The messages are cleared at the
// end.
void printMessages(const std::string& where, host::SessionId s, const char* errorLabel) {
  const std::vector<host::Message> messages = host::msgAll(s);
  for (const host::Message& m : messages) {
    // Text that is not valid UTF-8 is converted as Latin-1. Trailing newlines are then dropped and
    // inner ones become spaces, so each message prints as exactly one line.
    std::string line = host::utf8Valid(m.text) ? m.text : host::latin1ToUtf8(m.text);
    while (!line.empty() && line.back() == '\n') line.pop_back();
    for (char& c : line)
      if (c == '\n') c = ' ';
    if (m.severity >= 2) {
      // Standard output first, so that joined streams keep the order.
      std::fflush(stdout);
      std::fprintf(stderr, "klvadmin: %s: %s%s\n", where.c_str(),
                   m.severity == 2 ? "warning: " : errorLabel, line.c_str());
    } else {
      std::printf("%s\n", line.c_str());
    }
  }
  // Flushed again after the loop, so stdout text printed here stays ahead of anything the caller
  // writes to stderr next.
  std::fflush(stdout);
  host::msgClear(s);
}

// Greedy word wrap to 80 columns, with every line starting with `indent` blanks. Words are split
// at single spaces, so two spaces in a row give an empty word and print as two blanks.
void Wrap(FILE* out, const std::string& text, size_t indent) {
  const size_t width = 80;
  size_t column = 0;
  size_t i = 0;
  while (i < text.size()) {
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    // `column > indent` means at least one word is already on the line. The first word of a line
    // is never pushed down, so a word longer than the width prints on its own line instead of
    // looping. With indent 6, column 70 and a 12-character word: 70+1+12 = 83 > 80, so the word
    // wraps.
    if (column > indent && column + 1 + word.size() > width) {
      std::fputc('\n', out);
      column = 0;
    }
    if (column == 0) {
      std::fprintf(out, "%*s", static_cast<int>(indent), "");
      column = indent;
    } else {
      std::fputc(' ', out);
      ++column;
    }
    std::fputs(word.c_str(), out);
    column += word.size();
    // At the last word `end` equals the size, so `i` becomes size+1 and the loop ends.
    i = end + 1;
  }
  // The output always ends with a newline; empty text prints just that newline.
  std::fputc('\n', out);
}

// Exit status 2 for a misused command, apart from the 1 that fail returns for a failed one.
int usageError(const char* command, const std::string& what) {
  std::fprintf(stderr, "klvadmin: %s: %s (see klvadmin %s --help)\n", command, what.c_str(),
               command);
  return 2;
}

void failInstallation(const Context& ctx, const char* command) {
  // Which of: no installation, not writable, damaged (naming the file).
  std::string why = host::dbInstallationProblem(ctx.dataDir);
  // Used when the host cannot name the problem, so the user still sees which directory was
  // refused.
  if (why.empty()) why = ctx.dataDir + " cannot be used as an installation";
  fail(ctx, command, why);
}

bool attachRegistry(const Context& ctx, const char* command) {
  if (host::rvRegistryAttach(ctx.dataDir) == 0) return true;
  failInstallation(ctx, command);
  return false;
}

bool useInstallation(const Context& ctx, const char* command) {
  // dbSetDirectory is called only when an installation exists; either failure goes to the same
  // report.
  if (host::installExists(ctx.dataDir) && host::dbSetDirectory(ctx.dataDir) == 0) return true;
  failInstallation(ctx, command);
  return false;
}

// Text of any length other than six yields 0 without calling viewIdFromText.
uint32_t parseViewId(const std::string& text) {
  if (text.size() != 6) return 0;
  return host::viewIdFromText(text.c_str());
}

// Only a failed load returns a status. Each query after it prints "(not answered)" when it fails,
// so one missing answer does not hide the rest. The handle is released before returning 0.
host::Status printIdentity(const Context& ctx, uint32_t viewId) {
  host::ViewRegistration reg;
  host::RvHandle rvh = 0;
  host::Status status = host::rvLoad(ctx.session, viewId, &rvh);
  if (status != 0) return status;
  host::rvLookup(viewId, &reg);
  // Six characters of view ID plus the terminating NUL.
  char id[7];
  host::viewIdToText(viewId, id);
  std::printf("view %s\n", id);
  if (reg.inProcess) {
    std::printf("  module       (built into the host)\n");
  } else {
    std::printf("  module       %s/%s\n", host::rvPluginDir().c_str(), reg.module.c_str());
  }
  char base[7];
  // The extends line is printed only for a nonzero base view whose ID converts to text.
  if (host::rvBaseView(rvh) != 0 && host::viewIdToText(host::rvBaseView(rvh), base)) {
    std::printf("  extends      %s\n", base);
  }

  // `build` has no room for a terminator; the "%.3s" below prints at most its three bytes.
  char build[3] = {};
  unsigned char date[5] = {};
  if (host::rvTemplateVersion(rvh, build, date) == 0) {
    int32_t ymd = 0;
    host::dateUnpack(date, &ymd);
    // `ymd` is read as a yyyymmdd integer: dividing by 10000 gives the year, by 100 modulo 100 the
    // month, and modulo 100 the day.
    std::printf("  build        %.3s of %04d-%02d-%02d\n", build, static_cast<int>(ymd / 10000),
                static_cast<int>(ymd / 100 % 100), static_cast<int>(ymd % 100));
  } else {
    std::printf("  build        (not answered)\n");
  }
  // Four zeroed bytes with only 3 requested, so the level stays NUL-terminated.
  char level[4] = {};
  if (host::rvIdentify(rvh, ctx.session, host::ID_LEVEL, level, 3, nullptr) == 0) {
    std::printf("  level        %.3s\n", level);
  } else {
    std::printf("  level        (not answered)\n");
  }
  char text[256] = {};
  if (host::rvIdentify(rvh, ctx.session, host::ID_DESCRIPTION, text, sizeof text, nullptr) == 0) {
    std::printf("  description  %s\n", text);
  } else {
    std::printf("  description  (not answered)\n");
  }
  host::rvRelease(rvh);
  return 0;
}

}  // namespace klvadmin
