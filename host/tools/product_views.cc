// The product's views and their registration (product_views.h).
#include "product_views.h"

#include <cstring>

#include "host/link.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "host/table.h"
#include "qxamf/amf_sync.h"

namespace klvadmin {

const std::vector<ProductView>& productViews() {
  static const std::vector<ProductView> list = {
      {"QX0001", "libqxopt.so", nullptr, nullptr},   // options
      {"QX0010", "libqxcoyh.so", nullptr, nullptr},  // company group headers
      {"QX0011", "libqxcoyd.so", nullptr, nullptr},  // company group members
      {"QX0020", "libqxrpgh.so", nullptr, nullptr},  // report groups
      {"QX0021", "libqxrpgd.so", nullptr, nullptr},  // report group specifications
      {"QX0030", "libqxmsg.so", nullptr, nullptr},   // e-mail messages
      {"QX0035", "libqxrecp.so", nullptr, nullptr},  // e-mail recipients
      {"QX0040", "libqxrech.so", nullptr, nullptr},  // e-mail recipient groups
      {"QX0041", "libqxrecd.so", nullptr, nullptr},  // e-mail recipient group members
      {"QX0110", "libqxrowh.so", nullptr, nullptr},  // row set headers
      {"QX0111", "libqxrowd.so", nullptr, nullptr},  // row set lines
      {"QX0120", "libqxcolh.so", nullptr, nullptr},  // column set headers
      {"QX0121", "libqxcold.so", nullptr, nullptr},  // column set lines
      {"QX0130", "libqxdata.so", nullptr, nullptr},  // data definitions
      {"QX0190", "libqxrept.so", nullptr, nullptr},  // report specifications
      {"QX0310", "libqxamf.so", nullptr, nullptr},   // the account extension itself
      // The account view with the group category: the extension over the
      // host's account view.
      {"GL0110", "libqxamf.so", "GL0001", "libgl0001.so"},
  };
  return list;
}

host::Status registerProductViews(host::SessionId s, ProductRegistration* out,
                                  std::string* failedView) {
  for (const ProductView& p : productViews()) {
    const uint32_t id = host::viewIdFromText(p.viewId);
    const uint32_t base = p.baseViewId != nullptr ? host::viewIdFromText(p.baseViewId) : 0;
    host::ViewRegistration old;
    const host::Status found = host::rvLookup(id, &old);
    const bool standIn = found == 0 && !old.inProcess && p.replacesModule != nullptr &&
                         old.module == p.replacesModule && old.baseViewId == 0;
    if (found == 0 && !old.inProcess && !standIn) {
      if (old.module == p.module && old.baseViewId == base) {
        out->unchanged.push_back(p.viewId);
      } else {
        out->kept.push_back(std::string(p.viewId) + " (" + old.module + ")");
      }
      continue;
    }
    // Not in the registry (a view known only in process gets its row too),
    // or the host's stand-in the extension replaces.
    host::Status st = found == 0 || found == host::HOST_VIEW_UNKNOWN ? 0 : found;
    if (st == 0) st = host::rvRegister(s, id, p.module, base);
    if (st != 0) {
      if (failedView != nullptr) *failedView = p.viewId;
      return st;
    }
    out->added.push_back(p.viewId);
  }
  return 0;
}

std::string describeRegistration(const ProductRegistration& r) {
  std::string line = "product views:";
  const char* sep = " ";
  if (!r.added.empty()) {
    line += sep + std::string("registered");
    for (const std::string& id : r.added) line += " " + id;
    sep = "; ";
  }
  if (!r.unchanged.empty()) {
    line += sep + std::to_string(r.unchanged.size()) + " registered already";
    sep = "; ";
  }
  for (const std::string& k : r.kept) {
    line += sep + std::string("kept ") + k;
    sep = "; ";
  }
  return line;
}

host::Status prepareAccountExtension(host::SessionId s, const std::string& org,
                                     std::string* why) {
  const uint32_t accounts = host::viewIdFromText("GL0110");
  host::ViewRegistration reg;
  if (host::rvLookup(accounts, &reg) != 0 || reg.baseViewId == 0) return 0;
  // Without the host's account view there are no accounts to extend yet.
  host::ViewRegistration base;
  if (host::rvLookup(reg.baseViewId, &base) != 0) return 0;
  host::LinkId link = 0;
  host::Status st = host::lnkOpen(s, org.c_str(), false, &link);
  if (st != 0) {
    if (why != nullptr) *why = "cannot open company " + org;
    return st;
  }
  // A table made before (a second run) is kept with its rows.
  host::TableSpec table{};
  std::memcpy(table.name, "QXAMF   ", sizeof table.name);
  host::TableInfo info{};
  st = host::tblProbe(link, &table, &info);
  if (st == host::DB_TABLE_MISSING) {
    host::RvHandle rvh = 0;
    st = host::rvLoad(s, accounts, &rvh);
    if (st == 0) {
      st = host::viewCreate(rvh, s, link);
      host::rvRelease(rvh);
    }
  }
  if (st != 0 && why != nullptr) *why = "cannot create the account extension's table in " + org;
  if (st == 0) {
    st = qxamf::qxamfSyncAccounts(link);
    if (st != 0 && why != nullptr) *why = "cannot set the group categories of " + org;
  }
  host::lnkClose(link);
  return st;
}

}  // namespace klvadmin
