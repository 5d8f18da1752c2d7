// The report cube of a run (cube_store.h).
#include "cube_store.h"

#include <cassert>

namespace qxgen::work {

host::Status ForEachCubeLine(WorkDb& db, const WorkTable& line, const unsigned char seqNo[10],
                             int32_t sectNo, const std::string& orgId,
                             const std::function<host::Status(const RowBuffer&)>& each) {
  assert(db.IsOpen() && orgId.size() == 6);
  Statement lines;
  host::Status s = db.Prepare(
      "SELECT * FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ORGID = ? AND (RECTYPE = ? OR "
      "RECTYPE = ?) ORDER BY ROWSEQ, SORTBY, ACCTID",
      &lines, "SQL SELECT error: %s  ");
  if (s != host::VIEW_OK) return s;
  s = db.BindBlob(lines, 1, seqNo, kPackedBytes);
  if (s == host::VIEW_OK) s = db.BindInt(lines, 2, sectNo);
  if (s == host::VIEW_OK) s = db.BindText(lines, 3, orgId.data(), orgId.size());
  if (s == host::VIEW_OK) s = db.BindInt(lines, 4, 0);
  if (s == host::VIEW_OK) s = db.BindInt(lines, 5, 1);
  if (s != host::VIEW_OK) return s;
  RowBuffer in(line);
  for (;;) {
    const int r = db.Step(lines);
    if (r == kDone) return host::VIEW_OK;
    if (r != kRow) return r;
    in.Read(lines.get());
    s = each(in);
    if (s != host::VIEW_OK) return s;
  }
}

host::Status CubeWriter::Prepare() {
  if (insert_) return host::VIEW_OK;
  return db_.Prepare(cube_.InsertSql(), &insert_);
}

host::Status CubeWriter::Bind(const RowBuffer& row) {
  assert(insert_ && &row.table() == &cube_);
  return row.BindAll(db_, insert_);
}

host::Status CubeWriter::Step() {
  assert(insert_);
  const int r = db_.Step(insert_);
  insert_.Reset();
  return r == kDone ? host::VIEW_OK : 1;
}

}  // namespace qxgen::work
