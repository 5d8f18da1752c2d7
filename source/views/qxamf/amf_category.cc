// The group category follows the account group (amf_category.h).
#include "amf_category.h"

#include <string>

#include "amf_view.h"
#include "design/account_sync.h"
#include "host/roto.h"
#include "host/runtime.h"

namespace qxamf {
namespace {

// Op 8 or 9 of field `field` on instance v, through the layer.
host::Status FieldCall(tmpl::ViewInstance* v, int32_t op, int32_t field, void* value,
                       int32_t size) {
  host::RotoRequest q{};
  q.op = op;
  q.lpv = v;
  q.lField = field;
  q.lParam = size;
  q.lpArg1 = value;
  return tmpl::templateRoto(kView, &q, sizeof q);
}

// The category of account group `group` (ACCTGRPCOD as the account holds
// it) through GL0055 on v's link: its GRPCOD, or 0 when `group` is blank
// or names no group.
host::Status GroupCategory(tmpl::ViewInstance* v, const std::string& group, int16_t* category) {
  *category = 0;
  if (group.find_first_not_of(std::string(" \0", 2)) == std::string::npos) return host::VIEW_OK;
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  host::Status s = host::viewOpenById(v->hpib, host::viewIdFromText("GL0055"), v->wLinkNo, 0,
                                      nullptr, 0, &rvh, &view);
  if (host::isError(s)) return s;
  if (view == 0) return host::VIEW_CANNOT_LOAD;
  int32_t exists = 0;
  s = host::viewPut(rvh, view, kGroupCode, group.data(), kGroupCodeSize, false);
  if (!host::isError(s)) s = host::viewExists(rvh, view, &exists);
  if (!host::isError(s) && exists != 0) s = host::viewRead(rvh, view);
  if (!host::isError(s) && exists != 0)
    s = host::viewGet(rvh, view, kGroupCategory, category, sizeof *category);
  host::viewClose(rvh, view);
  if (host::isError(s)) *category = 0;
  return s;
}

}  // namespace

host::Status TakeGroupCategory(tmpl::ViewInstance* v) {
  int16_t active = 0;
  std::string group(kGroupCodeSize, ' ');
  int16_t current = 0;
  const auto id = static_cast<int32_t>(kGrpCatId);
  host::Status s = FieldCall(v, host::OP_GET, kBaseActiveSw, &active, sizeof active);
  if (!host::isError(s))
    s = FieldCall(v, host::OP_GET, kBaseGroupCode, group.data(), kGroupCodeSize);
  if (!host::isError(s)) s = FieldCall(v, host::OP_GET, id, &current, sizeof current);
  if (host::isError(s)) return s;
  int16_t groupCategory = 0;
  // The group is asked only where its category counts.
  if (qxamfTakesGroupCategory(active)) s = GroupCategory(v, group, &groupCategory);
  if (host::isError(s)) return s;
  int16_t category = qxamfAccountCategory(active, groupCategory, current);
  if (category == current) return host::VIEW_OK;
  return FieldCall(v, host::OP_PUT, id, &category, sizeof category);
}

}  // namespace qxamf
