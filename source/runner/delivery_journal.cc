// The delivery's journal, the placement of one file and its recovery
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
#include <fstream>
#include <sstream>

#include "runner.h"

namespace runner {
namespace fs = std::filesystem;

namespace {

constexpr char kLeft[] = " left behind by a runklv that ended";
constexpr char kCommitSums[] = "content";
constexpr char kTakenBack[] = "taken back";
constexpr size_t kSumBytes = 32;

RenameFunction g_rename = nullptr;

int Rename(const fs::path& from, const fs::path& to, unsigned flags) {
  if (g_rename != nullptr) return g_rename(from.c_str(), to.c_str(), flags);
  if (flags == 0) return ::rename(from.c_str(), to.c_str());
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags);
}

std::error_code LastError() { return std::error_code(errno, std::generic_category()); }

bool Exists(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

class InTheWayCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "in the way"; }
  std::string message(int what) const override {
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
  if (::lstat(moved.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) return true;
  *back = Rename(moved, final, exchange ? RENAME_EXCHANGE : 0) == 0;
  *ec = std::error_code(
      static_cast<int>(S_ISDIR(st.st_mode) ? InTheWay::kFolder : InTheWay::kNotAFile),
      inTheWayCategory());
  return false;
}

// The line naming `path` when recovery is to leave it alone: it is there
// and another user's, or neither a regular file nor a link; "" when
// recovery may act on it.
std::string LeftAlone(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  const uid_t me = ::geteuid();
  if (st.st_uid != me)
    return "left alone " + path.string() + ": it belongs to " + userName(st.st_uid) + ", not to " +
           userName(me) + " who runs this runklv";
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return "left alone " + path.string() + ": it is not a regular file";
  return "";
}

// True when recovery may act on `path` (LeftAlone); else false and the
// line naming it in *lines.
bool MayTouch(const fs::path& path, std::vector<std::string>* lines) {
  std::string alone = LeftAlone(path);
  if (alone.empty()) return true;
  lines->push_back(std::move(alone));
  return false;
}

// What identifies a file across a new mount: "SIZE:SUM", its size and
// BLAKE2b-256 sum in hexadecimal; empty when it is no regular file that
// can be read (a link is not followed).
std::string ContentMark(const fs::path& path) {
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
  return std::to_string(size) + ":" + hex;
}

bool AllDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A mark as the commit line holds it: "SIZE:SUM", or an inode number in a
// journal of the earlier form. A line cut short by a crash holds none.
bool ValidMark(const std::string& mark, bool sums) {
  if (!sums) return AllDigits(mark) && mark != "0";
  const size_t colon = mark.find(':');
  if (colon == std::string::npos || !AllDigits(mark.substr(0, colon))) return false;
  const std::string sum = mark.substr(colon + 1);
  return sum.size() == 2 * kSumBytes &&
         sum.find_first_not_of("0123456789abcdef") == std::string::npos;
}

struct Journal {
  std::vector<std::string> names;
  bool committed = false;  // and not taken back
  bool sums = false;       // marks are content marks, else inode numbers
  std::vector<std::string> marks;
};

bool ReadJournal(const fs::path& path, Journal* j) {
  std::ifstream in(path);
  if (!in) return false;
  bool takenBack = false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      j->names.push_back(line.substr(5));
    } else if (line == kTakenBack) {
      takenBack = true;
    } else if (line.rfind("commit", 0) == 0) {
      std::istringstream words(line.substr(6));
      std::string word;
      j->sums = static_cast<bool>(words >> word) && word == kCommitSums;
      if (!j->sums && !word.empty()) j->marks.push_back(word);
      while (words >> word) j->marks.push_back(word);
      j->committed = j->marks.size() == j->names.size();
      for (const std::string& mark : j->marks) j->committed &= ValidMark(mark, j->sums);
    }
  }
  j->committed &= !takenBack;
  return true;
}

// Whether `path` is the i-th new file the commit recorded.
bool IsNewFile(const Journal& j, size_t i, const fs::path& path) {
  if (j.sums) return ContentMark(path) == j.marks[i];
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && std::to_string(st.st_ino) == j.marks[i];
}

std::string CannotTell(const fs::path& which, const fs::path& final) {
  return "cannot tell whether " + which.string() + kLeft + " is the new " + final.string() +
         " or the earlier one; it is left as it is";
}

// Puts the new i-th file that waits under `waiting` in its place, the old
// file then removed. False when it cannot.
bool PlaceLeftFile(const fs::path& waiting, const fs::path& final, const fs::path& aside,
                   std::vector<std::string>* lines) {
  Placed how = Placed::kWaiting;
  std::error_code failed;
  if (!placeFile(waiting, final, aside, &how, &failed)) {
    lines->push_back("cannot deliver " + final.string() + kLeft + ": " + failed.message());
    // Something other than a file took the target's name: the new file
    // may not replace it, and goes as it would had the check found it.
    if (failed.category() != inTheWayCategory() || how != Placed::kWaiting) return false;
    ::unlink(waiting.c_str());
    return true;
  }
  lines->push_back("delivered " + final.string() + kLeft + " half-way through its delivery");
  // The old file, after an exchange or aside (here, or before the kill).
  if (how == Placed::kExchanged) ::unlink(waiting.c_str());
  ::unlink(aside.c_str());
  return true;
}

// One file of a committed journal: the new file in its place and the old
// one gone. False when something is left as it is.
bool FinishFile(const fs::path& folder, const fs::path& journal, const Journal& j, size_t i,
                std::vector<std::string>* lines) {
  const fs::path waiting = waitingName(journal, i);
  const fs::path aside = asideName(journal, i);
  const fs::path final = folder / j.names[i];
  std::string refused;
  const bool plain = plainFileName(j.names[i], &refused);
  if (Exists(waiting) && MayTouch(waiting, lines)) {
    if (!plain || IsNewFile(j, i, waiting)) {
      if (plain && checkTargets(folder, {j.names[i]}, &refused) && MayTouch(final, lines))
        return PlaceLeftFile(waiting, final, aside, lines);
    } else if (!IsNewFile(j, i, final)) {
      // Neither is the new file: nothing says which one may go.
      lines->push_back(CannotTell(waiting, final));
      return false;
    }
    // The old file after an exchange, or a file that may not take its place.
    if (::unlink(waiting.c_str()) == 0) lines->push_back("removed " + waiting.string() + kLeft);
  }
  // The new file in its place (or none): the old one aside goes.
  if (plain && Exists(aside) && MayTouch(aside, lines)) {
    if (!IsNewFile(j, i, final)) {
      lines->push_back(CannotTell(aside, final));
      return false;
    }
    if (::unlink(aside.c_str()) == 0) lines->push_back("removed " + aside.string() + kLeft);
  }
  return true;
}

}  // namespace

void setDeliveryRename(RenameFunction rename) { g_rename = rename; }

std::string userName(uid_t uid) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string("user ") + found->pw_name;
  return "user " + std::to_string(uid);
}

const std::error_category& inTheWayCategory() {
  static const InTheWayCategory category;
  return category;
}

fs::path waitingName(const fs::path& journal, size_t i) {
  return journal.string() + "." + std::to_string(i + 1);
}

fs::path asideName(const fs::path& journal, size_t i) {
  return journal.string() + "." + std::to_string(i + 1) + ".old";
}

bool appendJournal(int fd, const std::string& text) {
  const char* p = text.data();
  size_t n = text.size();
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
    const std::string mark = ContentMark(waitingName(journal, i));
    if (mark.empty()) {
      *why = "cannot read back " + waitingName(journal, i).string() + ": " + std::strerror(errno);
      return false;
    }
    *line += " " + mark;
  }
  *line += "\n";
  return true;
}

void syncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

bool placeFile(const fs::path& waiting, const fs::path& final, const fs::path& aside, Placed* how,
               std::error_code* ec) {
  *how = Placed::kWaiting;
  if (!Exists(final)) {
    if (Rename(waiting, final, 0) != 0) {
      *ec = LastError();
      return false;
    }
    *how = Placed::kNew;
    return true;
  }
  bool back = false;
  if (Rename(waiting, final, RENAME_EXCHANGE) == 0) {
    *how = Placed::kExchanged;
    if (MovedAFile(waiting, final, true, &back, ec)) return true;
    if (back) *how = Placed::kWaiting;
    return false;
  }
  if (errno != EINVAL && errno != ENOSYS) {
    *ec = LastError();
    return false;
  }
  // No exchange of names here: the old file aside under the journal's
  // name first, so that it is never lost, then the new one in.
  if (Rename(final, aside, 0) != 0) {
    *ec = LastError();
    return false;
  }
  *how = Placed::kMovedAside;
  if (!MovedAFile(aside, final, false, &back, ec)) {
    if (back) *how = Placed::kWaiting;
    return false;
  }
  if (Rename(waiting, final, 0) != 0) {
    *ec = LastError();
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
    case Placed::kAside: ok = Rename(final, waiting, 0) == 0 && Rename(aside, final, 0) == 0; break;
    case Placed::kMovedAside: ok = Rename(aside, final, 0) == 0; break;
  }
  if (!ok) *ec = LastError();
  return ok;
}

bool takeBackSet(const fs::path& journal, int fd, const std::vector<fs::path>& finals,
                 const std::vector<Placed>& how, std::string* why) {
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

void recoverJournal(const fs::path& folder, const fs::path& journal,
                    std::vector<std::string>* lines) {
  if (!MayTouch(journal, lines)) return;
  Journal j;
  if (!ReadJournal(journal, &j)) return;
  bool done = true;
  for (size_t i = 0; i < j.names.size(); ++i) {
    if (j.committed) {
      // Past the point of no return: the new file goes in.
      done &= FinishFile(folder, journal, j, i, lines);
      continue;
    }
    // A file that never took its place, or one taken back.
    const fs::path waiting = waitingName(journal, i);
    if (!MayTouch(waiting, lines)) continue;
    if (::unlink(waiting.c_str()) == 0) lines->push_back("removed " + waiting.string() + kLeft);
  }
  syncFolder(folder);
  if (done && ::unlink(journal.c_str()) == 0)
    lines->push_back("removed " + journal.string() + kLeft);
}

}  // namespace runner
