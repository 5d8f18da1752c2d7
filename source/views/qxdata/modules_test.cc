// The three modules as built: their exported entry points (the field block
// library where the view offers it, template internals hidden); and the
// texts the data definition names (view name, key names, every field
// label, every list entry and edit mask; the company group views check
// theirs in their own tests).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "data_view.h"
#include "design/view_layout_testing.h"

namespace qxdata {
namespace {

const struct Module {
  const char* file;
  bool blockLibrary;
} kModules[] = {
    {"libqxcoyh.so", false},
    {"libqxcoyd.so", true},
    {"libqxdata.so", true},
};

TEST(CompanyDataModules, ExportTheirEntryPoints) {
  for (const Module& m : kModules) {
    SCOPED_TRACE(m.file);
    void* h = dlopen((std::string(KLV_PLUGIN_DIR) + "/" + m.file).c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    EXPECT_NE(dlsym(h, "identifyEntry"), nullptr);
    EXPECT_NE(dlsym(h, "rotoEntry"), nullptr);
    for (const char* name : {"BLOCKLIB_pBegin", "BLOCKLIB_Field", "BLOCKLIB_errDoGet",
                             "BLOCKLIB_errDoPut", "BLOCKLIB_Cancel"})
      EXPECT_EQ(dlsym(h, name) != nullptr, m.blockLibrary) << name;
    EXPECT_EQ(dlsym(h, "templateRoto"), nullptr);
    dlclose(h);
  }
}

TEST(CompanyDataModules, EveryTextTheDefinitionsNameExists) {
  qxdesign::testing::ExpectTextsExist(kView);
}

}  // namespace
}  // namespace qxdata
