// The upgrade: the version table, a company at "67A" level 2 brought to
// the current layout with its data kept and its output tables emptied, a
// run that fails in step 10 and completes when run again, the options'
// port of a company at "69A" level 3 widened with its values kept, and
// versions the table does not know refused with nothing changed.
//
// A company at an older level is made from a fresh one: each table an
// older release had without some fields, or with an integer in 16 bits, is
// made again from its current stored description in that layout (offsets
// closed up, keys kept) and given two rows whose values must survive.
#include "upgrade.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstring>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/record.h"
#include "init_testing.h"
#include "init_view.h"

namespace qxinit::testing {
namespace {

TEST(UpgradeTable, FirstStepByVersion) {
  struct Case {
    const char* version;
    int16_t level;
    int step;
  };
  const Case cases[] = {
      {"64A", 0, 1},
      {"64A", 1, 2},
      {"65A", 0, 3},
      {"65A", 3, 6},
      {"66A", 0, 6},
      {"67A", 0, 6},
      {"67A", 2, 8},
      {"67A", 4, 10},
      {"68A", 3, 14},
      {"68A", 4, kFinalStep},
      {"69A", 2, kFinalStep},
      {"69A", 3, kFinalStep},
      {"69A", 4, kNoStep},
      // Not in the table: older, a gap, newer.
      {"63A", 0, kUnknownVersion},
      {"64A", 2, kUnknownVersion},
      {"66A", 1, kUnknownVersion},
      {"69A", 5, kUnknownVersion},
      {"70A", 0, kUnknownVersion},
      {"   ", 0, kUnknownVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + "/" + std::to_string(c.level));
    EXPECT_EQ(FirstUpgradeStep(c.version, c.level), c.step);
  }
}

// What is written after a step names the next step, so that a run stopped
// there resumes with it; after the final step the current version.
TEST(UpgradeTable, TheVersionWrittenAfterEachStepNamesTheNextOne) {
  for (int step = 2; step <= kFinalStep; ++step) {
    char version[4];
    int16_t level = -1;
    VersionBefore(step, version, &level);
    EXPECT_EQ(FirstUpgradeStep(version, level), step) << step;
  }
  char version[4];
  int16_t level = -1;
  VersionBefore(kFinalStep + 1, version, &level);
  EXPECT_STREQ(version, "69A");
  EXPECT_EQ(level, 4);
  VersionBefore(8, version, &level);
  EXPECT_STREQ(version, "67A");
  EXPECT_EQ(level, 2);
  VersionBefore(kFinalStep, version, &level);
  EXPECT_STREQ(version, "68A");
  EXPECT_EQ(level, 4);
  // The steps are numbered in order, the last one final.
  for (int i = 0; i < kFinalStep; ++i) EXPECT_EQ(kUpgradeSteps[i].number, i + 1);
}

// --- older layouts ------------------------------------------------------------

struct OldTable {
  const char* table;
  std::vector<std::string> later;          // the fields later steps add
  bool output;                             // rows are lost by the upgrade
  std::vector<std::string> narrower = {};  // integers an older level held in 16 bits
};

// The test value of integer field f in row r (1 or 2), from the row and
// the field's name.
int32_t IntValue(const host::FieldEntry& f, int row) {
  int sum = 0;
  for (char c : FieldName(f)) sum += c;
  return f.type == host::kTypeInt16 ? row * 100 + sum % 50 : row * 100000 + sum;
}

// The value of 16- or 32-bit integer field f of `image`.
int32_t IntAt(const unsigned char* image, const host::FieldEntry& f) {
  if (f.type == host::kTypeInt16) {
    int16_t v = 0;
    std::memcpy(&v, image + f.offset, sizeof v);
    return v;
  }
  int32_t v = 0;
  std::memcpy(&v, image + f.offset, sizeof v);
  return v;
}

// The test value of field f in row r (1 or 2): texts and integers carry
// the row and the field's name; other types stay empty.
void PutValue(unsigned char* image, const host::FieldEntry& f, int row) {
  unsigned char* at = image + f.offset;
  const std::string name = FieldName(f);
  switch (f.type) {
    case host::kTypeText: {
      const std::string text = std::to_string(row) + name;
      std::memset(at, ' ', f.wLength);
      std::memcpy(at, text.data(), std::min<size_t>(text.size(), f.wLength));
      break;
    }
    case host::kTypeInt16: {
      const int16_t v = static_cast<int16_t>(IntValue(f, row));
      std::memcpy(at, &v, sizeof v);
      break;
    }
    case host::kTypeInt32: {
      const int32_t v = IntValue(f, row);
      std::memcpy(at, &v, sizeof v);
      break;
    }
    case host::kTypeBytes: std::memset(at, f.wLength == 1 ? row : '0' + row, f.wLength); break;
    default: std::memset(at, 0, f.wLength);
  }
}

bool Checked(const host::FieldEntry& f) {
  return (f.type == host::kTypeText || f.type == host::kTypeInt16 || f.type == host::kTypeInt32) &&
         FieldName(f).rfind("AUDT", 0) != 0;
}

class UpgradeTest : public tmpl::testing::SampleInstallTest {
 protected:
  static void SetUpTestSuite() {
    SetUpInstallation("qxinit_upg", ProductViews(), {}, {"SAMINC", "SAMEUR", "SAMLTD"});
  }

  struct Company {
    explicit Company(int c)
        : org(companies_[c]), link(links_[c]), views(session_, link), instance(session_, link) {
      EXPECT_EQ(host::apprOpen(session_, org, &apprec), 0);
      EXPECT_EQ(instance.status(), 0);
      run.desc = &kView;
      run.view = instance.get();
      run.session = session_;
      run.link = link;
      run.apprec = apprec;
      run.views = &views;
    }
    ~Company() { host::apprClose(apprec); }
    host::Status Activate() {
      host::Status s = NewActivation(run);
      if (!host::isError(s)) s = WriteAppRecords(run);
      return s;
    }
    const char* org;
    host::LinkId link;
    DirectSubviews views;
    ActivationInstance instance;
    host::AppRecHandle apprec = 0;
    ActivationRun run;
  };

  // The key words of stored table `table` of company `org`, read from the
  // company's catalogue, with field indexes renumbered for `fields`.
  static std::vector<uint16_t> KeyWords(const char* org, const char* table,
                                        const std::vector<host::FieldEntry>& current,
                                        const std::vector<host::FieldEntry>& fields) {
    std::vector<uint16_t> words;
    sqlite3* db = nullptr;
    const std::string path = *dir_ + "/" + org + ".db";
    EXPECT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT flags, segments FROM klv_keys WHERE tbl = ?1 "
                                 "ORDER BY keyno",
                                 -1, &st, nullptr),
              SQLITE_OK);
    sqlite3_bind_text(st, 1, table, -1, SQLITE_STATIC);
    while (sqlite3_step(st) == SQLITE_ROW) {
      words.push_back(static_cast<uint16_t>(sqlite3_column_int(st, 0)));
      std::vector<uint16_t> segments;
      std::string list = reinterpret_cast<const char*>(sqlite3_column_text(st, 1));
      size_t pos = 0;
      while (pos < list.size()) {
        const size_t comma = list.find(',', pos);
        const int index = std::stoi(list.substr(pos, comma - pos));
        const std::string name = FieldName(current[index]);
        for (size_t i = 0; i < fields.size(); ++i)
          if (FieldName(fields[i]) == name) segments.push_back(static_cast<uint16_t>(i));
        pos = comma == std::string::npos ? list.size() : comma + 1;
      }
      words.push_back(static_cast<uint16_t>(segments.size()));
      words.insert(words.end(), segments.begin(), segments.end());
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return words;
  }

  // Makes `t` again without its later fields, its narrower ones in 16 bits,
  // and writes two rows. Returns the older layout.
  static std::vector<host::FieldEntry> MakeOlder(Company& co, const OldTable& t) {
    const std::vector<host::FieldEntry> current = StoredFields(co.link, t.table);
    EXPECT_FALSE(current.empty()) << t.table;
    std::vector<host::FieldEntry> old;
    uint16_t offset = 0;
    for (const host::FieldEntry& f : current) {
      bool later = false;
      for (const std::string& n : t.later) later = later || FieldName(f) == n;
      if (later) continue;
      host::FieldEntry o = f;
      for (const std::string& n : t.narrower) {
        if (FieldName(f) != n) continue;
        o.type = host::kTypeInt16;
        o.wLength = 2;
      }
      o.offset = offset;
      offset = static_cast<uint16_t>(offset + o.wLength);
      old.push_back(o);
    }
    EXPECT_EQ(old.size() + t.later.size(), current.size()) << t.table;
    const std::vector<uint16_t> keys = KeyWords(co.org, t.table, current, old);
    host::TableSpec spec{};
    std::memset(spec.name, ' ', sizeof spec.name);
    std::memcpy(spec.name, t.table, std::strlen(t.table));
    spec.recordLength = offset;
    spec.fieldCount = static_cast<uint16_t>(old.size());
    spec.kind = host::kTableStored;
    for (size_t w = 0; w < keys.size(); w += 2 + keys[w + 1]) {
      if (spec.keyCount == 0) spec.key0Segments = keys[w + 1];
      ++spec.keyCount;
    }
    EXPECT_EQ(host::tblDropByName(co.link, t.table), 0) << t.table;
    EXPECT_EQ(host::tblCreate(co.link, &spec, old.data(), keys.data()), 0) << t.table;
    host::TableHandle h = 0;
    host::TableInfo info{};
    EXPECT_EQ(OpenStored(co.link, t.table, &h, &info), 0) << t.table;
    for (int row = 1; row <= 2; ++row) {
      std::vector<unsigned char> image(offset, 0);
      for (const host::FieldEntry& f : old) PutValue(image.data(), f, row);
      EXPECT_EQ(host::tblInsert(co.link, h, image.data(), image.size()), 0) << t.table;
    }
    host::tblClose(co.link, h);
    return old;
  }

  // The two rows of `t` carry their values in the current layout, a
  // widened field the value it held; the fields added hold blanks and
  // zeros.
  static void ExpectRowsKept(Company& co, const OldTable& t,
                             const std::vector<host::FieldEntry>& old) {
    SCOPED_TRACE(t.table);
    const std::vector<host::FieldEntry> now = StoredFields(co.link, t.table);
    host::TableHandle h = 0;
    host::TableInfo info{};
    ASSERT_EQ(OpenStored(co.link, t.table, &h, &info), 0);
    std::vector<unsigned char> image(info.recordLength, 0);
    int row = 0;
    host::Status s = host::tblBrowse(co.link, h, 0, image.data(), image.size(), 0, 0, "");
    for (; s == 0; s = host::tblFetch(co.link, h, image.data(), image.size())) {
      ++row;
      std::vector<unsigned char> expected(info.recordLength, 0);
      for (const host::FieldEntry& f : now) {
        const host::FieldEntry* was = nullptr;
        for (const host::FieldEntry& o : old)
          if (FieldName(o) == FieldName(f)) was = &o;
        const bool added = was == nullptr;
        if (!added && was->type != f.type) {
          EXPECT_EQ(IntAt(image.data(), f), IntValue(*was, row)) << FieldName(f) << " row " << row;
        } else if (added) {
          std::string empty(f.wLength, f.type == host::kTypeText ? ' ' : '\0');
          EXPECT_EQ(std::string(reinterpret_cast<char*>(image.data()) + f.offset, f.wLength), empty)
              << FieldName(f);
        } else if (Checked(f)) {
          PutValue(expected.data(), f, row);
          EXPECT_EQ(std::memcmp(image.data() + f.offset, expected.data() + f.offset, f.wLength), 0)
              << FieldName(f) << " row " << row;
        }
      }
    }
    EXPECT_EQ(s, host::DB_END_OF_TABLE);
    EXPECT_EQ(row, 2);
    host::tblClose(co.link, h);
  }

  static bool HasField(host::LinkId link, const char* table, const char* field) {
    for (const host::FieldEntry& f : StoredFields(link, table))
      if (FieldName(f) == field) return true;
    return false;
  }

  // The stored descriptions of `table` in two companies agree field by
  // field.
  static void ExpectSameLayout(host::LinkId a, host::LinkId b, const char* table) {
    SCOPED_TRACE(table);
    const std::vector<host::FieldEntry> fa = StoredFields(a, table);
    const std::vector<host::FieldEntry> fb = StoredFields(b, table);
    ASSERT_EQ(fa.size(), fb.size());
    ASSERT_FALSE(fa.empty());
    for (size_t i = 0; i < fa.size(); ++i) {
      EXPECT_EQ(FieldName(fa[i]), FieldName(fb[i])) << i;
      EXPECT_EQ(fa[i].offset, fb[i].offset) << FieldName(fa[i]);
      EXPECT_EQ(fa[i].wLength, fb[i].wLength) << FieldName(fa[i]);
      EXPECT_EQ(fa[i].type, fb[i].type) << FieldName(fa[i]);
    }
  }
};

// The tables a company at "67A" level 2 has in an older layout: what steps
// 8, 9 and 10 add is missing.
const OldTable kAt67A2[] = {
    {"QXROWD", {"COLSETID", "SUPRAUDT"}, false},
    {"QXREPT", {"AUDITINFO"}, false},
    {"QXRPGH", {"SWCONTENTS"}, false},
    {"QXHEAD", {"SWAUDTINFO"}, true},
    {"QXLINE", {"SUPRAUDT"}, true},
};

TEST_F(UpgradeTest, From67A2WithAFailureInStep10ThenToTheEnd) {
  Company reference(0);
  ASSERT_EQ(reference.Activate(), 0);
  Company co(1);
  ASSERT_EQ(co.Activate(), 0);
  std::vector<std::vector<host::FieldEntry>> old;
  for (const OldTable& t : kAt67A2) old.push_back(MakeOlder(co, t));
  ASSERT_EQ(WriteAppRecord(co.run, "QX", "67A", 2), 0);
  ASSERT_FALSE(HasField(co.link, "QXROWD", "COLSETID"));
  TakeMessages();

  // Step 10 fails after its own change: the change is undone, steps 8 and
  // 9 stay done and the record names step 10 as the next one.
  std::vector<UpgradeStep> steps(std::begin(kUpgradeSteps), std::end(kUpgradeSteps));
  std::vector<UpgradeChange> step10(steps[9].changes, steps[9].changes + steps[9].count);
  static const host::FieldEntry kBroken[] = {
      {{'B', 'R', 'O', 'K', 'E', 'N', ' ', ' ', ' ', ' '}, 0, 2, host::kTypeInt16, 0}};
  step10.push_back({UpgradeChange::kAddFields, "QXRPGH", kBroken, 1, "NOSUCHFLD"});
  steps[9].changes = step10.data();
  steps[9].count = step10.size();
  EXPECT_EQ(RunUpgrade(co.run, "67A", 2, steps.data(), steps.size()), host::DB_BAD_LAYOUT);
  EXPECT_FALSE(Errors(TakeMessages()).empty());
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "67A/4");
  EXPECT_TRUE(HasField(co.link, "QXROWD", "COLSETID"));
  EXPECT_TRUE(HasField(co.link, "QXROWD", "SUPRAUDT"));
  EXPECT_TRUE(HasField(co.link, "QXLINE", "SUPRAUDT"));
  EXPECT_FALSE(HasField(co.link, "QXRPGH", "SWCONTENTS"));
  EXPECT_EQ(RowCount(co.link, "QXLINE"), 2);

  // Run again from what the record says: it completes.
  bool found = false;
  char version[4];
  int16_t level = 0;
  ASSERT_EQ(ReadProductRecord(co.run, &found, version, &level), 0);
  ASSERT_TRUE(found);
  ASSERT_EQ(RunUpgrade(co.run, version, level), 0);
  ASSERT_EQ(WriteAppRecords(co.run), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "69A/4");
  EXPECT_EQ(AppRecordText(session_, "GL", co.org), "69A/4");

  // The layouts are the current ones, the added fields where they belong.
  for (const OldTable& t : kAt67A2) ExpectSameLayout(reference.link, co.link, t.table);
  for (const char* t : {"QXHEAD2", "QXTTLS", "QXCUBE", "QXINFO", "QXHDR1", "QXHDR5"})
    ExpectSameLayout(reference.link, co.link, t);
  struct Placed {
    const char* table;
    const char* field;
    int offset;
  };
  for (const Placed& p :
       {Placed{"QXROWD", "COLSETID", 3948}, Placed{"QXROWD", "SUPRAUDT", 3960},
        Placed{"QXREPT", "AUDITINFO", 3909}, Placed{"QXRPGH", "SWCONTENTS", 549},
        Placed{"QXHEAD", "SWAUDTINFO", 2610}, Placed{"QXLINE", "SUPRAUDT", 1369}}) {
    int offset = -1;
    for (const host::FieldEntry& f : StoredFields(co.link, p.table))
      if (FieldName(f) == p.field) offset = f.offset;
    EXPECT_EQ(offset, p.offset) << p.table << " " << p.field;
  }
  // Data kept, output emptied.
  for (size_t i = 0; i < std::size(kAt67A2); ++i) {
    if (kAt67A2[i].output) {
      EXPECT_EQ(RowCount(co.link, kAt67A2[i].table), 0) << kAt67A2[i].table;
    } else {
      ExpectRowsKept(co, kAt67A2[i], old[i]);
    }
  }
}

// A company at 69A level 3 holds the options' SMTP port in 16 bits, a
// layout the options view of this release does not open: the upgrade
// widens the port, each stored value kept, and the view then reads it and
// holds a port above 32767.
TEST_F(UpgradeTest, From69A3TheOptionsPortIsWidenedWithItsValuesKept) {
  Company reference(0);
  ASSERT_EQ(reference.Activate(), 0);
  Company co(2);
  ASSERT_EQ(co.Activate(), 0);
  const OldTable options = {"QXOPT", {}, false, {"EMAILPORT"}};
  const std::vector<host::FieldEntry> old = MakeOlder(co, options);
  ASSERT_EQ(WriteAppRecord(co.run, "QX", "69A", 3), 0);
  const uint32_t kOptions = host::viewIdFromText("QX0001");
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  EXPECT_EQ(host::viewOpenById(session_, kOptions, co.link, 0, nullptr, 0, &rvh, &view),
            host::VIEW_TABLE_SMALLER);
  TakeMessages();

  ASSERT_EQ(RunUpgrade(co.run, "69A", 3), 0);
  ASSERT_EQ(WriteAppRecords(co.run), 0);
  EXPECT_TRUE(Errors(TakeMessages()).empty());
  EXPECT_EQ(AppRecordText(session_, "QX", co.org), "69A/4");
  ExpectSameLayout(reference.link, co.link, "QXOPT");
  ExpectRowsKept(co, options, old);

  // The first row through the view: its port as stored, then 65535.
  int32_t port = 0;
  for (const host::FieldEntry& f : old)
    if (FieldName(f) == "EMAILPORT") port = IntValue(f, 1);
  ASSERT_EQ(host::viewOpenById(session_, kOptions, co.link, 0, nullptr, 0, &rvh, &view), 0);
  auto readPort = [&] {
    int32_t got = -1;
    EXPECT_EQ(host::viewPut(rvh, view, 1, "1OPT", 4, false), 0);
    EXPECT_EQ(host::viewRead(rvh, view), 0);
    EXPECT_EQ(host::viewGet(rvh, view, 5, &got, sizeof got), 0);
    return got;
  };
  EXPECT_EQ(readPort(), port);
  host::TableHandle h = 0;
  host::TableInfo info{};
  ASSERT_EQ(OpenStored(co.link, "QXOPT", &h, &info), 0);
  std::vector<unsigned char> image(info.recordLength, ' ');
  std::memcpy(image.data(), "1OPT", 4);
  ASSERT_EQ(host::tblRead(co.link, h, 0, image.data(), image.size()), 0);
  for (const host::FieldEntry& f : StoredFields(co.link, "QXOPT")) {
    if (FieldName(f) != "EMAILPORT") continue;
    const int32_t top = 65535;
    std::memcpy(image.data() + f.offset, &top, sizeof top);
  }
  ASSERT_EQ(host::tblUpdate(co.link, h, image.data(), image.size()), 0);
  host::tblClose(co.link, h);
  EXPECT_EQ(readPort(), 65535);
  host::viewClose(rvh, view);
}

// A version the table does not know is refused with a message; the record
// and the tables stay as they were.
TEST_F(UpgradeTest, UnknownVersionsAreRefusedAndNothingChanges) {
  Company co(2);
  ASSERT_EQ(co.Activate(), 0);
  const std::vector<host::FieldEntry> before = StoredFields(co.link, "QXROWD");
  const int64_t lines = RowCount(co.link, "QXROWD");
  struct Case {
    const char* version;
    int16_t level;
  };
  for (const Case& c :
       {Case{"63A", 0}, Case{"66A", 1}, Case{"64A", 2}, Case{"70A", 0}, Case{"69A", 5}}) {
    SCOPED_TRACE(std::string(c.version) + "/" + std::to_string(c.level));
    ASSERT_EQ(WriteAppRecord(co.run, "QX", c.version, c.level), 0);
    TakeMessages();
    EXPECT_EQ(RunUpgrade(co.run, c.version, c.level), host::VIEW_REFUSED);
    const std::vector<std::string> errors = Errors(TakeMessages());
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find(std::string("version ") + c.version), std::string::npos) << errors[0];
    EXPECT_EQ(AppRecordText(session_, "QX", co.org),
              std::string(c.version) + "/" + std::to_string(c.level));
    EXPECT_EQ(StoredFields(co.link, "QXROWD").size(), before.size());
    EXPECT_EQ(RowCount(co.link, "QXROWD"), lines);
  }
}

}  // namespace
}  // namespace qxinit::testing
