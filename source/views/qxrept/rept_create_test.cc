// Creating the report specification tables through the runtime: the
// predefined specifications are stored as written, in both tables.
#include "rept_create.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "design/design_runtime_testing.h"
#include "predefined_specs.h"
#include "qxrept_view.h"

namespace qxrept {
namespace {

using qxdesign::testing::DesignRuntimeTest;
using qxdesign::testing::ExpectStored;

class ReptCreateTest : public DesignRuntimeTest {};

TEST_F(ReptCreateTest, EveryPredefinedSpecificationIsStoredAsWritten) {
  ASSERT_EQ(Create("QX0190"), 0) << ::testing::PrintToString(Messages());
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0190", &rvh, &view);
  int16_t pageSize = -1;
  ASSERT_EQ(host::viewInit(rvh, view), 0);
  ASSERT_EQ(host::viewGet(rvh, view, kPageSize, &pageSize, sizeof pageSize), 0);
  bool secondTable = false;
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    SCOPED_TRACE(spec.id);
    ASSERT_EQ(host::viewPut(rvh, view, kReptDefId, spec.id,
                            static_cast<int32_t>(std::strlen(spec.id)), false),
              0);
    ASSERT_EQ(host::viewRead(rvh, view), 0);
    for (const qxdesign::FieldValue& f : PredefinedSpecFields(spec, pageSize, true)) {
      ExpectStored(kView, rvh, view, f);
      secondTable = secondTable || qxdesign::FieldByName(kView, f.field) >= kBlnkLbFr1;
    }
  }
  EXPECT_TRUE(secondTable) << "no predefined value lies in the second table";
  std::set<std::string> stored;
  ASSERT_EQ(host::viewBrowse(rvh, view, "", true), 0);
  char id[12] = {};
  while (host::viewFetch(rvh, view) == 0) {
    ASSERT_EQ(host::viewGet(rvh, view, kReptDefId, id, 12), 0);
    std::string s(id, 12);
    stored.insert(s.substr(0, s.find_last_not_of(' ') + 1));
  }
  EXPECT_EQ(stored.size(), PredefinedSpecs().size());
  EXPECT_EQ(stored.size(), 15u);
}

// A field the list does not name keeps the value a new record starts
// with: the balance sheets set the margins switch with the top and bottom
// margins only, so their left and right margins are the defaults (a put
// of SWMARGINS would have reset them).
TEST_F(ReptCreateTest, FieldsTheListLeavesOutKeepTheNewRecordDefaults) {
  ASSERT_EQ(Create("QX0190"), 0) << ::testing::PrintToString(Messages());
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  Open("QX0190", &rvh, &view);
  ASSERT_EQ(host::viewInit(rvh, view), 0);
  const int32_t fieldCount = tmpl::FieldCount(kView);
  std::vector<std::string> defaults(fieldCount + 1);
  for (int32_t n = 1; n <= fieldCount; ++n) {
    if (!tmpl::FieldValid(kView, n)) continue;
    defaults[n].resize(tmpl::FieldDef(kView, n).wLength);
    ASSERT_EQ(host::viewGet(rvh, view, n, defaults[n].data(), defaults[n].size()), 0) << n;
  }
  int16_t pageSize = -1;
  std::memcpy(&pageSize, defaults[kPageSize].data(), sizeof pageSize);
  for (const PredefinedSpec& spec : PredefinedSpecs()) {
    SCOPED_TRACE(spec.id);
    std::set<int32_t> named;
    for (const qxdesign::FieldValue& f : PredefinedSpecFields(spec, pageSize, true))
      named.insert(qxdesign::FieldByName(kView, f.field));
    ASSERT_EQ(host::viewInit(rvh, view), 0);
    ASSERT_EQ(host::viewPut(rvh, view, kReptDefId, spec.id,
                            static_cast<int32_t>(std::strlen(spec.id)), false),
              0);
    ASSERT_EQ(host::viewRead(rvh, view), 0);
    for (int32_t n = 1; n <= fieldCount; ++n) {
      if (!tmpl::FieldValid(kView, n) || named.count(n) != 0) continue;
      std::string got(defaults[n].size(), '\0');
      ASSERT_EQ(host::viewGet(rvh, view, n, got.data(), got.size()), 0) << n;
      EXPECT_EQ(got, defaults[n]) << std::string(tmpl::FieldDef(kView, n).name, 10);
    }
  }
}

}  // namespace
}  // namespace qxrept
