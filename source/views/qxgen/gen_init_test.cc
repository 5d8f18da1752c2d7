// Init and record clear of the views that keep no stored table (the
// report request QX0900, data activation QX0100 and the integrity check
// QX0999) on the sample installation: whatever a client put into the
// request before, every field comes back empty or at the view's default,
// exactly as a freshly opened instance holds it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "gen_testing.h"
#include "host/date.h"
#include "host/decimal.h"
#include "host/runtime.h"
#include "host/table.h"
#include "template/field_types.h"

namespace qxgen {
namespace {

// QX0900's defaults: the session's fiscal period and the company's
// currency and rate, the upper bounds of the ranges, the company's
// segments with their upper bounds and consolidation switches. The lower
// bounds (SEGnFROM among them) are never defaulted.
bool RequestDefault(const std::string& name) {
  static const std::set<std::string> kNames = {
      "FISCYR",    "FISCPER", "CURNCODEFC", "CURNCODE",  "RATETYPE", "RATEEXCH",
      "RATEDATE",  "RATEOP",  "CURNDEC",    "NOCOPIES",  "SWCONSOL", "SORTBY",
      "SORTBYSEG", "ACCTTO",  "GROUPTO",    "GRPSORTTO", "COYTO"};
  if (kNames.count(name) != 0) return true;
  return name.rfind("SEG", 0) == 0 && name.find("FROM") == std::string::npos;
}
// QX0100: the operation (activate) and the product record's state.
bool ActivationDefault(const std::string& name) {
  return name == "OPERATION" || name == "ACTIVE" || name == "VERSION" || name == "LEVEL";
}
bool NoDefault(const std::string&) { return false; }

// A code field takes only a code that names a record (its put hook reads
// the record and refuses the value otherwise): these name the records the
// suite makes.
struct Code {
  const char* field;
  const char* value;
};
constexpr Code kRequestCodes[] = {{"REPTDEFID", "INITSPEC"}, {"GROUPID", "INITGRP"}};

struct ProcessView {
  const char* id;
  const char* module;
  // True for a field the view's own defaults may fill; every other field
  // holds the empty value of its type after init.
  bool (*defaulted)(const std::string& name);
  const Code* codes;
  size_t codeCount;
};

constexpr ProcessView kViews[] = {
    {"QX0900", "libqxgen.so", RequestDefault, kRequestCodes, std::size(kRequestCodes)},
    {"QX0100", "libqxinit.so", ActivationDefault, nullptr, 0},
    {"QX0999", "libqxichk.so", NoDefault, nullptr, 0},
};

struct Field {
  int32_t number;
  std::string name;
  uint16_t type;
  uint16_t size;
};

class ProcessViewInitTest : public testing::GenFieldsTest {
 protected:
  static void SetUpTestSuite() {
    SetUpGenInstallation("qxinitclear", {"SAMINC"}, {"SAMINC"}, 20240315);
    for (const ProcessView& pv : kViews) {
      if (status_ != 0 || std::strcmp(pv.id, "QX0900") == 0) continue;
      status_ = host::rvRegister(session_, host::viewIdFromText(pv.id), pv.module, 0);
      if (status_ != 0) *why_ = std::string("cannot register ") + pv.id;
    }
  }

  // The report specification and the report group of kRequestCodes.
  void SetUp() override {
    GenFieldsTest::SetUp();
    if (made_) return;
    made_ = true;
    const struct {
      const char* view;
      std::vector<qxdesign::FieldValue> values;
    } records[] = {
        {"QX0190",
         {qxdesign::Text("REPTDEFID", "INITSPEC"), qxdesign::Text("DESC", "Reused request"),
          qxdesign::Text("ROWSETID", "BS"), qxdesign::Text("COLSETID", "CYPYV"),
          qxdesign::Num("DELMETHOD", 1)}},
        {"QX0020",
         {qxdesign::Text("GROUPID", "INITGRP"), qxdesign::Text("DESC", "Reused group"),
          qxdesign::Num("DELMETHOD", 1)}},
    };
    for (const auto& r : records) {
      const View v = Open(r.view);
      ASSERT_EQ(host::viewInit(v.rvh, v.view), 0);
      PutAll(v, r.values);
      ASSERT_EQ(host::viewInsert(v.rvh, v.view), 0)
          << r.view << ::testing::PrintToString(TakeMessageTexts());
    }
  }
  static inline bool made_ = false;

  static std::vector<Field> Fields(const View& v) {
    uint16_t count = 0;
    EXPECT_EQ(host::viewFieldCount(v.rvh, v.view, &count), 0);
    std::vector<Field> out;
    for (int32_t i = 1; i <= count; ++i) {
      char name[10];
      Field f{};
      EXPECT_EQ(host::viewField(v.rvh, v.view, i, name, &f.number), 0);
      f.name.assign(name, sizeof name);
      while (!f.name.empty() && (f.name.back() == ' ' || f.name.back() == '\0')) f.name.pop_back();
      uint16_t t[4] = {};
      EXPECT_EQ(host::viewType(v.rvh, v.view, f.number, t), 0);
      f.type = t[0];
      f.size = t[1];
      out.push_back(f);
    }
    return out;
  }

  static std::string Get(const View& v, const Field& f) {
    std::string s(f.size, '\0');
    EXPECT_EQ(host::viewGet(v.rvh, v.view, f.number, s.data(), f.size), 0) << f.name;
    return s;
  }

  // The empty value of the field's type, as the template writes it.
  static std::string Empty(const Field& f) {
    std::string s(f.size, '\0');
    EXPECT_EQ(tmpl::ClearField(s.data(), f.type, f.size), 0) << f.name;
    return s;
  }

  // A value of the field's type other than `was`.
  static std::string Other(const Field& f, const std::string& was) {
    std::string s = was;
    switch (f.type) {
      case host::kTypeText: s.assign(f.size, 'Q'); break;
      case host::kTypeInt16:
      case host::kTypeBool: {
        int16_t x = 0;
        std::memcpy(&x, was.data(), sizeof x);
        ++x;
        std::memcpy(s.data(), &x, sizeof x);
        break;
      }
      case host::kTypeDecimal: {
        int64_t x = 0;
        EXPECT_EQ(host::decToScaled64(was.data(), f.size, &x), 0) << f.name;
        EXPECT_EQ(host::decFromScaled(s.data(), f.size, x + 1), 0) << f.name;
        break;
      }
      case host::kTypeDate: {
        int64_t x = 0;
        EXPECT_EQ(host::decToScaled64(was.data(), f.size, &x), 0) << f.name;
        EXPECT_EQ(host::datePack(s.data(), x == 20200101 ? 20200102 : 20200101), 0) << f.name;
        break;
      }
      default: ADD_FAILURE() << f.name << ": no other value for type " << f.type;
    }
    return s;
  }
};

// Every field a client can put is given a value other than its default
// (again where a put hook overwrote it), then the record is initialised:
// each field is back at the value of a fresh instance, and every field the
// view does not default is empty.
TEST_F(ProcessViewInitTest, InitAndRecordClearEmptyEveryFieldThenTheDefaults) {
  const struct {
    const char* name;
    host::Status (*run)(host::RvHandle, host::ViewHandle);
  } ops[] = {{"init", host::viewInit}, {"record clear", host::viewRecordClear}};
  for (const ProcessView& pv : kViews) {
    for (const auto& op : ops) {
      SCOPED_TRACE(std::string(pv.id) + " " + op.name);
      const View v = Open(pv.id);
      ASSERT_NE(v.view, 0u);
      const std::vector<Field> fields = Fields(v);
      ASSERT_FALSE(fields.empty());
      std::vector<std::string> fresh, other;
      for (const Field& f : fields) {
        fresh.push_back(Get(v, f));
        other.push_back(Other(f, fresh.back()));
        for (size_t c = 0; c < pv.codeCount; ++c) {
          if (f.name != pv.codes[c].field) continue;
          other.back().assign(f.size, ' ');
          other.back().replace(0, std::strlen(pv.codes[c].value), pv.codes[c].value);
        }
      }
      // A field the view does not let a client edit keeps its value.
      std::vector<bool> editable(fields.size(), true);
      for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 0; i < fields.size(); ++i) {
          if (!editable[i] || Get(v, fields[i]) == other[i]) continue;
          const host::Status s = host::viewPut(v.rvh, v.view, fields[i].number, other[i].data(),
                                               fields[i].size, false);
          if (s == host::VIEW_NOT_EDITABLE) editable[i] = false;
        }
      }
      TakeMessages();
      int changed = 0;
      for (size_t i = 0; i < fields.size(); ++i) {
        if (!editable[i]) {
          EXPECT_TRUE(pv.defaulted(fields[i].name)) << fields[i].name << " is read-only";
          continue;
        }
        ASSERT_EQ(Get(v, fields[i]), other[i]) << fields[i].name << " did not take its value";
        ++changed;
      }
      EXPECT_GT(changed, 0);

      ASSERT_EQ(op.run(v.rvh, v.view), 0) << ::testing::PrintToString(TakeMessageTexts());
      for (size_t i = 0; i < fields.size(); ++i) {
        const Field& f = fields[i];
        const std::string now = Get(v, f);
        EXPECT_EQ(now, fresh[i]) << f.name;
        if (!pv.defaulted(f.name)) {
          EXPECT_EQ(now, Empty(f)) << f.name << " is not empty";
        }
      }
    }
  }
}

// The table above is every product view without a stored table: each view
// of the installed view list is asked for its number of stored tables.
TEST_F(ProcessViewInitTest, TheViewsWithoutStoredTablesAreThoseAbove) {
  std::ifstream in(std::string(KLV_SOURCE_DIR) + "/source/install/qx.views");
  ASSERT_TRUE(in.good());
  std::set<std::string> without, listed;
  std::string line;
  int views = 0;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string id, module;
    if (!(words >> id >> module) || id.rfind("QX", 0) != 0) continue;
    SCOPED_TRACE(id);
    ++views;
    const uint32_t viewId = host::viewIdFromText(id.c_str());
    host::RvHandle rvh = 0;
    if (host::rvLoad(session_, viewId, &rvh) != 0) {
      ASSERT_EQ(host::rvRegister(session_, viewId, module, 0), 0);
      ASSERT_EQ(host::rvLoad(session_, viewId, &rvh), 0);
    }
    uint16_t tables = 99;
    EXPECT_EQ(host::rvIdentify(rvh, session_, 5, nullptr, 0, &tables), 0);
    host::rvRelease(rvh);
    if (tables == 0) without.insert(id);
  }
  EXPECT_GT(views, 20);
  for (const ProcessView& pv : kViews) listed.insert(pv.id);
  EXPECT_EQ(without, listed);
}

}  // namespace
}  // namespace qxgen
