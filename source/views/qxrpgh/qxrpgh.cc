// The exported entry points of QX0020, report groups.
#include "rpgh_view.h"

KLV_VIEW_ENTRY_POINTS(qxrpgh::kView)
