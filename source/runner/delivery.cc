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
      case fs::file_type::not_found:
      case fs::file_type::regular:
      case fs::file_type::symlink:  // the link is replaced, never written through
        continue;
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

bool deliverToFolder(const std::vector<StagedFile>& files, const fs::path& folder, std::string* why,
                     RenameFile renameFile) {
  if (renameFile == nullptr) {
    renameFile = [](const fs::path& from, const fs::path& to, std::error_code* ec) {
      fs::rename(from, to, *ec);
      return !*ec;
    };
  }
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
  // Then each under its name, in one rename each. A file it replaces is
  // kept aside first (a second link to it), so that a failure part-way can
  // put every replaced file back and take every new one away: the folder
  // holds the whole new set or its old files.
  std::vector<fs::path> kept(files.size());  // the old file's second name, if any
  size_t moved = 0;
  auto undo = [&]() {
    std::error_code ignored;
    for (size_t i = 0; i < moved; ++i) {
      const fs::path final = folder / files[i].name;
      if (!kept[i].empty()) {
        fs::rename(kept[i], final, ignored);
      } else {
        fs::remove(final, ignored);
      }
    }
    for (size_t i = moved; i < files.size(); ++i)
      if (!kept[i].empty()) fs::remove(kept[i], ignored);
    dropTemps(moved);
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const fs::path final = folder / files[i].name;
    if (fs::symlink_status(final, ec).type() != fs::file_type::not_found) {
      fs::path aside = Reserve(folder, files[i].name, why);
      if (aside.empty() || ::unlink(aside.c_str()) != 0 ||
          ::link(final.c_str(), aside.c_str()) != 0) {
        if (!aside.empty())
          *why = "cannot keep " + final.string() + " aside: " + std::strerror(errno);
        undo();
        return false;
      }
      kept[i] = aside;
    }
    if (!renameFile(temps[i], final, &ec)) {
      *why = "cannot write " + final.string() + ": " + ec.message() +
             "; the folder keeps its earlier files";
      undo();
      return false;
    }
    ++moved;
  }
  std::error_code ignored;
  for (const fs::path& aside : kept)
    if (!aside.empty()) fs::remove(aside, ignored);
  return true;
}

}  // namespace runner
