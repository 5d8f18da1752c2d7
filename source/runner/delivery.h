// Delivery into a folder, whole or not at all (delivery.cc), with its
// journal (delivery_journal.h) and the recovery of what a runklv that ended
// left half-way (delivery_recovery.h): the mode of a delivered file, the
// delivery itself, the check of its targets and the destination folder of a
// set made ready before its first report.
#ifndef KLV_RUNNER_DELIVERY_H
#define KLV_RUNNER_DELIVERY_H

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace runner {

// The mode a delivered file gets: 0666 less the umask runklv was started
// with (the run's own files are private whatever it is). 0600 until
// setDeliveredUmask is called.
unsigned deliveredMode();
void setDeliveredUmask(unsigned umask);

// One file to deliver: where it lies now and the name it gets.
struct StagedFile {
  std::filesystem::path from;
  std::string name;  // a plain file name (plainFileName)
};

// The moves of a delivery: a file going under its waiting name in the
// folder (before the point of no return), a file taking its place (after).
enum class DeliveryStep { kStage, kPlace };
// Called before each move from `from` to `to`: true lets it go on; false
// fails it with *ec. Tests give one that fails, stops or kills part-way.
using DeliveryHook = bool (*)(DeliveryStep step, const std::filesystem::path& from,
                              const std::filesystem::path& to, std::error_code* ec);

// Moves `files` into `folder` (absolute, made with mode 0700 when missing)
// whole or not at all: every target name is checked first (checkTargets:
// anything delivery does not replace in the way refuses the whole set),
// then, under a journal in the folder that its lock marks as this
// runklv's, each file goes under a waiting name in the folder (a rename,
// or a copy through the checked file stream when the two folders lie on
// different file systems) with deliveredMode(). A stop signal
// (interrupted()) up to here takes the delivery back. The journal's commit
// on the device is the point of no return: then each file takes its place
// by an exchange of names with the file it replaces (a rename where there
// is none), which works wherever a rename over it would; where the file
// system has no exchange the old file goes aside under the journal's name
// first. The old files go at the end. Only a regular file or a link is
// replaced: anything else found at a target when the targets are checked
// again just before the commit stops the delivery there, and a folder made
// at a target's name after that is put back at once and fails it. A
// `folder` that is the data folder `dataDir` or lies in it (links resolved)
// is refused first and again just before the commit. A failure part-way
// puts the old files back and takes the new ones away; a runklv killed
// part-way leaves the journal for the next one (recoverFolder). On failure
// the folder is as it was. True, or false and *why.
bool deliverToFolder(const std::vector<StagedFile>& files, const std::filesystem::path& folder,
                     std::string* why, DeliveryHook hook = nullptr,
                     const std::string& dataDir = "");

// Finishes what runklvs that have ended (their journal's lock can be
// taken) left half-way in `folder` (delivery_recovery.h): before the point
// of no return their waiting files are removed; after it the set is
// finished, or taken back where a file cannot take its place, so that the
// folder holds the old set or the new one. A target the user changed since
// is kept. It acts only on journals, waiting files and targets of this
// process's user (another user may plant files in a folder with the sticky
// bit): anything else is left alone. The lock files this user's runklvs
// left when they were killed while making one are removed
// (host::removeEndedLockFiles). One line each in *lines, naming the file.
// True; false and *why the one line saying what stops a delivery that can
// be neither finished nor taken back (its journal stays).
bool recoverFolder(const std::filesystem::path& folder, std::vector<std::string>* lines,
                   std::string* why = nullptr);

// What stands at `folder`/`name` that delivery does not replace, in the
// words a refusal names it with ("a folder of that name is in the way",
// "it is a link to /etc/hosts, which does not lie in FOLDER"): anything
// but a regular file or a link that leads to a regular file in `folder`.
// "" when nothing is there, or what is there may be replaced.
std::string targetInTheWay(const std::filesystem::path& folder, const std::string& name);

// True when no target `folder`/NAME of `names` is in the way of a file:
// each is missing, or a regular file or a link to one in `folder`
// (targetInTheWay) that delivery may replace (in a folder with the sticky
// bit only its owner, the folder's owner or root may). Else false and
// *why naming the file (and its owner, or where its link leads).
bool checkTargets(const std::filesystem::path& folder, const std::vector<std::string>& names,
                  std::string* why);

// The destination folder of a set, made ready before its first report:
// refused when it is the data folder `dataDir` or lies in it (links
// resolved), the folders missing on its way made (mode 0700 under the run's umask),
// what runklvs that ended left half-way in it finished (recoverFolder, its
// lines in recovered(); one that can be neither finished nor taken back
// refuses the folder), proved writable with a probe file that is removed
// again, and every target name checked (checkTargets). The folders it made are removed
// again when the object goes, unless keep() was called after a delivery
// (a folder that holds anything stays).
class DestinationFolder {
 public:
  DestinationFolder() = default;
  ~DestinationFolder();
  DestinationFolder(const DestinationFolder&) = delete;
  DestinationFolder& operator=(const DestinationFolder&) = delete;
  // True, or false and *why.
  bool prepare(const std::filesystem::path& folder, const std::vector<std::string>& names,
               std::string* why, const std::string& dataDir = "");
  void keep() { made_.clear(); }
  const std::vector<std::string>& recovered() const { return recovered_; }

 private:
  std::vector<std::filesystem::path> made_;  // outermost first
  std::vector<std::string> recovered_;
};

// True when `path`, resolved, lies directly in `folder`, resolved.
bool insideFolder(const std::filesystem::path& path, const std::filesystem::path& folder);

}  // namespace runner

#endif  // KLV_RUNNER_DELIVERY_H
