// QX0121 through the runtime on the sample company SAMINC: the selection
// criteria of a column of amounts are refused where they are typed (a put
// of SELCRIT with checks on, an insert or update of the line) when the
// fiscal-set view GL0031 refuses them, with the message a report run gets
// from GL0031; criteria it takes, and criteria of a column that reads
// none, are accepted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cold_sample_testing.h"
#include "design/column_criteria.h"
#include "qxcold_view.h"
#include "template/viewcalls.h"

namespace qxcold {
namespace {

struct CriteriaCase {
  const char* name;
  int16_t function;
  const char* criteria;
  bool refused;
};

const CriteriaCase kCriteriaCases[] = {
    {"the designator", 6, "FSCSDSG = \"A\"", false},
    {"year, designator and currency together", 5,
     "FSCSYR = \"2026\" AND (FSCSDSG = \"P\" OR FSCSCURN = \"EUR\")", false},
    {"the currency type", 8, "FSCSCURTYP = \"F\"", false},
    {"the account", 6, "ACCTID = \"1000\"", true},
    {"an amount beside the designator", 7, "FSCSDSG = \"A\" AND OPENBAL > 0", true},
    {"a filter that does not compile", 5, "FSCSDSG = ", true},
    {"a column of amounts without selected sets", 2, "ACCTID = \"1000\"", false},
    {"a calculation column", 9, "ACCTID = \"1000\"", false},
};

class ColdCriteriaTest : public testing::ColdSampleTest {
 protected:
  // The messages GL0031 posts when a run puts `criteria` into force (none
  // when it takes them), and whether it refused them.
  std::vector<std::string> RunMessages(const std::string& criteria, bool* refused) {
    const View sets = Open("GL0031");
    const int16_t on = 1;
    EXPECT_EQ(host::viewPut(sets.rvh, sets.view, qxdesign::cold::kFiscalCriteriaSwitch, &on,
                            sizeof on, true),
              0);
    Messages();
    *refused = host::isError(host::viewBrowse(sets.rvh, sets.view, criteria.c_str(), true));
    return TakeMessageTexts();
  }

  // A new line of set CRIT with `function`.
  void NewLine(const char* colId, int16_t function) {
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutText(kColSetId, "CRIT"), 0);
    ASSERT_EQ(PutText(kColId, colId), 0);
    ASSERT_EQ(PutInt16(kFunction, function), 0);
    Messages();
  }

  // Whether the client's detail holds line `colId` of set CRIT (the lines
  // of a detail without its header wait there for the header's save).
  bool Stored(const char* colId) {
    EXPECT_EQ(PutText(kColSetId, "CRIT"), 0);
    EXPECT_EQ(PutText(kColId, colId), 0);
    int32_t exists = -1;
    EXPECT_EQ(host::viewExists(line_.rvh, line_.view, &exists), 0);
    return exists == 1;
  }
};

TEST_F(ColdCriteriaTest, GlRefusesTheAccountWithItsMessage) {
  // The message a run stops with today, as GL0031 gives it.
  bool refused = false;
  EXPECT_EQ(RunMessages("ACCTID = \"1000\"", &refused),
            std::vector<std::string>{"Selection criteria of fiscal sets may name only FSCSYR, "
                                     "FSCSDSG, FSCSCURN and FSCSCURTYP, not ACCTID."});
  EXPECT_TRUE(refused);
}

TEST_F(ColdCriteriaTest, APutOfTheCriteriaIsCheckedAsARunWouldTakeThem) {
  for (const CriteriaCase& c : kCriteriaCases) {
    SCOPED_TRACE(c.name);
    bool glRefuses = false;
    const std::vector<std::string> run = RunMessages(c.criteria, &glRefuses);
    if (qxdesign::cold::ColumnHasCriteria(c.function, c.criteria)) {
      EXPECT_EQ(glRefuses, c.refused) << "GL0031 itself";
    }
    NewLine("A", c.function);
    ASSERT_EQ(PutText(kSelCrit, "FSCSDSG = \"P\"", true), 0) << "a valid start";
    const host::Status s = PutText(kSelCrit, c.criteria, true);
    const std::vector<std::string> messages = TakeMessageTexts();
    if (!c.refused) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty()) << messages.front();
      EXPECT_EQ(GetText(kSelCrit, 1024), c.criteria);
      continue;
    }
    EXPECT_EQ(s, host::VIEW_CHECK_FAILED);
    ASSERT_FALSE(run.empty());
    EXPECT_EQ(messages, run);
    EXPECT_EQ(GetText(kSelCrit, 1024), "FSCSDSG = \"P\"") << "a refused value is not kept";
    EXPECT_EQ(GetText(kSelCrit1, 250), "FSCSDSG = \"P\"");
  }
}

TEST_F(ColdCriteriaTest, AnInsertAndAnUpdateCheckTheCriteriaOfTheLine) {
  char colId[2] = "A";
  for (const CriteriaCase& c : kCriteriaCases) {
    SCOPED_TRACE(c.name);
    bool glRefuses = false;
    const std::vector<std::string> run = RunMessages(c.criteria, &glRefuses);
    // Put without checks, as a client that checks nothing on the way.
    NewLine(colId, c.function);
    ASSERT_EQ(PutText(kSelCrit, c.criteria), 0);
    const host::Status s = host::viewInsert(line_.rvh, line_.view);
    const std::vector<std::string> messages = TakeMessageTexts();
    if (!c.refused) {
      EXPECT_EQ(s, 0) << ::testing::PrintToString(messages);
      EXPECT_TRUE(Stored(colId));
    } else {
      EXPECT_TRUE(host::isError(s)) << s;
      EXPECT_EQ(messages, run);
      EXPECT_FALSE(Stored(colId));
    }
    ++colId[0];
  }
  // A stored line whose criteria are changed to ones GL0031 refuses.
  NewLine("Z", 6);
  ASSERT_EQ(PutText(kSelCrit, "FSCSDSG = \"A\""), 0);
  ASSERT_EQ(host::viewInsert(line_.rvh, line_.view), 0);
  ASSERT_EQ(PutText(kSelCrit1, "ACCTID = \"1000\""), 0);
  EXPECT_TRUE(host::isError(host::viewUpdate(line_.rvh, line_.view)));
  std::vector<std::string> messages = TakeMessageTexts();
  bool refused = false;
  const std::vector<std::string> run = RunMessages("ACCTID = \"1000\"", &refused);
  EXPECT_EQ(messages, run);
  // Criteria taken while the column read none are checked when a later
  // FUNCTION makes them used: at the insert.
  NewLine("Y", 1);
  ASSERT_EQ(PutText(kSelCrit, "ACCTID = \"1000\"", true), 0);
  ASSERT_EQ(PutInt16(kFunction, 6, true), 0);
  EXPECT_TRUE(host::isError(host::viewInsert(line_.rvh, line_.view)));
  messages = TakeMessageTexts();
  EXPECT_EQ(messages, run);
  EXPECT_FALSE(Stored("Y"));
}

TEST_F(ColdCriteriaTest, ThePiecesAreJudgedAsTheWholeText) {
  // Criteria that cross from SELCRIT1 into SELCRIT2 in the middle of a
  // name: each piece is taken with checks on, the line as a whole.
  NewLine("P", 6);
  const std::string first = std::string(245, ' ') + "FSCSD";
  ASSERT_EQ(PutText(kSelCrit1, first, true), 0);
  ASSERT_EQ(PutText(kSelCrit1 + 1, "SG = \"A\"", true), 0);
  EXPECT_TRUE(TakeMessageTexts().empty());
  EXPECT_EQ(GetText(kSelCrit, 1024), first + "SG = \"A\"");
  EXPECT_EQ(host::viewInsert(line_.rvh, line_.view), 0)
      << ::testing::PrintToString(TakeMessageTexts());
  EXPECT_TRUE(Stored("P"));
}

}  // namespace
}  // namespace qxcold
