// The checks of QX0111 through the runtime, on the predefined balance sheet
// (BS) of a freshly created company: the row ID, the rows a calculation or
// base row names, the record check of range selections and the length of
// the account filter.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "design/rowd_fields.h"
#include "host/message.h"
#include "host/runtime.h"
#include "rowset_testing.h"

namespace qxrowh {
namespace {

// Each test starts from one initialised record in set BS with row ID X1. The predefined BS rows
// have IDs 100, 110, ... so X1 names no existing row, and the checks compare against the
// predefined rows.
class RowChecks : public testing::RowSetFixture {
 protected:
  void SetUp() override {
    testing::RowSetFixture::SetUp();
    // The view is created, opened and initialised before any put; every later call uses v_.
    ASSERT_EQ(host::viewCreate(h_, session_, link_), 0);
    ASSERT_EQ(host::viewOpen(d_, session_, link_, &v_), 0);
    ASSERT_EQ(host::viewInit(d_, v_), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowSetId, "BS", false), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowId, "X1", false), 0);
  }
  void TearDown() override {
    // v_ stays 0 when the open failed, and then nothing is closed.
    if (v_ != 0) host::viewClose(d_, v_);
    testing::RowSetFixture::TearDown();
  }

  // Text fields are fixed width: the value is space-padded to the field's wLength. With verify
  // true the put runs that field's check and can be refused.
  host::Status PutText(int32_t field, const std::string& text, bool verify) {
    const host::FieldEntry& e = qxdesign::rowd::Entry(field);
    std::string value = text;
    value.resize(e.wLength, ' ');
    return host::viewPut(d_, v_, field, value.data(), e.wLength, verify);
  }
  // Two-byte puts never run a check, so they only set up the record.
  host::Status PutI16(int32_t field, int16_t value) {
    return host::viewPut(d_, v_, field, &value, sizeof value, false);
  }
  // The messages posted since the last call, joined by "|".
  std::string Messages() {
    std::string out;
    // Clearing after reading means each call returns only what came after the previous call. The
    // tests call it once before acting to drop setup messages.
    for (const host::Message& m : host::msgAll(session_)) out += (out.empty() ? "" : "|") + m.text;
    host::msgClear(session_);
    return out;
  }

  host::ViewHandle v_ = 0;
};

// TYPE is put before each value because the checks depend on it. Type 0 skips the row reference
// check, a base row check is only answered under type 6, and a blank column set is refused under 8
// but not under 0.
TEST_F(RowChecks, FieldChecksAnswerWithTheirMessages) {
  const struct {
    int16_t type;
    int32_t field;
    const char* value;
    const char* message;  // "" when the value passes
  } cases[] = {
      {1, qxdesign::rowd::kRowId, "", "Invalid Input. Row ID can not be blank."},
      {1, qxdesign::rowd::kRowId, "X1", ""},
      {1, qxdesign::rowd::Row(1), "X1",
       "Invalid Input. Calculation Row can not be the current row."},
      {1, qxdesign::rowd::Row(10), "", ""},
      {1, qxdesign::rowd::kRowFrom, "", ""},
      {1, qxdesign::rowd::Row(3), "999", "Invalid input. Calculation Row 999 does not exist."},
      {1, qxdesign::rowd::kRowTo, "120", ""},
      {0, qxdesign::rowd::Row(1), "999", ""},  // only calculation rows name rows
      {6, qxdesign::rowd::kBaseRow, "X1", "Invalid Input. Base Row can not be the current row."},
      {6, qxdesign::rowd::kBaseRow, "777", "Invalid Input. Base Row 777 does not exist."},
      {6, qxdesign::rowd::kBaseRow, "100",
       "Invalid Input. Base Row must be of type Fiscal Data or Calculation."},
      {6, qxdesign::rowd::kBaseRow, "130", ""},
      {6, qxdesign::rowd::kBaseRow, "120", ""},
      {6, qxdesign::rowd::kBaseRow, "", ""},
      {1, qxdesign::rowd::kBaseRow, "777", ""},
      {8, qxdesign::rowd::kColSetId, "", "Invalid input. Column Set cannot be blank."},
      {0, qxdesign::rowd::kColSetId, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.field) + " '" + c.value + "'");
    ASSERT_EQ(PutI16(qxdesign::rowd::kType, c.type), 0);
    Messages();
    // The first 12 bytes, as wide as the row ID and row reference fields, are saved so that a
    // refused put can be shown to leave them unchanged.
    char before[12];
    ASSERT_EQ(host::viewGet(d_, v_, c.field, before, sizeof before), 0);
    const host::Status s = PutText(c.field, c.value, true);
    EXPECT_EQ(Messages(), c.message);
    // The status is an error exactly when a message is expected.
    EXPECT_EQ(host::isError(s), c.message[0] != '\0') << s;
    if (c.message[0] != '\0') {
      // A refused value leaves the field as it was.
      char now[12];
      ASSERT_EQ(host::viewGet(d_, v_, c.field, now, sizeof now), 0);
      EXPECT_EQ(std::string(now, 12), std::string(before, 12));
    }
  }
}

// The second selection slot of a type-0 row is set up fully, then the whole record is verified.
TEST_F(RowChecks, RangeSelectionsMustNotRunBackwards) {
  ASSERT_EQ(PutI16(qxdesign::rowd::kType, 0), 0);
  const struct {
    int16_t selectBy, selType;
    int16_t catFrom, catTo;
    const char* from;
    const char* to;
    bool refused;
  } cases[] = {
      {4, 0, 80, 60, "", "", true},        {4, 1, 80, 60, "", "", false},
      {4, 0, 60, 80, "", "", false},       {1, 0, 0, 0, "2000", "1000", true},
      {1, 0, 0, 0, "1000", "1999", false}, {0, 0, 80, 60, "9", "1", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.selectBy) + "/" + std::to_string(c.selType));
    ASSERT_EQ(PutI16(qxdesign::rowd::SelectBy(2), c.selectBy), 0);
    ASSERT_EQ(PutI16(qxdesign::rowd::SelType(2), c.selType), 0);
    ASSERT_EQ(PutI16(qxdesign::rowd::GrpCatFr(2), c.catFrom), 0);
    ASSERT_EQ(PutI16(qxdesign::rowd::GrpCatTo(2), c.catTo), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::SelectFr(2), c.from, false), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::SelectTo(2), c.to, false), 0);
    // Drops the messages the setup puts may have posted, so only the verify's answer is compared.
    Messages();
    const host::Status s = host::viewVerify(d_, v_);
    if (c.refused) {
      EXPECT_EQ(s, host::VIEW_VERIFY_FAILED);
      // Traced from the cases: category 80 to 60 is refused under selection 4 with type 0 but
      // passes with type 1. "2000" to "1000" is refused under selection 1. Under selection 0
      // reversed values of both kinds pass.
      EXPECT_EQ(Messages(),
                "Invalid Input. The entry in the From box cannot be greater than the entry in "
                "the To box.");
    } else {
      EXPECT_FALSE(host::isError(s)) << s << " " << Messages();
    }
  }
}

// A range calculation is saved only with both ends.
TEST_F(RowChecks, RangeCalculationsNeedBothEnds) {
  // CALCTYPE 1 makes the From and To rows the operands; each blank end gets its own message.
  ASSERT_EQ(PutI16(qxdesign::rowd::kType, 1), 0);
  ASSERT_EQ(PutI16(qxdesign::rowd::kCalcType, 1), 0);
  const struct {
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {"", "130", "Invalid Input. Calculation row X1: the From Row of its range cannot be blank."},
      {"120", "", "Invalid Input. Calculation row X1: the To Row of its range cannot be blank."},
      {"120", "130", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.from) + "-" + c.to);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowFrom, c.from, false), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowTo, c.to, false), 0);
    Messages();
    const host::Status s = host::viewVerify(d_, v_);
    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(s, c.message[0] ? host::VIEW_VERIFY_FAILED : 0);
  }
}

// A range runs from its first row to its last: ends given the wrong way
// round are refused naming both, and so is a range that holds the row's
// own line (in the balance sheet row 120 is line 3000, 150 line 6000, 190
// line 10000). A range of one row, or one before or after the row, passes.
TEST_F(RowChecks, RangeCalculationsRunForwardAndNotOverTheirOwnRow) {
  ASSERT_EQ(PutI16(qxdesign::rowd::kType, 1), 0);
  ASSERT_EQ(PutI16(qxdesign::rowd::kCalcType, 1), 0);
  const char* const reversed =
      "Invalid Input. Calculation row X1: the From Row 190 of its range comes after its To Row "
      "120; a range runs from its first row to its last.";
  const char* const circular =
      "Invalid Input. There are one or more circular references where a calculation refers to "
      "it's own row either directly or indirectly.";
  const struct {
    int32_t seq;  // the row's own line
    const char* from;
    const char* to;
    const char* message;
  } cases[] = {
      {20500, "190", "120", reversed}, {6500, "190", "120", reversed},
      {6500, "120", "190", circular},  {3500, "150", "190", ""},
      {20500, "120", "190", ""},       {20500, "150", "150", ""},
      {2500, "120", "190", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seq) + ": " + c.from + "-" + c.to);
    const int32_t seq = c.seq;
    // SEQNO is a four-byte field, so the 32-bit value is put directly.
    ASSERT_EQ(host::viewPut(d_, v_, qxdesign::rowd::kSeqNo, &seq, sizeof seq, false), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowFrom, c.from, false), 0);
    ASSERT_EQ(PutText(qxdesign::rowd::kRowTo, c.to, false), 0);
    Messages();
    const host::Status s = host::viewVerify(d_, v_);
    EXPECT_EQ(Messages(), c.message);
    EXPECT_EQ(s, c.message[0] ? host::VIEW_VERIFY_FAILED : 0);
  }
}

// Selection criteria put as one text land in the stored pieces, and a row
// whose filter would not fit the FILTER field is refused, not cut.
TEST_F(RowChecks, LongFiltersAreRefusedNotCut) {
  ASSERT_EQ(PutI16(qxdesign::rowd::kType, 0), 0);
  ASSERT_EQ(PutI16(qxdesign::rowd::SelectBy(1), 4), 0);
  ASSERT_EQ(PutI16(qxdesign::rowd::SelType(1), 1), 0);
  ASSERT_EQ(PutI16(qxdesign::rowd::GrpCatFr(1), 50), 0);
  std::string crit = "ACCTID = \"1000\"";
  while (crit.size() < 1020) crit += " OR ACCTID = \"1000\"";
  crit.resize(1020);
  ASSERT_EQ(PutText(qxdesign::rowd::kSelCrit, crit, false), 0);
  char piece[250];
  // The text is stored in 250-character pieces, so piece 2 holds characters 250 to 499 of the
  // criteria.
  ASSERT_EQ(host::viewGet(d_, v_, qxdesign::rowd::SelCritPiece(2), piece, sizeof piece), 0);
  EXPECT_EQ(std::string(piece, 250), crit.substr(250, 250));
  Messages();
  // The criteria fit their pieces, but the filter built from them and the selection grows past
  // 1023, so verify refuses the record.
  EXPECT_EQ(host::viewVerify(d_, v_), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(Messages(),
            "Invalid Input. The account selection of row X1 makes a filter longer "
            "than 1023 characters. Shorten the selection criteria or the selections.");
  char filter[1024];
  ASSERT_EQ(host::viewGet(d_, v_, qxdesign::rowd::kFilter, filter, sizeof filter), 0);
  EXPECT_EQ(filter[0], '\0') << "no cut filter is kept";

  // A short criterion passes and lands in FILTER wrapped in parentheses.
  ASSERT_EQ(PutText(qxdesign::rowd::kSelCrit, "ACCTID = \"1000\"", false), 0);
  EXPECT_FALSE(host::isError(host::viewVerify(d_, v_))) << Messages();
  ASSERT_EQ(host::viewGet(d_, v_, qxdesign::rowd::kFilter, filter, sizeof filter), 0);
  EXPECT_NE(std::string(filter).find("(ACCTID = \"1000\")"), std::string::npos) << filter;
}

}  // namespace
}  // namespace qxrowh
