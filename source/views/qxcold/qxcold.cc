// The exported entry points of QX0121, column details.
#include "qxcold_view.h"

KLV_VIEW_ENTRY_POINTS(qxcold::kView)
