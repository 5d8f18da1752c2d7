// QX0400, the report lines of generated runs (table QXLINE): one row per
// printed line under its run number SEQNO, written only by the generator's
// transfer and deleted with the run. The fields are the catalogue's
// (design/output_catalogue.h); the view adds nothing of its own.
#include "design/output_view.h"

namespace qxline {

constexpr qxdesign::OutputViewDef kDef = {
    .viewId = "QX0400",
    .table = "QXLINE",
    .textBase = 12000,  // B+2 the key's name, B+2+n field n's label
};

using View = qxdesign::OneTableOutputView<kDef, qxdesign::LineTable, qxdesign::kLineKeys,
                                          qxdesign::kLineViewFields>;

}  // namespace qxline

KLV_VIEW_ENTRY_POINTS(qxline::View::kView)
