// The key order of QX0310 (amf_order.h).
#include "amf_order.h"

#include <cstdint>
#include <new>
#include <string>

#include "host/statusmap.h"
#include "template/field_info.h"
#include "template/layer_defs.h"
#include "template/messages.h"

namespace qxamf {
namespace {

// The current browse when it is a filter selection that compiled and was
// issued: its text (none: the empty filter) and flags, to select it again
// in another order.
struct OrderState {
  bool selecting = false;
  bool hasText = false;
  std::string text;
  int32_t flags = 0;
};

OrderState* State(const tmpl::ViewInstance* v) { return tmpl::ViewState<OrderState>(v); }

host::Status Answer(host::Status s) { return host::rvMapOpStatus(host::OP_ORDER, s); }

// The own order: the current key and the key of table calls, the order
// mark (0x008) moved to the new key's fields where the key is one of the
// own table's.
void SetOwnOrder(tmpl::ViewInstance* v, int32_t k) {
  const int32_t keys = v->desc->keyCount;
  if (v->currentKey < keys) tmpl::SetKeyAttribs(v, v->currentKey, 0, 0, tmpl::kAttrOrderKey);
  v->currentKey = static_cast<uint16_t>(k);
  v->tableKey = static_cast<uint16_t>(k);
  if (k < keys) tmpl::SetKeyAttribs(v, k, 0, 1, tmpl::kAttrOrderKey);
  tmpl::BrowseReset(v);
}

// The template's op 21 on the extension: the base's op 21 with key k, kept
// as the order a re-issued plain browse selects in.
host::Status BaseOrder(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, int32_t k) {
  host::RotoRequest q{};
  q.op = host::OP_ORDER;
  q.lpv = v;
  q.lParam = k;
  return tmpl::templateRoto(d, &q, sizeof q);
}

// The template's filter selection on the extension in key k with the kept
// text and flags.
host::Status Select(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, int32_t k) {
  const OrderState* st = State(v);
  host::RotoRequest q{};
  q.op = host::OP_FILTER_SELECT;
  q.lpv = v;
  q.lParam = k;
  q.lField = st->flags;
  q.lpArg1 = st->hasText ? const_cast<char*>(st->text.c_str()) : nullptr;
  return tmpl::templateRoto(d, &q, sizeof q);
}

}  // namespace

void* NewOrderState(tmpl::ViewInstance*) { return new (std::nothrow) OrderState(); }

void DeleteOrderState(void* state) { delete static_cast<OrderState*>(state); }

host::Status Order(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, host::RotoRequest* r,
                   int32_t size) {
  const auto k = static_cast<int64_t>(r->lParam);
  if (k == v->currentKey) return Answer(host::VIEW_OK);
  if (k < 0 || k > UINT16_MAX) {
    tmpl::ErrorKeyIndex(v, static_cast<int32_t>(k));
    return Answer(host::VIEW_BAD_KEY);
  }
  const uint16_t was = v->currentKey;
  SetOwnOrder(v, static_cast<int32_t>(k));
  host::Status s = tmpl::templateRoto(d, r, size);
  if (host::isError(s)) {
    // The base keeps its order: so does the extension.
    SetOwnOrder(v, was);
    return s;
  }
  OrderState* st = State(v);
  if (st != nullptr && st->selecting) {
    const host::Status again = Select(d, v, static_cast<int32_t>(k));
    if (host::isError(again)) st->selecting = false;
    s = host::mergeStatus(s, again);
  }
  return s;
}

host::Status FilterSelect(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v,
                          host::RotoRequest* r, int32_t size) {
  const auto k = static_cast<int64_t>(r->lParam);
  OrderState* st = State(v);
  if (k < 0 || k > UINT16_MAX) {
    tmpl::ErrorKeyIndex(v, static_cast<int32_t>(k));
    return host::rvMapOpStatus(host::OP_FILTER_SELECT, host::VIEW_BAD_KEY);
  }
  host::Status s = tmpl::templateRoto(d, r, size);
  if (st != nullptr) st->selecting = false;
  if (host::isError(s)) return s;
  if (k != v->currentKey) {
    const host::Status o = BaseOrder(d, v, static_cast<int32_t>(k));
    if (host::isError(o)) return o;
    SetOwnOrder(v, static_cast<int32_t>(k));
    s = host::mergeStatus(s, o);
  }
  if (st != nullptr) {
    const char* text = static_cast<const char*>(r->lpArg1);
    st->hasText = text != nullptr;
    st->text = text != nullptr ? text : "";
    st->flags = r->lField;
    st->selecting = true;
  }
  return s;
}

host::Status PlainBrowse(const tmpl::ViewDescriptor& d, tmpl::ViewInstance* v, host::RotoRequest* r,
                         int32_t size) {
  if (OrderState* st = State(v)) st->selecting = false;
  return tmpl::templateRoto(d, r, size);
}

}  // namespace qxamf
