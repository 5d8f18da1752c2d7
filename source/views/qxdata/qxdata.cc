// The exported entry points of QX0130, data definitions, with the field
// block library.
#include "data_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxdata::kView)
KLV_BLOCKLIB_EXPORTS()
