// The output store of report_floor's second and third floors: the report's
// lines written and removed as a report run's output is, with raw SQLite.
//
//   compact  every line inserted into a table of the company file as its
//            key columns (SEQNO, SECTNO, ROWSEQ, SORTBY, ORGID, ACCTID) and
//            one blob of the fields that differ from their defaults, in one
//            transaction; then the run's rows deleted by SEQNO in another.
//   work     before that, every line inserted once into the generator's
//            work table QXLINE of an in-memory database (490 columns: texts
//            CHAR(n) blank-padded, integers, 10-byte packed amounts), and
//            read back once; the compact records are made from the rows
//            read.
//
// The columns (names, types, sizes) are those the company file's catalogue
// gives for its output table QXLINE, the audit stamp left out.
#ifndef KLV_BENCH_REPORT_OUTPUT_STORE_H
#define KLV_BENCH_REPORT_OUTPUT_STORE_H

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// One line of the report as the floor computed it.
struct OutputLine {
  int section = 0;
  int rowSeq = 0;                // the row's number
  int recType = 0;               // 0 an account line, 1 a calculated line
  std::string orgId;             // account lines: the company
  std::string acctId;            // account lines: the account (also the sort key)
  std::string rowId;             // ROWID
  std::string acctDesc;          // ACCTDESC, also the group description
  std::string acctType;          // ACCTTYPE
  std::string acctGrpCod;        // ACCTGRPCOD
  std::vector<int64_t> amounts;  // columns A, B, ... (3 decimals)
};

enum class StoreKind { kNone, kCompact, kWork };

// Writes `lines` as run output into the company file `file` and removes
// them again (with kWork through the work table first). Returns false with
// *why on failure; *rows the lines written.
bool storeOutput(StoreKind kind, const std::string& file, const std::vector<OutputLine>& lines,
                 size_t* rows, std::string* why);

}  // namespace bench

#endif  // KLV_BENCH_REPORT_OUTPUT_STORE_H
