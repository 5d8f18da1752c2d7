// The private run folder of a report set, and delivery of the set's files
// into their destination folder whole or not at all.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <system_error>

#include "runner.h"

namespace runner {
namespace fs = std::filesystem;

RunFolder::~RunFolder() {
  if (path_.empty()) return;
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

bool RunFolder::make(std::string* why) {
  std::error_code ec;
  fs::path base = fs::temp_directory_path(ec);
  if (ec) base = "/tmp";
  std::string pattern = (base / "klv-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) {
    *why = "cannot make a private folder in " + base.string() + ": " + std::strerror(errno);
    return false;
  }
  path_ = pattern;
  return true;
}

bool insideFolder(const fs::path& path, const fs::path& folder) {
  std::error_code ec1, ec2;
  const fs::path p = fs::weakly_canonical(path, ec1);
  const fs::path f = fs::weakly_canonical(folder, ec2);
  if (ec1 || ec2) return false;
  return p.parent_path() == f && p.filename() != "." && p.filename() != "..";
}

namespace {

// Reserves a temporary name in `folder` for `name`. Empty on failure.
fs::path Reserve(const fs::path& folder, const std::string& name, std::string* why) {
  std::string temp = (folder / ("." + name + ".XXXXXX")).string();
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) {
    *why = "cannot write into " + folder.string() + ": " + std::strerror(errno);
    return fs::path();
  }
  ::close(fd);
  return temp;
}

// Puts `from` at `temp` (which exists, empty): a rename, or a copy when the
// two lie on different file systems.
bool Place(const fs::path& from, const fs::path& temp, std::string* why) {
  std::error_code ec;
  fs::rename(from, temp, ec);
  if (!ec) return true;
  if (ec != std::errc::cross_device_link) {
    *why =
        "cannot move " + from.string() + " to " + temp.parent_path().string() + ": " + ec.message();
    return false;
  }
  fs::copy_file(from, temp, fs::copy_options::overwrite_existing, ec);
  if (ec) {
    *why =
        "cannot copy " + from.string() + " to " + temp.parent_path().string() + ": " + ec.message();
    return false;
  }
  return true;
}

}  // namespace

bool deliverToFolder(const std::vector<StagedFile>& files, const fs::path& folder,
                     std::string* why) {
  if (!folder.is_absolute()) {
    *why = "destination folder \"" + folder.string() + "\" is not absolute";
    return false;
  }
  std::set<std::string> names;
  for (const StagedFile& f : files) {
    if (!plainFileName(f.name, why)) return false;
    if (!names.insert(f.name).second) {
      *why = "two files of the set are both named " + f.name;
      return false;
    }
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
  // First every file under a temporary name in the folder; nothing the
  // folder held is touched yet.
  std::vector<fs::path> temps;
  auto dropTemps = [&](size_t from) {
    std::error_code ignored;
    for (size_t i = from; i < temps.size(); ++i) fs::remove(temps[i], ignored);
  };
  for (const StagedFile& f : files) {
    const fs::path final = folder / f.name;
    if (!insideFolder(final, folder)) {
      dropTemps(0);
      *why = "file " + f.name + " would not lie in " + folder.string();
      return false;
    }
    fs::path temp = Reserve(folder, f.name, why);
    if (temp.empty()) {
      dropTemps(0);
      return false;
    }
    temps.push_back(temp);
    if (!Place(f.from, temp, why)) {
      dropTemps(0);
      return false;
    }
  }
  // Then each under its name, in one rename each.
  for (size_t i = 0; i < files.size(); ++i) {
    fs::rename(temps[i], folder / files[i].name, ec);
    if (ec) {
      dropTemps(i);
      *why = "cannot write " + (folder / files[i].name).string() + ": " + ec.message();
      return false;
    }
  }
  return true;
}

}  // namespace runner
