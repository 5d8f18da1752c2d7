// The record check of QX0120 (colh_verify.h).
#include "colh_verify.h"

#include <vector>

#include "calc_line_check.h"
#include "colh_process.h"
#include "host/message.h"
#include "host/text.h"
#include "template/messages.h"

namespace qxcolh {

using qxdesign::cold::ColumnLine;

// Reads the lines as the attached detail shows them; an error from that read is returned as it
// stands, before any line is checked.
host::Status ColhVerifyEtc(tmpl::ViewInstance* v) {
  std::vector<ColumnLine> lines;
  const host::Status s = ReadColumnLines(v, &lines);
  if (host::isError(s)) return s;
  const std::vector<LineProblemMessage> problems = CheckCalcLines(lines);
  // Each problem posts its own message with its column as the argument, so one record can post
  // several messages.
  for (const LineProblemMessage& p : problems)
    host::msgPost(v->hpib, host::kAppQX, p.message, tmpl::kSeverityError, p.column.c_str());
  return problems.empty() ? host::VIEW_OK : host::VIEW_VERIFY_FAILED;
}

}  // namespace qxcolh
