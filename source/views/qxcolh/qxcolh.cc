// The exported entry points of QX0120, column set headers, with the field
// block library.
#include "qxcolh_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxcolh::kView)
KLV_BLOCKLIB_EXPORTS()
