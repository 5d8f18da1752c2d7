// The record check of QX0120: its calculation columns.
#ifndef QXCOLH_COLH_VERIFY_H
#define QXCOLH_COLH_VERIFY_H

#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

// At the end of verification: every line of the set as the attached
// detail shows it (unsaved lines included) is checked by CheckCalcLines
// (calc_line_check.h); each problem posts its message. VIEW_VERIFY_FAILED
// (a refused record, as against a refused value) when there was one,
// else 0. Without an attached detail: 0. The check
// browses the detail, so the detail's current line is the last one
// afterwards.
host::Status ColhVerifyEtc(tmpl::ViewInstance* v);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_VERIFY_H
