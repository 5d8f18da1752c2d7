// The company's views (gen_steps.h).
#include "gen_steps.h"

#include "gen_process.h"
#include "gen_trace.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "template/composites.h"
#include "template/fieldblock.h"
#include "template/viewcalls.h"

namespace qxgen {
namespace {
constexpr int kSeverityInfo = 1;
}  // namespace

std::string Trimmed(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string RequestText(tmpl::ViewInstance* v, int32_t field, size_t n) {
  return Trimmed(tmpl::FieldData(v, field, v->images), n);
}
std::string Padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

host::Status CancelledByUser(tmpl::ViewInstance* v) {
  host::msgPostText(v->hpib, kSeverityInfo, kMsgCancelled);
  return host::VIEW_CANCELLED;
}

host::Status OpenSlot(tmpl::ViewInstance* v, int32_t slot, tmpl::CompositeSlot* out) {
  const host::Status s = GEN_TRACED("qxgen", tmpl::OpenComposite(v, slot));
  if (host::isError(s)) return s;
  *out = v->composites[slot];
  return s;
}

host::Status CompanyView(tmpl::ViewInstance* v, CompanyRun& c, const char* viewId,
                         tmpl::CompositeSlot* out) {
  for (const auto& [id, slot] : c.views)
    if (id == viewId) {
      *out = slot;
      return host::VIEW_OK;
    }
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  const host::Status s =
      GEN_TRACED("qxgen", host::viewOpenById(v->hpib, host::viewIdFromText(viewId), c.link, 0,
                                             nullptr, 0, &rvh, &view));
  if (host::isError(s)) return s;
  if (view == 0) return host::HOST_PLUGIN_FAULT;
  const tmpl::CompositeSlot slot{tmpl::SlotHandle(rvh), tmpl::SlotHandle(view)};
  c.views.emplace_back(viewId, slot);
  *out = slot;
  return s;
}

void CloseCompanyViews(tmpl::ViewInstance*, CompanyRun& c) {
  // Last opened first: a view composed over another goes before it.
  for (auto it = c.views.rbegin(); it != c.views.rend(); ++it) tmpl::viewExtendedClose(it->second);
  c.views.clear();
}

}  // namespace qxgen
