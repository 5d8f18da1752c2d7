// The exported entry points of QX0310, the account extension.
#include "amf_view.h"

KLV_VIEW_ENTRY_POINTS(qxamf::kView)
