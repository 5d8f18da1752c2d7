// The exported entry points of the record test view QX9940.
#include "qxtrec_view.h"

KLV_VIEW_ENTRY_POINTS(qxtrec::kView)
