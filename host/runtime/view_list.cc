// View lists and their registration (host/view_list.h).
#include "host/view_list.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/roto.h"
#include "host/runtime.h"

namespace host {
namespace {

// A view id is exactly six characters that viewIdFromText turns into a nonzero number.
bool ViewIdText(const std::string& t) { return t.size() == 6 && viewIdFromText(t.c_str()) != 0; }

// What to do with one entry, given what the registry holds.
enum class Action { kRegister, kUnchanged, kKept, kKeptQuietly };

// Chooses by what the registry holds. Nothing, or an in-process view, is replaced. The same module
// and base is left alone. A registration an earlier list made is replaced by this later list. Any
// other registration is kept by a list with keepOthers, while the host list keeps only an
// extension (old base set, own base empty) and replaces the rest.
Action Decide(const std::vector<ViewList>& lists, size_t list, const ViewListEntry& e, Status found,
              const ViewRegistration& old) {
  if (found != 0 || old.inProcess) return Action::kRegister;
  // An empty base counts as 0, the value compared against old.baseViewId.
  const uint32_t base = e.baseViewId.empty() ? 0 : viewIdFromText(e.baseViewId.c_str());
  if (old.module == e.module && old.baseViewId == base) return Action::kUnchanged;
  // The stand-in an earlier list registered for this view.
  for (size_t i = 0; i < list; ++i) {
    for (const ViewListEntry& x : lists[i].entries) {
      const uint32_t xb = x.baseViewId.empty() ? 0 : viewIdFromText(x.baseViewId.c_str());
      if (x.viewId == e.viewId && x.module == old.module && xb == old.baseViewId)
        return Action::kRegister;
    }
  }
  if (lists[list].keepOthers) return Action::kKept;
  // A list that restores its registrations still leaves an extension that
  // took the view over.
  if (old.baseViewId != 0 && base == 0) return Action::kKeptQuietly;
  return Action::kRegister;
}

// The entry a later list has for the same view, which takes this one's place.
bool Overridden(const std::vector<ViewList>& lists, size_t list, const ViewListEntry& e) {
  // Only later lists count: when lists a.views and b.views both name a view, b's entry is the one
  // registered.
  for (size_t i = list + 1; i < lists.size(); ++i)
    for (const ViewListEntry& x : lists[i].entries)
      if (x.viewId == e.viewId) return true;
  return false;
}

}  // namespace

Status viewListRead(const std::string& path, ViewList* out, std::string* why) {
  *out = ViewList{};
  out->name = std::filesystem::path(path).filename().string();
  // Every list but the host list keeps registrations it does not own (see Decide).
  out->keepOthers = out->name != kHostViewList;
  std::ifstream in(path);
  if (!in) {
    if (why != nullptr) *why = "cannot read the view list " + path;
    return HOST_IO_ERROR;
  }
  std::string line;
  // Any '#' starts a comment running to the end of the line, and blank lines are skipped. The
  // first bad line ends the read with path and line number in *why, leaving the entries read so
  // far in *out.
  for (int lineNo = 1; std::getline(in, line); ++lineNo) {
    const size_t hash = line.find('#');
    if (hash != std::string::npos) line.resize(hash);
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    if (w.empty()) continue;
    ViewListEntry e;
    bool ok = w.size() >= 2 && ViewIdText(w[0]) && rvModuleNameValid(w[1]);
    if (ok) {
      e.viewId = w[0];
      e.module = w[1];
    }
    // Options may come in any order and may repeat; a later base= replaces an earlier one.
    for (size_t i = 2; ok && i < w.size(); ++i) {
      if (w[i] == "company") {
        e.company = true;
      } else if (w[i].rfind("base=", 0) == 0 && ViewIdText(w[i].substr(5))) {
        e.baseViewId = w[i].substr(5);
      } else {
        ok = false;
      }
    }
    if (!ok) {
      if (why != nullptr)
        *why = path + ":" + std::to_string(lineNo) +
               ": expected VIEWID MODULE [base=VIEWID] [company]";
      return HOST_BAD_ARGUMENT;
    }
    out->entries.push_back(std::move(e));
  }
  return 0;
}

// A directory that cannot be listed sets ec and yields no names. The host list is always read
// first and the rest follow in sorted name order, so later names win (Overridden). The first
// unreadable or malformed list stops the scan, with the lists before it in *out; a missing host
// list fails with HOST_IO_ERROR.
Status viewListsInstalled(std::vector<ViewList>* out, std::string* why, const std::string& dir) {
  out->clear();
  const std::filesystem::path folder = dir.empty() ? rvPluginDir() : dir;
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& f : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = f.path().filename().string();
    if (f.path().extension() == ".views" && name != kHostViewList) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  names.insert(names.begin(), kHostViewList);
  for (const std::string& name : names) {
    ViewList list;
    const Status st = viewListRead((folder / name).string(), &list, why);
    if (st != 0) return st;
    out->push_back(std::move(list));
  }
  return 0;
}

Status viewListsRegister(SessionId s, const std::vector<ViewList>& lists,
                         std::vector<ViewListReport>* reports, std::string* failedView) {
  if (reports != nullptr) reports->assign(lists.size(), ViewListReport{});
  for (size_t i = 0; i < lists.size(); ++i) {
    for (const ViewListEntry& e : lists[i].entries) {
      // A view a later list serves otherwise is that list's to register.
      if (Overridden(lists, i, e)) continue;
      const uint32_t id = viewIdFromText(e.viewId.c_str());
      ViewRegistration old;
      // Any lookup error other than an unknown view stops the run, and registrations already made
      // stay.
      Status found = rvLookup(id, &old);
      if (found != 0 && found != HOST_VIEW_UNKNOWN) {
        if (failedView != nullptr) *failedView = e.viewId;
        return found;
      }
      // Reports are indexed like lists, so each entry is filed under its own list.
      ViewListReport* r = reports != nullptr ? &(*reports)[i] : nullptr;
      switch (Decide(lists, i, e, found, old)) {
        case Action::kUnchanged:
          if (r != nullptr) r->unchanged.push_back(e.viewId);
          continue;
        case Action::kKept:
          if (r != nullptr) r->kept.push_back(e.viewId + " (" + old.module + ")");
          continue;
        case Action::kKeptQuietly: continue;
        case Action::kRegister: break;
      }
      const uint32_t base = e.baseViewId.empty() ? 0 : viewIdFromText(e.baseViewId.c_str());
      const Status st = rvRegister(s, id, e.module, base);
      if (st != 0) {
        if (failedView != nullptr) *failedView = e.viewId;
        return st;
      }
      if (r != nullptr) r->added.push_back(e.viewId);
    }
  }
  return 0;
}

// True when no effective entry would be registered now, that is, when viewListsRegister would
// change nothing. A lookup error counts as not registered.
bool viewListsRegistered(const std::vector<ViewList>& lists) {
  for (size_t i = 0; i < lists.size(); ++i) {
    for (const ViewListEntry& e : lists[i].entries) {
      if (Overridden(lists, i, e)) continue;
      ViewRegistration old;
      const Status found = rvLookup(viewIdFromText(e.viewId.c_str()), &old);
      if (found != 0 && found != HOST_VIEW_UNKNOWN) return false;
      if (Decide(lists, i, e, found, old) == Action::kRegister) return false;
    }
  }
  return true;
}

}  // namespace host
