// The exported entry points of the header test view QX9980.
#include "qxthdr_view.h"

KLV_VIEW_ENTRY_POINTS(qxthdr::kView)
