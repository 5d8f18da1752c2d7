// Filter push-down: a compiled filter as an SQL WHERE clause whose every
// constant is a bound parameter.
#ifndef HOST_DB_FILTER_SQL_H
#define HOST_DB_FILTER_SQL_H

#include <functional>
#include <string>
#include <vector>

#include "codec.h"
#include "host/filter.h"

namespace host::db {

// Appends the WHERE text of `f` to *where (column names from `column`,
// already quoted) and its parameters to *params, numbered from
// params->size() + 1 as ?NNN, each distinct value once (a constant that
// equals an earlier one of `f` reuses its number). An OR of more than some
// hundreds of conditions that the engine's planner would weigh one by one
// is written where that planner does not look (see filter_sql.cc); it
// selects the same rows. Conditions on fields that are not stored, or
// for which `column` answers "" (no column of their own), are dropped as a
// relaxation (*complete becomes false); an empty filter gives
// "1". A chain of more than 256 ANDs or ORs is written as parenthesised
// blocks, so that the engine's expression tree stays below its depth
// limit; a part nested deeper than the engine's parser takes (some thirty
// levels of parentheses, some forty-five NOTs) is relaxed likewise.
// `held` is what the statement's text before the filter keeps on that
// parser's stack: kPinnedHeld in a SELECT after "x = ?1 AND ",
// kDeleteHeld in a DELETE, else 0. Non-zero only for a constant that has
// no SQL form (then nothing is appended).
inline constexpr int kPinnedHeld = 2;
inline constexpr int kDeleteHeld = 1;
Status filterToSql(const Filter* f, const std::function<std::string(int32_t)>& column,
                   std::string* where, std::vector<SqlValue>* params, bool* complete, int held = 0);

}  // namespace host::db

#endif  // HOST_DB_FILTER_SQL_H
