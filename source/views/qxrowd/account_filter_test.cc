// The account selection filter: exact texts for the selection forms, the
// join with the free criteria, masks and widths; and what the built texts
// select when the host filter engine compiles them over a small account
// table, including values holding quotes, wildcards and blanks.
#include "account_filter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/filter.h"
#include "host/table.h"

namespace qxrowd {
namespace {

// Checks the account filter builder in two ways: against exact expected texts for each selection
// form, the joins, the masks and the widths; and by compiling built texts with the host filter
// engine over a small in-memory account table and comparing the account IDs each text selects. Sel
// and SelectionRow build the rows. Image, Fill, Lookup and GetValue give filterCompile and
// filterEvaluate a blank-padded record and its field names, and Selected runs one text over every
// account in kAccounts. The last test draws random values from characters that matter to the
// filter language and compares the engine's choice with plain string comparison.
const std::string kZ45(45, 'Z');

// Pads with blanks up to n characters, so s must not be longer than n (the subtraction is
// unsigned); Pad("1000", 45) is the LIKE-range From of the worked example.
std::string Pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

// The tests pass cf and ct, the GRPCAT bounds, only for category selections (selectBy 4).
Selection Sel(int16_t by, int16_t type, std::string from, std::string to = "", int16_t cf = 0,
              int16_t ct = 0) {
  Selection s;
  s.selectBy = by;
  s.selType = type;
  s.from = std::move(from);
  s.to = std::move(to);
  s.grpCatFrom = cf;
  s.grpCatTo = ct;
  return s;
}

// The description goes to SCOPED_TRACE; want is the exact filter text rowdBuildFilter must
// produce.
struct TextCase {
  const char* what;
  RowSelection row;
  std::string want;
};

// sels may hold at most kSelections entries, since they are copied into the fixed array unchecked.
// Only segments 1 and 2 get lengths (4 and 6) and the other eight stay 0; that is why segment 1
// pads From "1" to "1   ", while segment 3 (Sel(7, ...)) falls back to the plain form with an
// empty From.
RowSelection SelectionRow(std::vector<Selection> sels, int16_t op = 0, std::string crit = "",
                          int16_t critOp = 0) {
  RowSelection r;
  for (size_t i = 0; i < sels.size(); ++i) r.sel[i] = sels[i];
  r.selOperator = op;
  r.selCrit = std::move(crit);
  r.selCritOp = critOp;
  r.segLen[0] = 4;
  r.segLen[1] = 6;
  return r;
}

TEST(AccountFilter, ExactTexts) {
  const std::string from1000 = Pad("1000", 45);
  // The cases separate the LIKE range from the plain range. The LIKE range is used when To is
  // shorter than its field, so "1999-100" still falls under To "1999". The plain range is used
  // when To fills the field (45 Z, 12 Z, or 6 Z for segment 2) or is blank. Account and segment
  // plain forms end in a blank before the closing parenthesis; group forms do not.
  const TextCase cases[] = {
      {"the worked example: account LIKE range and category equality, AND, wrapped",
       SelectionRow({Sel(1, 0, "1000", "1999"), Sel(4, 1, "", "", 40)}),
       "((ACCTID >= \"" + from1000 +
           "\" AND (ACCTID <= \"1999\" OR ACCTID LIKE \"1999%\"))"
           " AND (GRPCAT = 40))"},
      {"single category range is not wrapped again", SelectionRow({Sel(4, 0, "", "", 10, 40)}),
       "(GRPCAT >= 10 AND GRPCAT <= 40)"},
      {"account range, To of 45 characters: plain form with its blank",
       SelectionRow({Sel(1, 0, "", kZ45)}), "(ACCTID >= \"\" AND ACCTID <= \"" + kZ45 + "\" )"},
      {"account range, To blank: plain form, empty To", SelectionRow({Sel(1, 0, "1000", "   ")}),
       "(ACCTID >= \"1000\" AND ACCTID <= \"\" )"},
      {"account equal / starts with / not equal, trailing blanks dropped",
       SelectionRow({Sel(1, 1, "1000  "), Sel(1, 2, "10"), Sel(1, 3, "1099")}),
       "((ACCTID = \"1000\") AND (ACCTID LIKE \"10%\") AND (ACCTID != \"1099\"))"},
      {"group LIKE range pads From to 12", SelectionRow({Sel(2, 0, "A", "C")}),
       "(ACCTGRPCOD >= \"A           \" AND (ACCTGRPCOD <= \"C\" OR ACCTGRPCOD LIKE \"C%\"))"},
      {"group plain range has no blank before the parenthesis",
       SelectionRow({Sel(2, 0, "A", "ZZZZZZZZZZZZ")}),
       "(ACCTGRPCOD >= \"A\" AND ACCTGRPCOD <= \"ZZZZZZZZZZZZ\")"},
      {"sort code forms", SelectionRow({Sel(3, 1, "S1"), Sel(3, 2, "S"), Sel(3, 3, "S2")}, 1),
       "((ACCTGRPSCD = \"S1\") OR (ACCTGRPSCD LIKE \"S%\") OR (ACCTGRPSCD != \"S2\"))"},
      {"category starts-with is equality, not-equal",
       SelectionRow({Sel(4, 2, "", "", 50), Sel(4, 3, "", "", 60)}, 1),
       "((GRPCAT = 50) OR (GRPCAT != 60))"},
      {"segment 1 (length 4) LIKE range pads From to the segment",
       SelectionRow({Sel(5, 0, "1", "2")}),
       "(ACSEGVAL01 >= \"1   \" AND (ACSEGVAL01 <= \"2\" OR ACSEGVAL01 LIKE \"2%\"))"},
      {"segment 2 (length 6) full-length To: plain form", SelectionRow({Sel(6, 0, "A", "ZZZZZZ")}),
       "(ACSEGVAL02 >= \"A     \" AND ACSEGVAL02 <= \"ZZZZZZ\" )"},
      {"segment 10 equality names ACSEGVAL10", SelectionRow({Sel(14, 1, "X")}),
       "(ACSEGVAL10 = \"X\")"},
      {"segment the company does not have: plain form, empty From",
       SelectionRow({Sel(7, 0, "AB", "CD")}), "(ACSEGVAL03 >= \"\" AND ACSEGVAL03 <= \"CD\" )"},
      {"nothing, 15 and unknown SELTYPE give no condition",
       SelectionRow({Sel(0, 0, "1"), Sel(15, 0, "1", "2"), Sel(1, 7, "1")}), ""},
      {"selection criteria alone in parentheses", SelectionRow({}, 0, "ACCTTYPE = \"I\"   "),
       "(ACCTTYPE = \"I\")"},
      {"selections and criteria with AND: two blanks before the word",
       SelectionRow({Sel(4, 1, "", "", 10)}, 0, "ROLLUPSW = 0"),
       "((GRPCAT = 10)  AND (ROLLUPSW = 0))"},
      {"selections and criteria with OR",
       SelectionRow({Sel(4, 1, "", "", 10)}, 0, "ROLLUPSW = 0", 1),
       "((GRPCAT = 10)  OR (ROLLUPSW = 0))"},
      {"a quote in a value is doubled", SelectionRow({Sel(1, 1, "10\" OR ACCTID != \"")}),
       "(ACCTID = \"10\"\" OR ACCTID != \"\"\")"},
      {"wildcards and backslash in a LIKE prefix are escaped", SelectionRow({Sel(1, 2, "1%_\\")}),
       "(ACCTID LIKE \"1\\%\\_\\\\%\")"},
      {"wildcards in a plain comparison are left as they are", SelectionRow({Sel(1, 1, "1%")}),
       "(ACCTID = \"1%\")"},
  };
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.what);
    // got starts as "junk" so that a builder which appended to *out, or left it untouched, would
    // fail the equality.
    std::string got = "junk";
    ASSERT_TRUE(rowdBuildFilter(c.row, &got));
    EXPECT_EQ(got, c.want);
  }
}

// 1021 characters plus two parentheses is 1023, exactly kFilterMaxLength, the longest text
// accepted.
TEST(AccountFilter, LongResultIsRefusedNotCut) {
  // A criteria text that alone fits (1021 + 2 parentheses) ...
  RowSelection r = SelectionRow({}, 0, std::string(1021, 'A'));
  std::string out;
  ASSERT_TRUE(rowdBuildFilter(r, &out));
  EXPECT_EQ(out.size(), kFilterMaxLength);
  // ... one more character is refused, and so is the same criteria with a
  // selection in front of it.
  r.selCrit.push_back('B');
  // Reset to a non-empty value so the check below shows that a refusal empties *out.
  out = "junk";
  EXPECT_FALSE(rowdBuildFilter(r, &out));
  EXPECT_EQ(out, "");
  r = SelectionRow({Sel(4, 1, "", "", 10)}, 0, std::string(1000, 'A'));
  ASSERT_TRUE(rowdBuildFilter(r, &out));  // "(" 13 "  AND (" 1000 "))": 1023
  r.selCrit.push_back('A');
  EXPECT_FALSE(rowdBuildFilter(r, &out));
  // Quotes doubled by the escaping count too (860 characters unescaped,
  // 1040 escaped).
  r = SelectionRow({Sel(1, 1, std::string(45, '"')), Sel(1, 1, std::string(45, '"')),
                    Sel(1, 1, std::string(45, '"')), Sel(1, 3, std::string(45, '"'))},
                   0, std::string(600, 'A'));
  EXPECT_FALSE(rowdBuildFilter(r, &out));
}

TEST(AccountFilter, MasksAndWidths) {
  // Segment lengths chosen to hit each mask and width branch. Segment 1 (by 5) has length 4,
  // giving "%-4N" and width 4. Segment 2 (by 6) has 0, giving "%-15N" and width 0. Segment 5 (by
  // 9) has -1, giving "%-15N" and width 0. Segment 10 (by 14) has 60, giving "%-15N" and width 45.
  // So widths stay within 0..45 and masks show k only for 1..14.
  int16_t seg[kSegments] = {4, 0, 14, 15, -1, 1, 0, 0, 0, 60};
  const struct {
    int16_t by;
    const char* mask;
    int width;
  } cases[] = {
      {0, "", 45},     {1, "", 45},       {2, "%-12N", 12}, {3, "%-12N", 12}, {4, "", 45},
      {5, "%-4N", 4},  {6, "%-15N", 0},   {7, "%-14N", 14}, {8, "%-15N", 15}, {9, "%-15N", 0},
      {10, "%-1N", 1}, {14, "%-15N", 45}, {15, "", 45},     {-3, "", 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.by);
    EXPECT_EQ(rowdSelectionMask(c.by, seg), c.mask);
    EXPECT_EQ(rowdSelectionWidth(c.by, seg), c.width);
  }
}

// --- the built texts in the host filter engine ----------------------------

// A small account table laid out like the account view's filter fields.
struct Account {
  // id is both the ACCTID value and the member of the result set; several IDs hold a quote, '%',
  // '_' or a blank to test the escaping.
  std::string id, group, sort;
  int16_t category;
  std::string seg1;
};

// Field ids handed out by Lookup and switched on by GetValue; any distinct values work as long as
// the two agree.
constexpr int32_t kFieldId = 1, kFieldGroup = 2, kFieldSort = 3, kFieldCat = 4, kFieldSeg1 = 5;

// One account as the engine reads it: text fields blank-padded to the sizes Lookup reports (45,
// 12, 12, 15) and the category as a 16-bit integer.
struct Image {
  char id[45], group[12], sort[12];
  int16_t category;
  char seg1[15];
};

// Fills all n bytes with blanks, then copies at most n characters with no NUL; "CASH" in the
// 12-byte group becomes "CASH" followed by 8 blanks.
void Fill(char* dst, size_t n, const std::string& s) {
  std::memset(dst, ' ', n);
  std::memcpy(dst, s.data(), s.size() < n ? s.size() : n);
}

// Name resolver for filterCompile; name is not NUL-terminated, hence len. Only these five fields
// resolve, so a text naming ACCTTYPE or ACSEGVAL02 would not compile here, which is why the engine
// tests use only these fields.
bool Lookup(void*, const char* name, size_t len, host::FilterField* out) {
  const std::string n(name, len);
  const struct {
    const char* name;
    int32_t id;
    uint16_t type, size;
  } fields[] = {
      {"ACCTID", kFieldId, host::kTypeText, 45},
      {"ACCTGRPCOD", kFieldGroup, host::kTypeText, 12},
      {"ACCTGRPSCD", kFieldSort, host::kTypeText, 12},
      {"GRPCAT", kFieldCat, host::kTypeInt16, 2},
      {"ACSEGVAL01", kFieldSeg1, host::kTypeText, 15},
  };
  for (const auto& f : fields) {
    if (n == f.name) {
      out->id = f.id;
      out->type = f.type;
      out->size = f.size;
      return true;
    }
  }
  return false;
}

// ctx is the Image passed to filterEvaluate; the pointer returned points into it, and an unknown
// id gives nullptr.
const void* GetValue(void* ctx, int32_t id) {
  const Image* im = static_cast<const Image*>(ctx);
  switch (id) {
    case kFieldId: return im->id;
    case kFieldGroup: return im->group;
    case kFieldSort: return im->sort;
    case kFieldCat: return &im->category;
    case kFieldSeg1: return im->seg1;
    default: return nullptr;
  }
}

// "1999-100" is longer than a To of "1999" and is reachable only through the LIKE form. "1%" and
// "1% 2" share a prefix holding '%'. "1_X" tells a literal '_' from a wildcard: a wildcard "1_"
// prefix would also take 1000, 1999 and 1999-100.
const std::vector<Account> kAccounts = {
    {"1000", "CASH", "S1", 10, "1000"},
    {"1999", "CASH", "S1", 10, "1999"},
    {"1999-100", "AR", "S2", 20, "1999"},
    {"2000", "AP", "S3", 80, "2000"},
    {"10\" OR ACCTID != \"", "ODD", "S9", 110, "Q"},
    {"1%", "ODD", "S9", 110, "1%"},
    {"1% 2", "ODD", "S9", 110, "X"},
    {"1_X", "ODD", "S9", 110, "X"},
    {"4000", "REV", "S4", 140, "4000"},
};

// Compiles once with a null lookup context; on a compile error it records the position and detail
// and returns an empty set. Each account is then evaluated: 0 means selected, FILTER_NO_MATCH
// means not, and any other status fails the test. The filter is freed before returning.
std::set<std::string> Selected(const std::string& text) {
  host::Filter* f = nullptr;
  host::FilterError err;
  const host::Status s = host::filterCompile(text.c_str(), Lookup, nullptr, &f, &err);
  EXPECT_EQ(s, 0) << text << " at " << err.position << ": " << err.detail;
  std::set<std::string> out;
  if (s != 0) return out;
  for (const Account& a : kAccounts) {
    Image im;
    Fill(im.id, sizeof im.id, a.id);
    Fill(im.group, sizeof im.group, a.group);
    Fill(im.sort, sizeof im.sort, a.sort);
    im.category = a.category;
    Fill(im.seg1, sizeof im.seg1, a.seg1);
    const host::Status e = host::filterEvaluate(f, GetValue, &im);
    EXPECT_TRUE(e == 0 || e == host::FILTER_NO_MATCH) << e;
    if (e == 0) out.insert(a.id);
  }
  host::filterFree(f);
  return out;
}

TEST(AccountFilter, BuiltTextsSelectExactlyTheIntendedAccounts) {
  // Traces: categories 80..110 take 2000 and the four ODD accounts, and the OR with group CASH
  // adds 1000 and 1999. The segment range From "1000" To "1" takes seg1 values "1000" and "1999"
  // (twice) through LIKE "1%". It leaves out "1%", because '%' sorts below '0' and so "1%" is less
  // than "1000".
  const struct {
    const char* what;
    RowSelection row;
    std::set<std::string> want;
  } cases[] = {
      {"range 1000..1999 takes 1999-100 through the LIKE form",
       SelectionRow({Sel(1, 0, "1000", "1999")}),
       {"1000", "1999", "1999-100"}},
      {"a quote cannot end the constant and add conditions",
       SelectionRow({Sel(1, 1, "10\" OR ACCTID != \"")}),
       {"10\" OR ACCTID != \""}},
      {"a % in a starts-with value is a literal", SelectionRow({Sel(1, 2, "1%")}), {"1%", "1% 2"}},
      {"a blank inside a value stays inside it", SelectionRow({Sel(1, 1, "1% 2")}), {"1% 2"}},
      {"an underscore in a starts-with value is a literal",
       SelectionRow({Sel(1, 2, "1_")}),
       {"1_X"}},
      {"an underscore in a range To is a literal", SelectionRow({Sel(1, 0, "1_", "1_")}), {"1_X"}},
      {"category range and group OR",
       SelectionRow({Sel(4, 0, "", "", 80, 110), Sel(2, 1, "CASH")}, 1),
       {"1000", "1999", "2000", "10\" OR ACCTID != \"", "1%", "1% 2", "1_X"}},
      {"segment LIKE range (length 4)",
       SelectionRow({Sel(5, 0, "1000", "1")}),
       {"1000", "1999", "1999-100"}},
      {"criteria ANDed with a selection",
       SelectionRow({Sel(4, 1, "", "", 10)}, 0, "ACCTID != \"1000\""),
       {"1999"}},
      {"criteria ORed with a selection",
       SelectionRow({Sel(4, 1, "", "", 140)}, 0, "ACCTGRPSCD = \"S3\"", 1),
       {"2000", "4000"}},
      {"nothing selected: the empty filter takes every account",
       SelectionRow({}),
       {"1000", "1999", "1999-100", "2000", "10\" OR ACCTID != \"", "1%", "1% 2", "1_X", "4000"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    ASSERT_TRUE(rowdBuildFilter(c.row, &text));
    // The second trace shows the built text, so a failing case shows both the intent and the
    // filter.
    SCOPED_TRACE(text);
    EXPECT_EQ(Selected(text), c.want);
  }
}

// Values made of the characters that matter to the filter language: for
// every value and every account, equality and starts-with select exactly
// what comparing the texts themselves selects.
TEST(AccountFilter, SpecialCharactersNeverChangeTheSelection) {
  // Quote, wildcards, backslash, blank and parentheses, plus two ordinary characters to compare
  // against.
  const char alphabet[] = {'"', '%', '_', '\\', ' ', '1', 'A', '(', ')'};
  // A fixed seed, so every run draws the same 200 value/account pairs; next() returns 15 bits of a
  // linear congruential generator.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) & 0x7fff;
  };
  auto word = [&] {
    std::string w;
    // Words are 1 to 5 characters long.
    const int len = 1 + static_cast<int>(next() % 5);
    for (int i = 0; i < len; ++i) w += alphabet[next() % sizeof alphabet];
    return w;
  };
  for (int round = 0; round < 200; ++round) {
    const std::string value = word(), account = word();
    // Only ACCTID carries the account; the other fields stay blank and no condition here reads
    // them.
    Image im;
    Fill(im.id, sizeof im.id, account);
    Fill(im.group, sizeof im.group, "");
    Fill(im.sort, sizeof im.sort, "");
    im.category = 0;
    Fill(im.seg1, sizeof im.seg1, "");
    // The expectation compares texts with trailing blanks removed on both sides: the builder
    // ignores a value's trailing blanks, and the stored ID is blank-padded.
    auto trim = [](std::string s) {
      while (!s.empty() && s.back() == ' ') s.pop_back();
      return s;
    };
    const std::string v = trim(value), a = trim(account);
    for (int16_t type : {kSelEqual, kSelStartsWith, kSelNotEqual}) {
      std::string text;
      ASSERT_TRUE(rowdBuildFilter(SelectionRow({Sel(1, type, value)}), &text));
      SCOPED_TRACE("value [" + value + "] account [" + account + "] filter " + text);
      host::Filter* f = nullptr;
      // Compilation must succeed for every random value; a quote or parenthesis inside a value
      // must not break the text.
      ASSERT_EQ(host::filterCompile(text.c_str(), Lookup, nullptr, &f, nullptr), 0);
      const bool got = host::filterEvaluate(f, GetValue, &im) == 0;
      host::filterFree(f);
      bool want = false;
      if (type == kSelEqual) want = a == v;
      if (type == kSelNotEqual) want = a != v;
      // If the value is all blanks, v is empty and compare(0, 0, "") is 0, so starts-with expects
      // every account to match.
      if (type == kSelStartsWith) want = a.compare(0, v.size(), v) == 0;
      EXPECT_EQ(got, want);
    }
  }
}

}  // namespace
}  // namespace qxrowd
