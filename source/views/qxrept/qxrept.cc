// The exported entry points of QX0190, report specifications.
#include "qxrept_view.h"

KLV_VIEW_ENTRY_POINTS(qxrept::kView)
