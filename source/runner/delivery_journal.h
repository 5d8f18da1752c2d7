// The journal of a delivery into a folder (deliverToFolder in runner.h),
// and the moves that put one file in its place and take it back. What a
// runklv that ended left of one is recovered by delivery_recovery.h.
//
// A delivery keeps a journal in the destination folder, ".klv-delivery-"
// and six characters, locked by its runklv (host/owner_lock.h) while the
// delivery runs. It lists the set's names in order, one "file NAME" line
// each; the i-th file (from 1) waits under the journal's name and ".i".
// Once every file waits in the folder, the line
//     commit content SIZE:SUM SIZE:SUM ...
// goes to the device: the point of no return. It holds each waiting file's
// size and BLAKE2b-256 sum (hexadecimal), which tell the new file from the
// old one wherever either lies, across a crash and a new mount alike: FAT,
// shares and sticks keep no inode numbers across a mount, so they identify
// nothing. Then each file takes its place: by an exchange of names with the
// file it replaces (the old one then waits under ".i"), or, on a file system
// that has no exchange of names (it answers EINVAL), by moving the old file
// aside under ".i.old" first and the new file in after; a rename where no
// file is replaced. The old files and the journal go last; only the files
// the delivery itself moved aside go with them.
//
// A failure while the files take their places (not a kill) takes the
// placed files back, and once the earlier files are all in their places
// again the line "taken back" goes to the device: from there the journal
// counts as not committed. When a file cannot be taken back the journal
// stays committed, and the next runklv finishes the new set.
//
// Only a regular file or a link is ever replaced: where an exchange or the
// move aside brings up anything else (a folder made at the target's name
// since the targets were checked), it is put back at once and the
// placement fails with an error of inTheWayCategory().
//
// Journals written before the sums were kept have "commit INODE ..." with
// the waiting files' inode numbers in place of "content" and the marks.
#ifndef KLV_RUNNER_DELIVERY_JOURNAL_H
#define KLV_RUNNER_DELIVERY_JOURNAL_H

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace runner {

inline constexpr char kJournalPrefix[] = ".klv-delivery-";
// The word after "commit" that says the marks are content marks.
inline constexpr char kCommitSums[] = "content";
// The line that says the files of a failed placement are all back.
inline constexpr char kTakenBack[] = "taken back";

// What identifies a file across a new mount: "SIZE:SUM", its size and
// BLAKE2b-256 sum in hexadecimal; empty when it is no regular file that
// can be read (a link is not followed).
std::string contentMark(const std::filesystem::path& path);

// True when anything is at `path`: a file, a folder, or a link, even one
// that leads nowhere (it is not followed).
bool pathTaken(const std::filesystem::path& path);

// A user's name as messages give it: "user NAME", or "user UID" when the
// system knows none.
std::string userName(uid_t uid);

// What was found in the way where a file was to be replaced; the message
// names it ("a folder of that name is in the way").
enum class InTheWay { kFolder = 1, kNotAFile };
const std::error_category& inTheWayCategory();

// Where the i-th file (from 0) of `journal` waits, and where its old file
// lies aside while the new one takes its place without an exchange.
std::filesystem::path waitingName(const std::filesystem::path& journal, size_t i);
std::filesystem::path asideName(const std::filesystem::path& journal, size_t i);

// Appends `text` to the journal `fd` and puts it on the device. False with
// errno on failure.
bool appendJournal(int fd, const std::string& text);

// The commit line (with its newline) for the `count` files waiting under
// `journal`, each read back from the folder for its sum. True, or false
// and *why naming the file that cannot be read.
bool commitLine(const std::filesystem::path& journal, size_t count, std::string* line,
                std::string* why);

// Syncs `folder`, so that the renames in it reach the device. True, or
// false and *why in the user's words when the device refused it ("the
// device of FOLDER reports an input/output error", "no space left on the
// device of FOLDER"): then the names are not known to be on the device. A
// file system that keeps nothing to sync for a folder (EINVAL) and a
// folder this user may write in but not read, which cannot be opened to
// be synced, count as synced: their names reach the device as the file
// system writes them.
bool syncFolder(const std::filesystem::path& folder, std::string* why);

// Where a placement left one file of the set.
enum class Placed {
  kWaiting,     // nothing moved
  kNew,         // no file was replaced: the new one was renamed in
  kExchanged,   // the old file waits under the waiting name
  kAside,       // the old file lies under the aside name
  kMovedAside,  // the old file lies aside, the new one still waits (failed)
};

// Puts `waiting` in the place of `final`, with the old file (if any) under
// `waiting` (an exchange) or `aside` (no exchange on this file system).
// True and *how; false, *ec and *how the state it left (kWaiting, or
// kMovedAside when neither the new file went in nor the old one came back).
// What it would replace must be a regular file or a link; anything else is
// put back and fails it (kWaiting, *ec of inTheWayCategory()). A file
// already at `aside` (put there by anyone) is never replaced: a placement
// that would move the old file aside fails then (EEXIST).
bool placeFile(const std::filesystem::path& waiting, const std::filesystem::path& final,
               const std::filesystem::path& aside, Placed* how, std::error_code* ec);

// Undoes what placeFile left as `how`: the old file back under `final`,
// the new one under `waiting` (nothing for kWaiting). True, or false and
// *ec.
bool takeBack(const std::filesystem::path& waiting, const std::filesystem::path& final,
              const std::filesystem::path& aside, Placed how, std::error_code* ec);

// Takes back every file of the set that a placement moved (how[i] for the
// target finals[i]) and, once the old files are all in their places again,
// puts the line "taken back" on the journal `fd`. True; false and *why
// naming the file that could not be taken back (the journal then stays
// committed).
bool takeBackSet(const std::filesystem::path& journal, int fd,
                 const std::vector<std::filesystem::path>& finals, const std::vector<Placed>& how,
                 std::string* why);

// The sync of a folder (syncFolder): ::fsync of the folder's descriptor,
// answering 0 or -1 with errno. Tests put in one that fails; nullptr puts
// back the system's.
using SyncFunction = int (*)(int fd);
void setDeliverySync(SyncFunction sync);

// The renames placeFile, takeBack and the recovery make: a renameat2 with
// `flags` 0 or RENAME_EXCHANGE, answering 0 or -1 with errno. Tests put in
// one that acts as a file system without the exchange, or that fails the
// n-th rename; nullptr puts back the system's.
using RenameFunction = int (*)(const char* from, const char* to, unsigned flags);
void setDeliveryRename(RenameFunction rename);
int deliveryRename(const std::filesystem::path& from, const std::filesystem::path& to,
                   unsigned flags);

}  // namespace runner

#endif  // KLV_RUNNER_DELIVERY_JOURNAL_H
