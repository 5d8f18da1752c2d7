// Helpers of the delivery's tests beside runner_testing.h: the renames of a
// file system with or without the exchange of names, failing or stopping
// at a given one; the syncs of a folder failing; a delivery killed
// part-way; a real FAT file system mounted through fusefat.
#ifndef KLV_RUNNER_DELIVERY_TESTING_H
#define KLV_RUNNER_DELIVERY_TESTING_H

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "delivery_journal.h"
#include "runner.h"
#include "runner_testing.h"

namespace runner::testing {

// The renames of a delivery as a file system answers them: with or
// without the exchange of names, failing (EIO) at the renames numbered in
// `failing` or stopping the process (SIGSTOP) before the rename numbered
// `stopAt` (from 1, counted over the renames and exchanges it carries out
// or fails; an exchange refused with EINVAL does not count).
struct FileSystem {
  bool exchange = true;
  std::set<int> failing;
  int stopAt = 0;
  int calls = 0;
};
inline FileSystem g_fs;

inline int fileSystemRename(const char* from, const char* to, unsigned flags) {
  if (flags != 0 && !g_fs.exchange) {
    errno = EINVAL;
    return -1;
  }
  ++g_fs.calls;
  if (g_fs.calls == g_fs.stopAt) ::raise(SIGSTOP);
  if (g_fs.failing.count(g_fs.calls) != 0) {
    errno = EIO;
    return -1;
  }
  return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, flags);
}

// The renames of `answers` for the object's life, then the system's again.
struct RenameSeam {
  explicit RenameSeam(const FileSystem& answers) {
    g_fs = answers;
    setDeliveryRename(&fileSystemRename);
  }
  ~RenameSeam() { setDeliveryRename(nullptr); }
};

// The syncs of a folder as a device answers them: each fails with `err`
// (0: as the system answers), counted in `calls`.
struct FolderSync {
  int err = 0;
  int calls = 0;
};
inline FolderSync g_sync;

inline int folderSync(int fd) {
  ++g_sync.calls;
  if (g_sync.err == 0) return ::fsync(fd);
  errno = g_sync.err;
  return -1;
}

// The syncs of `answers` for the object's life, then the system's again.
struct SyncSeam {
  explicit SyncSeam(const FolderSync& answers) {
    g_sync = answers;
    setDeliverySync(&folderSync);
  }
  ~SyncSeam() { setDeliverySync(nullptr); }
};

// Delivers `f` in a child process on the file system `fat`, stopped
// (SIGSTOP) before place `placeAt` of the delivery's hook or before rename
// `fat.stopAt`, then killed: the folder as that runklv left it. Place
// `failAt` (0 none) fails, so that the delivery takes its files back.
inline void deliverAndKill(const DeliveryFolders& f, const FileSystem& fat, int placeAt,
                           int failAt = 0) {
  static int places = 0;
  static int stopAt = 0;
  static int failing = 0;
  places = 0;
  stopAt = placeAt;
  failing = failAt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    RenameSeam seam(fat);
    auto hook = [](DeliveryStep step, const std::filesystem::path&, const std::filesystem::path&,
                   std::error_code* ec) {
      if (step != DeliveryStep::kPlace) return true;
      if (++places == stopAt) ::raise(SIGSTOP);
      if (places != failing) return true;
      *ec = std::make_error_code(std::errc::io_error);
      return false;
    };
    std::string why;
    deliverToFolder(f.files, f.dest, &why, hook);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  ASSERT_TRUE(WIFSTOPPED(status));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFSIGNALED(status));
}

// The program `name` as found on PATH, else in the folders Debian installs
// the administrator's programs in (mkfs.vfat lies in /usr/sbin), which a
// plain user's PATH lacks; empty when it is in none of them.
inline std::string programPath(const std::string& name) {
  namespace fs = std::filesystem;
  const char* path = std::getenv("PATH");
  std::istringstream folders(std::string(path != nullptr ? path : "/usr/bin:/bin") +
                             ":/usr/sbin:/sbin");
  for (std::string folder; std::getline(folders, folder, ':');)
    if (!folder.empty() && ::access((fs::path(folder) / name).c_str(), X_OK) == 0)
      return (fs::path(folder) / name);
  return std::string();
}

// A FAT file system in an image file, mounted on a folder through fusefat
// run in the foreground as this test's own child process, so that an
// unmount ends when the image is written. A real FAT answers EINVAL to the
// exchange of names, numbers its files anew at each mount, has no hard
// links, no rename that refuses to replace and no file without a name.
class FatMount {
 public:
  FatMount(const std::filesystem::path& image, const std::filesystem::path& folder)
      : image_(image), folder_(folder) {}
  ~FatMount() { Unmount(); }
  // Makes the image; false and *why where the programs or FUSE are missing.
  bool Make(std::string* why) {
    mkfs_ = programPath("mkfs.vfat");
    fusefat_ = programPath("fusefat");
    fusermount_ = programPath("fusermount");
    for (const auto& [program, path] :
         {std::pair{"mkfs.vfat", mkfs_}, std::pair{"fusefat", fusefat_},
          std::pair{"fusermount", fusermount_}})
      if (path.empty()) *why += std::string(program) + " is not installed; ";
    if (::access("/dev/fuse", R_OK | W_OK) != 0) *why += "/dev/fuse cannot be opened; ";
    if (!why->empty()) return false;
    std::filesystem::create_directories(folder_);
    std::ofstream(image_, std::ios::binary).close();
    std::filesystem::resize_file(image_, 8 << 20);
    int status = 0;
    runProgram({mkfs_, image_.string()}, &status);
    if (status != 0) *why = "mkfs.vfat failed";
    return status == 0;
  }
  // Mounts it: true once the folder is the mount's root; false and *why
  // when fusefat ended first (no FUSE mounts here).
  bool Mount(std::string* why) {
    struct stat outer {};
    ::stat(folder_.parent_path().c_str(), &outer);
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(fusefat_.c_str(), "fusefat", "-f", "-o", "rw+", image_.c_str(), folder_.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (;;) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        *why = "fusefat cannot mount a FAT image here";
        return false;
      }
      struct stat inner {};
      if (::stat(folder_.c_str(), &inner) == 0 && inner.st_dev != outer.st_dev) return true;
      ::usleep(1000);
    }
  }
  void Unmount() {
    if (pid_ < 0) return;
    int status = 0;
    runProgram({fusermount_, "-u", folder_.string()}, &status);
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  std::filesystem::path image_, folder_;
  std::string mkfs_, fusefat_, fusermount_;  // the programs, found by Make
  pid_t pid_ = -1;
};

}  // namespace runner::testing

#endif  // KLV_RUNNER_DELIVERY_TESTING_H
