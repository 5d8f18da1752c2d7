// What the page headers and the column headings of a section are made
// from (headers/headers.cc writes them): the definition records' fields by
// name, the company's calendar with every year the texts name, the column
// set's heading lines with their positions and expanded texts, and the
// parts of the header texts' context the request and the views give.
#ifndef QXGEN_GEN_HEADING_TEXTS_H
#define QXGEN_GEN_HEADING_TEXTS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "design/view_fields.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "headers/text_vars.h"
#include "host/fiscal.h"
#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

inline constexpr int kHeadingLines = 5;
inline constexpr int kTitleTexts = 10;

// A field of definition record `r` (of design view `view`) by its name:
// as trimmed text, as an integer, its bytes when it has exactly `size` of
// them (else nullptr), or as stored blank-padded to `width` (blanks when
// the record lacks it).
std::string RecText(const DefinitionRecord& r, qxdesign::DesignView view, std::string_view name);
int32_t RecInt(const DefinitionRecord& r, qxdesign::DesignView view, std::string_view name);
const unsigned char* RecBytes(const DefinitionRecord& r, qxdesign::DesignView view,
                              std::string_view name, size_t size);
std::string RecPadded(const DefinitionRecord& r, qxdesign::DesignView view, std::string_view name,
                      size_t width);

// One column of the column set: its code, heading lines, the columns each
// line spans to and its place in the calendar.
struct HeadingColumn {
  std::string code;                             // COLID as stored (3)
  int number = 0;                               // 1..99
  std::array<std::string, kHeadingLines> text;  // HEADERn, expanded and cut to 120
  std::array<int, kHeadingLines> spanTo{};      // HDRTOn's number (COLID's when blank)
  ColumnPeriodSpec spec;
  ColumnPosition pos;
  std::array<std::string, kHeadingLines> raw;  // HEADERn as stored
};

// What the headers of a section are made from: the company's calendar
// with every year its texts name, the report's columns with their
// positions and expanded headings, and the locale the dates follow.
struct Headings {
  FiscalCalendar calendar;
  int year = 0;
  std::vector<HeadingColumn> cols;
  HeaderChoice choice;
  int rounding = 0;
};

// Checks the report period of company `c` (its year in its calendar, a
// period 0..15), reads the report's columns and expands their headings
// under `locale`. A year missing from the company's calendar posts "Fiscal
// year %s does not exist in company %s." and answers DB_NOT_FOUND; a
// COLID or HDRTO that is not a column code fails with its message
// (VIEW_CHECK_FAILED).
host::Status PrepareHeadings(const GenRun& gen, const CompanyRun& c, const TextLocale& locale,
                             Headings* out);

// The company block of the header texts from a company's profile.
HeaderCompany CompanyBlock(const host::CompanyInfo& i);
// The request's choices the header texts follow.
HeaderChoice ChoiceOf(tmpl::ViewInstance* v);
// The description of the request's company group (QX0010 field 2), read
// only when the header names the group: by company, consolidated, over a
// company group; empty otherwise.
host::Status GroupName(tmpl::ViewInstance* v, const HeaderChoice& h, std::string* out);
// The descriptions of the page's values of the first four segments printed
// separately (field 3 of the segment-value views the company step
// positions; a level that is not printed separately has no open view).
host::Status SegmentValueDescs(tmpl::ViewInstance* v, std::array<std::string, 4>* out);

}  // namespace qxgen

#endif  // QXGEN_GEN_HEADING_TEXTS_H
