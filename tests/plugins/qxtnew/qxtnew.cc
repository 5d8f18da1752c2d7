// The exported entry points of the newer-build test view QX9986.
#include "qxtnew_view.h"

KLV_VIEW_ENTRY_POINTS(qxtnew::kView)
