// The commands of QX0110 (set_commands.h).
#include "set_commands.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>

#include "design/row_calc_order.h"
#include "design/row_image.h"
#include "design/rowd_fields.h"
#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/table.h"
#include "host/text.h"
#include "qxrowh_fields.h"
#include "renumber.h"
#include "template/messages.h"
#include "template/set_ops.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"

namespace qxrowh {

using namespace qxdesign::rowd;  // the rows of a set and their order
namespace {

const tmpl::TableDef& Lines() { return qxdesign::rowd::kTables[0]; }

size_t Offset(int32_t field) { return qxdesign::rowd::Entry(field).offset; }
size_t Size(int32_t field) { return qxdesign::rowd::Entry(field).wLength; }

host::Status Post(tmpl::ViewInstance* v, const RowProblem& p) {
  const char* a[3] = {nullptr, nullptr, nullptr};
  for (size_t i = 0; i < p.args.size() && i < 3; ++i) a[i] = p.args[i].c_str();
  host::msgPost(v->hpib, host::kAppQX, p.text, tmpl::kSeverityError, a[0], a[1], a[2]);
  return kCommandRefused;
}

const char* SetId(tmpl::ViewInstance* v) {
  return reinterpret_cast<const char*>(tmpl::FieldData(v, kRowSetId, v->images));
}

int16_t CalcI16(tmpl::ViewInstance* v, int32_t field) {
  int16_t x = 0;
  std::memcpy(&x, tmpl::FieldData(v, field, v->images), sizeof x);
  return x;
}

host::Status CalcOrderCommand(tmpl::ViewInstance* v) {
  std::vector<RowRefs> rows;
  const host::Status s = rowhLoadSet(v->wLinkNo, SetId(v), &rows);
  if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  RowProblem problem;
  if (!CheckRangeEnds(rows, &problem)) return Post(v, problem);
  if (RowCalcOrder(rows).circular) return Post(v, RowProblem{kTextCircular, {}});
  return host::VIEW_OK;
}

// Rewrites every row of the plan in the open lines table `h` (key 0:
// ROWSETID, SEQNO). The caller holds the transaction.
host::Status ApplyPlan(tmpl::ViewInstance* v, host::TableHandle h, const RenumberPlan& plan) {
  std::vector<unsigned char> image(Lines().spec->recordLength);
  for (const RowRefs& r : plan.rows) {
    std::fill(image.begin(), image.end(), ' ');
    std::memcpy(image.data() + Offset(qxdesign::rowd::kRowSetId), SetId(v),
                Size(qxdesign::rowd::kRowSetId));
    std::memcpy(image.data() + Offset(qxdesign::rowd::kSeqNo), &r.seqNo, sizeof r.seqNo);
    host::Status s = host::tblRead(v->wLinkNo, h, 0, image.data(), image.size(), true);
    if (s != host::VIEW_OK) return s;
    WriteRowRefs(r, image.data());
    s = host::tblUpdate(v->wLinkNo, h, image.data(), image.size());
    if (s != host::VIEW_OK) return s;
  }
  return host::VIEW_OK;
}

host::Status RenumberCommand(tmpl::ViewInstance* v) {
  int32_t dirty = 0;
  host::Status s = tmpl::DetailsDirty(v, &dirty);
  if (host::isError(s)) return s;
  if (dirty != 0) return Post(v, RowProblem{kTextRowsUnsaved, {}});
  std::vector<RowRefs> rows;
  s = rowhLoadSet(v->wLinkNo, SetId(v), &rows);
  if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  RenumberPlan plan;
  RowProblem problem;
  if (!rowhRenumber(rows, CalcI16(v, kRenStartNo), CalcI16(v, kRenIncrmnt), &plan, &problem))
    return Post(v, problem);

  host::TableHandle h = 0;
  s = host::tblOpen(v->wLinkNo, Lines().spec, 0, &h);
  if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  s = tmpl::fileTransBegin(v);
  if (s == host::VIEW_OK) {
    const host::Status a = ApplyPlan(v, h, plan);
    if (a == host::VIEW_OK) {
      s = tmpl::fileTransCommit(v);
    } else {
      tmpl::fileTransRollback(v);
      s = tmpl::dbErrorV(v, a);
    }
  }
  host::tblClose(v->wLinkNo, h);
  if (s != host::VIEW_OK) return s;
  // The detail shows the renumbered rows.
  return tmpl::HeaderAfterRead(v);
}

// --- moving a row ------------------------------------------------------------------

constexpr char kTempRowId[] = "000000000000";

// The first failing step (an error) ends a move.
#define MOVE_STEP(call)                     \
  do {                                      \
    const host::Status step_ = (call);      \
    if (host::isError(step_)) return step_; \
  } while (0)

host::Status PutSeq(const tmpl::CompositeSlot& d, int32_t seq) {
  return tmpl::viewExtendedPut(d, qxdesign::rowd::kSeqNo, &seq, sizeof seq, true);
}

host::Status GetSeq(const tmpl::CompositeSlot& d, int32_t* seq) {
  return tmpl::viewExtendedGet(d, qxdesign::rowd::kSeqNo, seq, sizeof *seq);
}

// Moves the detail's current row one place down (or up) among the lines
// the detail shows, its pending lines included: a copy under a free
// SEQNO past the neighbour, then the original deleted and the copy given
// the row's ID back. Everything stays pending in the detail until the
// header is written. The last row does not move down, the first not up.
// A row whose new place has no whole SEQNO left is refused with the
// detail's message for a full gap (nothing changed).
host::Status MoveCommand(tmpl::ViewInstance* v, bool down) {
  const tmpl::CompositeSlot& d = v->composites[tmpl::kDetailComposite];
  if (d.view == nullptr) return host::VIEW_OK;
  int32_t a = 0;
  char id[12];
  MOVE_STEP(GetSeq(d, &a));
  MOVE_STEP(tmpl::viewExtendedGet(d, qxdesign::rowd::kRowId, id, sizeof id));
  // The neighbour B and the row beyond it (0 when there is none).
  MOVE_STEP(tmpl::viewExtendedBrowse(d, "", down));
  // The walk goes through the set's lines in the direction of the move:
  // the row itself, then its neighbour and the row beyond.
  int32_t seen[3] = {0, 0, 0};
  int found = 0;
  while (found < 3 && tmpl::viewExtendedFetch(d) == host::VIEW_OK) {
    int32_t seq = 0;
    MOVE_STEP(GetSeq(d, &seq));
    if (found == 0 && seq != a) continue;
    seen[found++] = seq;
  }
  if (found < 2) {
    MOVE_STEP(PutSeq(d, a));
    return tmpl::viewExtendedRead(d);  // the last (first) row stays
  }
  const int32_t b = seen[1], beyond = seen[2];
  int64_t c;
  if (beyond != 0) {
    c = (static_cast<int64_t>(b) + beyond) / 2;
  } else {
    c = down ? static_cast<int64_t>(b) + tmpl::kLineStep : static_cast<int64_t>(b) / 2;
  }
  if (c == b || c == beyond || c <= 0 || c > INT32_MAX) {
    PutSeq(d, a);
    tmpl::viewExtendedRead(d);
    host::msgPost(v->hpib, host::kAppQX, tmpl::kMsgNoLineRoom, tmpl::kSeverityError,
                  std::to_string(b).c_str());
    return kCommandRefused;
  }
  MOVE_STEP(PutSeq(d, a));
  MOVE_STEP(tmpl::viewExtendedRead(d));
  MOVE_STEP(PutSeq(d, static_cast<int32_t>(c)));
  MOVE_STEP(tmpl::viewExtendedPut(d, qxdesign::rowd::kRowId, kTempRowId, 12, false));
  MOVE_STEP(tmpl::viewExtendedInsert(d));
  MOVE_STEP(PutSeq(d, a));
  MOVE_STEP(tmpl::viewExtendedRead(d));
  MOVE_STEP(tmpl::viewExtendedDelete(d));
  MOVE_STEP(PutSeq(d, static_cast<int32_t>(c)));
  MOVE_STEP(tmpl::viewExtendedRead(d));
  MOVE_STEP(tmpl::viewExtendedPut(d, qxdesign::rowd::kRowId, id, sizeof id, false));
  return tmpl::viewExtendedUpdate(d);
}

#undef MOVE_STEP

}  // namespace

host::Status rowhLoadSet(uint16_t link, const char* setId, std::vector<RowRefs>* rows) {
  rows->clear();
  host::TableHandle h = 0;
  host::Status s = host::tblOpen(link, Lines().spec, 0, &h);
  if (s != host::VIEW_OK) return s;
  std::vector<unsigned char> image(Lines().spec->recordLength, ' ');
  std::memcpy(image.data() + Offset(qxdesign::rowd::kRowSetId), setId,
              Size(qxdesign::rowd::kRowSetId));
  s = host::tblBrowse(link, h, 0, image.data(), image.size(), 1, 0, nullptr);
  while (s == host::VIEW_OK) {
    rows->push_back(ReadRowRefs(image.data()));
    s = host::tblFetch(link, h, image.data(), image.size());
  }
  if (s == host::DB_END_OF_TABLE) s = host::VIEW_OK;
  host::tblClose(link, h);
  return s;
}

host::Status rowhProcessEtc(tmpl::ViewInstance* v) {
  const tmpl::CopySetSpec copy = {kRowSetId, kCopyTo, Lines().spec, kTextSetExists, kTextSetBlank};
  switch (CalcI16(v, kProcessCmd)) {
    case kCmdCalcOrder: return CalcOrderCommand(v);
    case kCmdRenumber: return RenumberCommand(v);
    case kCmdMoveUp: return MoveCommand(v, false);
    case kCmdMoveDown: return MoveCommand(v, true);
    case kCmdCopySet: return tmpl::CopySet(v, copy);
    default: return host::VIEW_OK;
  }
}

}  // namespace qxrowh
