// View lists: which module serves which view, as data installed beside the
// plug-ins, and the one loop that registers them.
//
// Every deliverable installs one list file in the plug-in directory: the
// host its own views (host.views), a product the views it brings (the KLV
// product: qx.views). The admin tool registers every installed list; it
// knows no view of its own.
//
// File format: one view a line; '#' starts a comment; words are separated
// by blanks:
//   VIEWID MODULE [base=VIEWID] [company]
//     VIEWID    two letters and four digits
//     MODULE    the module file, a plain name in the plug-in directory
//     base=     for an extension: the view it extends
//     company   the view's tables are made in every company as the company
//               is prepared (create by view ID), e.g. the account view
//               whose extension keeps a table of its own
// A later list may name a view an earlier one names: its entry takes the
// earlier one's place (a product's extension over a host view).
#ifndef HOST_VIEW_LIST_H
#define HOST_VIEW_LIST_H

#include <string>
#include <vector>

#include "host/session.h"
#include "host/status.h"

namespace host {

// The host's own list, always read first.
inline constexpr char kHostViewList[] = "host.views";

struct ViewListEntry {
  std::string viewId;      // "GL0110"
  std::string module;      // "libqxamf.so"
  std::string baseViewId;  // "GL0001" for an extension, else ""
  bool company = false;    // made in every company as it is prepared
};

struct ViewList {
  std::string name;  // the file name, e.g. "qx.views"
  std::vector<ViewListEntry> entries;
  // What becomes of a view registered already with another module:
  // true: kept (an administrator's choice, reported); false: the list's
  // registration is restored, unless an extension took the view over.
  bool keepOthers = true;
};

// Reads the list file `path` into *out (name = the file's name; keepOthers
// is true except for the host's own list). 0; HOST_IO_ERROR when the file
// cannot be read; HOST_BAD_ARGUMENT for a malformed line. *why (may be
// nullptr) names the file and line.
Status viewListRead(const std::string& path, ViewList* out, std::string* why);

// The lists installed in directory `dir` (the plug-in directory when ""):
// host.views first, then every other *.views in name order. 0, or the
// first failing viewListRead status (HOST_IO_ERROR also when host.views is
// missing).
Status viewListsInstalled(std::vector<ViewList>* out, std::string* why,
                          const std::string& dir = "");

// What registering one list did (view IDs).
struct ViewListReport {
  std::vector<std::string> added;      // registered by this call
  std::vector<std::string> unchanged;  // registered already as the list has it
  std::vector<std::string> kept;       // registered otherwise and kept: "QX0110 (libmine.so)"
};

// Registers every entry of `lists`, in order, in the attached registry of
// session `s`. For each entry:
//   - not in the registry (or known only in process): registered;
//   - registered as the entry has it: unchanged;
//   - registered as an earlier list names it (the stand-in a later list
//     replaces): registered anew;
//   - registered otherwise: kept when the list keeps others, or when an
//     extension took the view over; else the entry is registered again.
// `reports` receives one report per list (same order). Running it twice
// changes nothing the second time. 0, or the first failing rvLookup or
// rvRegister status (a message is posted to `s`); views registered before
// stay registered and *failedView (may be nullptr) names the view.
Status viewListsRegister(SessionId s, const std::vector<ViewList>& lists,
                         std::vector<ViewListReport>* reports, std::string* failedView);

// True when every entry of `lists` is registered as the lists want it (or
// kept as viewListsRegister would keep it).
bool viewListsRegistered(const std::vector<ViewList>& lists);

}  // namespace host

#endif  // HOST_VIEW_LIST_H
