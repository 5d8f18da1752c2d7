// QX0121 through the runtime on the sample company SAMINC (12 periods):
// the value checks of a column line, each with its own message, and the
// record check that runs them again whatever order the fields came in.
#include <gtest/gtest.h>

#include <string>

#include "cold_messages.h"
#include "cold_sample_testing.h"
#include "host/decimal.h"
#include "host/text.h"
#include "qxcold_view.h"

namespace qxcold {
namespace {

using ColdValueChecksTest = testing::ColdSampleTest;

struct Case {
  int16_t function;  // FUNCTION put first (without checks)
  int16_t context;   // FIELDNAME, or ACCTSEGREF for SEGNO, put next; -1: none
  int32_t field;     // the field put with checks
  bool text;         // put `value` as text, else `number`
  const char* value;
  int16_t number;
  const char* message;  // the message of a refusal; nullptr: accepted
};

constexpr int32_t kBdrBgCol10 = kBdrBgCol1 + 9;

const Case kCases[] = {
    // FUNCTION
    {0, -1, kFunction, false, "", 0, nullptr},
    {0, -1, kFunction, false, "", 9, nullptr},
    {0, -1, kFunction, false, "", 10, "Invalid input. Function 10 is not one of 0 to 9."},
    {0, -1, kFunction, false, "", -1, "Invalid input. Function -1 is not one of 0 to 9."},
    // FIELDNAME: a period code in a column of amounts only
    {2, -1, kFieldName, false, "", 1, nullptr},
    {8, -1, kFieldName, false, "", 60, nullptr},
    {2, -1, kFieldName, false, "", 0,
     "Invalid input. Period Code 0 is not a period code from 1 to 60."},
    {1, -1, kFieldName, false, "", 61,
     "Invalid input. Period Code 61 is not a period code from 1 to 60."},
    {9, -1, kFieldName, false, "", 0, nullptr},
    {0, -1, kFieldName, false, "", 99, nullptr},
    // FIELDHASH by what its period code counts
    {2, 20, kFieldHash, false, "", 12, nullptr},
    {2, 20, kFieldHash, false, "", 13,
     "Invalid input. Period Number 13 does not fit period code 20. It must be in the range 1-12."},
    {2, 3, kFieldHash, false, "", 0,
     "Invalid input. Period Number 0 does not fit period code 3. It must be in the range 1-12."},
    {2, 24, kFieldHash, false, "", 4, nullptr},
    {2, 8, kFieldHash, false, "", 5,
     "Invalid input. Period Number 5 does not fit period code 8. It must be in the range 1-4."},
    {2, 31, kFieldHash, false, "", 2, nullptr},
    {2, 33, kFieldHash, false, "", 3,
     "Invalid input. Period Number 3 does not fit period code 33. It must be in the range 1-2."},
    {2, 21, kFieldHash, false, "", 0, nullptr},
    {2, 39, kFieldHash, false, "", 99, nullptr},
    {2, 28, kFieldHash, false, "", 100,
     "Invalid input. Period Number 100 does not fit period code 28. It must be in the range 0-99."},
    {2, 54, kFieldHash, false, "", -1,
     "Invalid input. Period Number -1 does not fit period code 54. It must be in the range 0-99."},
    {2, 18, kFieldHash, false, "", 0, nullptr},
    {2, 18, kFieldHash, false, "", 3,
     "Invalid input. Period code 18 takes no Period Number. The Period Number must be 0."},
    {9, 20, kFieldHash, false, "", 50, nullptr},
    // DESIGNATOR and CURTYPE: blank only outside a column of amounts
    {2, -1, kDesignator, true, "A", 0, nullptr},
    {2, -1, kDesignator, true, "5", 0, nullptr},
    {2, -1, kDesignator, true, "X", 0,
     "Invalid input. Designator \"X\" is not one of 0, A, P, Q, U, O, 1, 2, 3, 4 or 5."},
    {2, -1, kDesignator, true, "a", 0,
     "Invalid input. Designator \"a\" is not one of 0, A, P, Q, U, O, 1, 2, 3, 4 or 5."},
    {2, -1, kDesignator, true, "", 0,
     "Invalid input. Designator cannot be blank in a column of amounts."},
    {9, -1, kDesignator, true, "", 0, nullptr},
    {1, -1, kCurType, true, "R", 0, nullptr},
    {1, -1, kCurType, true, "X", 0,
     "Invalid input. Currency Type \"X\" is not one of F, 0, S or R."},
    {1, -1, kCurType, true, "", 0,
     "Invalid input. Currency Type cannot be blank in a column of amounts."},
    {0, -1, kCurType, true, "", 0, nullptr},
    // CURID: a currency of the system database, or blank
    {1, -1, kCurId, true, "CAD", 0, nullptr},
    {1, -1, kCurId, true, "", 0, nullptr},
    {1, -1, kCurId, true, "XXX", 0, "Invalid input. Currency XXX does not exist."},
    // PRINTCTRL and the border background colours
    {2, -1, kPrintCtrl, false, "", 6, nullptr},
    {2, -1, kPrintCtrl, false, "", 7, "Invalid input. Print Control 7 is not one of 0 to 6."},
    {2, -1, kPrintCtrl, false, "", -1, "Invalid input. Print Control -1 is not one of 0 to 6."},
    {0, -1, kBdrBgCol1, false, "", 17, nullptr},
    {0, -1, kBdrBgCol1, false, "", 18,
     "Invalid input. Border Background Colour 18 is not one of 0 to 17."},
    {0, -1, kBdrBgCol10, false, "", -1,
     "Invalid input. Border Background Colour -1 is not one of 0 to 17."},
    // SEGNO when the column selects by segment (ACCTSEGREF 1)
    {2, 1, kSegNo, true, "000002", 0, nullptr},
    {2, 1, kSegNo, true, "3", 0, nullptr},
    {2, 1, kSegNo, true, "11", 0,
     "Invalid input. Segment Number \"11\" is not an account segment number from 1 to 10."},
    {2, 1, kSegNo, true, "AB", 0,
     "Invalid input. Segment Number \"AB\" is not an account segment number from 1 to 10."},
    {2, 1, kSegNo, true, "", 0,
     "Invalid input. Segment Number \"\" is not an account segment number from 1 to 10."},
    {2, 0, kSegNo, true, "", 0, nullptr},
};

TEST_F(ColdValueChecksTest, EveryCheckWithItsMessage) {
  for (const Case& c : kCases) {
    SCOPED_TRACE("field " + std::to_string(c.field) + " value '" + c.value + "' " +
                 std::to_string(c.number) + " function " + std::to_string(c.function));
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutInt16(kFunction, c.function), 0);
    if (c.context >= 0) {
      ASSERT_EQ(PutInt16(c.field == kSegNo ? kAcctSegRef : kFieldName, c.context), 0);
    }
    Messages();
    const size_t width = c.field == kCurId ? 3 : c.field == kSegNo ? 6 : 1;
    const std::string before = c.text ? GetText(c.field, width) : std::to_string(GetInt16(c.field));
    const host::Status s =
        c.text ? PutText(c.field, c.value, true) : PutInt16(c.field, c.number, true);
    const auto messages = Messages();
    if (c.message == nullptr) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty()) << messages.front().text;
      continue;
    }
    EXPECT_NE(s, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, c.message);
    EXPECT_EQ(messages[0].severity, 3);
    const std::string after = c.text ? GetText(c.field, width) : std::to_string(GetInt16(c.field));
    EXPECT_EQ(after, before) << "a refused value is not kept";
  }
}

// Fields put without checks, in an order where each looked valid when it
// came, are checked together when the line is stored.
TEST_F(ColdValueChecksTest, TheRecordCheckSeesTheFieldsTogether) {
  struct Line {
    const char* colId;
    int16_t fieldName, fieldHash, function;
    const char* designator;
    const char* message;  // nullptr: stored
  };
  const Line lines[] = {
      {"A", 0, 0, 2, "0", "Invalid input. Period Code 0 is not a period code from 1 to 60."},
      {"B", 20, 13, 2, "0",
       "Invalid input. Period Number 13 does not fit period code 20. It must be in the range "
       "1-12."},
      {"C", 18, 0, 1, " ", "Invalid input. Designator cannot be blank in a column of amounts."},
      {"D", 20, 12, 1, "A", nullptr},
  };
  for (const Line& l : lines) {
    SCOPED_TRACE(l.colId);
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutText(kColSetId, "ORDER"), 0);
    ASSERT_EQ(PutText(kColId, l.colId), 0);
    ASSERT_EQ(PutInt16(kFieldName, l.fieldName), 0);
    ASSERT_EQ(PutInt16(kFieldHash, l.fieldHash), 0);
    ASSERT_EQ(PutText(kDesignator, l.designator), 0);
    ASSERT_EQ(PutInt16(kFunction, l.function), 0);
    Messages();
    const host::Status s = host::viewInsert(line_.rvh, line_.view);
    const auto messages = Messages();
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(line_.rvh, line_.view, &exists), 0);
    if (l.message == nullptr) {
      EXPECT_EQ(s, 0);
      EXPECT_EQ(exists, 1);
      continue;
    }
    EXPECT_TRUE(host::isError(s)) << s;
    EXPECT_EQ(exists, 0);
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.front().text, l.message);
  }
}

// Which companies a column reports, and the direction of a range
// calculation: each put with checks after the fields it depends on.
TEST_F(ColdValueChecksTest, CompanyReferenceAndColumnRange) {
  struct Rule {
    int16_t function, coyRefType, calcType;
    const char* colFrom;
    int32_t field;  // COYREFTYPE (put `number`), ORGID or COLTO (put `text`)
    int16_t number;
    const char* text;
    const char* message;  // nullptr: accepted
  };
  const Rule rules[] = {
      {2, 0, 0, "", kCoyRefType, 2, "", nullptr},
      {2, 0, 0, "", kCoyRefType, 3, "",
       "Invalid input. Company Reference Type 3 is not one of 0 to 2."},
      {2, 0, 0, "", kCoyRefType, -1, "",
       "Invalid input. Company Reference Type -1 is not one of 0 to 2."},
      {2, 1, 0, "", kOrgId, 0, "SAMLTD", nullptr},
      {2, 1, 0, "", kOrgId, 0, "",
       "Invalid input. Company cannot be blank in a column of one company (Company Reference "
       "Type 1)."},
      {2, 0, 0, "", kOrgId, 0, "", nullptr},
      {9, 0, 1, "B", kColTo, 0, "C", nullptr},
      {9, 0, 1, "B", kColTo, 0, "B", nullptr},
      {9, 0, 1, "C", kColTo, 0, "B",
       "Invalid input. The column range runs backwards: From Column C comes after To Column B."},
      {9, 0, 0, "C", kColTo, 0, "B", nullptr},
  };
  for (const Rule& r : rules) {
    SCOPED_TRACE("field " + std::to_string(r.field) + " '" + r.text + "' " +
                 std::to_string(r.number));
    ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
    ASSERT_EQ(PutInt16(kFunction, r.function), 0);
    ASSERT_EQ(PutInt16(kCoyRefType, r.coyRefType), 0);
    ASSERT_EQ(PutInt16(kCalcType, r.calcType), 0);
    ASSERT_EQ(PutText(kColFrom, r.colFrom), 0);
    Messages();
    const host::Status s =
        r.field == kCoyRefType ? PutInt16(r.field, r.number, true) : PutText(r.field, r.text, true);
    const auto messages = Messages();
    if (r.message == nullptr) {
      EXPECT_EQ(s, 0);
      EXPECT_TRUE(messages.empty()) << messages.front().text;
      continue;
    }
    EXPECT_NE(s, 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, r.message);
  }
}

// The segment values of a segment selection become constants of the
// column's account filter: a value longer than the account's segment field
// (15 characters, trailing blanks not counting) is refused where it is put
// with checks and when the line is written, never cut; ACCTSEGTO only in a
// range, and neither without a segment selection.
TEST_F(ColdValueChecksTest, SegmentValuesFitTheAccountsSegmentField) {
  const std::string fits(15, '9');
  const std::string longer(16, '9');
  const std::string refused =
      "Invalid input. The constant \"" + longer +
      "\" does not fit field ACSEGVAL02, which takes at most 15 characters.";
  struct Rule {
    int16_t acctSegRef, swRange;
    int32_t field;  // ACCTSEG or ACCTSEGTO
    std::string value;
    const std::string* message;  // nullptr: accepted
  };
  const Rule rules[] = {
      {1, 0, kAcctSeg, fits, nullptr},
      {1, 0, kAcctSeg, fits + "    ", nullptr},
      {1, 0, kAcctSeg, longer, &refused},
      {1, 1, kAcctSeg, longer, &refused},
      {1, 1, kAcctSegTo, longer, &refused},
      {1, 0, kAcctSegTo, longer, nullptr},  // no range: ACCTSEGTO is not used
      {0, 0, kAcctSeg, longer, nullptr},    // no segment selection
  };
  for (const Rule& r : rules) {
    for (bool store : {false, true}) {
      SCOPED_TRACE(std::to_string(r.field) + " '" + r.value + "' range " +
                   std::to_string(r.swRange) + (store ? " stored" : " put"));
      ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
      ASSERT_EQ(PutText(kColSetId, "SEGMENTS"), 0);
      ASSERT_EQ(PutText(kColId, "A"), 0);
      ASSERT_EQ(PutInt16(kAcctSegRef, r.acctSegRef), 0);
      ASSERT_EQ(PutText(kSegNo, "000002"), 0);
      ASSERT_EQ(PutInt16(kSwRange, r.swRange), 0);
      ASSERT_EQ(PutText(kAcctSeg, "100"), 0);
      Messages();
      ExpectTakenOrRefused(PutText(r.field, r.value, !store), store, r.message);
    }
  }
}

// A column's width, extra space and position are held between 0 and the
// widest page, whether the column uses them or not; the message names the
// set, the column, the field and its value. A stored line holding one is
// refused when it is written.
TEST_F(ColdValueChecksTest, MeasuresLieWithinAnyPaper) {
  struct Measure {
    int32_t field;
    const char* value;    // as decimal text, 3 decimals
    const char* message;  // nullptr: accepted
  };
  const std::string bound =
      "; a column's width, extra space and position lie between 0 and 5000 (in the options' "
      "measuring unit, inches or centimetres).";
  const std::string at = "Invalid input. Column C of column set WIDE: ";
  const Measure measures[] = {
      {kColWidth, "0", nullptr},
      {kColWidth, "5000", nullptr},
      {kColWidth, "5000.001", "COLWIDTH is 5000.001"},
      {kColWidth, "99999999", "COLWIDTH is 99999999.000"},
      {kColWidth, "9999999999999999.999", "COLWIDTH is 9999999999999999.999"},
      {kColWidth, "-0.001", "COLWIDTH is -0.001"},
      {kColExtSpac, "0.25", nullptr},
      {kColExtSpac, "-1", "COLEXTSPAC is -1.000"},
      {kColExtSpac, "123456", "COLEXTSPAC is 123456.000"},
      {kColXPos, "4999.999", nullptr},
      {kColXPos, "1500000", "COLXPOS is 1500000.000"},
  };
  for (const Measure& m : measures) {
    SCOPED_TRACE(std::to_string(m.field) + " " + m.value);
    unsigned char packed[10] = {};
    ASSERT_EQ(host::decFromText(packed, 10, 3, m.value), 0);
    for (const bool store : {false, true}) {
      ASSERT_EQ(host::viewInit(line_.rvh, line_.view), 0);
      ASSERT_EQ(PutText(kColSetId, "WIDE"), 0);
      ASSERT_EQ(PutText(kColId, "C"), 0);
      ASSERT_EQ(PutInt16(kFunction, 9), 0);
      Messages();
      // Put with checks, or without and then stored.
      const std::string message = m.message ? at + m.message + bound : "";
      ExpectTakenOrRefused(host::viewPut(line_.rvh, line_.view, m.field, packed, 10, !store), store,
                           m.message ? &message : nullptr);
    }
  }
}

}  // namespace
}  // namespace qxcold
