// The definition data of QX0190 (qxrept_view.h), generated from the family
// lists below at compile time.
#include "qxrept_view.h"

#include <array>
#include <iterator>

#include "design/field_table.h"
#include "design/heading_format.h"
#include "design/lists.h"
#include "rept_checks.h"
#include "rept_create.h"
#include "rept_hooks.h"
#include "template/security.h"
#include "template/stamps.h"

namespace qxrept {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeInt32;
using host::kTypeText;
using qxdesign::ListKind;
using qxdesign::TextRun;

// --- lists and masks (texts of application QX) ----------------------------------

constexpr int16_t kValues[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr int16_t kPageSizes[] = {0, 1, 2, 3, 5};  // letter, legal, A4, A3, user-defined

constexpr auto kYesNoTexts = TextRun<7612, 2>();
constexpr auto kActiveTexts = TextRun<7614, 2>();
constexpr auto kPageSizeTexts = TextRun<7616, 5>();
constexpr auto kOrientTexts = TextRun<7621, 2>();
constexpr auto kRoundingTexts = TextRun<7623, 8>();
constexpr auto kReportTypeTexts = TextRun<7631, 2>();
constexpr auto kDelMethodTexts = TextRun<7633, 5>();
constexpr auto kFormatTexts = TextRun<7638, 5>();
constexpr auto kETypeTexts = TextRun<7643, 2>();
constexpr auto kPaletteTexts = TextRun<7645, 17>();
constexpr auto kBorderTexts = TextRun<7662, 5>();
constexpr auto kFontStyleTexts = TextRun<7667, 4>();
constexpr auto kAlignTexts = TextRun<7671, 5>();
constexpr auto kInterpTexts = TextRun<7676, 3>();
constexpr auto kPagesTexts = TextRun<7679, 3>();

constexpr tmpl::EditRecord kYesNo = {'L', 2, 0, kValues, kYesNoTexts.data()};
constexpr tmpl::EditRecord kActive = {'L', 2, 0, kValues, kActiveTexts.data()};
constexpr tmpl::EditRecord kPageSize_ = {'L', 5, 0, kPageSizes, kPageSizeTexts.data()};
constexpr tmpl::EditRecord kOrient = {'L', 2, 0, kValues, kOrientTexts.data()};
constexpr tmpl::EditRecord kRounding_ = {'L', 8, 0, kValues, kRoundingTexts.data()};
constexpr tmpl::EditRecord kReportType = {'L', 2, 0, kValues, kReportTypeTexts.data()};
constexpr tmpl::EditRecord kDelMethod_ = {'L', 5, 0, kValues, kDelMethodTexts.data()};
constexpr tmpl::EditRecord kFormat = {'L', 5, 0, kValues, kFormatTexts.data()};
constexpr tmpl::EditRecord kEType = {'L', 2, 0, kValues, kETypeTexts.data()};
constexpr tmpl::EditRecord kPaletteList = {'L', 17, 0, kValues, kPaletteTexts.data()};
constexpr tmpl::EditRecord kBorder = {'L', 5, 0, kValues, kBorderTexts.data()};
constexpr tmpl::EditRecord kFontStyle = {'L', 4, 0, kValues, kFontStyleTexts.data()};
constexpr tmpl::EditRecord kAlign = {'L', 5, 0, kValues, kAlignTexts.data()};
constexpr tmpl::EditRecord kInterp = {'L', 3, 0, kValues, kInterpTexts.data()};
constexpr tmpl::EditRecord kPages = {'L', 3, 0, kValues, kPagesTexts.data()};

// Masks 7603..7611: REPTDEFID, ROWSETID, COLSETID, DATASETID, CURNCODE,
// RATETYPE, EMAILMSGID, RECIPIENT, RECGROUP.
constexpr tmpl::EditRecord kMask[] = {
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

constexpr uint32_t kFlag10 = tmpl::kAttrStatic10;
constexpr int kTen = qxdesign::kLinesPerFamily;

// --- table QXREPT ------------------------------------------------------------------

constexpr auto BuildMain() {
  qxdesign::FieldTableBuilder<kMainFields> b;
  b.One("REPTDEFID", kTypeText, 12, 0, &kMask[0]);
  b.Audit();
  b.One("DESC", kTypeText, 250);
  b.One("SWACTV", kTypeInt16, 2, 0, &kActive);
  b.One("DATEINAC", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("DATELASTMN", kTypeDate, 5, 0, nullptr, kFlag10);
  b.One("LASTMNBY", kTypeText, 12, 0, nullptr, kFlag10);
  b.One("COMMENT", kTypeText, 120);
  b.One("ROWSETID", kTypeText, 12, 0, &kMask[1]);
  b.CheckLast(1, ReptCheckRowSet, 0);
  b.One("COLSETID", kTypeText, 12, 0, &kMask[2]);
  b.CheckLast(1, ReptCheckColSet, 0);
  b.One("DATASETID", kTypeText, 12, 0, &kMask[3]);
  b.CheckLast(1, ReptCheckDataSet, 0);
  b.One("CURNCODE", kTypeText, 3, 0, &kMask[4]);
  b.CheckLast(1, ReptCheckCurrency, 0);
  b.One("RATETYPE", kTypeText, 2, 0, &kMask[5]);
  b.CheckLast(1, ReptCheckRateType, 0);
  b.One("SWRPTFILE", kTypeInt16, 2, 0, &kYesNo);
  b.One("RPTFILE", kTypeText, 255);
  b.CheckLast(1, ReptCheckReportFile, 0);
  b.One("PAGESIZE", kTypeInt16, 2, 0, &kPageSize_);
  b.One("ORIENTATN", kTypeInt16, 2, 0, &kOrient);
  b.One("UDHORIZ", kTypeDecimal, 10, 3);
  b.One("UDVERT", kTypeDecimal, 10, 3);
  b.One("SWMARGINS", kTypeInt16, 2, 0, &kYesNo);
  b.One("MGNLEFT", kTypeDecimal, 10, 3);
  b.One("MGNRIGHT", kTypeDecimal, 10, 3);
  b.One("MGNTOP", kTypeDecimal, 10, 3);
  b.One("MGNBOTTOM", kTypeDecimal, 10, 3);
  b.One("NODYNCOLS", kTypeInt16, 2, 0, &kYesNo);
  b.One("DEFLTFONT", kTypeText, 60);
  b.One("DFLTFNTSIZ", kTypeInt16, 2);
  b.One("ROUNDING", kTypeInt16, 2, 0, &kRounding_);
  b.One("RPTTYPE", kTypeInt16, 2, 0, &kReportType);
  b.One("SWPAGENOS", kTypeInt16, 2, 0, &kYesNo);
  b.One("SUPRNOROWS", kTypeInt16, 2, 0, &kYesNo);
  b.One("SWRPTOPTNS", kTypeInt16, 2, 0, &kYesNo);
  b.One("DELMETHOD", kTypeInt16, 2, 0, &kDelMethod_);
  b.One("EMAILMSGID", kTypeText, 16, 0, &kMask[6]);
  b.CheckLast(1, ReptCheckEmailMessage, 0);
  b.One("RECIPIENT", kTypeText, 12, 0, &kMask[7]);
  b.CheckLast(1, ReptCheckRecipient, 0);
  b.One("RECGROUP", kTypeText, 12, 0, &kMask[8]);
  b.CheckLast(1, ReptCheckRecGroup, 0);
  b.One("FORMAT", kTypeInt16, 2, 0, &kFormat);
  b.One("PRINTDIR", kTypeText, 255);
  b.One("NOCOPIES", kTypeInt16, 2);
  b.One("COLLATE", kTypeInt16, 2, 0, &kYesNo);
  b.Family("TEXT", 1, kTen, kTypeText, 255);
  b.Family("CUSTCOL", 1, 16, kTypeInt32, 4);
  b.One("SWCUBE", kTypeInt16, 2, 0, &kYesNo);
  b.One("SWETYPE", kTypeInt16, 2, 0, &kEType);
  b.One("FILENAME", kTypeText, 120);
  b.One("AUDITINFO", kTypeInt16, 2, 0, &kYesNo);
  if (b.count != kMainFields || b.offset != kMainRecordLength) throw "QXREPT layout";
  return b;
}
constexpr auto kMain = BuildMain();
constexpr auto kMainEntries = kMain.Entries();

// --- table QXREPT2 -----------------------------------------------------------------

constexpr auto BuildLines() {
  qxdesign::FieldTableBuilder<kLinesFields> b;
  b.One("REPTDEFID", kTypeText, 12);
  b.Audit();
  b.Family("BLNKLBFR", 1, kTen, kTypeInt16, 2);
  b.Family("BLNKLAFT", 1, kTen, kTypeInt16, 2);
  for (const char* yesNo : {"SUPRESS", "SUPBLNK", "PRNTBTTM", "NEWPGBFR", "NEWPGAFT", "RESETPGN"})
    b.Family(yesNo, 1, kTen, kTypeInt16, 2, 0, &kYesNo);
  for (const qxdesign::LineFamily& f : qxdesign::kLineFormatFamilies)
    b.Family(f.prefix, 1, kTen, f.type, f.width, 0, ListOf(f.list));
  b.Family("PRINTPG", 1, kTen, kTypeInt16, 2, 0, &kPages);
  b.Family("PRNTPGFR", 1, kTen, kTypeInt16, 2);
  b.Family("PRNTPGTO", 1, kTen, kTypeInt16, 2);
  b.Family("PRNTCPG", 1, 5, kTypeInt16, 2, 0, &kPages);
  b.Family("PRNTCPFR", 1, 5, kTypeInt16, 2);
  b.Family("PRNTCPTO", 1, 5, kTypeInt16, 2);
  if (b.count != kLinesFields || b.offset != kLinesRecordLength) throw "QXREPT2 layout";
  return b;
}
constexpr auto kLines = BuildLines();
constexpr auto kLinesEntries = kLines.Entries();

constexpr host::TableSpec kMainSpec = {{'Q', 'X', 'R', 'E', 'P', 'T', ' ', ' '},
                                       kMainRecordLength,
                                       kMainFields,
                                       1,
                                       host::kTableStored,
                                       1,
                                       0};
constexpr host::TableSpec kLinesSpec = {{'Q', 'X', 'R', 'E', 'P', 'T', '2', ' '},
                                        kLinesRecordLength,
                                        kLinesFields,
                                        1,
                                        host::kTableStored,
                                        1,
                                        0};

// Key 0 of both tables: REPTDEFID (field index 0), unique.
constexpr uint16_t kKeySpec[] = {0, 1, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kMainSpec, kMainEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
    {&kLinesSpec, kLinesEntries.data(), kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kReptDefId}},
};

// --- view fields -------------------------------------------------------------------

// View field 1 is QXREPT field 0; 2..69 are QXREPT fields 5..72; 70..514
// are QXREPT2 fields 5..449 (after the key and the audit stamp).
constexpr auto BuildPlaces() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  p[1] = {0, 0};
  for (int32_t n = 2; n < kBlnkLbFr1; ++n) p[n] = {0, n + 3};
  for (int32_t n = kBlnkLbFr1; n <= kFieldCount; ++n) p[n] = {1, n - kBlnkLbFr1 + 5};
  return p;
}

constexpr const qxdesign::BuiltField* kBuilt[] = {kMain.fields.data(), kLines.fields.data()};
constexpr auto kAttrs = qxdesign::BuildAttrs<kFieldCount>(BuildPlaces(), kBuilt, kTextBase + 3);

constexpr uint32_t kLookup = 0x40;
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0110", kLookup, 0, 0},  // 0 row set check
    {"QX0120", kLookup, 0, 0},  // 1 column set check
    {"QX0130", kLookup, 0, 0},  // 2 data definition check
    {"CS0004", kLookup, 1, 0},  // 3 rate type check (system database)
    {"CS0005", kLookup, 1, 0},  // 4 currency table check (system database)
    {"QX0040", kLookup, 0, 0},  // 5 recipient group check
    {"QX0030", kLookup, 0, 0},  // 6 e-mail message check
    {"QX0035", kLookup, 0, 0},  // 7 recipient check
    {"QX0001", kLookup, 0, 0},  // 8 options: the measuring unit
    {"CS0001", kLookup, 1, 0},  // 9 company profile (system database)
    {"QX0111", kLookup, 0, 0},  // 10 row set details
    {"QX0121", kLookup, 0, 0},  // 11 column details
};
constexpr int32_t kCompositeCount = sizeof kComposites / sizeof kComposites[0];

// The design views' list: QXDESIGNER for every right, QXCOMMINQ to read.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

static_assert(std::size(kComposites) == 0 + 0 + 0 + kCompositeCount,
              "every composite is in one category");

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0190",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kTwoTable,
    .flags = tmpl::kViewCheckRights,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 2,
    .keys = kKeys,
    .keyCount = std::size(kKeys),
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kCompositeCount,
    .security = kSecurity,
    .securityCount = std::size(kSecurity),
    .hooks =
        {
            .initNonBlankFields = ReptInitNonBlankFields,
            .putEtc = ReptPutEtc,
            .processEtc = tmpl::NoHook,
            .verifyEtc = ReptVerifyEtc,
            .afterOpen = tmpl::NoHook,
            .afterCreate = ReptAfterCreate,
        },
};

}  // namespace qxrept
