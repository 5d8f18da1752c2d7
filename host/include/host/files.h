// Files the programs write beside their databases: the user's words for a
// write the device refused, and the rule that keeps a file the user names
// (a printed report, the trace) off the installation's own files.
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

// Why a file the user names for output may not be written.
enum class OutputRefusal {
  kNone,          // it may be written (a missing file included)
  kFolder,        // the name ends in '/' or names a folder
  kNotRegular,    // an existing file that is not a regular file: a device, a FIFO
  kInDataFolder,  // the file lies in the data folder or below it
  kUnresolved,    // its links or folders cannot be resolved
};

// Whether `path` may be written as a file the user asked for (a printed
// report, the trace), the installation's data folder being `dataDir` (""
// when none is known). A link is followed: a link to a folder, to a file
// that is not a regular file or into the data folder is refused as they
// are. *detail is the data folder with its links resolved (kInDataFolder)
// or the system's text (kUnresolved), else "". Whether the file's folder
// exists is for the caller to find. Reads only.
OutputRefusal refusedOutputFile(const std::string& path, const std::string& dataDir,
                                std::string* detail);

// Whether `path`, a file or a folder (missing or not), is the data folder
// `dataDir` or lies in it, links resolved (a link anywhere on the way into
// the data folder included): kInDataFolder with *detail the data folder
// resolved, kUnresolved with *detail the system's text, else kNone (also
// when `dataDir` is ""). The rule of refusedOutputFile, for the folders a
// program delivers into. Reads only.
OutputRefusal refusedInDataFolder(const std::string& path, const std::string& dataDir,
                                  std::string* detail);

}  // namespace host

#endif  // HOST_FILES_H
