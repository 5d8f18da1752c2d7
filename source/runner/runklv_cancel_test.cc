// Ctrl-C during a generation, scripted through the meter: runklv runs in
// this process on a copy of the command-line tests' installation (KLV_DATA,
// set MONTHEND delivering into a folder of the test's own) with the k-th
// cancel poll answering "cancelled", for k = 1, 2, 4, ... until a run gets
// past every poll. Every cancelled run ends with exit 4 and the generator's
// message, delivers nothing, leaves no output row of any run and no private
// folder; the run that gets through delivers the set.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/meter.h"
#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {

namespace fs = std::filesystem;

// Rows in the output tables of the company file.
int OutputRows(const fs::path& db) {
  sqlite3* c = nullptr;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(c);
    return -1;
  }
  int total = 0;
  for (const char* t : {"QXLINE", "QXHEAD", "QXHEAD2", "QXTTLS", "QXHDR1", "QXHDR2", "QXHDR3",
                        "QXHDR4", "QXHDR5", "QXCUBE"}) {
    sqlite3_stmt* st = nullptr;
    // Compact tables: their rows lie in klv_compact_<name>.
    const std::string sql = std::string("SELECT COUNT(*) FROM klv_compact_") + t;
    if (sqlite3_prepare_v2(c, sql.c_str(), -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW)
      total += sqlite3_column_int(st, 0);
    else total = -1000000;
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return total;
}

// Points report set `set` of the company file at `folder`; false when no
// set was changed.
bool SetPrintDir(const fs::path& db, const std::string& set, const fs::path& folder) {
  sqlite3* c = nullptr;
  bool done = false;
  if (sqlite3_open_v2(db.c_str(), &c, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c, "UPDATE QXRPGH SET PRINTDIR = ?1 WHERE TRIM(GROUPID) = ?2", -1, &st,
                           nullptr) == SQLITE_OK) {
      sqlite3_bind_text(st, 1, folder.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, set.c_str(), -1, SQLITE_TRANSIENT);
      done = sqlite3_step(st) == SQLITE_DONE && sqlite3_changes(c) == 1;
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(c);
  return done;
}

// Runs runklv on `set` in this process; its standard output and error
// go into *out and *err.
int RunInProcess(const std::string& set, const fs::path& scratch, std::string* out,
                 std::string* err) {
  const fs::path outFile = scratch / "stdout", errFile = scratch / "stderr";
  std::fflush(stdout);
  std::fflush(stderr);
  const int savedOut = ::dup(1), savedErr = ::dup(2);
  const int o = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  const int e = ::open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ::dup2(o, 1);
  ::dup2(e, 2);
  std::string words[] = {"runklv", "ADMIN", "adm1n-pa55", "SAMINC", set};
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  const int code = runMain(5, argv.data());
  std::fflush(stdout);
  std::fflush(stderr);
  ::dup2(savedOut, 1);
  ::dup2(savedErr, 2);
  ::close(o);
  ::close(e);
  ::close(savedOut);
  ::close(savedErr);
  *out = testing::readFile(outFile);
  *err = testing::readFile(errFile);
  return code;
}

TEST(RunklvCancel, CtrlCDuringGenerationDeliversNothingAndLeavesNothing) {
  ASSERT_NE(std::getenv("KLV_DATA"), nullptr) << "KLV_DATA names the scratch installation";
  const std::string installed = std::getenv("KLV_DATA");
  testing::ScratchFolder scratch("cancel");
  // The runs write output rows and deliver: into a copy of the
  // installation, never into the one the other command-line tests share.
  const fs::path data = scratch.path() / "data";
  fs::copy(installed, data, fs::copy_options::recursive);
  const fs::path db = data / "SAMINC.db";
  const fs::path folder = scratch.path() / "out";
  fs::create_directories(folder);
  ASSERT_TRUE(SetPrintDir(db, "MONTHEND", folder));
  const fs::path tmp = scratch.path() / "tmp";
  fs::create_directories(tmp);
  const std::string savedTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
  ::setenv("TMPDIR", tmp.c_str(), 1);
  ::setenv("KLV_DATA", data.c_str(), 1);
  ASSERT_EQ(OutputRows(db), 0);

  int cancelled = 0;
  bool delivered = false;
  for (int64_t k = 1; k <= (int64_t{1} << 20); k *= 2) {
    SCOPED_TRACE(k);
    std::string out, err;
    host::meterScriptCancel(k);
    const int code = RunInProcess("MONTHEND", scratch.path(), &out, &err);
    host::meterScriptCancel(0);
    EXPECT_EQ(testing::listFolder(tmp), std::vector<std::string>{}) << "a private folder was left";
    EXPECT_EQ(OutputRows(db), 0) << "a run's output was left";
    EXPECT_EQ(err.find("adm1n-pa55"), std::string::npos);
    if (err.find("Print run cancelled by user.") == std::string::npos) {
      // Past every poll: the set arrives, merged into one file.
      EXPECT_EQ(code, 0) << err;
      EXPECT_EQ(testing::listFolder(folder).size(), 1u) << out;
      delivered = true;
      break;
    }
    ++cancelled;
    EXPECT_EQ(code, kExitReport) << err;
    EXPECT_EQ(testing::listFolder(folder), std::vector<std::string>{})
        << "a cancelled run delivered";
    // One line on stderr, and the report's progress line ends "failed".
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
    EXPECT_NE(out.find(" ... failed\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("delivered"), std::string::npos) << out;
  }
  EXPECT_GE(cancelled, 1) << "no run was cancelled";
  EXPECT_TRUE(delivered) << "no run got past every poll";
  ::setenv("KLV_DATA", installed.c_str(), 1);
  if (savedTmp.empty()) ::unsetenv("TMPDIR");
  else ::setenv("TMPDIR", savedTmp.c_str(), 1);
}

}  // namespace
}  // namespace runner
