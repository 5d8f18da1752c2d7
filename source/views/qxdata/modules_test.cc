// The texts the data definition names exist (view name, key names, every
// field label, every list entry and edit mask; the company group views
// check theirs in their own tests). What the modules export is checked with
// every other module's (template tests).
#include <gtest/gtest.h>

#include <string>

#include "data_view.h"
#include "design/view_layout_testing.h"

namespace qxdata {
namespace {

TEST(CompanyDataModules, EveryTextTheDefinitionsNameExists) {
  qxdesign::testing::ExpectTextsExist(kView);
}

}  // namespace
}  // namespace qxdata
