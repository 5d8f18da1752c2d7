// Owner locks on files (host/owner_lock.h).
#include "host/owner_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {
namespace {

// Takes (F_WRLCK or F_RDLCK) the whole file `fd` without waiting: 0, or
// the errno (EAGAIN when another open file description holds it).
int Lock(int fd, short type) {
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;
  return ::fcntl(fd, F_OFD_SETLK, &fl) == 0 ? 0 : errno;
}

}  // namespace

OwnerLock::~OwnerLock() { drop(); }

bool OwnerLock::hold(const std::string& path, std::string* why) {
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    *why = "cannot make the lock file " + path + ": " + std::strerror(errno);
    return false;
  }
  return adopt(fd, path, why);
}

bool OwnerLock::adopt(int fd, const std::string& path, std::string* why) {
  drop();
  // Readable by everyone: another user's process tests the lock with a
  // shared lock, which needs the file open for reading.
  (void)::fchmod(fd, 0644);
  const int err = Lock(fd, F_WRLCK);
  if (err != 0) {
    ::close(fd);
    *why = err == EAGAIN || err == EACCES ? "the lock file " + path + " is held by another process"
                                          : "cannot lock " + path + ": " + std::strerror(err);
    return false;
  }
  fd_ = fd;
  path_ = path;
  return true;
}

void OwnerLock::release() {
  if (fd_ < 0) return;
  // Removed while still held: no other process can take it in between
  // and find it gone.
  ::unlink(path_.c_str());
  drop();
}

void OwnerLock::drop() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

LockState ownerLockState(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno == ENOENT ? LockState::kMissing : LockState::kUnknown;
  struct stat st {};
  LockState state = LockState::kUnknown;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    const int err = Lock(fd, F_RDLCK);
    if (err == 0) state = LockState::kFree;
    else if (err == EAGAIN || err == EACCES) state = LockState::kHeld;
  }
  ::close(fd);  // a lock taken here goes with it
  return state;
}

}  // namespace host
