// Files the programs write beside their databases: the user's words for a
// write the device refused.
#ifndef HOST_FILES_H
#define HOST_FILES_H

#include <string>

namespace host {

// The failure of writing file `name` with errno `err`, in the user's
// words: "no space left on the device of NAME", "NAME would pass the file
// size limit of this process", "the disk quota for NAME is used up",
// "NAME lies on a read-only file system", else "cannot write NAME: " and
// the system's text.
std::string fileWriteFailure(int err, const std::string& name);

}  // namespace host

#endif  // HOST_FILES_H
