// The record check of calculation columns (calc_line_check.h).
#include "calc_line_check.h"

#include "design/column_codes.h"
#include "design/column_messages.h"

namespace qxcolh {

using namespace qxdesign::cold;  // column lines, their order and messages

using qxdesign::ColumnNumber;

namespace {

// A reference counts as blank exactly when ColumnNumber gives 0 for it.
bool Blank(const std::string& code) { return ColumnNumber(code) == 0; }

}  // namespace

std::vector<LineProblemMessage> CheckCalcLines(const std::vector<ColumnLine>& lines) {
  std::vector<LineProblemMessage> out;
  for (const ColumnLine& line : lines) {
    // Only calculation columns are checked; other lines are skipped whatever their references
    // hold.
    if (line.function != kFunctionCalc) continue;
    std::string id = line.colId;
    while (!id.empty() && (id.back() == ' ' || id.back() == '\0')) id.pop_back();
    const auto report = [&](int32_t message) { out.push_back({message, id}); };
    switch (line.calcType) {
      case kCalcColumns: {
        bool any = false;
        // One non-blank operand reference among the kOperandCount is enough; a single message is
        // posted only when all are blank.
        for (int i = 0; i < kOperandCount; ++i) any |= !Blank(line.refs[kRefCol1 + i]);
        if (!any) report(kMsgNoOperands);
        break;
      }
      case kCalcRange:
        // The two ends are checked separately, so a range with both ends blank gives two messages
        // for the line.
        if (Blank(line.refs[kRefColFrom])) report(kMsgFromBlank);
        if (Blank(line.refs[kRefColTo])) report(kMsgToBlank);
        break;
      case kCalcPercent2:
        if (Blank(line.refs[kRefColPer1])) report(kMsgPercentBlank);
        if (Blank(line.refs[kRefColPer2])) report(kMsgPercentOfBlank);
        break;
      case kCalcPercent1:
        if (Blank(line.refs[kRefColPer1])) report(kMsgPercentBlank);
        break;
      // Other calculation types need no references here and yield no message.
      default: break;
    }
  }
  // Messages come in line order and, within a line, in the order of the checks above.
  return out;
}

}  // namespace qxcolh
