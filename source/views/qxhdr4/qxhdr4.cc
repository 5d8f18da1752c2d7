// QX0414, the column headings of heading line 4 of generated runs (table
// QXHDR4), written only by the generator's transfer and deleted with the
// run (design/heading_line_view.h).
#include "design/heading_line_view.h"

KLV_VIEW_ENTRY_POINTS(qxdesign::HeadingLineView<4>::kView)
