// Test support: QX0111 through the runtime with its header QX0110
// composed as a form composes them, on a company of a temporary data
// directory with the host's account and segment views (GL0110, GL0022;
// left out when withHostViews_ is cleared before SetUp) and the row set
// tables created (which writes the predefined sets).
// Included by *_test.cc only.
#ifndef QXROWD_ROWD_RUNTIME_TESTING_H
#define QXROWD_ROWD_RUNTIME_TESTING_H

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "rowd_view.h"
#include "template/field_info.h"
#include "template/runtime_db_testing.h"

namespace qxrowd::testing {

class RowSetPair : public tmpl::testing::RuntimeDbTest {
 protected:
  RowSetPair() : RuntimeDbTest("SAMLTD", "DESIGNER") {}

  void SetUp() override {
    RuntimeDbTest::SetUp();
    Register({{"QX0110", "libqxrowh.so"}, {"QX0111", "libqxrowd.so"}});
    if (withHostViews_) Register({{"GL0110", "libgl0001.so"}, {"GL0022", "libgl0022.so"}});
    // The header's tables: QXROWH and QXROWD, with the predefined sets.
    for (const char* id : {"GL0110", "GL0022", "QX0110"}) {
      if (!withHostViews_ && id[0] == 'G') continue;
      ASSERT_EQ(Create(id), 0) << id;
    }
    Open("QX0110", &hRvh_, &h_);
    Open("QX0111", &dRvh_, &d_);
    const host::CompositeHandle toDetail[1] = {{dRvh_, d_}}, toHeader[1] = {{hRvh_, h_}};
    ASSERT_EQ(host::viewCompCnt(hRvh_, h_, 1), 0);
    ASSERT_EQ(host::viewCompose(hRvh_, h_, toDetail), 0);
    ASSERT_EQ(host::viewCompCnt(dRvh_, d_, 1), 0);
    ASSERT_EQ(host::viewCompose(dRvh_, d_, toHeader), 0);
    host::msgClear(session_);
  }

  // Puts into the detail: text blank-padded to the field, a 16-bit number.
  host::Status PutText(int32_t field, const std::string& text, bool verify) {
    const size_t size = tmpl::FieldDef(kView, field).wLength;
    std::string value = text;
    value.resize(size, ' ');
    return host::viewPut(dRvh_, d_, field, value.data(), static_cast<int32_t>(size), verify);
  }
  host::Status PutI16(int32_t field, int16_t value) {
    return host::viewPut(dRvh_, d_, field, &value, sizeof value, false);
  }
  std::string GetText(int32_t field) {
    const size_t size = tmpl::FieldDef(kView, field).wLength;
    std::string value(size, '\0');
    EXPECT_EQ(host::viewGet(dRvh_, d_, field, value.data(), static_cast<int32_t>(size)), 0);
    return value;
  }
  // Sets the detail's check mode (pseudo-field 999999997).
  host::Status SetCheckMode(uint16_t mode) {
    return host::viewPut(dRvh_, d_, tmpl::kPseudoWord997, &mode, sizeof mode, false);
  }

  // Starts a new row set `set` in the header (not yet written).
  void NewSet(const std::string& set) {
    ASSERT_EQ(host::viewInit(hRvh_, h_), 0);
    std::string id = set;
    id.resize(12, ' ');
    ASSERT_EQ(host::viewPut(hRvh_, h_, 1, id.data(), 12, false), 0) << Messages();
  }
  // Adds line `seq` (ID `rowId`, TYPE `type`) to the detail's pending
  // lines.
  void AddLine(int32_t seq, const std::string& rowId, int16_t type) {
    ASSERT_EQ(host::viewRecordClear(dRvh_, d_), 0) << Messages();
    ASSERT_EQ(host::viewPut(dRvh_, d_, kSeqNo, &seq, sizeof seq, false), 0);
    ASSERT_EQ(PutText(kRowId, rowId, false), 0);
    ASSERT_EQ(PutI16(kType, type), 0);
    ASSERT_EQ(host::viewInsert(dRvh_, d_), 0) << Messages();
  }
  // Makes a new line (not inserted) with ID `rowId` and TYPE `type` the
  // detail's record.
  void StartLine(int32_t seq, const std::string& rowId, int16_t type) {
    ASSERT_EQ(host::viewRecordClear(dRvh_, d_), 0) << Messages();
    ASSERT_EQ(host::viewPut(dRvh_, d_, kSeqNo, &seq, sizeof seq, false), 0);
    ASSERT_EQ(PutText(kRowId, rowId, false), 0);
    ASSERT_EQ(PutI16(kType, type), 0);
  }

  // The messages posted since the last call, joined by "|", then cleared.
  std::string Messages() {
    std::string out;
    for (const host::Message& m : host::msgAll(session_)) out += (out.empty() ? "" : "|") + m.text;
    host::msgClear(session_);
    return out;
  }

  // False: an installation with the design views only (no GL0110, GL0022).
  bool withHostViews_ = true;
  host::RvHandle hRvh_ = 0, dRvh_ = 0;
  host::ViewHandle h_ = 0, d_ = 0;
};

}  // namespace qxrowd::testing

#endif  // QXROWD_ROWD_RUNTIME_TESTING_H
