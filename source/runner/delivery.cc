// Delivery of a report set's files into their destination folder whole or
// not at all.
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <system_error>

#include "host/files.h"
#include "host/output.h"
#include "host/owner_lock.h"
#include "runner.h"

namespace runner {
namespace fs = std::filesystem;

bool insideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec1, ec2;
  const fs::path p = fs::weakly_canonical(path, ec1);
  const fs::path f = fs::weakly_canonical(folder, ec2);
  if (ec1 || ec2) return false;
  return p.parent_path() == f && p.filename() != "." && p.filename() != "..";
}

namespace {

// Copies `from` over the file `temp` through the checked file stream
// (every write, the flush to the device, the close and the size checked);
// its failure names `name`, the file the copy is for.
bool CopyChecked(const fs::path& from, const fs::path& temp, const fs::path& name,
                 std::string* why) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    *why = "cannot read " + from.string() + ": " + std::strerror(errno);
    return false;
  }
  const int out = ::open(temp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (out < 0) {
    *why = host::report::writeFailure(errno, name.string());
    ::close(in);
    return false;
  }
  host::report::FileSink sink(out, name.string());
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(in, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      *why = "cannot read " + from.string() + ": " + std::strerror(errno);
      ::close(in);
      return false;
    }
    if (n == 0 || !sink.write(buffer, static_cast<size_t>(n))) break;
  }
  ::close(in);
  if (!sink.finish()) {
    *why = sink.failure();
    return false;
  }
  return true;
}

// Puts `from` at the new name `temp` for the target `final`: a rename, or
// a checked copy into a new file when the two lie on different file
// systems.
bool Place(const fs::path& from, const fs::path& temp, const fs::path& final, std::string* why) {
  std::error_code ec;
  fs::rename(from, temp, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    *why =
        "cannot move " + from.string() + " to " + temp.parent_path().string() + ": " + ec.message();
    return false;
  }
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    *why = host::report::writeFailure(errno, final.string());
    return false;
  }
  ::close(fd);
  return CopyChecked(from, temp, final, why);
}

// --- the delivery's journal ------------------------------------------------------
//
// A delivery keeps a journal in the destination folder, ".klv-delivery-"
// and six characters, locked by its runklv (host/owner_lock.h) while the
// delivery runs. It lists the set's names in order, one "file NAME" line
// each; the i-th file (from 1) waits under the journal's name and ".i".
// Once every file waits in the folder, the line "commit" with each waiting
// file's inode number goes to the device: the point of no return. Then
// each file takes its place by an exchange of names with the file it
// replaces (the old one then waits under ".i" until the end), and the
// journal goes last. A journal whose lock can be taken was left by a
// runklv that ended: without "commit" its waiting files are removed (the
// folder never saw the new set); with it the files not yet in place go in
// (a waiting file still with its new inode), then the old ones go.

constexpr char kJournalPrefix[] = ".klv-delivery-";

struct Journal {
  std::vector<std::string> names;
  bool committed = false;
  std::vector<uint64_t> inodes;  // with the commit
};

fs::path Waiting(const fs::path& journal, size_t i) {
  return journal.string() + "." + std::to_string(i + 1);
}

bool ReadJournal(const fs::path& path, Journal* j) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("file ", 0) == 0) {
      j->names.push_back(line.substr(5));
    } else if (line.rfind("commit", 0) == 0) {
      std::istringstream inodes(line.substr(6));
      for (uint64_t ino; inodes >> ino;) j->inodes.push_back(ino);
      j->committed = j->inodes.size() == j->names.size();
    }
  }
  return true;
}

// Appends `text` to the journal `fd` and puts it on the device.
bool WriteJournal(int fd, const std::string& text) {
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

uint64_t Inode(const fs::path& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// Syncs `folder`, so that the renames in it reach the device.
void SyncFolder(const fs::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Puts `from` in the place of `to`: an exchange of names when `to` exists
// (the old file then lies under `from`; *exchanged true), else a rename.
// A file system without the exchange gets a rename over `to`.
bool TakePlace(const fs::path& from, const fs::path& to, bool* exchanged, std::error_code* ec) {
  *exchanged = false;
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_EXCHANGE) == 0) {
      *exchanged = true;
      return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
      *ec = std::error_code(errno, std::generic_category());
      return false;
    }
  }
  if (::rename(from.c_str(), to.c_str()) != 0) {
    *ec = std::error_code(errno, std::generic_category());
    return false;
  }
  return true;
}

// A user's name, or "user UID" when the system knows none.
std::string UserName(uid_t uid) {
  struct passwd pw {};
  struct passwd* found = nullptr;
  std::vector<char> buffer(16384);
  if (::getpwuid_r(uid, &pw, buffer.data(), buffer.size(), &found) == 0 && found != nullptr)
    return std::string("user ") + found->pw_name;
  return "user " + std::to_string(uid);
}

unsigned g_deliveredMode = 0600;

// Recovery acts only on what this process's user owns: a journal, a
// waiting file or a target of another user's (who may plant them in a
// shared folder with the sticky bit) is left alone. The line naming `path`
// when it is there and another user's, or neither a regular file nor a
// link; "" when recovery may act on it.
std::string LeftAlone(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return "";
  const uid_t me = ::geteuid();
  if (st.st_uid != me)
    return "left alone " + path.string() + ": it belongs to " + UserName(st.st_uid) + ", not to " +
           UserName(me) + " who runs this runklv";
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

// After `waiting` took the place of a target by an exchange of names
// (`swapped`), what stood at the target waits under `waiting`: only a
// regular file or a link may be replaced. Anything else (a folder made at
// the name since the targets were checked) is exchanged back at once.
// True when the place may stay taken; else false and *what names what is
// in the way.
bool ReplacedAFile(const fs::path& waiting, const fs::path& target, bool swapped,
                   std::string* what) {
  struct stat st {};
  if (!swapped || ::lstat(waiting.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))
    return true;
  ::renameat2(AT_FDCWD, waiting.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE);
  *what = S_ISDIR(st.st_mode) ? "a folder of that name is in the way" : "it is not a regular file";
  return false;
}

// Why delivery may not go into `folder`: it is the data folder `dataDir`
// or lies in it (links resolved), in the words of klvadmin print --out;
// "" when it may.
std::string InDataFolder(const fs::path& folder, const std::string& dataDir) {
  std::string detail;
  switch (host::refusedInDataFolder(folder.string(), dataDir, &detail)) {
    case host::OutputRefusal::kInDataFolder:
      return "destination folder " + folder.string() + " lies in the data folder " + detail +
             "; print outside it";
    case host::OutputRefusal::kUnresolved:
      return "destination folder " + folder.string() + ": " + detail;
    default: return "";
  }
}

}  // namespace

unsigned deliveredMode() { return g_deliveredMode; }
void setDeliveredUmask(unsigned umask) { g_deliveredMode = 0666 & ~umask; }

DestinationFolder::~DestinationFolder() {
  // Deepest first; a folder that holds anything stays.
  std::error_code ignored;
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
}

bool DestinationFolder::prepare(const fs::path& folder, const std::vector<std::string>& names,
                                std::string* why, const std::string& dataDir) {
  if (!folder.is_absolute()) {
    *why = "destination folder \"" + folder.string() + "\" is not absolute";
    return false;
  }
  *why = InDataFolder(folder, dataDir);
  if (!why->empty()) return false;
  // The folders missing on the way, outermost first, each made on its own
  // so that exactly those are known and can go again.
  std::vector<fs::path> missing;
  std::error_code ec;
  for (fs::path p = folder; !p.empty() && p != p.root_path(); p = p.parent_path()) {
    if (fs::symlink_status(p, ec).type() != fs::file_type::not_found) break;
    missing.insert(missing.begin(), p);
  }
  for (const fs::path& p : missing) {
    if (!fs::create_directory(p, ec) && ec) {
      *why = "cannot make destination folder " + folder.string() + ": " + ec.message();
      return false;
    }
    made_.push_back(p);
  }
  if (!fs::is_directory(folder, ec)) {
    *why = "destination folder " + folder.string() + " is not a folder";
    return false;
  }
  recoverFolder(folder, &recovered_);
  // Writable: a probe file made and removed again.
  std::string probe = (folder / ".klv-probe-XXXXXX").string();
  const int fd = ::mkstemp(probe.data());
  if (fd < 0) {
    *why = "cannot write into destination folder " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return checkTargets(folder, names, why);
}

bool checkTargets(const fs::path& folder, const std::vector<std::string>& names, std::string* why) {
  for (const std::string& name : names) {
    const fs::path target = folder / name;
    std::error_code ec;
    const fs::file_type type = fs::symlink_status(target, ec).type();
    switch (type) {
      case fs::file_type::not_found: continue;
      case fs::file_type::regular:
      case fs::file_type::symlink: {  // the link is replaced, never written through
        // What delivery does to it: its name in the folder is given to the
        // new file. In a folder with the sticky bit (as /tmp) only the
        // file's owner, the folder's owner or root may do that.
        struct stat file {
        }, dir{};
        const uid_t me = ::geteuid();
        if (::lstat(target.c_str(), &file) == 0 && ::stat(folder.c_str(), &dir) == 0 &&
            (dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me) {
          *why = "cannot replace " + target.string() + ": it belongs to " + UserName(file.st_uid) +
                 ", and in " + folder.string() +
                 " (a folder with the sticky bit) only its owner may replace it";
          return false;
        }
        continue;
      }
      case fs::file_type::directory:
        *why = "cannot write " + target.string() + ": a folder of that name is in the way";
        return false;
      default:
        *why = "cannot write " + target.string() + ": it is not a regular file";
        return false;
    }
  }
  return true;
}

namespace {

// The checks of deliverToFolder before anything moves, and the folder made
// when missing. True; false and *why with the folder untouched.
bool FolderReady(const std::vector<StagedFile>& files, const fs::path& folder,
                 const std::string& dataDir, std::vector<std::string>* targets, std::string* why) {
  if (!folder.is_absolute()) {
    *why = "destination folder \"" + folder.string() + "\" is not absolute";
    return false;
  }
  *why = InDataFolder(folder, dataDir);
  if (!why->empty()) return false;
  std::set<std::string> names;
  for (const StagedFile& f : files) {
    if (!plainFileName(f.name, why)) return false;
    if (!names.insert(f.name).second) {
      *why = "two files of the set are both named " + f.name;
      return false;
    }
    targets->push_back(f.name);
  }
  std::error_code ec;
  if (!fs::exists(folder, ec)) {
    fs::create_directories(folder, ec);
    if (ec) {
      *why = "cannot make destination folder " + folder.string() + ": " + ec.message();
      return false;
    }
    fs::permissions(folder, fs::perms::owner_all, ec);
  }
  if (!fs::is_directory(folder, ec)) {
    *why = "destination folder " + folder.string() + " is not a folder";
    return false;
  }
  // Every target before anything moves: a name taken by a folder or
  // another kind of file stops the delivery with the folder untouched.
  if (!checkTargets(folder, *targets, why)) return false;
  for (const StagedFile& f : files) {
    if (!insideFolder(folder / f.name, folder)) {
      *why = "file " + f.name + " would not lie in " + folder.string();
      return false;
    }
  }
  return true;
}

// A stop signal before the point of no return, in one line.
std::string Stopped(const fs::path& folder) {
  return "interrupted before the files took their places in " + folder.string() +
         "; nothing was delivered";
}

// Before the point of no return: each of `files` under its waiting name of
// `journal` in `folder`, with the mode delivered files take; nothing the
// folder held is touched, and a stop signal still takes the delivery back.
// True; false and *why, *staged the files that wait, for the caller to
// remove.
bool StageAll(const std::vector<StagedFile>& files, const fs::path& folder, const fs::path& journal,
              DeliveryHook hook, size_t* staged, std::string* why) {
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path waiting = Waiting(journal, i);
    std::error_code ec;
    if (hook != nullptr && !hook(DeliveryStep::kStage, files[i].from, waiting, &ec)) {
      *why =
          "cannot move " + files[i].from.string() + " to " + folder.string() + ": " + ec.message();
      return false;
    }
    if (!Place(files[i].from, waiting, folder / files[i].name, why)) {
      ::unlink(waiting.c_str());
      return false;
    }
    ++*staged;
    // A delivered file takes the mode other programs' output takes.
    ::chmod(waiting.c_str(), deliveredMode());
    if (interrupted()) {
      *why = Stopped(folder);
      return false;
    }
  }
  return true;
}

// Past the point of no return: each waiting file of `journal` under its
// name. A failure part-way (not a kill: the next runklv finishes that)
// exchanges the old files back and takes the new ones into hiding again,
// for the caller to remove: false and *why.
bool PlaceAll(const std::vector<StagedFile>& files, const fs::path& folder, const fs::path& journal,
              DeliveryHook hook, std::string* why) {
  std::vector<bool> exchanged(files.size(), false);
  for (size_t placed = 0; placed < files.size(); ++placed) {
    const fs::path final = folder / files[placed].name;
    const fs::path waiting = Waiting(journal, placed);
    bool swapped = false;
    std::error_code ec;
    std::string inTheWay;
    if ((hook != nullptr && !hook(DeliveryStep::kPlace, waiting, final, &ec)) ||
        !TakePlace(waiting, final, &swapped, &ec) ||
        !ReplacedAFile(waiting, final, swapped, &inTheWay)) {
      *why = "cannot write " + final.string() + ": " +
             (inTheWay.empty() ? ec.message() : inTheWay) + "; the folder keeps its earlier files";
      for (size_t j = 0; j < placed; ++j) {
        const fs::path back = folder / files[j].name;
        const fs::path aside = Waiting(journal, j);
        if (exchanged[j]) {
          ::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, back.c_str(), RENAME_EXCHANGE);
        } else {
          ::rename(back.c_str(), aside.c_str());
        }
      }
      return false;
    }
    exchanged[placed] = swapped;
  }
  return true;
}

}  // namespace

bool deliverToFolder(const std::vector<StagedFile>& files, const fs::path& folder, std::string* why,
                     DeliveryHook hook, const std::string& dataDir) {
  std::vector<std::string> targets;
  if (!FolderReady(files, folder, dataDir, &targets, why)) return false;
  // From here on the folder as it resolves now: a link on the way that is
  // swapped later (into the data folder, say) is not followed.
  std::error_code resolved;
  const fs::path at = fs::canonical(folder, resolved);
  if (resolved) {
    *why = "destination folder " + folder.string() + ": " + resolved.message();
    return false;
  }
  // The journal, locked for the whole delivery: it appears in the folder
  // already locked, so that no other runklv takes it for a dead one's.
  host::OwnerLock lock;
  if (!lock.make((at / (std::string(kJournalPrefix) + "XXXXXX")).string(), why)) return false;
  const fs::path journal = lock.path();
  std::string listed;
  for (const StagedFile& f : files) listed += "file " + f.name + "\n";
  size_t staged = 0;  // files waiting in the folder
  auto dropWaiting = [&]() {
    for (size_t i = 0; i < staged; ++i) ::unlink(Waiting(journal, i).c_str());
    lock.release();
    return false;
  };
  if (!WriteJournal(lock.fd(), listed)) {
    *why = host::report::writeFailure(errno, journal.string());
    return dropWaiting();
  }
  if (!StageAll(files, at, journal, hook, &staged, why)) return dropWaiting();
  // Once more before the point of no return: a folder made at a target's
  // name, or a folder on the way swapped for a link into the data folder,
  // since the first check stops the delivery here.
  *why = InDataFolder(at, dataDir);
  if (!why->empty() || !checkTargets(at, targets, why)) return dropWaiting();
  // The point of no return: the commit on the device.
  std::string commit = "commit";
  for (size_t i = 0; i < files.size(); ++i)
    commit += " " + std::to_string(Inode(Waiting(journal, i)));
  if (interrupted() || !WriteJournal(lock.fd(), commit + "\n")) {
    *why = interrupted() ? Stopped(at) : host::report::writeFailure(errno, journal.string());
    return dropWaiting();
  }
  if (!PlaceAll(files, at, journal, hook, why)) return dropWaiting();
  // The old files, then the journal.
  for (size_t i = 0; i < files.size(); ++i) ::unlink(Waiting(journal, i).c_str());
  SyncFolder(at);
  lock.release();
  return true;
}

void recoverFolder(const fs::path& folder, std::vector<std::string>* lines) {
  std::error_code ec;
  std::vector<fs::path> journals;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == std::strlen(kJournalPrefix) + 6 && name.rfind(kJournalPrefix, 0) == 0)
      journals.push_back(it->path());
  }
  std::sort(journals.begin(), journals.end());
  for (const fs::path& journal : journals) {
    // Only a delivery whose runklv has ended: its lock can be taken.
    if (host::ownerLockState(journal.string()) != host::LockState::kFree) continue;
    if (!MayTouch(journal, lines)) continue;
    Journal j;
    if (!ReadJournal(journal, &j)) continue;
    const std::string left = " left behind by a runklv that ended";
    for (size_t i = 0; i < j.names.size(); ++i) {
      const fs::path waiting = Waiting(journal, i);
      const fs::path final = folder / j.names[i];
      const uint64_t ino = Inode(waiting);
      if (ino == 0) continue;  // in place (no old file), or never made
      if (!MayTouch(waiting, lines)) continue;
      std::string refused;
      if (j.committed && ino == j.inodes[i] && plainFileName(j.names[i], &refused) &&
          checkTargets(folder, {j.names[i]}, &refused) && MayTouch(final, lines)) {
        // Past the point of no return: the new file goes in.
        bool swapped = false;
        std::error_code failed;
        std::string inTheWay;
        if (!TakePlace(waiting, final, &swapped, &failed)) {
          lines->push_back("cannot deliver " + final.string() + left + ": " + failed.message());
        } else if (!ReplacedAFile(waiting, final, swapped, &inTheWay)) {
          ::unlink(waiting.c_str());  // the new file, back under its waiting name
          lines->push_back("cannot deliver " + final.string() + left + ": " + inTheWay);
        } else {
          lines->push_back("delivered " + final.string() + left + " half-way through its delivery");
          if (swapped) ::unlink(waiting.c_str());
        }
        continue;
      }
      // A file that never took its place, or an old file that was replaced.
      if (::unlink(waiting.c_str()) == 0) lines->push_back("removed " + waiting.string() + left);
    }
    SyncFolder(folder);
    if (::unlink(journal.c_str()) == 0) lines->push_back("removed " + journal.string() + left);
  }
}

}  // namespace runner
