// The exported entry points of QX0110, the row set header view, with the
// field block library.
#include "rowh_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxrowh::kView)
KLV_BLOCKLIB_EXPORTS()
