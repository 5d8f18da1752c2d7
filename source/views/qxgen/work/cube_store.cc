// The report cube of a run (cube_store.h).
#include "cube_store.h"

#include <cassert>

namespace qxgen::work {

// RECTYPE 0 and 1 are bound as parameters 4 and 5.
host::Status ForEachCubeLine(WorkDb& db, const WorkTable& line, const unsigned char seqNo[10],
                             int32_t sectNo, const std::string& orgId,
                             const std::function<host::Status(const RowBuffer&)>& each) {
  assert(db.IsOpen() && orgId.size() == 6);
  Statement lines;
  host::RunningStatus s;
  if (!s.Ok(db.Prepare(
          "SELECT * FROM QXLINE WHERE SEQNO = ? AND SECTNO = ? AND ORGID = ? AND (RECTYPE = ? OR "
          "RECTYPE = ?) ORDER BY ROWSEQ, SORTBY, ACCTID",
          &lines, "SQL SELECT error: %s  ")) ||
      !s.Ok(db.BindBlob(lines, 1, seqNo, kPackedBytes)) || !s.Ok(db.BindInt(lines, 2, sectNo)) ||
      !s.Ok(db.BindText(lines, 3, orgId.data(), orgId.size())) || !s.Ok(db.BindInt(lines, 4, 0)) ||
      !s.Ok(db.BindInt(lines, 5, 1)))
    return s;
  // One buffer is refilled for every line, so `each` must copy what it keeps.
  RowBuffer in(line);
  // A warning from `each` goes on to the next line and is answered at the end.
  for (;;) {
    const int r = db.Step(lines);
    if (r == kDone) return s;
    // A step error is answered as it is, without the warnings gathered in `s`.
    if (r != kRow) return r;
    in.Read(lines.get());
    if (!s.Ok(each(in))) return s;
  }
}

// Calling Prepare more than once is harmless: once the insert exists, the call answers 0.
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
  // The reset runs whether or not the step completed, so the next Bind starts fresh. Any step
  // result other than kDone is answered as 1.
  insert_.Reset();
  return r == kDone ? host::VIEW_OK : 1;
}

}  // namespace qxgen::work
