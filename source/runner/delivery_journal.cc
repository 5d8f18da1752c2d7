// The delivery's journal and the placement of one file
// (delivery_journal.h).
#include "delivery_journal.h"

#include <fcntl.h>
#include <pwd.h>
#include <sodium.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "host/files.h"

namespace runner {
namespace fs = std::filesystem;

namespace {

constexpr size_t kSumBytes = 32;

RenameFunction g_rename = nullptr;
SyncFunction g_sync = nullptr;

int Rename(const fs::path& from, const fs::path& to, unsigned flags) {
  if (g_rename != nullptr) return g_rename(from.c_str(), to.c_str(), flags);
  // With no flags this is a plain rename. A file system without an exchange of names answers
  // renameat2 with EINVAL or ENOSYS, and placeFile falls back on that answer.
  if (flags == 0) return ::rename(from.c_str(), to.c_str());
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

// Must run straight after the failing call, before a later call can change errno.
std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

class InTheWayCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "in the way"; }
  std::string message(int what) const override {
    // Only kFolder names a folder; any other value, kNotAFile included, reads as "not a regular
    // file".
    return what == static_cast<int>(InTheWay::kFolder) ? "a folder of that name is in the way"
                                                       : "it is not a regular file";
  }
};

// What a placement moved away from `final` to `moved`, by an exchange of
// names (`exchange`) or a rename aside: true when it is a regular file or
// a link (or gone). Anything else goes back at once (*back whether it
// did): false and *ec naming what is in the way.
bool MovedAFile(const fs::path& moved, const fs::path& final, bool exchange, bool* back,
                std::error_code* ec) {
  struct stat st {};
  // lstat does not follow a link, so a link to a folder counts as a link. A name that has vanished
  // counts as a file, and nothing is put back.
  if (::lstat(moved.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  *back = Rename(moved, final, exchange ? RENAME_EXCHANGE : 0) == 0;
  *ec = std::error_code(
      static_cast<int>(S_ISDIR(st.st_mode) ? InTheWay::kFolder : InTheWay::kNotAFile),
      inTheWayCategory());
  // The answer is false whether or not the move back worked; *back tells the caller which state
  // was left.
  return false;
}

}  // namespace

// Null puts back the system call. The hook is shared by every rename in this file and by
// deliveryRename, so a test's rename also drives the recovery's moves.
void setDeliveryRename(RenameFunction rename) { g_rename = rename; }
void setDeliverySync(SyncFunction sync) { g_sync = sync; }

int deliveryRename(const fs::path& from, const fs::path& to, unsigned flags) {
  return Rename(from, to, flags);
}

bool pathTaken(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

std::string contentMark(const fs::path& path) {
  // O_NOFOLLOW makes a link fail the open, so a link gets an empty mark. O_NONBLOCK keeps a FIFO
  // from blocking the open, and fstat then rejects it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return std::string();
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return std::string();
  }
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, kSumBytes);
  uint64_t size = 0;
  unsigned char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    // An interrupted read is retried and is not counted as a failure.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return std::string();
    }
    if (n == 0) break;
    crypto_generichash_update(&state, buffer, static_cast<size_t>(n));
    size += static_cast<uint64_t>(n);
  }
  ::close(fd);
  unsigned char sum[kSumBytes];
  crypto_generichash_final(&state, sum, sizeof sum);
  char hex[2 * kSumBytes + 1];
  sodium_bin2hex(hex, sizeof hex, sum, sizeof sum);
  // Size in decimal bytes, then 64 hex digits. A 5-byte file "old A" gives "5:" followed by its
  // sum.
  return std::to_string(size) + ":" + hex;
}

std::string userName(uid_t uid) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  // No retry with a larger buffer: any failure, or a uid with no entry, falls back to the number,
  // e.g. "user 1000".
  if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string("user ") + found->pw_name;
  return "user " + std::to_string(uid);
}

const std::error_category& inTheWayCategory() {
  // There is a single object, so comparing ec.category() against inTheWayCategory() works by
  // identity.
  static const InTheWayCategory category;
  return category;
}

fs::path waitingName(const fs::path& journal, size_t i) {
  // Callers count i from 0 and names count from 1. For journal ".klv-delivery-abc123" and i 0 this
  // gives ".klv-delivery-abc123.1", and asideName gives ".klv-delivery-abc123.1.old".
  return journal.string() + "." + std::to_string(i + 1);
}

fs::path asideName(const fs::path& journal, size_t i) {
  return journal.string() + "." + std::to_string(i + 1) + ".old";
}

bool appendJournal(int fd, const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
  // Short writes go on from where they stopped. The fsync runs only once every byte is written, so
  // true means the text is on the device.
  while (n > 0) {
    const ssize_t k = ::write(fd, p, n);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= static_cast<size_t>(k);
  }
  return ::fsync(fd) == 0;
}

bool commitLine(const fs::path& journal, size_t count, std::string* line, std::string* why) {
  *line = std::string("commit ") + kCommitSums;
  for (size_t i = 0; i < count; ++i) {
    // Each waiting file is read back from the folder, so the marks describe what the folder holds.
    // For two files the line reads "commit content 5:… 7:…\n".
    const std::string mark = contentMark(waitingName(journal, i));
    if (mark.empty()) {
      *why = "cannot read back " + waitingName(journal, i).string() + ": " + std::strerror(errno);
      return false;
    }
    *line += " " + mark;
  }
  *line += "\n";
  return true;
}

bool syncFolder(const fs::path& folder, std::string* why) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0 && errno == EACCES) return true;
  if (fd < 0) {
    *why = "cannot open " + folder.string() +
           " to put its names on the device: " + std::strerror(errno);
    return false;
  }
  const int synced = g_sync != nullptr ? g_sync(fd) : ::fsync(fd);
  // errno is saved before close, which may overwrite it.
  const int err = errno;
  ::close(fd);
  if (synced == 0 || err == EINVAL) return true;
  *why = err == EIO ? "the device of " + folder.string() + " reports an input/output error"
                    : host::fileWriteFailure(err, folder.string());
  return false;
}

bool placeFile(const fs::path& waiting, const fs::path& final, const fs::path& aside, Placed* how,
               std::error_code* ec) {
  *how = Placed::kWaiting;
  // Nothing at the target: a plain rename, with no old file to keep.
  if (!pathTaken(final)) {
    if (Rename(waiting, final, 0) != 0) {
      *ec = LastError();
      return false;
    }
    *how = Placed::kNew;
    return true;
  }
  bool back = false;
  // After the exchange, whatever stood at `final` is under `waiting`. It is checked there, and on
  // failure it is exchanged back, which leaves kWaiting.
  if (Rename(waiting, final, RENAME_EXCHANGE) == 0) {
    *how = Placed::kExchanged;
    if (MovedAFile(waiting, final, true, &back, ec)) return true;
    if (back) *how = Placed::kWaiting;
    return false;
  }
  // Any answer other than "no exchange here" fails with nothing moved.
  if (errno != EINVAL && errno != ENOSYS) {
    *ec = LastError();
    return false;
  }
  // No exchange of names here: the old file aside under the journal's
  // name first, so that it is never lost, then the new one in. Whatever
  // lies there already is not the delivery's to replace.
  if (pathTaken(aside)) {
    *ec = std::make_error_code(std::errc::file_exists);
    return false;
  }
  if (Rename(final, aside, 0) != 0) {
    *ec = LastError();
    return false;
  }
  *how = Placed::kMovedAside;
  // Whatever was moved aside is checked. If it is not a file, it is renamed back to `final`.
  if (!MovedAFile(aside, final, false, &back, ec)) {
    if (back) *how = Placed::kWaiting;
    return false;
  }
  if (Rename(waiting, final, 0) != 0) {
    *ec = LastError();
    // If the old file cannot come back either, *how stays kMovedAside.
    if (Rename(aside, final, 0) == 0) *how = Placed::kWaiting;
    return false;
  }
  *how = Placed::kAside;
  return true;
}

bool takeBack(const fs::path& waiting, const fs::path& final, const fs::path& aside, Placed how,
              std::error_code* ec) {
  bool ok = true;
  switch (how) {
    case Placed::kWaiting: return true;
    case Placed::kExchanged: ok = Rename(waiting, final, RENAME_EXCHANGE) == 0; break;
    case Placed::kNew: ok = Rename(final, waiting, 0) == 0; break;
    // The new file leaves `final` first, so the old one's rename does not replace it. If the first
    // rename fails, the second is not tried.
    case Placed::kAside: ok = Rename(final, waiting, 0) == 0 && Rename(aside, final, 0) == 0; break;
    case Placed::kMovedAside: ok = Rename(aside, final, 0) == 0; break;
  }
  if (!ok) *ec = LastError();
  return ok;
}

bool takeBackSet(const fs::path& journal, int fd, const std::vector<fs::path>& finals,
                 const std::vector<Placed>& how, std::string* why) {
  // finals[i] and how[i] must match the i-th waiting name. The loop stops at the first failure, so
  // the later files stay placed and no "taken back" line is written.
  for (size_t i = 0; i < how.size(); ++i) {
    std::error_code ec;
    if (!takeBack(waitingName(journal, i), finals[i], asideName(journal, i), how[i], &ec)) {
      *why = "cannot take back " + finals[i].string() + ": " + ec.message();
      return false;
    }
  }
  if (!appendJournal(fd, std::string(kTakenBack) + "\n")) {
    *why = "cannot mark " + journal.string() + " as taken back: " + std::strerror(errno);
    return false;
  }
  return true;
}

}  // namespace runner
