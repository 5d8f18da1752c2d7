// The private run folder of a report set, and delivery of the set's files
// into their destination folder whole or not at all.
#include <fcntl.h>
#include <pwd.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

#include "delivery_journal.h"
#include "host/output.h"
#include "host/owner_lock.h"
#include "runner.h"

namespace runner {
namespace fs = std::filesystem;

namespace {

// The lock file in a run folder: held by its runklv for the folder's life.
constexpr char kRunFolderLock[] = ".owner";
constexpr char kRunFolderPrefix[] = "klv-";

fs::path TempBase() {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  return base;
}

}  // namespace

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
  lock_.drop();
}

bool RunFolder::make(std::string* why) {
  const fs::path base = TempBase();
  std::string pattern = (base / (std::string(kRunFolderPrefix) + "XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    *why = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = pattern;
  if (!lock_.hold((path_ / kRunFolderLock).string(), why)) return false;
  return true;
}

void removeLeftRunFolders(std::vector<std::string>* lines) {
  const fs::path base = TempBase();
  std::error_code ec;
  std::vector<fs::path> found;
  for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (name.size() == std::strlen(kRunFolderPrefix) + 6 && name.rfind(kRunFolderPrefix, 0) == 0)
      found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  for (const fs::path& folder : found) {
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      continue;
    // Only a folder whose lock can be taken: its runklv has ended. One
    // without a lock file may be one whose runklv is making it right now.
    if (host::ownerLockState((folder / kRunFolderLock).string()) != host::LockState::kFree)
      continue;
    std::error_code removed;
    fs::remove_all(folder, removed);
    lines->push_back(removed ? "cannot remove the private folder " + folder.string() +
                                   " left behind by a runklv that ended: " + removed.message()
                             : "removed the private folder " + folder.string() +
                                   " left behind by a runklv that ended");
  }
}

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

}  // namespace

unsigned deliveredMode() { return g_deliveredMode; }
void setDeliveredUmask(unsigned umask) { g_deliveredMode = 0666 & ~umask; }

DestinationFolder::~DestinationFolder() {
  // Deepest first; a folder that holds anything stays.
  std::error_code ignored;
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) fs::remove(*it, ignored);
}

bool DestinationFolder::prepare(const fs::path& folder, const std::vector<std::string>& names,
                                std::string* why) {
  if (!folder.is_absolute()) {
    *why = "destination folder \"" + folder.string() + "\" is not absolute";
    return false;
  }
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

// Puts each waiting file of `journal` under its name finals[i], once the
// commit is on the device. A failure part-way (not a kill: the next runklv
// finishes that) puts the old files back and takes the new ones away: then
// false and *takenBack. False and not *takenBack when a file could not be
// taken back; the journal is then to be kept for the next runklv.
bool PlaceSet(const fs::path& journal, int fd, const std::vector<fs::path>& finals,
              DeliveryHook hook, bool* takenBack, std::string* why) {
  std::vector<Placed> how(finals.size(), Placed::kWaiting);
  for (size_t i = 0; i < finals.size(); ++i) {
    const fs::path waiting = waitingName(journal, i);
    std::error_code ec;
    if ((hook == nullptr || hook(DeliveryStep::kPlace, waiting, finals[i], &ec)) &&
        placeFile(waiting, finals[i], asideName(journal, i), &how[i], &ec))
      continue;
    *why = "cannot write " + finals[i].string() + ": " + ec.message();
    std::string stuck;
    *takenBack = takeBackSet(journal, fd, finals, how, &stuck);
    if (!*takenBack) {
      *why += "; " + stuck +
              ": the folder holds some new files and some earlier ones until the next runklv "
              "finishes the delivery of the new set";
      return false;
    }
    *why += "; the folder keeps its earlier files";
    return false;
  }
  return true;
}

}  // namespace

bool deliverToFolder(const std::vector<StagedFile>& files, const fs::path& folder, std::string* why,
                     DeliveryHook hook) {
  if (!folder.is_absolute()) {
    *why = "destination folder \"" + folder.string() + "\" is not absolute";
    return false;
  }
  std::set<std::string> names;
  std::vector<std::string> targets;
  for (const StagedFile& f : files) {
    if (!plainFileName(f.name, why)) return false;
    if (!names.insert(f.name).second) {
      *why = "two files of the set are both named " + f.name;
      return false;
    }
    targets.push_back(f.name);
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
  if (!checkTargets(folder, targets, why)) return false;
  for (const StagedFile& f : files) {
    if (!insideFolder(folder / f.name, folder)) {
      *why = "file " + f.name + " would not lie in " + folder.string();
      return false;
    }
  }

  // The journal, locked for the whole delivery.
  std::string journalName = (folder / (std::string(kJournalPrefix) + "XXXXXX")).string();
  const int jfd = ::mkostemp(journalName.data(), O_CLOEXEC);
  if (jfd < 0) {
    *why = "cannot write into " + folder.string() + ": " + std::strerror(errno);
    return false;
  }
  const fs::path journal = journalName;
  host::OwnerLock lock;
  if (!lock.adopt(jfd, journal.string(), why)) {
    ::unlink(journal.c_str());
    return false;
  }
  std::string listed;
  for (const StagedFile& f : files) listed += "file " + f.name + "\n";
  size_t staged = 0;  // files waiting in the folder
  auto dropWaiting = [&]() {
    for (size_t i = 0; i < staged; ++i) ::unlink(waitingName(journal, i).c_str());
    lock.release();
  };
  if (!appendJournal(lock.fd(), listed)) {
    *why = host::report::writeFailure(errno, journal.string());
    dropWaiting();
    return false;
  }
  const unsigned mode = deliveredMode();
  const std::string stopped = "interrupted before the files took their places in " +
                              folder.string() + "; nothing was delivered";
  // First every file under its waiting name; nothing the folder held is
  // touched yet, and a stop signal still takes the delivery back.
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path final = folder / files[i].name;
    const fs::path waiting = waitingName(journal, i);
    if (hook != nullptr && !hook(DeliveryStep::kStage, files[i].from, waiting, &ec)) {
      *why =
          "cannot move " + files[i].from.string() + " to " + folder.string() + ": " + ec.message();
      dropWaiting();
      return false;
    }
    if (!Place(files[i].from, waiting, final, why)) {
      ::unlink(waiting.c_str());
      dropWaiting();
      return false;
    }
    ++staged;
    // A delivered file takes the mode other programs' output takes.
    ::chmod(waiting.c_str(), mode);
    if (interrupted()) {
      *why = stopped;
      dropWaiting();
      return false;
    }
  }
  // The point of no return: the commit on the device.
  std::string commit;
  bool committed = false;
  if (interrupted()) {
    *why = stopped;
  } else if (commitLine(journal, files.size(), &commit, why)) {
    committed = appendJournal(lock.fd(), commit);
    if (!committed) *why = host::report::writeFailure(errno, journal.string());
  }
  if (!committed) {
    dropWaiting();
    return false;
  }
  std::vector<fs::path> finals;
  for (const StagedFile& f : files) finals.push_back(folder / f.name);
  bool takenBack = false;
  if (!PlaceSet(journal, lock.fd(), finals, hook, &takenBack, why)) {
    if (takenBack) {
      dropWaiting();
    } else {
      lock.drop();  // still committed: the next runklv finishes the new set
    }
    return false;
  }
  // The old files, then the journal.
  for (size_t i = 0; i < files.size(); ++i) {
    ::unlink(waitingName(journal, i).c_str());
    ::unlink(asideName(journal, i).c_str());
  }
  syncFolder(folder);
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
    recoverJournal(folder, journal, lines);
  }
}

}  // namespace runner
