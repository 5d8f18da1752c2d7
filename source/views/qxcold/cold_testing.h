// Test support for QX0121: an instance opened through the runtime in a
// company of a temporary data directory, with the header QX0120 registered
// and both views' tables created.
#ifndef QXCOLD_COLD_TESTING_H
#define QXCOLD_COLD_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "template/runtime_db_testing.h"

namespace qxcold::testing {

using host::RvHandle;
using host::ViewHandle;

class ColdViewTest : public tmpl::testing::RuntimeDbTest {
 protected:
  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX0120", "libqxcolh.so"}, {"QX0121", "libqxcold.so"}});
    // The lines' table first: the header's creation writes lines into it.
    CreateTables("QX0121");
    CreateTables("QX0120");
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("QX0121"), link_, 0, nullptr, 0,
                                 &rvh_, &view_),
              0);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
  }

  void TearDown() override {
    EXPECT_EQ(host::viewClose(rvh_, view_), 0);
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }

  RvHandle rvh_ = 0;
  ViewHandle view_ = 0;
};

}  // namespace qxcold::testing

#endif  // QXCOLD_COLD_TESTING_H
