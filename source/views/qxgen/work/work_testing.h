// Test support for the work database on the sample installation: the
// output views and the design views registered, their tables created in
// SAMINC (the set headers' creates write the predefined sets),
// an opener that answers one instance per view ID, and a generator stand-in
// whose link holds the transfer's transaction.
#ifndef QXGEN_WORK_WORK_TESTING_H
#define QXGEN_WORK_WORK_TESTING_H

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "qxgen/work/work_catalogue.h"
#include "qxgen/work/work_db.h"
#include "template/descriptor.h"
#include "template/instance.h"
#include "template/sample_install_testing.h"
#include "template/viewcalls.h"

namespace qxgen::work::testing {

class WorkInstallTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxwork",
                      {{"QX0400", "libqxline.so"},
                       {"QX0401", "libqxhead.so"},
                       {"QX0405", "libqxttls.so"},
                       {"QX0410", "libqxcube.so"},
                       {"QX0411", "libqxhdr1.so"},
                       {"QX0412", "libqxhdr2.so"},
                       {"QX0413", "libqxhdr3.so"},
                       {"QX0414", "libqxhdr4.so"},
                       {"QX0415", "libqxhdr5.so"},
                       {"QX0420", "libqxinfo.so"},
                       {"QX0110", "libqxrowh.so"},
                       {"QX0111", "libqxrowd.so"},
                       {"QX0120", "libqxcolh.so"},
                       {"QX0121", "libqxcold.so"},
                       {"QX0130", "libqxdata.so"},
                       {"QX0190", "libqxrept.so"}},
                      {"QX0400", "QX0401", "QX0405", "QX0410", "QX0411", "QX0412", "QX0413",
                       "QX0414", "QX0415", "QX0420", "QX0110", "QX0120", "QX0130", "QX0190"});
  }

  void SetUp() override {
    SampleInstallTest::SetUp();
    std::memcpy(desc_.viewId, "QX0900", 7);
    instance_.desc = &desc_;
    instance_.hpib = session_;
    instance_.wLinkNo = static_cast<uint16_t>(link_);
  }

  // Answers an instance of the view, opened once per test.
  ViewOpener Opener() {
    return [this](const char* id, tmpl::CompositeSlot* slot) -> host::Status {
      auto it = slots_.find(id);
      if (it == slots_.end()) {
        const View v = Open(id);
        if (v.view == 0) return host::HOST_BAD_HANDLE;
        it =
            slots_
                .emplace(id, tmpl::CompositeSlot{tmpl::SlotHandle(v.rvh), tmpl::SlotHandle(v.view)})
                .first;
      }
      *slot = it->second;
      return host::VIEW_OK;
    };
  }

  // The eleven tables.
  WorkCatalogue Catalogue() {
    WorkCatalogue c;
    EXPECT_EQ(BuildCatalogue(&c), 0);
    return c;
  }

  tmpl::ViewDescriptor desc_{};
  tmpl::ViewInstance instance_{};
  std::map<std::string, tmpl::CompositeSlot> slots_;
};

}  // namespace qxgen::work::testing

#endif  // QXGEN_WORK_WORK_TESTING_H
