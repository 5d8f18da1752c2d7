// The paper table of printed reports (host/paper.h).
#include "host/paper.h"

namespace host {
namespace {

struct PaperRow {
  int code;
  const char* name;
  int64_t widthMilli;  // portrait
  int64_t heightMilli;
};

constexpr PaperRow kPapers[] = {
    {kPaperLetter, "letter", 12240000, 15840000}, {kPaperLegal, "legal", 12240000, 20160000},
    {kPaperA4, "A4", 11907360, 16839360},         {kPaperA3, "A3", 16839360, 23814720},
    {kPaperA2, "A2", 23814720, 33678720},
};

}  // namespace

bool paperSize(int code, int orientation, PaperSize* out) {
  if (orientation != kPortrait && orientation != kLandscape) return false;
  for (const PaperRow& p : kPapers) {
    if (p.code != code) continue;
    if (out != nullptr) {
      *out = orientation == kPortrait ? PaperSize{p.widthMilli, p.heightMilli}
                                      : PaperSize{p.heightMilli, p.widthMilli};
    }
    return true;
  }
  return false;
}

const char* paperName(int code) {
  for (const PaperRow& p : kPapers)
    if (p.code == code) return p.name;
  return code == kPaperUser ? "user" : "";
}

}  // namespace host
