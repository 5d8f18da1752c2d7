// The filter engine: language, constants, errors and their phrases,
// reduction, rendering and key prefixes, on a small view-like field set.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "host/decimal.h"
#include "host/filter.h"
#include "host/filter_range.h"
#include "host/message.h"
#include "host/session.h"
#include "host/table.h"

namespace host {
namespace {

// Fields of a pretend view: id, name, type, size, decimals, stored.
struct FilterDef {
  int32_t id;
  const char* name;
  uint16_t type, size, dec;
  bool stored;
};
const FilterDef kFilterDefs[] = {
    {1, "ROWSETID", kTypeText, 12, 0, true}, {2, "SEQNO", kTypeInt32, 4, 0, true},
    {3, "TYPE", kTypeInt16, 2, 0, true},     {4, "AMOUNT", kTypeDecimal, 10, 2, true},
    {5, "SWACTV", kTypeInt16, 2, 0, false},  {6, "DATEV", kTypeDate, 5, 0, true},
    {7, "RUN", kTypeDecimal, 10, 0, true},   {8, "RATE", kTypeReal, 8, 0, true},
    {9, "TIMEV", kTypeTime, 5, 0, true},     {10, "FLAG", kTypeBytes, 1, 0, true},
    {11, "CODE", kTypeBytes, 4, 0, true},
};

bool lookup(void*, const char* name, size_t len, FilterField* out) {
  for (const FilterDef& d : kFilterDefs) {
    if (strlen(d.name) == len && memcmp(d.name, name, len) == 0) {
      *out = FilterField{d.id, d.type, d.size, d.dec, d.stored};
      return true;
    }
  }
  return false;
}

// A record: one buffer per field id.
struct Rec {
  std::map<int32_t, std::string> v;
  Rec() {
    for (const FilterDef& d : kFilterDefs) {
      std::string s(d.size, d.type == kTypeText ? ' ' : '\0');
      if (d.type == kTypeDecimal || d.type == kTypeDate || d.type == kTypeTime)
        decClear(s.data(), d.size);
      v[d.id] = s;
    }
  }
  Rec& text(int32_t id, const char* t) {
    memcpy(v[id].data(), t, std::min(strlen(t), v[id].size()));
    return *this;
  }
  Rec& i16(int32_t id, int16_t x) {
    memcpy(v[id].data(), &x, 2);
    return *this;
  }
  Rec& i32(int32_t id, int32_t x) {
    memcpy(v[id].data(), &x, 4);
    return *this;
  }
  Rec& dec(int32_t id, const char* t) {
    const FilterDef& d = kFilterDefs[id - 1];
    EXPECT_EQ(decFromText(v[id].data(), d.size, d.dec, t), 0);
    return *this;
  }
};

const void* get(void* ctx, int32_t id) {
  Rec* r = static_cast<Rec*>(ctx);
  auto it = r->v.find(id);
  return it == r->v.end() ? nullptr : it->second.data();
}

bool names(void*, int32_t id, std::string* out) {
  for (const FilterDef& d : kFilterDefs)
    if (d.id == id) {
      *out = d.name;
      return true;
    }
  return false;
}

Status matches(const char* text, Rec& r) {
  Filter* f = nullptr;
  FilterError e;
  Status st = filterCompile(text, lookup, nullptr, &f, &e);
  if (st != 0) return st;
  st = filterEvaluate(f, get, &r);
  filterFree(f);
  return st;
}

TEST(Filter, LanguageAsTheViewsFeedIt) {
  Rec bs;
  bs.text(1, "BS").i32(2, 7).i16(3, 2).dec(4, "-12.50").i16(5, 1).dec(7, "1234567890123456789");
  Rec blank;
  struct Case {
    const char* text;
    Rec* rec;
    Status want;
  };
  const Case cases[] = {
      {"", &bs, 0},
      {"   ", &bs, 0},
      {"ROWSETID = BS", &bs, 0},
      {"ROWSETID = BS           AND ((TYPE = 1) OR (TYPE = 2))", &bs, 0},
      {"ROWSETID = \"BS\"", &bs, 0},
      {"ROWSETID = \"BS   \"", &bs, 0},
      {"ROWSETID = \"\"", &blank, 0},
      {"ROWSETID = \"\"", &bs, FILTER_NO_MATCH},
      {"ROWSETID <= ZZZZZZZZZZZZ", &bs, 0},     // the field's 12 characters
      {"ROWSETID = \"BS          \"", &bs, 0},  // blanks past the field do not count
      {"ROWSETID LIKE \"B%\"", &bs, 0},
      {"ROWSETID LIKE \"b%\"", &bs, FILTER_NO_MATCH},  // exact case
      {"ROWSETID like \"_S\"", &bs, 0},
      {"(ROWSETID >= \"A\" AND (ROWSETID <= \"B\" OR ROWSETID LIKE \"B%\"))", &bs, 0},
      {"TYPE = 2 and not (SEQNO > 7)", &bs, 0},
      {"(TYPE = 1) OR (TYPE = 3)", &bs, FILTER_NO_MATCH},
      {"TYPE <> 2", &bs, FILTER_NO_MATCH},
      {"TYPE != 3", &bs, 0},
      {"AMOUNT = -12.5", &bs, 0},
      {"AMOUNT < -12.49", &bs, 0},
      {"AMOUNT = -12.500", &bs, 0},           // extra zero decimals are exact
      {"SWACTV = 1", &bs, 0},                 // calculated fields evaluate too
      {"RUN = 1234567890123456789", &bs, 0},  // 19-digit run number
      {"RUN = \"1234567890123456789\"", &bs, 0},
      {"DATEV = 0", &blank, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(matches(c.text, *c.rec), c.want) << c.text;
}

// `n` opening parentheses around "TYPE = 1", each closed.
std::string Parenthesised(int n) {
  return std::string(static_cast<size_t>(n), '(') + "TYPE = 1" +
         std::string(static_cast<size_t>(n), ')');
}

// `n` NOTs before "TYPE = 1".
std::string Negated(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += "NOT ";
  return text + "TYPE = 1";
}

// "ROWSETID = "x  ...  "" of exactly `size` characters: the constant fits
// the field, its trailing blanks not counting.
std::string LongText(size_t size) { return "ROWSETID = \"x" + std::string(size - 14, ' ') + "\""; }

TEST(Filter, ErrorsAndTheirPhrases) {
  struct Case {
    std::string text;
    Status want;
    int pos;
    const char* phrase;
  };
  const Case cases[] = {
      {"NOSUCH = 1", FILTER_NO_FIELD, 0, "Field not found"},
      {"\"ROWSETID\" = 1", FILTER_NO_FIELD, 0, "Field not found"},
      {"TYPE = x", FILTER_BAD_CONSTANT, 7, "Incorrect constant"},
      {"TYPE = 40000", FILTER_BAD_CONSTANT, 7, "Incorrect constant"},
      {"AMOUNT = 1.234", FILTER_BAD_CONSTANT, 9, "Incorrect constant"},
      // 38 digits, scaled by the field's two decimals, would pass 38 digits.
      {"AMOUNT = 98888888888888888888888888888888888888", FILTER_BAD_CONSTANT, 9,
       "Incorrect constant"},
      {"TYPE =", FILTER_BAD_CONSTANT, 6, "Incorrect constant"},
      {"ROWSETID = \"open", FILTER_BAD_CONSTANT, 11, "Incorrect constant"},
      {"TYPE == 1", FILTER_BAD_OPERATOR, 5, "Invalid operator"},
      {"RATE = 1e999", FILTER_BAD_CONSTANT, 7, "Incorrect constant"},
      {"TYPE 1", FILTER_BAD_OPERATOR, 5, "Invalid operator"},
      {"TYPE ! 1", FILTER_BAD_OPERATOR, 5, "Invalid operator"},
      {"TYPE LIKE \"1%\"", FILTER_BAD_OPERATOR, 5, "Invalid operator"},
      {"(TYPE = 1", FILTER_UNBALANCED, 0, "Unbalanced parentheses"},
      {"TYPE = 1)", FILTER_UNBALANCED, 8, "Unbalanced parentheses"},
      {"()", FILTER_BAD_PARENTHESES, 1, "Invalid parentheses"},
      {"TYPE = (1)", FILTER_BAD_PARENTHESES, 7, "Invalid parentheses"},
      {"TYPE (= 1)", FILTER_BAD_PARENTHESES, 5, "Invalid parentheses"},
      {"TYPE = 1 AND", FILTER_BAD_BOOLEAN, 12, "Invalid boolean"},
      {"OR TYPE = 1", FILTER_BAD_BOOLEAN, 0, "Invalid boolean"},
      {"TYPE = 1 TYPE = 2", FILTER_BAD_BOOLEAN, 9, "Invalid boolean"},
      {"NOT", FILTER_BAD_BOOLEAN, 3, "Invalid boolean"},
      // Past the limits: too long (refused at the first character past
      // 65,535, nothing parsed), too deep (at the token past the 200th level).
      {LongText(65536), FILTER_TOO_LONG, 65535, "Too long (over 65,535 characters)"},
      {LongText(70000), FILTER_TOO_LONG, 65535, "Too long (over 65,535 characters)"},
      {Parenthesised(201), FILTER_TOO_DEEP, 201, "Nested too deep (over 200 levels)"},
      {Negated(201), FILTER_TOO_DEEP, 804, "Nested too deep (over 200 levels)"},
      {"NOT (" + Parenthesised(199) + ")", FILTER_TOO_DEEP, 204,
       "Nested too deep (over 200 levels)"},
  };
  SessionId s = sessionOpen("TESTER", "SAMINC");
  for (const Case& c : cases) {
    Filter* f = reinterpret_cast<Filter*>(1);
    FilterError e;
    EXPECT_EQ(filterCompile(c.text.c_str(), lookup, nullptr, &f, &e), c.want) << c.text;
    EXPECT_EQ(f, nullptr);
    EXPECT_EQ(e.position, c.pos) << c.text;
    EXPECT_STREQ(filterPhrase(c.want), c.phrase);
    // The report is one message with the phrase at character 31.
    msgClear(s);
    EXPECT_EQ(filterReportError(s, "QX", "Row Set Details", 128, c.want), c.want);
    ASSERT_EQ(msgCount(s), 1);
    Message m;
    ASSERT_TRUE(msgRead(s, 0, &m));
    ASSERT_GE(m.text.size(), 46u);
    EXPECT_EQ(m.text.substr(31, std::strlen(c.phrase)), c.phrase) << m.text;
  }
  // The first 15 characters of each phrase, which views compare, are its own.
  const Status statuses[] = {FILTER_BAD_CONSTANT, FILTER_BAD_PARENTHESES, FILTER_BAD_OPERATOR,
                             FILTER_UNBALANCED,   FILTER_NO_FIELD,        FILTER_BAD_BOOLEAN,
                             FILTER_TOO_LONG,     FILTER_TOO_DEEP};
  for (Status a : statuses) {
    for (Status b : statuses) {
      if (a == b) continue;
      EXPECT_NE(std::string(filterPhrase(a), 15), std::string(filterPhrase(b), 15));
    }
  }
  msgClear(s);
  EXPECT_EQ(filterReportError(s, "QX", "x", 128, FILTER_SKIP), FILTER_SKIP);
  EXPECT_EQ(msgCount(s), 0);
  sessionClose(s);
}

// A constant must fit its field exactly, as a put takes it: a text
// without its trailing blanks no longer than the field (never cut, which
// would select other records), a number without lost digits and in range,
// a date a calendar day, a time a time of day. A refusal names the field
// and says what it takes; a constant that fits compiles, and one whose
// trailing blanks alone pass the field compares as the shorter text.
TEST(Filter, AConstantThatDoesNotFitItsFieldIsRefusedNeverCut) {
  struct Case {
    const char* text;
    int32_t field;       // the field refused, 0 when the filter compiles
    const char* detail;  // what the refusal says
  };
  const Case cases[] = {
      {"ROWSETID = \"ABCDEFGHIJKL\"", 0, ""},
      {"ROWSETID = \"ABCDEFGHIJKL    \"", 0, ""},
      {"ROWSETID = \"ABCDEFGHIJKLXYZ\"", 1,
       "the constant \"ABCDEFGHIJKLXYZ\" does not fit field ROWSETID, which takes at most 12"
       " characters"},
      {"ROWSETID >= ABCDEFGHIJKLM", 1,
       "the constant ABCDEFGHIJKLM does not fit field ROWSETID, which takes at most 12 characters"},
      {"ROWSETID = \"  ABCDEFGHIJK\"", 1,
       "the constant \"  ABCDEFGHIJK\" does not fit field ROWSETID, which takes at most 12"
       " characters"},
      {"ROWSETID = \"0123456789012345678901234567890123456789ABC\"", 1,
       "the constant \"0123456789012345678901234567890123456789...\" does not fit field ROWSETID,"
       " which takes at most 12 characters"},
      {"ROWSETID LIKE \"ABCDEFGHIJKLXYZ%\"", 0, ""},  // a pattern, matched as it is
      {"CODE = \"ABCD\"", 0, ""},
      {"CODE = \"ABCDE\"", 11,
       "the constant \"ABCDE\" does not fit field CODE, which takes at most 4 characters"},
      {"FLAG = 255", 0, ""},
      {"FLAG = 256", 10,
       "the constant 256 does not fit field FLAG, which takes a whole number from 0 to 255"},
      {"TYPE = -32768", 0, ""},
      {"TYPE = 32768", 3,
       "the constant 32768 does not fit field TYPE, which takes a whole number from -32768 to"
       " 32767"},
      {"SEQNO = 2147483648", 2,
       "the constant 2147483648 does not fit field SEQNO, which takes a whole number from"
       " -2147483648 to 2147483647"},
      {"AMOUNT = 12.10", 0, ""},
      {"AMOUNT = 12.105", 4,
       "the constant 12.105 does not fit field AMOUNT, which takes a number of at most 19 digits,"
       " 2 of them decimals"},
      {"AMOUNT = 123456789012345678", 4,
       "the constant 123456789012345678 does not fit field AMOUNT, which takes a number of at"
       " most 19 digits, 2 of them decimals"},
      {"RUN = 1234567890123456789", 0, ""},
      {"RUN = 12345678901234567890", 7,
       "the constant 12345678901234567890 does not fit field RUN, which takes a number of at most"
       " 19 digits"},
      {"DATEV = 20240229", 0, ""},
      {"DATEV = 0", 0, ""},
      {"DATEV = 20230229", 6,
       "the constant 20230229 does not fit field DATEV, which takes a date as YYYYMMDD (0 for"
       " none)"},
      {"DATEV >= 20241301", 6,
       "the constant 20241301 does not fit field DATEV, which takes a date as YYYYMMDD (0 for"
       " none)"},
      {"DATEV <= 99999999", 6,
       "the constant 99999999 does not fit field DATEV, which takes a date as YYYYMMDD (0 for"
       " none)"},
      {"DATEV = -20240101", 6,
       "the constant -20240101 does not fit field DATEV, which takes a date as YYYYMMDD (0 for"
       " none)"},
      {"TIMEV = 23595999", 0, ""},
      {"TIMEV = 24000000", 9,
       "the constant 24000000 does not fit field TIMEV, which takes a time of day as HHMMSSHH"},
      {"RATE = 1e999", 8,
       "the constant 1e999 does not fit field RATE, which takes a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FilterHolder f;
    FilterError e;
    const Status st = filterCompile(c.text, lookup, nullptr, f.out(), &e);
    if (c.field == 0) {
      EXPECT_EQ(st, 0) << e.detail;
      continue;
    }
    EXPECT_EQ(st, FILTER_BAD_CONSTANT);
    EXPECT_EQ(f.get(), nullptr);
    EXPECT_EQ(e.field, c.field);
    EXPECT_EQ(e.detail, c.detail);
    // At the constant: after "NAME op ".
    const std::string text = c.text;
    EXPECT_EQ(e.position, static_cast<int>(text.find(' ', text.find(' ') + 1) + 1));
  }
  // The text that fits compares as the shorter text: it matches the record
  // that holds it, whatever blanks followed it.
  Rec full;
  full.text(1, "ABCDEFGHIJKL");
  EXPECT_EQ(matches("ROWSETID = \"ABCDEFGHIJKL    \"", full), 0);
  EXPECT_EQ(matches("ROWSETID = \"ABCDEFGHIJKLXYZ\"", full), FILTER_BAD_CONSTANT);
  // Other refusals of a constant name no field.
  for (const char* text : {"TYPE =", "ROWSETID = \"open", "TYPE = x"}) {
    FilterHolder f;
    FilterError e;
    EXPECT_EQ(filterCompile(text, lookup, nullptr, f.out(), &e), FILTER_BAD_CONSTANT) << text;
    EXPECT_EQ(e.field, text == std::string("TYPE = x") ? 3 : 0) << text;
  }
}

// The limits themselves pass; far past them the refusal is the same and
// nothing crashes.
TEST(Filter, DeepNestingAndLongTextsAreRefusedNotCrashed) {
  const struct {
    std::string text;
    Status want;
  } cases[] = {
      {Parenthesised(200), 0},
      {Negated(200), 0},
      {LongText(65535), 0},
      {Parenthesised(500), FILTER_TOO_DEEP},
      {Negated(300), FILTER_TOO_DEEP},
      {LongText(1 << 20), FILTER_TOO_LONG},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 40));
    Filter* f = nullptr;
    EXPECT_EQ(filterCompile(c.text.c_str(), lookup, nullptr, &f, nullptr), c.want);
    EXPECT_EQ(f != nullptr, c.want == 0);
    filterFree(f);
  }
}

TEST(Filter, ReductionRelaxesAndRenderingRoundTrips) {
  struct Case {
    const char* text;
    const char* reduced;
  };
  const Case cases[] = {
      {"SWACTV = 1", ""},
      {"TYPE = 1 AND SWACTV = 1", "(TYPE = 1)"},
      {"TYPE = 1 OR SWACTV = 1", ""},
      {"NOT (SWACTV = 1) AND TYPE = 2", "(TYPE = 2)"},
      {"NOT (TYPE = 1 AND SWACTV = 1)", ""},
      {"NOT (TYPE = 1 OR SWACTV = 1)", "NOT (TYPE = 1)"},
      {"ROWSETID = \"A\"\"B\" AND AMOUNT > -1.5", "((ROWSETID = \"A\"\"B\") AND (AMOUNT > -1.50))"},
  };
  Rec r;
  r.i16(3, 2).i16(5, 0).text(1, "A\"B").dec(4, "3");
  for (const Case& c : cases) {
    Filter* f = nullptr;
    ASSERT_EQ(filterCompile(c.text, lookup, nullptr, &f, nullptr), 0) << c.text;
    Filter* red = filterReduce(f);
    ASSERT_NE(red, nullptr);
    EXPECT_TRUE(filterRefersOnlyStored(red));
    std::string text;
    ASSERT_EQ(filterRender(red, names, nullptr, &text), 0);
    EXPECT_EQ(text, c.reduced) << c.text;
    // A relaxation: whatever the full filter accepts, the reduced one accepts.
    if (filterEvaluate(f, get, &r) == 0) {
      EXPECT_EQ(filterEvaluate(red, get, &r), 0) << c.text;
    }
    // The rendered text compiles to a filter with the same verdict.
    std::string full;
    ASSERT_EQ(filterRender(f, names, nullptr, &full), 0);
    Filter* again = nullptr;
    ASSERT_EQ(filterCompile(full.c_str(), lookup, nullptr, &again, nullptr), 0) << full;
    EXPECT_EQ(filterEvaluate(again, get, &r), filterEvaluate(f, get, &r)) << full;
    filterFree(again);
    filterFree(red);
    filterFree(f);
  }
}

TEST(Filter, KeyPrefixAndFieldQuestions) {
  Filter* f = nullptr;
  ASSERT_EQ(filterCompile("ROWSETID = BS AND SEQNO = 3 AND TYPE > 1", lookup, nullptr, &f, nullptr),
            0);
  const int32_t key[] = {1, 2, 3};
  EXPECT_EQ(filterKeyPrefix(f, key, 3), 2);
  const int32_t other[] = {2, 1};
  EXPECT_EQ(filterKeyPrefix(f, other, 2), 2);
  const int32_t third[] = {3, 1};
  EXPECT_EQ(filterKeyPrefix(f, third, 2), 0);
  EXPECT_TRUE(filterRefersOnly(f, key, 3));
  EXPECT_FALSE(filterRefersOnly(f, key, 2));
  // Begin writes the fixed values of the leading segments into the record.
  Rec target;
  int fixed = -1;
  auto put = [](void* ctx, int32_t id, const void* value) -> Status {
    Rec* r = static_cast<Rec*>(ctx);
    memcpy(r->v[id].data(), value, r->v[id].size());
    return 0;
  };
  ASSERT_EQ(filterBegin(f, key, 3, put, &target, &fixed), 0);
  EXPECT_EQ(fixed, 2);
  EXPECT_EQ(target.v[1], std::string("BS") + std::string(10, ' '));
  int32_t seq;
  memcpy(&seq, target.v[2].data(), 4);
  EXPECT_EQ(seq, 3);
  EXPECT_EQ(target.v[3], std::string(2, '\0'));  // TYPE > 1 fixes nothing
  auto refuse = [](void*, int32_t, const void*) -> Status { return VIEW_BAD_FIELD; };
  EXPECT_EQ(filterBegin(f, key, 3, refuse, &target, &fixed), VIEW_BAD_FIELD);
  filterFree(f);
  ASSERT_EQ(filterCompile("ROWSETID = BS OR SEQNO = 3", lookup, nullptr, &f, nullptr), 0);
  EXPECT_EQ(filterKeyPrefix(f, key, 3), 0);  // an OR fixes nothing
  Filter* c = filterCopy(f);
  Rec r;
  r.text(1, "BS");
  EXPECT_EQ(filterEvaluate(c, get, &r), 0);
  filterFree(c);
  filterFree(f);
}

// Key ranges: for each filter, every SEQNO from -2 to 14 (ROWSETID "BS",
// TYPE 2) lies in exactly one range when the filter matches it and in
// none when it does not, the ranges come in the walk's direction, and
// each range's filter is its bounds AND the filter.
TEST(Filter, KeyRangesCoverEachMatchOnceInTheWalksOrder) {
  struct Case {
    const char* text;
    int ranges;
  };
  const Case cases[] = {
      {"", 1},
      {"TYPE = 2", 1},                                     // the segment is free: one range
      {"SEQNO <= 3 OR SEQNO >= 7 AND SEQNO < 9", 2},       // two intervals
      {"SEQNO = 1 OR SEQNO = 5 OR SEQNO = 12", 3},         // three points
      {"SEQNO = 5 OR SEQNO = 1", 2},                       // sorted by value, not by text
      {"SEQNO < 5 OR SEQNO < 3", 1},                       // overlapping: one range
      {"SEQNO <= 4 OR SEQNO >= 4", 1},                     // touching: one range
      {"SEQNO < 4 OR SEQNO > 4", 2},                       // apart by one value
      {"(SEQNO > 1 OR SEQNO > 9) AND SEQNO < 6", 1},       // AND narrows the union
      {"SEQNO < 3 AND SEQNO > 5", 0},                      // nothing can match
      {"SEQNO != 4", 1},                                   // != bounds nothing
      {"NOT (SEQNO > 3) OR SEQNO = 9", 1},                 // NOT leaves the segment free
      {"ROWSETID = BS AND (SEQNO = 2 OR SEQNO = 10)", 2},  // the first free segment
      {"(SEQNO = 2 OR SEQNO = 10) AND TYPE = 1", 2},       // no record matches, two ranges
  };
  const int32_t key[] = {1, 2};  // ROWSETID, SEQNO
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Filter* f = nullptr;
    ASSERT_EQ(filterCompile(c.text, lookup, nullptr, &f, nullptr), 0);
    // "ROWSETID = BS" fixes the first segment; otherwise the ranges are of
    // ROWSETID, free everywhere: one range unless nothing fixes it.
    const bool fixed = filterKeyPrefix(f, key, 2) == 1;
    const int32_t seqKey[] = {2};
    const int32_t* segs = fixed ? key : seqKey;
    const int count = fixed ? 2 : 1;
    EXPECT_EQ(filterRangeCount(f, segs, count), c.ranges);
    for (bool ascending : {true, false}) {
      SCOPED_TRACE(ascending ? "ascending" : "descending");
      std::vector<Filter*> ranges;
      uint16_t position = 0;
      for (Status st = c.ranges > 0 ? 0 : FILTER_NO_RANGE; st == 0;
           st = filterNextRange(f, segs, count, ascending, &position)) {
        Filter* r = nullptr;
        ASSERT_EQ(filterRangeStart(f, segs, count, ascending, position, &r), 0);
        ranges.push_back(r);
      }
      EXPECT_EQ(static_cast<int>(ranges.size()), c.ranges);
      EXPECT_EQ(position, c.ranges > 0 ? c.ranges - 1 : 0);
      Filter* none = reinterpret_cast<Filter*>(1);
      EXPECT_EQ(filterRangeStart(f, segs, count, ascending, static_cast<uint16_t>(c.ranges), &none),
                FILTER_NO_RANGE);
      EXPECT_EQ(none, nullptr);
      int lastRange = -1;
      for (int i = 0; i <= 16; ++i) {
        const int32_t seq = ascending ? i - 2 : 14 - i;
        Rec r;
        r.text(1, "BS").i32(2, seq).i16(3, 2);
        int in = 0, which = -1;
        for (size_t k = 0; k < ranges.size(); ++k)
          if (filterEvaluate(ranges[k], get, &r) == 0) ++in, which = static_cast<int>(k);
        const bool match = filterEvaluate(f, get, &r) == 0;
        EXPECT_EQ(in, match ? 1 : 0) << "SEQNO " << seq;
        if (which >= 0) {
          EXPECT_GE(which, lastRange) << "SEQNO " << seq << " comes back to an earlier range";
          lastRange = which;
        }
      }
      for (Filter* r : ranges) filterFree(r);
    }
    filterFree(f);
  }
}

TEST(Filter, RenderedConditionsCompileBackToTheSameValue) {
  Rec r;
  r.text(1, "A \"quoted\" id")
      .i32(2, -7)
      .i16(3, 32767)
      .dec(4, "-0.05")
      .dec(6, "20240229")
      .dec(7, "1234567890123456789");
  double real = -1.0 / 3;
  memcpy(r.v[8].data(), &real, 8);
  for (const FilterDef& d : kFilterDefs) {
    FilterField f{d.id, d.type, d.size, d.dec, d.stored};
    std::string text;
    ASSERT_EQ(filterRenderCondition(d.name, "=", f, r.v[d.id].data(), &text), 0) << d.name;
    EXPECT_EQ(matches(text.c_str(), r), 0) << text;
    ASSERT_EQ(filterRenderCondition(d.name, "<", f, r.v[d.id].data(), &text), 0);
    EXPECT_EQ(matches(text.c_str(), r), FILTER_NO_MATCH) << text;
  }
  std::string t;
  FilterField f{3, kTypeInt16, 2, 0, true};
  EXPECT_EQ(filterRenderCondition("TYPE", "LIKE", f, r.v[3].data(), &t), HOST_BAD_ARGUMENT);
}

TEST(Filter, LikeMatching) {
  struct Case {
    const char* v;
    const char* p;
    bool want;
  };
  const Case cases[] = {
      {"1000-100", "1000%", true},
      {"1000", "1000%", true},
      {"100", "1000%", false},
      {"ABC  ", "ABC", true},
      {"ABC", "ABC  ", true},
      {"A_C", "A\\_C", true},
      {"ABC", "A\\_C", false},
      {"a%b", "a\\%b", true},
      {"axxb", "a\\%b", false},
      {"", "%", true},
      {"", "_", false},
      {"mississippi", "%iss%pi", true},
      {"abc", "a%c%", true},
      {"abc", "%%%", true},
      {"ab\\", "ab\\", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(filterLike(c.v, strlen(c.v), c.p, strlen(c.p)), c.want) << c.v << " LIKE " << c.p;
}

}  // namespace
}  // namespace host
