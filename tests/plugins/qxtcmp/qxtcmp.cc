// The exported entry points of the composite test view QX9970, with the
// field block library.
#include "qxtcmp_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxtcmp::kView)
KLV_BLOCKLIB_EXPORTS()
