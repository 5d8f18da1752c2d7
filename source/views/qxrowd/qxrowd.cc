// The exported entry points of QX0111, the row set details view, with the
// field block library.
#include "rowd_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxrowd::kView)
KLV_BLOCKLIB_EXPORTS()
