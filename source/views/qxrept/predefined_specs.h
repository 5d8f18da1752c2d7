// The report specifications every company starts with.
//
// When the report specification tables are created, fifteen ready-made
// statements are inserted, each joining a predefined row set with a
// predefined column set, with page-header texts built from header macros
// and one standard page-header style. This file holds them as data: the
// list and, for one specification, every field the insert writes over the
// new-record defaults.
//
// Two fields depend on the company: the graph layout file follows the
// paper size (A4 or letter), and the margins of the graph and balance sheet
// specifications are given in the company's measuring unit, so that a
// centimetre company does not get inch values read as centimetres.
#ifndef QXREPT_PREDEFINED_SPECS_H
#define QXREPT_PREDEFINED_SPECS_H

#include <cstdint>
#include <span>
#include <vector>

#include "design/field_value.h"

namespace qxrept {

// Four margins in thousandths of the measuring unit, as the fields MGNLEFT,
// MGNRIGHT, MGNTOP and MGNBOTTOM hold them.
struct MarginSet {
  int64_t left, right, top, bottom;
};

// Which margins a specification sets (SWMARGINS 1 with these values).
enum class Margins : uint8_t {
  kDefault,  // the new-record defaults
  kGraph,    // narrow: for the graph layouts
  kBalance,  // deeper top and bottom: the balance sheets
};

struct PredefinedSpec {
  const char* id;         // REPTDEFID
  const char* desc;       // DESC
  const char* rowSet;     // ROWSETID
  const char* columnSet;  // COLSETID
  const char* text[4];    // TEXT1 to TEXT4
  int16_t orientation;    // ORIENTATN
  int16_t rounding;       // ROUNDING
  Margins margins;
  int graphFile;        // 0 none, else the number of the graph layout (2 or 3)
  bool showBlankLine4;  // SUPBLNK4 0
  const char* dataSet;  // DATASETID
  const char* comment;  // COMMENT
};

// The specifications in insertion order.
std::span<const PredefinedSpec> PredefinedSpecs();

// Every field the insert of `spec` writes over the defaults, in writing
// order, for a company whose paper size is `pageSize` (0 letter, 2 A4 ...)
// and whose measuring unit is inches (`inches` true) or centimetres.
std::vector<qxdesign::FieldValue> PredefinedSpecFields(const PredefinedSpec& spec, int16_t pageSize,
                                                       bool inches);

}  // namespace qxrept

#endif  // QXREPT_PREDEFINED_SPECS_H
