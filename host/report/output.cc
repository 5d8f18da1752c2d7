// The writers' byte stream and the whole-file write (output.h).
#include "host/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "host/files.h"

namespace host::report {
namespace {

namespace fs = std::filesystem;

// Syncs the folder `folder`, so that a rename in it reaches the device.
// Best effort: the file itself is on the device already.
void SyncFolder(const fs::path& folder) {
  // O_DIRECTORY makes the open fail unless the path is a folder. If the open fails, the sync is
  // skipped without any error.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

// Gives the cause text shared with fileWriteFailure; the tests show "no space left on the device
// of X".
std::string writeFailure(int err, const std::string& name) { return fileWriteFailure(err, name); }

FileSink::FileSink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

FileSink::~FileSink() {
  if (fd_ >= 0) ::close(fd_);
}

// Keeps only the first cause, so later errors never overwrite it. It always returns false, so
// callers can write "return Fail(...)".
bool FileSink::Fail(int err) {
  if (failure_.empty()) failure_ = writeFailure(err, name_);
  return false;
}

bool FileSink::write(const void* data, size_t n) {
  // After a failure, every write refuses without touching the descriptor.
  if (!failure_.empty()) return false;
  if (fd_ < 0) return Fail(EBADF);
  const char* p = static_cast<const char*>(data);
  // write may take fewer bytes than asked, so the loop advances by k until n is zero. EINTR
  // retries the same chunk.
  while (n > 0) {
    const ssize_t k = ::write(fd_, p, n);
    if (k < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    // A zero-byte write is turned into EIO so the loop cannot spin forever.
    if (k == 0) return Fail(EIO);  // never a silent stop
    p += k;
    n -= static_cast<size_t>(k);
    written_ += static_cast<uint64_t>(k);
  }
  return true;
}

bool FileSink::finish() {
  if (!failure_.empty()) return false;
  if (fd_ < 0) return Fail(EBADF);
  struct stat st {};
  int err = 0;
  // The first error wins. A close error is recorded only when fsync and fstat succeeded, and EINTR
  // from close is ignored.
  if (::fsync(fd_) != 0) err = errno;
  else if (::fstat(fd_, &st) != 0) err = errno;
  const int fd = fd_;
  // fd_ is cleared before close so the destructor never closes the descriptor a second time.
  fd_ = -1;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err != 0) return Fail(err);
  // Catches a file that ended shorter than what was written. A file truncated to 10 bytes after
  // 200000 were accepted gives "holds 10 bytes where 200000 were written".
  if (static_cast<uint64_t>(st.st_size) != written_) {
    failure_ = name_ + " holds " + std::to_string(st.st_size) + " bytes where " +
               std::to_string(written_) + " were written";
    return false;
  }
  return true;
}

Status writeFileWhole(const std::string& path, const Writer& write, std::string* why) {
  std::error_code ec;
  fs::path target(path);
  // A trailing slash or an existing folder is refused before anything is created.
  if (path.empty() || path.back() == '/' || fs::is_directory(target, ec)) {
    *why = "cannot write " + path + ": the name is a folder";
    return HOST_IO_ERROR;
  }
  const fs::file_status status = fs::status(target, ec);
  if (fs::exists(status)) {
    if (!fs::is_regular_file(status)) {
      *why = "cannot write " + path + ": it exists and is not a regular file";
      return HOST_IO_ERROR;
    }
    // A link is followed: the file it names is replaced, the link stays.
    target = fs::canonical(target, ec);
    if (ec) {
      *why = "cannot write " + path + ": " + ec.message();
      return HOST_IO_ERROR;
    }
  }
  // A bare file name has no parent path, so the current folder is used.
  const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
  if (!fs::is_directory(folder, ec)) {
    *why = "cannot write " + path + ": the folder " + folder.string() + " does not exist";
    return HOST_IO_ERROR;
  }
  // The hidden temporary name sits beside the target, for example ".statement.pdf.XXXXXX", so the
  // rename stays within one folder.
  std::string tmp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    *why = errno == ENOSPC || errno == EDQUOT || errno == EROFS
               ? writeFailure(errno, path)
               : "cannot write in the folder " + folder.string() + ": " + std::strerror(errno);
    return HOST_IO_ERROR;
  }
  Status st = 0;
  try {
    // The sink is given the target path, not the temporary one, so failure messages name the file
    // the caller asked for.
    FileSink sink(fd, path);
    st = write(&sink, why);
    // finish runs only after the writer succeeds, and its cause replaces why.
    if (st == 0 && !sink.finish()) {
      *why = sink.failure();
      st = HOST_IO_ERROR;
    }
  } catch (...) {
    // A writer that throws (out of memory) leaves no temporary file
    // either; what it threw goes on to the caller.
    ::unlink(tmp.c_str());
    throw;
  }
  // The old file is replaced only after the new one has been flushed and its size checked.
  if (st == 0 && ::rename(tmp.c_str(), target.c_str()) != 0) {
    *why = "cannot write " + path + ": " + std::strerror(errno);
    st = HOST_IO_ERROR;
  }
  // On any failure the temporary file is removed and the old file is left as it was.
  if (st != 0) {
    ::unlink(tmp.c_str());
    return st;
  }
  SyncFolder(folder);
  return 0;
}

}  // namespace host::report
