// The host trace. See host/trace.h.
//
// The file named by KLV_TRACE is opened on the first line (append mode,
// made with mode 0600 whatever the process's umask: a trace names users,
// companies and files) and flushed after every line, so a trace survives a
// crash up to its last call. With KLV_DEBUG_OUTPUT 1 every line goes to
// stderr as well. The capture ring for tests is independent of both.
#include "host/trace.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

namespace host {
namespace {

constexpr size_t kTraceLineMax = 4096;

struct TraceState {
  bool opened = false;  // the setting was read (the file may still be null)
  std::FILE* file = nullptr;
  size_t capacity = 0;  // capture ring size, 0 = off
  std::deque<std::string> ring;
};

TraceState& state() {
  static TraceState t;
  return t;
}

std::FILE* traceFile() {
  TraceState& t = state();
  if (!t.opened) {
    t.opened = true;
    const char* name = std::getenv("KLV_TRACE");
    if (name && *name) {
      const int fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      if (fd >= 0) {
        t.file = ::fdopen(fd, "a");
        if (t.file == nullptr) ::close(fd);
      }
    }
  }
  return t.file;
}

}  // namespace

void traceLine(const std::string& line) {
  TraceState& t = state();
  if (t.capacity > 0) {
    if (t.ring.size() >= t.capacity) t.ring.pop_front();
    t.ring.push_back(line);
  }
  if (std::FILE* f = traceFile()) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
  if (const char* dbg = std::getenv("KLV_DEBUG_OUTPUT"); dbg && std::strcmp(dbg, "1") == 0) {
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
  }
}

void tracePrintf(const char* format, ...) {
  if (format == nullptr) return;
  char buf[kTraceLineMax + 1];
  va_list ap;
  va_start(ap, format);
  int n = std::vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) return;  // an encoding error: nothing sensible to write
  traceLine(std::string(buf, strnlen(buf, kTraceLineMax)));
}

void traceDebug(const std::string& line) { traceLine(line); }

void traceCapture(size_t capacity) {
  TraceState& t = state();
  t.capacity = capacity;
  while (t.ring.size() > capacity) t.ring.pop_front();
}

std::vector<std::string> traceCaptured() {
  const TraceState& t = state();
  return std::vector<std::string>(t.ring.begin(), t.ring.end());
}

void traceReopen() {
  TraceState& t = state();
  if (t.file) std::fclose(t.file);
  t.file = nullptr;
  t.opened = false;
}

}  // namespace host
