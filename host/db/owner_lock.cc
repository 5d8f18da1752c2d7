// Owner locks on files (host/owner_lock.h).
#include "host/owner_lock.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// The folder `path` lies in.
std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Gives the new file `fd` mode 0644 whatever the umask (another user's
// process tests the lock with a shared lock, which needs the file open for
// reading) and locks it: 0 or the errno. A file system that keeps no modes
// (FAT through FUSE answers ENOSYS) gives every file the mode its mount
// sets: that is no failure.
int ReadyLock(int fd) {
  if (::fchmod(fd, 0644) != 0 && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
  return Lock(fd, F_WRLCK);
}

// A file without a name (O_TMPFILE) in the folder of `path`, locked, then
// linked as `path`: no other process can see it before it is locked. 0
// and *fd; EEXIST when `path` is taken; EOPNOTSUPP when the file system or
// the missing /proc cannot do it; else the errno.
int MakeUnnamed(const std::string& path, int* fd) {
  const int f = ::open(FolderOf(path).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (f < 0) return errno == EISDIR || errno == EINVAL ? EOPNOTSUPP : errno;
  int err = ReadyLock(f);
  if (err == 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(f);
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0)
      err = errno == ENOENT ? EOPNOTSUPP : errno;
  }
  if (err != 0) {
    ::close(f);
    return err;
  }
  *fd = f;
  return 0;
}

// Renames `from` to `to` without replacing anything: 0, or the errno
// (EEXIST when `to` is taken). A file system whose rename cannot refuse to
// replace (FAT through FUSE answers EINVAL) gets a plain rename once `to`
// is found free: `to` is a random name, so only another maker drawing the
// same name in that instant could lose its file.
int RenameNoReplace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  if (errno != ENOENT) return errno;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The name a lock file is made under where it cannot be made without a
// name, before it is linked or renamed to its own: ".klv-lock-" and six
// characters. removeEndedLockFiles looks for these alone.
constexpr char kMakingPrefix[] = ".klv-lock-";

// True when `path` still names the open file `fd`.
bool StillNamed(int fd, const std::string& path) {
  struct stat open {
  }, named{};
  return ::fstat(fd, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Where a file cannot be made without a name: made under a name of its
// own (kMakingPrefix), locked, then linked (or renamed, where the file
// system has no hard links) as `path` without replacing anything. A
// clean-up (removeEndedLockFiles) may take the file for a killed maker's
// in the instant before it is locked: then it is locked by the clean-up
// or gone, and another one is made. 0 and *fd, or the errno (EEXIST when
// `path` is taken).
int MakeNamed(const std::string& path, int* fd) {
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temp = FolderOf(path) + "/" + kMakingPrefix + "XXXXXX";
    const int f = ::mkostemp(temp.data(), O_CLOEXEC);
    if (f < 0) return errno;
    int err = ReadyLock(f);
    if (err == EAGAIN || err == EACCES || (err == 0 && !StillNamed(f, temp))) {
      ::close(f);
      continue;
    }
    bool moved = false;
    if (err == 0 && ::link(temp.c_str(), path.c_str()) != 0) {
      err = errno;
      if (err != EEXIST) err = RenameNoReplace(temp, path);
      moved = err == 0;
    }
    if (!moved) ::unlink(temp.c_str());
    if (err != 0) {
      ::close(f);
      return err;
    }
    *fd = f;
    return 0;
  }
  return EAGAIN;
}

// Makes the new file `path` locked before any process can see it: 0 and
// *fd, or the errno (EEXIST when `path` is taken).
int MakeLocked(const std::string& path, int* fd) {
  const int err = MakeUnnamed(path, fd);
  return err == EOPNOTSUPP ? MakeNamed(path, fd) : err;
}

// `pattern` with its trailing "XXXXXX" replaced by six random letters and
// digits.
std::string Unique(const std::string& pattern) {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  unsigned char bytes[6] = {};
  if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    for (unsigned char& b : bytes) b = static_cast<unsigned char>(::random());
  }
  std::string name = pattern.substr(0, pattern.size() - 6);
  for (unsigned char b : bytes) name += kChars[b % (sizeof kChars - 1)];
  return name;
}

}  // namespace

OwnerLock::~OwnerLock() { drop(); }

bool OwnerLock::hold(const std::string& path, std::string* why) {
  // An existing file is opened and locked; a missing one is made already
  // locked. Between the two another process may make it: then it is
  // opened again.
  for (int attempt = 0; attempt < 100; ++attempt) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) return adopt(fd, path, why);
    int err = errno;
    if (err == ENOENT) {
      err = MakeLocked(path, &fd);
      if (err == 0) {
        drop();
        fd_ = fd;
        path_ = path;
        return true;
      }
      if (err == EEXIST) continue;
    }
    *why = "cannot make the lock file " + path + ": " + std::strerror(err);
    return false;
  }
  *why = "cannot make the lock file " + path + ": " + std::strerror(EEXIST);
  return false;
}

bool OwnerLock::make(const std::string& pattern, std::string* why) {
  int err = EEXIST;
  for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
    const std::string path = Unique(pattern);
    int fd = -1;
    err = MakeLocked(path, &fd);
    if (err == 0) {
      drop();
      fd_ = fd;
      path_ = path;
      return true;
    }
  }
  *why = "cannot write into " + FolderOf(pattern) + ": " + std::strerror(err);
  return false;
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

std::vector<std::string> removeEndedLockFiles(const std::string& folder) {
  std::vector<std::string> removed;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return removed;
  const size_t prefix = std::strlen(kMakingPrefix);
  std::vector<std::string> found;
  while (const struct dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() == prefix + 6 && name.compare(0, prefix, kMakingPrefix) == 0)
      found.push_back(folder + "/" + name);
  }
  ::closedir(dir);
  std::sort(found.begin(), found.end());
  for (const std::string& path : found) {
    const int fd = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    // Removed while this call holds its lock, and only while the name is
    // still that file's: a maker that locks it first keeps it.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        Lock(fd, F_WRLCK) == 0 && StillNamed(fd, path) && ::unlink(path.c_str()) == 0)
      removed.push_back(path);
    ::close(fd);
  }
  return removed;
}

}  // namespace host
