// The exported entry points of the field test view QX9961.
#include "qxtfld_view.h"

KLV_VIEW_ENTRY_POINTS(qxtfld::kView)
