// Reading a generated run through the output views (run.h).
//
// Map: the printed-field tables; resolving them against a view (RunView);
// the run's page header rows, totals and headings; the calculation columns
// of its column set; its specification's paper; the report lines.
#include "run.h"

#include <array>
#include <cassert>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>

#include "host/decimal.h"
#include "host/host_session.h"
#include "host/paper.h"
#include "host/runs.h"
#include "host/runtime.h"

namespace host::report {
namespace {

bool EndOfBrowse(Status st) { return st == VIEW_END || st == DB_END_OF_TABLE; }

// --- the printed-field tables ----------------------------------------------------------
// The tables themselves are in printed.h, beside the handles the document
// reads them by; here each output view finds its table, and an entry its
// field names in slot order.

struct PrintedView {
  const char* viewId;
  const Printed* fields;
  size_t count;
};

template <class V>
constexpr PrintedView View(const char* viewId) {
  return PrintedView{viewId, V::kFields, std::size(V::kFields)};
}

constexpr PrintedView kPrintedViews[] = {
    View<LineView>(LineView::kViewId),   View<HeadView>(HeadView::kViewId),
    View<TotalView>(TotalView::kViewId), View<HeadingView>("QX0411"),
    View<HeadingView>("QX0412"),         View<HeadingView>("QX0413"),
    View<HeadingView>("QX0414"),         View<HeadingView>("QX0415"),
};

// The letters of amount column n (1..99): A..Z, AA..AZ, BA..BZ, CA..CU.
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

// The names of entry `p`, in slot order (slotAt, printed.h).
void Expand(const Printed& p, std::vector<std::string>* out) {
  const std::string name = p.name;
  const int members = familyMembers(p.family);
  switch (p.family) {
    case Family::kOne: out->push_back(name); break;
    case Family::kColumns:
      for (int c = 1; c <= members; ++c) out->push_back(name + Letters(c));
      break;
    case Family::kHeader:
    case Family::kHeadings:
      for (int n = 1; n <= members; ++n) out->push_back(name + std::to_string(n));
      break;
    case Family::kGroups:
    case Family::kAmounts:
    case Family::kRates:
      for (int g = static_cast<int>(firstGroup(p.family)); g < 4; ++g)
        out->push_back(kCellGroupPrefixes[g] + name);
      break;
  }
}

const PrintedView* FindView(const std::string& viewId) {
  for (const PrintedView& v : kPrintedViews)
    if (viewId == v.viewId) return &v;
  return nullptr;
}

// --- resolving them against a view -----------------------------------------------------

// An output view opened on one run, its printed fields resolved against
// the view's layout: each field's number, type and place in the block
// that one block get fills per row, in slot order.
class RunView {
 public:
  // Opens `viewId`, one of the views of printed-field table V, through the
  // session's company link and resolves the fields of V's table. 0; the
  // view's statuses; VIEW_BAD_FIELD when the view lacks a printed field.
  // *why says what failed (`seqno` names the run in it).
  template <class V>
  Status Open(HostSession& session, const char* viewId, const std::string& seqno,
              std::string* why) {
    assert(FindView(viewId) != nullptr && FindView(viewId)->fields == V::kFields);
    Status st = session.openView(viewId, session.companyLink(), &view_);
    if (st != 0) {
      *why = std::string("cannot open the output view ") + viewId;
      return st;
    }
    std::unordered_map<std::string, size_t> layout;  // the view's field name -> position
    const std::vector<std::string>& names = view_->fieldNames();
    for (size_t i = 0; i < names.size(); ++i) layout.emplace(names[i], i);
    std::vector<std::string> fields;
    for (const Printed& p : V::kFields) Expand(p, &fields);
    size_t at = 0;
    for (const std::string& name : fields) {
      const auto it = layout.find(name);
      if (it == layout.end()) {
        *why = "cannot print run " + seqno + ": the output view " + viewId + " has no field " +
               name + ", which the report prints";
        return VIEW_BAD_FIELD;
      }
      const int32_t number = view_->fieldNumbers()[it->second];
      std::array<uint16_t, 4> type{};
      st = viewType(view_->rvh(), view_->handle(), number, type.data());
      if (isError(st)) {
        *why = std::string("cannot read field ") + name + " of the output view " + viewId;
        return st;
      }
      numbers_.push_back(number);
      types_.push_back(type);
      sizes_.push_back(type[1]);
      offsets_.push_back(at);
      at += type[1];
    }
    assert(numbers_.size() == printedWidth<V>());
    block_.assign(at, 0);
    return 0;
  }

  // Browses the rows of run `seqno`: the view's answer.
  Status Browse(const std::string& seqno) {
    assert(view_ != nullptr);
    return view_->browse("SEQNO = " + seqno);
  }

  // The number of printed fields: the slots of a row.
  size_t Width() const { return numbers_.size(); }

  // Fetches the next row and gets its printed fields in one block get.
  // 0; the view's answers (VIEW_END or DB_END_OF_TABLE after the last).
  Status Next() {
    assert(view_ != nullptr);
    Status st = view_->fetch();
    if (st != 0) return st;
    // Cleared first, so that no byte of the row before shows through a
    // value the view writes short (a get starts from a cleared buffer too).
    std::memset(block_.data(), 0, block_.size());
    return viewBlockGet(view_->rvh(), view_->handle(), static_cast<int32_t>(numbers_.size()),
                        numbers_.data(), sizes_.data(), block_.data());
  }

  // The value of printed field `slot` of the row Next fetched, as
  // HostView::get answers it.
  void Value(size_t slot, std::string* value) const {
    assert(slot < numbers_.size());
    assert(offsets_[slot] + sizes_[slot] <= block_.size());
    *value = fieldValueText(types_[slot].data(), block_.data() + offsets_[slot]);
  }

 private:
  std::unique_ptr<HostView> view_;
  std::vector<int32_t> numbers_;
  std::vector<uint16_t> sizes_;
  std::vector<std::array<uint16_t, 4>> types_;
  std::vector<size_t> offsets_;
  std::vector<unsigned char> block_;
};

Status EndOfRun(Status st, const char* viewId, const std::string& seqno, std::string* why) {
  if (EndOfBrowse(st)) return 0;
  *why = std::string("cannot read run ") + seqno + " from the output view " + viewId;
  return st;
}

// Every row of view `viewId`, one of the views of table V, whose run
// number is `seqno`.
template <class V>
Status ReadView(HostSession& session, const char* viewId, const std::string& seqno, RowSet<V>* out,
                std::string* why) {
  RunView v;
  Status st = v.Open<V>(session, viewId, seqno, why);
  if (st != 0) return st;
  st = v.Browse(seqno);
  while (st == 0 && (st = v.Next()) == 0) {
    std::vector<std::string> values(v.Width());
    for (size_t i = 0; i < values.size(); ++i) v.Value(i, &values[i]);
    out->rows.push_back(std::move(values));
  }
  return EndOfRun(st, viewId, seqno, why);
}

bool RunNumber(const std::string& seqno, std::string* why) {
  bool digits = !seqno.empty() && seqno.size() <= 19;
  for (char c : seqno) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) *why = "the report's run number \"" + seqno + "\" is no run number";
  return digits;
}

// A read that leaves a run's calculation columns unknown without being a
// fault: no such record or table, or a user who may not look at it.
bool Unknown(Status st) {
  return st == DB_NOT_FOUND || st == DB_TABLE_MISSING || st == VIEW_NO_RIGHTS;
}

// The number (1 to 99) of column letters "A" to "CU"; 0 for anything else.
int ColumnNumber(std::string id) {
  while (!id.empty() && id.back() == ' ') id.pop_back();
  for (const char c : id)
    if (c < 'A' || c > 'Z') return 0;
  int n = 0;
  if (id.size() == 1) n = id[0] - 'A' + 1;
  if (id.size() == 2) n = 27 + (id[0] - 'A') * 26 + (id[1] - 'A');
  return n >= 1 && n <= 99 ? n : 0;
}

}  // namespace

std::vector<std::string> printedFields(const std::string& viewId) {
  std::vector<std::string> names;
  if (const PrintedView* v = FindView(viewId))
    for (size_t i = 0; i < v->count; ++i) Expand(v->fields[i], &names);
  return names;
}

Status readRunHead(HostSession& session, const std::string& seqno, RunData* out, std::string* why) {
  if (!RunNumber(seqno, why)) return HOST_BAD_ARGUMENT;
  RunData r;
  r.seqno = seqno;
  Status st = ReadView(session, HeadView::kViewId, seqno, &r.head, why);
  if (st == 0) st = ReadView(session, TotalView::kViewId, seqno, &r.totals, why);
  static const char* const kHeadings[kHeadingLines] = {"QX0411", "QX0412", "QX0413", "QX0414",
                                                       "QX0415"};
  for (int n = 0; n < kHeadingLines && st == 0; ++n)
    st = ReadView(session, kHeadings[n], seqno, &r.headings[n], why);
  if (st != 0) return st;
  *out = std::move(r);
  return 0;
}

Status readCalculationColumns(HostSession& session, const std::string& reportId, std::set<int>* out,
                              std::string* why) {
  out->clear();
  if (reportId.empty()) return 0;
  // The column set's lines are read through its header, the detail
  // composed with it (as a client of the design views reads them).
  std::unique_ptr<HostView> spec, header, columns;
  const LinkId link = session.companyLink();
  // A company without the product's design views prints its runs all the
  // same: no calculation column is known there.
  if (session.openView("QX0190", link, &spec) != 0 ||
      session.openView("QX0120", link, &header) != 0 ||
      session.openView("QX0121", link, &columns) != 0) {
    session.clearErrors();
    return 0;
  }
  Status st = header->compose({columns.get()});
  if (!isError(st)) st = columns->compose({header.get()});
  std::string colSetId;
  if (!isError(st)) st = spec->init();
  if (!isError(st)) st = spec->put("REPTDEFID", reportId);
  if (!isError(st)) st = spec->read();
  if (Unknown(st)) {
    session.clearErrors();
    return 0;
  }
  if (!isError(st)) st = spec->get("COLSETID", &colSetId);
  if (isError(st)) {
    *why = "cannot read the report specification " + reportId;
    return st;
  }
  while (!colSetId.empty() && colSetId.back() == ' ') colSetId.pop_back();
  if (colSetId.empty()) return 0;
  st = header->init();
  if (!isError(st)) st = header->put("COLSETID", colSetId);
  if (!isError(st)) st = header->read();
  if (Unknown(st)) {
    session.clearErrors();
    return 0;
  }
  if (!isError(st)) st = columns->browse("FUNCTION = 9");
  std::set<int> found;
  while (!isError(st)) {
    st = columns->fetch();
    if (st != 0) break;
    std::string id;
    st = columns->get("COLID", &id);
    if (isError(st)) break;
    const int n = ColumnNumber(id);
    if (n > 0) found.insert(n);
  }
  if (!EndOfBrowse(st)) {
    *why = "cannot read the columns of column set " + colSetId;
    return st;
  }
  *out = std::move(found);
  return 0;
}

Status readSpecificationPaper(HostSession& session, const std::string& reportId,
                              SpecificationPaper* out, std::string* why) {
  *out = SpecificationPaper{};
  if (reportId.empty()) return 0;
  std::unique_ptr<HostView> spec, options;
  const LinkId link = session.companyLink();
  if (session.openView("QX0190", link, &spec) != 0) {
    session.clearErrors();
    return 0;
  }
  Status st = spec->init();
  if (!isError(st)) st = spec->put("REPTDEFID", reportId);
  if (!isError(st)) st = spec->read();
  if (Unknown(st)) {
    session.clearErrors();
    return 0;
  }
  PageSetup page;
  std::string text[4];
  const char* const kFields[] = {"PAGESIZE", "ORIENTATN", "UDHORIZ", "UDVERT"};
  for (int i = 0; i < 4 && !isError(st); ++i) st = spec->get(kFields[i], &text[i]);
  if (isError(st)) {
    *why = "cannot read the paper of the report specification " + reportId;
    return st;
  }
  page.paper = static_cast<int>(std::strtol(text[0].c_str(), nullptr, 10));
  page.orientation = static_cast<int>(std::strtol(text[1].c_str(), nullptr, 10));
  // The options' measuring unit; a company without options measures in
  // inches, as the report specification view does.
  std::string units = "1";
  if (session.openView("QX0001", link, &options) != 0 || isError(options->init()) ||
      isError(options->read()) || isError(options->get("UNITS", &units))) {
    units = "1";
    session.clearErrors();
  }
  page.unitTwipsMilli = std::strtol(units.c_str(), nullptr, 10) == 1 ? 1440000 : 566929;
  const std::pair<const std::string*, int64_t*> lengths[] = {{&text[2], &page.userWidth},
                                                             {&text[3], &page.userHeight}};
  for (const auto& [value, length] : lengths) {
    unsigned char packed[10] = {};
    if (isError(decFromText(packed, sizeof packed, 3, value->c_str())) ||
        isError(decToScaled64(packed, sizeof packed, length)))
      *length = 0;  // no paper: printedPaper refuses it
  }
  if (printedPaper(page, &out->size)) out->code = page.paper;
  return 0;
}

Status readRunLines(HostSession& session, const RunData& run, LineSink* sink, size_t* count,
                    std::string* why) {
  assert(sink != nullptr);
  if (count != nullptr) *count = 0;
  if (!RunNumber(run.seqno, why)) return HOST_BAD_ARGUMENT;
  // One row of values, reused: a line the sink does not want costs the
  // conversion of its select fields only, and no line is kept after the
  // sink has seen it.
  RowSet<LineView> line;
  RunView v;
  Status st = v.Open<LineView>(session, LineView::kViewId, run.seqno, why);
  if (st != 0) return st;
  st = v.Browse(run.seqno);
  line.rows.emplace_back(v.Width());
  std::vector<std::string>& values = line.rows.front();
  const LineRow row(&line, 0);
  size_t linesRead = 0;
  bool whole = false;  // the values hold a whole line
  while (st == 0 && (st = v.Next()) == 0) {
    ++linesRead;
    if (whole) {
      for (std::string& value : values) value.clear();
      whole = false;
    }
    for (const auto field : kLineSelectFields) v.Value(field.first, &values[field.first]);
    if (!sink->wants(row)) continue;
    for (size_t i = 0; i < values.size(); ++i) v.Value(i, &values[i]);
    whole = true;
    sink->take(row);
  }
  if (count != nullptr) *count = linesRead;
  st = EndOfRun(st, LineView::kViewId, run.seqno, why);
  if (st != 0) return st;
  if (run.head.rows.empty() && linesRead == 0) {
    // A run the generator made (it keeps a record of every run) may have
    // no output at all: a consolidation over a company group without
    // members writes no line.
    RunRecord record;
    const bool made = runRecordRead(session.companyLink(),
                                    std::strtoll(run.seqno.c_str(), nullptr, 10), &record) == 0;
    *why = made ? "run " + run.seqno + " of company " + session.companyId() +
                      " has no report lines: there is nothing to print"
                : "run " + run.seqno + " does not exist in company " + session.companyId();
    return DB_NOT_FOUND;
  }
  return 0;
}

}  // namespace host::report
