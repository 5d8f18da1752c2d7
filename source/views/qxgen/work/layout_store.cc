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
  if (columns.empty()) return host::VIEW_OK;
  std::string sets;
  for (size_t col : columns) {
    assert(col < t.columns.size());
    sets += (sets.empty() ? "" : ", ") + t.columns[col].name + " = ?";
  }
  Statement st;
  host::Status s =
      db.Prepare("UPDATE " + t.name + " SET " + sets + " WHERE SEQNO = ? AND SECTNO = ?", &st);
  if (s != host::VIEW_OK) return s;
  int i = 1;
  for (size_t k = 0; k < columns.size(); ++k) {
    s = bind(st, i++, k);
    if (s != host::VIEW_OK) return s;
  }
  s = db.BindBlob(st, i++, seqNo, kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(st, i, sectNo);
  if (s != host::VIEW_OK) return s;
  if (db.Step(st) != kDone) return 1;  // "SQL error: %s\n" posted
  if (changed != nullptr) *changed = db.Changes() > 0;
  return host::VIEW_OK;
}

}  // namespace

host::Status SetSectionInts(WorkDb& db, const WorkTable& t, const unsigned char seqNo[10],
                            int32_t sectNo, const std::vector<size_t>& columns,
                            const std::vector<int32_t>& values, bool* changed) {
  assert(values.size() == columns.size());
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
  assert(db.IsOpen() && &out->table() == &t);
  *found = false;
  Statement st;
  host::Status s = db.Prepare("SELECT * FROM " + t.name + " WHERE SEQNO = ? AND SECTNO = ?", &st,
                              "SQL error: %s\n");
  if (s != host::VIEW_OK) return s;
  s = db.BindBlob(st, 1, seqNo, kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(st, 2, sectNo);
  if (s != host::VIEW_OK) return s;
  const int r = db.Step(st);
  if (r == kDone) return host::VIEW_OK;
  if (r != kRow) return r;
  out->Read(st.get());
  *found = true;
  return host::VIEW_OK;
}

}  // namespace qxgen::work
