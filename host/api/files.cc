// The user's words for a refused write, and the files a user may not name
// for output (host/files.h).
#include "host/files.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace host {
namespace {

namespace fs = std::filesystem;

// True when `path` is `folder` or lies under it (both absolute, without
// links, "." or "..").
bool Inside(const fs::path& path, const fs::path& folder) {
  // Compares whole path components in step, so "/a/bc" is not inside "/a/b"; `path` may run past
  // the folder's last component, and a path equal to the folder counts as inside.
  auto p = path.begin();
  for (auto f = folder.begin(); f != folder.end(); ++f, ++p) {
    if (f->empty()) continue;  // a trailing separator
    if (p == path.end() || *p != *f) return false;
  }
  return true;
}

}  // namespace

// Names four write errors in the user's words and gives any other code the C library's text for
// it; `name` is inserted as given.
std::string fileWriteFailure(int err, const std::string& name) {
  switch (err) {
    case ENOSPC: return "no space left on the device of " + name;
    case EFBIG: return name + " would pass the file size limit of this process";
    case EDQUOT: return "the disk quota for " + name + " is used up";
    case EROFS: return name + " lies on a read-only file system";
    default: return "cannot write " + name + ": " + std::strerror(err);
  }
}

OutputRefusal refusedOutputFile(const std::string& path, const std::string& dataDir,
                                std::string* detail) {
  // Clearing first means every return other than kUnresolved and kInDataFolder leaves `detail`
  // empty.
  detail->clear();
  std::error_code ec;
  // `ec` takes any query error, so a path that does not exist is not a directory and goes on to
  // the next checks.
  if (path.empty() || path.back() == '/' || fs::is_directory(path, ec))
    return OutputRefusal::kFolder;
  const fs::file_status status = fs::status(path, ec);
  // A missing path has status not_found, so it passes here and is judged only by where it would
  // lie.
  if (fs::exists(status) && !fs::is_regular_file(status)) return OutputRefusal::kNotRegular;
  return refusedInDataFolder(path, dataDir, detail);
}

OutputRefusal refusedInDataFolder(const std::string& path, const std::string& dataDir,
                                  std::string* detail) {
  detail->clear();
  // An empty data folder turns the check off.
  if (dataDir.empty()) return OutputRefusal::kNone;
  std::error_code ec;
  // Both sides are made absolute and resolved before comparing, which gives `Inside` the form it
  // needs; a target that cannot be resolved is refused, with the reason in `detail`.
  const fs::path target = fs::weakly_canonical(fs::absolute(path, ec), ec);
  if (ec) {
    *detail = ec.message();
    return OutputRefusal::kUnresolved;
  }
  const fs::path data = fs::weakly_canonical(fs::absolute(dataDir, ec), ec);
  // A data folder that cannot be resolved refuses nothing.
  if (!ec && Inside(target, data)) {
    *detail = data.string();
    return OutputRefusal::kInDataFolder;
  }
  return OutputRefusal::kNone;
}

}  // namespace host
