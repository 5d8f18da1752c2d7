// The header-view layer (header_layer.h).
//
// Map: helpers (the detail slot, the record copy of a write, filters);
// compose; key pass-down; cascades; dirty; record operations; filter
// delete; copy of a set; operation adapters and the layer's table.
#include "header_layer.h"

#include <cstring>
#include <optional>
#include <string>

#include "composites.h"
#include "field_info.h"
#include "filter_delete.h"
#include "host/alloc.h"
#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/text.h"
#include "hostmap.h"
#include "init_verify.h"
#include "messages.h"
#include "notify.h"
#include "records.h"
#include "revisions.h"
#include "rights.h"
#include "table_layer.h"
#include "view_browse.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

// --- helpers -------------------------------------------------------------------

const ViewKey* Key0(const ViewDescriptor& d) { return d.keyCount > 0 ? &d.keys[0] : nullptr; }

int32_t Key0Segments(const ViewDescriptor& d) {
  const ViewKey* k = Key0(d);
  return k != nullptr ? k->segmentCount : 0;
}

// The attached detail, or nullptr.
const CompositeSlot* Detail(const ViewInstance* v) {
  if (!IsHeaderView(v) || CompositeCount(*v->desc) <= kDetailComposite) return nullptr;
  const CompositeSlot& slot = v->composites[kDetailComposite];
  return slot.view != nullptr ? &slot : nullptr;
}

void ClearMap(ViewInstance* v) {
  std::memset(v->detailLinks, 0, (static_cast<size_t>(v->desc->fieldCount) + 1) * sizeof(uint32_t));
}

bool Mapped(const ViewInstance* v) {
  for (int32_t f = 1; f <= v->desc->fieldCount; ++f)
    if (v->detailLinks[f] != 0) return true;
  return false;
}

host::Status MapDb(ViewInstance* v, host::Status s) { return mapDatabaseError(v->wLinkNo, s); }

// A copy of what a header write changes in the instance: the record
// images, the attribute words and the record flags. Restored when the
// write is rolled back, so the user's record is as it was before the call.
class RecordCopy {
 public:
  explicit RecordCopy(ViewInstance* v) : v_(v) {
    const ViewDescriptor& d = *v->desc;
    bytes_ = (static_cast<size_t>(d.fieldCount) + 1) * sizeof(uint32_t);
    for (int32_t t = 0; t < d.tableCount; ++t) bytes_ += v->imageLength[t];
    block_ = static_cast<unsigned char*>(host::memAlloc(bytes_));
    if (block_ == nullptr) return;
    unsigned char* at = block_;
    for (int32_t t = 0; t < d.tableCount; ++t) {
      std::memcpy(at, v->images[t], v->imageLength[t]);
      at += v->imageLength[t];
    }
    std::memcpy(at, v->attribs, (static_cast<size_t>(d.fieldCount) + 1) * sizeof(uint32_t));
    recordChanged_ = v->recordChanged;
    verified_ = v->verified;
    located_ = v->located;
    locked_ = v->locked;
  }
  ~RecordCopy() { host::memFree(block_); }
  RecordCopy(const RecordCopy&) = delete;
  RecordCopy& operator=(const RecordCopy&) = delete;

  bool ok() const { return block_ != nullptr; }

  void Restore() {
    const ViewDescriptor& d = *v_->desc;
    const unsigned char* at = block_;
    for (int32_t t = 0; t < d.tableCount; ++t) {
      std::memcpy(v_->images[t], at, v_->imageLength[t]);
      at += v_->imageLength[t];
    }
    std::memcpy(v_->attribs, at, (static_cast<size_t>(d.fieldCount) + 1) * sizeof(uint32_t));
    v_->recordChanged = recordChanged_;
    v_->verified = verified_;
    v_->located = located_;
    v_->locked = locked_;
  }

 private:
  ViewInstance* v_;
  unsigned char* block_ = nullptr;
  size_t bytes_ = 0;
  int32_t recordChanged_ = 0, verified_ = 0, located_ = 0, locked_ = 0;
};

// A name of 10 characters (or fewer, NUL-ended) without trailing blanks.
std::string Trimmed(const char* name, size_t max) {
  size_t len = 0;
  while (len < max && name[len] != '\0') ++len;
  while (len > 0 && name[len - 1] == ' ') --len;
  return std::string(name, len);
}

// The filter callback naming a header field by its mirror in the detail:
// a header key field's detail key field. Other fields have no name there.
bool CmpNameCallback(void* ctx, int32_t id, std::string* name) {
  auto* v = static_cast<ViewInstance*>(ctx);
  const CompositeSlot* detail = Detail(v);
  if (detail == nullptr || !FieldValid(*v->desc, id) || v->detailLinks[id] == 0) return false;
  char buf[16] = {};
  char description[64] = {};
  if (host::isError(
          viewExtendedName(*detail, static_cast<int32_t>(v->detailLinks[id]), buf, description)))
    return false;
  *name = Trimmed(buf, 10);
  return !name->empty();
}

// The filter callback naming any view field by its own name (a filter
// rendered to be compiled against the view again).
bool ViewFieldName(void* ctx, int32_t id, std::string* name) {
  const ViewDescriptor& d = *static_cast<ViewInstance*>(ctx)->desc;
  if (!FieldValid(d, id)) return false;
  *name = Trimmed(FieldDef(d, id).name, sizeof FieldDef(d, id).name);
  return !name->empty();
}

// Status 1: the input of a copy was refused (message posted).
constexpr host::Status kInputRefused = 1;

}  // namespace

bool IsHeaderView(const ViewInstance* v) {
  return v != nullptr && v->desc->layer == LayerKind::kHeaderLines;
}

// --- compose -------------------------------------------------------------------

host::Status ComposeDetail(ViewInstance* v, int32_t c, const host::CompositeHandle* list) {
  const ViewDescriptor& d = *v->desc;
  ClearMap(v);
  const host::CompositeHandle none{0, 0};
  const host::CompositeHandle& first = list != nullptr ? list[0] : none;
  host::Status s = AttachComposite(v, c, first.rvh, first.view);
  const CompositeSlot& slot = v->composites[c];
  if (slot.view == nullptr || host::isError(s)) return s;
  s = host::mergeStatus(s, IsGenStub(v, c, &v->stubFlags[c]));
  if (host::isError(s) || v->stubFlags[c] != 0) return s;
  const ViewKey* hk = Key0(d);
  if (hk == nullptr || hk->segmentCount == 0) return s;

  // The detail's key: room beyond the ten segments a detail may have, so
  // a detail that reports more is refused instead of overrunning.
  char name[32] = {};
  uint16_t segments = 0;
  int32_t fields[64] = {};
  s = host::mergeStatus(s, viewExtendedKey(slot, 0, name, &segments, fields));
  if (host::isError(s)) return s;
  bool fits = segments > hk->segmentCount && segments <= kMaxCmpKeySegments;
  for (int32_t i = 0; fits && i < hk->segmentCount; ++i) {
    uint16_t type[4] = {};
    const host::Status t = viewExtendedType(slot, fields[i], type);
    if (host::isError(t)) return t;
    if (!FieldValid(d, hk->fields[i]) || type[0] != FieldDef(d, hk->fields[i]).type) fits = false;
  }
  if (!fits) {
    ErrorComposition(v, TextArg::Number(kTextCompose), TextArg::Text(d.composites[c].viewId));
    DetachComposite(v, c);
    v->stubFlags[c] = 0;
    return host::VIEW_COMPOSE_REFUSED;
  }
  for (int32_t i = hk->segmentCount - 1; i >= 0; --i)
    v->detailLinks[hk->fields[i]] = static_cast<uint32_t>(fields[i]);
  // A detail attached after the header's key was put starts from that key,
  // so lines it takes belong to the header the user is working on.
  return host::mergeStatus(s, PutCmpFields(v));
}

host::Status genHeaderCompose(ViewInstance* v, const host::CompositeHandle* list) {
  host::Status s = host::VIEW_OK;
  if (CompositeCount(*v->desc) > kDetailComposite &&
      CompositeKind(v, kDetailComposite) == kCmpKindDetail)
    s = ComposeDetail(v, kDetailComposite, list);
  return mapViewError(host::OP_COMPOSE, s);
}

// --- key pass-down -------------------------------------------------------------------

host::Status PutCmpField(ViewInstance* v, int32_t field, const void* value, int32_t size) {
  const CompositeSlot* detail = Detail(v);
  if (detail == nullptr || !FieldValid(*v->desc, field) || v->detailLinks[field] == 0)
    return host::VIEW_OK;
  return mapViewError(
      host::OP_PUT,
      viewExtendedPut(*detail, static_cast<int32_t>(v->detailLinks[field]), value, size, false));
}

host::Status PutCmpFields(ViewInstance* v) {
  const ViewDescriptor& d = *v->desc;
  host::Status s = host::VIEW_OK;
  for (int32_t f = 1; f <= d.fieldCount; ++f) {
    if (!FieldValid(d, f)) continue;
    s = host::mergeStatus(s, PutCmpField(v, f, FieldData(v, f, v->images), FieldDef(d, f).wLength));
    if (host::isError(s)) return s;
  }
  return s;
}

// --- cascades ---------------------------------------------------------------------------

host::Status MapOpToDetails(ViewInstance* v, int32_t op) {
  const CompositeSlot* detail = Detail(v);
  if (detail == nullptr) return host::VIEW_OK;
  host::RotoRequest r{};
  r.op = op;
  if (op == host::OP_CANCEL || op == host::OP_REVISION_CANCEL) r.lParam = 1;  // level
  return viewExtendedCall(*detail, &r, host::kRotoHeaderSize);
}

host::Status DeleteDetailLines(ViewInstance* v) {
  const CompositeSlot* detail = Detail(v);
  const ViewKey* hk = Key0(*v->desc);
  if (detail == nullptr || hk == nullptr || !Mapped(v)) return host::VIEW_OK;
  const ViewDescriptor& d = *v->desc;
  // The lines of this header: every header key value, named explicitly.
  std::string text;
  for (int32_t i = 0; i < hk->segmentCount; ++i) {
    const int32_t f = hk->fields[i];
    std::string name;
    if (!CmpNameCallback(v, f, &name))
      return mapFilterError(kFilterOpRender,
                            filterErrorV(v, kFilterOpRender, host::FILTER_NO_FIELD));
    const host::FieldEntry& e = FieldDef(d, f);
    host::FilterField field;
    field.id = f;
    field.type = e.type;
    field.size = e.wLength;
    field.decimals = e.decimals;
    std::string condition;
    const host::Status s =
        host::filterRenderCondition(name, "=", field, FieldData(v, f, v->images), &condition);
    if (s != host::VIEW_OK)
      return mapFilterError(kFilterOpRender, filterErrorV(v, kFilterOpRender, s));
    if (!text.empty()) text += " AND ";
    text += condition;
  }
  return viewExtendedFilterDelete(*detail, text.c_str(), 0);
}

host::Status HeaderAfterInit(ViewInstance* v) {
  if (!IsHeaderView(v)) return host::VIEW_OK;
  host::Status s = MapOpToDetails(v, host::OP_CANCEL);
  if (host::isError(s)) return s;
  const ViewKey* hk = Key0(*v->desc);
  if (hk == nullptr) return s;
  for (int32_t i = hk->segmentCount - 1; i >= 0; --i) {
    const int32_t f = hk->fields[i];
    if (!FieldValid(*v->desc, f)) continue;
    s = host::mergeStatus(
        s, PutCmpField(v, f, FieldData(v, f, v->images), FieldDef(*v->desc, f).wLength));
    if (host::isError(s)) return s;
  }
  return s;
}

host::Status HeaderAfterRead(ViewInstance* v) {
  host::Status s = MapOpToDetails(v, host::OP_CANCEL);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, PutCmpFields(v));
}

// --- dirty -------------------------------------------------------------------------------

host::Status DetailsDirty(ViewInstance* v, int32_t* out) {
  *out = 0;
  const CompositeSlot* detail = Detail(v);
  if (detail == nullptr) return host::VIEW_OK;
  uint16_t unposted = 0;
  const host::Status s = viewExtendedGet(*detail, kPseudoUnposted, &unposted, sizeof unposted);
  if (!host::isError(s) && unposted != 0) *out = 1;
  return s;
}

host::Status genDirty(ViewInstance* v, int32_t* out) {
  if (out == nullptr) return host::VIEW_BAD_SIZE;
  *out = v->recordChanged != 0 ? 1 : 0;
  if (*out != 0 || !IsHeaderView(v)) return host::VIEW_OK;
  return DetailsDirty(v, out);
}

// --- record operations ----------------------------------------------------------------

namespace {

// The header row written by `write`, then the lines posted, in one level.
host::Status WriteWithLines(ViewInstance* v, host::Status (*write)(ViewInstance*)) {
  RecordCopy copy(v);
  if (!copy.ok()) {
    ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
    return host::VIEW_NO_MEMORY;
  }
  const host::Status t = fileBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  host::Status s = write(v);
  if (!host::isError(s)) s = host::mergeStatus(s, MapOpToDetails(v, host::OP_POST));
  s = EndWrite(v, s);
  if (host::isError(s)) copy.Restore();
  return s;
}

}  // namespace

host::Status HeaderInsert(ViewInstance* v) { return WriteWithLines(v, xxxInsert); }

host::Status HeaderUpdate(ViewInstance* v) { return WriteWithLines(v, xxxUpdate); }

host::Status HeaderDeleteBody(ViewInstance* v) {
  const host::Status s = DeleteDetailLines(v);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, DeleteBody(v));
}

namespace {

// The detail a delete of headers works with: the one a client attached, or,
// when none is attached, the header's detail view opened by the header on
// its own session and link for the length of the delete, mapped like a
// composed one, then detached and closed. ok() is false (status() says why)
// when that detail cannot be opened or mapped: the delete must not go on,
// it would leave the lines behind.
class DeleteDetail {
 public:
  explicit DeleteDetail(ViewInstance* v) : v_(v) {
    if (Detail(v) != nullptr || CompositeCount(*v->desc) <= kDetailComposite) return;
    const CompositeEntry& e = v->desc->composites[kDetailComposite];
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
    status_ = host::viewOpenById(v->hpib, host::viewIdFromText(e.viewId), v->wLinkNo, 0, nullptr, 0,
                                 &rvh, &view);
    if (host::isError(status_) || view == 0) {
      if (!host::isError(status_)) status_ = host::HOST_PLUGIN_FAULT;
      return;
    }
    own_ = {rvh, view};
    status_ = ComposeDetail(v, kDetailComposite, &own_);
  }
  ~DeleteDetail() {
    if (own_.view == 0) return;
    if (Detail(v_) != nullptr && v_->composites[kDetailComposite].view == SlotHandle(own_.view))
      ComposeDetail(v_, kDetailComposite, nullptr);
    host::viewClose(own_.rvh, own_.view);
  }
  DeleteDetail(const DeleteDetail&) = delete;
  DeleteDetail& operator=(const DeleteDetail&) = delete;

  bool ok() const { return !host::isError(status_); }
  host::Status status() const { return mapViewError(CurrentOp(v_), status_); }

 private:
  ViewInstance* v_;
  host::CompositeHandle own_{0, 0};
  host::Status status_ = host::VIEW_OK;
};

}  // namespace

host::Status HeaderDelete(ViewInstance* v) {
  DeleteDetail detail(v);
  if (!detail.ok()) return detail.status();
  return DeleteWith(v, HeaderDeleteBody);
}

host::Status HeaderDeleteAll(ViewInstance* v) {
  DeleteDetail detail(v);
  if (!detail.ok()) return detail.status();
  const host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  host::Status s = genDeleteAll(v);
  if (!host::isError(s)) s = host::mergeStatus(s, MapOpToDetails(v, host::OP_DELETE_ALL));
  return EndWrite(v, s);
}

// --- filter delete ------------------------------------------------------------------------

namespace {

// Deletes header by header every record that satisfies `f`, each with its
// lines unless `headersOnly`. The walk is a browse of its own: the
// instance's browse filter and state are set aside and put back after it.
host::Status DeleteEachHeader(ViewInstance* v, const host::Filter* f, bool headersOnly) {
  std::string text;
  host::Status s = host::filterRender(f, ViewFieldName, v, &text);
  if (s != host::VIEW_OK)
    return mapFilterError(kFilterOpRender, filterErrorV(v, kFilterOpRender, s));
  s = InitFields(v);
  if (host::isError(s)) return s;

  void* const savedFilter = v->browseFilter;
  BrowseState* const savedState = v->browseState;
  const int32_t savedAscending = v->ascending;
  const int32_t savedSelect = v->filterSelectMode;
  v->browseFilter = nullptr;
  v->browseState = nullptr;
  s = BrowseBody(v, text.c_str(), true);
  while (!host::isError(s)) {
    s = FetchBody(v, 0);
    if (s == host::VIEW_END) {
      s = host::VIEW_OK;
      break;
    }
    if (host::isError(s)) break;
    if (v->desc->hooks.beforeDelete != nullptr) {
      s = mapViewError(host::OP_FILTER_DELETE, v->desc->hooks.beforeDelete(v));
      if (host::isError(s)) break;
    }
    s = headersOnly ? DeleteBody(v) : HeaderDeleteBody(v);
  }
  BrowseRelease(v);
  v->browseFilter = savedFilter;
  v->browseState = savedState;
  v->ascending = savedAscending;
  v->filterSelectMode = savedSelect;
  return s;
}

bool RefersOnlyKey(const host::Filter* f, const ViewKey& k) {
  return host::filterRefersOnly(f, k.fields, k.segmentCount);
}

}  // namespace

host::Status HeaderFilterDelete(ViewInstance* v, const char* text, int32_t flags) {
  host::Status s = CheckRights(v, host::OP_FILTER_DELETE);
  if (s != host::VIEW_OK) return s;
  if (v->desc->storedTableCount <= 0 || v->tableOpen[0] == 0)
    return MapDb(v, dbErrorV(v, host::HOST_BAD_HANDLE));
  const bool headersOnly = (flags & 0x1) != 0;
  const int32_t mode = flags & kFilterDeleteModeMask;
  host::FilterHolder f;
  s = OperationFilter(v, text, &f);
  if (s != host::VIEW_OK) return s;

  const ViewDescriptor& d = *v->desc;
  const bool stored = host::filterRefersOnlyStored(f.get());
  const bool currentKeyOnly =
      v->currentKey < d.keyCount && RefersOnlyKey(f.get(), d.keys[v->currentKey]);
  if (mode == 2 && !headersOnly) {
    if (v->currentKey != 0) {
      PostTemplateMessage(v->hpib, kMsgFilterDeleteOrder, TextArg::Number(d.textBase + 1),
                          TextArg::Number(kTextDeleteAll));
      return host::VIEW_REFUSED;
    }
    if (!currentKeyOnly) return RefuseFilterDelete(v);
  }

  std::optional<DeleteDetail> detail;
  if (!headersOnly) {
    detail.emplace(v);
    if (!detail->ok()) return detail->status();
  }
  return FilterDeleteRun(v, FilterDeleteKind::kOwnRecords, reinterpret_cast<intptr_t>(text),
                         [&]() -> host::Status {
                           // Headers with their lines go header by header: the detail deletes
                           // the lines of its current header (a header whose filter names
                           // calculated fields is found as a browse finds it).
                           const bool hook = d.hooks.beforeDelete != nullptr;
                           const bool lines = !headersOnly && Detail(v) != nullptr && Mapped(v);
                           if (lines) return DeleteEachHeader(v, f.get(), false);
                           return stored && !hook ? DeleteRowsByFilter(v, f.get())
                                                  : DeleteEachHeader(v, f.get(), true);
                         });
}

// --- copy of a set ------------------------------------------------------------------------

namespace {

// A table handle opened for the copy, closed when it goes.
class CopyTable {
 public:
  CopyTable(ViewInstance* v, const host::TableSpec* spec) : v_(v) {
    status_ = host::tblOpen(v->wLinkNo, spec, 0, &h_);
    if (status_ != host::VIEW_OK) {
      h_ = 0;
      return;
    }
    host::TableInfo info{};
    status_ = host::tblInfo(v->wLinkNo, h_, &info);
    length_ = info.recordLength;
  }
  ~CopyTable() {
    if (h_ != 0) host::tblClose(v_->wLinkNo, h_);
  }
  CopyTable(const CopyTable&) = delete;
  CopyTable& operator=(const CopyTable&) = delete;
  host::Status status() const { return status_; }
  host::TableHandle handle() const { return h_; }
  size_t length() const { return length_; }

 private:
  ViewInstance* v_;
  host::TableHandle h_ = 0;
  host::Status status_ = 0;
  size_t length_ = 0;
};

// A record buffer from the host allocator.
class Buffer {
 public:
  explicit Buffer(size_t n) : p_(static_cast<unsigned char*>(host::memAlloc(n == 0 ? 1 : n))) {}
  ~Buffer() { host::memFree(p_); }
  Buffer(const Buffer&) = delete;
  Buffer& operator=(const Buffer&) = delete;
  unsigned char* get() const { return p_; }

 private:
  unsigned char* p_;
};

bool Blank(const unsigned char* p, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (p[i] != ' ' && p[i] != '\0') return false;
  return true;
}

// The copy itself, inside the caller's transaction.
host::Status CopyRows(ViewInstance* v, const CopySetSpec& spec, const unsigned char* source,
                      const unsigned char* target, size_t keyOffset, size_t keyLength) {
  const ViewDescriptor& d = *v->desc;
  CopyTable header(v, d.tables[0].spec);
  if (header.status() != host::VIEW_OK) return MapDb(v, dbErrorV(v, header.status()));
  if (keyOffset + keyLength > header.length()) return MapDb(v, dbErrorV(v, host::DB_BAD_RECORD));
  Buffer row(header.length());
  if (row.get() == nullptr) {
    ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
    return host::VIEW_NO_MEMORY;
  }
  // The target must be free.
  std::memset(row.get(), 0, header.length());
  std::memcpy(row.get() + keyOffset, target, keyLength);
  host::Status s = host::tblExists(v->wLinkNo, header.handle(), 0, row.get(), header.length());
  if (s == host::VIEW_OK) {
    host::msgPost(v->hpib, host::kAppQX, spec.existsMessage, 3);
    return kInputRefused;
  }
  if (s != host::DB_NOT_FOUND) return MapDb(v, dbErrorV(v, s));
  // The header row.
  std::memcpy(row.get() + keyOffset, source, keyLength);
  s = host::tblRead(v->wLinkNo, header.handle(), 0, row.get(), header.length());
  if (s != host::VIEW_OK) return MapDb(v, dbErrorV(v, s));
  std::memcpy(row.get() + keyOffset, target, keyLength);
  s = host::tblInsert(v->wLinkNo, header.handle(), row.get(), header.length());
  if (s != host::VIEW_OK) return MapDb(v, dbErrorV(v, s));

  // The lines: the set key is their first key segment, at their start.
  CopyTable from(v, spec.detailTable);
  if (from.status() != host::VIEW_OK) return MapDb(v, dbErrorV(v, from.status()));
  CopyTable to(v, spec.detailTable);
  if (to.status() != host::VIEW_OK) return MapDb(v, dbErrorV(v, to.status()));
  if (keyLength > from.length()) return MapDb(v, dbErrorV(v, host::DB_BAD_RECORD));
  Buffer line(from.length());
  if (line.get() == nullptr) {
    ErrorNoMemory(v, TextArg::Number(OpText(CurrentOp(v))));
    return host::VIEW_NO_MEMORY;
  }
  std::memset(line.get(), 0, from.length());
  std::memcpy(line.get(), source, keyLength);
  s = host::tblBrowse(v->wLinkNo, from.handle(), 0, line.get(), from.length(), 1, 0, nullptr);
  while (s == host::VIEW_OK) {
    std::memcpy(line.get(), target, keyLength);
    s = host::tblInsert(v->wLinkNo, to.handle(), line.get(), from.length());
    if (s != host::VIEW_OK) return MapDb(v, dbErrorV(v, s));
    s = host::tblFetch(v->wLinkNo, from.handle(), line.get(), from.length());
  }
  if (s != host::DB_END_OF_TABLE) return MapDb(v, dbErrorV(v, s));
  return host::VIEW_OK;
}

}  // namespace

host::Status CopySet(ViewInstance* v, const CopySetSpec& spec) {
  const ViewDescriptor& d = *v->desc;
  if (!FieldValid(d, spec.keyField) || !FieldValid(d, spec.copyToField) ||
      d.attrs[spec.keyField].tblNo != 0 || spec.detailTable == nullptr)
    return host::HOST_BAD_ARGUMENT;
  const host::FieldEntry& key = FieldDef(d, spec.keyField);
  const host::FieldEntry& to = FieldDef(d, spec.copyToField);
  if (to.wLength != key.wLength) return host::HOST_BAD_ARGUMENT;
  const unsigned char* source = FieldData(v, spec.keyField, v->images);
  const unsigned char* target = FieldData(v, spec.copyToField, v->images);
  if (Blank(target, to.wLength)) {
    host::msgPost(v->hpib, host::kAppQX, spec.blankMessage, 3);
    return kInputRefused;
  }
  if (Blank(source, key.wLength)) return host::VIEW_OK;

  const host::Status t = fileTransBegin(v);
  if (t != host::VIEW_OK) return MapDb(v, t);
  host::Status s = CopyRows(v, spec, source, target, key.offset, key.wLength);
  s = EndWrite(v, s);
  if (!host::isError(s)) v->recordChanged = false;
  return s;
}

// --- operation adapters and the layer's table ------------------------------------------------

namespace {

host::Status OpHdrCompose(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  const auto* list = static_cast<const host::CompositeHandle*>(r->lpArg1);
  return genHeaderCompose(v, r->lParam > 0 ? list : nullptr);
}

host::Status OpHdrDirty(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r, int32_t) {
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  int32_t dirty = 0;
  const host::Status s = genDirty(v, &dirty);
  std::memcpy(r->lpArg1, &dirty, sizeof dirty);
  return s;
}

host::Status AfterRead(ViewInstance* v, host::Status s) {
  if (host::isError(s)) return s;
  return host::mergeStatus(s, HeaderAfterRead(v));
}

host::Status OpHdrRead(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return AfterRead(v, xxxRead(v, false));
}

host::Status OpHdrReadLock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return AfterRead(v, xxxRead(v, true));
}

host::Status OpHdrFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return AfterRead(v, genFetch(v, false));
}

host::Status OpHdrFetchLock(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return AfterRead(v, genFetch(v, true));
}

host::Status OpHdrFilterFetch(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                              int32_t) {
  return AfterRead(v, genFilterFetch(v, r->lField));
}

host::Status OpHdrInsert(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return HeaderInsert(v);
}

host::Status OpHdrUpdate(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return HeaderUpdate(v);
}

host::Status OpHdrDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return HeaderDelete(v);
}

host::Status OpHdrDeleteAll(const ViewDescriptor&, ViewInstance* v, host::RotoRequest*, int32_t) {
  return HeaderDeleteAll(v);
}

host::Status OpHdrFilterDelete(const ViewDescriptor&, ViewInstance* v, host::RotoRequest* r,
                               int32_t) {
  return HeaderFilterDelete(v, static_cast<const char*>(r->lpArg1), r->lField);
}

// Cancel: the detail first, then the template's cancel (whose
// re-initialisation cascades once more through HeaderAfterInit).
host::Status OpHdrCancel(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                         int32_t size) {
  host::Status s = MapOpToDetails(v, host::OP_CANCEL);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, OpCancel(d, v, r, size));
}

host::Status OpHdrRevisionCancel(const ViewDescriptor& d, ViewInstance* v, host::RotoRequest* r,
                                 int32_t size) {
  host::Status s = MapOpToDetails(v, host::OP_CANCEL);
  if (host::isError(s)) return s;
  return host::mergeStatus(s, OpRevisionCancel(d, v, r, size));
}

// -10003: the key-0 segment count with the header bit, one word.
host::Status OpHdrInstanceInfo(const ViewDescriptor& d, ViewInstance*, host::RotoRequest* r,
                               int32_t) {
  auto* words = static_cast<int32_t*>(r->lpArg1);
  auto* count = static_cast<int32_t*>(r->lpArg2);
  if (words == nullptr || count == nullptr) return host::VIEW_BAD_SIZE;
  words[0] = kInfoHeaderBit | Key0Segments(d);
  *count = 1;
  return host::VIEW_OK;
}

struct LayerSlot {
  int32_t op;
  OpHandler handler;
};

// The operations the header build answers itself; every other operation
// is the template's common handler.
constexpr LayerSlot kHeaderOps[] = {
    {host::OP_COMPOSE, OpHdrCompose},                 // attach the detail, map the key
    {host::OP_DIRTY, OpHdrDirty},                     // header or lines changed
    {host::OP_READ, OpHdrRead},                       // read, then reposition the detail
    {host::OP_READ_LOCK, OpHdrReadLock},              //
    {host::OP_INSERT, OpHdrInsert},                   // header row and lines together
    {host::OP_UPDATE, OpHdrUpdate},                   //
    {host::OP_DELETE, OpHdrDelete},                   // lines, then the header row
    {host::OP_FETCH, OpHdrFetch},                     // fetch, then reposition the detail
    {host::OP_FETCH_LOCK, OpHdrFetchLock},            //
    {host::OP_CANCEL, OpHdrCancel},                   // the detail's cancel first
    {host::OP_INSTANCE_INFO, OpHdrInstanceInfo},      // header bit and key-0 segments
    {host::OP_FILTER_DELETE, OpHdrFilterDelete},      // headers with their lines
    {host::OP_FILTER_FETCH, OpHdrFilterFetch},        // fetch, then reposition the detail
    {host::OP_REVISION_CANCEL, OpHdrRevisionCancel},  // the detail's cancel first
    {host::OP_DELETE_ALL, OpHdrDeleteAll},            // both tables emptied together
};

}  // namespace

OpHandler HeaderHandler(const ViewDescriptor& d, int32_t op) {
  if (d.layer != LayerKind::kHeaderLines) return nullptr;
  // A view that answers Dirty from its own flag keeps that build variant.
  if (op == host::OP_DIRTY && (d.flags & kViewDirtyInline)) return nullptr;
  for (const LayerSlot& s : kHeaderOps)
    if (s.op == op) return s.handler;
  return nullptr;
}

// --- the layer's record ------------------------------------------------------------------

namespace {

// A value put into a mapped header key field goes to the detail too.
host::Status HeaderPut(ViewInstance* v, int32_t n, host::Status status) {
  if (host::isError(status)) return status;
  return host::mergeStatus(
      status, PutCmpField(v, n, FieldData(v, n, v->images), FieldDef(*v->desc, n).wLength));
}

}  // namespace

const LayerOps kHeaderLinesLayer = {
    .kind = LayerKind::kHeaderLines,
    .name = "header-lines",
    .handler = HeaderHandler,
    .afterPut = HeaderPut,
    .afterInit = HeaderAfterInit,
};

}  // namespace tmpl
