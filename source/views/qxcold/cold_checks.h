// The field checks of QX0121.
//
// Column codes: a column's own code (COLID) must be a column code A to
// CU; every column reference (HDRTO1..10, COL1..14, COLFROM, COLTO,
// COLPER1, COLPER2) must be blank or such a code. Anything else - a code
// past CU, digits, embedded blanks - would later index past the
// generator's column tables or silently name no column.
//
// Values: FUNCTION 0..9; PRINTCTRL 0..6; BDRBGCOLn 0..17; DESIGNATOR one
// of 0 A P Q U O 1..5 and CURTYPE one of F 0 S R, blank allowed except in
// a column of amounts (FUNCTION 1..8), where the generator would read no
// fiscal set at all; CURID blank or a currency of the system database.
// In a column of amounts FIELDNAME must be a period code 1..60 and
// FIELDHASH a number its code takes (column_amount.h; a period of the year
// up to the company's number of periods, 13 while it has no profile). SEGNO must name a
// segment 1..10 when ACCTSEGREF selects by segment (column_filter.h).
// COYREFTYPE is 0 (every company), 1 (one company or a range) or 2 (a
// company group). A column of a company group (COYREFTYPE 2) names a
// group of QX0010 in GROUPID, in the words of the company group lookup
// ("Invalid input. Company Group NOSUCH does not exist.", "... cannot be
// blank."): a group that is not there selects no company and would leave
// the column empty; an inactive group still selects its companies and is
// taken. A column of one company (COYREFTYPE 1, COYRANGE 0)
// names it in ORGID: a blank ORGID would let every company in, and one
// that names no company of the system would leave the column empty. A
// range of companies (COYREFTYPE 1, COYRANGE 1) runs from ORGID to
// ORGIDTO, either end left open when blank; ORGIDTO is refused when it
// comes before ORGID (design/range_check.h). A range of segment values
// (ACCTSEGREF 1, SWRANGE 1) likewise: ACCTSEGTO is refused when it comes
// before ACCTSEG. The segment values of a segment selection (ACCTSEG, and
// ACCTSEGTO of a range) must fit the account's segment field, as every
// constant of the column's account filter must (column_filter.h): one
// that does not is refused in the filter compiler's words ("Invalid input.
// The constant "..." does not fit field ACSEGVAL02, which takes at most 15
// characters."). The range of a range calculation (FUNCTION 9, CALCTYPE
// 1) runs forwards: COLTO is refused when it comes before COLFROM, which
// would make the column blank. The column references of a calculation
// column name columns of the set and may not lead back to the column
// itself (cold_cycles.h).
// COLWIDTH, COLEXTSPAC and COLXPOS lie between 0 and the bound of
// design/column_measure.h, whatever COLWCTRL and SWXPOS say (the layout
// converts all three); the message names the column set and the column.
//
// The checks that depend on another field read it from the record, and
// run again for every field when the record is verified, so the order in
// which a client puts the fields does not matter.
//
// Every check answers 0, or VIEW_CHECK_FAILED with its message posted
// (severity 3), or the error of a host call that kept it from deciding.
#ifndef QXCOLD_COLD_CHECKS_H
#define QXCOLD_COLD_CHECKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcold {

host::Status CheckColumnId(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckColumnRef(tmpl::ViewInstance* v, int32_t field, const void* value);

host::Status CheckFunction(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckPeriodCode(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckPeriodNumber(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckDesignator(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCurrencyType(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCurrency(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckPrintControl(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckBorderColour(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCompanyRef(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCompanyGroup(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCompany(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckCompanyRange(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckSegmentNumber(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckSegmentValue(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckSegmentRange(tmpl::ViewInstance* v, int32_t field, const void* value);
host::Status CheckMeasure(tmpl::ViewInstance* v, int32_t field, const void* value);

}  // namespace qxcold

#endif  // QXCOLD_COLD_CHECKS_H
