// Delivery of a report set's files into their destination folder whole or
// not at all.
#include <fcntl.h>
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

#include "delivery.h"
#include "delivery_journal.h"
#include "host/files.h"
#include "host/host_session.h"
#include "host/output.h"
#include "host/owner_lock.h"
#include "run_state.h"
#include "variables.h"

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

unsigned g_deliveredMode = 0600;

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
  if (!recoverFolder(folder, &recovered_, why)) return false;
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

std::string targetInTheWay(const fs::path& folder, const std::string& name) {
  const fs::path target = folder / name;
  std::error_code ec;
  switch (fs::symlink_status(target, ec).type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular: return "";
    case fs::file_type::directory: return "a folder of that name is in the way";
    case fs::file_type::symlink: break;
    default: return "it is not a regular file";
  }
  // A link is replaced, never written through; one that leads to no
  // regular file in the folder is no file the user keeps there.
  const fs::path text = fs::read_symlink(target, ec);
  fs::path leads = fs::weakly_canonical(text.is_absolute() ? text : folder / text, ec);
  if (ec) leads = text;
  const std::string link = "it is a link to " + host::shownValue(leads.string(), 4096);
  const fs::file_type type = fs::status(target, ec).type();
  if (type == fs::file_type::not_found) return link + ", which does not exist";
  if (ec) return link + ", which cannot be followed: " + ec.message();
  if (!insideFolder(leads, folder)) return link + ", which does not lie in " + folder.string();
  if (type == fs::file_type::directory) return link + ", which is a folder";
  if (type != fs::file_type::regular) return link + ", which is not a regular file";
  return "";
}

bool checkTargets(const fs::path& folder, const std::vector<std::string>& names, std::string* why) {
  for (const std::string& name : names) {
    const fs::path target = folder / name;
    const std::string way = targetInTheWay(folder, name);
    if (!way.empty()) {
      *why = "cannot write " + target.string() + ": " + way;
      return false;
    }
    // What delivery does to a file there: its name in the folder is given
    // to the new file. In a folder with the sticky bit (as /tmp) only the
    // file's owner, the folder's owner or root may do that.
    struct stat file {
    }, dir{};
    const uid_t me = ::geteuid();
    if (::lstat(target.c_str(), &file) == 0 && ::stat(folder.c_str(), &dir) == 0 &&
        (dir.st_mode & S_ISVTX) != 0 && me != 0 && file.st_uid != me && dir.st_uid != me) {
      *why = "cannot replace " + target.string() + ": it belongs to " + userName(file.st_uid) +
             ", and in " + folder.string() +
             " (a folder with the sticky bit) only its owner may replace it";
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
  // Every target before anything moves: a name taken by a folder, a link
  // that leads out of the folder or another kind of file stops the
  // delivery with the folder untouched.
  return checkTargets(folder, *targets, why);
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
    const fs::path waiting = waitingName(journal, i);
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

// Puts each waiting file of `journal` under its name finals[i], once the
// commit is on the device: true, and how[i] where each one's old file went.
// A failure part-way (not a kill: the next runklv finishes that) puts the
// old files back and takes the new ones away: then false and *takenBack.
// False and not *takenBack when a file could not be taken back; the
// journal is then to be kept for the next runklv.
bool PlaceSet(const fs::path& journal, int fd, const std::vector<fs::path>& finals,
              DeliveryHook hook, std::vector<Placed>* placed, bool* takenBack, std::string* why) {
  std::vector<Placed>& how = *placed;
  how.assign(finals.size(), Placed::kWaiting);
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

// The point of no return: the commit line for the files waiting under
// `journal` in `folder`, on the device through `fd`. True, or false and
// *why.
bool Commit(const fs::path& folder, const fs::path& journal, int fd, size_t count,
            std::string* why) {
  if (interrupted()) {
    *why = Stopped(folder);
    return false;
  }
  std::string commit;
  if (!commitLine(journal, count, &commit, why)) return false;
  if (appendJournal(fd, commit)) return true;
  *why = host::report::writeFailure(errno, journal.string());
  return false;
}

// Once every file of the journal `lock` holds took its place in `folder`
// (how[i] where the i-th one's old file went): the new names on the
// device, then the old files and the journal removed; only where this
// delivery put them (a file another user made at such a name is not the
// delivery's). Where the device refuses the folder's sync the set is not
// known to be delivered: false and *why, the journal kept committed for
// the next runklv to finish the delivery.
bool FinishSet(const fs::path& folder, const std::vector<Placed>& how, host::OwnerLock* lock,
               std::string* why) {
  if (!syncFolder(folder, why)) {
    *why = "the files of the set took their places in " + folder.string() + ", but " + *why +
           ": they are not known to be on the device, and the next runklv finishes their "
           "delivery";
    lock->drop();
    return false;
  }
  const fs::path journal = lock->path();
  for (size_t i = 0; i < how.size(); ++i) {
    if (how[i] == Placed::kExchanged) ::unlink(waitingName(journal, i).c_str());
    if (how[i] == Placed::kAside) ::unlink(asideName(journal, i).c_str());
  }
  lock->release();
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
    for (size_t i = 0; i < staged; ++i) ::unlink(waitingName(journal, i).c_str());
    lock.release();
    return false;
  };
  if (!appendJournal(lock.fd(), listed)) {
    *why = host::report::writeFailure(errno, journal.string());
    return dropWaiting();
  }
  if (!StageAll(files, at, journal, hook, &staged, why)) return dropWaiting();
  // Once more before the point of no return: a folder made at a target's
  // name, or a folder on the way swapped for a link into the data folder,
  // since the first check stops the delivery here.
  *why = InDataFolder(at, dataDir);
  if (!why->empty() || !checkTargets(at, targets, why)) return dropWaiting();
  if (!Commit(at, journal, lock.fd(), files.size(), why)) return dropWaiting();
  std::vector<fs::path> finals;
  for (const StagedFile& f : files) finals.push_back(at / f.name);
  bool takenBack = false;
  std::vector<Placed> how;
  if (!PlaceSet(journal, lock.fd(), finals, hook, &how, &takenBack, why)) {
    if (takenBack) return dropWaiting();
    lock.drop();  // still committed: the next runklv finishes the new set
    return false;
  }
  return FinishSet(at, how, &lock, why);
}

}  // namespace runner
