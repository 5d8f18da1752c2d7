// The exported entry points of QX0030, e-mail messages.
#include "msg_view.h"

KLV_VIEW_ENTRY_POINTS(qxmsg::kView)
