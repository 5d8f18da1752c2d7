// Message arguments, the operation texts and the database and filter
// status reporters.
#include "messages.h"

#include <cstring>
#include <string>

#include "open.h"
#include "testing.h"
#include "tests/plugins/qxtest/qxtest_view.h"

namespace tmpl::testing {
namespace {

// Each test here gets `session_` from the `TemplateTest` fixture and reads posted messages through
// `Messages()`.
class MessagesTest : public TemplateTest {};

TEST_F(MessagesTest, FetchTextTurnsArgumentsIntoText) {
  char buf[64];
  // The expectations below compare against this host text, so an empty text would let the number
  // case pass without proving anything.
  ASSERT_FALSE(host::textGet(host::kAppQX, 4001).empty());
  EXPECT_STREQ(FetchText(session_, TextArg::Number(4001), buf, sizeof buf, true),
               host::textGet(host::kAppQX, 4001).c_str());
  EXPECT_STREQ(FetchText(session_, TextArg::Text("  padded  "), buf, sizeof buf, false),
               "  padded  ");
  // With the last argument true, leading and trailing blanks are trimmed; with false, the text is
  // copied as it is.
  EXPECT_STREQ(FetchText(session_, TextArg::Text("  padded  "), buf, sizeof buf, true), "padded");
  // A text already in the buffer is trimmed in place.
  std::strcpy(buf, "  here ");
  // The source and the buffer are the same storage here, so the trim has to work correctly on
  // overlapping memory.
  EXPECT_STREQ(FetchText(session_, TextArg::Text(buf), buf, sizeof buf, true), "here");

  // Cut to the buffer, always terminated.
  char small[5];
  // The copy is cut at size minus one and always ends with a terminator: five bytes hold "abcd"
  // and the null.
  EXPECT_STREQ(FetchText(session_, TextArg::Text("abcdefgh"), small, sizeof small, false), "abcd");
  EXPECT_STREQ(FetchText(session_, TextArg::Number(4001), small, sizeof small, false),
               host::textGet(host::kAppQX, 4001).substr(0, 4).c_str());

  // Absent argument or no room: nothing written, no text.
  std::memset(small, '#', sizeof small);
  // When there is no argument, the call returns nullptr rather than an empty string.
  EXPECT_EQ(FetchText(session_, TextArg::None(), small, sizeof small, true), nullptr);
  EXPECT_EQ(FetchText(session_, TextArg::Text("x"), small, 0, true), nullptr);
  // The '#' fill proves that neither the absent-argument call nor the zero-size call wrote a byte.
  EXPECT_EQ(small[0], '#');
  // Unlike `FetchText`, `FetchTextInto` always returns the buffer it was given, leaving an empty
  // string there for an absent argument.
  EXPECT_EQ(FetchTextInto(session_, TextArg::None(), small, sizeof small), small);
  EXPECT_STREQ(small, "");
  // There is no trim flag here: the leading blank stays, and the cut to five bytes drops the rest.
  EXPECT_STREQ(FetchTextInto(session_, TextArg::Text(" kept "), small, sizeof small), " kep");
}

TEST(OpText, NamesOperations) {
  const struct {
    int32_t op, text;
  } cases[] = {{0, 32720},
               {14, 32734},
               {15, 32735},
               {19, 32739},
               {33, 32753},
               {35, 32755},
               {host::OP_FIELD_EXISTS, 32774},
               {36, 32719},
               {-1, 32719},
               {host::OP_INSTANCE_OPEN, 32719}};
  // For operations 0 to 35 the text is 32720 plus the operation, for example 14 gives 32734.
  // `OP_FIELD_EXISTS` has its own text, and 36, -1 and `OP_INSTANCE_OPEN` all fall to 32719.
  for (const auto& c : cases) EXPECT_EQ(OpText(c.op), c.text) << c.op;
}

TEST_F(MessagesTest, DatabaseErrorsAreReportedOnce) {
  // These statuses come back unchanged and post nothing, so `Messages()` stays empty.
  for (host::Status silent : {0, 10, -1, -20, 32766}) {
    EXPECT_EQ(dbError(qxtest::kView, 1, session_, silent), silent);
  }
  EXPECT_TRUE(Messages().empty());

  EXPECT_EQ(dbError(qxtest::kView, 1, session_, host::DB_NOT_FOUND), host::DB_NOT_FOUND);
  auto msgs = Messages();
  ASSERT_EQ(msgs.size(), 1u);
  EXPECT_EQ(msgs[0].severity, 3);
  // The one message carries severity 3 and contains the view's name text, which is text 9991.
  EXPECT_NE(msgs[0].text.find(host::textGet(host::kAppQX, 9991)), std::string::npos)
      << msgs[0].text;
}

TEST_F(MessagesTest, FilterErrorsSkipOnlyTheFilterMarker) {
  void* out = nullptr;
  ASSERT_EQ(OpenBody(qxtest::kView, 0, session_, 1, 0, nullptr, 0, &out), 0);
  auto* v = static_cast<ViewInstance*>(out);
  // 32764 is silent here, but 32766 in the next call is not. `dbError` handles these two values
  // the other way round.
  for (host::Status silent : {0, 10, -20, 32764}) EXPECT_EQ(filterErrorV(v, 131, silent), silent);
  EXPECT_TRUE(Messages().empty());

  // 32766 is no filter marker: it is reported like any filter error.
  EXPECT_EQ(filterErrorV(v, 131, host::VIEW_SKIP), host::VIEW_SKIP);
  EXPECT_EQ(filterErrorV(v, 137, host::FILTER_NO_FIELD), host::FILTER_NO_FIELD);
  auto msgs = Messages();
  ASSERT_EQ(msgs.size(), 2u);
  EXPECT_NE(msgs[1].text.find("Field not found"), std::string::npos) << msgs[1].text;
  // The field number passed in, 137, appears in the message text next to the field-not-found text.
  EXPECT_NE(msgs[1].text.find("137"), std::string::npos) << msgs[1].text;
  EXPECT_EQ(genClose(v), 0);
}

TEST_F(MessagesTest, PostersNameTheViewAndTheirArgument) {
  void* out = nullptr;
  ASSERT_EQ(OpenBody(qxtest::kView, 0, session_, 1, 0, nullptr, 0, &out), 0);
  auto* v = static_cast<ViewInstance*>(out);
  const std::string view = host::textGet(host::kAppQX, 9991);
  ErrorKeyIndex(v, 3);
  ErrorFieldIndex(v, 123456789);
  // `ErrorRights` takes a text number, not a text. The message shows the host text that `OpText`
  // picked.
  ErrorRights(v, OpText(host::OP_INSERT));
  ErrorCannotLoad(v, "GL0110");
  ErrorComposition(v, TextArg::Number(kTextCompose), TextArg::Text("QX0121"));
  auto msgs = Messages();
  ASSERT_EQ(msgs.size(), 5u);
  EXPECT_EQ(msgs[0].text, Formatted(kMsgKeyIndex, {view, "3"}));
  EXPECT_EQ(msgs[1].text, Formatted(kMsgFieldIndex, {view, "123456789"}));
  EXPECT_EQ(msgs[2].text, Formatted(kMsgRights, {view, host::textGet(host::kAppQX, 32735)}));
  EXPECT_EQ(msgs[3].text, Formatted(kMsgCannotLoad, {view, "GL0110"}));
  EXPECT_EQ(msgs[4].text,
            Formatted(kMsgComposition, {view, host::textGet(host::kAppQX, 32723), "QX0121"}));
  // Each poster uses severity 3, and each message names the view first.
  for (const auto& m : msgs) EXPECT_EQ(m.severity, 3);
  EXPECT_EQ(genClose(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
