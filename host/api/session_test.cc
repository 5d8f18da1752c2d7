/*
 * Tests the session table through its public calls: IDs that never come back, a closed ID that
 * answers with empty values, user and organisation cut and padded, a start date from
 * KLV_SESSION_DATE or today, date changes, and the nesting counter. The tests that set
 * KLV_SESSION_DATE unset it at the end, so later sessions start on today.
 */
#include "host/session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

#include "host/date.h"
#include "host/message.h"

namespace {

// The counter only grows, so 50 open-close rounds must give 50 different IDs even though the table
// never holds more than one session.
TEST(Session, IdsAreNeverReused) {
  std::set<host::SessionId> seen;
  for (int i = 0; i < 50; ++i) {
    host::SessionId s = host::sessionOpen("U", "ORG");
    ASSERT_NE(s, 0u);
    EXPECT_TRUE(seen.insert(s).second) << "ID " << s << " handed out twice";
    host::sessionClose(s);
    EXPECT_FALSE(host::sessionValid(s));
  }
  // This ID is already closed, so sessionClose returns at once when find fails.
  host::sessionClose(*seen.begin());  // closing twice is ignored
}

TEST(Session, ClosedIdAnswersNothing) {
  host::SessionId s = host::sessionOpen("ADMIN", "SAMLTD");
  host::sessionNesting(s, 3);
  // The nesting and message set before closing are there to check that close clears both.
  host::msgPostText(s, 3, "pending");
  host::sessionClose(s);
  EXPECT_EQ(host::sessionUser(s), "");
  EXPECT_EQ(host::sessionOrg(s, true), "");
  EXPECT_EQ(host::sessionDate(s), 0);
  // Nesting on a closed ID returns 0 without creating an entry.
  EXPECT_EQ(host::sessionNesting(s, 1), 0);
  EXPECT_EQ(host::msgCount(s), 0);  // its messages went with it
  host::SessionId t = host::sessionOpen("ADMIN", "SAMLTD");
  // Same user and organisation as the closed session, but a new ID with its own state.
  EXPECT_EQ(host::sessionNesting(t, 0), 0);  // a new session starts clean
  EXPECT_EQ(host::msgCount(t), 0);
  host::sessionClose(t);
  // 0 is never handed out, because the counter is incremented before use, so it stands for no
  // session.
  EXPECT_FALSE(host::sessionValid(0));
}

TEST(Session, UserAndOrgAreCutAndPadded) {
  // The user keeps its first 8 characters and the organisation its first 6, with trailing blanks
  // dropped.
  host::SessionId s = host::sessionOpen("LONGUSERNAME", "SAMPLECO");
  EXPECT_EQ(host::sessionUser(s), "LONGUSER");
  EXPECT_EQ(host::sessionOrg(s), "SAMPLE");
  host::sessionClose(s);
  s = host::sessionOpen("ADMIN", "SAM");
  EXPECT_EQ(host::sessionUser(s), "ADMIN");
  // Padding is added only on read, up to 8 and 6 characters.
  EXPECT_EQ(host::sessionUser(s, true), "ADMIN   ");
  EXPECT_EQ(host::sessionOrg(s, true), "SAM   ");
  host::sessionClose(s);
}

TEST(Session, DateComesFromTheSettingWhenValidElseToday) {
  struct Case {
    const char* setting;  // nullptr: unset
    int32_t expect;       // 0: today
  };
  // 20230229 is not a leap day, 2024022 has seven digits, and an empty setting counts as unset;
  // all of these fall back to today.
  const Case cases[] = {
      {"20240229", 20240229}, {"20230229", 0}, {"2024022", 0}, {"abc", 0}, {"", 0}, {nullptr, 0}};
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("KLV_SESSION_DATE", c.setting, 1);
    } else {
      unsetenv("KLV_SESSION_DATE");
    }
    // Today is read both before and after the open, so a change of day in between still passes.
    int32_t before = host::dateToday();
    host::SessionId s = host::sessionOpen("U", "O");
    int32_t after = host::dateToday();
    int32_t d = host::sessionDate(s);
    if (c.expect) {
      EXPECT_EQ(d, c.expect);
    } else {
      EXPECT_TRUE(d == before || d == after) << (c.setting ? c.setting : "unset") << " " << d;
    }
    host::sessionClose(s);
  }
  unsetenv("KLV_SESSION_DATE");
}

// The setting as programs check it before sign-on: a day as eight digits,
// or unset; anything else is refused with a line naming the setting, the
// value and the form.
TEST(Session, DateSettingTakesEightDigitsOfARealDayOnly) {
  struct Case {
    const char* setting;  // nullptr: unset
    bool taken;
    int32_t date;  // *date afterwards
  };
  // Only exactly eight ASCII digits of a valid nonzero day are taken. "00010101" gives 10101,
  // while "00000000" sums to 0 and is refused; a leading blank, a sign or a separator fails the
  // digit check.
  const Case cases[] = {
      {nullptr, true, 0},           {"", true, 0},
      {"20251231", true, 20251231}, {"20240229", true, 20240229},
      {"00010101", true, 10101},    {"2025-06-30", false, 0},
      {"20250631", false, 0},       {"20230229", false, 0},
      {"20251301", false, 0},       {"20251200", false, 0},
      {"00000000", false, 0},       {"2025063", false, 0},
      {"202506300", false, 0},      {" 20250630", false, 0},
      {"+2025063", false, 0},       {"30.06.2025", false, 0},
      {"today", false, 0},          {"2025\n0630", false, 0},
  };
  for (const Case& c : cases) {
    if (c.setting) {
      setenv("KLV_SESSION_DATE", c.setting, 1);
    } else {
      unsetenv("KLV_SESSION_DATE");
    }
    const std::string shown = c.setting ? c.setting : "unset";
    // Starting at -1 shows that the function writes *date even when it refuses.
    int32_t date = -1;
    std::string why;
    EXPECT_EQ(host::sessionDateSetting(&date, &why), c.taken) << shown;
    EXPECT_EQ(date, c.date) << shown;
    if (c.taken) {
      EXPECT_EQ(why, "") << shown;
    } else {
      // sessionDateSetting shows control characters as '?', so the expected line does the same.
      std::string value = c.setting;
      for (char& ch : value)
        if (ch == '\n') ch = '?';
      EXPECT_EQ(why, "KLV_SESSION_DATE \"" + value +
                         "\" is no valid date: give the session date as YYYYMMDD (e.g. "
                         "20251231), or leave it unset for today")
          << shown;
    }
  }
  // A long value is cut in the line.
  setenv("KLV_SESSION_DATE", "2025-06-30 is the last day of June, the month we close", 1);
  int32_t date = 0;
  std::string why;
  EXPECT_FALSE(host::sessionDateSetting(&date, &why));
  // The first 20 characters, "2025-06-30 is the la", are kept, followed by "...".
  EXPECT_EQ(why.rfind("KLV_SESSION_DATE \"2025-06-30 is the la...\" is no valid date", 0), 0u)
      << why;
  // The cut counts characters and never splits one.
  setenv("KLV_SESSION_DATE",
         "aaaaaaaaaaaaaaaaaaa\xc3\xa9"
         "bbb",
         1);
  EXPECT_FALSE(host::sessionDateSetting(&date, &why));
  // Nineteen a's then é, two bytes but one character, make 20. The continuation byte is not
  // counted, so é stays whole and "..." comes before the b's.
  EXPECT_EQ(why.rfind("KLV_SESSION_DATE \"aaaaaaaaaaaaaaaaaaa\xc3\xa9...\" is", 0), 0u) << why;
  unsetenv("KLV_SESSION_DATE");
}

TEST(Session, SetDateIgnoresImpossibleDays) {
  host::SessionId s = host::sessionOpen("U", "O");
  host::sessionSetDate(s, 20251231);
  EXPECT_EQ(host::sessionDate(s), 20251231);
  // 20250230 fails dateValid and 0 is ignored, so neither call changes the date.
  host::sessionSetDate(s, 20250230);
  host::sessionSetDate(s, 0);
  EXPECT_EQ(host::sessionDate(s), 20251231);
  host::sessionClose(s);
}

TEST(Session, NestingCounterIsPerSessionAndAddsDeltas) {
  host::SessionId a = host::sessionOpen("A", "O");
  host::SessionId b = host::sessionOpen("B", "O");
  EXPECT_EQ(host::sessionNesting(a, 0), 0);
  EXPECT_EQ(host::sessionNesting(a, 1), 1);
  EXPECT_EQ(host::sessionNesting(a, 1), 2);
  EXPECT_EQ(host::sessionNesting(b, 5), 5);
  EXPECT_EQ(host::sessionNesting(a, -1), 1);
  EXPECT_EQ(host::sessionNesting(a, 0), 1);
  EXPECT_EQ(host::sessionNesting(b, -5), 0);
  // The sum is taken in 64 bits and clamped, so 1 + INT32_MAX stays at INT32_MAX.
  EXPECT_EQ(host::sessionNesting(a, INT32_MAX), INT32_MAX);  // saturates, never wraps
  host::sessionClose(a);
  host::sessionClose(b);
}

}  // namespace
