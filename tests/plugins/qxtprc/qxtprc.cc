// The exported entry points of the process test view QX9960.
#include "qxtprc_view.h"

KLV_VIEW_ENTRY_POINTS(qxtprc::kView)
