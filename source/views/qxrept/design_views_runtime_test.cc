// The three column set and report specification plug-ins through the
// runtime: each is loaded by view ID from a registry, answers the
// identification requests, creates its tables in a company, and answers
// field information (count, names, types) for an open instance.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/link.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/table.h"
#include "host/text.h"
#include "template/runtime_db_testing.h"

namespace {

using host::RvHandle;
using host::ViewHandle;

// One row per plug-in: view ID, shared library, table count, the table names as 8-byte blocks,
// field count, the text ID of its description, and four probe fields.
struct DesignView {
  const char* id;
  const char* module;
  uint16_t tables;
  // For example, two tables give the 16 bytes "QXREPT  QXREPT2 ".
  std::string tableNames;  // 8 characters each, back to back
  uint16_t fields;
  int32_t textBase;
  // A few fields: number, name, host type, size.
  struct Field {
    int32_t number;
    const char* name;
    uint16_t type;
    uint16_t size;
  } probes[4];
};

// In each row the last probe is the view's highest field number (381, 176, 514), so the test also
// confirms that the field count reaches that far.
const DesignView kViews[] = {
    {"QX0120",
     "libqxcolh.so",
     1,
     "QXCOLH  ",
     381,
     4000,
     {{1, "COLSETID", host::kTypeText, 12},
      {8, "COLWIDTH", host::kTypeDecimal, 10},
      {377, "SPANLIKE10", host::kTypeInt16, 2},
      {381, "TOPOSORT", host::kTypeText, 300}}},
    {"QX0121",
     "libqxcold.so",
     1,
     "QXCOLD  ",
     176,
     5000,
     {{2, "COLID", host::kTypeText, 3},
      {83, "COL14OP", host::kTypeInt16, 2},
      {136, "FORMULA", host::kTypeText, 1024},
      {176, "SEG10LEN", host::kTypeInt16, 2}}},
    {"QX0190",
     "libqxrept.so",
     2,
     "QXREPT  QXREPT2 ",
     514,
     7000,
     {{1, "REPTDEFID", host::kTypeText, 12},
      {69, "AUDITINFO", host::kTypeInt16, 2},
      {70, "BLNKLBFR1", host::kTypeInt16, 2},
      {514, "PRNTCPTO5", host::kTypeInt16, 2}}},
};

class DesignViewsRuntimeTest : public tmpl::testing::RuntimeDbTest,
                               public ::testing::WithParamInterface<DesignView> {
 protected:
  // All three plug-ins are registered before every test, whichever one the parameter picks, so
  // rvLoad by view ID can find the module.
  void SetUp() override {
    RuntimeDbTest::SetUp();
    for (const DesignView& v : kViews)
      ASSERT_EQ(host::rvRegister(session_, host::viewIdFromText(v.id), v.module, 0), 0) << v.id;
  }

  // No view instance may stay open and no plug-in may stay loaded, so every test has to close its
  // views and release its loads.
  void TearDown() override {
    EXPECT_EQ(host::viewOpenCount(), 0);
    EXPECT_EQ(host::rvLoadedCount(), 0);
    RuntimeDbTest::TearDown();
  }
};

TEST_P(DesignViewsRuntimeTest, IdentifiesItselfAndItsTables) {
  const DesignView& v = GetParam();
  RvHandle rvh = 0;
  ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText(v.id), &rvh), 0);
  char build[3] = {};
  unsigned char date[5] = {};
  // Only the 3 build characters are compared; the 5-byte date buffer is filled but not checked.
  EXPECT_EQ(host::rvIdentify(rvh, session_, host::ID_BUILD, build, 3, date), 0);
  EXPECT_EQ(std::string(build, 3), "63A");
  char description[80] = {};
  // One byte less than the buffer is passed, so the zero-filled last byte ends the string that
  // std::string reads.
  EXPECT_EQ(host::rvIdentify(rvh, session_, host::ID_DESCRIPTION, description,
                             sizeof description - 1, nullptr),
            0);
  EXPECT_EQ(std::string(description), host::textGet(host::kAppQX, v.textBase));
  uint16_t count = 0;
  EXPECT_EQ(host::rvIdentify(rvh, session_, host::ID_TABLE_COUNT, nullptr, 0, &count), 0);
  EXPECT_EQ(count, v.tables);
  // The buffer is filled with '?' so any byte the plug-in leaves unwritten shows up in the
  // comparison.
  std::string names(8 * v.tables, '?');
  EXPECT_EQ(host::rvIdentify(rvh, session_, host::ID_TABLE_NAMES, names.data(),
                             static_cast<int32_t>(names.size()), nullptr),
            0);
  EXPECT_EQ(names, v.tableNames);
  host::rvRelease(rvh);
}

TEST_P(DesignViewsRuntimeTest, CreatesItsTablesAndAnswersFieldInformation) {
  const DesignView& v = GetParam();
  RvHandle rvh = 0;
  ASSERT_EQ(host::rvLoad(session_, host::viewIdFromText(v.id), &rvh), 0);
  // Creates the plug-in's tables in link_'s company. If this fails, the number of messages on the
  // session is reported.
  ASSERT_EQ(host::viewCreate(rvh, session_, link_), 0) << host::msgAll(session_).size();
  ViewHandle view = 0;
  const host::Status open = host::viewInstanceOpen(rvh, session_, link_, 0, nullptr, 0, &view);
  ASSERT_EQ(open, 0);
  uint16_t fields = 0;
  EXPECT_EQ(host::viewFieldCount(rvh, view, &fields), 0);
  EXPECT_EQ(fields, v.fields);
  for (const DesignView::Field& f : v.probes) {
    SCOPED_TRACE(f.name);
    // The name comes back as 10 bytes with no terminator. It is compared with the probe name
    // padded with blanks, for example "COLID" plus five blanks.
    char name[10];
    int32_t number = 0;
    EXPECT_EQ(host::viewField(rvh, view, f.number, name, &number), 0);
    std::string padded = f.name;
    padded.resize(10, ' ');
    EXPECT_EQ(std::string(name, 10), padded);
    EXPECT_EQ(number, f.number);
    // type[0] is the host type and type[1] the size; the other two entries are not checked.
    uint16_t type[4] = {};
    EXPECT_EQ(host::viewType(rvh, view, f.number, type), 0);
    EXPECT_EQ(type[0], f.type);
    EXPECT_EQ(type[1], f.size);
  }
  // The close comes before the release, and both are needed for the counts checked in TearDown.
  EXPECT_EQ(host::viewClose(rvh, view), 0);
  host::rvRelease(rvh);
}

INSTANTIATE_TEST_SUITE_P(ColumnSetsAndReportSpecifications, DesignViewsRuntimeTest,
                         ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<DesignView>& i) {
                           // Each instance is named after its view ID, for example
                           // ColumnSetsAndReportSpecifications/DesignViewsRuntimeTest.IdentifiesItselfAndItsTables/QX0120.
                           return std::string(i.param.id);
                         });

}  // namespace
