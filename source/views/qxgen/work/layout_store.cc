// The rows of a section that the column layout writes (layout_store.h).
#include "layout_store.h"

#include <cassert>

namespace qxgen::work {
namespace {

// Runs "UPDATE <t> SET <columns> WHERE SEQNO = ? AND SECTNO = ?", binding
// the values from parameter 1 on with `bind(st, i, k)` (parameter i, value
// k), then the run and the section.
template <typename Bind>
host::Status UpdateSection(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                           int32_t sectNo, const std::vector<size_t>& columns, bool* changed,
                           Bind bind) {
  assert(db.IsOpen());
  // With no columns, no SQL runs and *changed is left as the caller set it.
  if (columns.empty()) return host::VIEW_OK;
  std::string sets;
  for (size_t col : columns) {
    assert(col < t.columns.size());
    // Builds "<name> = ?" pairs joined by ", ", in the order of `columns`.
    sets += (sets.empty() ? "" : ", ") + t.columns[col].name + " = ?";
  }
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(
          db.Prepare("UPDATE " + t.name + " SET " + sets + " WHERE SEQNO = ? AND SECTNO = ?", &st)))
    return s;
  // Values take parameters 1..n in column order, then the run and section follow. With two
  // columns, SEQNO is parameter 3 and SECTNO is parameter 4.
  int i = 1;
  for (size_t k = 0; k < columns.size(); ++k)
    if (!s.Ok(bind(st, i++, k))) return s;
  if (!s.Ok(db.BindBlob(st, i++, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(st, i, sectNo)))
    return s;
  if (db.Step(st) != kDone) return 1;  // "SQL error: %s\n" posted
  // Changes() counts the rows this UPDATE touched. It is 0 when run and section have no row.
  if (changed != nullptr) *changed = db.Changes() > 0;
  return s;
}

}  // namespace

host::Status SetSectionInts(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                            int32_t sectNo, const std::vector<size_t>& columns,
                            const std::vector<int32_t>& values, bool* changed) {
  assert(values.size() == columns.size());
  // The lambda's k indexes `values` in parallel with `columns`, which the assert requires to be
  // the same length.
  return UpdateSection(db, t, seqNo, sectNo, columns, changed, [&](Statement& st, int i, size_t k) {
    return db.BindInt(st, i, values[k]);
  });
}

host::Status SetSectionTexts(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                             int32_t sectNo, const std::vector<size_t>& columns,
                             const std::vector<std::string>& values) {
  assert(values.size() == columns.size());
  return UpdateSection(db, t, seqNo, sectNo, columns, nullptr, [&](Statement& st, int i, size_t k) {
    return db.BindText(st, i, values[k].data(), values[k].size());
  });
}

host::Status ReadSectionRow(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                            int32_t sectNo, RowBuffer* out, bool* found) {
  // `out` must be a buffer of `t`, so the SELECT * columns line up with the buffer's columns.
  assert(db.IsOpen() && &out->table() == &t);
  *found = false;
  Statement st;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare("SELECT * FROM " + t.name + " WHERE SEQNO = ? AND SECTNO = ?", &st,
                       "SQL error: %s\n")) ||
      !s.Ok(db.BindBlob(st, 1, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(st, 2, sectNo)))
    return s;
  const int r = db.Step(st);
  // No row gives *found false and a success status. Only the first matching row is read.
  if (r == kDone) return s;
  if (r != kRow) return r;
  out->Read(st.get());
  *found = true;
  return s;
}

}  // namespace qxgen::work
