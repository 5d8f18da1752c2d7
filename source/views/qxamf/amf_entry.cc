// The entry points of QX0310 (amf_entry.h).
#include "amf_entry.h"

#include <string>

#include "amf_rewrite.h"
#include "amf_view.h"
#include "host/message.h"
#include "host/status.h"
#include "host/trace.h"
#include "template/instance.h"
#include "template/layer_defs.h"

namespace qxamf {
namespace {

// The instance in lpv when it is a live one of this view, else nullptr
// (the template then answers the request as it does for any bad handle).
tmpl::ViewInstance* Live(const host::RotoRequest* r) {
  auto* v = static_cast<tmpl::ViewInstance*>(r->lpv);
  if (v == nullptr || v->magic != tmpl::kInstanceMagic || v->desc != &kView) return nullptr;
  return v;
}

// Op 18: the filter's optional-field names rewritten, then the template's
// browse with the rewritten text. The caller's text is not written to.
host::Status Browse(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const char* text = static_cast<const char*>(r->lpArg1);
  if (text == nullptr || *text == '\0') return tmpl::templateRoto(kView, r, size);
  OptionalFields fields;
  // Without the locations view no optional field can be named: the text
  // goes on as written.
  if (ReadOptionalFields(v->hpib, v->wLinkNo, &fields) == host::VIEW_CANNOT_LOAD)
    return tmpl::templateRoto(kView, r, size);
  std::string rewritten = text;
  if (RewriteOptionalFields(fields, &rewritten) != host::VIEW_OK) {
    host::msgPostText(v->hpib, 3, kFilterTooLong);
    return host::VIEW_BAD_SIZE;
  }
  host::RotoRequest copy = *r;
  copy.lpArg1 = rewritten.data();
  return tmpl::templateRoto(kView, &copy, size);
}

// Op 25: the base's post; the own record's change marks go with it.
host::Status Post(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  host::traceLine(kPostTrace);
  const host::Status s = tmpl::templateRoto(kView, r, size);
  if (!host::isError(s)) {
    v->attribs[kGrpCat] &= ~tmpl::kAttrChanged;
    v->recordChanged = false;
  }
  return s;
}

}  // namespace

int16_t AmfRoto(host::RotoRequest* r, int32_t size) noexcept {
  if (r == nullptr || size < host::kRotoHeaderSize) return tmpl::templateRoto(kView, r, size);
  tmpl::ViewInstance* v = Live(r);
  if (v == nullptr) return tmpl::templateRoto(kView, r, size);
  switch (r->op) {
    case host::OP_BROWSE: return Browse(v, r, size);
    case host::OP_POST: return Post(v, r, size);
    case host::OP_REVISION_POST:
      host::traceLine(kRevisionPostTrace);
      return tmpl::templateRoto(kView, r, size);
    default: return tmpl::templateRoto(kView, r, size);
  }
}

int16_t AmfIdentify(host::RotoRequest* r, int32_t size) noexcept {
  return tmpl::ExtensionIdentify(kView, r, size);
}

}  // namespace qxamf
