// The exported entry points of the test view QX9990.
#include "qxtest_view.h"

KLV_VIEW_ENTRY_POINTS(qxtest::kView)
