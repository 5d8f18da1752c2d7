// The private run folder of a report set's files, and the clean-up of the
// ones that runklvs which were killed left behind.
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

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

}  // namespace runner
