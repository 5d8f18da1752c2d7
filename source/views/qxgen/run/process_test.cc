// QX0900 through the runtime on the sample installation: the right its
// Process needs, and the trace it leaves of failed checks, notifications and
// filter texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gen_view.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/security.h"
#include "host/text.h"
#include "host/trace.h"
#include "template/composites.h"
#include "template/descriptor.h"
#include "template/messages.h"
#include "template/rights.h"
#include "template/sample_install_testing.h"

namespace qxgen {
namespace {

class GenProcessTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxgenproc", {{"QX0900", "libqxgen.so"}}, {}, {"SAMINC"});
  }

  void TearDown() override {
    SampleInstallTest::TearDown();
    host::traceCapture(0);
    // The link's security as the sample installation's session had it.
    host::secForgetSession(session_);
  }

  View Gen() { return Open(kViewId); }

  static host::Status PutCommand(const View& v, int16_t command) {
    return host::viewPut(v.rvh, v.view, kProcessCmd, &command, sizeof command, true);
  }

  // The captured trace lines that contain `part`.
  static std::vector<std::string> Lines(const std::string& part) {
    std::vector<std::string> out;
    for (const std::string& l : host::traceCaptured())
      if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
  }

  // The failure lines of the captured trace: "<status> <source> <call>"
  // of each "ERRNUM #<status> IN '<source>' LINE #<n> EXECUTING '<call>'".
  static std::vector<std::string> Failures() {
    std::vector<std::string> out;
    for (const std::string& l : host::traceCaptured()) {
      if (l.rfind("ERRNUM #", 0) != 0) continue;
      const size_t in = l.find(" IN '"), line = l.find("' LINE #"), call = l.find(" EXECUTING '");
      if (in == std::string::npos || line == std::string::npos || call == std::string::npos ||
          l.back() != '\'') {
        out.push_back("malformed: " + l);
        continue;
      }
      out.push_back(l.substr(8, in - 8) + " " + l.substr(in + 5, line - in - 5) + " " +
                    l.substr(call + 12, l.size() - call - 13));
    }
    return out;
  }
};

// Process needs every right of QXREPORTER: the inquiry resource alone is
// refused before the command runs, with the rights message; the right
// answered to the host for the view itself stays all rights.
TEST_F(GenProcessTest, ProcessNeedsTheReportersRights) {
  struct Case {
    const char* name;
    bool securityOn;
    std::vector<const char*> resources;
    bool allRights;
    host::Status expected;
  };
  const Case cases[] = {
      {"security off", false, {}, false, 0},
      {"all rights", true, {}, true, 0},
      {"reporter", true, {tmpl::kResourceReporter}, false, 0},
      {"inquiry only", true, {tmpl::kResourceInquiry}, false, host::VIEW_NO_RIGHTS},
      {"no resource", true, {}, false, host::VIEW_NO_RIGHTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host::secForgetSession(session_);
    ASSERT_EQ(host::secSetLinkSecurity(session_, link_, c.securityOn), 0);
    for (const char* r : c.resources) ASSERT_EQ(host::secGrant(session_, link_, r), 0);
    ASSERT_EQ(host::secSetAllRights(session_, link_, c.allRights), 0);
    const View v = Gen();
    ASSERT_NE(v.view, 0u);
    // Command 5 runs nothing and answers 0 once the right is held.
    ASSERT_EQ(PutCommand(v, 5), 0);
    host::msgClear(session_);
    EXPECT_EQ(host::viewProcess(v.rvh, v.view), c.expected);
    const std::vector<std::string> texts = [&] {
      std::vector<std::string> t;
      for (const host::Message& m : host::msgAll(session_)) t.push_back(m.text);
      return t;
    }();
    if (c.expected == host::VIEW_NO_RIGHTS) {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_NE(texts[0].find(host::textGet(host::kAppQX, tmpl::OpText(host::OP_PROCESS))),
                std::string::npos)
          << texts[0];
    } else {
      EXPECT_TRUE(texts.empty()) << ::testing::PrintToString(texts);
    }
    uint32_t rights = 0;
    EXPECT_EQ(host::viewInstanceSecurity(v.rvh, v.view, &rights), 0);
    EXPECT_EQ(rights, tmpl::kRightsAll);
  }
}

int16_t Listen(intptr_t, int32_t, uint32_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

// What the view's run leaves in the trace: a field number outside the
// request and a second revision level as failed checks (the operations
// answer as before), each notification to a subscriber, and each filter
// text it compiles. A host view, which does not trace, leaves none.
TEST_F(GenProcessTest, TracesFailedChecksNotificationsAndFilters) {
  const View v = Gen();
  ASSERT_NE(v.view, 0u);
  host::traceCapture(256);

  int16_t value = 0;
  EXPECT_EQ(host::viewPut(v.rvh, v.view, kFieldCount + 1, &value, sizeof value, false),
            host::VIEW_BAD_FIELD);
  std::vector<std::string> lines = Lines("Assertion false:");
  ASSERT_EQ(lines.size(), 1u);
  ASSERT_NE(lines[0].find("): "), std::string::npos) << lines[0];
  EXPECT_EQ(lines[0].substr(lines[0].find("): ")), "): Assertion false: ValidIndexV (lpv, field)");

  host::RotoRequest r{};
  r.op = host::OP_REVISION_POST;
  r.lParam = 2;
  EXPECT_EQ(host::viewCall(v.rvh, v.view, &r, host::kRotoHeaderSize), 0);
  lines = Lines("Assertion false:");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[1].find("Assertion false: level>=1 && level<=1+HDR_HAS_REVISIONS"),
            std::string::npos)
      << lines[1];

  const intptr_t context = 0x5a5a;
  ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, Listen, context, 0), 0);
  ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
  lines = Lines("NOTIFICATION FROM QX0900: ");
  bool initialised = false;
  for (const std::string& l : lines) {
    EXPECT_NE(l.find(", context=0x00005a5a"), std::string::npos) << l;
    initialised = initialised || l.find("reason=RECORD_INITIALIZED:30, info=") != std::string::npos;
  }
  EXPECT_TRUE(initialised) << ::testing::PrintToString(lines);
  ASSERT_EQ(host::viewInstanceNotify(v.rvh, v.view, Listen, context, 1), 0);

  const size_t before = host::traceCaptured().size();
  ASSERT_EQ(host::viewBrowse(v.rvh, v.view, "TYPE = 0", true), 0);
  int32_t count = -1;
  ASSERT_EQ(host::viewFilterCount(v.rvh, v.view, "", 0, &count), 0);
  ASSERT_EQ(host::viewFilterDelete(v.rvh, v.view, "TYPE = 9", 0), 0);
  const std::vector<std::string> all = host::traceCaptured();
  const std::vector<std::string> filters(all.begin() + static_cast<long>(before), all.end());
  EXPECT_EQ(filters, (std::vector<std::string>{"QX0900: <QXGEN> TYPE = 0", "QX0900: <QXGEN> <null>",
                                               "QX0900: <QXGEN> TYPE = 9"}));

  // A view without the trace flag.
  const View accounts = Open("GL0001");
  ASSERT_NE(accounts.view, 0u);
  const size_t quiet = host::traceCaptured().size();
  ASSERT_EQ(host::viewBrowse(accounts.rvh, accounts.view, "ACCTID = \"1000\"", true), 0);
  EXPECT_EQ(host::traceCaptured().size(), quiet);
}

// Each field whose checks refuse its value is named in the trace while
// the request is verified, in field order; fields that pass are not.
TEST_F(GenProcessTest, VerificationTracesEveryInvalidField) {
  struct Case {
    const char* what;
    int16_t type;
    const char* fiscYr;  // put unchecked; nullptr: the session's year
    std::vector<std::string> named;
  };
  const Case cases[] = {
      {"a specification without its code", 0, nullptr, {"Invalid field REPTDEFID "}},
      {"a group without its code, a year the calendar lacks",
       1,
       "1800",
       {"Invalid field GROUPID   ", "Invalid field FISCYR    "}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const View v = Gen();
    ASSERT_NE(v.view, 0u);
    ASSERT_EQ(host::viewPut(v.rvh, v.view, kType, &c.type, sizeof c.type, false), 0);
    if (c.fiscYr != nullptr) {
      ASSERT_EQ(host::viewPut(v.rvh, v.view, kFiscYr, c.fiscYr, 4, false), 0);
    }
    host::traceCapture(256);
    EXPECT_EQ(host::viewVerify(v.rvh, v.view), host::VIEW_VERIFY_FAILED);
    EXPECT_EQ(Lines("Invalid field"), c.named);
    host::traceCapture(0);
    host::msgClear(session_);
  }
}

// A template step whose call fails leaves its failure line under the
// template's source name, after the lines of the calls inside it: a put
// whose hook cannot open the data definition view (not installed here),
// and a Process whose generation refuses the request.
TEST_F(GenProcessTest, FailingTemplateStepsTraceTheirCalls) {
  const View v = Gen();
  ASSERT_NE(v.view, 0u);
  host::traceCapture(256);
  const host::Status put = host::viewPut(v.rvh, v.view, kReptDefId, "ANYSPEC     ", 12, false);
  EXPECT_EQ(put, host::VIEW_CANNOT_LOAD);
  const std::string cannot = std::to_string(host::VIEW_CANNOT_LOAD);
  EXPECT_EQ(Failures(),
            (std::vector<std::string>{
                cannot + " qxgen LoadOneView (lpv, c)",
                cannot + " qxgen tmpl::OpenComposite(v, QXDATA)",
                cannot + " qxgen PutEtc_REPTDEFID (lpv)",
                std::to_string(put) +
                    " qxgen rvMapViewErrorToExtended((9),(PutEtc (lpv, field, value, size)))",
            }));
  host::traceCapture(0);
  host::msgClear(session_);

  // The request names no specification: the generation's check refuses it.
  ASSERT_EQ(PutCommand(v, 0), 0);
  host::traceCapture(256);
  const host::Status processed = host::viewProcess(v.rvh, v.view);
  EXPECT_TRUE(host::isError(processed)) << processed;
  const std::vector<std::string> failures = Failures();
  ASSERT_FALSE(failures.empty());
  EXPECT_EQ(failures.back(),
            std::to_string(processed) +
                " qxgen rvMapViewErrorToExtended((((lpv)->RotoView ? (lpv)->RotoView->op : "
                "0)),(ProcessEtc (lpv)))");
  host::traceCapture(0);
  host::msgClear(session_);
}

// The failed checks of field numbers and composites: field 0 (the
// attribute table's sentinel, which has no table) fails both the field
// number's check and the field data's; a number past the request only
// the first. A composite's template version asked before its plug-in is
// loaded fails its check and answers the default.
TEST_F(GenProcessTest, TracesFieldAndCompositeChecks) {
  const View v = Gen();
  ASSERT_NE(v.view, 0u);
  struct Case {
    int32_t field;
    std::vector<std::string> checks;
  };
  const Case cases[] = {
      {0, {"ValidIndexV (lpv, field)", "f->tblNo>=0"}},
      {kFieldCount + 1, {"ValidIndexV (lpv, field)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    host::traceCapture(64);
    int16_t value = 0;
    EXPECT_TRUE(host::isError(host::viewPut(v.rvh, v.view, c.field, &value, sizeof value, false)));
    std::vector<std::string> checks;
    for (const std::string& l : Lines("Assertion false: "))
      checks.push_back(l.substr(l.find("Assertion false: ") + 17));
    EXPECT_EQ(checks, c.checks);
    host::traceCapture(0);
    host::msgClear(session_);
  }

  host::RotoRequest r{};
  r.op = host::OP_INSTANCE_OPEN;
  r.lParam = session_;
  r.wParam = link_;
  ASSERT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0);
  auto* instance = static_cast<tmpl::ViewInstance*>(r.lpv);
  ASSERT_NE(instance, nullptr);
  host::traceCapture(16);
  char version[3] = {};
  unsigned char date[5] = {1, 2, 3, 4, 5};
  EXPECT_EQ(tmpl::GetTemplateVersion(instance, CSSEQN, version, date), 0);
  EXPECT_EQ(std::string(version, 3), std::string(tmpl::kTemplateVersionDefault, 3));
  const std::vector<std::string> checks = Lines("Assertion false: ");
  ASSERT_EQ(checks.size(), 1u);
  EXPECT_EQ(checks[0].substr(checks[0].find("Assertion false: ")),
            "Assertion false: view->rvh!=NULL");
  host::traceCapture(0);
  r = {};
  r.op = host::OP_CLOSE;
  r.lpv = instance;
  EXPECT_EQ(tmpl::templateRoto(kView, &r, host::kRotoHeaderSize), 0);
}

}  // namespace
}  // namespace qxgen
