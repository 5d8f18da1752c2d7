// The user's words for a refused write (host/files.h).
#include "host/files.h"

#include <cerrno>
#include <cstring>

namespace host {

std::string fileWriteFailure(int err, const std::string& name) {
  switch (err) {
    case ENOSPC: return "no space left on the device of " + name;
    case EFBIG: return name + " would pass the file size limit of this process";
    case EDQUOT: return "the disk quota for " + name + " is used up";
    case EROFS: return name + " lies on a read-only file system";
    default: return "cannot write " + name + ": " + std::strerror(err);
  }
}

}  // namespace host
