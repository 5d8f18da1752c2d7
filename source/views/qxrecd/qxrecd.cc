// The exported entry points of QX0041, e-mail recipient group lines, with
// the field block library.
#include "recd_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxrecd::kView)
KLV_BLOCKLIB_EXPORTS()
