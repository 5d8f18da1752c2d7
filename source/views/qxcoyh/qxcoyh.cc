// The exported entry points of QX0010, company group headers.
#include "coyh_view.h"

KLV_VIEW_ENTRY_POINTS(qxcoyh::kView)
