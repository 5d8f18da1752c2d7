// The exported entry points of the two-table test view QX9985.
#include "qxt2tb_view.h"

KLV_VIEW_ENTRY_POINTS(qxt2tb::kView)
