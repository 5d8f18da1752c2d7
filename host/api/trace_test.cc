/*
 * Tests the host trace: lines written to the file KLV_TRACE names, the file's mode, the refusal of
 * folders, FIFOs and files in the data folder, the capture ring, and the copy to stderr. The trace
 * reads KLV_TRACE only once, on its first line after opening, so each test sets the variable and
 * then calls traceReopen. traceReopen also clears the refusal, so a refused name is warned about
 * again. TearDown unsets both settings, reopens and turns capture off, so each test starts with no
 * file and an empty ring.
 */
#include "host/trace.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Reads the lines without their newline; a missing file gives an empty list.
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
  // The file is opened for appending, so any leftover must go first for the exact comparison
  // below.
  fs::remove(file);
  setenv("KLV_TRACE", file.c_str(), 1);
  host::traceReopen();
  host::traceLine("first");
  host::tracePrintf("ERRNUM #%d IN '%s' LINE #%d", 119, "qxgen.cc", 42);
  // The file is flushed per line: readable before the trace is closed.
  EXPECT_EQ(fileLines(file),
            (std::vector<std::string>{"first", "ERRNUM #119 IN 'qxgen.cc' LINE #42"}));

  // With the setting gone, the reopened trace has an empty name and opens no file, so the file
  // keeps its two lines.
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
  // With umask 0, any permission bits beyond 0600 would show; the file is created here by the
  // first line, not by traceReopen.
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
  // The folder is refused as output, yet the capture ring does not depend on the file.
  setenv("KLV_TRACE", fs::temp_directory_path().c_str(), 1);  // a folder, not a file
  host::traceReopen();
  host::traceCapture(4);
  host::traceLine("still captured");
  EXPECT_EQ(host::traceCaptured(), std::vector<std::string>{"still captured"});
}

// KLV_TRACE naming a file the trace must not append to: a company's
// database in the data folder (whose pages the lines would break), a
// FIFO, a folder, or a link to any of them. Nothing is written there, the
// refusal is said once on stderr, and the lines are still captured.
TEST_F(TraceTest, RefusesTheDataFolderAndFilesThatAreNoRegularFiles) {
  const fs::path dir =
      fs::temp_directory_path() / ("klv_trace_refused_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  const fs::path data = dir / "data";
  fs::create_directories(data / "sub");
  // Each data file holds an SQLite header followed by padding, so the comparison after each case
  // catches any appended byte.
  const std::string sound = std::string("SQLite format 3") + '\0' + std::string(100, 'p');
  for (const fs::path& f : {data / "SAMINC.db", data / "sub" / "kept.log"}) {
    std::ofstream(f, std::ios::binary) << sound;
  }
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  fs::create_symlink(data / "SAMINC.db", dir / "link-to-company");
  fs::create_symlink(dir / "fifo", dir / "link-to-fifo");
  fs::create_symlink(data, dir / "link-to-data");
  fs::create_directories(dir / "folder");
  struct Case {
    const char* what;
    fs::path trace;
    const char* why;
  };
  const Case cases[] = {
      {"the company's database", data / "SAMINC.db", "lies in the data folder"},
      {"a new file in the data folder", data / "trace.log", "lies in the data folder"},
      {"a file below the data folder", data / "sub" / "kept.log", "lies in the data folder"},
      {"a link to the company's database", dir / "link-to-company", "lies in the data folder"},
      {"a path through a link to the data folder", dir / "link-to-data" / "SAMINC.db",
       "lies in the data folder"},
      {"a FIFO", dir / "fifo", "is not a regular file"},
      {"a link to a FIFO", dir / "link-to-fifo", "is not a regular file"},
      {"a folder", dir / "folder", "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setenv("KLV_TRACE", c.trace.c_str(), 1);
    host::traceReopen();
    // The file opens only on the first line, so the name is checked against this folder then.
    host::traceSetDataFolder(data.string());
    host::traceCapture(0);
    // Setting the capacity to 0 empties the ring, so each case sees only its own two lines.
    host::traceCapture(4);
    ::testing::internal::CaptureStderr();
    host::traceLine("first line");
    host::traceLine("second line");
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(err.rfind("Warning: the trace file " + c.trace.string() + " (KLV_TRACE) ", 0), 0u)
        << err;
    EXPECT_NE(err.find(c.why), std::string::npos) << err;
    // After the first line the setting counts as read and no file is open, so the second line
    // brings no second warning.
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_EQ(host::traceCaptured(), (std::vector<std::string>{"first line", "second line"}));
    for (const fs::path& f : {data / "SAMINC.db", data / "sub" / "kept.log"}) {
      std::ifstream in(f, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), sound) << f;
    }
    EXPECT_FALSE(fs::exists(data / "trace.log"));
  }
  // Before the database layer names the data folder, KLV_DATA stands for
  // it; a trace opened before the folder was known closes when it is.
  setenv("KLV_DATA", data.c_str(), 1);
  // An empty data folder makes the check fall back to KLV_DATA.
  host::traceSetDataFolder("");
  setenv("KLV_TRACE", (data / "SAMINC.db").c_str(), 1);
  host::traceReopen();
  ::testing::internal::CaptureStderr();
  host::traceLine("before the folder is set");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("lies in the data folder"),
            std::string::npos);
  unsetenv("KLV_DATA");
  const fs::path early = dir / "other" / "early.log";
  fs::create_directories(early.parent_path());
  setenv("KLV_TRACE", early.c_str(), 1);
  host::traceReopen();
  // Neither folder is known yet, so this file is opened and written.
  host::traceLine("while no folder is known");
  ::testing::internal::CaptureStderr();
  // Naming the folder rechecks the open file; it now lies in the folder, so the file is closed
  // with a warning.
  host::traceSetDataFolder(early.parent_path().string());
  host::traceLine("not written");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("lies in the data folder"),
            std::string::npos);
  EXPECT_EQ(fileLines(early), std::vector<std::string>{"while no folder is known"});
  // A file outside the data folder is written as before.
  setenv("KLV_TRACE", (dir / "trace.log").c_str(), 1);
  host::traceReopen();
  // trace.log lies beside the data folder, not in it, so it is written with no warning.
  host::traceSetDataFolder(data.string());
  ::testing::internal::CaptureStderr();
  host::traceLine("kept");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(fileLines(dir / "trace.log"), std::vector<std::string>{"kept"});
  host::traceSetDataFolder("");
  host::traceReopen();
  fs::remove_all(dir);
}

TEST_F(TraceTest, CaptureKeepsTheLastLinesAndPrintfCuts) {
  host::traceCapture(3);
  // With capacity 3, each line beyond the third pushes out the oldest.
  for (int i = 1; i <= 5; ++i) host::tracePrintf("line %d", i);
  EXPECT_EQ(host::traceCaptured(), (std::vector<std::string>{"line 3", "line 4", "line 5"}));
  std::string big(5000, 'x');
  // vsnprintf writes at most 4096 characters plus a NUL into the 4097-byte buffer, so 5000
  // characters arrive cut to 4096.
  host::tracePrintf("%s", big.c_str());
  EXPECT_EQ(host::traceCaptured().back(), std::string(4096, 'x'));
  host::traceCapture(0);
  host::traceLine("off");
  EXPECT_TRUE(host::traceCaptured().empty());
}

TEST_F(TraceTest, DebugOutputGoesToStderrOnlyWhenSwitchedOn) {
  host::traceCapture(2);
  ::testing::internal::CaptureStderr();
  // TearDown unset KLV_DEBUG_OUTPUT, so nothing reaches stderr.
  host::traceDebug("quiet");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  // The setting is read again for every line, so no reopen is needed.
  setenv("KLV_DEBUG_OUTPUT", "1", 1);
  ::testing::internal::CaptureStderr();
  host::traceDebug("loud");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "loud\n");
  // Capture keeps both lines, whether stderr output is on or off.
  EXPECT_EQ(host::traceCaptured(), (std::vector<std::string>{"quiet", "loud"}));
  // Every trace line, not only the views' debug lines.
  ::testing::internal::CaptureStderr();
  host::traceLine("a host line");
  host::tracePrintf("ERRNUM #%d", 119);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a host line\nERRNUM #119\n");
}

}  // namespace
