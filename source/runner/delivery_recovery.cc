// The recovery of a delivery left half-way (delivery_recovery.h), and of
// every one a folder holds (recoverFolder, runner.h).
//
// Map: the journal read back; where each file of a committed journal
// stands (Classify); the two ways a set can go (PlaceWaiting, PutBackOld)
// and what is left after either (RemoveLeftovers); one journal; a folder.
#include "delivery_recovery.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "delivery.h"
#include "delivery_journal.h"
#include "host/owner_lock.h"
#include "variables.h"

namespace runner {
namespace fs = std::filesystem;

namespace {

constexpr char kLeft[] = " left behind by a runklv that ended";
constexpr size_t kSumChars = 64;  // a BLAKE2b-256 sum in hexadecimal

// Why recovery leaves `path` alone: it is another user's ("it belongs to
// user X, not to user Y who runs this runklv"), or neither a regular file
// nor a link; "" when it is missing or recovery may act on it.
std::string Whose(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  const uid_t me = ::geteuid();
  if (st.st_uid != me)
    return "it belongs to " + userName(st.st_uid) + ", not to " + userName(me) +
           " who runs this runklv";
  if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) return "it is not a regular file";
  return "";
}

// True when recovery may act on `path` (Whose); else false and the line
// naming it in *lines.
bool MayTouch(const fs::path& path, std::vector<std::string>* lines) {
  const std::string whose = Whose(path);
  if (whose.empty()) return true;
  lines->push_back("left alone " + path.string() + ": " + whose);
  return false;
}

// Removes `path`, a file of the delivery's that this user owns, with its
// line.
void RemoveLeft(const fs::path& path, std::vector<std::string>* lines) {
  if (::unlink(path.c_str()) == 0) lines->push_back("removed " + path.string() + kLeft);
}

// --- the journal read back ---------------------------------------------------------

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
  return sum.size() == kSumChars && sum.find_first_not_of("0123456789abcdef") == std::string::npos;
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
  if (j.sums) return contentMark(path) == j.marks[i];
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && std::to_string(st.st_ino) == j.marks[i];
}

// --- where each file of a committed journal stands ------------------------------

// The waiting file of one file of the set.
enum class Waiting {
  kMissing,
  kNew,    // this user's, the new file
  kOld,    // this user's, another file: the old one after an exchange
  kAlone,  // another user's, or no regular file: left alone
};

// What the target of one file of the set holds.
enum class Target {
  kMissing,
  kNew,      // the new file
  kOld,      // this user's regular file or link, which the new one replaces
  kUsers,    // the user's, kept: neither file of the delivery, or nothing it replaces
  kForeign,  // another user's: left alone
  kUnknown,  // a journal of the earlier form cannot tell it from the old one
};

struct FileState {
  fs::path final, waiting, aside;
  bool plain = false;  // the name is a plain file name; else only its waiting file goes
  Waiting waitingIs = Waiting::kMissing;
  bool asideOwn = false;  // a file of this user's lies under the aside name
  Target target = Target::kMissing;
  std::string kept;           // the line of a target kept as the user's
  std::string finishBlock;    // why the new file cannot take its place; "" when it can
  std::string takeBackBlock;  // why the set cannot go back to this old file; "" when it can
};

// Where the old file of `s` lies aside, this user's: the waiting name
// after an exchange, else the aside name; empty when none does.
fs::path OldAside(const FileState& s) {
  if (s.waitingIs == Waiting::kOld) return s.waiting;
  return s.asideOwn ? s.aside : fs::path();
}

Waiting WaitingFile(const Journal& j, size_t i, const fs::path& waiting,
                    std::vector<std::string>* lines) {
  if (!pathTaken(waiting)) return Waiting::kMissing;
  if (!MayTouch(waiting, lines)) return Waiting::kAlone;
  return IsNewFile(j, i, waiting) ? Waiting::kNew : Waiting::kOld;
}

// What the target of the i-th file holds, with the line of one kept in
// s->kept. A target that is this user's and neither the new file nor
// the old one lying aside was put there by the user since the kill.
Target TargetFile(const fs::path& folder, const Journal& j, size_t i, FileState* s,
                  std::vector<std::string>* lines) {
  struct stat st {};
  if (::lstat(s->final.c_str(), &st) != 0) return Target::kMissing;
  if (IsNewFile(j, i, s->final)) return Target::kNew;
  if (st.st_uid != ::geteuid()) {
    lines->push_back("left alone " + s->final.string() + ": " + Whose(s->final));
    return Target::kForeign;
  }
  const std::string way = targetInTheWay(folder, j.names[i]);
  if (!way.empty()) {
    s->kept = "cannot deliver " + s->final.string() + kLeft + ": " + way;
    return Target::kUsers;
  }
  const fs::path old = OldAside(*s);
  if (old.empty()) return Target::kOld;
  if (!j.sums) {
    lines->push_back("cannot tell whether " + old.string() + kLeft + " is the new " +
                     s->final.string() + " or the earlier one; it is left as it is");
    return Target::kUnknown;
  }
  const std::string mark = contentMark(s->final);
  if (!mark.empty() && mark == contentMark(old)) return Target::kOld;  // the old file twice
  s->kept = "kept " + s->final.string() + ": it is neither the new file of the delivery" + kLeft +
            " nor the earlier one, so it is the user's own";
  return Target::kUsers;
}

// What stops `s` from being finished, or taken back, if anything.
void Blocks(FileState* s) {
  const std::string target = s->final.string();
  switch (s->target) {
    case Target::kNew: {
      if (!Whose(s->final).empty()) {
        s->takeBackBlock = "the new " + target + " cannot go: " + Whose(s->final);
        break;
      }
      // The old file another user's, where this user's is none.
      if (!OldAside(*s).empty()) break;
      for (const fs::path& theirs : {s->waiting, s->aside}) {
        if (s->takeBackBlock.empty() && pathTaken(theirs) && !Whose(theirs).empty())
          s->takeBackBlock =
              "the earlier " + target + " lies in " + theirs.string() + ": " + Whose(theirs);
      }
      break;
    }
    case Target::kUsers: break;
    case Target::kUnknown:
      s->finishBlock = s->takeBackBlock = "cannot tell whether " + OldAside(*s).string() +
                                          " is the new " + target + " or the earlier one";
      break;
    case Target::kForeign:
      s->finishBlock = "the new " + target + " may not replace the file there: " + Whose(s->final);
      break;
    case Target::kMissing:
    case Target::kOld:
      if (s->waitingIs == Waiting::kNew) break;
      s->finishBlock =
          s->waitingIs == Waiting::kAlone
              ? "the new " + target + " waits in " + s->waiting.string() + ": " + Whose(s->waiting)
              : "the new " + target + " is gone";
      break;
  }
}

// The i-th file of the committed journal `j` as it stands, each file of
// another user's named in *lines.
FileState Classify(const fs::path& folder, const fs::path& journal, const Journal& j, size_t i,
                   std::vector<std::string>* lines) {
  FileState s;
  std::string refused;
  s.plain = plainFileName(j.names[i], &refused);
  s.final = folder / (s.plain ? j.names[i] : std::string());
  s.waiting = waitingName(journal, i);
  s.aside = asideName(journal, i);
  s.waitingIs = WaitingFile(j, i, s.waiting, lines);
  if (!s.plain) return s;
  s.asideOwn = pathTaken(s.aside) && MayTouch(s.aside, lines);
  s.target = TargetFile(folder, j, i, &s, lines);
  Blocks(&s);
  return s;
}

// --- the two ways a set can go -----------------------------------------------------

// Finishing: each new file that still waits takes its place (an old file
// aside that is a copy of the target goes first). False and *stuck when
// a move fails: the journal stays, for the next runklv to finish.
bool PlaceWaiting(std::vector<FileState>* files, const fs::path& journal,
                  std::vector<std::string>* lines, std::string* stuck) {
  for (FileState& s : *files) {
    if (!s.plain || s.waitingIs != Waiting::kNew ||
        (s.target != Target::kMissing && s.target != Target::kOld))
      continue;
    if (s.target == Target::kOld && s.asideOwn && ::unlink(s.aside.c_str()) == 0)
      s.asideOwn = false;
    Placed how = Placed::kWaiting;
    std::error_code ec;
    if (placeFile(s.waiting, s.final, s.aside, &how, &ec)) {
      lines->push_back("delivered " + s.final.string() + kLeft + " half-way through its delivery");
      s.waitingIs = how == Placed::kExchanged ? Waiting::kOld : Waiting::kMissing;
      s.asideOwn = s.asideOwn || how == Placed::kAside;
      s.target = Target::kNew;
      continue;
    }
    const std::string cannot = "cannot deliver " + s.final.string() + kLeft + ": " + ec.message();
    if (ec.category() == inTheWayCategory() && how == Placed::kWaiting) {
      // A folder made at the target's name since it was looked at: it is
      // kept, and the new file goes.
      s.kept = cannot;
      s.target = Target::kUsers;
      continue;
    }
    *stuck = cannot + "; its journal " + journal.string() +
             " stays, and the next runklv finishes the delivery";
    return false;
  }
  return true;
}

// Taking back: each new file in its place gives way to its old one (by an
// exchange of names where it waits, else removed and the old one renamed
// in), or goes where there was none; an old file aside whose place is
// empty comes back. False and *stuck when a move fails: the journal stays,
// and the next runklv takes the set back.
bool PutBackOld(std::vector<FileState>* files, const fs::path& journal,
                std::vector<std::string>* lines, std::string* stuck) {
  for (FileState& s : *files) {
    // Where the target is the new file, a file of this user's under the
    // waiting name is its old one even when it has the new one's bytes.
    const bool exchanged =
        s.target == Target::kNew && (s.waitingIs == Waiting::kOld || s.waitingIs == Waiting::kNew);
    const fs::path old = exchanged ? s.waiting : OldAside(s);
    if (!s.plain || (s.target != Target::kNew && (s.target != Target::kMissing || old.empty())))
      continue;
    bool ok = true;
    if (exchanged && deliveryRename(s.waiting, s.final, RENAME_EXCHANGE) == 0) {
      s.waitingIs = Waiting::kNew;  // and goes with the waiting files
    } else {
      ok = s.target != Target::kNew || ::unlink(s.final.c_str()) == 0;
      if (ok && !old.empty()) ok = deliveryRename(old, s.final, 0) == 0;
      if (ok && old == s.aside) s.asideOwn = false;
      if (ok && old == s.waiting) s.waitingIs = Waiting::kMissing;
    }
    if (!ok) {
      *stuck = "cannot take back " + s.final.string() + kLeft + ": " + std::strerror(errno) +
               "; its journal " + journal.string() + " stays, and the next runklv takes it back";
      return false;
    }
    lines->push_back(
        "took back " + s.final.string() + kLeft + " half-way through its delivery" +
        (old.empty() ? ": no file of that name was there before" : ": its earlier file is back"));
  }
  return true;
}

// What is left once the set went one way: each target kept as the user's
// said once, and the delivery's own files of this user's removed (old
// files whose new one took their place, new files that did not, copies).
void RemoveLeftovers(const std::vector<FileState>& files, std::vector<std::string>* lines) {
  for (const FileState& s : files) {
    if (!s.kept.empty()) lines->push_back(s.kept);
    if (s.waitingIs == Waiting::kNew || s.waitingIs == Waiting::kOld) RemoveLeft(s.waiting, lines);
    if (s.asideOwn) RemoveLeft(s.aside, lines);
  }
}

// A journal past the point of no return: every file found where it stands
// first, then the set finished, or else taken back, or else left as it is
// with *stuck saying why (false).
bool RecoverCommitted(const fs::path& folder, const fs::path& journal, const Journal& j,
                      std::vector<std::string>* lines, std::string* stuck) {
  std::vector<FileState> files;
  std::string finish, back;
  for (size_t i = 0; i < j.names.size(); ++i) {
    files.push_back(Classify(folder, journal, j, i, lines));
    if (finish.empty()) finish = files.back().finishBlock;
    if (back.empty()) back = files.back().takeBackBlock;
  }
  if (!finish.empty() && !back.empty()) {
    *stuck = std::string("the delivery") + kLeft + " in " + folder.string() +
             " can be neither finished nor taken back: " + finish +
             (back == finish ? "" : "; " + back) + "; its journal " + journal.string() +
             " stays until that changes";
    return false;
  }
  if (!(finish.empty() ? PlaceWaiting(&files, journal, lines, stuck)
                       : PutBackOld(&files, journal, lines, stuck)))
    return false;
  RemoveLeftovers(files, lines);
  return true;
}

// Takes the lock of `journal` into *lock: false when another process holds
// it, or the name no longer leads to the file locked (another runklv
// recovered it just now).
bool HoldJournal(const fs::path& journal, host::OwnerLock* lock) {
  const int fd = ::open(journal.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  std::string why;
  if (fd < 0 || !lock->adopt(fd, journal.string(), &why)) return false;
  struct stat open {
  }, named{};
  return ::fstat(lock->fd(), &open) == 0 && ::lstat(journal.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

}  // namespace

bool recoverJournal(const fs::path& folder, const fs::path& journal,
                    std::vector<std::string>* lines, std::string* stuck) {
  if (!MayTouch(journal, lines)) return true;
  host::OwnerLock lock;
  Journal j;
  if (!HoldJournal(journal, &lock) || !ReadJournal(journal, &j)) return true;
  if (!j.committed) {
    // A file that never took its place, or one taken back.
    for (size_t i = 0; i < j.names.size(); ++i) {
      const fs::path waiting = waitingName(journal, i);
      if (pathTaken(waiting) && MayTouch(waiting, lines)) RemoveLeft(waiting, lines);
    }
  } else if (!RecoverCommitted(folder, journal, j, lines, stuck)) {
    std::string ignored;
    syncFolder(folder, &ignored);  // what moved; the journal stays in any case
    return false;                  // the lock goes with the object
  }
  // What moved on the device before the journal goes; else it stays for
  // the next runklv.
  std::string why;
  if (!syncFolder(folder, &why)) {
    *stuck = "the delivery" + std::string(kLeft) + " in " + folder.string() +
             " is not known to be on the device: " + why + "; its journal " + journal.string() +
             " stays, and the next runklv finishes it";
    return false;
  }
  lock.release();
  lines->push_back("removed " + journal.string() + kLeft);
  return true;
}

bool recoverFolder(const fs::path& folder, std::vector<std::string>* lines, std::string* why) {
  // The lock files of runklvs killed while they made one (on FAT).
  for (const std::string& path : host::removeEndedLockFiles(folder.string()))
    lines->push_back("removed " + path + kLeft);
  std::error_code ec;
  std::vector<fs::path> journals;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == std::strlen(kJournalPrefix) + 6 && name.rfind(kJournalPrefix, 0) == 0)
      journals.push_back(it->path());
  }
  std::sort(journals.begin(), journals.end());
  bool whole = true;
  for (const fs::path& journal : journals) {
    // Only a delivery whose runklv has ended: its lock can be taken.
    if (host::ownerLockState(journal.string()) != host::LockState::kFree) continue;
    std::string stuck;
    if (recoverJournal(folder, journal, lines, &stuck)) continue;
    if (whole && why != nullptr) *why = stuck;
    whole = false;
  }
  return whole;
}

}  // namespace runner
