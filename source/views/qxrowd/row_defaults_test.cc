// The defaults of a new row: the company-independent ones at their
// offsets in the record image; the account segments of the company through
// the runtime, on a new record and after a record clear, placed by segment
// number, and what an installation without the segment view or without its
// table gives.
#include "row_defaults.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/runtime.h"
#include "rowd_sample_testing.h"
#include "rowd_view.h"
#include "template/runtime_db_testing.h"

namespace qxrowd {
namespace {

TEST(RowDefaults, WrittenAtTheirOffsetsAndNothingElse) {
  std::vector<unsigned char> image(kStoredRecordLength, 0xEE);
  ApplyRowDefaults(image.data());
  auto i16 = [&](size_t at) { return static_cast<int>(image[at] | image[at + 1] << 8); };
  // Row background: code 15, white.
  EXPECT_EQ(i16(2236), 15);
  EXPECT_EQ(i16(2238), 255);
  EXPECT_EQ(i16(2242), 255);
  const size_t sections[] = {2244, 2478, 2716, 2956};
  size_t written = 8;  // the row background
  for (size_t s = 0; s < 4; ++s) {
    SCOPED_TRACE(s);
    const size_t b = sections[s];
    EXPECT_EQ(i16(b + 64), 1);     // CANGROW
    EXPECT_EQ(i16(b + 140), 0);    // BDRCOLR
    EXPECT_EQ(i16(b + 148), 15);   // BCKGCOL
    EXPECT_EQ(i16(b + 154), 255);  // BCKGBLU
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&image[b + 156]), 60),
              "<Default>" + std::string(51, ' '));
    EXPECT_EQ(i16(b + 218), 8);  // FNTSIZE
    EXPECT_EQ(i16(b + 220), 0);  // FNTCOLR
    if (s == 0) {
      EXPECT_EQ(image[b + 232], 0xEE) << "TXTINTERPN keeps its value";
    } else {
      EXPECT_EQ(i16(b + 234), 3);  // NEGATIV
    }
    written += 2 * 8 + 60 + (s == 0 ? 0 : 2);  // eight numbers, the font name, NEGATIV
  }
  size_t touched = 0;
  for (unsigned char c : image) touched += c != 0xEE;
  EXPECT_EQ(touched, written);
}

// --- the account segments ------------------------------------------------------

struct SegmentCase {
  int k;
  const char* id;
  int16_t type;
  const char* desc;
  int16_t length;
};

// SAMINC's active segments; its fourth is inactive.
const std::vector<SegmentCase> kSamIncSegments = {
    {1, "000001", 1, "Account", 4},
    {2, "000002", 2, "Department", 3},
    {3, "000003", 2, "Region", 2},
};

class RowSegments : public testing::SampleRowTest {
 protected:
  // SEG1..SEG10 of the current record hold exactly `want` (by number),
  // every other segment empty (its type the first of its list, 1).
  void ExpectSegments(const std::vector<SegmentCase>& want) {
    for (int k = 1; k <= kSegments; ++k) {
      SCOPED_TRACE("segment " + std::to_string(k));
      SegmentCase c = {k, "", 1, "", 0};
      for (const SegmentCase& w : want)
        if (w.k == k) c = w;
      EXPECT_EQ(testing::TrimRight(GetText(SegId(k))), c.id);
      EXPECT_EQ(GetI16(SegType(k)), c.type);
      EXPECT_EQ(testing::TrimRight(GetText(SegDesc(k))), c.desc);
      EXPECT_EQ(GetI16(SegLen(k)), c.length);
    }
  }

 public:
  // Sets the active switch of segment `id` through GL0022.
  void SetSegmentActive(const char* id, int16_t active) {
    host::RvHandle rvh = 0;
    host::ViewHandle view = 0;
    Open("GL0022", &rvh, &view);
    char key[6];
    std::memset(key, ' ', sizeof key);
    std::memcpy(key, id, std::strlen(id));
    ASSERT_EQ(host::viewPut(rvh, view, 1, key, sizeof key, false), 0);
    ASSERT_EQ(host::viewRead(rvh, view), 0) << Messages();
    ASSERT_EQ(host::viewPut(rvh, view, 6, &active, sizeof active, false), 0);
    ASSERT_EQ(host::viewUpdate(rvh, view), 0) << Messages();
  }
};

TEST_F(RowSegments, NewRecordAndRecordClearTakeTheActiveSegments) {
  ExpectSegments(kSamIncSegments);  // the open initialised a new record
  // Values that are not the company's are replaced on a clear and an init.
  ASSERT_EQ(PutI16(SegLen(1), 9), 0);
  ASSERT_EQ(PutText(SegDesc(2), "Changed", false), 0);
  ASSERT_EQ(PutText(SegId(4), "000004", false), 0);
  ASSERT_EQ(host::viewRecordClear(rvh_, view_), 0) << Messages();
  ExpectSegments(kSamIncSegments);
  ASSERT_EQ(PutI16(SegLen(3), 7), 0);
  ASSERT_EQ(host::viewInit(rvh_, view_), 0) << Messages();
  ExpectSegments(kSamIncSegments);
  EXPECT_EQ(Messages(), "");
}

// An inactive segment between two active ones keeps its own place empty:
// the third segment stays segment 3, whose selections (SELECTBY 7) and
// account field (ACSEGVAL03) are by number.
TEST_F(RowSegments, InactiveSegmentLeavesItsOwnPlaceEmpty) {
  SetSegmentActive("000002", 0);
  struct Restore {
    RowSegments* t;
    ~Restore() { t->SetSegmentActive("000002", 1); }
  } restore{this};
  ASSERT_EQ(host::viewRecordClear(rvh_, view_), 0) << Messages();
  ExpectSegments({kSamIncSegments[0], kSamIncSegments[2]});
  ASSERT_EQ(PutI16(SelectBy(1), 7), 0);
  EXPECT_EQ(MaskOf(SelectFr(1)), "%-2N");
  EXPECT_EQ(testing::TrimRight(GetText(SelectTo(1))), "ZZ");
  ASSERT_EQ(PutI16(SelectBy(1), 6), 0);  // segment 2, not active
  EXPECT_EQ(MaskOf(SelectFr(1)), "%-15N");
  EXPECT_EQ(testing::TrimRight(GetText(SelectTo(1))), "");
}

// Installations without the company's segments: with no segment view at
// all a row simply has none; with the view but no segment table in the
// company the initialisation fails, and so does the open, leaving nothing
// open.
class RowSegmentsMissing : public tmpl::testing::RuntimeDbTest {
 protected:
  RowSegmentsMissing() : RuntimeDbTest("SAMLTD", "DESIGNER") {}
};

TEST_F(RowSegmentsMissing, NoSegmentViewGivesARowWithoutSegments) {
  Register({{"QX0111", "libqxrowd.so"}});
  CreateTables("QX0111");
  host::RvHandle rvh = 0;
  const host::ViewHandle view = Open("QX0111", &rvh);
  ASSERT_NE(view, 0u) << MessageTexts();
  EXPECT_EQ(host::viewRecordClear(rvh, view), 0);
  for (int k = 1; k <= kSegments; ++k) {
    int16_t length = -1;
    char id[6];
    ASSERT_EQ(host::viewGet(rvh, view, SegLen(k), &length, sizeof length), 0);
    ASSERT_EQ(host::viewGet(rvh, view, SegId(k), id, sizeof id), 0);
    EXPECT_EQ(length, 0) << k;
    EXPECT_EQ(std::string(id, sizeof id), "      ") << k;
  }
  EXPECT_EQ(host::msgCount(session_), 0) << MessageTexts();
}

TEST_F(RowSegmentsMissing, SegmentViewWithoutItsTableFailsTheInitialisation) {
  Register({{"QX0111", "libqxrowd.so"}, {"GL0022", "libgl0022.so"}});
  CreateTables("QX0111");
  const int openBefore = host::viewOpenCount();
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  const host::Status s = host::viewOpenById(session_, host::viewIdFromText("QX0111"), link_, 0,
                                            nullptr, 0, &rvh, &view);
  EXPECT_TRUE(host::isError(s)) << s;
  EXPECT_EQ(view, 0u);
  EXPECT_EQ(host::viewOpenCount(), openBefore);
  EXPECT_GT(host::msgCount(session_), 0);
}

}  // namespace
}  // namespace qxrowd
