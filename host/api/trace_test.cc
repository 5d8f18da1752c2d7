#include "host/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> fileLines(const fs::path& p) {
  std::vector<std::string> lines;
  std::ifstream in(p);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class TraceTest : public ::testing::Test {
 protected:
  void TearDown() override {
    unsetenv("KLV_TRACE");
    unsetenv("KLV_DEBUG_OUTPUT");
    host::traceReopen();
    host::traceCapture(0);
  }
};

TEST_F(TraceTest, WritesLinesToTheFileNamedBySetting) {
  fs::path file = fs::temp_directory_path() / ("klv_trace_" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  setenv("KLV_TRACE", file.c_str(), 1);
  host::traceReopen();
  host::traceLine("first");
  host::tracePrintf("ERRNUM #%d IN '%s' LINE #%d", 119, "qxgen.cc", 42);
  // The file is flushed per line: readable before the trace is closed.
  EXPECT_EQ(fileLines(file),
            (std::vector<std::string>{"first", "ERRNUM #119 IN 'qxgen.cc' LINE #42"}));

  unsetenv("KLV_TRACE");
  host::traceReopen();
  host::traceLine("not written");
  EXPECT_EQ(fileLines(file).size(), 2u);
  fs::remove(file);
}

// A trace names users, companies and files: its file is its owner's alone,
// whatever umask the writing program runs under.
TEST_F(TraceTest, TheFileIsMadePrivate) {
  fs::path file =
      fs::temp_directory_path() / ("klv_trace_mode_" + std::to_string(::getpid()) + ".log");
  fs::remove(file);
  setenv("KLV_TRACE", file.c_str(), 1);
  host::traceReopen();
  const mode_t saved = ::umask(0);
  host::traceLine("one");
  ::umask(saved);
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(fileLines(file), std::vector<std::string>{"one"});
  fs::remove(file);
}

TEST_F(TraceTest, UnwritableFileDropsLinesQuietly) {
  setenv("KLV_TRACE", fs::temp_directory_path().c_str(), 1);  // a folder, not a file
  host::traceReopen();
  host::traceCapture(4);
  host::traceLine("still captured");
  EXPECT_EQ(host::traceCaptured(), std::vector<std::string>{"still captured"});
}

TEST_F(TraceTest, CaptureKeepsTheLastLinesAndPrintfCuts) {
  host::traceCapture(3);
  for (int i = 1; i <= 5; ++i) host::tracePrintf("line %d", i);
  EXPECT_EQ(host::traceCaptured(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
  std::string big(5000, 'x');
  host::tracePrintf("%s", big.c_str());
  EXPECT_EQ(host::traceCaptured().back(), std::string(4096, 'x'));
  host::traceCapture(0);
  host::traceLine("off");
  EXPECT_TRUE(host::traceCaptured().empty());
}

TEST_F(TraceTest, DebugOutputGoesToStderrOnlyWhenSwitchedOn) {
  host::traceCapture(2);
  ::testing::internal::CaptureStderr();
  host::traceDebug("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  setenv("KLV_DEBUG_OUTPUT", "1", 1);
  ::testing::internal::CaptureStderr();
  host::traceDebug("loud");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\n");
  EXPECT_EQ(host::traceCaptured(), (std::vector<std::string>{"quiet", "loud"}));
  // Every trace line, not only the views' debug lines.
  ::testing::internal::CaptureStderr();
  host::traceLine("a host line");
  host::tracePrintf("ERRNUM #%d", 119);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a host line\nERRNUM #119\n");
}

}  // namespace
