// Test support for the design views' definition tests: checks one view
// field against the layout the view must have, and the properties every
// design view shares (names unique within a table, fields inside their
// record, labels by number, the descriptor check).
#ifndef DESIGN_VIEW_LAYOUT_TESTING_H
#define DESIGN_VIEW_LAYOUT_TESTING_H

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/text.h"
#include "template/descriptor.h"

namespace qxdesign::testing {

// One expected view field: its number, name, table, offset, type, width
// and decimals.
struct FieldCase {
  int32_t field;
  const char* name;
  int32_t table;
  uint16_t offset;
  uint16_t type;
  uint16_t width;
  uint16_t decimals;
};

inline std::string NameOf(const host::FieldEntry& e) {
  std::string s(e.name, sizeof e.name);
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

inline void ExpectField(const tmpl::ViewDescriptor& d, const FieldCase& c) {
  SCOPED_TRACE(std::string("view field ") + std::to_string(c.field) + " " + c.name);
  ASSERT_TRUE(tmpl::FieldValid(d, c.field));
  EXPECT_EQ(d.attrs[c.field].tblNo, c.table);
  const host::FieldEntry& e = tmpl::FieldDef(d, c.field);
  EXPECT_EQ(NameOf(e), c.name);
  EXPECT_EQ(e.offset, c.offset);
  EXPECT_EQ(e.type, c.type);
  EXPECT_EQ(e.wLength, c.width);
  EXPECT_EQ(e.decimals, c.decimals);
}

// Every table's names are unique and every field lies inside its record
// after the one before it; every view field names a distinct table field
// and carries label labelBase + n; the template accepts the descriptor.
inline void ExpectSoundDefinition(const tmpl::ViewDescriptor& d, int32_t labelBase) {
  EXPECT_EQ(tmpl::DescriptorCheck(d), 0);
  for (int32_t t = 0; t < d.tableCount; ++t) {
    const tmpl::TableDef& td = d.tables[t];
    std::set<std::string> names;
    uint32_t end = 0;
    for (uint16_t f = 0; f < td.spec->fieldCount; ++f) {
      const host::FieldEntry& e = td.fields[f];
      EXPECT_TRUE(names.insert(NameOf(e)).second) << "table " << t << " repeats " << NameOf(e);
      EXPECT_EQ(e.offset, end) << NameOf(e) << " does not follow the field before it";
      end = e.offset + e.wLength;
    }
    EXPECT_EQ(end, td.spec->recordLength) << "table " << t;
  }
  std::set<std::pair<int32_t, int32_t>> places;
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    EXPECT_TRUE(places.insert({d.attrs[n].tblNo, d.attrs[n].fieldIndex}).second) << n;
    EXPECT_EQ(d.attrs[n].label, labelBase + n) << n;
  }
}

// The value list of view field n: its values and text numbers.
inline void ExpectList(const tmpl::ViewDescriptor& d, int32_t n, int16_t firstValue, uint16_t count,
                       uint16_t firstText) {
  SCOPED_TRACE("list of view field " + std::to_string(n));
  const tmpl::EditRecord* p = d.attrs[n].presentation;
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->kind, 'L');
  ASSERT_EQ(p->count, count);
  for (uint16_t i = 0; i < count; ++i) {
    EXPECT_EQ(p->values[i], firstValue + i);
    EXPECT_EQ(p->texts[i], firstText + i);
  }
}

inline void ExpectMask(const tmpl::ViewDescriptor& d, int32_t n, uint32_t text) {
  const tmpl::EditRecord* p = d.attrs[n].presentation;
  ASSERT_NE(p, nullptr) << n;
  EXPECT_EQ(p->kind, 'M') << n;
  EXPECT_EQ(p->maskText, text) << n;
}

// Every text the definition `d` names exists in the QX resource file: the
// view name and the text after it, the key names, every field label, every
// list entry and edit mask.
inline void ExpectTextsExist(const tmpl::ViewDescriptor& d) {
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

}  // namespace qxdesign::testing

#endif  // DESIGN_VIEW_LAYOUT_TESTING_H
