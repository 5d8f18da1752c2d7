// The product's views and their registration (product_views.h).
#include "product_views.h"

#include "host/roto.h"
#include "host/runtime.h"

namespace klvadmin {

const std::vector<ProductView>& productViews() {
  static const std::vector<ProductView> list = {
      {"QX0010", "libqxcoyh.so"},  // company group headers
      {"QX0011", "libqxcoyd.so"},  // company group members
      {"QX0110", "libqxrowh.so"},  // row set headers
      {"QX0111", "libqxrowd.so"},  // row set lines
      {"QX0120", "libqxcolh.so"},  // column set headers
      {"QX0121", "libqxcold.so"},  // column set lines
      {"QX0130", "libqxdata.so"},  // data definitions
      {"QX0190", "libqxrept.so"},  // report specifications
  };
  return list;
}

host::Status registerProductViews(host::SessionId s, ProductRegistration* out,
                                  std::string* failedView) {
  for (const ProductView& p : productViews()) {
    const uint32_t id = host::viewIdFromText(p.viewId);
    host::ViewRegistration old;
    const host::Status found = host::rvLookup(id, &old);
    if (found == 0 && !old.inProcess) {
      if (old.module == p.module && old.baseViewId == 0) {
        out->unchanged.push_back(p.viewId);
      } else {
        out->kept.push_back(std::string(p.viewId) + " (" + old.module + ")");
      }
      continue;
    }
    // Not in the registry (a view known only in process gets its row too).
    host::Status st = found == 0 || found == host::HOST_VIEW_UNKNOWN ? 0 : found;
    if (st == 0) st = host::rvRegister(s, id, p.module, 0);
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

}  // namespace klvadmin
