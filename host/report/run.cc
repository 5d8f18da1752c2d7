// Reading a generated run through the output views (run.h).
//
// Map: the printed-field tables; resolving them against a view (RunView);
// rows by name (Row); the run's page header rows, totals and headings; the
// calculation columns of its column set; the report lines.
#include "run.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "host/host_session.h"
#include "host/runtime.h"

namespace host::report {
namespace {

bool EndOfBrowse(Status st) { return st == VIEW_END || st == DB_END_OF_TABLE; }

// --- the printed-field tables ----------------------------------------------------------
// Every field the document reads (document.cc), per output view, one
// entry a line: a field or a family of them. A field the document starts
// to print is one more line in its view's table; the view is then checked
// for it when a run is opened, and Row answers it (Row asserts that every
// name it is asked for is here).

enum class Family : uint8_t {
  kOne,       // the name alone
  kColumns,   // the name + A..CU: one per amount column
  kHeader,    // the name + 1..10: one per page header line
  kHeadings,  // the name + 1..5: one per column heading line
  kGroups,    // TXT, CUR, PER and NUM + the name: one per cell format group
  kAmounts,   // CUR, PER and NUM + the name: the groups of amounts
  kRates,     // PER and NUM + the name: the groups with decimals of their own
};

struct Printed {
  const char* name;
  Family family = Family::kOne;
};

using F = Family;

// QX0401: one row per section.
constexpr Printed kHeadFields[] = {
    {"SECTNO"},
    {"SWMARGINS"},
    {"MGNLEFT"},
    {"MGNRIGHT"},
    {"MGNTOP"},
    {"MGNBOTTOM"},
    {"ROUNDING"},
    {"SWRPTOPTNS"},
    {"SWAUDTINFO"},
    {"SWPAGENOS"},
    {"PAGEWIDTH"},
    {"XPOSDESC"},
    {"WDTHDESC"},
    {"XPOS", F::kColumns},
    {"WDTH", F::kColumns},
    {"TEXT", F::kHeader},
    {"BLNKLBFR", F::kHeader},
    {"BLNKLAFT", F::kHeader},
    {"SUPRESS", F::kHeader},
    {"SUPBLNK", F::kHeader},
    {"PRNTBTTM", F::kHeader},
    {"NEWPGBFR", F::kHeader},
    {"NEWPGAFT", F::kHeader},
    {"RESETPGN", F::kHeader},
    {"SECBGRED", F::kHeader},
    {"SECBGGRN", F::kHeader},
    {"SECBGBLU", F::kHeader},
    {"CANGROW", F::kHeader},
    {"HZALIGN", F::kHeader},
    {"LINETOP", F::kHeader},
    {"LINEBOT", F::kHeader},
    {"LINELFT", F::kHeader},
    {"LINERGT", F::kHeader},
    {"FNTNAME", F::kHeader},
    {"FNTSTYL", F::kHeader},
    {"FNTSIZE", F::kHeader},
    {"FONTRED", F::kHeader},
    {"FONTGRN", F::kHeader},
    {"FONTBLU", F::kHeader},
    {"FNTUNDR", F::kHeader},
    {"FNTSTRK", F::kHeader},
    {"PRINTPG", F::kHeader},
    {"PRNTPGFR", F::kHeader},
    {"PRNTPGTO", F::kHeader},
    {"TXTINTRP", F::kHeader},
    {"BRDRRED", F::kHeader},
    {"BRDRGRN", F::kHeader},
    {"BRDRBLU", F::kHeader},
    {"PRNTCPG", F::kHeadings},
    {"PRNTCPFR", F::kHeadings},
    {"PRNTCPTO", F::kHeadings},
};

// QX0405: the group totals.
constexpr Printed kTotalFields[] = {{"GROUPBY"}, {"GRPTTL", F::kColumns}};

// QX0411 to QX0415: the column heading lines.
constexpr Printed kHeadingFields[] = {
    {"SECTNO"},
    {"SUPRESS"},
    {"SUPBLNK"},
    {"CANGROW"},
    {"HZALIGN"},
    {"LINETOP"},
    {"LINEBOT"},
    {"LINELFT"},
    {"LINERGT"},
    {"SECBGRED"},
    {"SECBGGRN"},
    {"SECBGBLU"},
    {"FNTNAME"},
    {"FNTSTYL"},
    {"FNTSIZE"},
    {"FONTRED"},
    {"FONTGRN"},
    {"FONTBLU"},
    {"FNTUNDR"},
    {"FNTSTRK"},
    {"COL", F::kColumns},
    {"WDTH", F::kColumns},
    {"SWBDRBG", F::kColumns},
    {"BDRBGRED", F::kColumns},
    {"BDRBGGRN", F::kColumns},
    {"BDRBGBLU", F::kColumns},
    {"TXTINTRP"},
    {"BRDRRED"},
    {"BRDRGRN"},
    {"BRDRBLU"},
};

// QX0400: the report lines; kLineSelectFields first.
constexpr Printed kLineFields[] = {
    {"SECTNO"},
    {"SUPRESS"},
    {"RECTYPE"},
    {"GROUPBY"},
    {"ROWSEQ"},
    {"TITLELFT"},
    {"TITLECEN"},
    {"TITLERGT"},
    {"GROUPDESC"},
    {"ACCTDESC"},
    {"INDENTCHRS"},
    {"BLNKLINBFR"},
    {"BLNKLINAFT"},
    {"NEWPGBEFOR"},
    {"NEWPGAFTER"},
    {"RESETPGNO"},
    {"BACKGCOLOR"},
    {"BGCRED"},
    {"BGCGREEN"},
    {"BGCBLUE"},
    {"PRNTBOTTOM"},
    {"TXTINTERPN"},
    {"COL", F::kColumns},
    {"COLDEC", F::kColumns},
    {"COLTYPE", F::kColumns},
    {"SUPRESS", F::kGroups},
    {"CANGROW", F::kGroups},
    {"HZALIGN", F::kGroups},
    {"LINETOP", F::kGroups},
    {"LINEBOT", F::kGroups},
    {"LINELFT", F::kGroups},
    {"LINERGT", F::kGroups},
    {"BCKGCOL", F::kGroups},
    {"BCKGRED", F::kGroups},
    {"BCKGGRN", F::kGroups},
    {"BCKGBLU", F::kGroups},
    {"FNTNAME", F::kGroups},
    {"FNTSTYL", F::kGroups},
    {"FNTSIZE", F::kGroups},
    {"FNTCRED", F::kGroups},
    {"FNTCGRN", F::kGroups},
    {"FNTCBLU", F::kGroups},
    {"FNTUNDR", F::kGroups},
    {"FNTSTRK", F::kGroups},
    {"BDRCRED", F::kGroups},
    {"BDRCGRN", F::kGroups},
    {"BDRCBLU", F::kGroups},
    {"SUPIFZO", F::kAmounts},
    {"NEGATIV", F::kAmounts},
    {"REVSIGN", F::kAmounts},
    {"DECIMAL", F::kRates},
};

struct PrintedView {
  const char* viewId;
  const Printed* fields;
  size_t count;
};

template <size_t N>
constexpr PrintedView View(const char* viewId, const Printed (&fields)[N]) {
  return PrintedView{viewId, fields, N};
}

constexpr PrintedView kPrintedViews[] = {
    View("QX0400", kLineFields),    View("QX0401", kHeadFields),    View("QX0405", kTotalFields),
    View("QX0411", kHeadingFields), View("QX0412", kHeadingFields), View("QX0413", kHeadingFields),
    View("QX0414", kHeadingFields), View("QX0415", kHeadingFields),
};

// The letters of amount column n (1..99): A..Z, AA..AZ, BA..BZ, CA..CU.
std::string Letters(int n) {
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

// The names of entry `p`, in order.
void Expand(const Printed& p, std::vector<std::string>* out) {
  static const char* const kGroupPrefixes[] = {"TXT", "CUR", "PER", "NUM"};
  const std::string name = p.name;
  switch (p.family) {
    case F::kOne: out->push_back(name); break;
    case F::kColumns:
      for (int c = 1; c <= 99; ++c) out->push_back(name + Letters(c));
      break;
    case F::kHeader:
    case F::kHeadings:
      for (int n = 1; n <= (p.family == F::kHeader ? 10 : 5); ++n)
        out->push_back(name + std::to_string(n));
      break;
    case F::kGroups:
    case F::kAmounts:
    case F::kRates:
      for (int g = p.family == F::kGroups ? 0 : p.family == F::kAmounts ? 1 : 2; g < 4; ++g)
        out->push_back(kGroupPrefixes[g] + name);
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
// that one block get fills per row.
class RunView {
 public:
  // Opens `viewId` through the session's company link and resolves its
  // printed fields into set->index (set->checked). 0; the view's statuses;
  // VIEW_BAD_FIELD when the view lacks a printed field. *why says what
  // failed (`seqno` names the run in it).
  Status Open(HostSession& session, const char* viewId, const std::string& seqno, RowSet* set,
              std::string* why) {
    const PrintedView* printed = FindView(viewId);
    assert(printed != nullptr);
    Status st = session.openView(viewId, session.companyLink(), &view_);
    if (st != 0) {
      *why = std::string("cannot open the output view ") + viewId;
      return st;
    }
    std::unordered_map<std::string, size_t> layout;  // the view's field name -> position
    const std::vector<std::string>& names = view_->fieldNames();
    for (size_t i = 0; i < names.size(); ++i) layout.emplace(names[i], i);
    std::vector<std::string> fields;
    for (size_t i = 0; i < printed->count; ++i) Expand(printed->fields[i], &fields);
    set->index.clear();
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
      set->index.emplace(name, numbers_.size());
      numbers_.push_back(number);
      types_.push_back(type);
      sizes_.push_back(type[1]);
      offsets_.push_back(at);
      at += type[1];
    }
    set->checked = true;
    block_.assign(at, 0);
    return 0;
  }

  // Browses the rows of run `seqno`: the view's answer.
  Status Browse(const std::string& seqno) {
    assert(view_ != nullptr);
    return view_->browse("SEQNO = " + seqno);
  }

  // The number of printed fields: the values of a row.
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

// Every row of view `viewId` whose run number is `seqno`.
Status ReadView(HostSession& session, const char* viewId, const std::string& seqno, RowSet* out,
                std::string* why) {
  RunView v;
  Status st = v.Open(session, viewId, seqno, out, why);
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

bool printedField(const std::string& name) {
  static const std::unordered_set<std::string> kAll = [] {
    std::unordered_set<std::string> all;
    for (const PrintedView& v : kPrintedViews) {
      std::vector<std::string> names;
      for (size_t i = 0; i < v.count; ++i) Expand(v.fields[i], &names);
      all.insert(names.begin(), names.end());
    }
    return all;
  }();
  return kAll.count(name) != 0;
}

std::vector<std::string> printedFields(const std::string& viewId) {
  std::vector<std::string> names;
  if (const PrintedView* v = FindView(viewId))
    for (size_t i = 0; i < v->count; ++i) Expand(v->fields[i], &names);
  return names;
}

const std::string& Row::text(const std::string& field) const {
  static const std::string kNone;
  assert(row_ < set_->rows.size());
  const auto it = set_->index.find(field);
  if (it == set_->index.end()) {
    // A set read from a view holds every printed field of it: the name is
    // none, or one of another view.
    assert(!set_->checked && printedField(field));
    return kNone;
  }
  assert(it->second < set_->rows[row_].size());
  return set_->rows[row_][it->second];
}

int32_t Row::integer(const std::string& field) const {
  return static_cast<int32_t>(std::strtol(text(field).c_str(), nullptr, 10));
}

Status readRunHead(HostSession& session, const std::string& seqno, RunData* out, std::string* why) {
  if (!RunNumber(seqno, why)) return HOST_BAD_ARGUMENT;
  RunData r;
  r.seqno = seqno;
  Status st = ReadView(session, "QX0401", seqno, &r.head, why);
  if (st == 0) st = ReadView(session, "QX0405", seqno, &r.totals, why);
  static const char* const kHeadings[] = {"QX0411", "QX0412", "QX0413", "QX0414", "QX0415"};
  for (int n = 0; n < 5 && st == 0; ++n)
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

Status readRunLines(HostSession& session, const RunData& run, LineSink* sink, size_t* count,
                    std::string* why) {
  assert(sink != nullptr);
  if (count != nullptr) *count = 0;
  if (!RunNumber(run.seqno, why)) return HOST_BAD_ARGUMENT;
  // One row of values, reused: a line the sink does not want costs the
  // conversion of its select fields only, and no line is kept after the
  // sink has seen it.
  RowSet line;
  RunView v;
  Status st = v.Open(session, "QX0400", run.seqno, &line, why);
  if (st != 0) return st;
  st = v.Browse(run.seqno);
  std::vector<size_t> select;
  for (const char* name : kLineSelectFields) {
    const auto it = line.index.find(name);
    assert(it != line.index.end());
    select.push_back(it->second);
  }
  line.rows.emplace_back(v.Width());
  std::vector<std::string>& values = line.rows.front();
  const Row row(&line, 0);
  size_t lines = 0;
  bool whole = false;  // the values hold a whole line
  while (st == 0 && (st = v.Next()) == 0) {
    ++lines;
    if (whole) {
      for (std::string& value : values) value.clear();
      whole = false;
    }
    for (const size_t i : select) v.Value(i, &values[i]);
    if (!sink->wants(row)) continue;
    for (size_t i = 0; i < values.size(); ++i) v.Value(i, &values[i]);
    whole = true;
    sink->take(row);
  }
  if (count != nullptr) *count = lines;
  st = EndOfRun(st, "QX0400", run.seqno, why);
  if (st != 0) return st;
  if (run.head.rows.empty() && lines == 0) {
    *why = "run " + run.seqno + " does not exist in company " + session.companyId();
    return DB_NOT_FOUND;
  }
  return 0;
}

}  // namespace host::report
