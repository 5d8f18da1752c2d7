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

namespace qxcold::testing {

using host::RvHandle;
using host::ViewHandle;

class ColdViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    char pattern[] = "/tmp/klv-cold-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    previousDir_ = host::dbDirectory();
    session_ = host::sessionOpen("TESTER", "SAMINC");
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(host::dbCreateDirectory(dir_ + "/data"), 0);
    ASSERT_EQ(host::lnkOpen(session_, "SAMINC", true, &link_), 0);
    ASSERT_EQ(host::rvRegistryCreate(session_, dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegistryAttach(dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("QX0120"), "libqxcolh.so", 0), 0);
    ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText("QX0121"), "libqxcold.so", 0), 0);
    for (const char* id : {"QX0120", "QX0121"}) {
      RvHandle rvh = 0;
      ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText(id), &rvh), 0);
      ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0) << id;
      host::rvRelease(rvh);
    }
    ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("QX0121"), link_, 0, nullptr, 0,
                                 &rvh_, &view_),
              0);
    ASSERT_EQ(host::viewInit(rvh_, view_), 0);
  }

  void TearDown() override {
    EXPECT_EQ(host::viewClose(rvh_, view_), 0);
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    host::rvRegistryDetach();
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    if (!previousDir_.empty()) host::dbSetDirectory(previousDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_, previousDir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  RvHandle rvh_ = 0;
  ViewHandle view_ = 0;
};

}  // namespace qxcold::testing

#endif  // QXCOLD_COLD_TESTING_H
