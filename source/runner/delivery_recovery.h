// The recovery of a delivery that a runklv which ended left half-way in
// its folder (recoverFolder in runner.h), one journal (delivery_journal.h)
// at a time. The folder then holds the whole old set or the whole new one.
//
// Before the point of no return (no whole commit line, or "taken back")
// the waiting files go, and the folder keeps its old set. After it, every
// file of the set is first found where it stands, before anything moves:
//   - in its place: the target is the new file the commit recorded (its
//     old one, if any, waits under ".i" or lies aside under ".i.old");
//   - waiting: the new file waits under ".i", the target holds the old
//     file or none (where there is no exchange of names, the old one may
//     lie aside already);
//   - the user's: the target is neither the new file nor the old one that
//     lies aside, so the user put it there since; or it is something that
//     delivery does not replace (a folder, a link that leads out of the
//     folder). It is kept as it is, said in one line, and the delivery's
//     own files for it go;
//   - blocked: the new file cannot take its place, because the waiting
//     file or the target is another user's, or the new file is gone.
// Then the whole set goes one way: finished when no file is blocked (the
// new files into their places first, the old ones removed after), else
// taken back (each new file in place gives way to its old one, or goes
// where there was none, and the waiting files go), so that the folder
// never keeps a mix of old and new files. Where neither can be done (an
// old file that would come back is another user's; a journal of the
// earlier form whose inode numbers tell nothing after a new mount) nothing
// is touched: the journal stays, and one line says what stops it.
//
// Recovery acts only on what this process's user owns: a journal, a
// waiting file, an old file aside or a target of another user's (who may
// plant them in a shared folder with the sticky bit) is left alone and
// named in one line. It holds the journal's lock while it works, so that
// two runklvs never recover one delivery at once.
#ifndef KLV_RUNNER_DELIVERY_RECOVERY_H
#define KLV_RUNNER_DELIVERY_RECOVERY_H

#include <filesystem>
#include <string>
#include <vector>

namespace runner {

// Recovers the delivery `journal` in `folder` that a runklv which ended
// left (its lock found free), as above. One line each in *lines for every
// file acted on or left alone, naming it. True when the journal is done
// with: removed, or another user's and left alone, or taken by another
// process meanwhile. False and *stuck the one line saying what stops the
// recovery, when the journal stays (neither way can be gone, or a move
// failed part-way: the next runklv tries again).
bool recoverJournal(const std::filesystem::path& folder, const std::filesystem::path& journal,
                    std::vector<std::string>* lines, std::string* stuck);

}  // namespace runner

#endif  // KLV_RUNNER_DELIVERY_RECOVERY_H
