// The three modules as built: their exported entry points (the field block
// library where the view offers it, template internals hidden) and the
// texts their definitions name (view name, key names, every field label,
// every list entry and edit mask).
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>

#include "data_view.h"
#include "host/text.h"
#include "qxcoyd/coyd_view.h"
#include "qxcoyh/coyh_view.h"

namespace qxdata {
namespace {

const struct Module {
  const char* file;
  const tmpl::ViewDescriptor* view;
  bool blockLibrary;
} kModules[] = {
    {"libqxcoyh.so", &qxcoyh::kView, false},
    {"libqxcoyd.so", &qxcoyd::kView, true},
    {"libqxdata.so", &kView, true},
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
  for (const Module& m : kModules) {
    const tmpl::ViewDescriptor& d = *m.view;
    SCOPED_TRACE(d.viewId);
    auto expectText = [](uint32_t n) {
      EXPECT_FALSE(host::textGet(host::kAppQX, static_cast<int32_t>(n)).empty()) << n;
    };
    expectText(static_cast<uint32_t>(d.textBase));
    expectText(static_cast<uint32_t>(d.textBase + 1));
    for (int32_t k = 0; k < d.keyCount; ++k) expectText(d.keys[k].nameText);
    for (int32_t n = 1; n <= d.fieldCount; ++n) {
      expectText(d.attrs[n].label);
      const tmpl::EditRecord* p = d.attrs[n].presentation;
      if (p == nullptr) continue;
      if (p->kind == 'M') expectText(p->maskText);
      for (uint16_t i = 0; p->kind == 'L' && i < p->count; ++i) expectText(p->texts[i]);
    }
  }
}

}  // namespace
}  // namespace qxdata
