// The test base views of the account extension: one source built as four
// plug-ins that differ only in the template build they answer, so that
// QX0310 can be driven over a base older than each of its version
// branches:
//   view ID   module            build  level  date
//   QX9841    libqxtbas41.so    41A    56A    2001-04-01
//   QX9849    libqxtbas49.so    49A    56A    2004-09-01
//   QX9854    libqxtbas54.so    54A    56A    2008-05-04
//   QX9869    libqxtbas69.so    69A    58A    2020-01-02 (later than QX0310's)
// Each is a template view over the stored table QXTBAS (company database):
//   1 ACCTID (text 45, key 0), 2 ACCTDESC (text 60), and the optional-field
//   columns the extension's filter rewrite names: 3 A~FLD00001, 4 A~FLD00002,
//   5 A~FLD00003, 6 T~FLD00001 (text 12 each); key 1 is ACCTDESC
//   (duplicates allowed).
// Around the template the views keep a log of the operations they receive
// (in order, with the filter text of each browse and filter selection) and
// answer a few requests with values of their own so that a caller can tell
// the base's answer from any other:
//   op 2      one composite, "GL0500"
//   op 6      field 1: kKeyWord (a key segment, neither enabled nor editable)
//   op 20     kRights
//   op 25     0 (the template's table view has no post)
//   -10103    kUnposted unposted revisions
// Test operations (sent through the extension, which forwards codes it
// does not know to its base):
//   kOpTakeLog   lpArg1: int32_t[lParam] receives the logged ops, lpArg2:
//                int32_t count; lpArg3: char[lField] receives the filter
//                texts, each ended by '\n'. The log is then cleared.
#ifndef QXTBAS_H
#define QXTBAS_H

#include <cstdint>

namespace qxtbas {

inline constexpr int32_t kOpTakeLog = 9850;
inline constexpr uint32_t kKeyWord = 0x88;
inline constexpr uint32_t kRights = 0x05;
inline constexpr int32_t kUnposted = 3;

}  // namespace qxtbas

#endif  // QXTBAS_H
