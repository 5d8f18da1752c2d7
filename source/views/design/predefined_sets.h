// The column set headers every company starts with.
//
// When the column set header table is created, nineteen ready-made sets
// are inserted, each with a standard look for its first two heading lines
// (one set, RAF12, with a light font on line 1). This file holds them as
// data: the list of sets and, for one set, every field the insert writes
// over the new-record defaults. Their columns are in qxcolh/predefined_columns.h.
#ifndef DESIGN_PREDEFINED_SETS_H
#define DESIGN_PREDEFINED_SETS_H

#include <span>
#include <vector>

#include "design/field_value.h"

namespace qxdesign {

struct PredefinedColumnSet {
  const char* id;    // COLSETID
  const char* desc;  // DESC
  bool fixedWidth;   // COLWCTRL 1 with COLWIDTH 2.000
  bool suppress4;    // SUPRESS4 = 1
  bool suppress5;    // SUPRESS5 = 1
  bool spanLike1;    // SPANLIKE1 = 1
  bool light;        // light style: line 1 font in the light colour
};

// The sets in insertion order.
std::span<const PredefinedColumnSet> PredefinedColumnSets();

// Every field the insert of `set` writes over the defaults, in writing
// order: COLSETID, DESC, the set's own fields, then its style.
std::vector<FieldValue> PredefinedSetFields(const PredefinedColumnSet& set);

}  // namespace qxdesign

#endif  // DESIGN_PREDEFINED_SETS_H
