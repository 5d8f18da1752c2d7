// Test support for the runtime's tests: a fresh data directory with a
// registry, a session, and the rawview plug-in registered as QX9991.
#ifndef HOST_RUNTIME_RUNTIME_TESTING_H
#define HOST_RUNTIME_RUNTIME_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "tests/plugins/rawview/rawview.h"

namespace host {

inline constexpr uint32_t kRawId = viewIdFromText("QX9991");

class RuntimeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "klv-runtime-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    session_ = sessionOpen("TESTER", "SAMINC");
    ASSERT_NE(session_, 0u);
    ASSERT_EQ(rvRegistryCreate(session_, dir_), 0);
    ASSERT_EQ(rvRegistryAttach(dir_), 0);
    ASSERT_EQ(rvRegister(session_, kRawId, "librawview.so", 0), 0);
  }

  void TearDown() override {
    // Every test must leave nothing open and nothing loaded.
    EXPECT_EQ(viewOpenCount(), 0);
    EXPECT_EQ(rvLoadedCount(), 0);
    rvRegistryDetach();
    sessionClose(session_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
  }

  // The messages posted to the session so far, one text per line.
  std::string messages() {
    std::string all;
    for (const Message& m : msgAll(session_)) all += m.text + "\n";
    return all;
  }

  // Loads rawview and opens one instance with InstanceOpen.
  void openRaw(RvHandle* rvh, ViewHandle* view, int32_t flags = 0) {
    ASSERT_EQ(rvLoad(session_, kRawId, rvh), 0);
    ASSERT_EQ(viewInstanceOpen(*rvh, session_, 1, flags, nullptr, 0, view), 0);
  }

  int32_t getInt(RvHandle rvh, ViewHandle view, int32_t field) {
    int32_t v = -1;
    EXPECT_EQ(viewGet(rvh, view, field, &v, 4), 0);
    return v;
  }

  std::string dir_;
  SessionId session_ = 0;
};

}  // namespace host

#endif  // HOST_RUNTIME_RUNTIME_TESTING_H
