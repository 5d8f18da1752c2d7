// Reading a generated run through the output views (run.h).
#include "run.h"

#include <cctype>
#include <cstdlib>

#include "host/host_session.h"

namespace host::report {
namespace {

bool EndOfBrowse(Status st) { return st == VIEW_END || st == DB_END_OF_TABLE; }

// Opens view `viewId` and browses the rows whose run number is `seqno`;
// the field names go into *index.
Status OpenRun(HostSession& session, const char* viewId, const std::string& seqno,
               std::unique_ptr<HostView>* v, std::map<std::string, size_t>* index,
               std::string* why) {
  Status st = session.openView(viewId, session.companyLink(), v);
  if (st != 0) {
    *why = std::string("cannot open the output view ") + viewId;
    return st;
  }
  const std::vector<std::string>& names = (*v)->fieldNames();
  for (size_t i = 0; i < names.size(); ++i) index->emplace(names[i], i);
  return (*v)->browse("SEQNO = " + seqno);
}

Status EndOfRun(Status st, const char* viewId, const std::string& seqno, std::string* why) {
  if (EndOfBrowse(st)) return 0;
  *why = std::string("cannot read run ") + seqno + " from the output view " + viewId;
  return st;
}

// Every row of view `viewId` whose run number is `seqno`.
Status ReadView(HostSession& session, const char* viewId, const std::string& seqno, RowSet* out,
                std::string* why) {
  std::unique_ptr<HostView> v;
  Status st = OpenRun(session, viewId, seqno, &v, &out->index, why);
  if (v == nullptr) return st;
  const std::vector<int32_t>& numbers = v->fieldNumbers();
  while (st == 0) {
    st = v->fetch();
    if (st != 0) break;
    std::vector<std::string> values(numbers.size());
    for (size_t i = 0; i < numbers.size() && st == 0; ++i) st = v->get(numbers[i], &values[i]);
    if (st == 0) out->rows.push_back(std::move(values));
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

const std::string& Row::text(const std::string& field) const {
  static const std::string kNone;
  const auto it = set_->index.find(field);
  if (it == set_->index.end()) return kNone;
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
  if (count != nullptr) *count = 0;
  if (!RunNumber(run.seqno, why)) return HOST_BAD_ARGUMENT;
  // One row of values, reused: a line the sink does not want costs the
  // gets of its select fields only, and no line is kept after the sink
  // has seen it.
  RowSet line;
  std::unique_ptr<HostView> v;
  Status st = OpenRun(session, "QX0400", run.seqno, &v, &line.index, why);
  if (v == nullptr) return st;
  const std::vector<int32_t>& numbers = v->fieldNumbers();
  std::vector<size_t> select;
  for (const char* name : kLineSelectFields) {
    const auto it = line.index.find(name);
    if (it != line.index.end()) select.push_back(it->second);
  }
  line.rows.emplace_back(numbers.size());
  std::vector<std::string>& values = line.rows.front();
  const Row row(&line, 0);
  size_t lines = 0;
  bool whole = false;  // the values hold a whole line
  while (st == 0) {
    st = v->fetch();
    if (st != 0) break;
    ++lines;
    if (whole) {
      for (std::string& value : values) value.clear();
      whole = false;
    }
    for (size_t i = 0; i < select.size() && st == 0; ++i)
      st = v->get(numbers[select[i]], &values[select[i]]);
    if (st != 0 || !sink->wants(row)) continue;
    for (size_t i = 0; i < numbers.size() && st == 0; ++i) st = v->get(numbers[i], &values[i]);
    whole = true;
    if (st == 0) sink->take(row);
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
