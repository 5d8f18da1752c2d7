// Reading the compact output tables (klv_compact_<NAME>) with SQL alone,
// for the tests that check what a run stored.
#ifndef KLV_TESTS_SUPPORT_COMPACT_SQL_H
#define KLV_TESTS_SUPPORT_COMPACT_SQL_H

#include <string>

namespace klvtest {

// A field of a compact output table's row as a column of its own would
// read it: from the JSON column klv_rest, or `empty` ('' for a text, 0 for
// a number) where the row does not hold it. (ROWID of QXLINE lies there
// too: the bare name would read the SQL table's own rowid.)
inline std::string CompactField(const std::string& field, const char* empty) {
  return "ifnull(json_extract(klv_rest, '$." + field + "'), " + empty + ")";
}

}  // namespace klvtest

#endif  // KLV_TESTS_SUPPORT_COMPACT_SQL_H
