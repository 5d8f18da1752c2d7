// Field information operations and the instance's attribute words
// (field_info.h).
//
// Map: helpers; field, attributes, type, key, names; presentation;
// attribute-word maintenance; the request adapters.
#include "field_info.h"

#include <cstring>

#include "host/text.h"
#include "messages.h"

namespace tmpl {
namespace {

// The eValidation error an operation answers before anything else, or 0.
host::Status Pending(const ViewInstance* v) {
  // Only a value that host::isError treats as an error is passed on; any other eValidation value
  // lets the operation go ahead as VIEW_OK.
  return host::isError(v->call.eValidation) ? v->call.eValidation : host::VIEW_OK;
}

// A field that is not valid: message 32702 and 1142.
host::Status BadField(ViewInstance* v, int32_t field) {
  ErrorFieldIndex(v, field);
  return host::VIEW_BAD_FIELD;
}

// Loads text `id` into a 33-byte buffer and copies it blank-padded into
// `width` characters of out (no terminator).
void LabelInto(ViewInstance* v, uint32_t id, char* out, size_t width) {
  // The buffer starts zeroed, so with id 0 no text is loaded, len is 0 and out becomes `width`
  // blanks. A label longer than `width` is cut to its first `width` characters.
  char buf[kLabelSize + 1] = {};
  if (id != 0) host::textLoad(v->hpib, host::kAppQX, static_cast<int32_t>(id), buf, sizeof buf);
  const size_t len = std::strlen(buf);
  std::memset(out, ' ', width);
  std::memcpy(out, buf, len < width ? len : width);
}

void NameInto(const ViewDescriptor& d, int32_t field, char* name) {
  // Copies exactly kFieldNameSize bytes from the definition with no terminator, so `name` must
  // hold 10 bytes.
  std::memcpy(name, FieldDef(d, field).name, kFieldNameSize);
}

// memcpy allows an unaligned target such as texts + 1, and the value is written in host byte
// order.
void PutU16(void* at, uint16_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

// --- field, attributes, type, key, names --------------------------------------------

host::Status genField(ViewInstance* v, int32_t index, char* name, int32_t* number) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  const ViewDescriptor& d = *v->desc;
  // Both the position range and the field it maps to are checked before the out pointers. A bad
  // position is therefore reported with its message even when name or number is null.
  if (index < 1 || index > d.fieldCount || !FieldValid(d, FieldAtPosition(d, index))) {
    ErrorNoFieldAtPosition(v, index);
    return host::VIEW_BAD_POSITION;
  }
  if (name == nullptr || number == nullptr) return host::VIEW_BAD_SIZE;
  // The position is mapped through FieldAtPosition, so the number written can differ from `index`.
  const int32_t field = FieldAtPosition(d, index);
  *number = field;
  NameInto(d, field, name);
  return host::VIEW_OK;
}

host::Status genAttribs(ViewInstance* v, int32_t field, uint32_t* word) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  if (!FieldValid(*v->desc, field)) return BadField(v, field);
  if (word == nullptr) return host::VIEW_BAD_SIZE;
  uint32_t w = v->attribs[field];
  // Segments of the current order's key always report enabled and editable. For example, a stored
  // word of 0x008 reads back as 0x00E. The stored word itself is left unchanged.
  if (w & kAttrOrderKey) w |= kAttrEnabled | kAttrEditable;
  *word = w;
  return host::VIEW_OK;
}

host::Status genType(ViewInstance* v, int32_t field, uint16_t* out) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  if (!FieldValid(*v->desc, field)) return BadField(v, field);
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  const host::FieldEntry& f = FieldDef(*v->desc, field);
  // `out` receives four 16-bit entries: type, size, decimals and a zero in the last slot.
  out[0] = f.type;
  out[1] = f.wLength;
  out[2] = f.decimals;
  out[3] = 0;
  return host::VIEW_OK;
}

host::Status genKey(ViewInstance* v, int32_t key, char* name, uint16_t* count, int32_t* fields) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  const ViewDescriptor& d = *v->desc;
  if (key < 0 || key >= d.keyCount) {
    ErrorKeyIndex(v, key);
    return host::VIEW_BAD_KEY;
  }
  const ViewKey& k = d.keys[key];
  // The segment count is clamped to kMaxViewKeySegments, so `fields` never receives more entries
  // than that.
  const int segments = k.segmentCount < kMaxViewKeySegments ? k.segmentCount : kMaxViewKeySegments;
  if (name != nullptr) LabelInto(v, k.nameText, name, kLabelSize);
  if (count != nullptr) *count = static_cast<uint16_t>(segments);
  if (fields != nullptr)
    for (int i = 0; i < segments; ++i) fields[i] = k.fields[i];
  return host::VIEW_OK;
}

host::Status genName(ViewInstance* v, int32_t field, char* name, char* description) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  const ViewDescriptor& d = *v->desc;
  // kPseudoView is checked before FieldValid because it is not a field number. It takes its
  // description from the view's textBase text.
  if (field == kPseudoView) {
    if (name != nullptr) std::memset(name, ' ', kFieldNameSize);
    if (description != nullptr)
      LabelInto(v, static_cast<uint32_t>(d.textBase), description, kLabelSize);
    return host::VIEW_OK;
  }
  if (!FieldValid(d, field)) return BadField(v, field);
  if (name != nullptr) NameInto(d, field, name);
  if (description != nullptr) LabelInto(v, d.attrs[field].label, description, kLabelSize);
  return host::VIEW_OK;
}

host::Status genFieldName(ViewInstance* v, int32_t field, char* name, char* description,
                          int32_t size) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  const ViewDescriptor& d = *v->desc;
  if (!FieldValid(d, field)) return BadField(v, field);
  if (name != nullptr) NameInto(d, field, name);
  if (description == nullptr || size <= 0) return host::VIEW_OK;
  // A one-byte buffer can hold only the terminator, so the label is not loaded.
  if (size == 1) {
    description[0] = '\0';
    return host::VIEW_OK;
  }
  host::textLoad(v->hpib, host::kAppQX, d.attrs[field].label, description,
                 static_cast<size_t>(size));
  return host::VIEW_OK;
}

host::Status genFieldExists(ViewInstance* v, int32_t field, int32_t* exists) {
  // Unlike the other queries, this one does not consult eValidation and reports no message; only a
  // null out pointer fails.
  if (exists == nullptr) return host::VIEW_BAD_SIZE;
  *exists = FieldValid(*v->desc, field) ? 1 : 0;
  return host::VIEW_OK;
}

host::Status xxxNameOnly(ViewInstance* v, int32_t field, char* name) {
  // There is no eValidation check here, unlike genName.
  if (!FieldValid(*v->desc, field)) return BadField(v, field);
  if (name != nullptr) NameInto(*v->desc, field, name);
  return host::VIEW_OK;
}

host::Status FilterFieldName(ViewInstance* v, int32_t field, char* name, char*) {
  host::Status s = xxxNameOnly(v, field, name);
  if (s != host::VIEW_OK || name == nullptr) return s;
  const ViewDescriptor& d = *v->desc;
  const int32_t t = v->call.filterContext;
  const int32_t index = d.attrs[field].fieldIndex;
  // The table's own name is used only when the filter context names an existing table and the
  // field's index lies within that table's field count. Otherwise the view field name written by
  // xxxNameOnly stays.
  if (t >= 0 && t < d.tableCount && index < d.tables[t].spec->fieldCount)
    std::memcpy(name, d.tables[t].fields[index].name, kFieldNameSize);
  return host::VIEW_OK;
}

host::Status KeyCallback(ViewInstance* v, int32_t key, char* name, uint16_t* count,
                         int32_t* fields) {
  // Zeroing first means a key the view lacks leaves *count at 0, answered with 0 and no message.
  if (count != nullptr) *count = 0;
  if (key < 0 || key >= v->desc->keyCount) return host::VIEW_OK;
  return genKey(v, key, name, count, fields);
}

// --- presentation ----------------------------------------------------------------------

host::Status genPresentation(ViewInstance* v, int32_t field, char* mask, int16_t* values,
                             uint16_t* count, char* texts, int32_t size) {
  const ViewDescriptor& d = *v->desc;
  // Here the field is validated before the pending eValidation, the reverse of the other queries.
  // With an error pending, an invalid field still gets message 32702.
  if (!FieldValid(d, field)) return BadField(v, field);
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  if ((v->attribs[field] & kAttrEnabled) == 0) {
    ErrorNotEnabled(v, field);
    return host::VIEW_NOT_ENABLED;
  }
  const EditRecord* p = FieldPresentation(v, field);
  char text[kMaskTextMax + 1];

  // With neither a mask nor a values buffer, the caller is asking for the 5-byte summary in
  // `texts`.
  if (mask == nullptr && values == nullptr) {
    // Summary: kind, count at byte 1, total text length at byte 3.
    if (texts == nullptr) return host::VIEW_BAD_SIZE;
    if (p == nullptr) {
      texts[0] = ' ';
      return host::VIEW_OK;
    }
    uint32_t total = 0;
    if (p->kind == 'L') {
      for (uint16_t i = 0; i < p->count; ++i) {
        host::textLoad(v->hpib, host::kAppQX, p->texts[i], text, sizeof text);
        // Each label counts its length plus one for its NUL. For example, labels of 5, 9 and 6
        // characters total 6 + 10 + 7 = 23.
        total += static_cast<uint32_t>(std::strlen(text)) + 1;
      }
    } else {
      host::textLoad(v->hpib, host::kAppQX, static_cast<int32_t>(p->maskText), text, sizeof text);
      total = static_cast<uint32_t>(std::strlen(text)) + 1;
    }
    texts[0] = p->kind;
    // The count and the total go at odd offsets 1 and 3, behind the kind byte at 0.
    PutU16(texts + 1, p->count);
    PutU16(texts + 3, static_cast<uint16_t>(total));
    return host::VIEW_OK;
  }

  if (p == nullptr) return host::VIEW_OK;
  // The mask is given only for an 'M' presentation with a mask text. Any other combination of kind
  // and buffers ends in VIEW_REFUSED below.
  if (p->kind == 'M' && mask != nullptr && p->maskText != 0) {
    if (size <= 0) return host::VIEW_BAD_SIZE;
    host::textLoad(v->hpib, host::kAppQX, static_cast<int32_t>(p->maskText), mask,
                   static_cast<size_t>(size));
    return host::VIEW_OK;
  }
  if (p->kind == 'L' && values != nullptr && p->count > 0) {
    // One value per list entry while the texts written so far leave room;
    // never more values than the list has.
    size_t at = 0;
    // room is 0 when there is no texts buffer or no positive size. The loop then copies every
    // value and loads no labels.
    const size_t room = size > 0 && texts != nullptr ? static_cast<size_t>(size) : 0;
    uint16_t n = 0;
    // With texts, the loop stops once `at` reaches `room`. Each label is loaded into the space
    // still free and `at` moves past its terminator, so the values and *count cover only the
    // entries begun.
    for (uint16_t i = 0; i < p->count && (room == 0 || at < room); ++i) {
      values[i] = p->values[i];
      if (room != 0) {
        host::textLoad(v->hpib, host::kAppQX, p->texts[i], texts + at, room - at);
        at += std::strlen(texts + at) + 1;
      }
      ++n;
    }
    if (count != nullptr) *count = n;
    return host::VIEW_OK;
  }
  return host::VIEW_REFUSED;
}

// --- attribute words -----------------------------------------------------------------------

host::Status ClearAttribs(ViewInstance* v, uint32_t bits) {
  // Only field words 1 to fieldCount are touched; the word at index 0 is never changed.
  for (int32_t n = 1; n <= v->desc->fieldCount; ++n) v->attribs[n] &= ~bits;
  // The return is eValidation as it stands, not filtered through isError as Pending is.
  return v->call.eValidation;
}

host::Status ClearChange(ViewInstance* v) {
  // Both the record-level flag and every field's changed bit are reset, as the header promises.
  v->recordChanged = false;
  return ClearAttribs(v, kAttrChanged);
}

host::Status SetKeyFieldAttribs(ViewInstance* v, int32_t key, int32_t set, uint32_t bits) {
  host::Status s = Pending(v);
  if (s != host::VIEW_OK) return s;
  const ViewDescriptor& d = *v->desc;
  if (key < 0 || key >= d.keyCount) return host::VIEW_OK;
  const ViewKey& k = d.keys[key];
  const int segments = k.segmentCount < kMaxViewKeySegments ? k.segmentCount : kMaxViewKeySegments;
  // Segments run from last to first, and a segment without a valid field is skipped. Clearing
  // before setting leaves the requested bits exactly as `set` says, while the word's other bits
  // are untouched.
  for (int i = segments - 1; i >= 0; --i) {
    const int32_t f = k.fields[i];
    if (!FieldValid(d, f)) continue;
    v->attribs[f] &= ~bits;
    if (set != 0) v->attribs[f] |= bits;
  }
  return host::VIEW_OK;
}

host::Status SetKeyAttribs(ViewInstance* v, int32_t key, int32_t base, int32_t set, uint32_t bits) {
  // `key` is counted from `base`. For example, base 1 and key 3 act on the view's key 2; a key
  // below base does nothing and answers 0.
  if (key < base) return host::VIEW_OK;
  return SetKeyFieldAttribs(v, key - base, set, bits);
}

// --- request adapters ------------------------------------------------------------------------

host::Status OpField(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // lParam carries the position, lpArg1 the name buffer and lpArg2 the number out.
  return genField(v, static_cast<int32_t>(r->lParam), static_cast<char*>(r->lpArg1),
                  static_cast<int32_t*>(r->lpArg2));
}

host::Status OpAttribs(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genAttribs(v, r->lField, static_cast<uint32_t*>(r->lpArg1));
}

host::Status OpType(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genType(v, r->lField, static_cast<uint16_t*>(r->lpArg1));
}

host::Status OpKey(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genKey(v, static_cast<int32_t>(r->lParam), static_cast<char*>(r->lpArg1),
                static_cast<uint16_t*>(r->lpArg2), static_cast<int32_t*>(r->lpArg3));
}

host::Status OpName(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genName(v, r->lField, static_cast<char*>(r->lpArg1), static_cast<char*>(r->lpArg2));
}

host::Status OpPresentation(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // lpArg1 to lpArg4 carry mask, values, count and texts, and lParam carries the size in bytes of
  // the mask or texts buffer.
  return genPresentation(v, r->lField, static_cast<char*>(r->lpArg1),
                         static_cast<int16_t*>(r->lpArg2), static_cast<uint16_t*>(r->lpArg3),
                         static_cast<char*>(r->lpArg4), static_cast<int32_t>(r->lParam));
}

host::Status OpFieldName(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  // lParam carries the description buffer's size, which genFieldName treats as 0 or less, exactly
  // 1, or larger.
  return genFieldName(v, r->lField, static_cast<char*>(r->lpArg1), static_cast<char*>(r->lpArg2),
                      static_cast<int32_t>(r->lParam));
}

host::Status OpFieldExists(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  return genFieldExists(v, r->lField, static_cast<int32_t*>(r->lpArg1));
}

}  // namespace tmpl
