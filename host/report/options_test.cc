// The "Report options" block's lines from a run's stored request.
#include "options.h"

#include <gtest/gtest.h>

namespace host::report {
namespace {

using Lines = std::vector<std::pair<std::string, std::string>>;

// A request as the generator initialises it for a company with three
// segments: every range unrestricted (segment bounds Z of their length,
// the others Z of the field's size).
std::map<std::string, std::string> FreshRequest() {
  // Each unrestricted range has an empty first bound and a run of Z as its last, so rangeText
  // reads every one as "All".
  std::map<std::string, std::string> r = {{"REPTDEFID", "BSCYPY"},
                                          {"FISCYR", "2025"},
                                          {"FISCPER", "12"},
                                          {"CURNCODE", "USD"},
                                          {"SORTBY", "1"},
                                          {"SORTBYSEG", "000001"},
                                          {"ACCTFROM", ""},
                                          {"ACCTTO", std::string(45, 'Z')},
                                          {"SWSORTCODE", "0"},
                                          {"GROUPFROM", ""},
                                          {"GROUPTO", std::string(12, 'Z')},
                                          {"GRPSORTFR", ""},
                                          {"GRPSORTTO", std::string(12, 'Z')},
                                          {"SWCOYGRP", "0"},
                                          {"COYFROM", ""},
                                          {"COYTO", "ZZZZZZ"},
                                          {"COYGROUP", ""}};
  // Only segments 1 to 3 get IDs and descriptions. Segments 4 to 10 have blank IDs, so optionLines
  // lists no line for them even though their TO bounds are fifteen Zs.
  const char* ids[] = {"000001", "000002", "000003"};
  const char* descs[] = {"Account", "Department", "Region"};
  const int lengths[] = {4, 3, 2};
  for (int n = 1; n <= 10; ++n) {
    const std::string k = "SEG" + std::to_string(n);
    r[k + "ID"] = n <= 3 ? ids[n - 1] : "";
    r[k + "DESC"] = n <= 3 ? descs[n - 1] : "";
    r[k + "FROM"] = "";
    // The last bound is Z repeated to the segment's length (4, 3 or 2), and 15 for unused
    // segments.
    r[k + "TO"] = std::string(n <= 3 ? lengths[n - 1] : 15, 'Z');
  }
  return r;
}

TEST(OptionLines, AnUnrestrictedRequestSaysAllAndOnlyTheCompanysSegments) {
  // "Sorted by" is "Account" because SORTBY "1" with SORTBYSEG "000001" picks SEG1DESC. SWSORTCODE
  // "0" gives the "Account groups" line, and SORTBY is not "3", so no company line appears.
  EXPECT_EQ(optionLines(FreshRequest()), (Lines{{"Report", "BSCYPY"},
                                                {"Fiscal year / period", "2025 / 12"},
                                                {"Currency", "USD"},
                                                {"Sorted by", "Account"},
                                                {"Accounts", "All"},
                                                {"Account groups", "All"},
                                                {"Account", "All"},
                                                {"Department", "All"},
                                                {"Region", "All"}}));
}

TEST(OptionLines, RestrictedRangesSayFromAndTo) {
  auto r = FreshRequest();
  r["ACCTFROM"] = "3000";
  r["ACCTTO"] = "3999";
  // SWSORTCODE "1" swaps the group line for the sort-code ranges. GRPSORTFR "B" with an all-Z last
  // bound gives "from B".
  r["SWSORTCODE"] = "1";
  r["GRPSORTFR"] = "B";
  r["SEG2FROM"] = "100";
  // SEG3TO "EU" is not all Z, so with an empty first bound it reads "up to EU". SEG2FROM alone
  // gives "from 100".
  r["SEG3TO"] = "EU";
  // SORTBY "3" makes "Sorted by" read "Company" and adds the "Companies" line between the group
  // line and the segments.
  r["SORTBY"] = "3";
  r["COYFROM"] = "SAMEUR";
  r["COYTO"] = "SAMLTD";
  EXPECT_EQ(optionLines(r), (Lines{{"Report", "BSCYPY"},
                                   {"Fiscal year / period", "2025 / 12"},
                                   {"Currency", "USD"},
                                   {"Sorted by", "Company"},
                                   {"Accounts", "from 3000 to 3999"},
                                   {"Account group sort codes", "from B"},
                                   {"Companies", "from SAMEUR to SAMLTD"},
                                   {"Account", "All"},
                                   {"Department", "from 100"},
                                   {"Region", "up to EU"}}));
  // With SWCOYGRP "1", the "Company group" line replaces "Companies" at the same place. That is
  // index 6, after Report, period, currency, "Sorted by", Accounts and the group line.
  r["SWCOYGRP"] = "1";
  r["COYGROUP"] = "ALL";
  const Lines lines = optionLines(r);
  EXPECT_EQ(lines[6], (std::pair<std::string, std::string>{"Company group", "ALL"}));
}

TEST(OptionLines, SortedByText) {
  const struct {
    const char* sortBy;
    const char* seg;
    const char* swSortCode;
    const char* want;
  } cases[] = {{"0", "000001", "0", "Account No."},
               {"1", "000002", "0", "Department"},
               {"1", "000009", "0", ""},
               {"1", "2", "0", "Account"},
               {"2", "000001", "0", "Account Group"},
               {"2", "000001", "1", "Account Sorted Group"},
               {"3", "000001", "0", "Company"},
               {"5", "000001", "0", ""}};
  for (const auto& c : cases) {
    auto r = FreshRequest();
    r["SORTBY"] = c.sortBy;
    r["SORTBYSEG"] = c.seg;
    r["SWSORTCODE"] = c.swSortCode;
    // got starts empty, so a dropped "Sorted by" line compares equal to a want of "".
    std::string got;
    for (const auto& [label, value] : optionLines(r))
      if (label == "Sorted by") got = value;
    // The sort code and segment are streamed into the message to show which case failed.
    EXPECT_EQ(got, c.want) << c.sortBy << " " << c.seg;
  }
}

TEST(OptionLines, RangeText) {
  EXPECT_EQ(rangeText("", ""), "All");
  EXPECT_EQ(rangeText("", "ZZ"), "All");
  EXPECT_EQ(rangeText("A", "ZZ"), "from A");
  // "ZA" is not all Z, so it counts as a last bound and the result is "up to".
  EXPECT_EQ(rangeText("", "ZA"), "up to ZA");
  EXPECT_EQ(rangeText("1000", "1999"), "from 1000 to 1999");
}

}  // namespace
}  // namespace host::report
