// The default process command of QX0120 (command 0) through the runtime
// (colh_process_testing.h): it restores the predefined sets that were
// deleted, exactly as the table creation wrote them, and leaves the sets a
// user changed and the record the client holds as they are.
#include <gtest/gtest.h>

#include "colh_process_testing.h"

namespace qxcolh {
namespace {

using namespace process_testing;

// Every stored field of the header record the instance holds, as bytes.
std::vector<std::string> HeaderFields(host::RvHandle r, host::ViewHandle v) {
  std::vector<std::string> out;
  for (int32_t n = 1; n < kProcessCmd; ++n) {
    const uint16_t size = tmpl::FieldDef(kView, n).wLength;
    std::string b(size, '\0');
    EXPECT_EQ(host::viewGet(r, v, n, b.data(), size), 0) << n;
    out.push_back(b);
  }
  return out;
}

// Every field of every line of the current set, as bytes, line by line.
std::vector<std::vector<std::string>> LineFields(host::RvHandle r, host::ViewHandle v) {
  std::vector<std::vector<std::string>> out;
  uint16_t count = 0;
  EXPECT_EQ(host::viewFieldCount(r, v, &count), 0);
  EXPECT_EQ(host::viewBrowse(r, v, "", true), 0);
  while (host::viewFetch(r, v) == 0) {
    std::vector<std::string> line;
    for (int32_t n = 1; n <= count; ++n) {
      uint16_t type[4] = {};
      EXPECT_EQ(host::viewType(r, v, n, type), 0);
      // A field the view does not give out (its status instead of 0) is
      // compared by that status.
      std::string b(type[1], '\0');
      const host::Status got = host::viewGet(r, v, n, b.data(), type[1]);
      line.push_back(got == 0 ? b : "status " + std::to_string(got));
    }
    out.push_back(line);
  }
  return out;
}

TEST_F(ColhProcessTest, CommandZeroRestoresTheMissingPredefinedSets) {
  // CYPYV as the table creation wrote it, header and columns.
  Read("CYPYV");
  const std::vector<std::string> header = HeaderFields(hr_, h_);
  const std::vector<std::vector<std::string>> lines = LineFields(dr_, d_);
  ASSERT_EQ(lines.size(), 4u);
  // A user changed CYB1V (header and a column) and deleted CYPYV.
  Read("CYB1V");
  ASSERT_EQ(PutText(hr_, h_, kDesc, "Mine now"), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColSetId, "CYB1V"), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kColId, "A"), 0);
  ASSERT_EQ(host::viewRead(dr_, d_), 0);
  ASSERT_EQ(PutText(dr_, d_, qxdesign::cold::kHeader1, "My heading"), 0);
  ASSERT_EQ(host::viewUpdate(dr_, d_), 0);
  ASSERT_EQ(host::viewUpdate(hr_, h_), 0) << ::testing::PrintToString(Messages());
  Read("CYB1V");
  const std::vector<std::string> changedHeader = HeaderFields(hr_, h_);
  const std::vector<std::vector<std::string>> changedLines = LineFields(dr_, d_);
  Read("CYPYV");
  ASSERT_EQ(host::viewDelete(hr_, h_), 0) << ::testing::PrintToString(Messages());
  ASSERT_EQ(host::viewCancel(hr_, h_), 0);
  ASSERT_EQ(PutText(hr_, h_, kColSetId, "CYPYV"), 0);
  ASSERT_NE(host::viewRead(hr_, h_), 0);
  Messages();

  // The client holds a record of its own, not saved.
  ASSERT_EQ(host::viewInit(hr_, h_), 0);
  ASSERT_EQ(PutText(hr_, h_, kColSetId, "MINE"), 0);
  ASSERT_EQ(PutText(hr_, h_, kDesc, "Not saved yet"), 0);
  const std::vector<std::string> own = HeaderFields(hr_, h_);
  EXPECT_EQ(Command(0, ""), 0) << ::testing::PrintToString(Messages());
  EXPECT_EQ(HeaderFields(hr_, h_), own);

  Read("CYPYV");
  EXPECT_EQ(HeaderFields(hr_, h_), header);
  EXPECT_EQ(LineFields(dr_, d_), lines);
  Read("CYB1V");
  EXPECT_EQ(HeaderFields(hr_, h_), changedHeader);
  EXPECT_EQ(LineFields(dr_, d_), changedLines);
  // With every set there, the command changes nothing.
  EXPECT_EQ(Command(0, ""), 0) << ::testing::PrintToString(Messages());
  Read("CYPYV");
  EXPECT_EQ(HeaderFields(hr_, h_), header);
  EXPECT_EQ(LineFields(dr_, d_), lines);
}

}  // namespace
}  // namespace qxcolh
