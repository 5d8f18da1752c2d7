// Test support: QX0190 through the runtime on the sample installation. One
// data directory per test suite holds the samples (SAMINC keeps USD,
// SAMLTD CAD; rate types SP and AV with currency tables for both), the
// host's views and the design views registered, and in SAMINC and SAMLTD
// the tables of the row sets, column sets, data definitions, company
// groups and report specifications created, with their predefined records
// (row sets BS, IS and SCF; the predefined column sets; data definition
// CSG; the predefined report specifications).
#ifndef QXREPT_REPT_SAMPLE_TESTING_H
#define QXREPT_REPT_SAMPLE_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "design/design_runtime_testing.h"
#include "design/field_value.h"
#include "design/predefined_insert.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/runtime.h"
#include "qxrept_view.h"
#include "template/sample_install_testing.h"

namespace qxrept::testing {

class ReptSampleTest : public tmpl::testing::SampleInstallTest {
 protected:
  static constexpr const char* kCompanies[] = {"SAMINC", "SAMLTD"};

  static void SetUpTestSuite() {
    // New specifications take their paper from the locale's country: the
    // tests run as on a machine that names none (letter).
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
    unsetenv("LANG");
    SetUpInstallation(
        "qxrept",
        {{"QX0110", "libqxrowh.so"},
         {"QX0111", "libqxrowd.so"},
         {"QX0120", "libqxcolh.so"},
         {"QX0121", "libqxcold.so"},
         {"QX0010", "libqxcoyh.so"},
         {"QX0011", "libqxcoyd.so"},
         {"QX0130", "libqxdata.so"},
         {"QX0190", "libqxrept.so"},
         {"QX0001", "libqxopt.so"},
         {"QX0030", "libqxmsg.so"},
         {"QX0035", "libqxrecp.so"},
         {"QX0040", "libqxrech.so"}},
        {"QX0110", "QX0120", "QX0010", "QX0130", "QX0030", "QX0035", "QX0040", "QX0190"},
        {kCompanies[0], kCompanies[1]});
  }

  // Puts one value by field name: text as given, decimals in units of their
  // last decimal place, integers in the field's width.
  static host::Status Put(const View& v, const qxdesign::FieldValue& f, bool verify = true) {
    const int32_t n = qxdesign::FieldByName(kView, f.field);
    EXPECT_NE(n, 0) << f.field;
    const host::FieldEntry& e = tmpl::FieldDef(kView, n);
    if (f.isText) {
      std::string padded = f.text;
      padded.resize(e.wLength, ' ');
      return host::viewPut(v.rvh, v.view, n, padded.data(), e.wLength, verify);
    }
    if (e.type == host::kTypeDecimal) {
      unsigned char packed[10] = {};
      host::decFromScaled(packed, e.wLength, f.number);
      return host::viewPut(v.rvh, v.view, n, packed, e.wLength, verify);
    }
    const auto x = static_cast<int16_t>(f.number);
    return host::viewPut(v.rvh, v.view, n, &x, sizeof x, verify);
  }
  static void Expect(const View& v, const std::vector<qxdesign::FieldValue>& values) {
    for (const qxdesign::FieldValue& f : values)
      qxdesign::testing::ExpectStored(kView, v.rvh, v.view, f);
  }

  // The texts of the messages posted since the last clear, then cleared.
  static std::vector<std::string> Messages() { return TakeMessageTexts(); }

  // A new record `id` that passes every check: the predefined balance sheet
  // rows and current/prior year columns, printed.
  void NewSpec(const View& v, const std::string& id) {
    ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
    for (const qxdesign::FieldValue& f :
         {qxdesign::Text("REPTDEFID", id), qxdesign::Text("DESC", "Spec " + id),
          qxdesign::Text("ROWSETID", "BS"), qxdesign::Text("COLSETID", "CYPYV"),
          qxdesign::Num("DELMETHOD", 1)})
      ASSERT_EQ(Put(v, f), 0) << f.field << ::testing::PrintToString(Messages());
  }
};

}  // namespace qxrept::testing

#endif  // QXREPT_REPT_SAMPLE_TESTING_H
