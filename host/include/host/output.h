// The byte stream every writer writes its file into (writers.h), and the
// whole-file write behind every file the report engine leaves: a file is
// replaced only when each of its bytes was written, flushed to the device
// and counted back, or it is left as it was.
#ifndef HOST_REPORT_OUTPUT_H
#define HOST_REPORT_OUTPUT_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "host/status.h"

namespace host::report {

// Where a writer's bytes go. A sink fails once and stays failed: every
// write after the first failed one answers false too, and the writer
// reports failure() as its error.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Appends the `n` bytes at `data` (not kept). True when every byte was
  // taken; false when the sink failed, now or before.
  virtual bool write(const void* data, size_t n) = 0;
  // Why the sink failed, one line in the user's words naming the file ("no
  // space left on the device of FILE"); "" while it has not failed.
  virtual const std::string& failure() const = 0;
  // Fails the sink as a write failing with errno `err` would: for a
  // library that met the error first, in a file of its own that becomes
  // this one. A sink that failed before keeps its first failure.
  virtual void fail(int err) = 0;
};

// A sink on the open file `fd`, called `name` in its messages. It owns
// `fd`: finish() closes it, else the destructor does (unchecked).
class FileSink : public ByteSink {
 public:
  FileSink(int fd, std::string name);
  ~FileSink() override;
  FileSink(const FileSink&) = delete;
  FileSink& operator=(const FileSink&) = delete;

  // Writes all `n` bytes (short writes and interruptions are written on).
  bool write(const void* data, size_t n) override;
  const std::string& failure() const override { return failure_; }
  void fail(int err) override { Fail(err); }
  // Flushes the file to its device (fsync), closes it, and compares the
  // file's size with the bytes written. True when the file is whole; false
  // with failure() set (also when a write had failed before).
  bool finish();
  uint64_t written() const { return written_; }

 private:
  bool Fail(int err);

  int fd_;
  std::string name_;
  uint64_t written_ = 0;
  std::string failure_;
};

// The failure of writing file `name` with errno `err`, in the user's
// words: host::fileWriteFailure (host/files.h).
std::string writeFailure(int err, const std::string& name);

// Fills `sink`: the writer of one file format.
using Writer = std::function<Status(ByteSink* sink, std::string* why)>;

// Writes the file `path` whole or not at all: `write` fills a sink on a
// new temporary file of `path`'s folder (mode 0600, which the file keeps:
// a report is private to its user), which replaces `path` only when
// `write` answered 0
// and the sink's finish() found every byte on the device. Refused before
// anything is written: a folder that does not exist, an existing `path`
// that is not a regular file (a folder, a device, a FIFO; a link is
// followed to the file it names, which is replaced). On any failure the
// old file is left as it was and the temporary file is removed, also when
// `write` throws (the exception goes on to the caller). 0;
// HOST_IO_ERROR with *why one line naming `path` and the cause; `write`'s
// own status and *why when it fails by itself.
Status writeFileWhole(const std::string& path, const Writer& write, std::string* why);

}  // namespace host::report

#endif  // HOST_REPORT_OUTPUT_H
