// The layout room: column positions of a section and the cube.
//
// Inside the room: layout.cc (PositionColumns), cube.cc (GenerateCube),
// set_columns.h/.cc (what both share: measures, the definition records'
// fields, the columns of a set, the page and the description column). Only
// this header is included from outside.
#ifndef QXGEN_LAYOUT_LAYOUT_H
#define QXGEN_LAYOUT_LAYOUT_H

#include <cstdint>

#include "gen_steps.h"
#include "host/status.h"
#include "template/instance.h"
#include "work/work_catalogue.h"
#include "work/work_db.h"

namespace qxgen {

// IsPrintable: whether a column prints for report period `period`. Never
// when FUNCTION is 0; a ledger column of a period's net change or balance
// (FIELDNAME 3 or 20, ending at period FIELDHASH) as PRINTCTRL compares
// FIELDHASH with the period (1 never, 2 >=, 3 <=, 4 !=, 5 >, 6 <, any
// other value always); any other column unless PRINTCTRL is 1.
bool ColumnPrints(int function, int fieldName, int fieldHash, int printCtrl, int period);
// PositionColumns: the page width, the description column and every
// printing column of the section (the report's column set) in twips into
// its QXHEAD row, and each heading cell's width, merged headings
// (SPANLIKE) and border background into its QXHDR1..QXHDR5 rows, which
// must exist; the section is c.sectNo. Sets colsPositioned. Measures are
// in the options' UNITS (run.defs.pageUnits), the paper and margins the
// report specification's (run.defs.rept), the description column the column
// set header's (run.defs.colh), the report period c.fiscPeriod.
host::Status PositionColumns(GenRun& run, const CompanyRun& c);
// GenerateQXCUBE: when the report specification asks for a cube (SWCUBE),
// one QXCUBE row per account or calculated-row line of company c.id.orgId
// in section c.sectNo and per column (FUNCTION > 0) of the line's column
// set: the line's amount, sign-reversed by its CURREVSIGN, PERREVSIGN or
// NUMREVSIGN for a column of type 0, 1 or 2, its account attributes, the
// company's name (c.profile.name, else read on c.link); its labels blank
// (GenerateHeaders or LabelCubeRows writes them). Reads the lines as
// they stand: in a consolidation it runs after the consolidation pass,
// once per company.
host::Status GenerateCube(GenRun& run, CompanyRun& c);

}  // namespace qxgen

#endif  // QXGEN_LAYOUT_LAYOUT_H
