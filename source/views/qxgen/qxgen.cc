// The top of QX0900: its descriptor, which wires the field checks, the
// hooks and Process of the lower files into the template. The request
// record is built from its field list at compile time, with its lists and
// masks, the 48 composites and the security list. Nothing in the folder
// includes this file's users: the fields, slots and texts sit at the
// bottom (gen_view.h).
#include "gen_view.h"

#include <array>
#include <iterator>

#include "design/data_fields.h"
#include "design/field_table.h"
#include "design/lists.h"
#include "design/report_lists.h"
#include "gen_state.h"
#include "request/request.h"
#include "run/run.h"
#include "template/layer_defs.h"
#include "template/rights.h"

namespace qxgen {
namespace {

using host::kTypeDate;
using host::kTypeDecimal;
using host::kTypeInt16;
using host::kTypeText;

// --- lists and masks (texts of application QX) -----------------------------------

constexpr auto kSwitchData = qxdesign::MakeList<2>(0, 1, 9252);
constexpr auto kConsolData = qxdesign::MakeList<2>(0, 1, 9254);
constexpr auto kSegTypeData = qxdesign::MakeList<3>(0, 1, 9260);
constexpr auto kTypeData = qxdesign::MakeList<2>(0, 1, 9286);
constexpr auto kRateOpData = qxdesign::MakeList<3>(0, 1, 9288);
constexpr auto kDelMethodData = qxdesign::MakeList<5>(0, 1, 9291);
constexpr auto kFormatData = qxdesign::MakeList<5>(0, 1, 9296);
constexpr auto kETypeData = qxdesign::MakeList<2>(0, 1, 9301);
// PROCESSCMD: 0 generate, 1 delete a run, 5 and 6 nothing.
constexpr int16_t kCommandValues[] = {kCmdGenerate, kCmdDeleteRun, kCmdNothing5, kCmdNothing6};
constexpr uint16_t kCommandTexts[] = {9263, 9264, 9268, 9269};

template <size_t N>
constexpr tmpl::EditRecord List(const qxdesign::ListData<N>& d, uint16_t count = N) {
  return {'L', count, 0, d.values, d.texts};
}

constexpr tmpl::EditRecord kSwitch = List(kSwitchData);
constexpr tmpl::EditRecord kConsol = List(kConsolData);
constexpr tmpl::EditRecord kSegTypeList = List(kSegTypeData);
constexpr tmpl::EditRecord kTypeList = List(kTypeData);
constexpr tmpl::EditRecord kRateOpList = List(kRateOpData);
constexpr tmpl::EditRecord kDelMethodList = List(kDelMethodData);
constexpr tmpl::EditRecord kFormatList = List(kFormatData);
constexpr tmpl::EditRecord kETypeList = List(kETypeData);
constexpr tmpl::EditRecord kCommandList = {'L', 4, 0, kCommandValues, kCommandTexts};

constexpr tmpl::EditRecord Mask(uint32_t text) { return {'M', 1, text, nullptr, nullptr}; }

// Masks 9203..9221 of the single fields, in the order of their texts.
constexpr tmpl::EditRecord kMasks[] = {
    Mask(9203), Mask(9204), Mask(9205), Mask(9206), Mask(9207), Mask(9208), Mask(9209),
    Mask(9210), Mask(9211), Mask(9212), Mask(9213), Mask(9214), Mask(9215), Mask(9216),
    Mask(9217), Mask(9218), Mask(9219), Mask(9220), Mask(9221),
};

// Segment n's masks: SEGnID 9222 + 3 (n - 1), SEGnFROM and SEGnTO the next two.
constexpr auto BuildSegMasks() {
  std::array<tmpl::EditRecord, 3 * kSegments> m{};
  for (int n = 0; n < 3 * kSegments; ++n) m[n] = Mask(static_cast<uint32_t>(9222 + n));
  return m;
}
constexpr auto kSegMasks = BuildSegMasks();

constexpr uint32_t kFlag40 = tmpl::kAttrStatic40;

// --- the request record QXGEN ------------------------------------------------------

constexpr auto BuildRequest() {
  qxdesign::FieldTableBuilder<kFieldCount> b;
  b.One("TYPE", kTypeInt16, 2, 0, &kTypeList);
  b.One("REPTDEFID", kTypeText, 12, 0, &kMasks[0]);
  b.CheckLast(1, GenCheckReptDefId, 0);
  b.One("REPTDEFIDD", kTypeText, 250);
  b.One("GROUPID", kTypeText, 12, 0, &kMasks[1]);
  b.CheckLast(1, GenCheckGroupId, 0);
  b.One("GROUPIDD", kTypeText, 60);
  b.One("FISCYR", kTypeText, 4, 0, &kMasks[2]);
  b.CheckLast(1, GenCheckFiscYr, 0);
  b.One("FISCPER", kTypeInt16, 2, 0, &kFiscPer14, kFlag40);
  b.One("RPTTYPE", kTypeInt16, 2, 0, &qxdesign::rept::kReportType);
  b.One("SWCONSOL", kTypeInt16, 2, 0, &kConsol);
  b.One("SWRPTOPTNS", kTypeInt16, 2, 0, &kSwitch);
  b.One("SWDRILLDN", kTypeInt16, 2, 0, &kSwitch);
  b.One("SWAUDTINFO", kTypeInt16, 2, 0, &kSwitch);
  b.One("SWPAGENOS", kTypeInt16, 2, 0, &kSwitch);
  b.One("CURNCODEFC", kTypeText, 3, 0, &kMasks[3]);
  b.One("CURNCODEFD", kTypeText, 60);
  b.One("CURNCODE", kTypeText, 3, 0, &kMasks[4]);
  b.CheckLast(1, GenCheckCurnCode, 0);
  b.One("CURNCODED", kTypeText, 60);
  b.One("RATETYPE", kTypeText, 2, 0, &kMasks[5]);
  b.CheckLast(1, GenCheckRateType, 0);
  b.One("RATETYPED", kTypeText, 60);
  b.One("RATEEXCH", kTypeDecimal, 8, 7);
  b.CheckLast(1, GenCheckRateExch, 0);
  b.One("SWRATE", kTypeInt16, 2, 0, &kSwitch);
  b.One("RATEDATE", kTypeDate, 5);
  b.One("RATEOP", kTypeInt16, 2, 0, &kRateOpList);
  b.One("CURNDEC", kTypeInt16, 2);
  b.One("SORTBY", kTypeInt16, 2, 0, &qxdesign::data::kSortByList, kFlag40);
  b.One("SORTBYSEG", kTypeText, 6, 0, &kMasks[6]);
  b.One("ACCTFROM", kTypeText, 45, 0, &kMasks[7]);
  b.One("ACCTTO", kTypeText, 45, 0, &kMasks[8]);
  b.CheckLast(2, GenCheckRange, 0);
  b.One("SWSORTCODE", kTypeInt16, 2, 0, &kSwitch);
  b.One("GROUPFROM", kTypeText, 12, 0, &kMasks[9]);
  b.One("GROUPTO", kTypeText, 12, 0, &kMasks[10]);
  b.One("GRPSORTFR", kTypeText, 12, 0, &kMasks[11]);
  b.One("GRPSORTTO", kTypeText, 12, 0, &kMasks[12]);
  b.CheckLast(4, GenCheckRange, 0);
  b.One("SWCOYGRP", kTypeInt16, 2, 0, &kSwitch);
  b.One("COYFROM", kTypeText, 6, 0, &kMasks[13]);
  b.One("COYTO", kTypeText, 6, 0, &kMasks[14]);
  b.CheckLast(2, GenCheckRange, 0);
  b.One("COYGROUP", kTypeText, 12, 0, &kMasks[15]);
  b.CheckLast(1, GenCheckCoyGroup, 0);
  b.One("SWTRNSLATE", kTypeInt16, 2, 0, &kSwitch);
  b.One("DELMETHOD", kTypeInt16, 2, 0, &kDelMethodList);
  b.One("EMAILMSGID", kTypeText, 16, 0, &kMasks[16]);
  b.CheckLast(1, GenCheckEmailMsgId, 0);
  b.One("SWETYPE", kTypeInt16, 2, 0, &kETypeList);
  b.One("RECIPIENT", kTypeText, 12, 0, &kMasks[17]);
  b.CheckLast(1, GenCheckRecipient, 0);
  b.One("RECGROUP", kTypeText, 12, 0, &kMasks[18]);
  b.CheckLast(1, GenCheckRecGroup, 0);
  b.One("FORMAT", kTypeInt16, 2, 0, &kFormatList);
  b.One("SWSINGLE", kTypeInt16, 2, 0, &kSwitch);
  b.One("SWCONTENTS", kTypeInt16, 2, 0, &kSwitch);
  b.One("FILENAME", kTypeText, 120);
  b.One("PRINTDIR", kTypeText, 255);
  b.One("NOCOPIES", kTypeInt16, 2);
  b.One("COLLATE", kTypeInt16, 2, 0, &kSwitch);
  if (b.count != kSeg1Id - 1 || b.offset != 1166) throw "QXGEN fields 1 to 50";
  for (int n = 1; n <= kSegments; ++n) {
    b.Add("SEG", n, "ID", kTypeText, 6, 0, &kSegMasks[3 * (n - 1)]);
    b.Add("SEG", n, "TYPE", kTypeInt16, 2, 0, &kSegTypeList);
    b.Add("SEG", n, "DESC", kTypeText, 60);
    b.Add("SEG", n, "LEN", kTypeInt16, 2);
    b.Add("SEG", n, "FROM", kTypeText, 15, 0, &kSegMasks[3 * (n - 1) + 1]);
    b.Add("SEG", n, "TO", kTypeText, 15, 0, &kSegMasks[3 * (n - 1) + 2]);
    b.CheckLast(2, GenCheckRange, 0);
    b.Add("SEG", n, "SWCON", kTypeInt16, 2, 0, &kSwitch);
    b.CheckLast(1, GenCheckSegSwCon, 0);
  }
  b.One("SEQNO", kTypeDecimal, 10, 0);
  b.One("PROCESSCMD", kTypeInt16, 2, 0, &kCommandList);
  if (b.count != kFieldCount || b.offset != kRecordLength) throw "QXGEN layout";
  return b;
}
constexpr auto kRequest = BuildRequest();
constexpr auto kRequestEntries = kRequest.Entries();

// Fixed word 2 as every table specification has it; the record is never
// stored (the view counts no stored table).
constexpr host::TableSpec kRequestSpec = {
    .name = {'Q', 'X', 'G', 'E', 'N', ' ', ' ', ' '},
    .recordLength = kRecordLength,
    .fieldCount = kFieldCount,
    .keyCount = 0,
    .kind = host::kTableStored,
    .key0Segments = 0,
    .reserved = 0,
};

constexpr tmpl::TableDef kTables[] = {
    {&kRequestSpec, kRequestEntries.data(), nullptr, 0},
};

// View field n is field n - 1 of the request; labels 9003 + n but
// PROCESSCMD's 9137.
constexpr auto BuildAttrs() {
  std::array<qxdesign::FieldPlace, kFieldCount + 1> p{};
  p[0] = {-1, 0};
  for (int32_t n = 1; n <= kFieldCount; ++n) p[n] = {0, n - 1};
  const qxdesign::BuiltField* built[] = {kRequest.fields.data()};
  auto attrs = qxdesign::BuildAttrs<kFieldCount>(p, built, kTextBase + 3);
  attrs[kProcessCmd].label = kProcessCmdLabel;
  return attrs;
}
constexpr auto kAttrs = BuildAttrs();

// The view table: open flags 0x40 on the views the generator only reads, 0
// on those it writes; the rate types, currency tables and organisations
// live in the system database.
constexpr tmpl::CompositeEntry kComposites[] = {
    {"CS0020", 0, 0, 0},     // 0 CSSEQN
    {"GL0022", 0x40, 0, 0},  // 1 GLABK
    {"QX0400", 0, 0, 0},     // 2 QXLINE
    {"QX0190", 0x40, 0, 0},  // 3 QXREPT
    {"QX0110", 0x40, 0, 0},  // 4 QXROWH
    {"QX0111", 0x40, 0, 0},  // 5 QXROWD
    {"QX0120", 0x40, 0, 0},  // 6 QXCOLH
    {"QX0121", 0x40, 0, 0},  // 7 QXCOLD
    {"QX0130", 0x40, 0, 0},  // 8 QXDATA
    {"GL0110", 0x40, 0, 0},  // 9 FRAMF
    {"GL0031", 0x40, 0, 0},  // 10 FRFISC
    {"GL0050", 0x40, 0, 0},  // 11
    {"GL0055", 0x40, 0, 0},  // 12 GLACGRP
    {"GL0021", 0x40, 0, 0},  // 13 GLASV
    {"GL0001", 0x40, 0, 0},  // 14
    {"GL0005", 0x40, 0, 0},  // 15 GLOPT
    {"QX0400", 0, 0, 0},     // 16 second report-lines slot
    {"QX0111", 0x40, 0, 0},  // 17 second row-details slot
    {"GL0021", 0x40, 0, 0},  // 18 GLASV1
    {"GL0021", 0x40, 0, 0},  // 19 GLASV2
    {"GL0021", 0x40, 0, 0},  // 20 GLASV3
    {"GL0021", 0x40, 0, 0},  // 21 GLASV4
    {"QX0401", 0, 0, 0},     // 22 QXHEAD
    {"QX0411", 0, 0, 0},     // 23 QXHDR1
    {"QX0412", 0, 0, 0},     // 24 QXHDR2
    {"QX0413", 0, 0, 0},     // 25 QXHDR3
    {"QX0414", 0, 0, 0},     // 26 QXHDR4
    {"QX0415", 0, 0, 0},     // 27 QXHDR5
    {"CS0002", 0x40, 0, 0},  // 28 CSFSC
    {"CS0001", 0x40, 0, 0},  // 29 CSCOM
    {"QX0010", 0x40, 0, 0},  // 30 QXCOYH
    {"QX0011", 0x40, 0, 0},  // 31 QXCOYD
    {"QX0020", 0x40, 0, 0},  // 32 QXRPGH
    {"CS0004", 0x40, 1, 0},  // 33 rate types, system database
    {"CS0005", 0x40, 1, 0},  // 34 currency tables, system database
    {"AS0020", 0x40, 1, 0},  // 35 ASORGS, system database
    {"QX0010", 0x40, 0, 0},  // 36 QXCOYH2
    {"QX0011", 0x40, 0, 0},  // 37 QXCOYD2
    {"QX0030", 0x40, 0, 0},  // 38 e-mail messages
    {"QX0040", 0x40, 0, 0},  // 39 recipient groups
    {"QX0035", 0x40, 0, 0},  // 40 recipients
    {"QX0001", 0x40, 0, 0},  // 41 QXOPT
    {"QX0405", 0, 0, 0},     // 42 QXTTLS
    {"QX0111", 0x40, 0, 0},  // 43 QXROWD3
    {"QX0410", 0, 0, 0},     // 44 QXCUBE
    {"GL0021", 0x40, 0, 0},  // 45 GLASV_GL
    {"GL0005", 0x40, 0, 0},  // 46 GLOPT2
    {"QX0420", 0, 0, 0},     // 47 QXINFO
};
static_assert(std::size(kComposites) == kSlotCount, "the view table has 48 slots");

}  // namespace

// Process (a generation or a run's deletion) needs the reporter's rights;
// a user who may only inquire cannot start or delete a run.
constexpr tmpl::ProcessDef kProcess = {&tmpl::kReporterSecurity[0]};

const tmpl::ViewDescriptor kView = {
    .viewId = "QX0900",
    .textBase = kTextBase,
    .build = tmpl::kBuild63A,
    .buildDate = 20140815,
    .level = tmpl::kLevel56A,
    .layer = tmpl::LayerKind::kProcess,
    .flags = tmpl::kViewCheckRights | tmpl::kViewDirtyInline | tmpl::kViewNoComposites |
             tmpl::kViewSaveNesting | tmpl::kViewLateInit | tmpl::kViewTrace | tmpl::kViewQuietPost,
    .tables = kTables,
    .tableCount = std::size(kTables),
    .storedTableCount = 0,
    .keys = nullptr,
    .keyCount = 0,
    .attrs = kAttrs.data(),
    .fieldCount = kFieldCount,
    .fieldList = nullptr,
    .composites = kComposites,
    .headerComposites = 0,
    .detailComposites = 0,
    .hierarchyComposites = 0,
    .onDemandComposites = kSlotCount,
    .security = tmpl::kReporterSecurity,
    .securityCount = tmpl::kSecurityListCount,
    .hooks =
        {
            .initNonBlankFields = GenInitNonBlankFields,
            .putEtc = GenPutEtc,
            .processEtc = GenProcessEtc,
            .verifyEtc = GenVerifyEtc,
            .afterOpen = GenAfterOpen,
            .afterCreate = tmpl::NoHook,
            .calcFields = nullptr,
            .beforeDelete = nullptr,
            .getEtc = nullptr,
            .presentationEtc = GenPresentationEtc,
            .newState = GenNewState,
            .deleteState = GenDeleteState,
        },
    .process = &kProcess,
};

}  // namespace qxgen
