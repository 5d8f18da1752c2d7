// The data definition view QX0130 through the runtime on the sample
// installation: the sample definition written when the table is created,
// the new-record defaults from SAMINC's account segments, the segment
// switch and company group checks, the after-put effects, the update
// stamps, and a definition over a company group.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "company_data_testing.h"
#include "data_view.h"
#include "host/decimal.h"
#include "qxcoyh/coyh_view.h"

namespace qxdata::testing {
namespace {

// Each test gets a fresh QX0130 instance on the sample installation, whose table creation wrote
// the definition CSG.
class DataDefinitionTest : public CompanyDataTest {
 protected:
  void SetUp() override {
    CompanyDataTest::SetUp();
    data_ = Open("QX0130");
  }
  // A stored company group `id`, active or not, without lines.
  void InsertGroup(const std::string& id, int16_t active) {
    // The header is composed with its lines as a form composes them; no line is inserted, so the
    // group exists with no members.
    auto [h, d] = OpenGroupPair();
    ASSERT_EQ(host::viewInit(h.rvh, h.view), 0);
    ASSERT_EQ(PutText(h, qxcoyh::kGroupId, id, true, 12), 0);
    // A 0 here makes the group inactive, which the company group check refuses.
    ASSERT_EQ(PutInt16(h, qxcoyh::kSwactv, active, true), 0);
    ASSERT_EQ(host::viewInsert(h.rvh, h.view), 0);
  }
  // Reads segment n's switch through SegSwCon's field number: 1 consolidated, 0 printed
  // separately.
  int16_t SwCon(int n) { return GetInt16(data_, SegSwCon(n)); }

  View data_;
};

TEST_F(DataDefinitionTest, TableCreationWroteTheSampleDefinition) {
  // A read by key: DATASETID goes in without verification, then viewRead loads the stored record.
  ASSERT_EQ(PutText(data_, kDataSetId, "CSG", false, 12), 0);
  ASSERT_EQ(host::viewRead(data_.rvh, data_.view), 0);
  EXPECT_EQ(GetText(data_, kDesc, 60), "Consolidated Sample Group of Companies");
  EXPECT_EQ(GetInt16(data_, kSortBy), kSortByCompany);
  EXPECT_EQ(GetInt16(data_, kSwConsol), 1);
  EXPECT_EQ(GetText(data_, kCoyFrom, 6), "SAMINC");
  EXPECT_EQ(GetText(data_, kCoyTo, 6), "SAMLTD");
  EXPECT_EQ(GetInt16(data_, kSwactv), 1);
  // Every one of the kSegments switches of the sample definition is consolidated.
  for (int n = 1; n <= kSegments; ++n) EXPECT_EQ(SwCon(n), 1) << n;

  // The view answers no composites and its own changed flag.
  char buffer[64] = {};
  // Preset to 99 so a call that left the answer untouched would not pass as zero composites.
  uint16_t answer = 99;
  EXPECT_EQ(host::viewComposites(data_.rvh, session_, buffer, &answer), 0);
  EXPECT_EQ(answer, 0);
  // A freshly read record reports no change; the put without verification below then sets the
  // flag.
  int32_t dirty = -1;
  EXPECT_EQ(host::viewDirty(data_.rvh, data_.view, &dirty), 0);
  EXPECT_EQ(dirty, 0);
  ASSERT_EQ(PutText(data_, kDesc, "changed", false, 60), 0);
  EXPECT_EQ(host::viewDirty(data_.rvh, data_.view, &dirty), 0);
  EXPECT_NE(dirty, 0);
}

TEST_F(DataDefinitionTest, NewRecordTakesTheActiveAccountSegments) {
  // SAMINC's active segments, as GL0022 lists them.
  struct Segment {
    std::string id, desc;
    int length;
  };
  std::vector<Segment> expected;
  {
    // The expected segments come from GL0022 browsed with STATUSACTV = 1; field 1 is the ID, 4 the
    // description and 5 the length, a 4-byte decimal turned into an integer with no places.
    View seg = Open("GL0022");
    ASSERT_EQ(host::viewBrowse(seg.rvh, seg.view, "STATUSACTV = 1", true), 0);
    while (host::viewFetch(seg.rvh, seg.view) == 0) {
      unsigned char length[4] = {};
      ASSERT_EQ(host::viewGet(seg.rvh, seg.view, 5, length, sizeof length), 0);
      int64_t len = 0;
      ASSERT_EQ(host::decToInt64(length, sizeof length, 0, &len), 0);
      expected.push_back({GetText(seg, 1, 6), GetText(seg, 4, 60), static_cast<int>(len)});
    }
  }
  // At least two and fewer than kSegments, so both filled and empty slots of the new record get
  // checked.
  ASSERT_GE(expected.size(), 2u);
  ASSERT_LT(expected.size(), static_cast<size_t>(kSegments));

  // viewInit lays down the new-record defaults checked below.
  ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
  for (int n = 1; n <= kSegments; ++n) {
    SCOPED_TRACE(n);
    const bool present = static_cast<size_t>(n) <= expected.size();
    // An empty slot expects a blank ID and description and length 0, yet its SEGnTO is still 15 Z
    // characters; a filled slot of length 4 expects ZZZZ and 4.
    const Segment seg = present ? expected[n - 1] : Segment{"", "", 15};
    EXPECT_EQ(GetText(data_, SegId(n), 6), seg.id);
    EXPECT_EQ(GetText(data_, SegDesc(n), 60), seg.desc);
    EXPECT_EQ(GetText(data_, SegTo(n), 15), std::string(static_cast<size_t>(seg.length), 'Z'));
    EXPECT_EQ(GetInt16(data_, SegLen(n)), present ? seg.length : 0);
    EXPECT_EQ(SwCon(n), 1);
  }
  EXPECT_EQ(GetInt16(data_, SegType(1)), 1);
  // Every other range end defaults to Z across its full width: 45, 12, 12 and 6 characters.
  EXPECT_EQ(GetText(data_, kAcctTo, 45), std::string(45, 'Z'));
  EXPECT_EQ(GetText(data_, kGroupTo, 12), std::string(12, 'Z'));
  EXPECT_EQ(GetText(data_, kGrpSortTo, 12), std::string(12, 'Z'));
  EXPECT_EQ(GetText(data_, kCoyTo, 6), std::string(6, 'Z'));
  EXPECT_EQ(GetInt16(data_, kSortBy), 1);
  EXPECT_EQ(GetInt16(data_, kSwConsol), 1);
  EXPECT_EQ(GetInt16(data_, kSwactv), 1);
  // LASTMNBY takes the session user, ADMIN in the sample installation.
  EXPECT_EQ(GetText(data_, kLastMnBy, 12), "ADMIN");
}

TEST_F(DataDefinitionTest, AtMostFourSegmentsPrintSeparately) {
  ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
  // SWCONSOL goes to 0 first, as in the other tests that separate segments.
  ASSERT_EQ(PutInt16(data_, kSwConsol, 0, true), 0);
  // Worked through: four 0 switches make four separate segments, so a fifth is refused; segment 4
  // back to 1 leaves three, segment 5 to 0 makes four again, and segment 4 to 0 would then be a
  // fifth.
  const struct {
    int segment;
    int16_t value;
    bool valid;
  } steps[] = {
      {1, 0, true},  {2, 0, true},  {3, 0, true},
      {4, 0, true},  {5, 0, false},  // a fifth separate segment
      {5, 1, true},                  // consolidated is always fine
      {4, 1, true},  {5, 0, true},   // one freed, another taken
      {4, 0, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE("SEG" + std::to_string(s.segment) + "SWCON " + std::to_string(s.value));
    // Clears earlier messages so posted holds only what this put posted.
    Messages();
    const host::Status st = PutInt16(data_, SegSwCon(s.segment), s.value, true);
    const std::vector<std::string> posted = Messages();
    if (s.valid) {
      EXPECT_EQ(st, 0);
      EXPECT_EQ(SwCon(s.segment), s.value);
    } else {
      EXPECT_TRUE(host::isError(st)) << st;
      // Both refused steps target a segment that is then at 1, so the stored value stays 1.
      EXPECT_EQ(SwCon(s.segment), 1);  // the refused value is not stored
      ASSERT_FALSE(posted.empty());
      EXPECT_EQ(posted.front(),
                "Invalid input. A maximum of four G/L segments can be printed separately at any "
                "one time.");
    }
  }
  // Four separate segments pass verification and are stored.
  ASSERT_EQ(PutText(data_, kDataSetId, "FOURSEP", true, 12), 0);
  // The record ends with segments 1, 2, 3 and 5 separate, exactly four, which the whole-record
  // verify accepts.
  EXPECT_EQ(host::viewVerify(data_.rvh, data_.view), 0);
  EXPECT_EQ(host::viewInsert(data_.rvh, data_.view), 0);
}

TEST_F(DataDefinitionTest, SortAndStatusPutsResetTheSegmentSwitches) {
  ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
  // Segments 1 and 3 separate under SWCONSOL 0, the state each part below starts from.
  auto separate = [&] {
    ASSERT_EQ(PutInt16(data_, kSwConsol, 0, true), 0);
    ASSERT_EQ(PutInt16(data_, SegSwCon(1), 0, true), 0);
    ASSERT_EQ(PutInt16(data_, SegSwCon(3), 0, true), 0);
  };
  separate();
  // SORTBY forces consolidation, and with it every segment.
  ASSERT_EQ(PutInt16(data_, kSortBy, 2, true), 0);
  EXPECT_EQ(GetInt16(data_, kSwConsol), 1);
  for (int n = 1; n <= kSegments; ++n) EXPECT_EQ(SwCon(n), 1) << n;

  // SWCONSOL back to 0 keeps the segments; to 1 consolidates them.
  separate();
  // Segment 1 is still 0, so the SWCONSOL put to 0 inside separate did not reset the switches.
  EXPECT_EQ(SwCon(1), 0);
  ASSERT_EQ(PutInt16(data_, kSwConsol, 1, true), 0);
  EXPECT_EQ(SwCon(1), 1);
  EXPECT_EQ(SwCon(3), 1);

  // SWACTV 0 stamps the inactive date; SWCONSOL 0 leaves the segments.
  separate();
  // A new record has no inactive date; the packed zero unpacks to 0.
  EXPECT_EQ(GetDate(data_, kDateInac), 0);
  ASSERT_EQ(PutInt16(data_, kSwactv, 0, true), 0);
  // The stamp is the session date, not the system clock.
  EXPECT_EQ(GetDate(data_, kDateInac), host::sessionDate(session_));
  // SWCONSOL is still 0 here, so the SWACTV put leaves segment 1 separate.
  EXPECT_EQ(SwCon(1), 0);
  // With SWCONSOL 1 a change of SWACTV consolidates the segments too.
  ASSERT_EQ(PutInt16(data_, kSwConsol, 1, true), 0);
  // A segment can still be separated while SWCONSOL is 1; the SWACTV put then consolidates it
  // again.
  ASSERT_EQ(PutInt16(data_, SegSwCon(2), 0, true), 0);
  EXPECT_EQ(SwCon(2), 0);
  ASSERT_EQ(PutInt16(data_, kSwactv, 1, true), 0);
  EXPECT_EQ(SwCon(2), 1);
}

// The group is checked when SORTBY is 3 and SWCOYGRP is 1; with either one changed, as in the last
// two cases, a missing group passes.
TEST_F(DataDefinitionTest, CompanyGroupCheck) {
  InsertGroup("ACTIVE", 1);
  InsertGroup("SLEEPY", 0);
  const struct {
    int16_t sortBy, swCoyGrp;
    const char* group;
    const char* message;  // nullptr: valid
  } cases[] = {
      {3, 1, "ACTIVE", nullptr},
      {3, 1, "", "Invalid input. Company Group cannot be blank."},
      {3, 1, "NOSUCH", "Invalid input. Company Group NOSUCH does not exist."},
      {3, 1, "SLEEPY", "Invalid input. Company Group SLEEPY is inactive."},
      {3, 0, "NOSUCH", nullptr},  // a company range: the group is not used
      {1, 1, "NOSUCH", nullptr},  // not sorted by company
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.group) + " sort " + std::to_string(c.sortBy) + " group switch " +
                 std::to_string(c.swCoyGrp));
    ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
    ASSERT_EQ(PutInt16(data_, kSortBy, c.sortBy, true), 0);
    ASSERT_EQ(PutInt16(data_, kSwCoyGrp, c.swCoyGrp, true), 0);
    Messages();
    const host::Status st = PutText(data_, kCoyGroup, c.group, true, 12);
    const std::vector<std::string> posted = Messages();
    // For a valid case only the status is checked; messages posted alongside are not.
    if (c.message == nullptr) {
      EXPECT_EQ(st, 0);
    } else {
      EXPECT_TRUE(host::isError(st)) << st;
      ASSERT_FALSE(posted.empty());
      EXPECT_EQ(posted.front(), c.message);
    }
  }
}

// A definition over the active group SAMGRP is inserted, then read back through a second instance.
TEST_F(DataDefinitionTest, DefinitionOverACompanyGroupIsStoredAndStampedOnUpdate) {
  InsertGroup("SAMGRP", 1);
  ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
  ASSERT_EQ(PutText(data_, kDataSetId, "BYGROUP", true, 12), 0);
  ASSERT_EQ(PutInt16(data_, kSortBy, kSortByCompany, true), 0);
  ASSERT_EQ(PutInt16(data_, kSwCoyGrp, 1, true), 0);
  ASSERT_EQ(PutText(data_, kCoyGroup, "SAMGRP", true, 12), 0);
  ASSERT_EQ(host::viewInsert(data_.rvh, data_.view), 0);

  View again = Open("QX0130");
  ASSERT_EQ(PutText(again, kDataSetId, "BYGROUP", false, 12), 0);
  ASSERT_EQ(host::viewRead(again.rvh, again.view), 0);
  EXPECT_EQ(GetText(again, kCoyGroup, 12), "SAMGRP");
  EXPECT_EQ(GetInt16(again, kSwCoyGrp), 1);

  // The update stamps the maintenance fields.
  ASSERT_EQ(PutText(again, kLastMnBy, "SOMEONE", false, 12), 0);
  // The LASTMNBY put above is not kept: the update stamps the session user and date, which a third
  // instance reads back.
  ASSERT_EQ(PutText(again, kDesc, "Updated", true, 60), 0);
  ASSERT_EQ(host::viewUpdate(again.rvh, again.view), 0);
  View third = Open("QX0130");
  ASSERT_EQ(PutText(third, kDataSetId, "BYGROUP", false, 12), 0);
  ASSERT_EQ(host::viewRead(third.rvh, third.view), 0);
  EXPECT_EQ(GetText(third, kDesc, 60), "Updated");
  EXPECT_EQ(GetText(third, kLastMnBy, 12), "ADMIN");
  EXPECT_EQ(GetDate(third, kDateLastMn), host::sessionDate(session_));
}

// A range whose start comes after its end selects nothing and printed an
// empty statement without a word: the record is refused naming the range
// and its fields. An open (blank) end and a range of one value pass.
TEST_F(DataDefinitionTest, ARangeThatSelectsNothingIsRefused) {
  // Each case fills one range pair of a fresh record and inserts it; message is the single text a
  // refusal must post.
  const struct {
    const char* what;
    int32_t from, to;
    size_t width;
    const char* fromValue;
    const char* toValue;
    const char* message;  // nullptr: stored
  } cases[] = {
      {"accounts in order", kAcctFrom, kAcctTo, 45, "1000", "5000", nullptr},
      {"one account", kAcctFrom, kAcctTo, 45, "1000", "1000", nullptr},
      {"an open end", kAcctFrom, kAcctTo, 45, "5000", "", nullptr},
      {"accounts reversed", kAcctFrom, kAcctTo, 45, "5000", "1000",
       "Invalid input. Account range from 5000 to 1000 (ACCTFROM, ACCTTO) selects nothing: its "
       "start comes after its end."},
      {"account groups reversed", kGroupFrom, kGroupTo, 12, "SALES", "ASSETS",
       "Invalid input. Account group range from SALES to ASSETS (GROUPFROM, GROUPTO) selects "
       "nothing: its start comes after its end."},
      {"sort codes reversed", kGrpSortFr, kGrpSortTo, 12, "90", "10",
       "Invalid input. Account group sort code range from 90 to 10 (GRPSORTFR, GRPSORTTO) "
       "selects nothing: its start comes after its end."},
      {"companies reversed", kCoyFrom, kCoyTo, 6, "SAMLTD", "SAMEUR",
       "Invalid input. Company range from SAMLTD to SAMEUR (COYFROM, COYTO) selects nothing: its "
       "start comes after its end."},
      {"a segment reversed", SegFrom(3), SegTo(3), 15, "B", "A",
       "Invalid input. Segment 3 range from B to A (SEG3FROM, SEG3TO) selects nothing: its start "
       "comes after its end."},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new DATASETID per case, RANGE1 to RANGE8, so a stored case never collides with the next
    // insert's key.
    const std::string id = "RANGE" + std::to_string(++n);
    ASSERT_EQ(host::viewInit(data_.rvh, data_.view), 0);
    ASSERT_EQ(PutText(data_, kDataSetId, id, true, 12), 0);
    // The range values go in without verification, so any refusal comes from the insert's own
    // verify, answered as VIEW_VERIFY_FAILED.
    ASSERT_EQ(PutText(data_, c.from, c.fromValue, false, c.width), 0);
    ASSERT_EQ(PutText(data_, c.to, c.toValue, false, c.width), 0);
    Messages();
    const host::Status st = host::viewInsert(data_.rvh, data_.view);
    const std::vector<std::string> posted = Messages();
    // Preset to -1 so the call must answer; 1 means the insert stored the record, 0 that the
    // refused one was not stored.
    int32_t exists = -1;
    ASSERT_EQ(host::viewExists(data_.rvh, data_.view, &exists), 0);
    if (c.message == nullptr) {
      // Prints what was posted, so an unexpected refusal shows its message.
      EXPECT_EQ(st, 0) << ::testing::PrintToString(posted);
      EXPECT_EQ(exists, 1);
    } else {
      EXPECT_EQ(st, host::VIEW_VERIFY_FAILED);
      // The refusal posts exactly one message naming the range, both values and both field names,
      // as SALES coming after ASSETS for GROUPFROM, GROUPTO.
      EXPECT_EQ(posted, std::vector<std::string>{c.message});
      EXPECT_EQ(exists, 0);
    }
  }
}

}  // namespace
}  // namespace qxdata::testing
