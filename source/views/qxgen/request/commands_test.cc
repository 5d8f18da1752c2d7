// QX0900's process commands on the sample installation (request_testing.h):
// generating a run under a new run number, a cancel or failure anywhere,
// the company loop, deleting a run, a run's record and the host's bracket
// around the commands, through the runtime as a client drives them.
#include <gtest/gtest.h>

#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "design/field_value.h"
#include "design/predefined_insert.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/alloc.h"
#include "host/decimal.h"
#include "host/longop.h"
#include "host/meter.h"
#include "host/runs.h"
#include "host/runtime.h"
#include "host/trace.h"
#include "request/request.h"
#include "request/request_testing.h"
#include "run/run.h"

namespace qxgen {
namespace {

using qxdesign::FieldValue;
using qxdesign::Num;
using qxdesign::Text;
using testing::GenSampleTest;
using testing::kToday;

// --- process commands
// -----------------------------------------------------------------------------

TEST_F(GenSampleTest, ProcessAnswersOnlyItsCommands) {
  const View v = Gen();
  for (int16_t cmd : {5, 6}) {
    ASSERT_EQ(Put(v, Num("PROCESSCMD", cmd)), 0);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << cmd;
  }
  EXPECT_EQ(Put(v, Num("PROCESSCMD", 3)), host::VIEW_CHECK_FAILED);
  TakeMessages();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 3), false), 0);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Process command 3 is not one of 0 "
                                     "(generate), 1 (delete a run), 5 or 6."});
}

// The rows of row set `id` that make text or calculated-row lines (TYPE 1
// to 5), read by SQL from the session company's database.
int32_t TextRows(const std::string& id) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((*GenSampleTest::Dir() + "/SAMINC.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db,
                               "SELECT COUNT(*) FROM QXROWD WHERE trim(ROWSETID) = ? AND TYPE "
                               "BETWEEN 1 AND 5",
                               -1, &st, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_bind_text(st, 1, id.c_str(), -1, SQLITE_TRANSIENT);
  int32_t n = -1;
  if (sqlite3_step(st) == SQLITE_ROW) n = sqlite3_column_int(st, 0);
  sqlite3_finalize(st);
  sqlite3_close(db);
  return n;
}

// The next run number CS0020 holds.
int64_t NextRunNumber(const GenSampleTest::View& cs) {
  EXPECT_EQ(host::viewInit(cs.rvh, cs.view), 0);
  EXPECT_EQ(host::viewRead(cs.rvh, cs.view), 0);
  unsigned char packed[10] = {};
  EXPECT_EQ(host::viewGet(cs.rvh, cs.view, 2, packed, 10), 0);
  int64_t x = 0;
  EXPECT_EQ(host::decToScaled64(packed, 10, &x), 0);
  return x;
}

TEST_F(GenSampleTest, GenerateVerifiesThenRunsUnderANewRunNumber) {
  const View cs = Open("CS0020");
  const int64_t first = NextRunNumber(cs);
  ASSERT_GT(first, 0);
  const View v = Gen();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  // An invalid request fails its check and takes no run number.
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(TakeMessageTexts(),
            std::vector<std::string>{"Invalid input. Statement Code cannot be blank."});
  EXPECT_EQ(NextRunNumber(cs), first);
  // A valid one runs under the number CS0020 held; two runs in a row take
  // consecutive numbers.
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  for (int64_t run : {first, first + 1}) {
    SCOPED_TRACE(run);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(GetNumber(v, kSeqNo, 10), run);
    EXPECT_EQ(NextRunNumber(cs), run + 1);
    // The run's text and calculated-row lines are in QX0400 under its
    // number: one per row of those types of the specification's row set.
    const View lines = Open("QX0400");
    int32_t textLines = -1;
    EXPECT_EQ(host::viewFilterCount(
                  lines.rvh, lines.view,
                  ("SEQNO = " + std::to_string(run) + " AND RECTYPE != 0").c_str(), 0, &textLines),
              0);
    EXPECT_EQ(textLines, TextRows("BS"));
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
}

TEST_F(GenSampleTest, ACancelOrAFailureAnywhereLeavesNoOutput) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  const View info = Open("QX0420");
  auto plantCube = [&] {
    ASSERT_EQ(host::viewInit(info.rvh, info.view), 0);
    ASSERT_EQ(Put(info, Text("REPORTID", "BSCYPY"), false), 0);
    const host::Status s = host::viewInsert(info.rvh, info.view);
    ASSERT_TRUE(s == 0 || s == host::DB_KEY_EXISTS) << s;
  };
  auto cubeKept = [&] {
    int32_t n = -1;
    EXPECT_EQ(host::viewFilterCount(info.rvh, info.view, "REPORTID = \"BSCYPY\"", 0, &n), 0);
    return n == 1;
  };
  // A cancel at each of the run's first polls in turn, then at polls ever
  // further apart, until the run ends first: every cancel answers 1234
  // and keeps the report's previous cube.
  bool finished = false;
  for (int64_t k = 1; k <= 100000 && !finished; k += 1 + k / 8) {
    SCOPED_TRACE(k);
    plantCube();
    TakeMessages();
    host::meterScriptCancel(k);
    const host::Status s = host::viewProcess(v.rvh, v.view);
    host::meterScriptCancel(0);
    const std::vector<std::string> m = TakeMessageTexts();
    if (s == 0) {
      finished = true;
      // The run replaced the report's cube by its own, which is empty.
      EXPECT_FALSE(cubeKept());
      break;
    }
    ASSERT_EQ(s, host::VIEW_CANCELLED) << ::testing::PrintToString(m);
    ASSERT_FALSE(m.empty());
    EXPECT_EQ(m.back(), kMsgCancelled);
    EXPECT_TRUE(cubeKept()) << ::testing::PrintToString(m);
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
  EXPECT_TRUE(finished);
  // A failure at each of the run's first allocations in turn, then at
  // allocations ever further apart, until the run ends first: an error,
  // nothing of the run.
  finished = false;
  for (int64_t n = 1; n <= 100000000 && !finished; n += 1 + n / 8) {
    SCOPED_TRACE(n);
    plantCube();
    TakeMessages();
    host::memFailAt(n);
    const host::Status s = host::viewProcess(v.rvh, v.view);
    host::memFailAt(0);
    TakeMessages();
    if (s == 0) {
      finished = true;
      break;
    }
    EXPECT_TRUE(host::isError(s)) << s;
    EXPECT_TRUE(cubeKept());
    EXPECT_EQ(host::longOpDepth(session_), 0);
  }
  EXPECT_TRUE(finished);
}

TEST_F(GenSampleTest, TheCompanyLoopVisitsTheRunsCompanies) {
  // Two company groups: one of two members, one without members.
  const View h = Open("QX0010"), d = Open("QX0011");
  Compose(h, d);
  const std::vector<std::pair<const char*, std::vector<std::pair<const char*, const char*>>>>
      groups = {{"GENCOY", {{"SAMINC", "SP"}, {"SAMEUR", "AV"}}}, {"GENNONE", {}}};
  for (const auto& [id, members] : groups) {
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    ASSERT_EQ(Put(h, Text("GROUPID", id)), 0);
    int32_t seq = 0;
    for (const auto& [org, rate] : members) {
      ASSERT_EQ(host::viewInit(d.rvh, d.view), 0);
      seq += 1000;
      ASSERT_EQ(host::viewPut(d.rvh, d.view, 2, &seq, sizeof seq, false), 0);
      ASSERT_EQ(Put(d, Text("ORGID", org)), 0) << ::testing::PrintToString(TakeMessageTexts());
      ASSERT_EQ(Put(d, Text("RATETYPE", rate)), 0) << ::testing::PrintToString(TakeMessageTexts());
      ASSERT_EQ(host::viewInsert(d.rvh, d.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    }
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  }
  // The default rate type of SAMINC's G/L options.
  const View opt = Open("GL0005");
  ASSERT_EQ(host::viewInit(opt.rvh, opt.view), 0);
  ASSERT_EQ(host::viewRead(opt.rvh, opt.view), 0);
  const std::string dflRate = Trim(GetText(opt, 35, 2));

  struct Case {
    const char* name;
    std::vector<FieldValue> puts;
    std::vector<std::string> companies;  // ORGID and rate type, as traced
  };
  const Case cases[] = {
      {"the session company", {Num("SORTBY", 0)}, {"SAMINC SP"}},
      {"a group with members",
       {Num("SORTBY", 3), Num("SWCOYGRP", 1), Text("COYGROUP", "GENCOY")},
       {"SAMINC SP", "SAMEUR AV"}},
      {"a group without members",
       {Num("SORTBY", 3), Num("SWCOYGRP", 1), Text("COYGROUP", "GENNONE")},
       {}},
      {"a company range",
       {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"), Text("COYTO", "SAMINC")},
       {"SAMEUR " + dflRate, "SAMINC " + dflRate}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const View v = Gen();
    ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
    PutAll(v, c.puts);
    ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
    TakeMessages();
    host::traceCapture(256);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
    std::vector<std::string> got;
    const std::string prefix = "QX0900 run company ";
    for (const std::string& line : host::traceCaptured()) {
      if (line.rfind(prefix, 0) != 0) continue;
      std::string rest = line.substr(prefix.size());
      const size_t at = rest.find(" rate type ");
      ASSERT_NE(at, std::string::npos) << line;
      got.push_back(rest.substr(0, at) + " " + rest.substr(at + 11));
    }
    host::traceCapture(0);
    EXPECT_EQ(got, c.companies);
  }
}

// A company of the run that another program holds past the busy timeout
// when its accounts are brought in step: the company is busy, in the
// words of any other write that waited for it, with the setting that bounds
// the wait; nothing of the run is kept.
TEST_F(GenSampleTest, ACompanyHeldWhenItsAccountsAreBroughtInStepIsBusy) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  PutAll(v, {Num("SORTBY", 3), Num("SWCOYGRP", 0), Text("COYFROM", "SAMEUR"),
             Text("COYTO", "SAMINC")});
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  TakeMessages();
  std::vector<host::RunRecord> before;
  ASSERT_EQ(host::runRecordList(link_, &before), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((*dir_ + "/SAMEUR.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  const host::Status s = host::viewProcess(v.rvh, v.view);
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(s, host::DB_LOCKED);
  const std::vector<std::string> messages = TakeMessageTexts();
  ASSERT_EQ(messages.size(), 1u) << ::testing::PrintToString(messages);
  EXPECT_TRUE(std::regex_match(
      messages[0], std::regex("The accounts of company SAMEUR cannot be brought in step: company "
                              "SAMEUR is busy: another program is writing to it; waited "
                              "[0-9]+\\.[0-9] seconds \\(KLV_BUSY_TIMEOUT\\)")))
      << messages[0];
  std::vector<host::RunRecord> after;
  ASSERT_EQ(host::runRecordList(link_, &after), 0);
  EXPECT_EQ(after.size(), before.size());
}

TEST_F(GenSampleTest, ACancelAtOnceClosesTheMeter) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  host::meterScriptCancel(1);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), host::VIEW_CANCELLED);
  host::meterScriptCancel(0);
  EXPECT_EQ(host::longOpDepth(session_), 0);
  const std::vector<host::Message> m = TakeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].text, kMsgCancelled);
  EXPECT_EQ(m[0].severity, 1);
  // No meter was left open: all sixteen can be opened.
  std::vector<host::MeterId> meters;
  for (int i = 0; i < 16; ++i) meters.push_back(host::meterOpen(session_, "probe"));
  for (host::MeterId id : meters) {
    EXPECT_NE(id, 0u);
    host::meterClose(id);
  }
}

TEST_F(GenSampleTest, DeleteRunRemovesOnlyItsRun) {
  const char* outputs[] = {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0415", "QX0420"};
  for (const char* id : outputs) {
    const View o = Open(id);
    for (int64_t seq : {7, 8}) {
      ASSERT_EQ(host::viewInit(o.rvh, o.view), 0);
      // QX0420 keeps one row per report, without a run number.
      if (std::string(id) == "QX0420")
        ASSERT_EQ(Put(o, Text("REPORTID", "R" + std::to_string(seq)), false), 0);
      else ASSERT_EQ(Put(o, Num("SEQNO", seq), false), 0) << id;
      ASSERT_EQ(host::viewInsert(o.rvh, o.view), 0)
          << id << ::testing::PrintToString(TakeMessageTexts());
    }
  }
  const View v = Gen();  // a fresh instance: no generation opened its slots
  ASSERT_EQ(Put(v, Num("SEQNO", 7)), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  for (const char* id : outputs) {
    SCOPED_TRACE(id);
    const View o = Open(id);
    if (std::string(id) == "QX0420") {
      int32_t all = -1;
      ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "", 0, &all), 0);
      EXPECT_EQ(all, 2);
      continue;
    }
    int32_t run7 = -1, run8 = -1;
    ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "SEQNO = 7", 0, &run7), 0);
    ASSERT_EQ(host::viewFilterCount(o.rvh, o.view, "SEQNO = 8", 0, &run8), 0);
    EXPECT_EQ(run7, 0);
    EXPECT_EQ(run8, 1);
  }
}

// A run keeps the request it was made from in its record (host/runs.h),
// with this process as its maker only when the session asks for that; the
// delete of a run takes its output and its record in one transaction,
// which waits for another connection's write lock within the busy timeout
// and, past it, fails with the run left whole.
TEST_F(GenSampleTest, ARunKeepsItsRequestAndGoesWhole) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0);
  ASSERT_EQ(Put(v, Text("ACCTFROM", "1000")), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
  ASSERT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  const int64_t kept = GetNumber(v, kSeqNo, 10);
  host::RunRecord r;
  ASSERT_EQ(host::runRecordRead(link_, kept, &r), 0);
  EXPECT_EQ(r.reportId, "BSCYPY");
  EXPECT_EQ(r.value("REPTDEFID"), "BSCYPY");
  EXPECT_EQ(r.value("ACCTFROM"), "1000");
  EXPECT_EQ(r.value("ACCTTO"), std::string(45, 'Z'));
  EXPECT_EQ(r.value("SEQNO"), std::to_string(kept));
  EXPECT_EQ(r.request.size(), static_cast<size_t>(kFieldCount));
  EXPECT_TRUE(r.maker.none());

  host::runSetTemporary(session_, true);
  const host::Status made = host::viewProcess(v.rvh, v.view);
  host::runSetTemporary(session_, false);
  ASSERT_EQ(made, 0) << ::testing::PrintToString(TakeMessageTexts());
  const int64_t run = GetNumber(v, kSeqNo, 10);
  ASSERT_EQ(host::runRecordRead(link_, run, &r), 0);
  EXPECT_EQ(r.maker.pid, getpid());
  EXPECT_EQ(host::runMakerState(r.maker), host::MakerState::kRunning);

  auto rows = [&](int64_t seqno) {
    int32_t total = 0;
    for (const char* id : {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411"}) {
      const View o = Open(id);
      int32_t n = -1;
      EXPECT_EQ(
          host::viewFilterCount(o.rvh, o.view, ("SEQNO = " + std::to_string(seqno)).c_str(), 0, &n),
          0);
      total += n;
    }
    return total;
  };
  ASSERT_GT(rows(run), 0);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((*dir_ + "/SAMINC.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  // Held past the busy timeout: nothing of the run goes.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  TakeMessages();
  EXPECT_TRUE(
      std::regex_match(host::lnkWriteProblem(link_),
                       std::regex("company SAMINC is busy: another program is writing to it; "
                                  "waited [0-9]+\\.[0-9] seconds \\(KLV_BUSY_TIMEOUT\\)")))
      << host::lnkWriteProblem(link_);
  ASSERT_EQ(sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  const int32_t whole = rows(run);
  EXPECT_GT(whole, 0);
  EXPECT_EQ(host::runRecordRead(link_, run, &r), 0);
  // Released within the timeout: the delete waits and takes it all.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  const host::Status deleted = host::viewProcess(v.rvh, v.view);
  release.join();
  sqlite3_close(other);
  EXPECT_EQ(deleted, 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(rows(run), 0);
  EXPECT_EQ(host::runRecordRead(link_, run, &r), host::DB_NOT_FOUND);
  // The other run is untouched until it is deleted in turn.
  EXPECT_GT(rows(kept), 0);
  ASSERT_EQ(Put(v, Num("SEQNO", kept)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0);
  EXPECT_EQ(rows(kept), 0);
  EXPECT_EQ(host::runRecordRead(link_, kept, &r), host::DB_NOT_FOUND);
}

// Commands 0 and 1 open the host's bracket: with every bracket of the
// session taken they cannot start, and each closes its own when it ends.
TEST_F(GenSampleTest, CommandsRunInsideTheLongOperationBracket) {
  const View v = Gen();
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 1)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_EQ(host::longOpDepth(session_), 0);
  const uint32_t other = host::viewIdFromText("QX0999");
  for (int i = 0; i < host::kLongOpMaxDepth; ++i)
    ASSERT_EQ(host::longOpBegin(session_, link_, other), 0);
  EXPECT_TRUE(host::isError(host::viewProcess(v.rvh, v.view)));
  EXPECT_EQ(host::longOpDepth(session_), host::kLongOpMaxDepth);
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpEnd(session_, link_), 0);
  // 5 and 6 need no bracket.
  for (int i = 0; i < host::kLongOpMaxDepth; ++i)
    ASSERT_EQ(host::longOpBegin(session_, link_, other), 0);
  ASSERT_EQ(Put(v, Num("PROCESSCMD", 5)), 0);
  EXPECT_EQ(host::viewProcess(v.rvh, v.view), 0);
  for (int i = 0; i < host::kLongOpMaxDepth; ++i) ASSERT_EQ(host::longOpEnd(session_, link_), 0);
  TakeMessages();
}

}  // namespace
}  // namespace qxgen
