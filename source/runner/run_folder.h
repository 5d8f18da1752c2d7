// The private folder of a run's files (run_folder.cc) and the removal of
// the folders that runklvs which were killed left.
#ifndef KLV_RUNNER_RUN_FOLDER_H
#define KLV_RUNNER_RUN_FOLDER_H

#include <filesystem>
#include <string>
#include <vector>

#include "host/owner_lock.h"

namespace runner {

// A private folder for one run's files: made with mode 0700 under $TMPDIR
// (or /tmp) as "klv-" and six characters, removed with everything in it
// when the object goes, on every way out. Its runklv holds an owner lock
// on the file ".owner" in it (host/owner_lock.h) for the folder's life, so
// that the folder of a runklv that was killed is known as left over; a
// folder removed by another runklv before its lock was made is made anew.
class RunFolder {
 public:
  RunFolder() = default;
  ~RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;
  // Makes the folder. True, or false and *why.
  bool make(std::string* why);
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  host::OwnerLock lock_;
};

// Removes the private folders under $TMPDIR (or /tmp) that this user's
// runklvs left when they were killed: those whose lock can be taken, and
// those left empty, without a lock file, for a minute (killed before the
// lock was made). One line each in *lines.
void removeLeftRunFolders(std::vector<std::string>* lines);

}  // namespace runner

#endif  // KLV_RUNNER_RUN_FOLDER_H
