// The exported entry points of QX0900, the report generator, with the
// field block library: the plug-in's own file (qxgen.cc holds the
// descriptor they pass on).
#include "gen_view.h"
#include "template/fieldblock.h"

KLV_VIEW_ENTRY_POINTS(qxgen::kView)
KLV_BLOCKLIB_EXPORTS()
