// The exported entry points of QX0021, report group lines, with the field
// block library.
#include "rpgd_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxrpgd::kView)
KLV_BLOCKLIB_EXPORTS()
