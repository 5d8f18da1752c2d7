// The signed-on company's information: its profile's multicurrency switch,
// and the profile read through its view CS0001.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/record.h"
#include "host/tables/cs_tables.h"
#include "host_session_testing.h"

namespace host::testing {
namespace {

// Gives company `org` a profile (its CSCOM record) with `coname` and the
// multicurrency switch on, through session `setup` (its links closed after).
void PutProfile(SessionId setup, const char* org, const std::string& coname) {
  LinkId company = 0;
  ASSERT_EQ(lnkOpen(setup, org, false, &company), 0);
  const tables::TableLayout& t = tables::csCompany();
  TableHandle h = 0;
  ASSERT_EQ(tblOpen(company, &t.spec(), 0, &h), 0);
  std::vector<char> rec(t.recordLength(), '\0');
  for (const FieldEntry& f : t.fields())
    if (f.type == kTypeText) std::memset(rec.data() + f.offset, ' ', f.wLength);
  std::memcpy(rec.data() + t.field("ORGID").offset, org, std::strlen(org));
  std::memcpy(rec.data() + t.field("CONAME").offset, coname.data(), coname.size());
  const int16_t on = 1;
  std::memcpy(rec.data() + t.field("MULTICURSW").offset, &on, sizeof on);
  ASSERT_EQ(tblInsert(company, h, rec.data(), rec.size()), 0);
  lnkCloseSession(setup);
}

TEST_F(SessionTest, CompanyInformationIsTheProfilesMulticurrencySwitch) {
  // SAMLTD gets a profile with the switch on; SAMINC has none.
  PutProfile(setup_, "SAMLTD", "Sample Ltd.");

  HostSession hs;
  bool multi = true;
  EXPECT_EQ(hs.companyMulticurrency(&multi), HOST_BAD_HANDLE) << "not signed on";
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  multi = false;
  EXPECT_EQ(hs.companyMulticurrency(&multi), 0);
  EXPECT_TRUE(multi);
  hs.signOff();
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  multi = true;
  EXPECT_EQ(hs.companyMulticurrency(&multi), DB_NOT_FOUND);
  EXPECT_FALSE(multi);
  EXPECT_EQ(hs.errorCount(), 0);
}

// The company profile read through its view CS0001: the signed-on
// company's record, read by its own ID; a company without one gets the
// read's "not found" and no view; an installation where the view is not
// registered gets an error, its messages in the collection, and no view.
TEST_F(SessionTest, CompanyProfileIsReadThroughItsViewByTheCompanysId) {
  PutProfile(setup_, "SAMLTD", "Sample Ltd.");
  HostSession hs;
  std::unique_ptr<HostView> profile;
  ASSERT_EQ(hs.initialise(dir_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  EXPECT_TRUE(isError(hs.readCompanyProfile(&profile))) << "CS0001 is not registered yet";
  EXPECT_EQ(profile, nullptr);
  EXPECT_GT(hs.errorCount(), 0);
  hs.clearErrors();
  hs.signOff();

  ASSERT_EQ(rvRegister(setup_, viewIdFromText("CS0001"), "libcs0001.so", 0), 0) << Messages();
  lnkCloseSession(setup_);
  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMLTD"), 0);
  EXPECT_FALSE(isError(hs.readCompanyProfile(&profile))) << ::testing::PrintToString(hs.errors());
  ASSERT_NE(profile, nullptr);
  std::string value;
  EXPECT_FALSE(isError(profile->get("ORGID", &value)));
  EXPECT_EQ(value, "SAMLTD");
  EXPECT_FALSE(isError(profile->get("CONAME", &value)));
  EXPECT_EQ(value, "Sample Ltd.");
  EXPECT_EQ(hs.errorCount(), 0);
  profile.reset();
  hs.signOff();

  ASSERT_EQ(hs.signOn("ADMIN", kAdminPassword, "SAMINC"), 0);
  // What *out held goes: here the view opened by hand, its record unread.
  ASSERT_EQ(hs.openView("CS0001", hs.companyLink(), &profile), 0);
  ASSERT_NE(profile, nullptr);
  EXPECT_EQ(hs.readCompanyProfile(&profile), DB_NOT_FOUND);
  EXPECT_EQ(profile, nullptr);
}

}  // namespace
}  // namespace host::testing
