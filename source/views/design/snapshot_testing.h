// Test support: compares a text with a snapshot file kept beside the tests.
// On a difference the test fails and the actual text is written next to
// the build's working directory as <name>.actual, so a deliberate change
// can be reviewed and copied over the snapshot.
#ifndef DESIGN_SNAPSHOT_TESTING_H
#define DESIGN_SNAPSHOT_TESTING_H

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "design/field_value.h"
#include "host/table.h"
#include "template/descriptor.h"

namespace qxdesign::testing {

inline void ExpectSnapshot(const std::string& path, const std::string& name,
                           const std::string& actual) {
  std::ifstream in(path + "/" + name);
  ASSERT_TRUE(in.good()) << "snapshot " << path << "/" << name << " missing";
  std::stringstream expected;
  expected << in.rdbuf();
  if (expected.str() != actual) {
    std::ofstream(name + ".actual") << actual;
    ADD_FAILURE() << "snapshot " << name << " differs; actual text written to " << name
                  << ".actual";
  }
}

// The view field of `d` named `name`, 0 when there is none.
inline int32_t FieldNamed(const tmpl::ViewDescriptor& d, const std::string& name) {
  std::string padded = name;
  padded.resize(10, ' ');
  for (int32_t n = 1; n <= d.fieldCount; ++n)
    if (std::string(tmpl::FieldDef(d, n).name, 10) == padded) return n;
  return 0;
}

// One "field = value" line for a predefined value; checks that the field
// exists in `d` and that the value has the field's kind; a text longer
// than its field is shown cut, as the record will hold it.
inline std::string Render(const tmpl::ViewDescriptor& d, const FieldValue& v) {
  const int32_t n = FieldNamed(d, v.field);
  EXPECT_NE(n, 0) << v.field << " is not a field of " << d.viewId;
  if (n == 0) return v.field + " = ?\n";
  const host::FieldEntry& e = tmpl::FieldDef(d, n);
  EXPECT_EQ(v.isText, e.type == host::kTypeText) << v.field;
  if (v.isText) {
    // The record keeps what fits in the field; a longer text shows where
    // it is cut.
    if (v.text.size() > e.wLength)
      return v.field + " = \"" + v.text.substr(0, e.wLength) + "\" (cut from " +
             std::to_string(v.text.size()) + " characters)\n";
    return v.field + " = \"" + v.text + "\"\n";
  }
  if (e.type == host::kTypeInt16) {
    EXPECT_TRUE(v.number >= -32768 && v.number <= 32767) << v.field;
  }
  if (e.type == host::kTypeDecimal) {
    std::string digits = std::to_string(v.number);
    while (digits.size() <= e.decimals) digits.insert(digits.begin(), '0');
    digits.insert(digits.end() - e.decimals, '.');
    return v.field + " = " + digits + "\n";
  }
  return v.field + " = " + std::to_string(v.number) + "\n";
}

}  // namespace qxdesign::testing

#endif  // DESIGN_SNAPSHOT_TESTING_H
