// The page headers and column headings of a run (header_store.h).
#include "header_store.h"

#include <cassert>

namespace qxgen::work {

// Builds one SELECT whose column order is fixed: COLID at 0, HEADER1..5 at 1..5, HDRTO1..5 at
// 6..10, then FUNCTION, FIELDNAME, FIELDHASH, RPTYR and RPTYROFF at 11..15. Every read in the loop
// below relies on these positions.
host::Status ReadHeadingLines(WorkDb& db, const std::string& colSetId,
                              std::vector<HeadingLine>* out) {
  assert(db.IsOpen() && colSetId.size() == 12);
  // The vector is emptied before any SQL runs. If a later step fails, the lines appended before
  // the failure stay in it.
  out->clear();
  std::string sql = "SELECT COLID";
  // The HEADER loop must come before the HDRTO loop, because the reads index HDRTOn at 1 +
  // kHeadingLines + n.
  for (int n = 1; n <= kHeadingLines; ++n) sql += ", HEADER" + std::to_string(n);
  for (int n = 1; n <= kHeadingLines; ++n) sql += ", HDRTO" + std::to_string(n);
  sql +=
      ", FUNCTION, FIELDNAME, FIELDHASH, RPTYR, RPTYROFF FROM QXCOLD WHERE COLSETID = ?"
      " ORDER BY COLID";
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(sql, &st, "Can't retrieve data: %s\n")) ||
      !s.Ok(db.BindText(st, 1, colSetId.data(), colSetId.size())))
    return s;
  for (;;) {
    const int r = db.Step(st);
    // kDone ends the rows normally and returns the accumulated status, 0 when every call
    // succeeded.
    if (r == kDone) return s;
    // Any other step result is returned as SQLite's code, and the row is not built.
    if (r != kRow) return r;
    HeadingLine l;
    // Each text field is sized and blanked to its stored width before ColumnText fills it, so its
    // length is fixed (3 here) whatever the column holds.
    l.colId.assign(3, ' ');
    ColumnText(st.get(), 0, l.colId.data(), l.colId.size());
    for (int n = 0; n < kHeadingLines; ++n) {
      std::string& h = l.header[static_cast<size_t>(n)];
      h.assign(120, ' ');
      // With kHeadingLines = 5, n = 0 reads HEADER1 from column 1 and HDRTO1 from column 6; n = 4
      // reads columns 5 and 10.
      ColumnText(st.get(), 1 + n, h.data(), h.size());
      std::string& to = l.headerTo[static_cast<size_t>(n)];
      to.assign(3, ' ');
      ColumnText(st.get(), 1 + kHeadingLines + n, to.data(), to.size());
    }
    // base = 1 + 2 * 5 = 11, the position of FUNCTION; the next four columns follow it.
    const int base = 1 + 2 * kHeadingLines;
    l.function = ColumnInt16(st.get(), base);
    l.fieldName = ColumnInt16(st.get(), base + 1);
    l.fieldHash = ColumnInt16(st.get(), base + 2);
    l.rptYr.assign(4, ' ');
    ColumnText(st.get(), base + 3, l.rptYr.data(), l.rptYr.size());
    l.rptYrOff = ColumnInt16(st.get(), base + 4);
    out->push_back(std::move(l));
  }
}

// Names and placeholders follow the order of `values`. For values for columns 2 and 5, the SQL is
// "INSERT INTO <t> (<name2>, <name5>) VALUES (?,?)", and parameter i + 1 is bound from values[i].
host::Status InsertValues(WorkDb& db, const WorkTable& t, const std::vector<BoundValue>& values) {
  assert(db.IsOpen());
  std::string names, marks;
  for (const BoundValue& b : values) {
    assert(b.column < t.columns.size());
    // A separator goes before every name but the first, and the marks are kept in the same step.
    names += (names.empty() ? "" : ", ") + t.columns[b.column].name;
    marks += marks.empty() ? "?" : ",?";
  }
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")", &st)))
    return s;
  for (size_t i = 0; i < values.size(); ++i) {
    const WorkColumn& col = t.columns[values[i].column];
    const std::vector<unsigned char>& value = values[i].value;
    // Text columns are bound at the byte length of the value. Other kinds are bound by BindColumn
    // from the column description.
    if (!s.Ok(col.kind == ColumnKind::kText
                  ? db.BindText(st, static_cast<int>(i + 1), value.data(), value.size())
                  : db.BindColumn(st, static_cast<int>(i + 1), col, value.data())))
      return s;
  }
  // Only kDone counts as success; any other step result is merged as the returned code.
  const int r = db.Step(st);
  return s.Merge(r == kDone ? host::VIEW_OK : r);
}

host::Status HeaderRowExists(WorkDb& db, const unsigned char seqno[10], int32_t sectNo,
                             bool* exists) {
  assert(db.IsOpen());
  *exists = false;
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT SEQNO FROM QXHEAD WHERE SEQNO = ? AND SECTNO = ?", &st,
                       "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(st, 1, seqno, 10)) || !s.Ok(db.BindInt(st, 2, sectNo)))
    return s;
  // A single step is enough: a first row means the QXHEAD row exists, and kDone means it does not.
  const int r = db.Step(st);
  // Codes other than kRow and kDone are failures and are returned as they are.
  if (r != kRow && r != kDone) return r;
  *exists = r == kRow;
  return s;
}

host::Status CubeLabelWriter::Write(int line, const std::string& text,
                                    const unsigned char seqno[10], int32_t sectNo,
                                    const std::string& colId, const std::string& orgId) {
  assert(line >= 1 && line <= kHeadingLines && orgId.size() == 6);
  Statement& st = update_[static_cast<size_t>(line - 1)];
  host::RunningStatus s;
  // A statement is prepared only when its slot is still empty, so each LABELn statement is built
  // at most once per writer once its prepare succeeds.
  if (!st &&
      !s.Ok(db_.Prepare("UPDATE QXCUBE SET LABEL" + std::to_string(line) +
                            " = ? WHERE SEQNO = ? AND SECTNO = ? AND COLID = ? AND ORGID = ?",
                        &st)))
    return s;
  // The kept statement is reset before it is rebound, so a statement stepped by an earlier call
  // can run again.
  st.Reset();
  if (!s.Ok(db_.BindText(st, 1, text.data(), text.size())) ||
      !s.Ok(db_.BindBlob(st, 2, seqno, 10)) || !s.Ok(db_.BindInt(st, 3, sectNo)) ||
      !s.Ok(db_.BindText(st, 4, colId.data(), colId.size())) ||
      !s.Ok(db_.BindText(st, 5, orgId.data(), orgId.size())))
    return s;
  // An UPDATE that matches no cube row still ends in kDone, so a missing row is not reported as an
  // error.
  const int r = db_.Step(st);
  return s.Merge(r == kDone ? host::VIEW_OK : r);
}

}  // namespace qxgen::work
