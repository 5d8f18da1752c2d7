// The exported entry points of QX0999, the integrity check.
#include "ichk_view.h"

KLV_VIEW_ENTRY_POINTS(qxichk::kView)
