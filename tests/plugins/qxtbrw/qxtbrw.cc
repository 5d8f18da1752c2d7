// The exported entry points of the browse test view QX9974.
#include "qxtbrw_view.h"

KLV_VIEW_ENTRY_POINTS(qxtbrw::kView)
