// The selection criteria check of QX0111 (row_selcrit.h, row_checks.h).
#include "row_selcrit.h"

#include <cstring>
#include <vector>

#include "design/selcrit_messages.h"
#include "host/message.h"
#include "host/runtime.h"
#include "qxrowd_fields.h"
#include "row_checks.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/viewcalls.h"

namespace qxrowd {
namespace {

constexpr int32_t kAccountsView = 1;  // composite 1, GL0110

// The filter text of a SELCRIT or FILTER value: up to its first NUL,
// trailing blanks dropped.
std::string FilterText(const void* value, size_t size) {
  const char* p = static_cast<const char*>(value);
  size_t n = strnlen(p, size);
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(p, n);
}

// Takes the newest message off the session's stack and answers it; the
// `keep` messages posted before it stay, in their order, severity and text
// (posted again as texts: the stack can only be cleared as a whole, so
// their message numbers become 0).
host::Message TakeLast(host::SessionId s, size_t keep) {
  const std::vector<host::Message> all = host::msgAll(s);
  host::msgClear(s);
  for (size_t i = 0; i < keep && i < all.size(); ++i)
    host::msgPostText(s, all[i].severity, all[i].text);
  return all.back();
}

}  // namespace

const char* rowdSelCritMessage(const std::string& hostText) {
  return qxdesign::rowd::SelCritMessage(hostText);
}

host::Status rowdCheckSelCrit(tmpl::ViewInstance* v, int32_t field, const void* value) {
  if (rowdReferencesPass(v)) return host::VIEW_OK;
  const std::string text = FilterText(value, tmpl::FieldDef(*v->desc, field).wLength);
  // No condition selects every account: nothing the engine could refuse,
  // and no need for the account view (every row that is not fiscal data
  // has a blank FILTER).
  if (text.empty()) return host::VIEW_OK;

  // An installation without the account view (a test installation with
  // only the design views) has nothing to check the text against; as the
  // segment defaults do, the row is then left to the generator, which
  // cannot run there either.
  if (v->composites[kAccountsView].view == nullptr) {
    host::ViewRegistration registration;
    const uint32_t id = host::viewIdFromText(v->desc->composites[kAccountsView].viewId);
    if (host::rvLookup(id, &registration) == host::HOST_VIEW_UNKNOWN) return host::VIEW_OK;
  }

  host::Status s = tmpl::OpenComposite(v, kAccountsView);
  if (host::isError(s)) return s;  // the open posted why
  const int before = host::msgCount(v->hpib);
  s = tmpl::viewExtendedBrowse(v->composites[kAccountsView], text.c_str(), true);
  if (!host::isError(s)) return host::VIEW_OK;

  // Only a refusal the engine explained in exactly one message is put in
  // the view's words; messages posted before the browse stay where they
  // are.
  if (host::msgCount(v->hpib) != before + 1) return host::VIEW_CHECK_FAILED;
  const host::Message m = TakeLast(v->hpib, static_cast<size_t>(before));
  const int severity = rowdSelCritMessage(m.text) != nullptr ? tmpl::kSeverityError : m.severity;
  host::msgPostText(v->hpib, severity, qxdesign::rowd::SelCritWords(m.text));
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxrowd
