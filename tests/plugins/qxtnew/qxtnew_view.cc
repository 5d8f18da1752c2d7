// The definition data of QX9986 (qxtnew_view.h).
#include "qxtnew_view.h"

namespace qxtnew {
namespace {

using host::FieldEntry;
using host::TableSpec;

constexpr FieldEntry kFields[] = {
    {{'C', 'O', 'D', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, kOffCode, 8, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'D', 'A', 'T', 'E', ' ', ' '}, 8, 5, host::kTypeDate, 0},
    {{'A', 'U', 'D', 'T', 'T', 'I', 'M', 'E', ' ', ' '}, 13, 5, host::kTypeTime, 0},
    {{'A', 'U', 'D', 'T', 'U', 'S', 'E', 'R', ' ', ' '}, 18, 8, host::kTypeText, 0},
    {{'A', 'U', 'D', 'T', 'O', 'R', 'G', ' ', ' ', ' '}, 26, 6, host::kTypeText, 0},
    {{'B', 'I', 'G', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, kOffBig, 8, host::kTypeInt64, 0},
    {{'A', 'M', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' '}, kOffAmount, 10, host::kTypeDecimal, 2},
    {{'T', 'O', 'T', 'A', 'L', ' ', ' ', ' ', ' ', ' '}, kOffTotal, 8, host::kTypeInt64, 0},
    {{'K', 'I', 'N', 'D', ' ', ' ', ' ', ' ', ' ', ' '}, kOffKind, 8, host::kTypeInt64, 0},
};
constexpr uint16_t kTableFields = sizeof kFields / sizeof kFields[0];
static_assert(kOffKind + 8 == kRecordLength, "QXTNEW record length");

constexpr TableSpec kSpec = {{'Q', 'X', 'T', 'N', 'E', 'W', ' ', ' '}, kRecordLength,
                             kTableFields, 2, host::kTableStored, 1, 0};

// Key 0: CODE. Key 1: BIG, CODE.
constexpr uint16_t kKeySpec[] = {0, 1, 0, 0, 2, 5, 0};

constexpr tmpl::TableDef kTables[] = {
    {&kSpec, kFields, kKeySpec, sizeof kKeySpec / sizeof kKeySpec[0]},
};

constexpr tmpl::ViewKey kKeys[] = {
    {static_cast<uint16_t>(kTextBase + 2), 1, {kCode}},
    {static_cast<uint16_t>(kTextBase + 3), 2, {kBig, kCode}},
};

// KIND's list: -5 (the default) and 7.
constexpr int16_t kKindValues[] = {kKindDefault, kKindOther};
constexpr uint16_t kKindTexts[] = {static_cast<uint16_t>(kTextBase + 9),
                                   static_cast<uint16_t>(kTextBase + 9)};
constexpr tmpl::EditRecord kKindList = {'L', 2, 0, kKindValues, kKindTexts};

constexpr uint16_t Label(int32_t field) { return static_cast<uint16_t>(kTextBase + 3 + field); }

constexpr tmpl::FieldAttr kAttrs[] = {
    {0, -1, 0, nullptr, nullptr, 0, 0},                  // sentinel
    {Label(kCode), 0, 0, nullptr, nullptr, 0, 0},        // CODE
    {Label(kBig), 0, 5, nullptr, nullptr, 0, 0},         // BIG
    {Label(kAmount), 0, 6, nullptr, nullptr, 0, 0},      // AMOUNT
    {Label(kTotal), 0, 7, nullptr, nullptr, 0, 0},       // TOTAL
    {Label(kKind), 0, 8, nullptr, &kKindList, 0, 0},     // KIND
};
static_assert(sizeof kAttrs / sizeof kAttrs[0] == kFieldCount + 1, "one attribute per field");

}  // namespace

const tmpl::ViewDescriptor kView = {
    "QX9986",
    kTextBase,
    tmpl::kBuild68A,
    20200526,
    tmpl::kLevel56A,
    tmpl::LayerKind::kNoComposite,
    tmpl::kViewCheckRights | tmpl::kViewNoComposites | tmpl::kViewDirtyInline,
    kTables, 1, 1,
    kKeys, 2,
    kAttrs, kFieldCount, nullptr,
    nullptr, 0, 0, 0, 0,
    nullptr, 0,
    {tmpl::NoHook, nullptr, tmpl::NoHook, tmpl::NoHook, tmpl::NoHook, tmpl::NoHook},
};

}  // namespace qxtnew
