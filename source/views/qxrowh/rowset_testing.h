// Test support: a temp data directory with the row set views registered
// (QX0110 and QX0111 through the runtime), for the tests of both views.
#ifndef QXROWH_ROWSET_TESTING_H
#define QXROWH_ROWSET_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "design/rowd_fields.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "template/runtime_db_testing.h"

namespace qxrowh::testing {

class RowSetFixture : public tmpl::testing::RuntimeDbTest {
 protected:
  static constexpr uint32_t kH = host::viewIdFromText("QX0110");
  static constexpr uint32_t kD = host::viewIdFromText("QX0111");

  RowSetFixture() : RuntimeDbTest("SAMLTD", "DESIGNER") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX0110", "libqxrowh.so"}, {"QX0111", "libqxrowd.so"}});
    ASSERT_EQ(host::rvLoad(session_, kH, &h_), 0);
    ASSERT_EQ(host::rvLoad(session_, kD, &d_), 0);
  }

  void TearDown() override {
    if (h_ != 0) host::rvRelease(h_);
    if (d_ != 0) host::rvRelease(d_);
    RuntimeDbTest::TearDown();
  }

  // The number of records `filter` selects in view rvh; on the lines view
  // the lines of set `set` (a detail browses its current header's lines).
  int Count(host::RvHandle rvh, const char* filter, const char* set = nullptr) {
    host::ViewHandle v = 0;
    EXPECT_EQ(host::viewOpen(rvh, session_, link_, &v), 0);
    if (set != nullptr) {
      char id[12];
      std::memset(id, ' ', sizeof id);
      std::memcpy(id, set, std::strlen(set));
      EXPECT_EQ(host::viewPut(rvh, v, qxdesign::rowd::kRowSetId, id, sizeof id, false), 0);
    }
    EXPECT_EQ(host::viewBrowse(rvh, v, filter, true), 0);
    int n = 0;
    while (host::viewFetch(rvh, v) == 0) ++n;
    host::viewClose(rvh, v);
    return n;
  }

  host::RvHandle h_ = 0, d_ = 0;
};

}  // namespace qxrowh::testing

#endif  // QXROWH_ROWSET_TESTING_H
