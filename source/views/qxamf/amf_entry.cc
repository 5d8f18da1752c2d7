// The entry points of QX0310 (amf_entry.h).
#include "amf_entry.h"

#include <cstring>
#include <string>

#include "amf_category.h"
#include "amf_order.h"
#include "amf_rewrite.h"
#include "amf_view.h"
#include "host/message.h"
#include "host/status.h"
#include "host/statusmap.h"
#include "host/trace.h"
#include "template/field_info.h"
#include "template/init_verify.h"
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
  if (text == nullptr || *text == '\0') return PlainBrowse(kView, v, r, size);
  OptionalFields fields;
  // Without the locations view no optional field can be named: the text
  // goes on as written.
  if (ReadOptionalFields(v->hpib, v->wLinkNo, &fields) == host::VIEW_CANNOT_LOAD)
    return PlainBrowse(kView, v, r, size);
  std::string rewritten = text;
  if (RewriteOptionalFields(fields, &rewritten) != host::VIEW_OK) {
    host::msgPostText(v->hpib, 3, kFilterTooLong);
    return host::VIEW_BAD_SIZE;
  }
  host::RotoRequest copy = *r;
  copy.lpArg1 = rewritten.data();
  return PlainBrowse(kView, v, &copy, size);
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

// Ops 15 and 16: the account's group category taken first (amf_category.h),
// then the template's insert or update, which writes it with the account.
host::Status Write(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const host::Status s = TakeGroupCategory(v);
  if (host::isError(s)) return host::rvMapOpStatus(r->op, s);
  return tmpl::templateRoto(kView, r, size);
}

// The initialisation of a cancel (the template's cancel passes the same).
inline constexpr int32_t kInitCancel = 8;

// Op 24: the view itself (pseudo-field 999999998) is QX0310, named by its
// own description; GRPCAT and the base's fields as the layer answers them.
host::Status Name(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  if (r->lField != tmpl::kPseudoView) return tmpl::templateRoto(kView, r, size);
  return host::rvMapOpStatus(r->op,
                             tmpl::genName(v, tmpl::kPseudoView, static_cast<char*>(r->lpArg1),
                                           static_cast<char*>(r->lpArg2)));
}

// Op 27: GRPCAT presents itself from its own attribute entry (it has no
// list and no mask); every other field is the base's.
host::Status Presentation(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  if (static_cast<uint32_t>(r->lField) != kGrpCatId) return tmpl::templateRoto(kView, r, size);
  return host::rvMapOpStatus(
      r->op,
      tmpl::genPresentation(v, kGrpCat, static_cast<char*>(r->lpArg1),
                            static_cast<int16_t*>(r->lpArg2), static_cast<uint16_t*>(r->lpArg3),
                            static_cast<char*>(r->lpArg4), static_cast<int32_t>(r->lParam)));
}

// Op -10003: the base's answer, its first word marked as an extension's
// (0x3000) when the base answered.
inline constexpr int32_t kExtensionInfo = 0x3000;

host::Status InstanceInfo(host::RotoRequest* r, int32_t size) {
  const host::Status s = tmpl::templateRoto(kView, r, size);
  if (!host::isError(s) && r->lpArg1 != nullptr)
    *static_cast<int32_t*>(r->lpArg1) |= kExtensionInfo;
  return s;
}

// The base's current key-0 values into the own key field ACCTID, one after
// another, each with its size in the base, the rest blank (as the
// extension's reads place them).
host::Status KeyFromBase(tmpl::ViewInstance* v) {
  char name[tmpl::kLabelSize + 1];
  uint16_t segments = 0;
  int32_t fields[tmpl::kMaxViewKeySegments] = {};
  host::RotoRequest q{};
  q.op = host::OP_KEY;
  q.lpv = v;
  q.lParam = 0;
  q.lpArg1 = name;
  q.lpArg2 = &segments;
  q.lpArg3 = fields;
  host::Status s = tmpl::templateRoto(kView, &q, sizeof q);
  if (host::isError(s)) return s;
  if (segments > tmpl::kMaxViewKeySegments) return host::VIEW_BAD_KEY;
  const size_t width = tmpl::FieldDef(kView, kAcctId).wLength;
  unsigned char* out = tmpl::FieldData(v, kAcctId, v->images);
  std::memset(out, ' ', width);
  size_t at = 0;
  for (uint16_t i = 0; i < segments; ++i) {
    uint16_t type[4] = {};
    q = {};
    q.op = host::OP_TYPE;
    q.lpv = v;
    q.lField = fields[i];
    q.lpArg1 = type;
    s = tmpl::templateRoto(kView, &q, sizeof q);
    if (host::isError(s)) return s;
    if (at + type[1] > width) return host::VIEW_BAD_SIZE;
    q = {};
    q.op = host::OP_GET;
    q.lpv = v;
    q.lField = fields[i];
    q.lpArg1 = out + at;
    q.lParam = type[1];
    s = tmpl::templateRoto(kView, &q, sizeof q);
    if (host::isError(s)) return s;
    at += type[1];
  }
  return host::VIEW_OK;
}

// Op -10100: the base's revision cancel, then the own cancel: GRPCAT back
// to its starting value and its change marks cleared, the own key the
// base's (as a cancel, op 26, leaves them).
host::Status RevisionCancel(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const host::Status s = tmpl::templateRoto(kView, r, size);
  if (host::isError(s)) return s;
  host::Status own = tmpl::InitBodyGen(v, kInitCancel);
  if (!host::isError(own)) own = host::mergeStatus(own, KeyFromBase(v));
  v->located = false;
  return host::mergeStatus(s, host::rvMapOpStatus(r->op, own));
}

}  // namespace

int16_t AmfRoto(host::RotoRequest* r, int32_t size) noexcept {
  if (r == nullptr || size < host::kRotoHeaderSize) return tmpl::templateRoto(kView, r, size);
  tmpl::ViewInstance* v = Live(r);
  if (v == nullptr) return tmpl::templateRoto(kView, r, size);
  switch (r->op) {
    case host::OP_BROWSE: return Browse(v, r, size);
    case host::OP_INSERT:
    case host::OP_UPDATE: return Write(v, r, size);
    case host::OP_POST: return Post(v, r, size);
    case host::OP_ORDER: return Order(kView, v, r, size);
    case host::OP_FILTER_SELECT: return FilterSelect(kView, v, r, size);
    case host::OP_NAME: return Name(v, r, size);
    case host::OP_PRESENTATION: return Presentation(v, r, size);
    case host::OP_INSTANCE_INFO: return InstanceInfo(r, size);
    case host::OP_REVISION_CANCEL: return RevisionCancel(v, r, size);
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
