// Fixture runs for the report engine, written through the output views as
// the generator's transfer writes them (one put per field, one insert per
// row), in a scratch installation with one company.
#ifndef TESTS_REPORT_REPORT_FIXTURE_H
#define TESTS_REPORT_REPORT_FIXTURE_H

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/install.h"
#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"

namespace klvtest {

// The same password is set on the installation in SetUp and then used for the admin sign-on, so
// the two must stay equal.
inline constexpr char kPassword[] = "report-adm1n";
inline constexpr char kCompany[] = "SAMINC";

using Fields = std::map<std::string, std::string>;

// Runs `argv` (no shell) and answers its exit status; standard output goes
// to *out.
inline int RunProgram(const std::vector<std::string>& argv, std::string* out) {
  // The write end becomes the child's standard output; the read end is closed in the child so only
  // the parent holds it.
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
  posix_spawn_file_actions_addclose(&fa, fds[0]);
  std::vector<char*> args;
  // posix_spawnp takes non-const char pointers; they point into argv, which outlives the call, and
  // the list ends with a null entry.
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  ::close(fds[1]);
  // The write end is closed before reading so read returns 0 once the child exits; reading to end
  // before waitpid keeps a child with large output from blocking on a full pipe.
  std::string text;
  char buf[65536];
  ssize_t n = 0;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fds[0]);
  // On a failed spawn there is no child to wait for, and *out is left untouched.
  if (rc != 0) return -1;
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (out != nullptr) *out = text;
  // A child killed by a signal also answers -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The letters of amount column n (1..99).
inline std::string Letters(int n) {
  // Column numbers 1 to 26 give one letter; above that, k counts from 0 for two letters, so 27
  // gives "AA", 52 gives "AZ", 53 gives "BA" and 99 (k = 72) gives "CU".
  if (n <= 26) return std::string(1, static_cast<char>('A' + n - 1));
  const int k = n - 27;
  return std::string(1, static_cast<char>('A' + k / 26)) + static_cast<char>('A' + k % 26);
}

class ReportInstallation : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep the directories of concurrent runs and tests apart;
    // remove_all clears any leftover from an earlier run.
    dir_ = (std::filesystem::temp_directory_path() /
            ("klv-report-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name()))
               .string();
    std::filesystem::remove_all(dir_);
    // This setup session creates the installation, company and view registrations, and is closed
    // before the test's own session is initialised on the directory.
    host::SessionId setup = host::sessionOpen("SETUP", "");
    // A scratch installation: its password hashes at the lowest cost.
    ASSERT_EQ(host::installCreate(setup, dir_, kPassword, host::PasswordCost::kLowest), 0);
    ASSERT_EQ(host::companyCreate(setup, kCompany, "Sample Inc.", "USD"), 0);
    const std::pair<const char*, const char*> views[] = {
        {"QX0400", "libqxline.so"}, {"QX0401", "libqxhead.so"}, {"QX0405", "libqxttls.so"},
        {"QX0411", "libqxhdr1.so"}, {"QX0412", "libqxhdr2.so"}, {"QX0413", "libqxhdr3.so"},
        {"QX0414", "libqxhdr4.so"}, {"QX0415", "libqxhdr5.so"}};
    // The same view list drives table creation after sign-on, so a view added here gets both its
    // registration and its tables.
    for (const auto& [id, module] : views)
      ASSERT_EQ(host::rvRegister(setup, host::viewIdFromText(id), module, 0), 0) << id;
    host::sessionClose(setup);
    session_ = std::make_unique<host::HostSession>();
    ASSERT_EQ(session_->initialise(dir_, "QX", "QX9999", "67A"), 0);
    ASSERT_EQ(session_->signOn(host::kAdminUser, kPassword, kCompany), 0) << Errors();
    for (const auto& [id, module] : views)
      ASSERT_EQ(session_->createTables(id, session_->companyLink()), 0) << id << Errors();
    out_ = dir_ + "/out";
    std::filesystem::create_directories(out_);
  }
  void TearDown() override {
    // The session is released before the directory it was initialised on is removed.
    session_.reset();
    host::rvRegistryDetach();
    std::filesystem::remove_all(dir_);
  }

  // Joins the session's errors one per line for use as an assertion message.
  std::string Errors() const {
    std::string all;
    for (const std::string& e : session_->errors()) all += e + "\n";
    return all;
  }

  // Inserts one row into view `viewId`: every field of `fields` put by name.
  void Insert(const char* viewId, const Fields& fields) {
    // A failed ASSERT here returns only from Insert, so callers that must stop check
    // HasFatalFailure.
    std::unique_ptr<host::HostView> v;
    ASSERT_EQ(session_->openView(viewId, session_->companyLink(), &v), 0) << Errors();
    ASSERT_EQ(v->init(), 0);
    // Fields is a std::map, so fields are put in name order rather than the order the caller wrote
    // them.
    for (const auto& [name, value] : fields)
      ASSERT_EQ(v->put(name, value), 0) << viewId << " " << name << "=" << value << "\n"
                                        << Errors();
    ASSERT_EQ(v->insert(), 0) << viewId << "\n" << Errors();
  }

  // out_ is a subdirectory of dir_, so TearDown removes it with the installation.
  std::string dir_, out_;
  std::unique_ptr<host::HostSession> session_;
};

}  // namespace klvtest

#endif  // TESTS_REPORT_REPORT_FIXTURE_H
