// The private run folder of a report set's files, and the clean-up of the
// ones that runklvs which were killed left behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>
#include <system_error>

#include "host/owner_lock.h"
#include "run_folder.h"

namespace runner {
namespace fs = std::filesystem;

namespace {

// The lock file in a run folder: held by its runklv for the folder's life.
constexpr char kRunFolderLock[] = ".owner";
constexpr char kRunFolderPrefix[] = "klv-";
// How long a run folder may stand empty, without its lock file, before it
// counts as one whose runklv was killed while it made it. Its runklv makes
// the lock file at once; one that is stopped longer and finds its folder
// gone makes another (RunFolder::make).
constexpr time_t kMakingSeconds = 60;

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
  for (int attempt = 0; attempt < 3; ++attempt) {
    std::string pattern = (base / (std::string(kRunFolderPrefix) + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      *why = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
      return false;
    }
    if (lock_.hold(pattern + "/" + kRunFolderLock, why)) {
      path_ = pattern;
      return true;
    }
    // Gone before its lock file was made: another runklv took it for one
    // left by a runklv killed at that point (removeLeftRunFolders).
    struct stat st {};
    if (::lstat(pattern.c_str(), &st) == 0) {
      ::rmdir(pattern.c_str());
      return false;
    }
  }
  return false;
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
    // without a lock file may be one whose runklv is making it right now;
    // empty and unchanged past that moment, its runklv was killed there.
    std::error_code removed;
    switch (host::ownerLockState((folder / kRunFolderLock).string())) {
      case host::LockState::kFree: fs::remove_all(folder, removed); break;
      case host::LockState::kMissing:
        // Empty but for the lock file being made under a name of its own
        // where the file system cannot make one without a name.
        if (::time(nullptr) - st.st_mtime < kMakingSeconds) continue;
        host::removeEndedLockFiles(folder.string());
        if (::rmdir(folder.c_str()) != 0) continue;
        break;
      default: continue;
    }
    lines->push_back(removed ? "cannot remove the private folder " + folder.string() +
                                   " left behind by a runklv that ended: " + removed.message()
                             : "removed the private folder " + folder.string() +
                                   " left behind by a runklv that ended");
  }
}

}  // namespace runner
