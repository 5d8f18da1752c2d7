// QX0420, the last cube of each report specification (table QXINFO):
// keyed by REPORTID instead of a run number, replaced by each run of the
// specification and never deleted with a run. It tests rights, and with
// no security list every user holds them all.
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include "design/output_view.h"

namespace qxinfo {

constexpr qxdesign::OutputViewDef kDef = {
    .viewId = "QX0420",
    .table = "QXINFO",
    .textBase = 17000,  // B+2 the key's name, B+2+n field n's label
    .build = tmpl::kBuild68A,
    .buildDate = 20200526,
    .flags = qxdesign::kOutputViewFlags | tmpl::kViewCheckRights,
    .postTraceName = "info",
    // The last cube outlives the runs: one column per field.
    .compactStore = false,
};

using View = qxdesign::OneTableOutputView<kDef, qxdesign::InfoTable, qxdesign::kInfoKeys,
                                          qxdesign::kInfoViewFields>;

}  // namespace qxinfo

KLV_VIEW_ENTRY_POINTS(qxinfo::View::kView)
