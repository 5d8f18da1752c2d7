// Test support for generation runs on the sample installation (included by
// *_test.cc only): what a company needs before QX0900 reports on it.
#ifndef QXGEN_GEN_TESTING_H
#define QXGEN_GEN_TESTING_H

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "design/field_value.h"
#include "host/apprec.h"
#include "host/decimal.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/status.h"
#include "host/users.h"
#include "template/sample_install_testing.h"

namespace qxgen::testing {

// Writes (or rewrites) the product's application record of `org` at
// `version` ("69A"), as the data activation does.
inline host::Status SetActivation(host::SessionId s, const char* org, const char* version) {
  host::AppRecHandle h = 0;
  host::Status st = host::apprOpen(s, org, &h);
  if (st != 0) return st;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  st = host::apprRead(h, &rec);
  std::memcpy(rec.version, version, 3);
  rec.level = 3;
  if (st == 0) st = host::apprUpdate(h, &rec);
  else st = host::apprInsertOwn(h, &rec);
  host::apprClose(h);
  return st;
}

// Removes the product's application record of `org`.
inline host::Status RemoveActivation(host::SessionId s, const char* org) {
  host::AppRecHandle h = 0;
  host::Status st = host::apprOpen(s, org, &h);
  if (st != 0) return st;
  host::AppRecord rec{};
  std::memcpy(rec.app, "QX", 2);
  std::memcpy(rec.seq, "00", 2);
  std::memcpy(rec.product, "QX", 2);
  st = host::apprDelete(h, &rec);
  host::apprClose(h);
  return st;
}

// The session's user made an administrator of the installation (the
// samples write no users; a scratch installation's password hashes are at
// the lowest cost), and `companies` activated at the current version.
inline host::Status PrepareGeneration(host::SessionId s,
                                      const std::vector<const char*>& companies) {
  host::LinkId system = 0;
  host::Status st = host::lnkSystem(s, &system);
  if (st == 0) st = host::usersCreateTables(system);
  if (st == 0 && !host::userExists(system, host::sessionUser(s))) {
    st = host::passwordCostSet(system, host::PasswordCost::kLowest);
    if (st == 0)
      st = host::userAdd(system, host::sessionUser(s), "Administrator", "gen-test-pw1", true);
  }
  for (const char* org : companies)
    if (st == 0) st = SetActivation(s, org, "69A");
  return st;
}

// The sample installation with QX0900 and every view a run reads or writes,
// registered and catalogued; the session's user made an administrator and
// `activated` activated at the current version.
class GenInstallTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpGenInstallation(const char* tag, const std::vector<const char*>& companies,
                                   const std::vector<const char*>& activated, int32_t today) {
    SetUpInstallation(
        tag, {{"QX0900", "libqxgen.so"},          {"QX0110", "libqxrowh.so"},
              {"QX0111", "libqxrowd.so"},         {"QX0120", "libqxcolh.so"},
              {"QX0121", "libqxcold.so"},         {"QX0010", "libqxcoyh.so"},
              {"QX0011", "libqxcoyd.so"},         {"QX0130", "libqxdata.so"},
              {"QX0190", "libqxrept.so"},         {"QX0001", "libqxopt.so"},
              {"QX0020", "libqxrpgh.so"},         {"QX0021", "libqxrpgd.so"},
              {"QX0030", "libqxmsg.so"},          {"QX0035", "libqxrecp.so"},
              {"QX0040", "libqxrech.so"},         {"QX0041", "libqxrecd.so"},
              {"QX0400", "libqxline.so"},         {"QX0401", "libqxhead.so"},
              {"QX0405", "libqxttls.so"},         {"QX0410", "libqxcube.so"},
              {"QX0411", "libqxhdr1.so"},         {"QX0412", "libqxhdr2.so"},
              {"QX0413", "libqxhdr3.so"},         {"QX0414", "libqxhdr4.so"},
              {"QX0415", "libqxhdr5.so"},         {"QX0420", "libqxinfo.so"},
              {"GL0110", "libqxamf.so", "GL0001"}},
        {"QX0110", "QX0120", "QX0010", "QX0011", "QX0130", "QX0030", "QX0035", "QX0040",
         "QX0190", "QX0020", "QX0021", "QX0400", "QX0401", "QX0405", "QX0410", "QX0411",
         "QX0412", "QX0413", "QX0414", "QX0415", "QX0420", "QX0001", "GL0110"},
        companies);
    host::sessionSetDate(session_, today);
    if (status_ == 0) status_ = PrepareGeneration(session_, activated);
  }
};

// GenInstallTest with puts to a view by field name.
class GenFieldsTest : public GenInstallTest {
 protected:
  // A field of a view by name.
  static int32_t Number(const View& v, const std::string& name) {
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
    for (int32_t i = 1; i <= count; ++i) {
      char got[10];
      int32_t n = 0;
      if (host::viewField(v.rvh, v.view, i, got, &n) != 0) continue;
      std::string s(got, sizeof got);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      if (s == name) return n;
    }
    ADD_FAILURE() << "no field " << name;
    return 0;
  }

  // Puts one value by field name: text blank-padded to the field, decimals
  // in units of their last decimal place, integers at the field's width.
  static host::Status Put(const View& v, const qxdesign::FieldValue& f, bool verify = true) {
    const int32_t n = Number(v, f.field);
    uint16_t t[4] = {};
    EXPECT_EQ(host::viewType(v.rvh, v.view, n, t), 0);
    if (f.isText) {
      std::string padded = f.text;
      padded.resize(t[1], ' ');
      return host::viewPut(v.rvh, v.view, n, padded.data(), t[1], verify);
    }
    if (t[0] == host::kTypeDecimal) {
      unsigned char packed[10] = {};
      host::decFromScaled(packed, t[1], f.number);
      return host::viewPut(v.rvh, v.view, n, packed, t[1], verify);
    }
    if (t[1] == 4) {
      const auto x = static_cast<int32_t>(f.number);
      return host::viewPut(v.rvh, v.view, n, &x, sizeof x, verify);
    }
    const auto x = static_cast<int16_t>(f.number);
    return host::viewPut(v.rvh, v.view, n, &x, sizeof x, verify);
  }
  static void PutAll(const View& v, const std::vector<qxdesign::FieldValue>& values,
                     bool verify = true) {
    for (const qxdesign::FieldValue& f : values)
      ASSERT_EQ(Put(v, f, verify), 0) << f.field << ::testing::PrintToString(TakeMessageTexts());
  }
};

}  // namespace qxgen::testing

#endif  // QXGEN_GEN_TESTING_H
