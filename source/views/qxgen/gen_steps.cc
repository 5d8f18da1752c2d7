// The helpers the steps share and the company's views (gen_steps.h).
#include "gen_steps.h"

#include <cassert>
#include <cstdio>
#include <cstring>

#include "design/rept_fields.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/runtime.h"
#include "template/composites.h"
#include "template/fieldblock.h"
#include "template/messages.h"
#include "template/viewcalls.h"

namespace qxgen {

// Field numbers start at 1, so n is stored at fields[n - 1]. With three fields, n = 3 gives
// fields[2], while n = 0 or n = 4 gives nullptr.
const std::vector<unsigned char>* DefinitionRecord::Raw(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > fields.size()) return nullptr;
  return &fields[static_cast<size_t>(n) - 1];
}

// A missing field gives ""; otherwise Trimmed strips trailing blanks and zero bytes, leaving
// leading blanks as they are.
std::string DefinitionRecord::Text(int32_t n) const {
  const std::vector<unsigned char>* f = Raw(n);
  return f == nullptr ? std::string() : Trimmed(f->data(), f->size());
}

// The stored width picks the type: 2 bytes are read as int16_t and sign-extended, 4 bytes as
// int32_t. Any other width, such as a 6-byte text field, answers 0. memcpy avoids unaligned reads.
int32_t DefinitionRecord::Int(int32_t n) const {
  const std::vector<unsigned char>* f = Raw(n);
  if (f == nullptr) return 0;
  if (f->size() == 2) {
    int16_t x;
    std::memcpy(&x, f->data(), 2);
    return x;
  }
  if (f->size() == 4) {
    int32_t x;
    std::memcpy(&x, f->data(), 4);
    return x;
  }
  return 0;
}

std::string RunDefinitions::ReportColSetId() const { return rept.Text(qxdesign::rept::kColSetId); }

GenRun::GenRun(tmpl::ViewInstance* v_, work::WorkDb& db_, const work::WorkCatalogue& cat_,
               host::MeterId meter_)
    : v(v_), db(db_), cat(cat_), meter(meter_) {}

namespace {
constexpr int kSeverityInfo = 1;
}  // namespace

// Only the tail is trimmed; an all-blank or all-zero field becomes "".
std::string Trimmed(const void* p, size_t n) {
  std::string s(static_cast<const char*>(p), n);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
std::string RequestText(tmpl::ViewInstance* v, int32_t field, size_t n) {
  // A field of the request, read at no more than its width.
  assert(v != nullptr && field >= 1 && field <= kFieldCount);
  // n must not exceed the field's width, so the copy stays inside that field's bytes in the record
  // image.
  assert(n <= tmpl::FieldDef(*v->desc, field).wLength);
  return Trimmed(tmpl::FieldData(v, field, v->images), n);
}
// resize pads with blanks or cuts: "AB" at 4 gives "AB  ", and "ABCDE" at 4 gives "ABCD".
std::string Padded(std::string s, size_t n) {
  s.resize(n, ' ');
  return s;
}

std::string FormatText(const char* format, const std::string& a, const std::string& b,
                       const std::string& c) {
  char out[512];
  // All three strings are passed whether or not the format uses them; output past 511 characters
  // is dropped.
  std::snprintf(out, sizeof out, format, a.c_str(), b.c_str(), c.c_str());
  return out;
}

host::Status CancelledByUser(tmpl::ViewInstance* v) {
  assert(v != nullptr);
  host::msgPostText(v->hpib, kSeverityInfo, kMsgCancelled);
  return host::VIEW_CANCELLED;
}

bool Consolidating(tmpl::ViewInstance* v) {
  return tmpl::RecordInt16(v, kSortBy) == kSortByCompany && tmpl::RecordInt16(v, kSwConsol) == 1;
}

const unsigned char* RunSeqNo(tmpl::ViewInstance* v) {
  assert(v != nullptr);
  return tmpl::FieldData(v, kSeqNo, v->images);
}

// RunningStatus merges each answer, so warnings from the browse, fetches and callbacks survive to
// the end. VIEW_END ends the loop with the merged status; a failing browse or fetch returns
// traced, and an error from each() returns untraced.
host::Status BrowseAll(const tmpl::CompositeSlot& slot, const std::string& filter,
                       const char* source, const std::function<host::Status()>& each,
                       const std::string& browseText, const std::string& fetchText) {
  assert(slot.view != nullptr);
  host::RunningStatus s;
  if (!s.Ok(TraceFailed(
          tmpl::viewExtendedBrowse(slot, filter.c_str(), true), source, __LINE__,
          browseText.empty() ? "viewExtendedBrowse (slot, filter, true)" : browseText.c_str())))
    return s;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(slot);
    if (f == host::VIEW_END) return s;
    if (!s.Ok(f))
      return TraceFailed(s, source, __LINE__,
                         fetchText.empty() ? "viewExtendedFetch (slot)" : fetchText.c_str());
    if (!s.Ok(each())) return s;
  }
}

// The composite is copied out of v->composites only after the open succeeds, so out is left
// untouched on failure.
host::Status OpenSlot(tmpl::ViewInstance* v, int32_t slot, tmpl::CompositeSlot* out) {
  assert(v != nullptr && slot >= 0 && slot < kSlotCount);
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, tmpl::OpenComposite(v, slot)))) return s;
  *out = v->composites[slot];
  return s;
}

// A linear search of this company's opened views reuses a handle instead of opening the view
// twice. An open that succeeds but yields no view handle answers HOST_PLUGIN_FAULT and records
// nothing.
host::Status CompanyView(tmpl::ViewInstance* v, CompanyRun& c, const char* viewId,
                         tmpl::CompositeSlot* out) {
  assert(c.link != 0);
  for (const auto& [id, slot] : c.views)
    if (id == viewId) {
      *out = slot;
      return host::VIEW_OK;
    }
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  host::RunningStatus s;
  if (!s.Ok(GEN_TRACED(kTraceView, host::viewOpenById(v->hpib, host::viewIdFromText(viewId), c.link,
                                                      0, nullptr, 0, &rvh, &view))))
    return s;
  if (view == 0) return host::HOST_PLUGIN_FAULT;
  const tmpl::CompositeSlot slot{tmpl::SlotHandle(rvh), tmpl::SlotHandle(view)};
  c.views.emplace_back(viewId, slot);
  *out = slot;
  return s;
}

void CloseCompanyViews(tmpl::ViewInstance*, CompanyRun& c) {
  // Last opened first: a view composed over another goes before it.
  for (auto it = c.views.rbegin(); it != c.views.rend(); ++it) tmpl::viewExtendedClose(it->second);
  // Clearing the list lets a later CompanyView for the same company open the view afresh.
  c.views.clear();
}

// When the link reports no stored-value fault, s comes back unchanged and the messages stay.
// Otherwise the stack is emptied and only its first keep messages are reposted, followed by the
// fault line: five messages with keep 2 leave the first two plus that line.
host::Status NameStoredValue(tmpl::ViewInstance* v, const CompanyRun& c, const char* viewId,
                             int keep, host::Status s) {
  host::StoredValueFault fault;
  if (host::lnkStoredValueFault(c.link, &fault) != 0) return s;
  const std::vector<host::Message> all = host::msgAll(v->hpib);
  host::msgClear(v->hpib);
  for (int i = 0; i < keep && i < static_cast<int>(all.size()); ++i)
    host::msgPostText(v->hpib, all[static_cast<size_t>(i)].severity,
                      all[static_cast<size_t>(i)].text);
  host::msgPostText(v->hpib, tmpl::kSeverityError,
                    "Company " + c.id.orgId + ", " + host::storedValueFaultLine(fault, viewId));
  return s;
}

}  // namespace qxgen
