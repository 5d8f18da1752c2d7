// The lists and masks of QX0190, report specifications (texts of
// application QX): the one definition of each, used by the report
// specification's own fields (rept_fields.h) and by the output views'
// page-header fields copied from them (output_catalogue.h).
#ifndef DESIGN_REPORT_LISTS_H
#define DESIGN_REPORT_LISTS_H

#include <cstdint>

#include "design/heading_format.h"
#include "design/lists.h"
#include "template/descriptor.h"

namespace qxdesign::rept {

// --- lists and masks (texts of application QX) ----------------------------------

inline constexpr int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline constexpr int16_t kPageSizes[] = {0, 1, 2, 3, 5};  // letter, legal, A4, A3, user-defined

inline constexpr auto kYesNoTexts = TextRun<7612, 2>();
inline constexpr auto kActiveTexts = TextRun<7614, 2>();
inline constexpr auto kPageSizeTexts = TextRun<7616, 5>();
inline constexpr auto kOrientTexts = TextRun<7621, 2>();
inline constexpr auto kRoundingTexts = TextRun<7623, 8>();
// RPTTYPE: 0 Actual, 1 Provisional (the fiscal sets a column reads). The
// one list of the report type, which the generation request (QX0900)
// copies and takes as well.
inline constexpr auto kReportTypeTexts = TextRun<9284, 2>();
inline constexpr auto kDelMethodTexts = TextRun<7633, 5>();
inline constexpr auto kFormatTexts = TextRun<7638, 5>();
inline constexpr auto kETypeTexts = TextRun<7643, 2>();
inline constexpr auto kPaletteTexts = TextRun<7645, 17>();
inline constexpr auto kBorderTexts = TextRun<7662, 5>();
inline constexpr auto kFontStyleTexts = TextRun<7667, 4>();
inline constexpr auto kAlignTexts = TextRun<7671, 5>();
inline constexpr auto kInterpTexts = TextRun<7676, 3>();
inline constexpr auto kPagesTexts = TextRun<7679, 3>();

inline constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts.data()};
inline constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues, kActiveTexts.data()};
inline constexpr tmpl::EditRecord kPageSize_ = {'L', 5, 0, kPageSizes, kPageSizeTexts.data()};
inline constexpr tmpl::EditRecord kOrient = {'L', 2, 0, kValues, kOrientTexts.data()};
inline constexpr tmpl::EditRecord kRounding_ = {'L', 8, 0, kValues, kRoundingTexts.data()};
inline constexpr tmpl::EditRecord kReportType = {'L', 2, 0, kValues, kReportTypeTexts.data()};
inline constexpr tmpl::EditRecord kDelMethod_ = {'L', 5, 0, kValues, kDelMethodTexts.data()};
inline constexpr tmpl::EditRecord kFormat = {'L', 5, 0, kValues, kFormatTexts.data()};
inline constexpr tmpl::EditRecord kEType = {'L', 2, 0, kValues, kETypeTexts.data()};
inline constexpr tmpl::EditRecord kPaletteList = {'L', 17, 0, kValues, kPaletteTexts.data()};
inline constexpr tmpl::EditRecord kBorder = {'L', 5, 0, kValues, kBorderTexts.data()};
inline constexpr tmpl::EditRecord kFontStyle = {'L', 4, 0, kValues, kFontStyleTexts.data()};
inline constexpr tmpl::EditRecord kAlign = {'L', 5, 0, kValues, kAlignTexts.data()};
inline constexpr tmpl::EditRecord kInterp = {'L', 3, 0, kValues, kInterpTexts.data()};
inline constexpr tmpl::EditRecord kPages = {'L', 3, 0, kValues, kPagesTexts.data()};

// Masks 7603..7611: REPTDEFID, ROWSETID, COLSETID, DATASETID, CURNCODE,
// RATETYPE, EMAILMSGID, RECIPIENT, RECGROUP.
inline constexpr tmpl::EditRecord kMask[] = {
    {'M', 1, 7603, nullptr, nullptr}, {'M', 1, 7604, nullptr, nullptr},
    {'M', 1, 7605, nullptr, nullptr}, {'M', 1, 7606, nullptr, nullptr},
    {'M', 1, 7607, nullptr, nullptr}, {'M', 1, 7608, nullptr, nullptr},
    {'M', 1, 7609, nullptr, nullptr}, {'M', 1, 7610, nullptr, nullptr},
    {'M', 1, 7611, nullptr, nullptr},
};

constexpr const tmpl::EditRecord* ListOf(ListKind k) {
  switch (k) {
    case ListKind::kYesNo: return &kYesNo;
    case ListKind::kPalette: return &kPaletteList;
    case ListKind::kBorder: return &kBorder;
    case ListKind::kFontStyle: return &kFontStyle;
    case ListKind::kAlign: return &kAlign;
    case ListKind::kTextInterp: return &kInterp;
    case ListKind::kNone: break;
  }
  return nullptr;
}

}  // namespace qxdesign::rept

#endif  // DESIGN_REPORT_LISTS_H
