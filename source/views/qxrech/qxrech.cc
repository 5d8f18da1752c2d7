// The exported entry points of QX0040, e-mail recipient groups.
#include "rech_view.h"

KLV_VIEW_ENTRY_POINTS(qxrech::kView)
