// QX0405, the group totals of generated runs (table QXTTLS): one row per
// group-by value of a run, written only by the generator's transfer and
// deleted with the run.
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include "design/output_view.h"

namespace qxttls {

constexpr qxdesign::OutputViewDef kDef = {
    .viewId = "QX0405",
    .table = "QXTTLS",
    .textBase = 31000,  // B+2 the key's name, B+2+n field n's label
    .postTraceName = "ttls",
};

using View = qxdesign::OneTableOutputView<kDef, qxdesign::TotalsTable, qxdesign::kTotalsKeys,
                                          qxdesign::kTotalsViewFields>;

}  // namespace qxttls

KLV_VIEW_ENTRY_POINTS(qxttls::View::kView)
