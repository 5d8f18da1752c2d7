// The columns of the generator's eleven work tables.
//
// Every work table is the field list of a view, column k being view field
// k + 1 with its name, type and size; nothing is listed a second time here:
//
//   QXROWD  the row set details view QX0111 (259 fields)
//   QXCOLD  the column set details view QX0121 (176 fields)
//   QXLINE, QXHEAD, QXTTLS, QXHDR1..QXHDR5, QXCUBE
//           the output views QX0400, QX0401, QX0405, QX0411..QX0415 and
//           QX0410, from the output catalogue (design/output_catalogue.h)
//
// QXROWD and QXCOLD come from the design library's field tables of QX0111
// and QX0121 (design/view_fields.h), the output tables from the catalogue
// their views are built from; nothing is asked of a running view. The
// primary key of a work table is its view's key 0.
//
// Storage rules of the work database (its own, not the host's):
//   text of n bytes     CHAR(n), exactly n bytes, blank-padded, trailing
//                       blanks kept; default one blank, except the key
//                       texts QXCOLD COLSETID, COLID and QXLINE SORTBY,
//                       ORGID, ACCTID, whose default is n blanks, so that a
//                       row written without them equals a key bound at
//                       full width
//   16- or 32-bit int   INTEGER, default 0; a 16-bit value is stored
//                       without sign (-1 as 65535): read it back through
//                       ColumnInt16 (work_db.h)
//   packed decimal      DECIMAL(19,0), always a 10-byte blob (compared in
//                       SQL only for equality); default the packed zero
//                       x'0000000000000000000c', except the run number
//                       SEQNO of the run tables (DEFAULT 0; always bound)
//
// Map: kinds and columns; tables and their statements; the catalogue.
#ifndef QXGEN_WORK_WORK_CATALOGUE_H
#define QXGEN_WORK_WORK_CATALOGUE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "template/instance.h"

namespace qxgen::work {

// --- kinds and columns ---------------------------------------------------------

enum class ColumnKind : uint8_t { kText, kInt16, kInt32, kPacked };

inline constexpr size_t kPackedBytes = 10;

// One column: the view field it stands for.
struct WorkColumn {
  std::string name;  // the view field's name, without padding
  ColumnKind kind;
  uint16_t size;           // bytes of the view field: n text, 2 or 4 integer, 10 packed
  std::string sqlDefault;  // the DEFAULT clause's value, as SQL text

  // "CHAR(n)", "INTEGER" or "DECIMAL(19,0)".
  std::string SqlType() const;
};

// --- tables and their statements -------------------------------------------------

struct WorkTable {
  std::string name;  // "QXLINE"
  std::vector<WorkColumn> columns;
  std::vector<size_t> key;  // column indexes of the primary key, in key order

  // "CREATE TABLE QXLINE(SEQNO DECIMAL(19,0) DEFAULT 0, ..., PRIMARY KEY
  // (SEQNO,SECTNO,...));": ", " between columns, no blanks in the key list.
  std::string CreateSql() const;
  // "INSERT INTO QXROWD VALUES (?,?,...)", one placeholder per column.
  std::string InsertSql() const;
  // "SELECT * FROM QXLINE WHERE SEQNO = ? " (with the trailing blank): the
  // rows of one run.
  std::string SelectRunSql() const;
  // The index of the column named `name`, or -1.
  int Find(std::string_view name) const;
};

// The work tables in the order in which they are created.
enum class WorkTableId : uint8_t {
  kRowd,
  kCold,
  kLine,
  kHead,
  kTotals,
  kHdr1,
  kHdr2,
  kHdr3,
  kHdr4,
  kHdr5,
  kCube,
};
inline constexpr size_t kWorkTableCount = 11;

// "QXROWD" .. "QXCUBE".
const char* WorkTableName(WorkTableId t);
// The view whose fields are the table's columns: "QX0111", "QX0121",
// "QX0400", "QX0401", "QX0405", "QX0411".."QX0415", "QX0410".
const char* WorkTableView(WorkTableId t);

// The work table of an output view, from the output catalogue. `t` is one
// of kLine .. kCube.
WorkTable OutputWorkTable(WorkTableId t);

// The work table of QX0111 or QX0121 (`t` kRowd or kCold): every view
// field's name, type and size, and key 0, from the design library. A field
// of a type the work database cannot hold answers HOST_BAD_ARGUMENT.
host::Status DetailWorkTable(WorkTableId t, WorkTable* out);

// --- the catalogue ------------------------------------------------------------------

// Answers an open instance of view `viewId` ("QX0400") in `slot`. The
// instance belongs to the caller and must stay open as long as the caller
// of a work-database call that asked for it is running; the work database
// never closes it. A non-zero status is passed on unchanged.
using ViewOpener = std::function<host::Status(const char* viewId, tmpl::CompositeSlot* slot)>;

struct WorkCatalogue {
  std::array<WorkTable, kWorkTableCount> tables;
  const WorkTable& operator[](WorkTableId t) const { return tables[static_cast<size_t>(t)]; }
};

// The eleven tables: the output tables from the output catalogue, QXROWD
// and QXCOLD from the design library's fields of QX0111 and QX0121.
// Returns the first failing status.
host::Status BuildCatalogue(WorkCatalogue* out);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_WORK_CATALOGUE_H
