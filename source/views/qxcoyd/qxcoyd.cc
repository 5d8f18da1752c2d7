// The exported entry points of QX0011, company group lines, with the field
// block library.
#include "coyd_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxcoyd::kView)
KLV_BLOCKLIB_EXPORTS()
