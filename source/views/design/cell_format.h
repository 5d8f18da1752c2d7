// The members of a cell format group: how a row set line formats its
// description cells (TXT), currency amounts (CUR), percentages (PER) and
// numbers (NUM).
//
// The row set details (QXROWD) keep four such groups, and the report lines
// of a generated run (QXLINE) copy them field for field, so both tables
// take their members from this one list: prefix + member name, in this
// order, then the group's own tail (INTERPN for TXT; SUPIFZO, NEGATIV,
// REVSIGN and, for PER and NUM, DECIMAL).
#ifndef DESIGN_CELL_FORMAT_H
#define DESIGN_CELL_FORMAT_H

#include <cstdint>

#include "host/table.h"

namespace qxdesign {

struct CellMember {
  const char* name;  // appended to the group's prefix
  uint16_t size;
  uint16_t type;
};

// The 29 members every group has, TOOLTIP to FNTSTRK (232 bytes).
inline constexpr CellMember kCellMembers[] = {
    {"TOOLTIP", 60, host::kTypeText}, {"SUPRESS", 2, host::kTypeInt16},
    {"SUPIFDP", 2, host::kTypeInt16}, {"CANGROW", 2, host::kTypeInt16},
    {"HZALIGN", 2, host::kTypeInt16}, {"CSSCLSS", 60, host::kTypeText},
    {"LINETOP", 2, host::kTypeInt16}, {"LINEBOT", 2, host::kTypeInt16},
    {"LINELFT", 2, host::kTypeInt16}, {"LINERGT", 2, host::kTypeInt16},
    {"TIGHTHZ", 2, host::kTypeInt16}, {"DROPSHD", 2, host::kTypeInt16},
    {"BDRCOLR", 2, host::kTypeInt16}, {"BDRCRED", 2, host::kTypeInt16},
    {"BDRCGRN", 2, host::kTypeInt16}, {"BDRCBLU", 2, host::kTypeInt16},
    {"BCKGCOL", 2, host::kTypeInt16}, {"BCKGRED", 2, host::kTypeInt16},
    {"BCKGGRN", 2, host::kTypeInt16}, {"BCKGBLU", 2, host::kTypeInt16},
    {"FNTNAME", 60, host::kTypeText}, {"FNTSTYL", 2, host::kTypeInt16},
    {"FNTSIZE", 2, host::kTypeInt16}, {"FNTCOLR", 2, host::kTypeInt16},
    {"FNTCRED", 2, host::kTypeInt16}, {"FNTCGRN", 2, host::kTypeInt16},
    {"FNTCBLU", 2, host::kTypeInt16}, {"FNTUNDR", 2, host::kTypeInt16},
    {"FNTSTRK", 2, host::kTypeInt16},
};
inline constexpr int kCellMemberCount =
    static_cast<int>(sizeof kCellMembers / sizeof kCellMembers[0]);
static_assert(kCellMemberCount == 29, "29 common members");

// The tails, all 16-bit: TXT has INTERPN; the amount groups have the
// first three (CUR) or all four (PER, NUM) of SUPIFZO, NEGATIV, REVSIGN,
// DECIMAL.
inline constexpr const char* kCellTextTail = "INTERPN";
inline constexpr const char* kCellAmountTail[] = {"SUPIFZO", "NEGATIV", "REVSIGN", "DECIMAL"};

// The four groups in record order: TXT ends with INTERPN, the amount
// groups with the first `tail` members of kCellAmountTail.
struct CellGroupSpec {
  const char* prefix;
  int tail;  // 0 for the text group
};
inline constexpr CellGroupSpec kCellGroups[] = {{"TXT", 0}, {"CUR", 3}, {"PER", 4}, {"NUM", 4}};

}  // namespace qxdesign

#endif  // DESIGN_CELL_FORMAT_H
