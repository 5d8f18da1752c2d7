/*
 * Tests the byte and fixed-field helpers and the text service. The helper tests fill each buffer
 * with '#' before the call and then check that every byte from the given size onward is still '#';
 * that is how they show nothing is written past the size. The TextFile fixture points
 * KLV_RESOURCES at a temporary folder for each test and writes qx.txt there. textReload then makes
 * the service read that file. TearDown points back at the source tree's resources and reloads, so
 * later tests see the shipped texts. The last test checks that the shipped QX file parses with no
 * traced fault and holds the texts that the numbers below ask for.
 */
#include "host/text.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/trace.h"

namespace {

namespace fs = std::filesystem;

// --- bytes and helpers ------------------------------------------------------

TEST(TextCopyBounded, CutsTerminatesAndNeverWritesPastSize) {
  struct Case {
    const char* src;
    size_t size;
    const char* expect;  // nullptr: nothing may be written
    size_t copied;
  };
  const Case cases[] = {
      {"abcdef", 0, nullptr, 0},  // size 0: buffer untouched
      {"abcdef", 1, "", 0},       // size 1: only the terminator
      {"abcdef", 4, "abc", 3},
      {"abc", 4, "abc", 3},  // exact fit
      {"", 4, "", 0},
      {nullptr, 4, "", 0},  // no source reads as an empty text
  };
  for (const Case& c : cases) {
    char buf[16];
    std::memset(buf, '#', sizeof buf);
    size_t n = host::textCopyBounded(buf, c.src, c.size);
    EXPECT_EQ(n, c.copied) << c.size;
    if (c.expect == nullptr) {
      EXPECT_EQ(buf[0], '#');
    } else {
      EXPECT_STREQ(buf, c.expect) << c.size;
    }
    // The check starts at c.size. For size 0 the whole buffer must stay '#'; for size 4, bytes 4
    // to 15 must stay '#'.
    for (size_t i = c.size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << "byte " << i;
  }
}

TEST(TextCopyBounded, SourceThatIsTheBufferIsCutInPlace) {
  char buf[8] = "abcdefg";
  // Source and buffer are the same, so strnlen(buf, 3) gives 3, the memmove is skipped, and only a
  // terminator is written at index 3.
  EXPECT_EQ(host::textCopyBounded(buf, buf, 4), 3u);
  EXPECT_STREQ(buf, "abc");
  char over[12] = "xxabcdefgh";  // overlapping: source starts inside the buffer
  // The source over+2 reads "abcdefgh". With size 6, strnlen stops at 5, memmove copies "abcde"
  // two bytes to the left across the overlap, and the terminator goes at index 5.
  EXPECT_EQ(host::textCopyBounded(over, over + 2, 6), 5u);
  EXPECT_STREQ(over, "abcde");
}

// A text too long for its block keeps both ends: the middle gives way.
TEST(TextCopyKeepingEnds, ACutTextKeepsItsBeginningAndItsEnd) {
  const std::string path = "/a/long/folder/" + std::string(40, 'f') + "/SAMINC.db";
  const std::string message = "commit: disk I/O error (" + path + " is full)";
  struct Case {
    std::string src;
    size_t size;
    std::string expect;
  };
  // "sixteen chars ok" is 16 long and so does not fit in 16. room = 16-1-3 = 12, head = 6, tail
  // starts at 16-6 = 10, which gives "sixtee...ars ok". For the message with size 41: room = 37,
  // so the first 18 characters and the last 19 are kept. "abcdefghij" with size 6 leaves 5 < 6
  // bytes, too few for two ends and a join, so it is only cut.
  const Case cases[] = {
      {"short", 16, "short"},
      {"exactly 15 char", 16, "exactly 15 char"},   // fits with its terminator
      {"sixteen chars ok", 16, "sixtee...ars ok"},  // one over: 6 + ... + 6
      {"abcdefghij", 6, "abcde"},                   // too small to join: cut
      {message, 41, "commit: disk I/O e.../SAMINC.db is full)"},
      // A two-byte character at the head's cut or at the tail's start is
      // left out whole: the result never holds a broken character.
      {"abcd\xC3\xA9"
       "fghijklmnop",
       14, "abcd...lmnop"},
      {"123456789\xC3\xA9xyz", 12, "1234...xyz"},
  };
  for (const Case& c : cases) {
    char buf[64];
    std::memset(buf, '#', sizeof buf);
    // First two-byte case (17 bytes, size 14): room 10 puts the head cut at byte 5, which is the
    // second byte of the character, so the head moves back to 4. Second case (14 bytes, size 12):
    // the tail would start at byte 10, a continuation byte, so it moves on to 11 and keeps "xyz".
    const size_t n = host::textCopyKeepingEnds(buf, c.src, c.size);
    EXPECT_EQ(std::string(buf), c.expect) << c.src;
    EXPECT_EQ(n, c.expect.size());
    // Moving a cut only ever shortens the result, so the terminator always fits inside size.
    EXPECT_LT(n, c.size);
    for (size_t i = c.size; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << "byte " << i;
  }
}

// Leading blanks are dropped by moving the rest of the text, terminator included, to byte 0.
// Trailing blanks are overwritten with NULs in place. Only ' ' counts as a blank here.
TEST(TextTrim, LeadingMovesTextLeftTrailingWritesNuls) {
  struct Case {
    const char* in;
    const char* leading;
    const char* trailing;
  };
  const Case cases[] = {
      {"   ab c  ", "ab c  ", "   ab c"},
      {"ab", "ab", "ab"},
      {"     ", "", ""},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    char a[32];
    std::strcpy(a, c.in);
    EXPECT_EQ(host::textTrimLeading(a), a);  // same buffer, text starts at byte 0
    EXPECT_STREQ(a, c.leading) << '"' << c.in << '"';
    char b[32];
    std::strcpy(b, c.in);
    EXPECT_EQ(host::textTrimTrailing(b), b);
    EXPECT_STREQ(b, c.trailing) << '"' << c.in << '"';
  }
  // A null text is handed back unchanged and never read.
  EXPECT_EQ(host::textTrimLeading(nullptr), nullptr);
  EXPECT_EQ(host::textTrimTrailing(nullptr), nullptr);
}

// A field is padded with blanks and has no terminator, so it is read back with an explicit length
// of 6.
TEST(TextField, PadsCutsAndReadsBack) {
  char f[6];
  host::textToField(f, sizeof f, "AB");
  EXPECT_EQ(std::string(f, 6), "AB    ");
  host::textToField(f, sizeof f, "ABCDEFGH");
  EXPECT_EQ(std::string(f, 6), "ABCDEF");
  // Only trailing blanks are dropped; the blanks inside the text stay.
  EXPECT_EQ(host::textFromField("AB  CD  ", 8), "AB  CD");
  EXPECT_EQ(host::textFromField("AB\0CDEFG", 8), "AB");  // a NUL ends the text early
  EXPECT_EQ(host::textFromField("ABCDEFGH", 3), "ABC");  // never reads past width
}

TEST(Bytes, CopyAllowsOverlapAndCompareHasSign) {
  char s[] = "abcdef";
  // The copy moves "abcd" one byte to the right over itself; memmove gives "aabcdf" as if the
  // bytes went through a temporary.
  host::bytesCopy(s + 1, s, 4);
  EXPECT_STREQ(s, "aabcdf");
  host::bytesFill(s, 'z', 2);
  EXPECT_STREQ(s, "zzbcdf");
  EXPECT_LT(host::bytesCompare("ab", "ac", 2), 0);
  EXPECT_GT(host::bytesCompare("b", "a", 1), 0);
  // A count of 0 returns before memcmp or memmove is called, so the null pointers are never used.
  EXPECT_EQ(host::bytesCompare(nullptr, nullptr, 0), 0);
  host::bytesCopy(nullptr, nullptr, 0);  // no bytes: no access
}

// --- text service over a resource file of the test's own ----------------------

class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name go into the folder's name, so parallel test processes and tests
    // never share a resource file.
    dir_ = fs::temp_directory_path() /
           ("klv_text_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // The 1 overwrites any earlier value, and installedFolder takes a non-empty setting before
    // every other place.
    setenv("KLV_RESOURCES", dir_.c_str(), 1);
  }
  void TearDown() override {
    fs::remove_all(dir_);
    // This needs KLV_SOURCE_DIR from the build; the shipped resources are looked up under it.
    setenv("KLV_RESOURCES", KLV_SOURCE_DIR "/resources", 1);
    // Clearing the table of applications makes the next lookup read the restored folder, not the
    // temporary file.
    host::textReload();
    host::traceCapture(0);
  }
  void write(const std::string& content) {
    // The stream is a temporary, so it is closed at the end of this statement and the file is
    // complete before textReload reads it.
    std::ofstream(dir_ / "qx.txt", std::ios::binary) << content;
  }
  fs::path dir_;
};

TEST_F(TextFile, LineFormatCommentsEscapesAndFaults) {
  write(
      "# comment\n"
      "   # indented comment\n"
      "\n"
      "10 = plain text  \n"
      "  11=tight\n"
      "12 = a # is text, not a comment\n"
      "13 = line one\\nline two\\ttab \\\\ back\n"
      "14 = \\s kept blanks \\s\n"
      "15 = crlf line\r\n"
      "16 =\n"
      "17 = unknown \\q escape and end \\\n"
      "no equal sign here\n"
      "0 = zero is not a text number\n"
      "x1 = not a number\n"
      "99999999999 = too large\n"
      "10 = a repeated number\n");
  // The capture must be on before the reload, because faulty lines are traced while the file is
  // parsed.
  host::traceCapture(50);
  ASSERT_EQ(host::textReload(), 0);
  struct Case {
    int32_t number;
    const char* text;
  };
  // Text 14 keeps its outer blanks because blanks are trimmed before the escapes are resolved: "\s
  // kept blanks \s" becomes "  kept blanks  ". Text 15 loses its '\r' because the trim drops any
  // isspace character. In 17, the unknown "\q" and the final lone backslash are kept as written.
  const Case cases[] = {
      {10, "plain text"},
      {11, "tight"},
      {12, "a # is text, not a comment"},
      {13, "line one\nline two\ttab \\ back"},
      {14, "  kept blanks  "},
      {15, "crlf line"},
      {16, ""},
      {17, "unknown \\q escape and end \\"},
  };
  for (const Case& c : cases) {
    char buf[64];
    EXPECT_EQ(host::textLoad(1, host::kAppQX, c.number, buf, sizeof buf), 0) << c.number;
    EXPECT_STREQ(buf, c.text) << c.number;
  }
  // The "0 =" line was refused, because n < 1, so nothing is stored under 0.
  EXPECT_EQ(host::textGet("QX", 0), "");
  // The first of a repeated number wins; every faulty line is traced.
  EXPECT_EQ(host::textGet("QX", 10), "plain text");
  int faults = 0;
  for (const std::string& l : host::traceCaptured()) {
    if (l.find("skipped") != std::string::npos) ++faults;
  }
  // The five faults are the line without '=', 0, "x1" (strtol stops at 'x', so end does not reach
  // the terminator), the number above INT32_MAX, and the repeated 10. Both the format fault and
  // the repeat fault are traced with the word "skipped".
  EXPECT_EQ(faults, 5);
}

TEST_F(TextFile, SmallBufferCutsAndTerminates) {
  write("40 = Column set headers\n");
  ASSERT_EQ(host::textReload(), 0);
  char buf[12];
  std::memset(buf, '#', sizeof buf);
  // Size 7 gives strnlen(..., 6) = 6, so "Column" is copied and the terminator goes at index 6;
  // bytes 7 to 11 stay '#'.
  EXPECT_EQ(host::textLoad(1, "QX", 40, buf, 7), 0);
  EXPECT_STREQ(buf, "Column");
  for (size_t i = 7; i < sizeof buf; ++i) EXPECT_EQ(buf[i], '#') << i;
  std::memset(buf, '#', sizeof buf);
  EXPECT_EQ(host::textLoad(1, "QX", 40, buf, 0), 0);  // size 0: nothing written
  EXPECT_EQ(buf[0], '#');
  EXPECT_EQ(host::textLoad(1, "QX", 40, nullptr, 0), 0);
  // A null buffer is accepted only with size 0; with size 5 it is refused before the application
  // is looked up.
  EXPECT_EQ(host::textLoad(1, "QX", 40, nullptr, 5), host::HOST_BAD_ARGUMENT);
}

TEST_F(TextFile, MissingTextAndMissingFile) {
  write("40 = here\n");
  ASSERT_EQ(host::textReload(), 0);
  char buf[8] = "junk";
  // buf[0] is cleared before the lookup, so a text that is not found still leaves an empty string
  // rather than "junk".
  EXPECT_EQ(host::textLoad(1, "QX", 41, buf, sizeof buf), host::DB_NOT_FOUND);
  EXPECT_STREQ(buf, "");
  std::strcpy(buf, "junk");
  // Other applications read their own files, which do not exist here.
  EXPECT_EQ(host::textLoad(1, "GL", 40, buf, sizeof buf), host::DB_NOT_FOUND);
  EXPECT_STREQ(buf, "");
  EXPECT_EQ(host::textLoad(1, nullptr, 40, buf, sizeof buf), host::DB_NOT_FOUND);
  // '.' and '/' are not alphanumeric, so validApp refuses the code before any path is built from
  // it.
  EXPECT_EQ(host::textLoad(1, "../QX", 40, buf, sizeof buf), host::DB_NOT_FOUND);

  fs::remove(dir_ / "qx.txt");
  // The reload reports the missing file. The application is marked loaded with no texts, so later
  // lookups do not retry the read until the next reload.
  EXPECT_EQ(host::textReload(), host::HOST_IO_ERROR);
  EXPECT_EQ(host::textLoad(1, "QX", 40, buf, sizeof buf), host::DB_NOT_FOUND);
  EXPECT_EQ(host::textGet("QX", 40), "");
}

// --- the shipped resource file -----------------------------------------------------

int slotCount(const std::string& s) {
  // The count covers "%s" only. Any character after a '%' is skipped, so "%%s" counts none; "%s:
  // %%s" counts 1.
  int n = 0;
  for (size_t i = 0; i + 1 < s.size(); ++i) {
    if (s[i] == '%' && s[i + 1] == 's') ++n;
    if (s[i] == '%') ++i;
  }
  return n;
}

TEST(QxTexts, ShippedFileParsesCleanlyAndHoldsEveryNeededText) {
  setenv("KLV_RESOURCES", KLV_SOURCE_DIR "/resources", 1);
  host::traceCapture(100);
  ASSERT_EQ(host::textReload(), 0);
  // Any captured line is a failure: a faulty line in the shipped file is traced during the reload.
  for (const std::string& l : host::traceCaptured()) ADD_FAILURE() << l;
  host::traceCapture(0);

  // Template messages: each takes the view name and the listed number of
  // further arguments, so its slot count must match exactly.
  const std::pair<int32_t, int> messages[] = {
      {32700, 2}, {32701, 2}, {32702, 2}, {32703, 2}, {32704, 2}, {32705, 2},
      {32706, 2}, {32707, 2}, {32708, 2}, {32709, 2}, {32710, 2}, {32711, 1},
      {32712, 1}, {32714, 3}, {32715, 3}, {32716, 2}, {32717, 2}, {32718, 2}};
  for (auto [number, slots] : messages) {
    std::string t = host::textGet("QX", number);
    EXPECT_EQ(slotCount(t), slots) << number << ": " << t;
    // rfind from position 0 returns 0 only when the text begins with "%s".
    EXPECT_EQ(t.rfind("%s", 0), 0u) << number << " must start with the view name";
  }
  // Operation texts 32720+op for 0..35, the one below and the extra ones.
  for (int32_t n = 32719; n <= 32755; ++n) {
    std::string t = host::textGet("QX", n);
    EXPECT_FALSE(t.empty()) << n;
    EXPECT_EQ(t.find('%'), std::string::npos) << n;
  }
  for (int32_t n : {32774, 22669, 22670, 22719}) EXPECT_FALSE(host::textGet("QX", n).empty()) << n;
  // View bases: description and name.
  for (int32_t base : {2000, 3000, 4000, 6000, 7000, 9000, 9990}) {
    EXPECT_FALSE(host::textGet("QX", base).empty()) << base;
    EXPECT_FALSE(host::textGet("QX", base + 1).empty()) << base + 1;
  }
  const std::pair<int32_t, const char*> fixed[] = {{32734, "Read"},
                                                   {32735, "Insert"},
                                                   {32736, "Update"},
                                                   {32737, "Delete"},
                                                   {32739, "Fetch"},
                                                   {32753, "Fetch with lock"},
                                                   {32774, "Field exists"},
                                                   {32719, "an operation"},
                                                   {22669, "Filter fetch"},
                                                   {22670, "Delete all and filter delete"},
                                                   {22719, "Subscribe to notifications"},
                                                   {9990, "Test view"},
                                                   {9991, "QX9990"}};
  for (auto [n, text] : fixed) EXPECT_EQ(host::textGet("QX", n), text) << n;
}

}  // namespace
