// The process commands of QX0120 (colh_process.h).
#include "colh_process.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "colh_create.h"
#include "column_shift.h"
#include "design/cold_fields.h"
#include "design/column_calc_order.h"
#include "design/column_codes.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/table.h"
#include "host/text.h"
#include "lines_mode.h"
#include "qxcolh_fields.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/records.h"
#include "template/set_ops.h"
#include "template/viewcalls.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnNumber;
using qxdesign::kCodeWidth;
using qxdesign::kMaxColumns;

namespace {

// The detail field of reference i (column_line.h order).
int32_t RefField(int i) {
  return i < kRefCol1 ? qxdesign::cold::kHdrTo1 + i : qxdesign::cold::kCol1 + (i - kRefCol1);
}

constexpr tmpl::CopySetSpec kCopy = {kColSetId, kCopyTo, &qxdesign::cold::kStoredSpec,
                                     kMsgCopyExists, kMsgCopyBlank};

std::string Trimmed(const unsigned char* data, size_t size) {
  std::string s(reinterpret_cast<const char*>(data), size);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

std::string SetId(tmpl::ViewInstance* v) {
  return Trimmed(tmpl::FieldData(v, kColSetId, v->images), 12);
}

void Post(tmpl::ViewInstance* v, int32_t message, const std::vector<std::string>& args) {
  const char* a[3] = {nullptr, nullptr, nullptr};
  for (size_t i = 0; i < args.size() && i < 3; ++i) a[i] = args[i].c_str();
  host::msgPost(v->hpib, host::kAppQX, message, tmpl::kSeverityError, a[0], a[1], a[2]);
}

const tmpl::CompositeSlot* Detail(tmpl::ViewInstance* v) {
  if (v->composites == nullptr || v->composites[kDetailSlot].view == nullptr) return nullptr;
  return &v->composites[kDetailSlot];
}

host::Status GetText(const tmpl::CompositeSlot& d, int32_t field, size_t size, std::string* out) {
  out->assign(size, ' ');
  return tmpl::viewExtendedGet(d, field, out->data(), static_cast<int32_t>(size));
}

host::Status PutText(const tmpl::CompositeSlot& d, int32_t field, const std::string& value) {
  return tmpl::viewExtendedPut(d, field, value.data(), static_cast<int32_t>(value.size()), false);
}

// Reads the line whose code is `code` into the detail's record.
host::Status ReadLine(const tmpl::CompositeSlot& d, const std::string& code) {
  const host::Status s = PutText(d, qxdesign::cold::kColId, code);
  if (host::isError(s)) return s;
  return tmpl::viewExtendedRead(d);
}

// Writes the references and formula of `line` into the detail's record.
host::Status PutRefs(const tmpl::CompositeSlot& d, const ColumnLine& line) {
  for (int i = 0; i < kRefCount; ++i) {
    const host::Status s = PutText(d, RefField(i), line.refs[i]);
    if (host::isError(s)) return s;
  }
  return PutText(d, qxdesign::cold::kFormula, line.formula);
}

// The moves of a shift in the detail's line cache: the deleted lines go
// first, then every line whose code changes is copied under its new code
// and deleted under its old one (in an order in which no new code is still
// taken), every other changed line is updated in place.
host::Status ApplyShift(const tmpl::CompositeSlot& d, const std::vector<ColumnLine>& before,
                        const ShiftResult& shift, bool upwards) {
  host::Status s = host::VIEW_OK;
  std::vector<bool> gone(kMaxColumns + 1, false);
  for (const std::string& code : shift.deleted) {
    gone[ColumnNumber(code)] = true;
    s = ReadLine(d, code);
    if (!host::isError(s)) s = tmpl::viewExtendedDelete(d);
    if (host::isError(s)) return s;
  }
  // `shift.lines` holds the lines in the input order, the deleted ones
  // left out.
  const std::vector<ColumnLine>& after = shift.lines;
  std::vector<std::pair<const ColumnLine*, const ColumnLine*>> pairs;
  size_t j = 0;
  for (const ColumnLine& b : before) {
    if (gone[ColumnNumber(b.colId)]) continue;
    pairs.emplace_back(&b, &after[j++]);
  }
  auto number = [](const ColumnLine* l) { return ColumnNumber(l->colId); };
  std::sort(pairs.begin(), pairs.end(), [&](const auto& x, const auto& y) {
    return upwards ? number(x.first) > number(y.first) : number(x.first) < number(y.first);
  });
  for (const auto& [b, a] : pairs) {
    const bool moved = ColumnNumber(b->colId) != ColumnNumber(a->colId);
    if (!moved && b->refs == a->refs && b->formula == a->formula) continue;
    s = ReadLine(d, b->colId);
    if (host::isError(s)) return s;
    if (moved) {
      s = PutText(d, qxdesign::cold::kColId, a->colId);
      if (!host::isError(s)) s = PutRefs(d, *a);
      if (!host::isError(s)) s = tmpl::viewExtendedInsert(d);
      if (!host::isError(s)) s = ReadLine(d, b->colId);
      if (!host::isError(s)) s = tmpl::viewExtendedDelete(d);
    } else {
      s = PutRefs(d, *a);
      if (!host::isError(s)) s = tmpl::viewExtendedUpdate(d);
    }
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

enum class Shift { kInsert, kDelete, kDeleteEmpty };

host::Status ShiftColumns(tmpl::ViewInstance* v, Shift kind) {
  const tmpl::CompositeSlot* d = Detail(v);
  if (d == nullptr) {
    // Without lines there is no empty column to delete.
    if (kind == Shift::kDeleteEmpty) return host::VIEW_OK;
    Post(v, kMsgNoLines, {});
    return host::VIEW_CHECK_FAILED;
  }
  // Unsaved changes: a changed stored field (the command fields do not
  // count) or pending lines.
  int32_t dirty = 0;
  for (int32_t n = 1; n < kProcessCmd && dirty == 0; ++n)
    if (v->attribs[n] & tmpl::kAttrChanged) dirty = 1;
  host::Status s = host::VIEW_OK;
  if (dirty == 0) s = tmpl::DetailsDirty(v, &dirty);
  if (host::isError(s)) return s;
  if (dirty != 0) {
    Post(v, kMsgUnsavedChanges, {SetId(v)});
    return host::VIEW_CHECK_FAILED;
  }
  int32_t exists = 0;
  s = tmpl::genExists(v, &exists);
  if (host::isError(s)) return s;
  if (exists == 0) {
    Post(v, kMsgSetNotStored, {SetId(v)});
    return host::VIEW_CHECK_FAILED;
  }
  std::vector<ColumnLine> lines;
  s = ReadColumnLines(v, &lines);
  if (host::isError(s)) return s;
  const std::string at(reinterpret_cast<const char*>(tmpl::FieldData(v, kPColId, v->images)),
                       kCodeWidth);
  ShiftResult shift;
  switch (kind) {
    case Shift::kInsert: shift = InsertColumn(lines, at); break;
    case Shift::kDelete: shift = DeleteColumn(lines, at); break;
    case Shift::kDeleteEmpty: shift = DeleteEmptyColumns(lines); break;
  }
  if (!shift.ok) {
    Post(v, shift.message, shift.args);
    return host::VIEW_CHECK_FAILED;
  }
  if (kind == Shift::kDeleteEmpty && shift.deleted.empty()) return host::VIEW_OK;
  // Lines nobody typed: their references move with their columns.
  s = WritingLines(*d, [&] { return ApplyShift(*d, lines, shift, kind == Shift::kInsert); });
  // The moved lines and the header's stamp in one transaction.
  if (!host::isError(s)) s = tmpl::HeaderUpdate(v);
  if (host::isError(s)) tmpl::MapOpToDetails(v, host::OP_CANCEL);
  return s;
}

// Every line the detail `d` shows of its current set.
host::Status ReadLinesOf(const tmpl::CompositeSlot& d, std::vector<ColumnLine>* lines) {
  lines->clear();
  host::Status s = tmpl::viewExtendedBrowse(d, "", true);
  if (host::isError(s)) return s;
  while (true) {
    s = tmpl::viewExtendedFetch(d);
    if (host::isError(s)) break;
    ColumnLine l;
    int16_t n = 0;
    host::Status g = GetText(d, qxdesign::cold::kColId, kCodeWidth, &l.colId);
    if (!host::isError(g)) g = tmpl::viewExtendedGet(d, qxdesign::cold::kFunction, &n, sizeof n);
    l.function = n;
    if (!host::isError(g)) g = tmpl::viewExtendedGet(d, qxdesign::cold::kCalcType, &n, sizeof n);
    l.calcType = n;
    for (int i = 0; i < kRefCount && !host::isError(g); ++i)
      g = GetText(d, RefField(i), kCodeWidth, &l.refs[i]);
    std::string heading;
    for (int i = 0; i < kHeadingLines && !host::isError(g); ++i) {
      g = GetText(d, qxdesign::cold::kHeader1 + i, qxdesign::cold::kHeaderWidth, &heading);
      if (heading.find_first_not_of(std::string(" \0", 2)) != std::string::npos)
        l.headingsBlank = false;
    }
    if (!host::isError(g)) g = GetText(d, qxdesign::cold::kFormula, kFormulaWidth, &l.formula);
    if (host::isError(g)) return g;
    while (!l.formula.empty() && l.formula.back() == ' ') l.formula.pop_back();
    lines->push_back(std::move(l));
  }
  // The end of the lines is the normal way out.
  return s == host::VIEW_END ? host::VIEW_OK : s;
}

// Whether the header of set `id` is stored, asked through the instance's
// second instance of this view (composite 1), so that the client's record
// and browse stay as they are.
host::Status SetStored(tmpl::ViewInstance* v, const std::string& id, bool* stored) {
  *stored = false;
  host::Status s = tmpl::OpenComposite(v, kLookupSelf);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& self = v->composites[kLookupSelf];
  int32_t exists = 0;
  s = tmpl::viewExtendedInit(self);
  if (!host::isError(s)) s = PutText(self, kColSetId, id);
  if (!host::isError(s)) s = tmpl::viewExtendedExists(self, &exists);
  *stored = exists != 0;
  return s;
}

// Every line of the set `id` as stored, through the instance's own lookup
// of the lines (composite 2, opened on first use): a client's detail may
// hold lines it has not saved, or be missing.
host::Status ReadStoredLines(tmpl::ViewInstance* v, const std::string& id,
                             std::vector<ColumnLine>* lines) {
  host::Status s = tmpl::OpenComposite(v, kLookupLines);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& stored = v->composites[kLookupLines];
  // The browse keeps to the lines of the set the record names.
  s = tmpl::viewExtendedInit(stored);
  if (!host::isError(s)) s = PutText(stored, qxdesign::cold::kColSetId, id);
  if (host::isError(s)) return s;
  return ReadLinesOf(stored, lines);
}

host::Status CalcOrderCommand(tmpl::ViewInstance* v) {
  unsigned char* out = tmpl::FieldData(v, kTopoSort, v->images);
  constexpr size_t kWidth = 300;
  std::memset(out, ' ', kWidth);
  // The order of the set as stored, which is what a report computes.
  const std::string id = SetId(v);
  bool stored = false;
  host::Status s = SetStored(v, id, &stored);
  if (host::isError(s)) return s;
  if (!stored) {
    Post(v, kMsgOrderNotStored, {id});
    return host::VIEW_CHECK_FAILED;
  }
  std::vector<ColumnLine> lines;
  s = ReadStoredLines(v, id, &lines);
  if (host::isError(s)) return s;
  const CalcOrderResult r = CalcOrder(lines);
  if (r.kind == CalcOrderResult::kRefused) {
    std::memcpy(out, kCycleText, std::strlen(kCycleText));
    Post(v, r.message, r.args);
    return kCalcOrderRefused;
  }
  std::memcpy(out, r.order.data(), std::min(r.order.size(), kWidth));
  return host::VIEW_OK;
}

}  // namespace

host::Status ReadColumnLines(tmpl::ViewInstance* v, std::vector<ColumnLine>* lines) {
  lines->clear();
  const tmpl::CompositeSlot* d = Detail(v);
  if (d == nullptr) return host::VIEW_OK;
  return ReadLinesOf(*d, lines);
}

host::Status ColhProcessEtc(tmpl::ViewInstance* v) {
  int16_t cmd = 0;
  std::memcpy(&cmd, tmpl::FieldData(v, kProcessCmd, v->images), sizeof cmd);
  switch (cmd) {
    case kCmdInsertColumn: return ShiftColumns(v, Shift::kInsert);
    case kCmdDeleteColumn: return ShiftColumns(v, Shift::kDelete);
    case kCmdDeleteEmpty: return ShiftColumns(v, Shift::kDeleteEmpty);
    case kCmdCalcOrder: return CalcOrderCommand(v);
    case kCmdCopySet: return tmpl::CopySet(v, kCopy);
    default: return ColhRestorePredefined(v);
  }
}

}  // namespace qxcolh
