// The three modules' definitions: every text they name exists (view name,
// key names, every field label, every list entry and edit mask). What the
// modules export is checked with every other module's (template tests).
#include <gtest/gtest.h>

#include <string>

#include "data_view.h"
#include "host/text.h"
#include "qxcoyd/coyd_view.h"
#include "qxcoyh/coyh_view.h"

namespace qxdata {
namespace {

const struct Module {
  const tmpl::ViewDescriptor* view;
} kModules[] = {{&qxcoyh::kView}, {&qxcoyd::kView}, {&kView}};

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
