// Reading a generated run through the output views (run.h).
#include "run.h"

#include <cctype>
#include <cstdlib>

#include "host/host_session.h"

namespace host::report {
namespace {

bool EndOfBrowse(Status st) { return st == VIEW_END || st == DB_END_OF_TABLE; }

// Every row of view `viewId` whose run number is `seqno`.
Status ReadView(HostSession& session, const char* viewId, const std::string& seqno, RowSet* out,
                std::string* why) {
  std::unique_ptr<HostView> v;
  Status st = session.openView(viewId, session.companyLink(), &v);
  if (st != 0) {
    *why = std::string("cannot open the output view ") + viewId;
    return st;
  }
  const std::vector<std::string>& names = v->fieldNames();
  const std::vector<int32_t>& numbers = v->fieldNumbers();
  for (size_t i = 0; i < names.size(); ++i) out->index.emplace(names[i], i);
  st = v->browse("SEQNO = " + seqno);
  while (st == 0) {
    st = v->fetch();
    if (st != 0) break;
    std::vector<std::string> values(names.size());
    for (size_t i = 0; i < numbers.size() && st == 0; ++i) st = v->get(numbers[i], &values[i]);
    if (st == 0) out->rows.push_back(std::move(values));
  }
  if (EndOfBrowse(st)) return 0;
  *why = std::string("cannot read run ") + seqno + " from the output view " + viewId;
  return st;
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

Status readRun(HostSession& session, const std::string& seqno, RunData* out, std::string* why) {
  bool digits = !seqno.empty() && seqno.size() <= 19;
  for (char c : seqno) digits = digits && std::isdigit(static_cast<unsigned char>(c));
  if (!digits) {
    *why = "the report's run number \"" + seqno + "\" is no run number";
    return HOST_BAD_ARGUMENT;
  }
  RunData r;
  r.seqno = seqno;
  Status st = ReadView(session, "QX0401", seqno, &r.head, why);
  if (st == 0) st = ReadView(session, "QX0400", seqno, &r.lines, why);
  if (st == 0) st = ReadView(session, "QX0405", seqno, &r.totals, why);
  static const char* const kHeadings[] = {"QX0411", "QX0412", "QX0413", "QX0414", "QX0415"};
  for (int n = 0; n < 5 && st == 0; ++n)
    st = ReadView(session, kHeadings[n], seqno, &r.headings[n], why);
  if (st != 0) return st;
  if (r.head.rows.empty() && r.lines.rows.empty()) {
    *why = "run " + seqno + " does not exist in company " + session.companyId();
    return DB_NOT_FOUND;
  }
  *out = std::move(r);
  return 0;
}

}  // namespace host::report
