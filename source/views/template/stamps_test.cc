// The active switch and maintenance stamps through the record test view
// QX9940: new-record defaults, the after-put stamps, and the stamp of an
// update.
#include "stamps.h"

#include <string>

#include "records_testing.h"

namespace tmpl::testing {
namespace {

class StampsTest : public RecordTest {
 protected:
  // SetUp requires Create() to answer 0, so every test starts with the view's table and its
  // predefined record, which the tests read back by kDefaultCode.
  void SetUp() override {
    RecordTest::SetUp();
    ASSERT_EQ(Create(), 0);
  }

  // The instance's DATEINAC, DATELASTMN and LASTMNBY.
  struct Stamps {
    // Dates are yyyymmdd numbers such as 20250407. In these tests dateInac stays 0 until a put
    // switches the record inactive.
    int32_t dateInac, dateLastMn;
    // The 12-byte LASTMNBY text, blank padded, so the user TESTER compares as "TESTER      ".
    std::string by;
    // The defaulted equality compares all three fields, so one EXPECT_EQ checks the whole set of
    // stamps.
    bool operator==(const Stamps&) const = default;
  };
  Stamps Current(ViewInstance* v) {
    return {ImageDate(v, qxtrec::kOffDateInac), ImageDate(v, qxtrec::kOffDateLastMn),
            GetText(v, qxtrec::kLastMnBy, 12)};
  }
};

TEST_F(StampsTest, NewRecordDefaults) {
  host::sessionSetDate(session_, 20250407);
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(Op(host::OP_INIT, v), 0);
  // Starts at -1 so that a Get which writes nothing cannot pass as the default 1.
  int16_t active = -1;
  ASSERT_EQ(Get(v, qxtrec::kSwactv, &active, sizeof active), 0);
  EXPECT_EQ(active, 1);
  // A new record has no inactive date, the session date set before Open as its maintenance date,
  // and the session's user.
  EXPECT_EQ(Current(v), (Stamps{0, 20250407, "TESTER      "}));
  EXPECT_EQ(Close(v), 0);
}

// One put after another on the predefined record (stamped 2025-01-15 by
// TESTER) by the user OTHER, each on its own session date.
TEST_F(StampsTest, AfterPutStampsOnlyChangingPuts) {
  host::SessionId other = NewSession("OTHER");
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &link), 0);
  int16_t s = -1;
  ViewInstance* v = OpenOn(other, link, &s);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  ASSERT_EQ(Current(v), (Stamps{0, 20250115, "TESTER      "}));

  // The steps run in order on one instance, so each expectation builds on the one before. For
  // example, "switched back" keeps dateInac 20250302 from the previous step while dateLastMn moves
  // to 20250305.
  const struct {
    const char* what;
    int32_t date;
    int32_t field;
    std::string text;  // for DESCR
    int16_t active;    // for SWACTV
    Stamps expected;
  } steps[] = {
      {"same description",
       20250301,
       qxtrec::kDescr,
       "Predefined record",
       0,
       {0, 20250115, "TESTER      "}},
      {"same switch", 20250301, qxtrec::kSwactv, "", 1, {0, 20250115, "TESTER      "}},
      {"switched inactive", 20250302, qxtrec::kSwactv, "", 0, {20250302, 20250302, "OTHER       "}},
      {"switched back", 20250305, qxtrec::kSwactv, "", 1, {20250302, 20250305, "OTHER       "}},
      {"new description",
       20250310,
       qxtrec::kDescr,
       "Renamed",
       0,
       {20250302, 20250310, "OTHER       "}},
  };
  // The first two steps put the values already stored, and their expected stamps stay at 20250115
  // by TESTER.
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    host::sessionSetDate(other, step.date);
    // text is used only for DESCR and active only for SWACTV.
    if (step.field == qxtrec::kDescr) ASSERT_EQ(PutText(v, step.field, step.text), 0);
    else ASSERT_EQ(PutInt16(v, step.field, step.active), 0);
    EXPECT_EQ(Current(v), step.expected);
  }
  EXPECT_EQ(Close(v), 0);
}

TEST_F(StampsTest, UpdateStampsEvenWithoutAChange) {
  host::SessionId other = NewSession("OTHER", 20250220);
  host::LinkId link = 0;
  ASSERT_EQ(host::lnkOpen(other, "SAMLTD", false, &link), 0);
  int16_t s = -1;
  ViewInstance* v = OpenOn(other, link, &s);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(ReadCode(v, qxtrec::kDefaultCode), 0);
  // An update with no put before it still stamps the record with the session's date 20250220 and
  // its user OTHER.
  ASSERT_EQ(Op(host::OP_UPDATE, v), 0);
  EXPECT_EQ(Close(v), 0);

  // Open() uses the fixture's own session, so what it reads is the record as stored by the other
  // session's update.
  ViewInstance* w = Open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(ReadCode(w, qxtrec::kDefaultCode), 0);
  EXPECT_EQ(Current(w), (Stamps{0, 20250220, "OTHER       "}));
  // 17 is the length of "Predefined record", which the update wrote back unchanged.
  EXPECT_EQ(GetText(w, qxtrec::kDescr, 17), "Predefined record");
  EXPECT_EQ(Close(w), 0);
}

}  // namespace
}  // namespace tmpl::testing
