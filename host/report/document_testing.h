// Documents built in the engine's tests from runs held in memory (no
// views): the rows of a view given by field name, and a document built from
// report lines offered as the reader offers them.
#ifndef HOST_REPORT_DOCUMENT_TESTING_H
#define HOST_REPORT_DOCUMENT_TESTING_H

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "document.h"

namespace host::report::document_testing {

// A row by field name.
using Fields = std::map<std::string, std::string>;

// Fields of QX0400 that the engine does not print, which report lines carry
// as the generator writes them (the key of a line): they go into no slot.
inline const char* const kUnprinted[] = {"ORGID", "SORTBY", "ACCTID"};

// A RowSet of view V holding `rows`, each value in the slot of its field
// (a printed field a row does not name reads as ""). A name that is no
// printed field of V fails the test, but for kUnprinted.
template <class V>
RowSet<V> MakeRows(const std::vector<Fields>& rows) {
  const std::vector<std::string> fields = printedFields(V::kViewId);
  EXPECT_EQ(fields.size(), printedWidth<V>());
  std::map<std::string, size_t> slots;
  for (size_t i = 0; i < fields.size(); ++i) slots.emplace(fields[i], i);
  RowSet<V> set;
  for (const Fields& r : rows) {
    std::vector<std::string> values(printedWidth<V>());
    for (const auto& [name, value] : r) {
      const auto it = slots.find(name);
      if (it != slots.end()) values[it->second] = value;
      else if (std::find(std::begin(kUnprinted), std::end(kUnprinted), name) ==
               std::end(kUnprinted))
        ADD_FAILURE() << name << " is no printed field of " << V::kViewId;
    }
    set.rows.push_back(std::move(values));
  }
  return set;
}

// Builds the document of `run` through `layout` for `ctx` from `lines`,
// each offered as the reader offers it (wants, then take when wanted). A
// refusal of the builder fails the test.
inline Document BuildDocument(const RunData& run, const Layout& layout, const PrintContext& ctx,
                              const std::vector<Fields>& lines) {
  const RowSet<LineView> set = MakeRows<LineView>(lines);
  DocumentBuilder builder(run, layout, ctx);
  for (size_t i = 0; i < set.rows.size(); ++i) {
    const LineRow row(&set, i);
    if (builder.wants(row)) builder.take(row);
  }
  Document doc;
  std::string why;
  EXPECT_EQ(builder.finish(&doc, &why), 0) << why;
  return doc;
}

}  // namespace host::report::document_testing

#endif  // HOST_REPORT_DOCUMENT_TESTING_H
