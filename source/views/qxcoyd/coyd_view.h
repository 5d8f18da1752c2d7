// QX0011, company group lines (deliverable QXCOYD): the member companies
// of a company group, one line each, the detail view of QX0010 (its
// composite 0). Each line names a company (a database of the
// installation) and the rate type that translates its amounts; the
// calculated fields show facts read live from the member's own database.
//
//   view field  name      type        size  notes
//   1           GROUPID   text        12    key 0 segment 1 (the header's key), mask
//   2           SEQNO     32-bit int  4     key 0 segment 2 (line number)
//   3           ORGID     text        6     member company, mask, checked
//   4           RATETYPE  text        2     rate type, mask, checked
//   5           DESC      text        60    calculated: the company's name
//   6           HOMECUR   text        3     calculated: its home currency, mask
//   7           PERDFSC   16-bit int  2     calculated: fiscal periods, list 0, 12, 13
//   8           QTR4PERD  16-bit int  2     calculated: quarter with four periods, list 0..4
//   9           BGNDATE1  date        5     calculated: start of its latest fiscal year
// The audit stamp follows SEQNO in the table and is not a view field.
//
// Composites: 0 QX0010 (header); on demand AS0020 (organisations),
// CS0001 (company profile), CS0002 (fiscal calendar), CS0004 (rate types)
// and CS0005 (currency tables). The organisations, rate types and
// currency tables live in the system database and are opened on the
// session's system link; CS0001 and CS0002 are opened on a link to the
// member company for each calculation.
#ifndef QXCOYD_COYD_VIEW_H
#define QXCOYD_COYD_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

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

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcoyd

#endif  // QXCOYD_COYD_VIEW_H
