// The exported entry points of QX0035, e-mail recipients.
#include "recp_view.h"

KLV_VIEW_ENTRY_POINTS(qxrecp::kView)
