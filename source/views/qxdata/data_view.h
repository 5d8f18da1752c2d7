// QX0130, data definitions (deliverable QXDATA): which accounts, account
// groups, segments and companies a report covers. One stored table QXDATA
// and a calculated table holding the company's account segments.
//
//   view fields   stored                       notes
//   1             DATASETID (text 12)          key 0, mask
//   2..6          DESC, SWACTV, DATEINAC,      active switch and maintenance stamps
//                 DATELASTMN, LASTMNBY
//   7..21         SWCONSOL .. SWTRNSLATE       switches, account, group, company ranges
//   22..51        SEGnFROM, SEGnTO, SEGnSWCON  segment n = 1..10 at 22 + 3 (n - 1)
//   view fields   calculated
//   52..91        SEGnID, SEGnTYPE, SEGnDESC,  segment n = 1..10 at 52 + 4 (n - 1)
//                 SEGnLEN
// The audit stamp follows DATASETID in the table and is not a view field.
//
// Composites, both opened on demand on the company link: 0 GL0022 (the
// account segments), 1 QX0010 (company group headers). The view answers 0
// composites, answers Dirty itself and stamps on update.
#ifndef QXDATA_DATA_VIEW_H
#define QXDATA_DATA_VIEW_H

#include <cstdint>

#include "template/descriptor.h"

namespace qxdata {

inline constexpr char kViewId[] = "QX0130";
inline constexpr int32_t kTextBase = 6000;
inline constexpr uint16_t kRecordLength = 618;
inline constexpr uint16_t kStoredFields = 55;
inline constexpr uint16_t kCalcRecordLength = 700;
inline constexpr uint16_t kCalcFields = 40;
inline constexpr int kSegments = 10;

enum Field : int32_t {
  kDataSetId = 1,
  kDesc = 2,
  kSwactv = 3,
  kDateInac = 4,
  kDateLastMn = 5,
  kLastMnBy = 6,
  kSwConsol = 7,
  kSortBy = 8,
  kSortBySeg = 9,
  kAcctFrom = 10,
  kAcctTo = 11,
  kSwSortCode = 12,
  kGroupFrom = 13,
  kGroupTo = 14,
  kGrpSortFr = 15,
  kGrpSortTo = 16,
  kSwCoyGrp = 17,
  kCoyFrom = 18,
  kCoyTo = 19,
  kCoyGroup = 20,
  kSwTrnslate = 21,
  kSeg1From = 22,  // SEGnFROM, SEGnTO, SEGnSWCON at 22 + 3 (n - 1)
  kSeg1Id = 52,    // SEGnID, SEGnTYPE, SEGnDESC, SEGnLEN at 52 + 4 (n - 1)
  kFieldCount = 91,
};

// The segment fields of segment n (1..10).
constexpr int32_t SegFrom(int n) { return kSeg1From + 3 * (n - 1); }
constexpr int32_t SegTo(int n) { return SegFrom(n) + 1; }
constexpr int32_t SegSwCon(int n) { return SegFrom(n) + 2; }
constexpr int32_t SegId(int n) { return kSeg1Id + 4 * (n - 1); }
constexpr int32_t SegType(int n) { return SegId(n) + 1; }
constexpr int32_t SegDesc(int n) { return SegId(n) + 2; }
constexpr int32_t SegLen(int n) { return SegId(n) + 3; }

enum Composite : int32_t {
  kSegmentsView = 0,  // GL0022
  kGroupsView = 1,    // QX0010
  kCompositeCount = 2,
};

// SORTBY 3 generates one report per company.
inline constexpr int16_t kSortByCompany = 3;

extern const tmpl::ViewDescriptor kView;

}  // namespace qxdata

#endif  // QXDATA_DATA_VIEW_H
