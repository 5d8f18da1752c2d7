// The host trace. See host/trace.h.
//
// The file named by KLV_TRACE is opened on the first line (append mode,
// made with mode 0600 whatever the process's umask: a trace names users,
// companies and files) and flushed after every line, so a trace survives a
// crash up to its last call. With KLV_DEBUG_OUTPUT 1 every line goes to
// stderr as well. The capture ring for tests is independent of both.
//
// The file must be one a user may name for output (host/files.h): never a
// folder, a device or a FIFO, nor a file of the data folder (a company's
// database would take the lines as damage), a link to any of them
// included. A refused name is said once on stderr and nothing is traced
// into it. The data folder is the one the database layer was given
// (traceSetDataFolder), KLV_DATA before that.
#include "host/trace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

#include "host/files.h"

namespace host {
namespace {

constexpr size_t kTraceLineMax = 4096;

struct TraceState {
  bool opened = false;  // the setting was read (the file may still be null)
  std::FILE* file = nullptr;
  std::string name;        // the file's name as KLV_TRACE gave it
  std::string dataFolder;  // the installation's data folder, once known
  bool refused = false;    // the name was refused (said once)
  size_t capacity = 0;     // capture ring size, 0 = off
  std::deque<std::string> ring;
};

TraceState& state() {
  static TraceState t;
  return t;
}

// True when the trace may be written into t.name; otherwise says why on
// stderr, once.
bool MayWrite(TraceState& t) {
  std::string folder = t.dataFolder;
  if (folder.empty()) {
    const char* env = std::getenv("KLV_DATA");
    if (env != nullptr) folder = env;
  }
  std::string detail;
  std::string why;
  switch (refusedOutputFile(t.name, folder, &detail)) {
    case OutputRefusal::kNone: return true;
    case OutputRefusal::kFolder: why = "is a folder"; break;
    case OutputRefusal::kNotRegular: why = "is not a regular file"; break;
    case OutputRefusal::kInDataFolder: why = "lies in the data folder " + detail; break;
    case OutputRefusal::kUnresolved: why = "cannot be resolved: " + detail; break;
  }
  if (!t.refused) {
    std::fprintf(stderr, "Warning: the trace file %s (KLV_TRACE) %s; nothing is traced into it\n",
                 t.name.c_str(), why.c_str());
    std::fflush(stderr);
  }
  t.refused = true;
  return false;
}

std::FILE* traceFile() {
  TraceState& t = state();
  if (!t.opened) {
    t.opened = true;
    const char* name = std::getenv("KLV_TRACE");
    t.name = name != nullptr ? name : "";
    if (!t.name.empty() && MayWrite(t)) {
      const int fd = ::open(t.name.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
      struct stat sb {};
      // What was opened is checked again: the name may have changed since.
      if (fd >= 0 && (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode))) {
        ::close(fd);
      } else if (fd >= 0) {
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
  t.refused = false;
}

void traceSetDataFolder(const std::string& dir) {
  TraceState& t = state();
  t.dataFolder = dir;
  // A trace opened before the folder was known is closed when it lies in it.
  if (t.file != nullptr && !MayWrite(t)) {
    std::fclose(t.file);
    t.file = nullptr;
  }
}

}  // namespace host
