// The predefined column set headers (predefined_sets.h).
#include "design/predefined_sets.h"

namespace qxdesign {
namespace {

// The array order is the insertion order. RAF12 is the only set with `light` and with SPANLIKE1,
// and P12G is the only set with SUPRESS4.
constexpr PredefinedColumnSet kSets[] = {
    // id, desc, fixed width, SUPRESS4, SUPRESS5, SPANLIKE1, light
    {"CYPYV", "Current Year / Previous Year / Variance Amt / Variance %", false, false, false,
     false, false},
    {"CYTDPYV", "Current Year To Date / Previous Year / Variance Amt / Variance %", false, false,
     false, false, false},
    {"CYB1V", "Current Year / Budget 1 / Variance Amt / Variance %", false, false, false, false,
     false},
    {"CYB2V", "Current Year / Budget 2 / Variance Amt / Variance %", false, false, false, false,
     false},
    {"CYB3V", "Current Year / Budget 3 / Variance Amt / Variance %", false, false, false, false,
     false},
    {"CYB4V", "Current Year / Budget 4 / Variance Amt / Variance %", false, false, false, false,
     false},
    {"CYB5V", "Current Year / Budget 5 / Variance Amt / Variance %", false, false, false, false,
     false},
    {"CYB1VB2V", "Current Year / Budget 1 / Variance / Budget 2 / Variance", true, false, false,
     false, false},
    {"PQY", "Net Period To Date / Quarter To Date / Year To Date", false, false, false, false,
     false},
    {"P12", "Net Periods 1 - 12", true, false, false, false, false},
    {"P12G", "Net Periods 1 - 12 with Graph Data", true, true, true, false, false},
    {"TTP", "Trailing Twelve Periods", true, false, true, false, false},
    {"Q4", "Net Quarters 1 - 4", false, false, false, false, false},
    {"RAF12", "Rolling Actual / Forecast 12 Periods", true, false, false, true, true},
    {"SSS2", "Sample Side-By-Side Segment 2 (For SAMINC or SAMLTD)", false, false, false, false,
     false},
    {"SSS3", "Sample Side-By-Side Segment 3 (For SAMINC or SAMLTD)", false, false, false, false,
     false},
    {"SSC", "Sample Side-By-Side Companies (For SAMINC and SAMLTD)", true, false, false, false,
     false},
    {"YTDPT", "Year To Date / Percentage of Total", false, false, false, false, false},
    {"NYTD", "Net Year To Date - This Year / Last Year", false, false, false, false, false},
};

// Colours of the style, red, green, blue.
struct Colour {
  int red, green, blue;
};
constexpr Colour kPale = {230, 232, 236};
constexpr Colour kSlate = {88, 93, 105};
constexpr Colour kInk = {60, 66, 79};

// The custom colours of every styled set (0xBBGGRR).
constexpr int32_t kCustomColours[] = {5194300,  6905176,  15526118, 16315892,
                                      16764108, 14120960, 2656255,  16772332};

// Each colour's index is listed before its components. When the values go in through puts with the
// palette rule, an index of 16 coming later would reset the components to black in a view that
// clears them. Components put after the index set it back to 16 as long as they match no palette
// entry, which holds for all three colours here.
constexpr int kPaletteCustom = 16;  // palette index: colour given by its components

void AddColour(std::vector<FieldValue>* out, const char* family, int line, Colour c) {
  const std::string f = family;
  out->push_back(NumN(f + "RED", line, c.red));
  out->push_back(NumN(f + "GRN", line, c.green));
  out->push_back(NumN(f + "BLU", line, c.blue));
}

}  // namespace

// The span views the static array, so it stays valid for the whole program.
std::span<const PredefinedColumnSet> PredefinedColumnSets() { return kSets; }

std::vector<FieldValue> PredefinedSetFields(const PredefinedColumnSet& set) {
  // The key and description always come first, then only the options the set turns on. Options
  // left off are not written and keep their defaults.
  std::vector<FieldValue> out = {Text("COLSETID", set.id), Text("DESC", set.desc)};
  if (set.fixedWidth) {
    out.push_back(Num("COLWCTRL", 1));
    out.push_back(Num("COLWIDTH", 2000));  // 2.000
  }
  if (set.suppress4) out.push_back(Num("SUPRESS4", 1));
  if (set.suppress5) out.push_back(Num("SUPRESS5", 1));
  if (set.spanLike1) out.push_back(Num("SPANLIKE1", 1));

  // The style of heading lines 1 and 2.
  for (int line = 1; line <= 4; ++line) out.push_back(NumN("SUPBLNK", line, 0));
  for (int line = 1; line <= 2; ++line) {
    out.push_back(NumN("SECBGCOL", line, kPaletteCustom));
    AddColour(&out, "SECBG", line, line == 1 ? kPale : kSlate);
    out.push_back(NumN("HZALIGN", line, 2));
  }
  out.push_back(Num("LINELFT2", 1));
  out.push_back(Num("BRDRCOL2", kPaletteCustom));
  AddColour(&out, "BRDR", 2, kPale);
  for (int line = 1; line <= 2; ++line) {
    out.push_back(NumN("BDRBGCOL", line, kPaletteCustom));
    AddColour(&out, "BDRBG", line, line == 1 ? kPale : kSlate);
  }
  // The eight CUSTCOL values go in order, 1 to 8, from kCustomColours, and are the same for every
  // set.
  for (int i = 0; i < 8; ++i) out.push_back(NumN("CUSTCOL", i + 1, kCustomColours[i]));
  for (int line = 1; line <= 2; ++line) {
    out.push_back(qxdesign::TextN("FNTNAME", line, "Segoe UI"));
    out.push_back(NumN("FNTSIZE", line, line == 1 ? 10 : 8));
    out.push_back(NumN("FONTCOL", line, kPaletteCustom));
    AddColour(&out, "FONT", line, line == 1 && !set.light ? kInk : kPale);
  }
  return out;
}

}  // namespace qxdesign
