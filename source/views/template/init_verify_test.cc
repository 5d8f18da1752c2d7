// Record initialisation, verification and the lookup check through the
// field test view QX9961 and its lookup view QX9962.
#include "init_verify.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "field_testing.h"
#include "host/decimal.h"
#include "messages.h"
#include "testing.h"

namespace tmpl::testing {
namespace {

class InitVerifyTest : public FieldViewTest {
 protected:
  // The record's defaults, as a get shows them.
  void ExpectDefaults(ViewInstance* v) {
    EXPECT_EQ(GetText(v, qxtfld::kCode, 8), std::string(8, ' '));
    EXPECT_EQ(GetText(v, qxtfld::kName, 20), std::string(20, ' '));
    EXPECT_EQ(GetValue<int16_t>(v, qxtfld::kKind), 1);    // the list's first value
    EXPECT_EQ(GetText(v, qxtfld::kGrade, 1), "A");        // its low byte in a 1-char text
    EXPECT_EQ(GetValue<int16_t>(v, qxtfld::kStatus), 1);  // the view's init hook
    unsigned char amount[10];
    ASSERT_EQ(Get(v, qxtfld::kAmount, amount, 10), 0);
    EXPECT_EQ(host::decSign(amount, 10), 0);
    for (int32_t f = 1; f <= qxtfld::kFieldCount; ++f)
      EXPECT_EQ(v->attribs[f] & kAttrChanged, 0u) << f;
    EXPECT_EQ(v->recordChanged, 0);
    EXPECT_EQ(v->verified, 0);
  }

  // Fills a record that passes every check.
  void FillValid(ViewInstance* v) {
    ASSERT_EQ(PutText(v, qxtfld::kCode, "C1"), 0);
    ASSERT_EQ(PutText(v, qxtfld::kName, "Valid"), 0);
    ASSERT_EQ(PutText(v, qxtfld::kLink, "GRP1"), 0);
  }

  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (const auto& m : Messages()) out.push_back(m.text);
    ClearMessages();
    return out;
  }
};

TEST_F(InitVerifyTest, OpenAndEveryInitialisingOperationGiveTheDefaults) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  ExpectDefaults(v);
  const struct {
    int32_t op;
    int32_t lField;
  } ops[] = {
      {host::OP_INIT, 0},
      {host::OP_RECORD_CLEAR, 0},
      {host::OP_RECORD_GENERATE, 0},
      {host::OP_RECORD_GENERATE, 1},
      {host::OP_RECORD_GENERATE, 2},
      {host::OP_RECORD_GENERATE, 3},
  };
  for (const auto& o : ops) {
    SCOPED_TRACE(std::to_string(o.op) + "/" + std::to_string(o.lField));
    ASSERT_EQ(PutText(v, qxtfld::kCode, "X9"), 0);
    ASSERT_EQ(PutText(v, qxtfld::kName, "Changed"), 0);
    ASSERT_EQ(PutValue<int16_t>(v, qxtfld::kKind, 3), 0);
    ASSERT_EQ(PutValue<int16_t>(v, qxtfld::kStatus, 0), 0);
    v->verified = 1;
    ASSERT_EQ(Op(v, o.op, o.lField), 0);
    ExpectDefaults(v);
  }
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Close(v), 0);
}

// Of the open's two initialisations exactly one runs: the early one, or
// the late one in a view built to initialise after its open hook.
TEST_F(InitVerifyTest, OpenInitialisesOnceEarlyOrLateByTheViewsBuild) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const ViewDescriptor* own = v->desc;
  ViewDescriptor late = *own;
  late.flags |= kViewLateInit;
  for (const ViewDescriptor* d : {own, static_cast<const ViewDescriptor*>(&late)}) {
    SCOPED_TRACE(d == own ? "early" : "late");
    v->desc = d;
    // The instance is driven directly here: rotoEntry accepts it only with
    // its own definition.
    unsigned char* name = FieldData(v, qxtfld::kName, v->images);
    for (int32_t flags : {kInitOpen, kInitOpenLate}) {
      std::memcpy(name, "Kept?", 5);
      ASSERT_EQ(InitBodyGen(v, flags), 0);
      const bool runs = (flags == kInitOpen) == (d == own);
      EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 5), runs ? "     " : "Kept?") << flags;
    }
  }
  v->desc = own;
  EXPECT_EQ(Close(v), 0);
}

TEST_F(InitVerifyTest, VerifyReportsEveryFailingFieldAndAnswers1024) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  const std::string name = host::textGet(host::kAppQX, qxtfld::kTextBase + 1);
  auto label = [](int32_t field) {
    return host::textGet(host::kAppQX, qxtfld::kTextBase + 2 + field);
  };
  unsigned char badDate[5];
  ASSERT_EQ(host::decFromText(badDate, 5, 0, "20240230"), 0);

  struct Case {
    const char* what;
    int32_t field;
    std::string value;  // put without checks
    host::Status status;
    std::vector<std::string> texts;
  };
  const std::vector<Case> cases = {
      {"valid", 0, "", 0, {}},
      {"list",
       qxtfld::kKind,
       std::string("\x07\x00", 2),
       host::VIEW_VERIFY_FAILED,
       {Formatted(kMsgNotInListValues,
                  {name, label(qxtfld::kKind), "KIND takes 1 Asset, 2 Liability, 3 Equity"})}},
      {"mask",
       qxtfld::kCode,
       "a b",
       host::VIEW_VERIFY_FAILED,
       {Formatted(kMsgBadMask, {name, label(qxtfld::kCode)})}},
      {"date",
       qxtfld::kStartDate,
       std::string(reinterpret_cast<char*>(badDate), 5),
       host::VIEW_VERIFY_FAILED,
       {Formatted(kMsgBadDate, {name, label(qxtfld::kStartDate)})}},
      {"callback",
       qxtfld::kRef,
       "XRAY",
       host::VIEW_VERIFY_FAILED,
       {"Invalid Input. Reference cannot start with X."}},
      {"blank lookup",
       qxtfld::kLink,
       "",
       host::VIEW_VERIFY_FAILED,
       {"Invalid input. Link Group cannot be blank."}},
      {"missing lookup",
       qxtfld::kLink,
       "NOPE",
       host::VIEW_VERIFY_FAILED,
       {"Invalid input. Link Group NOPE does not exist."}},
      {"inactive lookup",
       qxtfld::kLink,
       " OLD",
       host::VIEW_VERIFY_FAILED,
       {"Invalid input. Link Group OLD is inactive."}},
      // The view's verify hook answers an error: that error is the answer.
      {"verify hook",
       qxtfld::kName,
       "!bad",
       host::VIEW_CHECK_FAILED,
       {"Invalid Input. Name cannot start with !."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Op(v, host::OP_INIT), 0);
    FillValid(v);
    if (c.field != 0) {
      ASSERT_EQ(PutText(v, c.field, c.value), 0);
    }
    ClearMessages();
    EXPECT_EQ(Op(v, host::OP_VERIFY), c.status);
    EXPECT_EQ(Texts(), c.texts);
    EXPECT_EQ(v->verified, c.status == 0 ? 1 : 0);
    EXPECT_EQ(v->call.verifying, 0);
  }

  // Two failing fields: both are reported.
  ASSERT_EQ(Op(v, host::OP_INIT), 0);
  FillValid(v);
  ASSERT_EQ(PutText(v, qxtfld::kGrade, "Q"), 0);
  ASSERT_EQ(PutText(v, qxtfld::kRef, "XX"), 0);
  ClearMessages();
  EXPECT_EQ(Op(v, host::OP_VERIFY), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(Texts().size(), 2u);
  EXPECT_EQ(Close(v), 0);
}

TEST_F(InitVerifyTest, AVerifiedRecordIsNotCheckedAgainUntilAPutChangesIt) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  FillValid(v);
  ASSERT_EQ(Op(v, host::OP_VERIFY), 0);
  EXPECT_EQ(v->verified, 1);
  // The lookup record goes away: a verified record is not checked again...
  LookupTable().erase("GRP1  ");
  EXPECT_EQ(Op(v, host::OP_VERIFY), 0);
  EXPECT_TRUE(Messages().empty());
  // ...until a put changes a value.
  ASSERT_EQ(PutText(v, qxtfld::kName, "Other"), 0);
  EXPECT_EQ(v->verified, 0);
  EXPECT_EQ(Op(v, host::OP_VERIFY), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Invalid input. Link Group GRP1 does not exist."}));
  EXPECT_EQ(Close(v), 0);
}

// An update checks only the fields changed since the record was read, and
// always asks the view's verify hook.
TEST_F(InitVerifyTest, UpdateChecksChangedFieldsOnlyAndAlwaysTheVerifyHook) {
  // Stored without validation: a name the verify hook refuses.
  ViewInstance* w = Open(0x100);
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(PutText(w, qxtfld::kCode, "BAD"), 0);
  ASSERT_EQ(PutText(w, qxtfld::kName, "!stored"), 0);
  ASSERT_EQ(Op(w, host::OP_INSERT), 0);
  ASSERT_EQ(Close(w), 0);

  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  FillValid(v);
  ASSERT_EQ(Op(v, host::OP_INSERT), 0);
  // The lookup record goes away; LINK is not changed, so an update that
  // changes NAME does not look it up again.
  LookupTable().erase("GRP1  ");
  ASSERT_EQ(PutText(v, qxtfld::kCode, "C1"), 0);
  ASSERT_EQ(Op(v, host::OP_READ), 0);
  ASSERT_EQ(PutText(v, qxtfld::kName, "Renamed"), 0);
  ClearMessages();
  EXPECT_EQ(Op(v, host::OP_UPDATE), 0);
  EXPECT_TRUE(Messages().empty());
  // With every field checked the missing lookup record is found out.
  ASSERT_EQ(PutText(v, qxtfld::kName, "Again"), 0);
  EXPECT_EQ(Op(v, host::OP_VERIFY), host::VIEW_VERIFY_FAILED);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Invalid input. Link Group GRP1 does not exist."}));

  // No field changed, yet the verify hook refuses the stored name.
  ASSERT_EQ(PutText(v, qxtfld::kCode, "BAD"), 0);
  ASSERT_EQ(Op(v, host::OP_READ), 0);
  EXPECT_EQ(Op(v, host::OP_UPDATE), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Invalid Input. Name cannot start with !."}));
  EXPECT_EQ(Close(v), 0);
}

TEST_F(InitVerifyTest, LookupOnAPutWithChecksAndWithoutValidation) {
  ViewInstance* v = Open();
  ASSERT_NE(v, nullptr);
  EXPECT_EQ(PutText(v, qxtfld::kLink, "grp9", true), host::VIEW_CHECK_FAILED);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Invalid input. Link Group grp9 does not exist."}));
  EXPECT_EQ(GetText(v, qxtfld::kLink, 6), std::string(6, ' '));
  EXPECT_EQ(PutText(v, qxtfld::kLink, "GRP1", true), 0);
  EXPECT_EQ(GetText(v, qxtfld::kLink, 6), "GRP1  ");
  EXPECT_EQ(Close(v), 0);
  EXPECT_EQ(LookupOpen(), 0);
  EXPECT_EQ(host::memLiveCount(), baseline_) << "the lookup composite is released at close";

  // An instance that does not validate passes a record with failing fields.
  v = Open(0x100);
  ASSERT_NE(v, nullptr);
  ASSERT_EQ(PutText(v, qxtfld::kKind, std::string("\x07\x00", 2)), 0);
  EXPECT_EQ(Op(v, host::OP_VERIFY), 0);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(Close(v), 0);
}

}  // namespace
}  // namespace tmpl::testing
