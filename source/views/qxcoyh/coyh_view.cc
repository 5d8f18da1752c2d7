// The definition data of QX0010 (coyh_view.h).
#include "coyh_view.h"

#include "design/setup_view.h"

namespace qxcoyh {
namespace {

// GroupHeaderView builds the whole header view from this definition; detailId ties it to the lines
// view QX0011, its detail composite.
constexpr qxdesign::GroupHeaderDef kDef = {.viewId = "QX0010",
                                           .table = "QXCOYH",
                                           .detailId = "QX0011",
                                           .textBase = kTextBase,
                                           .groupMask = kMaskGroupId,
                                           .inactiveText = kTextInactive,
                                           .postTraceName = "coyh"};
using View = qxdesign::GroupHeaderView<kDef>;
// Ties the generated record to coyh_view.h: 120 bytes, ten stored fields and six view fields; a
// change on either side stops the build.
static_assert(View::kSpec.recordLength == kRecordLength &&
                  View::kSpec.fieldCount == kStoredFields &&
                  kFieldCount == qxdesign::kGroupHeaderFieldCount,
              "the group header's record");

}  // namespace

const tmpl::ViewDescriptor kView = View::kView;

}  // namespace qxcoyh
