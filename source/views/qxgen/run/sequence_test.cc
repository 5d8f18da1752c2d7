// The run number of QX0900 on the sample installation: a sequence record
// of CS0020 that is missing or hands out zero stops the run with the
// sequence message and no run number given; with the record back the
// next run takes the number the record held and moves it on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "design/field_value.h"
#include "gen_testing.h"
#include "gen_view.h"
#include "host/decimal.h"

namespace qxgen {
namespace {

using qxdesign::Num;
using qxdesign::Text;

class GenSequenceTest : public testing::GenFieldsTest {
 protected:
  static void SetUpTestSuite() {
    SetUpGenInstallation("qxgen_sequence", {"SAMINC"}, {"SAMINC"}, 20240315);
  }

  // One SQL statement on SAMINC's file, its first column's first row.
  static std::string Sql(const std::string& sql) { return SqlValue(sql); }

  struct Result {
    host::Status status = 0;
    std::vector<std::string> messages;
    int64_t seqno = -1;
  };
  Result Generate() {
    const View v = Open(kViewId);
    EXPECT_EQ(Put(v, Text("REPTDEFID", "BSCYPY")), 0)
        << ::testing::PrintToString(TakeMessageTexts());
    EXPECT_EQ(Put(v, Num("PROCESSCMD", 0)), 0);
    TakeMessages();
    Result r;
    r.status = host::viewProcess(v.rvh, v.view);
    r.messages = TakeMessageTexts();
    unsigned char packed[10] = {};
    EXPECT_EQ(host::viewGet(v.rvh, v.view, kSeqNo, packed, 10), 0);
    EXPECT_EQ(host::decToScaled64(packed, 10, &r.seqno), 0);
    return r;
  }
};

TEST_F(GenSequenceTest, ASequenceRecordThatCannotGiveANumberStopsTheRunWithItsMessage) {
  const std::string next = Sql("SELECT NEXTSEQUEN FROM CSSEQ");
  ASSERT_FALSE(next.empty());
  struct Case {
    const char* what;
    const char* sql;  // what is done to the sequence record
  } const cases[] = {
      {"the record is missing", "DELETE FROM CSSEQ"},
      {"the record hands out zero", "UPDATE CSSEQ SET NEXTSEQUEN = 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Sql("DELETE FROM CSSEQ");
    Sql("INSERT INTO CSSEQ (SEQID, NEXTSEQUEN) VALUES ('', " + next + ")");
    Sql(c.sql);
    const Result r = Generate();
    EXPECT_TRUE(host::isError(r.status)) << r.status;
    ASSERT_FALSE(r.messages.empty());
    EXPECT_EQ(r.messages.back(), kMsgNoSequence);
    EXPECT_EQ(r.seqno, 0);
  }
  // The record back: the run takes its number and the record the next one.
  Sql("DELETE FROM CSSEQ");
  Sql("INSERT INTO CSSEQ (SEQID, NEXTSEQUEN) VALUES ('', " + next + ")");
  const Result r = Generate();
  EXPECT_EQ(r.status, 0) << ::testing::PrintToString(r.messages);
  EXPECT_EQ(std::to_string(r.seqno), next);
  EXPECT_EQ(Sql("SELECT NEXTSEQUEN FROM CSSEQ"), std::to_string(r.seqno + 1));
}

}  // namespace
}  // namespace qxgen
