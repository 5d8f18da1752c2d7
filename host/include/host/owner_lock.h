// Locks that prove their owner alive to every process on the machine
// alike.
//
// A process that owns something outside itself (the runs it made in a
// company file, a private folder, files half-way into a folder) holds a
// lock on a file for as long as the thing is its own: an open file
// description lock (fcntl F_OFD_SETLK), which the kernel drops the moment
// the last descriptor of it closes, however the process ends (kill -9
// included), and which every process that can open the file sees the
// same, whatever PID namespace or view of /proc it has. Another process
// proves that the owner has ended by taking the lock itself; a process ID
// that cannot be seen proves nothing.
#ifndef HOST_OWNER_LOCK_H
#define HOST_OWNER_LOCK_H

#include <string>
#include <vector>

namespace host {

// An exclusive lock on one file, held from hold() until release() or the
// object goes.
class OwnerLock {
 public:
  OwnerLock() = default;
  ~OwnerLock();
  OwnerLock(const OwnerLock&) = delete;
  OwnerLock& operator=(const OwnerLock&) = delete;

  // Opens `path` (made when missing, never through a link, mode 0644
  // whatever the umask so that any user can test the lock) and locks it.
  // A file it makes is locked before any process can see it. True; false
  // and *why naming the file when it cannot be opened or another owner
  // holds it.
  bool hold(const std::string& path, std::string* why);
  // Makes a new file named `pattern` with its last six characters
  // ("XXXXXX") replaced so that the name is new in its folder, mode 0644,
  // and locks it before any process can see it: the file appears under its
  // name already locked (made without a name and linked; where the file
  // system cannot, made under a name of its own, see removeEndedLockFiles,
  // and linked or renamed without replacing anything). True, path() the
  // name made; false and *why ("cannot write into FOLDER: " and the cause).
  bool make(const std::string& pattern, std::string* why);
  // Locks the file `fd` already open for writing, which the object then
  // owns. A file made under its name before this call is seen unlocked
  // until then, so a new lock file is made with make() or hold(). True;
  // false and *why (`fd` closed).
  bool adopt(int fd, const std::string& path, std::string* why);
  // Removes the file, then drops the lock. Nothing when none is held.
  void release();
  // Drops the lock and keeps the file.
  void drop();
  bool held() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }

 private:
  int fd_ = -1;
  std::string path_;
};

// What the lock file `path` tells of its owner.
enum class LockState {
  kMissing,  // no such file
  kHeld,     // a lock is held on it: the owner runs
  kFree,     // the lock could be taken: the owner has ended
  kUnknown,  // the file cannot be opened or tested (another user's)
};
LockState ownerLockState(const std::string& path);

// Where a file system cannot make a file without a name (FAT), make() and
// hold() make a lock file under a name of its own first, ".klv-lock-" and
// six characters, and give it its name once it is locked: a process
// killed in between leaves it behind. Removes those in `folder` that this
// process's user owns and that no process holds locked (each is locked by
// this call while it goes, so that a maker that has not locked its file
// yet finds it gone and makes another); files of other users stay.
// Answers the paths removed.
std::vector<std::string> removeEndedLockFiles(const std::string& folder);

}  // namespace host

#endif  // HOST_OWNER_LOCK_H
