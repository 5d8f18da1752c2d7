// The installed view lists and company preparation (commands.h): what
// init registers and what every company gets, read from the list files
// the host and each product install beside the plug-ins.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "commands.h"
#include "host/identify_resources.h"
#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/table.h"

namespace klvadmin {
namespace {

// True when every stored table of view `viewId` exists on `link`.
bool TablesExist(const Context& ctx, uint32_t viewId, host::LinkId link) {
  // A view that cannot be loaded counts as not having its tables, and the load's messages are
  // cleared.
  host::RvHandle rvh = 0;
  if (host::rvLoad(ctx.session, viewId, &rvh) != 0) {
    host::msgClear(ctx.session);
    return false;
  }
  uint16_t count = 0;
  // Table names come back as 8-byte, space-padded slots. For count 3 the buffer is 32 bytes and 24
  // are requested.
  bool all = host::rvIdentify(rvh, ctx.session, host::ID_TABLE_COUNT, nullptr, 0, &count) == 0;
  std::vector<char> names(count * 8u + 8u, ' ');
  // When the count query answers 0, `all` stays true, so a view with no stored tables counts as
  // prepared.
  if (all && count > 0)
    all = host::rvIdentify(rvh, ctx.session, host::ID_TABLE_NAMES, names.data(),
                           static_cast<int32_t>(count * 8), nullptr) == 0;
  // The names are already copied into `names`, so the handle is released before the tables are
  // probed.
  host::rvRelease(rvh);
  for (uint16_t t = 0; all && t < count; ++t) {
    host::TableSpec spec{};
    std::memcpy(spec.name, names.data() + t * 8, sizeof spec.name);
    host::TableInfo info{};
    // The loop stops at the first table the link cannot probe.
    all = host::tblProbe(link, &spec, &info) == 0;
  }
  return all;
}

}  // namespace

bool installedLists(const Context& ctx, const char* command, std::vector<host::ViewList>* lists) {
  std::string why;
  if (host::viewListsInstalled(lists, &why) == 0) return true;
  fail(ctx, command, why);
  return false;
}

// Keeps list and entry order, and keeps an ID that appears in more than one list.
std::vector<std::string> companyViews(const std::vector<host::ViewList>& lists) {
  std::vector<std::string> ids;
  for (const host::ViewList& l : lists)
    for (const host::ViewListEntry& e : l.entries)
      if (e.company) ids.push_back(e.viewId);
  return ids;
}

// Views whose tables all exist are skipped, so running it again creates only what is missing. It
// stops at the first failure, and views created before then stay committed.
host::Status prepareCompany(const Context& ctx, const std::vector<host::ViewList>& lists,
                            host::LinkId link, std::string* why) {
  for (const std::string& id : companyViews(lists)) {
    const uint32_t viewId = host::viewIdFromText(id.c_str());
    if (TablesExist(ctx, viewId, link)) continue;
    host::RvHandle rvh = 0;
    host::Status st = host::rvLoad(ctx.session, viewId, &rvh);
    // One transaction of the link around the create: the view's tables
    // and what its create writes into them appear together or not at all.
    int16_t level = 0;
    uint32_t trans = 0;
    // A transaction is begun only when the view loaded.
    if (st == 0) st = host::lnkBeginTrans(link, &level, &trans);
    if (st == 0) {
      st = host::viewCreate(rvh, ctx.session, link);
      if (host::isError(st)) {
        // On a create error the transaction is rolled back and the create's status is reported.
        // Otherwise the commit's status decides success.
        host::lnkRollbackTrans(link, &level, trans);
      } else {
        st = host::lnkCommitTrans(link, &level, trans);
      }
    }
    // The handle is released on both success and failure.
    if (rvh != 0) host::rvRelease(rvh);
    if (host::isError(st)) {
      *why = "creating the tables of " + id + " failed (status " + std::to_string(st) + ")";
      return st;
    }
  }
  return 0;
}

// Returns an empty list when the view lists cannot be read. Views that fail to load are skipped.
// Names are 10-byte, space-padded slots, trimmed and kept once each.
std::vector<std::string> grantableResources(const Context& ctx) {
  std::vector<std::string> names;
  std::vector<host::ViewList> lists;
  std::string why;
  if (host::viewListsInstalled(&lists, &why) != 0) return names;
  for (const host::ViewList& l : lists) {
    for (const host::ViewListEntry& e : l.entries) {
      host::RvHandle rvh = 0;
      if (host::rvLoad(ctx.session, host::viewIdFromText(e.viewId.c_str()), &rvh) != 0) continue;
      uint16_t count = 0;
      if (host::rvIdentify(rvh, ctx.session, host::ID_RESOURCES, nullptr, 0, &count) == 0 &&
          count > 0) {
        std::vector<char> buf(count * 10u, ' ');
        if (host::rvIdentify(rvh, ctx.session, host::ID_RESOURCES, buf.data(),
                             static_cast<int32_t>(buf.size()), nullptr) == 0) {
          for (uint16_t i = 0; i < count; ++i) {
            std::string name(buf.data() + i * 10, 10);
            while (!name.empty() && name.back() == ' ') name.pop_back();
            // A linear search keeps each resource name once, even when several views declare it.
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
          }
        }
      }
      host::rvRelease(rvh);
    }
  }
  // Clears whatever messages the skipped loads and queries left behind.
  host::msgClear(ctx.session);
  // Sorted, so the order does not depend on the order of the lists or their views.
  std::sort(names.begin(), names.end());
  return names;
}

// With no company views in the lists, the company counts as prepared.
bool companyPrepared(const Context& ctx, const std::vector<host::ViewList>& lists,
                     host::LinkId link) {
  for (const std::string& id : companyViews(lists))
    if (!TablesExist(ctx, host::viewIdFromText(id.c_str()), link)) return false;
  return true;
}

}  // namespace klvadmin
