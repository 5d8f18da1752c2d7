// The exported entry points of the detail test view QX9981.
#include "qxtdtl_view.h"

KLV_VIEW_ENTRY_POINTS(qxtdtl::kView)
