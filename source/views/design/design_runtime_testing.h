// Test support: the column set and report specification plug-ins through
// the runtime in a company of a temporary data directory (SAMINC, with a
// company profile of twelve periods in USD and no other host data), and a
// check that a stored record holds the values of a predefined record.
#ifndef DESIGN_DESIGN_RUNTIME_TESTING_H
#define DESIGN_DESIGN_RUNTIME_TESTING_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "design/predefined_insert.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "host/tables/cs_tables.h"
#include "samples/table_sink.h"
#include "template/descriptor.h"
#include "template/runtime_db_testing.h"

namespace qxdesign::testing {

class DesignRuntimeTest : public tmpl::testing::RuntimeDbTest {
 protected:
  void SetUp() override {
    RuntimeDbTest::SetUp();
    {
      host::samples::TableSink sink(session_);
      ASSERT_EQ(sink.open("SAMINC"), 0);
      host::samples::Row profile(host::tables::csCompany());
      profile.text("ORGID", "SAMINC");
      profile.text("CONAME", "Sample Industries Inc.");
      profile.text("HOMECUR", "USD");
      profile.num("PERDFSC", 12);
      ASSERT_EQ(sink.put(profile), 0);
      ASSERT_EQ(sink.close(), 0);
    }
    Register({{"QX0120", "libqxcolh.so"}, {"QX0121", "libqxcold.so"}, {"QX0190", "libqxrept.so"}});
  }

  void TearDown() override {
    for (auto it = open_.rbegin(); it != open_.rend(); ++it)
      EXPECT_EQ(host::viewClose(it->first, it->second), 0);
    open_.clear();
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }

  // The messages posted since the last call, one text each.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : host::msgAll(session_)) out.push_back(m.text);
    host::msgClear(session_);
    return out;
  }
};

// The value of `want`'s field in the current record of `view`, compared with
// `want` (text blank-padded to the field, decimals in units of their last
// decimal place).
inline void ExpectStored(const tmpl::ViewDescriptor& d, host::RvHandle rvh, host::ViewHandle view,
                         const FieldValue& want) {
  SCOPED_TRACE(want.field);
  const int32_t n = FieldByName(d, want.field);
  ASSERT_NE(n, 0);
  const host::FieldEntry& e = tmpl::FieldDef(d, n);
  std::string buffer(e.wLength, '\0');
  ASSERT_EQ(host::viewGet(rvh, view, n, buffer.data(), e.wLength), 0);
  if (want.isText) {
    std::string padded = want.text.substr(0, e.wLength);
    padded.resize(e.wLength, ' ');
    EXPECT_EQ(buffer, padded);
    return;
  }
  int64_t got = 0;
  if (e.type == host::kTypeInt16) {
    int16_t x = 0;
    std::memcpy(&x, buffer.data(), sizeof x);
    got = x;
  } else if (e.type == host::kTypeInt32) {
    int32_t x = 0;
    std::memcpy(&x, buffer.data(), sizeof x);
    got = x;
  } else {
    ASSERT_EQ(e.type, host::kTypeDecimal);
    ASSERT_EQ(host::decToScaled64(buffer.data(), e.wLength, &got), 0);
  }
  EXPECT_EQ(got, want.number);
}

}  // namespace qxdesign::testing

#endif  // DESIGN_DESIGN_RUNTIME_TESTING_H
