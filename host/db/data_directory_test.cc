// The data directory and the files of an installation: what is missing or
// wrong named with its file, the files private to their owner, a reading
// link that writes nothing, and a session's links closed with it.
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "host/browse.h"
#include "host/message.h"
#include "host/record.h"
#include "host/runs.h"
#include "test_fixture.h"

namespace host::dbtest {
namespace {

TEST_F(DbTest, MissingDirectoryAndFilesAreNamed) {
  std::string err;
  EXPECT_EQ(dbSetDirectory("/nonexistent/klv/data", &err), HOST_IO_ERROR);
  EXPECT_NE(err.find("/nonexistent/klv/data"), std::string::npos);
  EXPECT_EQ(dbDirectory(), dir_.string());  // unchanged
  msgClear(session_);
  LinkId l = 0;
  EXPECT_EQ(lnkOpen(session_, "NOCOMP", false, &l), HOST_IO_ERROR);
  EXPECT_EQ(l, 0);
  ASSERT_EQ(msgCount(session_), 1);
  Message m;
  ASSERT_TRUE(msgRead(session_, 0, &m));
  EXPECT_NE(m.text.find("NOCOMP.db"), std::string::npos) << m.text;
  EXPECT_EQ(lnkOpen(session_, "../x", true, &l), HOST_BAD_ARGUMENT);
  // An unreadable file is named too (skipped when running as root).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod((dir_ / "SAMINC.db").c_str(), 0), 0);
    msgClear(session_);
    EXPECT_EQ(lnkOpen(session_, "SAMINC", false, &l), HOST_IO_ERROR);
    ASSERT_TRUE(msgRead(session_, 0, &m));
    EXPECT_NE(m.text.find("SAMINC.db"), std::string::npos) << m.text;
    chmod((dir_ / "SAMINC.db").c_str(), 0644);
  }
  LinkId sys = 0, again = 0;
  ASSERT_EQ(lnkSystem(session_, &sys), 0);
  ASSERT_EQ(lnkSystem(session_, &again), 0);
  EXPECT_EQ(sys, again);
  EXPECT_EQ(lnkOrg(sys), "");
  EXPECT_EQ(lnkOrg(link_), "SAMINC");
}

// The data directory and every database the host creates are its owner's
// alone, and so are the engine's -wal and -shm files beside them.
TEST_F(DbTest, TheDirectoryAndItsDatabasesArePrivate) {
  namespace fs = std::filesystem;
  const mode_t previous = umask(022);  // what a user's shell usually has
  const fs::path fresh = dir_ / "nested" / "data";
  std::string err;
  ASSERT_EQ(dbCreateDirectory(fresh.string(), &err), 0) << err;
  LinkId company = 0;
  ASSERT_EQ(lnkOpen(session_, "NEWCO", true, &company), 0);
  TableHandle h = 0;
  ASSERT_EQ(tblCreate(company, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()), 0);
  ASSERT_EQ(tblOpen(company, &mixed_.ts, 0, &h), 0);
  umask(previous);
  auto mode = [](const fs::path& p) {
    struct stat sb;
    return stat(p.c_str(), &sb) == 0 ? static_cast<int>(sb.st_mode & 07777) : -1;
  };
  EXPECT_EQ(mode(fresh), 0700);
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(fresh)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  // NEWCO's connection is open in WAL mode: its -wal and -shm exist.
  EXPECT_EQ(files,
            (std::vector<std::string>{"NEWCO.db", "NEWCO.db-shm", "NEWCO.db-wal", "system.db"}));
  for (const std::string& f : files) EXPECT_EQ(mode(fresh / f), 0600) << f;
  lnkClose(company);
}

// A reading link writes nothing: an empty company file stays empty until a
// table is made in it, and then holds the catalogue.
TEST_F(DbTest, OpeningAnEmptyFileLeavesItEmpty) {
  const std::filesystem::path file = dir_ / "EMPTY.db";
  { std::ofstream(file.string()); }
  LinkId l = 0;
  // An empty file is no company: refused, and left empty.
  EXPECT_EQ(lnkOpen(session_, "EMPTY", false, &l), HOST_IO_ERROR);
  EXPECT_EQ(l, 0u);
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
  // The making of a company takes it and gives it its tables.
  TableHandle h = 0;
  ASSERT_EQ(lnkOpen(session_, "EMPTY", true, &l), 0);
  ASSERT_EQ(tblCreate(l, &mixed_.ts, mixed_.fields.data(), mixed_.keys.data()), 0);
  EXPECT_EQ(tblOpen(l, &mixed_.ts, 0, &h), 0);
  lnkClose(l);
  EXPECT_GT(std::filesystem::file_size(file), 0u);
}

// What is wrong with a directory that is not a working installation, named
// in one line with the file.
TEST_F(DbTest, InstallationProblemsNameTheFileAndTheCause) {
  namespace fs = std::filesystem;
  const fs::path base = dir_ / "cases";
  fs::create_directories(base);
  auto write = [](const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p.string(), std::ios::binary) << bytes;
  };
  write(base / "damaged" / "system.db", std::string(200, 'x'));
  write(base / "unfinished" / "system.db", "");
  fs::create_directories(base / "empty");
  write(base / "file", "x");
  // A system.db whose header is sound and whose pages are not.
  {
    std::ifstream in((dir_ / "system.db").string(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes.resize(4096 * 2, '\xFF');
    for (size_t i = 100; i < bytes.size(); ++i) bytes[i] = '\xA5';
    write(base / "pages" / "system.db", bytes);
  }
  const std::string b = base.string();
  struct Case {
    std::string dir;
    std::string problem;
  };
  const Case cases[] = {
      {b + "/none", b +
                        "/none is no installation: it is no data directory (it does not exist); "
                        "bash scripts/run.sh " +
                        b +
                        "/none (in the source tree) makes the sample installation there, "
                        "klvadmin --data " +
                        b + "/none init an empty one"},
      {b + "/file", "data directory " + b + "/file is not a directory"},
      {b + "/empty", b + "/empty is no installation (no system.db); bash scripts/run.sh " + b +
                         "/empty (in the source tree) makes the sample installation there, "
                         "klvadmin --data " +
                         b + "/empty init an empty one"},
      {b + "/damaged", b + "/damaged/system.db is damaged (file is not a database)"},
      {b + "/unfinished", b +
                              "/unfinished/system.db holds no view registry (an unfinished init); "
                              "run klvadmin --data " +
                              b + "/unfinished init"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dir);
    EXPECT_EQ(dbInstallationProblem(c.dir), c.problem);
  }
  const std::string pages = dbInstallationProblem(b + "/pages");
  EXPECT_EQ(pages.rfind(b + "/pages/system.db is damaged (", 0), 0u) << pages;
  // Not writable: the directory, then system.db (root writes everywhere).
  if (geteuid() != 0) {
    fs::create_directories(base / "ro");
    fs::copy_file(base / "unfinished" / "system.db", base / "ro" / "system.db");
    chmod((base / "ro" / "system.db").c_str(), 0400);
    EXPECT_EQ(dbInstallationProblem(b + "/ro"), b + "/ro/system.db is not writable");
    chmod((base / "ro").c_str(), 0500);
    EXPECT_EQ(dbInstallationProblem(b + "/ro"), "data directory " + b + "/ro is not writable");
    chmod((base / "ro").c_str(), 0700);
  }
}

TEST_F(DbTest, ClosingASessionClosesItsLinksAndRollsBack) {
  SessionId other = sessionOpen("OTHER", "SAMINC");
  ASSERT_NE(other, 0u);
  LinkId company = 0, sys = 0;
  // The fixture's company file holds no table yet: opened as its making.
  ASSERT_EQ(lnkOpen(other, "SAMINC", true, &company), 0);
  ASSERT_EQ(lnkSystem(other, &sys), 0);
  int16_t level = 0;
  uint32_t id = 0;
  ASSERT_EQ(lnkBeginTrans(company, &level, &id), 0);
  sessionClose(other);
  EXPECT_EQ(lnkSession(company), 0u);
  EXPECT_EQ(lnkSession(sys), 0u);
  // The closed session's open transaction no longer holds the write lock.
  ASSERT_EQ(lnkBeginTrans(link_, &level, &id), 0);
  EXPECT_EQ(lnkRollbackTrans(link_, &level, id), 0);
}

}  // namespace
}  // namespace host::dbtest
