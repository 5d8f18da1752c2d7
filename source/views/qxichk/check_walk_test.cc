// The integrity check's walk on the sample installation, with every view
// of the product registered and its tables made: a clean company, a
// damaged one, a company without the options record, and a cancel.
#include "check_walk.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/record.h"
#include "host/table.h"
#include "ichk_view.h"
#include "template/instance.h"
#include "template/sample_install_testing.h"

namespace qxichk::testing {
namespace {

// The checked views opened straight through the runtime, with the check's
// open flags.
class DirectViews final : public CheckViews {
 public:
  DirectViews(host::SessionId s, host::LinkId link) : s_(s), link_(link) {}
  ~DirectViews() override {
    for (int e = 0; e < kSubviewCount; ++e) Close(e);
  }
  host::Status Open(int e, host::RvHandle* rvh, host::ViewHandle* view) override {
    const host::Status s = host::viewOpenById(s_, host::viewIdFromText(kSubviewIds[e]), link_,
                                              kCheckOpenFlags, nullptr, 0, &rvh_[e], &view_[e]);
    *rvh = rvh_[e];
    *view = view_[e];
    return s;
  }
  void Close(int e) override {
    if (view_[e] != 0) host::viewClose(rvh_[e], view_[e]);
    view_[e] = 0;
    rvh_[e] = 0;
  }

 private:
  host::SessionId s_;
  host::LinkId link_;
  host::RvHandle rvh_[kSubviewCount] = {};
  host::ViewHandle view_[kSubviewCount] = {};
};

// One row written straight into stored table `table`: named fields set
// (texts blank-padded, 16- and 32-bit integers), every other field empty.
using Values = std::map<std::string, std::string>;
host::Status InsertRow(host::LinkId link, const char* table, const Values& values) {
  host::TableSpec spec{};
  std::memset(spec.name, ' ', sizeof spec.name);
  std::memcpy(spec.name, table, std::strlen(table));
  host::TableInfo info{};
  host::Status s = host::tblProbe(link, &spec, &info);
  if (s != 0) return s;
  spec.recordLength = info.recordLength;
  spec.fieldCount = info.fieldCount;
  spec.keyCount = info.keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info.key0Segments;
  host::TableHandle h = 0;
  if ((s = host::tblOpen(link, &spec, 0, &h)) != 0) return s;
  std::vector<host::FieldEntry> fields(info.fieldCount);
  uint16_t count = 0;
  host::tblFields(link, h, fields.data(), info.fieldCount, &count);
  std::vector<unsigned char> image(info.recordLength, 0);
  for (const host::FieldEntry& f : fields) {
    std::string name(f.name, strnlen(f.name, sizeof f.name));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    unsigned char* at = image.data() + f.offset;
    if (f.type == host::kTypeText) std::memset(at, ' ', f.wLength);
    auto it = values.find(name);
    if (it == values.end()) continue;
    if (f.type == host::kTypeText) {
      std::memcpy(at, it->second.data(), std::min<size_t>(it->second.size(), f.wLength));
    } else if (f.type == host::kTypeInt16) {
      const int16_t v = static_cast<int16_t>(std::stoi(it->second));
      std::memcpy(at, &v, sizeof v);
    } else if (f.type == host::kTypeInt32) {
      const int32_t v = std::stoi(it->second);
      std::memcpy(at, &v, sizeof v);
    }
  }
  s = host::tblInsert(link, h, image.data(), image.size());
  host::tblClose(link, h);
  return s;
}

// The check view served in process from the code under test.
int16_t Identify(host::RotoRequest* r, int32_t size) {
  return tmpl::templateIdentify(kView, r, size);
}
int16_t Roto(host::RotoRequest* r, int32_t size) { return tmpl::templateRoto(kView, r, size); }

// Deletes every row of stored table `table`.
host::Status DeleteAll(host::LinkId link, const char* table) {
  host::TableSpec spec{};
  std::memset(spec.name, ' ', sizeof spec.name);
  std::memcpy(spec.name, table, std::strlen(table));
  host::TableInfo info{};
  host::Status s = host::tblProbe(link, &spec, &info);
  if (s != 0) return s;
  spec.recordLength = info.recordLength;
  spec.fieldCount = info.fieldCount;
  spec.keyCount = info.keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info.key0Segments;
  host::TableHandle h = 0;
  if ((s = host::tblOpen(link, &spec, 0, &h)) != 0) return s;
  s = host::tblFilterDelete(link, h, "");
  host::tblClose(link, h);
  return s;
}

class CheckWalkTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void TearDownTestSuite() {
    host::unregisterStaticView(host::viewIdFromText(kViewId));
    SampleInstallTest::TearDownTestSuite();
  }
  static void SetUpTestSuite() {
    SetUpInstallation("qxichk", ProductViews(), {}, {"SAMINC", "SAMLTD", "SAMEUR"});
    if (status_ == 0)
      status_ = host::registerStaticView(host::viewIdFromText(kViewId), Identify, Roto);
    // The tables of every view of the product (a view whose tables another
    // view made already is skipped; the account extension, which names its
    // base's table GLAMF before its own, is not), and the options record.
    std::vector<const char*> ids(std::begin(kSubviewIds), std::end(kSubviewIds));
    for (const char* id : {"QX0410", "QX0420", "GL0110"}) ids.push_back(id);
    for (int c = 0; c < 3 && status_ == 0; ++c) {
      for (const char* id : ids) {
        host::RvHandle rvh = 0;
        if (status_ == 0) status_ = host::rvLoad(session_, host::viewIdFromText(id), &rvh);
        uint16_t count = 0;
        if (status_ == 0) status_ = host::rvIdentify(rvh, session_, 5, nullptr, 0, &count);
        std::string names(count * 8u, ' ');
        if (status_ == 0 && count > 0)
          status_ = host::rvIdentify(rvh, session_, 6, names.data(), count * 8, nullptr);
        bool all = true;
        for (uint16_t t = 0; t < count; ++t) {
          host::TableSpec spec{};
          std::memcpy(spec.name, names.data() + t * 8, 8);
          host::TableInfo info{};
          all = all && host::tblProbe(links_[c], &spec, &info) == 0;
        }
        if (status_ == 0 && !all) status_ = host::viewCreate(rvh, session_, links_[c]);
        if (rvh != 0) host::rvRelease(rvh);
        if (status_ != 0 && why_->empty()) *why_ = std::string("cannot create the tables of ") + id;
      }
      host::RvHandle rvh = 0;
      host::ViewHandle view = 0;
      status_ = host::viewOpenById(session_, host::viewIdFromText("QX0001"), links_[c], 0, nullptr,
                                   0, &rvh, &view);
      if (status_ == 0) status_ = host::viewInit(rvh, view);
      if (status_ == 0) status_ = host::viewInsert(rvh, view);
      if (view != 0) host::viewClose(rvh, view);
    }
  }

  struct Outcome {
    host::Status status = -1;
    std::vector<std::string> headings;  // the step labels posted
    std::map<std::string, int> counts;  // label -> count of its summary
    std::vector<std::string> errors;    // the error messages posted
    std::vector<std::string> notes;     // information other than headings and summaries
    std::string closing;
    uint64_t errorCount = 0;
  };

  // Runs the check in company c and sorts what it posted.
  Outcome Check(int c) {
    DirectViews views(session_, links_[c]);
    CheckRun run;
    run.session = session_;
    run.link = links_[c];
    run.viewId = host::viewIdFromText("QX0999");
    run.views = &views;
    Outcome out;
    out.status = RunIntegrityCheck(run);
    out.errorCount = run.errors;
    Sort(&out);
    return out;
  }

  // Runs Process of the check view opened with `flags` in company c.
  Outcome Process(int c, int32_t flags) {
    Outcome out;
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
    EXPECT_EQ(host::viewOpenById(session_, host::viewIdFromText(kViewId), links_[c], flags, nullptr,
                                 0, &rvh, &view),
              0);
    if (view == 0) return out;
    int32_t exists = 0;
    EXPECT_EQ(host::viewExists(rvh, view, &exists), 0);
    EXPECT_EQ(exists, 1);
    const uint64_t before = host::msgErrorsPosted(session_);
    out.status = host::viewProcess(rvh, view);
    out.errorCount = host::msgErrorsPosted(session_) - before;
    EXPECT_EQ(host::viewClose(rvh, view), 0);
    Sort(&out);
    return out;
  }

  static void Sort(Outcome* o) {
    Outcome& out = *o;
    std::vector<std::string> labels;
    for (const CheckStep& s : kCheckSteps) labels.push_back(s.label);
    for (const host::Message& m : TakeMessages()) {
      if (m.severity == 3) {
        out.errors.push_back(m.text);
        continue;
      }
      EXPECT_EQ(m.severity, 1) << m.text;
      if (std::find(labels.begin(), labels.end(), m.text) != labels.end()) {
        out.headings.push_back(m.text);
      } else if (m.text.find(" Error(s) found in ") != std::string::npos) {
        const size_t at = m.text.find(" Error(s) found in ");
        out.counts[m.text.substr(at + 19)] = std::stoi(m.text.substr(0, at));
      } else if (m.text.rfind("Integrity check:", 0) == 0) {
        out.closing = m.text;
      } else if (m.text != " ") {
        out.notes.push_back(m.text);
      }
    }
  }
};

TEST_F(CheckWalkTest, CleanCompanyGetsEighteenHeadingsAndZeroCounts) {
  const Outcome o = Check(0);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.headings.size(), static_cast<size_t>(kStepCount));
  for (int i = 0; i < kStepCount; ++i) {
    EXPECT_EQ(o.headings[i], kCheckSteps[i].label);
    EXPECT_EQ(o.counts.at(kCheckSteps[i].label), 0) << kCheckSteps[i].label;
  }
  EXPECT_TRUE(o.errors.empty()) << ::testing::PrintToString(o.errors);
  EXPECT_TRUE(o.notes.empty()) << ::testing::PrintToString(o.notes);
  EXPECT_EQ(o.closing, "Integrity check: 0 Error(s) found");
  EXPECT_EQ(host::longOpDepth(session_), 0);
}

// A report group delivered by e-mail without a message is found under
// "Report Groups" only, and the check answers an error status.
TEST_F(CheckWalkTest, DamagedReportGroupIsCountedUnderItsStep) {
  ASSERT_EQ(
      InsertRow(links_[1], "QXRPGH",
                {{"GROUPID", "NOMESSAGE"}, {"SWACTV", "1"}, {"DELMETHOD", "4"}, {"NOCOPIES", "1"}}),
      0);
  const Outcome o = Check(1);
  EXPECT_EQ(o.status, kCheckFoundErrors);
  ASSERT_EQ(o.counts.size(), static_cast<size_t>(kStepCount));
  int total = 0;
  for (const CheckStep& s : kCheckSteps) {
    if (std::string(s.label) == "Report Groups\n") {
      EXPECT_GE(o.counts.at(s.label), 1);
    } else {
      EXPECT_EQ(o.counts.at(s.label), 0) << s.label;
    }
    total += o.counts.at(s.label);
  }
  EXPECT_EQ(static_cast<size_t>(total), o.errors.size());
  EXPECT_EQ(o.errorCount, static_cast<uint64_t>(total));
  EXPECT_EQ(o.closing, "Integrity check: " + std::to_string(total) + " Error(s) found");
  EXPECT_EQ(host::longOpDepth(session_), 0);
}

// Without the options record the check names it, with the remedy, as the
// one finding of its first step, and runs to its end.
TEST_F(CheckWalkTest, MissingOptionsRecordIsNamedAndTheCheckRunsToItsEnd) {
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  ASSERT_EQ(host::viewOpenById(session_, host::viewIdFromText("QX0001"), links_[2], 0, nullptr, 0,
                               &rvh, &view),
            0);
  ASSERT_EQ(host::viewInit(rvh, view), 0);
  ASSERT_EQ(host::viewRead(rvh, view), 0);
  ASSERT_EQ(host::viewDelete(rvh, view), 0);
  TakeMessages();
  const Outcome o = Check(2);
  EXPECT_EQ(o.status, kCheckFoundErrors);
  EXPECT_EQ(o.headings.size(), static_cast<size_t>(kStepCount));
  EXPECT_EQ(o.errors, std::vector<std::string>{
                          "Company SAMEUR, view QX0001, record QX01: the record does not exist "
                          "(klvadmin activate SAMEUR writes it again)"});
  for (const auto& [label, count] : o.counts) EXPECT_EQ(count, label == "Options\n" ? 1 : 0);
  EXPECT_EQ(o.errorCount, 1u);
  EXPECT_EQ(o.closing, "Integrity check: 1 Error(s) found");
  EXPECT_EQ(host::longOpDepth(session_), 0);
  // Put it back for the other tests of the company.
  ASSERT_EQ(host::viewInit(rvh, view), 0);
  ASSERT_EQ(host::viewInsert(rvh, view), 0);
  host::viewClose(rvh, view);
  TakeMessages();
}

// A cancel after the first step ends the check with the cancel status;
// the bracket is closed, the step's summary posted.
TEST_F(CheckWalkTest, CancelAfterTheFirstStepAnswersTheCancelStatus) {
  host::meterScriptCancel(1);
  const Outcome o = Check(0);
  host::meterScriptCancel(0);
  EXPECT_EQ(o.status, host::VIEW_CANCELLED);
  EXPECT_EQ(o.headings, std::vector<std::string>{"Options\n"});
  EXPECT_EQ(o.counts.at("Options\n"), 0);
  EXPECT_EQ(host::longOpDepth(session_), 0);
  EXPECT_NE(o.closing.find("cancelled"), std::string::npos) << o.closing;
}

// More findings than the message stack keeps: the later steps still count
// theirs, and every heading and summary reaches the user.
TEST_F(CheckWalkTest, CountsStayRightPastTheMessageStackLimit) {
  constexpr int kBroken = 1100;
  for (int i = 0; i < kBroken; ++i) {
    char id[13];
    std::snprintf(id, sizeof id, "R%05d", i);
    ASSERT_EQ(InsertRow(links_[2], "QXRECP", {{"RECPID", id}, {"SWACTV", "7"}}), 0) << id;
  }
  ASSERT_EQ(InsertRow(links_[2], "QXRECH", {{"GROUPID", "BADGROUP"}, {"SWACTV", "7"}}), 0);
  TakeMessages();
  const Outcome o = Check(2);
  EXPECT_EQ(o.status, kCheckFoundErrors);
  // Every heading and summary reached the stack past its limit.
  ASSERT_EQ(o.headings.size(), static_cast<size_t>(kStepCount));
  ASSERT_EQ(o.counts.size(), static_cast<size_t>(kStepCount));
  EXPECT_GE(o.counts.at("E-mail Recipients\n"), kBroken);
  EXPECT_GE(o.counts.at("Recipient Groups\n"), 1);
  EXPECT_EQ(o.counts.at("Row Sets\n"), 0);
  uint64_t total = 0;
  for (const auto& [label, n] : o.counts) total += n;
  EXPECT_EQ(o.errorCount, total);
  EXPECT_EQ(o.closing, "Integrity check: " + std::to_string(total) + " Error(s) found");
  EXPECT_EQ(host::longOpDepth(session_), 0);
  // Leave the company clean for the other tests.
  EXPECT_EQ(DeleteAll(links_[2], "QXRECP"), 0);
  EXPECT_EQ(DeleteAll(links_[2], "QXRECH"), 0);
  TakeMessages();
}

// Records whose stored values do not fit their fields (written with SQL
// behind the views' backs): each is named once, in its view's line, under
// its own step, and the walk goes on past it: the records after it (a
// recipient, a line, a group after a header that cannot be read) are still
// read and verified, and a line whose lookup meets such a recipient is no
// second error. The walk runs to its end.
TEST_F(CheckWalkTest, RecordsThatCannotBeReadCountOnceAndTheWalkGoesOn) {
  const host::LinkId link = links_[2];
  for (const char* id : {"R1", "R2"})
    ASSERT_EQ(InsertRow(link, "QXRECP", {{"RECPID", id}, {"NAME", id}, {"SWACTV", "1"}}), 0);
  ASSERT_EQ(InsertRow(link, "QXRECP", {{"RECPID", "R4"}, {"SWACTV", "7"}}), 0);
  for (const char* id : {"G1", "G2"})
    ASSERT_EQ(InsertRow(link, "QXRECH", {{"GROUPID", id}, {"SWACTV", "1"}}), 0);
  ASSERT_EQ(InsertRow(link, "QXRECH", {{"GROUPID", "G3"}, {"SWACTV", "7"}}), 0);
  const std::vector<std::vector<const char*>> lines = {{"G1", "1000", "R2"}, {"G1", "2000", "R1"},
                                                       {"G1", "3000", "R1"}, {"G1", "4000", "R1"},
                                                       {"G2", "1000", "R1"}, {"G3", "1000", "R2"}};
  for (const auto& l : lines)
    ASSERT_EQ(InsertRow(link, "QXRECD", {{"GROUPID", l[0]}, {"SEQNO", l[1]}, {"RECPID", l[2]}}), 0);
  for (const char* sql :
       {"UPDATE QXRECP SET SWACTV = 100000 WHERE RECPID = 'R2'",
        "UPDATE QXRECH SET SWACTV = 100000 WHERE GROUPID = 'G2'",
        "UPDATE QXRECD SET AUDTDATE = 'abc' WHERE GROUPID = 'G1' AND SEQNO = 2000",
        "UPDATE QXRECD SET AUDTDATE = 'xyz' WHERE GROUPID = 'G1' AND SEQNO = 3000"})
    ASSERT_EQ(host::sqlExecute(link, sql), 0) << sql;
  TakeMessages();
  const Outcome o = Check(2);
  const std::string unfit = " is refused (the value does not fit its field in table ";
  // Every error line, each once: (step, the line or its start).
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"E-mail Recipients\n",
       "Company SAMEUR, view QX0035, record R2: SWACTV 100000" + unfit + "QXRECP)"},
      {"E-mail Recipients\n", "Company SAMEUR, view QX0035, record R4: SWACTV 7 is refused ("},
      {"Recipient Groups\n",
       "Company SAMEUR, view QX0041, record G1 2000: AUDTDATE \"abc\"" + unfit + "QXRECD)"},
      {"Recipient Groups\n",
       "Company SAMEUR, view QX0041, record G1 3000: AUDTDATE \"xyz\"" + unfit + "QXRECD)"},
      {"Recipient Groups\n",
       "Company SAMEUR, view QX0040, record G2: SWACTV 100000" + unfit + "QXRECH)"},
      {"Recipient Groups\n", "Company SAMEUR, view QX0040, record G3: SWACTV 7 is refused ("},
  };
  std::map<std::string, int> perStep;
  for (const auto& [step, text] : expected) {
    SCOPED_TRACE(text);
    int found = 0;
    for (const std::string& e : o.errors) found += e.rfind(text, 0) == 0 ? 1 : 0;
    EXPECT_EQ(found, 1) << ::testing::PrintToString(o.errors);
    ++perStep[step];
  }
  EXPECT_EQ(o.errors.size(), expected.size()) << ::testing::PrintToString(o.errors);
  EXPECT_EQ(o.status, kCheckFoundErrors);
  ASSERT_EQ(o.headings.size(), static_cast<size_t>(kStepCount));
  for (const CheckStep& step : kCheckSteps)
    EXPECT_EQ(o.counts.at(step.label), perStep[step.label]) << step.label;
  EXPECT_EQ(o.errorCount, expected.size());
  EXPECT_EQ(o.closing, "Integrity check: " + std::to_string(expected.size()) + " Error(s) found");
  EXPECT_TRUE(o.notes.empty()) << ::testing::PrintToString(o.notes);
  EXPECT_EQ(host::longOpDepth(session_), 0);
  for (const char* table : {"QXRECP", "QXRECH", "QXRECD"}) EXPECT_EQ(DeleteAll(link, table), 0);
  TakeMessages();
}

// A host record the views read that cannot be read (an account segment's
// SEGLENGTH beyond its field): the views that read it when they open are
// noted as not checked, in the segment view's line, and it counts in no
// step (it is a master record, counted among klvadmin's); the walk runs
// to its end.
TEST_F(CheckWalkTest, AHostRecordThatCannotBeReadIsNotedAndCountsInNoStep) {
  const host::LinkId link = links_[2];
  ASSERT_EQ(host::sqlExecute(link,
                             "UPDATE GLSEG SET SEGLENGTH = SEGLENGTH + 4294967296 WHERE"
                             " IDSEG = '000002'"),
            0);
  TakeMessages();
  const Outcome o = Check(2);
  ASSERT_EQ(host::sqlExecute(link,
                             "UPDATE GLSEG SET SEGLENGTH = SEGLENGTH - 4294967296 WHERE"
                             " IDSEG = '000002'"),
            0);
  EXPECT_EQ(o.status, 0);
  ASSERT_EQ(o.headings.size(), static_cast<size_t>(kStepCount));
  for (const CheckStep& step : kCheckSteps) EXPECT_EQ(o.counts.at(step.label), 0) << step.label;
  EXPECT_TRUE(o.errors.empty()) << ::testing::PrintToString(o.errors);
  ASSERT_FALSE(o.notes.empty());
  for (const std::string& note : o.notes) {
    EXPECT_NE(note.find(" is not checked: it does not open: Company SAMEUR, view GL0022, record"
                        " 000002: SEGLENGTH "),
              std::string::npos)
        << note;
    EXPECT_NE(note.find(" is refused (the value does not fit its field in table GLSEG)"),
              std::string::npos)
        << note;
  }
  EXPECT_EQ(o.notes.front().rfind("View QX0111 is not checked", 0), 0u) << o.notes.front();
  EXPECT_EQ(host::longOpDepth(session_), 0);
  TakeMessages();
}

// Process of the check view answers as the walk does, and a check opened
// without validation (0x100) still has every record verified: the same
// findings either way.
TEST_F(CheckWalkTest, ProcessFindsTheSameWithOrWithoutTheNoValidationFlag) {
  ASSERT_EQ(
      InsertRow(links_[1], "QXRPGH",
                {{"GROUPID", "NOMSG2"}, {"SWACTV", "1"}, {"DELMETHOD", "4"}, {"NOCOPIES", "1"}}),
      0);
  TakeMessages();
  const Outcome plain = Process(1, 0);
  const Outcome unchecked = Process(1, tmpl::kOpenNoValidation);
  EXPECT_EQ(plain.status, kCheckFoundErrors);
  EXPECT_EQ(unchecked.status, kCheckFoundErrors);
  EXPECT_GE(plain.counts.at("Report Groups\n"), 2);
  EXPECT_EQ(unchecked.counts, plain.counts);
  EXPECT_EQ(unchecked.errorCount, plain.errorCount);
  EXPECT_EQ(plain.headings.size(), static_cast<size_t>(kStepCount));
  // A clean company: 0.
  const Outcome clean = Process(0, tmpl::kOpenNoValidation);
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(clean.errorCount, 0u);
  EXPECT_EQ(clean.counts.size(), static_cast<size_t>(kStepCount));
}

}  // namespace
}  // namespace qxichk::testing
