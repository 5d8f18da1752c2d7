// The definition of QX0110: counts, offsets and boundary names, attribute
// entries, keys, composites and security; then the real module through the
// runtime (identification, field information, new-record defaults).
#include "rowh_view.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "host/date.h"
#include "host/link.h"
#include "host/runtime.h"
#include "host/session.h"
#include "host/text.h"

namespace qxrowh {
namespace {

// Builds the string from the whole fixed-width name array, not up to a NUL, then drops the
// trailing blanks, so "SWACTV" padded to the array's width compares equal to "SWACTV".
std::string Name(const host::FieldEntry& e) {
  std::string s(e.name, sizeof e.name);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Short names for the host type codes, so each row of the case table below fits on one line.
constexpr uint16_t T = host::kTypeText, I16 = host::kTypeInt16, I32 = host::kTypeInt32,
                   D = host::kTypeDate;

TEST(RowhView, TablesAndViewFields) {
  // DescriptorCheck answers 0 when the assembled descriptor passes its checks. Table 1 is 18 bytes
  // because its four fields sit at offsets 0, 2, 14 and 16 with widths 2, 12, 2 and 2.
  EXPECT_EQ(tmpl::DescriptorCheck(kView), 0);
  const tmpl::TableDef& t = kView.tables[0];
  EXPECT_EQ(std::string(t.spec->name, 8), "QXROWH  ");
  EXPECT_EQ(t.spec->recordLength, 188);
  EXPECT_EQ(t.spec->fieldCount, 28);
  EXPECT_EQ(kView.tables[1].spec->recordLength, 18);
  EXPECT_EQ(kView.tables[1].spec->fieldCount, 4);
  ASSERT_EQ(kView.fieldCount, 28);
  // One row per field: the table it lives in and its offset, width and type there. CUSTCOL16 at
  // 184 is CUSTCOL1's 124 plus 15 times 4, and 184 + 4 is the 188-byte record.
  const struct {
    int32_t field;
    const char* name;
    int table;
    uint16_t offset, size, type;
  } cases[] = {
      {kRowSetId, "ROWSETID", 0, 0, 12, T},       {kDesc, "DESC", 0, 36, 60, T},
      {kSwActv, "SWACTV", 0, 96, 2, I16},         {kDateInac, "DATEINAC", 0, 98, 5, D},
      {kDateLastMn, "DATELASTMN", 0, 103, 5, D},  {kLastMnBy, "LASTMNBY", 0, 108, 12, T},
      {kSwAutoNo, "SWAUTONO", 0, 120, 2, I16},    {kIncrement, "INCREMENT", 0, 122, 2, I16},
      {CustCol(1), "CUSTCOL1", 0, 124, 4, I32},   {CustCol(16), "CUSTCOL16", 0, 184, 4, I32},
      {kProcessCmd, "PROCESSCMD", 1, 0, 2, I16},  {kCopyTo, "COPYTO", 1, 2, 12, T},
      {kRenStartNo, "RENSTARTNO", 1, 14, 2, I16}, {kRenIncrmnt, "RENINCRMNT", 1, 16, 2, I16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(tmpl::FieldValid(kView, c.field));
    EXPECT_EQ(kView.attrs[c.field].tblNo, c.table);
    const host::FieldEntry& e = tmpl::FieldDef(kView, c.field);
    EXPECT_EQ(Name(e), c.name);
    EXPECT_EQ(e.offset, c.offset);
    EXPECT_EQ(e.wLength, c.size);
    EXPECT_EQ(e.type, c.type);
    // MakeAttrs sets each label to kTextBase + 3 + n, so this check holds the sum at 2003 + n for
    // every field.
    EXPECT_EQ(kView.attrs[c.field].label, 2003 + c.field);
  }
  // The audit stamp follows the key.
  EXPECT_EQ(Name(t.fields[1]), "AUDTDATE");
  // Index 4 is the table's fifth stored field. It starts at byte 30, after the 12-byte key at 0
  // and before DESC at 36.
  EXPECT_EQ(t.fields[4].offset, 30);
}

TEST(RowhView, AttributesKeysCompositesSecurity) {
  // A kind of 'M' is a mask whose text is `text`. A kind of 'L' is a list of `count` entries with
  // consecutive texts from `text` and values 0 to count - 1; PROCESSCMD's six entries use texts
  // 2109 to 2114, and its last value is 5. A kind of 0 means the field has no presentation.
  const struct {
    int32_t field;
    char kind;
    uint16_t text;
    uint16_t count;
  } pres[] = {
      {kRowSetId, 'M', 2103, 1}, {kCopyTo, 'M', 2104, 1},     {kSwAutoNo, 'L', 2105, 2},
      {kSwActv, 'L', 2107, 2},   {kProcessCmd, 'L', 2109, 6}, {kDesc, 0, 0, 0},
      {CustCol(3), 0, 0, 0},     {kRenStartNo, 0, 0, 0},
  };
  for (const auto& c : pres) {
    SCOPED_TRACE(c.field);
    const tmpl::EditRecord* p = kView.attrs[c.field].presentation;
    if (c.kind == 0) {
      EXPECT_EQ(p, nullptr);
      continue;
    }
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->kind, c.kind);
    EXPECT_EQ(p->count, c.count);
    if (c.kind == 'M') {
      EXPECT_EQ(p->maskText, c.text);
    } else {
      EXPECT_EQ(p->texts[0], c.text);
      EXPECT_EQ(p->values[c.count - 1], c.count - 1);
      EXPECT_EQ(p->texts[c.count - 1], c.text + c.count - 1);
    }
  }
  // This mirrors MakeAttrs. Only the three stamp fields start with kAttrStatic10, and only
  // INCREMENT has a check function.
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    const bool stamped = n == kDateInac || n == kDateLastMn || n == kLastMnBy;
    EXPECT_EQ(kView.attrs[n].initialFlags, stamped ? tmpl::kAttrStatic10 : 0u) << n;
    EXPECT_EQ(kView.attrs[n].check != nullptr, n == kIncrement) << n;
  }
  ASSERT_EQ(kView.keyCount, 1);
  EXPECT_EQ(kView.keys[0].nameText, 2002);
  EXPECT_EQ(kView.keys[0].fields[0], kRowSetId);
  EXPECT_EQ(kView.layer, tmpl::LayerKind::kHeaderLines);
  ASSERT_EQ(tmpl::CompositeCount(kView), 5);
  EXPECT_EQ(kView.detailComposites, 1);
  const struct {
    const char* id;
    uint32_t flags;
  } comps[] = {{"QX0111", 0}, {"QX0110", 0}, {"QX0111", 0}, {"QX0111", 0x40}, {"QX0111", 0x40}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_STREQ(kView.composites[i].viewId, comps[i].id);
    EXPECT_EQ(kView.composites[i].openFlags, comps[i].flags);
  }
  // Resource names are compared as 10 fixed bytes, so the shorter name must carry its trailing
  // blank.
  ASSERT_EQ(kView.securityCount, 2);
  EXPECT_EQ(std::string(kView.security[0].resource, 10), "QXDESIGNER");
  EXPECT_EQ(kView.security[0].rights, 0x1Fu);
  EXPECT_EQ(std::string(kView.security[1].resource, 10), "QXCOMMINQ ");
  EXPECT_EQ(kView.security[1].rights, 0x08u);
}

TEST(RowhView, EveryTextExists) {
  // A text number counts as present when textGet returns a non-empty string for it in the QX text
  // table.
  auto has = [](int number) { return !host::textGet(host::kAppQX, number).empty(); };
  for (int32_t n = 1; n <= kViewFieldCount; ++n) {
    EXPECT_TRUE(has(kView.attrs[n].label)) << n;
    const tmpl::EditRecord* p = kView.attrs[n].presentation;
    if (p == nullptr) continue;
    if (p->kind == 'M') {
      EXPECT_TRUE(has(p->maskText)) << n;
    }
    for (int k = 0; p->kind == 'L' && k < p->count; ++k) EXPECT_TRUE(has(p->texts[k])) << n;
  }
  EXPECT_TRUE(has(kView.keys[0].nameText));
  // This is the label of the last field, whose number is 2003 + kRenIncrmnt.
  EXPECT_EQ(host::textGet(host::kAppQX, 2003 + kRenIncrmnt), "Renumber Increment");
}

// The fixture loads the built module through the runtime, not the descriptor alone. It sets up a
// temporary directory, a session for user DESIGNER and company SAMLTD with a fixed date, a data
// directory, a link and a registry holding libqxrowh.so.
class RowhModule : public ::testing::Test {
 protected:
  static constexpr uint32_t kId = host::viewIdFromText("QX0110");

  void SetUp() override {
    // The third argument 1 overwrites any KLV_PLUGIN_DIR already in the environment with the value
    // the build passes in as a macro.
    setenv("KLV_PLUGIN_DIR", KLV_PLUGIN_DIR, 1);
    std::string pattern = (std::filesystem::temp_directory_path() / "klv-rowh-XXXXXX").string();
    // mkdtemp replaces the XXXXXX of the pattern in place, so `pattern` becomes the name of the
    // new directory. A null result means the directory was not created.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    session_ = host::sessionOpen("DESIGNER", "SAMLTD");
    ASSERT_NE(session_, 0u);
    host::sessionSetDate(session_, 20250115);
    ASSERT_EQ(host::dbCreateDirectory(dir_ + "/data"), 0);
    ASSERT_EQ(host::lnkOpen(session_, "SAMLTD", true, &link_), 0);
    ASSERT_EQ(host::rvRegistryCreate(session_, dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegistryAttach(dir_ + "/registry"), 0);
    ASSERT_EQ(host::rvRegister(session_, kId, "libqxrowh.so", 0), 0);
    ASSERT_EQ(host::rvLoad(session_, kId, &rvh_), 0);
  }

  void TearDown() override {
    if (rvh_ != 0) host::rvRelease(rvh_);
    // After the release, no module may remain loaded. remove_all takes an error_code so a failed
    // cleanup does not throw from TearDown.
    EXPECT_EQ(host::rvLoadedCount(), 0);
    host::rvRegistryDetach();
    host::lnkCloseSession(session_);
    host::sessionClose(session_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::string dir_;
  host::SessionId session_ = 0;
  host::LinkId link_ = 0;
  host::RvHandle rvh_ = 0;
};

TEST_F(RowhModule, IdentifiesItselfAndAnswersFieldInformation) {
  char buf[64] = {};
  // The buffer length of 8 takes exactly one blank-padded table name.
  ASSERT_EQ(host::rvIdentify(rvh_, session_, host::ID_TABLE_NAMES, buf, 8, nullptr), 0);
  EXPECT_EQ(std::string(buf, 8), "QXROWH  ");
  std::memset(buf, 0, sizeof buf);
  ASSERT_EQ(host::rvIdentify(rvh_, session_, host::ID_DESCRIPTION, buf, sizeof buf, nullptr), 0);
  const std::string description = host::textGet(host::kAppQX, kTextBase);
  EXPECT_FALSE(description.empty());
  EXPECT_EQ(std::string(buf), description);

  // viewCreate runs before viewOpen, so the view's tables exist on the link before the view is
  // opened.
  ASSERT_EQ(host::viewCreate(rvh_, session_, link_), 0);
  host::ViewHandle view = 0;
  ASSERT_EQ(host::viewOpen(rvh_, session_, link_, &view), 0);
  uint16_t count = 0;
  EXPECT_EQ(host::viewFieldCount(rvh_, view, &count), 0);
  EXPECT_EQ(count, kViewFieldCount);
  // The name comes back as 10 bytes with no terminator, so it is compared as exactly 10 bytes.
  char name[10];
  int32_t number = 0;
  ASSERT_EQ(host::viewField(rvh_, view, kRenIncrmnt, name, &number), 0);
  EXPECT_EQ(std::string(name, 10), "RENINCRMNT");
  uint16_t type[4] = {};
  // type[0] holds the type code and type[1] holds the width, which is 4 for a 32-bit colour.
  ASSERT_EQ(host::viewType(rvh_, view, CustCol(16), type), 0);
  EXPECT_EQ(type[0], host::kTypeInt32);
  EXPECT_EQ(type[1], 4);

  // A new record: active, stamped with the session's user and date, and
  // the renumbering arguments at 10 and 10.
  ASSERT_EQ(host::viewInit(rvh_, view), 0);
  // cmd starts at -1, so the check below proves that viewGet wrote kCmdNone into it.
  int16_t swactv = 0, start = 0, step = 0, cmd = -1;
  EXPECT_EQ(host::viewGet(rvh_, view, kSwActv, &swactv, sizeof swactv), 0);
  EXPECT_EQ(host::viewGet(rvh_, view, kRenStartNo, &start, sizeof start), 0);
  EXPECT_EQ(host::viewGet(rvh_, view, kRenIncrmnt, &step, sizeof step), 0);
  EXPECT_EQ(host::viewGet(rvh_, view, kProcessCmd, &cmd, sizeof cmd), 0);
  EXPECT_EQ(swactv, 1);
  EXPECT_EQ(start, kDefaultRenStart);
  EXPECT_EQ(step, kDefaultRenStep);
  EXPECT_EQ(cmd, kCmdNone);
  char user[12];
  EXPECT_EQ(host::viewGet(rvh_, view, kLastMnBy, user, sizeof user), 0);
  // LASTMNBY holds the session's user, blank-padded to 12 characters.
  EXPECT_EQ(std::string(user, 12), "DESIGNER    ");
  EXPECT_EQ(host::viewClose(rvh_, view), 0);
}

}  // namespace
}  // namespace qxrowh
