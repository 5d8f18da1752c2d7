// What a row of QX0111 names among the rows of its set: the field checks
// of ROW1 to ROW10, ROWFROM, ROWTO, BASEROW and the formula, and the
// record check of a range, each by the set's one rule
// (design/row_references.h), the rule a run applies to the set it loaded.
//
// The set is the rows the user sees: the stored rows through the lines the
// instance holds pending (inserted and not yet posted: there; deleted
// pending: gone), with the record in place of its own stored line and,
// for a field check, the value being put in place of the field's.
//
// Check mode (row_mode.h): with 1 or 10 every check here passes at once.
// A blank name passes without reading the set; so does a formula without
// a "{ROW" token, and a field the row's TYPE and CALCTYPE do not read.
//
// Every check answers 0 when the value passes; else it posts the rule's
// words (severity 3) and answers VIEW_CHECK_FAILED (a field) or
// VIEW_VERIFY_FAILED (the record); or the failure of reading the lines.
#ifndef QXROWD_ROW_NAMES_H
#define QXROWD_ROW_NAMES_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxrowd {

// ROW1..ROW10, ROWFROM and ROWTO of a calculation row (TYPE 1): the row's
// own ID, an ID the set does not hold, for a list (CALCTYPE 0) a row that
// depends on this one, and for a range's ends (CALCTYPE 1) a row that is
// no fiscal-data or calculation row (text 2127) are refused.
host::Status rowdCheckCalcRow(tmpl::ViewInstance* v, int32_t field, const void* value);

// BASEROW of a base row (TYPE 6): the row's own ID, an ID the set does not
// hold and a row that is no fiscal-data or calculation row are refused.
host::Status rowdCheckBaseRow(tmpl::ViewInstance* v, int32_t field, const void* value);

// FORMULA1..FORMULA3 and the whole FORMULA of a formula row (TYPE 1,
// CALCTYPE 2): a "{ROW<id>}" token naming no row of the set, or this row
// or a row that depends on it, is refused; a piece only for a token that
// starts in it, the whole for any. A verification checks the pieces, so
// the whole passes there (its token is refused once, in its piece). The
// whole FORMULA put is refused too when it does not compile
// (rowdFormulaFault), in every check mode; a verification compiles the
// record's formula itself (rowdVerifyEtc), as the pieces are put one by
// one.
host::Status rowdCheckFormula(tmpl::ViewInstance* v, int32_t field, const void* value);

// The refusal of `formula` as the formula of the record's row
// (design/formula_check.h RowFormulaFault), "" when it compiles or the row
// is no formula row (TYPE 1, CALCTYPE 2).
std::string rowdFormulaFault(tmpl::ViewInstance* v, const std::string& formula);

// The record's range (TYPE 1, CALCTYPE 1) whose ends are rows of the set:
// ends the wrong way round (text 2130), its own line inside, or a row
// inside that depends on it (text 2120) are refused.
host::Status rowdVerifyRange(tmpl::ViewInstance* v);

// After a put that changed TYPE or CALCTYPE: the names the row's kind
// reads (ROW1..ROW10, ROWFROM, ROWTO, BASEROW, FORMULA1..FORMULA3) are
// marked changed, so that the next verification checks them again.
void rowdRecheckNames(tmpl::ViewInstance* v, int32_t field);

}  // namespace qxrowd

#endif  // QXROWD_ROW_NAMES_H
