#include "host/message.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "host/text.h"

namespace {

namespace fs = std::filesystem;

// Every test gets a session and a resource file of its own formats.
class MessageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("klv_msg_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "qx.txt") << "1 = A%sB%sC%sD\n"
                                      "2 = only %s.\n"
                                      "3 = 100%% of %s, %d kept, end %\n"
                                      "4 = [%s]\n"
                                      "5 = no slots\n"
                                      "6 = %s %s %s %s %s\n";
    setenv("KLV_RESOURCES", dir_.c_str(), 1);
    ASSERT_EQ(host::textReload(), 0);
    s_ = host::sessionOpen("ADMIN", "SAMLTD");
    ASSERT_NE(s_, 0u);
  }
  void TearDown() override {
    host::sessionClose(s_);
    fs::remove_all(dir_);
    setenv("KLV_RESOURCES", KLV_SOURCE_DIR "/resources", 1);
    host::textReload();
  }
  std::string last() {
    host::Message m{};
    EXPECT_TRUE(host::msgRead(s_, host::msgCount(s_) - 1, &m));
    return m.text;
  }
  fs::path dir_;
  host::SessionId s_ = 0;
};

TEST_F(MessageTest, SlotsTakeArgumentsInOrderAbsentOnesGiveNothing) {
  struct Case {
    int32_t number;
    const char *a1, *a2, *a3;
    const char* expect;
  };
  const Case cases[] = {
      {1, "x", "y", "z", "AxByCzD"},
      {1, "x", nullptr, "z", "AxBCzD"},
      {1, nullptr, nullptr, nullptr, "ABCD"},
      {2, "x", "y", "z", "only x."},  // extra arguments are not used
      {3, "x", nullptr, nullptr, "100% of x, %d kept, end %"},
      {5, "x", nullptr, nullptr, "no slots"},
      {6, "a", "b", "c", "a b c  "},  // slots beyond three take nothing
  };
  for (const Case& c : cases) {
    ASSERT_EQ(host::msgPost(s_, "QX", c.number, 3, c.a1, c.a2, c.a3), 0);
    host::Message m{};
    ASSERT_TRUE(host::msgRead(s_, host::msgCount(s_) - 1, &m));
    EXPECT_EQ(m.text, c.expect) << c.number;
    EXPECT_EQ(m.number, c.number);
    EXPECT_EQ(m.severity, 3);
  }
}

TEST_F(MessageTest, LongArgumentsAreCutNeverOverrun) {
  // An argument buffer without a terminator is read no further than the
  // argument limit (AddressSanitizer guards the end of this block).
  std::unique_ptr<char[]> raw(new char[host::kMessageArgMax]);
  std::memset(raw.get(), 'r', host::kMessageArgMax);
  ASSERT_EQ(host::msgPost(s_, "QX", 4, 3, raw.get()), 0);
  EXPECT_EQ(last(), "[" + std::string(host::kMessageArgMax, 'r') + "]");

  // Three maximal arguments make a text longer than the text limit.
  std::string big(5000, 'b');
  ASSERT_EQ(host::msgPost(s_, "QX", 1, 3, big.c_str(), big.c_str(), big.c_str()), 0);
  std::string t = last();
  EXPECT_EQ(t.size(), host::kMessageTextMax);
  EXPECT_EQ(t.substr(0, 1 + host::kMessageArgMax + 1),
            "A" + std::string(host::kMessageArgMax, 'b') + "B");

  ASSERT_EQ(host::msgPostText(s_, 2, std::string(10000, 't')), 0);
  EXPECT_EQ(last().size(), host::kMessageTextMax);
}

TEST_F(MessageTest, UnknownNumberNamesItselfAndKeepsArguments) {
  ASSERT_EQ(host::msgPost(s_, "QX", 31999, 2, "a", nullptr, "c"), 0);
  EXPECT_EQ(last(), "Message QX 31999: a, c");
  ASSERT_EQ(host::msgPost(s_, "QX", 31998, 2), 0);
  EXPECT_EQ(last(), "Message QX 31998");
}

TEST_F(MessageTest, SeverityIsClampedAndStackReadsInOrder) {
  host::msgPostText(s_, 0, "low");
  host::msgPostText(s_, 2, "mid");
  host::msgPostText(s_, 9, "high");
  std::vector<host::Message> all = host::msgAll(s_);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].text, "low");
  EXPECT_EQ(all[0].severity, 1);
  EXPECT_EQ(all[1].severity, 2);
  EXPECT_EQ(all[2].severity, 3);
  EXPECT_EQ(all[2].number, 0);
  host::Message m{};
  EXPECT_FALSE(host::msgRead(s_, 3, &m));
  EXPECT_FALSE(host::msgRead(s_, -1, &m));
  EXPECT_FALSE(host::msgRead(s_, 0, nullptr));
  host::msgClear(s_);
  EXPECT_EQ(host::msgCount(s_), 0);
  EXPECT_TRUE(host::msgAll(s_).empty());
}

TEST_F(MessageTest, UnknownOrClosedSessionPostsNothing) {
  host::SessionId gone = host::sessionOpen("U", "O");
  host::msgPostText(gone, 3, "lost");
  host::sessionClose(gone);
  EXPECT_EQ(host::msgCount(gone), 0);
  EXPECT_EQ(host::msgPost(gone, "QX", 1, 3, "a"), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::msgPostText(gone, 3, "x"), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::msgPostDbError(gone, "QX", "V", 0, 0, 119, nullptr), host::HOST_BAD_HANDLE);
  EXPECT_EQ(host::msgCount(gone), 0);
  EXPECT_EQ(host::msgCount(s_), 0);
}

TEST_F(MessageTest, StackKeepsTheFirstMessagesAtItsLimit) {
  for (size_t i = 0; i < host::kMessageStackMax + 5; ++i) {
    host::msgPostText(s_, 3, std::to_string(i));
  }
  EXPECT_EQ(static_cast<size_t>(host::msgCount(s_)), host::kMessageStackMax);
  host::Message m{};
  ASSERT_TRUE(host::msgRead(s_, 0, &m));
  EXPECT_EQ(m.text, "0");
}

TEST_F(MessageTest, FilterReportPutsThePhraseAtCharacter31) {
  const std::pair<host::Status, const char*> table[] = {
      {host::FILTER_BAD_CONSTANT, "Incorrect const"},
      {host::FILTER_BAD_PARENTHESES, "Invalid parenth"},
      {host::FILTER_BAD_OPERATOR, "Invalid operato"},
      {host::FILTER_UNBALANCED, "Unbalanced pare"},
      {host::FILTER_NO_FIELD, "Field not found"},
      {host::FILTER_BAD_BOOLEAN, "Invalid boolean"},
      {host::FILTER_TOO_LONG, "Too long (over "},
      {host::FILTER_TOO_DEEP, "Nested too deep"},
  };
  std::string prefix;
  for (auto [status, fifteen] : table) {
    host::msgClear(s_);
    ASSERT_EQ(host::msgPostDbError(s_, "QX", "Row Set Detail", host::kDbErrorKindFilter, 137,
                                   status, nullptr),
              0);
    ASSERT_EQ(host::msgCount(s_), 1);
    host::Message m{};
    ASSERT_TRUE(host::msgRead(s_, 0, &m));
    EXPECT_EQ(m.severity, 3);
    ASSERT_GE(m.text.size(), 46u);
    EXPECT_EQ(m.text.substr(31, 15), fifteen) << m.text;
    EXPECT_NE(m.text.find("Row Set Detail", 46), std::string::npos) << m.text;
    // The prefix is the same for every filter status.
    if (prefix.empty()) prefix = m.text.substr(0, 31);
    EXPECT_EQ(m.text.substr(0, 31), prefix);
  }
  // Any other filter status matches none of the phrases.
  host::msgClear(s_);
  host::msgPostDbError(s_, "QX", "V", host::kDbErrorKindFilter, 131, 22, nullptr);
  std::string other = last().substr(31, 15);
  for (auto [status, fifteen] : table) EXPECT_NE(other, fifteen);
}

// A filter report that says what was wrong keeps the phrase at character
// 31 and the view and operation of every filter report; what was wrong
// follows the operation and comes back whole. Reports without it, and
// other texts, have none.
TEST_F(MessageTest, FilterReportSaysWhatWasWrong) {
  const std::string why =
      "the constant \"ABCDEFGHIJKLXYZ\" does not fit field ROWSETID, which takes at most 12"
      " characters";
  ASSERT_EQ(
      host::msgPostFilterError(s_, "QX", "Row Set Header", 128, host::FILTER_BAD_CONSTANT, why), 0);
  const std::string text = last();
  EXPECT_EQ(text,
            "Filter text cannot be applied: Incorrect constant in view Row Set Header (operation"
            " 128): " +
                why + ".");
  EXPECT_EQ(text.substr(31, 15), "Incorrect const");
  EXPECT_EQ(host::msgFilterWhy(text), why);
  // Without a why: the plain report.
  ASSERT_EQ(host::msgPostFilterError(s_, "QX", "Row Set Header", 128, host::FILTER_NO_FIELD, ""),
            0);
  const std::string plain = last();
  host::msgPostDbError(s_, "QX", "Row Set Header", host::kDbErrorKindFilter, 128,
                       host::FILTER_NO_FIELD, nullptr);
  EXPECT_EQ(plain, last());
  for (const std::string& other :
       {plain, std::string(), std::string("Invalid Input. (operation 1): x."),
        std::string("Database error: status 119 (not found) in view V: engine text.")})
    EXPECT_EQ(host::msgFilterWhy(other), "") << other;
  const host::SessionId gone = host::sessionOpen("ADMIN", "SAMLTD");
  host::sessionClose(gone);
  EXPECT_EQ(host::msgPostFilterError(gone, "QX", "V", 128, host::FILTER_BAD_CONSTANT, why),
            host::HOST_BAD_HANDLE);
}

TEST_F(MessageTest, DatabaseReportNamesStatusAndBlockTextWithinTheBlock) {
  host::DbErrorBlock b{};
  b.size = sizeof b;
  std::memset(b.text, 'e', sizeof b.text);  // no terminator anywhere in the block
  ASSERT_EQ(host::msgPostDbError(s_, "QX", "Column Set Header", host::kDbErrorKindDatabase, 19,
                                 host::DB_KEY_EXISTS, &b),
            0);
  host::Message m{};
  ASSERT_TRUE(host::msgRead(s_, 0, &m));
  EXPECT_EQ(m.severity, 3);
  EXPECT_NE(m.text.find("127"), std::string::npos);
  EXPECT_NE(m.text.find("Column Set Header"), std::string::npos);
  EXPECT_NE(m.text.find(std::string(300, 'e')), std::string::npos);
  EXPECT_EQ(m.text.find(std::string(301, 'e')), std::string::npos);

  std::strcpy(b.text, "UNIQUE constraint failed");
  host::msgPostDbError(s_, "QX", "V", host::kDbErrorKindDatabase, 19, host::DB_NOT_FOUND, &b);
  std::string t = last();
  EXPECT_NE(t.find("119"), std::string::npos);
  EXPECT_NE(t.find("UNIQUE constraint failed"), std::string::npos);
  host::msgPostDbError(s_, "QX", nullptr, 7, 0, host::DB_LOCKED, nullptr);
  EXPECT_NE(last().find("124"), std::string::npos);
}

TEST_F(MessageTest, MessageBoxWritesOneLineAndLogsTheMessage) {
  ::testing::internal::CaptureStderr();
  host::msgBox(s_, 2, "first line\nsecond line");
  std::string err = ::testing::internal::GetCapturedStderr();
  ASSERT_FALSE(err.empty());
  EXPECT_EQ(err.find('\n'), err.size() - 1);  // exactly one line
  EXPECT_NE(err.find("first line second line"), std::string::npos);
  host::Message m{};
  ASSERT_TRUE(host::msgRead(s_, 0, &m));
  EXPECT_EQ(m.severity, 2);
  EXPECT_EQ(m.text, "first line\nsecond line");

  ::testing::internal::CaptureStderr();
  host::msgBox(0, 3, "no session");
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("no session"), std::string::npos);
}

}  // namespace
