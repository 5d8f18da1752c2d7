// The exported entry points of QX0001, the options.
#include "opt_view.h"

KLV_VIEW_ENTRY_POINTS(qxopt::kView)
