// The definition data of QX0040 (rech_view.h).
#include "rech_view.h"

#include "design/setup_view.h"

namespace qxrech {
namespace {

// GroupHeaderView builds the whole QX0040 descriptor from this definition: its table, its detail
// view QX0041, its texts and the group ID mask.
constexpr qxdesign::GroupHeaderDef kDef = {.viewId = "QX0040",
                                           .table = "QXRECH",
                                           .detailId = "QX0041",
                                           .textBase = kTextBase,
                                           .groupMask = kMaskGroupId,
                                           .inactiveText = kTextInactive,
                                           .postTraceName = "rech"};
using View = qxdesign::GroupHeaderView<kDef>;
// The build fails unless the generated record matches rech_view.h: 120 bytes, 10 stored fields,
// and six view fields.
static_assert(View::kSpec.recordLength == kRecordLength &&
                  View::kSpec.fieldCount == kStoredFields &&
                  kFieldCount == qxdesign::kGroupHeaderFieldCount,
              "the group header's record");

}  // namespace

const tmpl::ViewDescriptor kView = View::kView;

}  // namespace qxrech
