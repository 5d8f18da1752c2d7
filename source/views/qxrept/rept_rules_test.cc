// The rate type matrix and the delivery check counts.
#include "rept_rules.h"

#include <gtest/gtest.h>

#include "host/text.h"

namespace qxrept {
namespace {

TEST(RateTypeRule, Matrix) {
  // The host knows rate types SP and AV, and currency tables CAD/SP only.
  std::vector<std::string> asked;
  const auto rateTypes = [&](const std::string& t) {
    asked.push_back("type " + t);
    if (t == "XX") return Lookup::kFailed;
    return t == "SP" || t == "AV" ? Lookup::kFound : Lookup::kMissing;
  };
  const auto tables = [&](const std::string& c, const std::string& t) {
    asked.push_back("table " + c + "/" + t);
    return c == "CAD" && t == "SP" ? Lookup::kFound : Lookup::kMissing;
  };
  struct Case {
    const char* name;
    bool multicurrency;
    const char* report;
    const char* rateType;
    bool valid;
    int32_t message;  // 0: none
    std::vector<std::string> args;
    std::vector<std::string> asked;
  };
  const Case cases[] = {
      {"single currency: any rate type", false, "USD", "ZZ", true, 0, {}, {}},
      {"single currency: blank rate type", false, "USD", "  ", true, 0, {}, {}},
      {"home currency: blank rate type", true, "CAD", "  ", true, 0, {}, {}},
      {"home currency, short text: blank rate type", true, "CAD", "", true, 0, {}, {}},
      {"foreign currency: blank rate type refused", true, "USD", "  ", false, kMsgRateTypeBlank,
       {}, {}},
      {"foreign currency: unknown rate type", true, "USD", "ZZ", false, kMsgRateTypeUndefined,
       {"ZZ"}, {"type ZZ"}},
      {"foreign currency: no currency table", true, "USD", "AV", false, kMsgNoCurrencyTable,
       {"CAD", "AV"}, {"type AV", "table CAD/AV"}},
      {"foreign currency: rate type and table exist", true, "USD", "SP", true, 0, {},
       {"type SP", "table CAD/SP"}},
      {"a failing lookup is invalid without a message of its own", true, "USD", "XX", false, 0,
       {}, {"type XX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    asked.clear();
    const RateTypeVerdict v = CheckRateType({c.multicurrency, "CAD"}, c.report, c.rateType,
                                            rateTypes, tables);
    EXPECT_EQ(v.valid, c.valid);
    if (c.message == 0) {
      EXPECT_TRUE(v.messages.empty());
    } else {
      ASSERT_EQ(v.messages.size(), 1u);
      EXPECT_EQ(v.messages[0].message, c.message);
      EXPECT_EQ(v.messages[0].args, c.args);
    }
    EXPECT_EQ(asked, c.asked);
  }
}

TEST(DeliveryCheck, CountsByMethod) {
  struct Case {
    const char* name;
    Delivery d;
    std::vector<int32_t> messages;
  };
  const Case cases[] = {
      {"printer checks nothing", {1, "", "", "", 0, "", ""}, {}},
      {"no delivery checks nothing", {0, "", "", "", 0, "", ""}, {}},
      {"file without name and folder", {3, "", "  ", "", 0, "", ""},
       {kMsgFileNameBlank, kMsgFolderBlank}},
      {"file complete", {3, "$ORGID", "/out", "", 0, "", ""}, {}},
      {"e-mail to a recipient, all blank", {4, "", "", "", 0, "", ""},
       {kMsgFileNameBlank, kMsgEmailMessageBlank, kMsgRecipientBlank}},
      {"e-mail to a group, group blank", {4, "f", "", "DEFAULT", 1, "R1", ""},
       {kMsgRecipientGroupBlank}},
      {"e-mail to a recipient, complete", {4, "f", "", "DEFAULT", 0, "R1", ""}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto problems = CheckDelivery(c.d);
    std::vector<int32_t> got;
    for (const RuleMessage& m : problems) got.push_back(m.message);
    EXPECT_EQ(got, c.messages);
  }
}

TEST(ReptRules, MessagesHaveTheirTexts) {
  for (int32_t m = kMsgRateTypeBlank; m <= kMsgRecipientGroupBlank; ++m)
    EXPECT_EQ(host::textGet(host::kAppQX, m).rfind("Invalid input. ", 0), 0u) << m;
}

}  // namespace
}  // namespace qxrept
