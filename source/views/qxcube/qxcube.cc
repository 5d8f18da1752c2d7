// QX0410, the cube of every generated run (table QXCUBE): one row per
// amount of a report line, company and column under the run number,
// written only by the generator's transfer and deleted with the run. It
// declares one lookup, the account groups GL0055, opened on demand only
// (nothing of this view reads it).
// The fields are the catalogue's (design/output_catalogue.h); the view
// adds nothing of its own.
#include <iterator>

#include "design/output_view.h"

namespace qxcube {

constexpr tmpl::CompositeEntry kLookups[] = {
    {"GL0055", 0x40, 0, 0},  // 0 account groups (lookup)
};

constexpr qxdesign::OutputViewDef kDef = {
    .viewId = "QX0410",
    .table = "QXCUBE",
    .textBase = 16000,  // B+2 the key's name, B+2+n field n's label
    .build = tmpl::kBuild64A,
    .buildDate = 20170328,
    .lookups = kLookups,
    .lookupCount = static_cast<int32_t>(std::size(kLookups)),
    .postTraceName = "cube",
};

using View = qxdesign::OneTableOutputView<kDef, qxdesign::CubeTable, qxdesign::kCubeKeys,
                                          qxdesign::kCubeViewFields>;

}  // namespace qxcube

KLV_VIEW_ENTRY_POINTS(qxcube::View::kView)
