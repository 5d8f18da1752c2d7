// The names this view's modules share: its fields, composite slots,
// codes and message texts. A bottom header: it includes no module of this
// folder's own that reaches back, so the hooks and checks include it and
// only the view's definition (coyd_view.cc), at the top, wires them together.
#ifndef QXCOYD_QXCOYD_FIELDS_H
#define QXCOYD_QXCOYD_FIELDS_H

#include <cstdint>

namespace qxcoyd {

inline constexpr char kViewId[] = "QX0011";
inline constexpr int32_t kTextBase = 1100;
inline constexpr uint16_t kRecordLength = 48;
inline constexpr uint16_t kStoredFields = 8;
inline constexpr uint16_t kCalcRecordLength = 72;
inline constexpr uint16_t kCalcFields = 5;

enum Field : int32_t {
  kGroupId = 1,
  kSeqno = 2,
  kOrgId = 3,
  kRateType = 4,
  kDesc = 5,
  kHomeCur = 6,
  kPerdFsc = 7,
  kQtr4Perd = 8,
  kBgnDate1 = 9,
  kFieldCount = 9,
};

enum Composite : int32_t {
  kHeader = 0,
  kOrganisations = 1,   // AS0020
  kProfile = 2,         // CS0001
  kCalendar = 3,        // CS0002
  kRateTypes = 4,       // CS0004
  kCurrencyTables = 5,  // CS0005
  kCompositeCount = 6,
};

// Texts of application QX besides the base's own.
inline constexpr uint32_t kMaskGroupId = 1120;
inline constexpr uint32_t kMaskOrgId = 1121;
inline constexpr uint32_t kMaskRateType = 1122;
inline constexpr uint32_t kMaskHomeCur = 1123;
inline constexpr uint16_t kTextPeriods = 1124;  // 1124..1126: 0, 12, 13
inline constexpr uint16_t kTextQuarter = 1127;  // 1127..1131: 0..4

}  // namespace qxcoyd

#endif  // QXCOYD_QXCOYD_FIELDS_H
