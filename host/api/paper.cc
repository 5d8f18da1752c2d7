// The paper table of printed reports (host/paper.h).
#include "host/paper.h"

#include <cstdio>
#include <tuple>

namespace host {
namespace {

// One paper of the table: its code as paperSize and paperName are asked for, its display name, and
// its portrait size in thousandths of a twip. Landscape is not stored; it is made by swapping the
// two lengths.
struct PaperRow {
  int code;
  const char* name;
  int64_t widthMilli;  // portrait
  int64_t heightMilli;
};

// Each code appears once, and the lookups return the first row that matches. kPaperUser has no
// row, since its size comes from the page setup. Letter's 12240000 is 12240 twips, 8.5 inches at
// 1440 twips an inch.
constexpr PaperRow kPapers[] = {
    {kPaperLetter, "letter", 12240000, 15840000}, {kPaperLegal, "legal", 12240000, 20160000},
    {kPaperA4, "A4", 11907360, 16839360},         {kPaperA3, "A3", 16839360, 23814720},
    {kPaperA2, "A2", 23814720, 33678720},
};

}  // namespace

bool paperSize(int code, int orientation, PaperSize* out) {
  // The orientation is checked before the code, so a bad orientation fails even for a known paper.
  // On every false return out is left untouched; out may also be nullptr to ask only whether a
  // size exists.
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
  // The user paper has no row but still has a name. Any other unknown code gets an empty string
  // rather than nullptr, so callers can append it to a std::string.
  return code == kPaperUser ? "user" : "";
}

namespace {

// Thousandths of a unit in thousandths of a twip; 128 bits, so that no
// stored length overflows.
__int128 MilliTwips(const PageSetup& p, int64_t v) {
  // Example: 750 thousandths of an inch at 1440000 thousandths of a twip per inch gives 750 *
  // 1440000 / 1000 = 1080000, that is 1080 twips; the division truncates toward zero.
  return static_cast<__int128>(v) * p.unitTwipsMilli / 1000;
}

// A length in thousandths of a twip as the caller's unit ("-1.5"), to
// three decimals, trailing zeros dropped.
std::string InUnit(const PageSetup& p, __int128 milliTwips) {
  // Truncates toward zero: 1860 twips in inches is 1860000 * 1000 / 1440000 = 1291 thousandths,
  // printed "1.291" and not rounded up.
  const __int128 thousandths = milliTwips * 1000 / p.unitTwipsMilli;
  const bool negative = thousandths < 0;
  // The sign is removed first so that / and % give a positive whole part and a three-digit
  // fraction; -1500 thousandths prints "-1.500" and is trimmed to "-1.5".
  const __int128 a = negative ? -thousandths : thousandths;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%lld.%03d", negative ? "-" : "",
                static_cast<long long>(a / 1000), static_cast<int>(a % 1000));
  std::string s = buf;
  while (s.back() == '0') s.pop_back();
  // Once the zeros are gone, a bare "8." also loses its point, so whole values print as "8" and
  // zero prints as "0".
  if (s.back() == '.') s.pop_back();
  return s + " " + p.unitName;
}

// One direction of the page: the paper's length, the two margins and the
// least room between them, all in thousandths of a twip.
struct Direction {
  const char* tooWhat;       // "narrow" or "short"
  const char* lengthWord;    // "wide" or "high"
  const char* paperField;    // UDHORIZ or UDVERT
  const char* marginFields;  // "MGNLEFT, MGNRIGHT"
  // paper is the paper's length in this direction, margins is the sum of the two margins, and
  // least is the smallest room that still lays out.
  __int128 paper, margins, least;
};

// Returns "" when the paper minus both margins leaves at least least. Example: letter portrait
// with 5 and 3 inch margins leaves 12240000 - 11520000 = 720000, which is 0.5 inch and under the
// 1860000 needed, so the page is too narrow.
std::string RoomFault(const PageSetup& p, const Direction& d) {
  const __int128 room = d.paper - d.margins;
  if (room >= d.least) return "";
  // A user paper is named by its size field, and a table paper by its name and orientation, so the
  // message points at the input to change.
  const std::string paper =
      p.paper == kPaperUser ? std::string("(") + d.paperField + ")"
                            : std::string("(") + paperName(p.paper) + ", " +
                                  (p.orientation == kLandscape ? "landscape" : "portrait") + ")";
  const std::string margins =
      p.ownMargins ? std::string(" (") + d.marginFields + ")" : " (default)";
  return std::string("The page is too ") + d.tooWhat + ": the paper " + paper + " is " +
         InUnit(p, d.paper) + " " + d.lengthWord + " and the page prints " + InUnit(p, room) +
         " between its margins" + margins + ", where it needs at least " + InUnit(p, d.least) +
         " (" + std::to_string(static_cast<long long>(d.least / 1000)) + " twips).";
}

}  // namespace

// Unlike paperSize, a user paper takes its size from userWidth and userHeight, which orientation
// does not swap. The orientation must still be portrait or landscape.
bool printedPaper(const PageSetup& p, PaperSize* out) {
  if (p.paper != kPaperUser) return paperSize(p.paper, p.orientation, out);
  if (p.orientation != kPortrait && p.orientation != kLandscape) return false;
  const __int128 width = MilliTwips(p, p.userWidth), height = MilliTwips(p, p.userHeight);
  constexpr __int128 kMost = __int128{kMaxPaperTwips} * 1000;
  // A user paper of zero, negative or over-cap length has no printed size here. pageSetupFault
  // instead reports the zero and negative cases as a lack of room.
  if (width <= 0 || height <= 0 || width > kMost || height > kMost) return false;
  *out = PaperSize{static_cast<int64_t>(width), static_cast<int64_t>(height)};
  return true;
}

// Checks run in order and only the first fault is returned: a negative margin, then a user paper
// that is too large, then too little room across, then down. An empty result also comes back for a
// paper code that paperSize refuses.
std::string pageSetupFault(const PageSetup& p) {
  // Without margins of their own, the four fields are never read, so negative values there pass
  // and the defaults apply instead.
  if (p.ownMargins) {
    const std::pair<const char*, int64_t> margins[] = {{"left margin (MGNLEFT)", p.left},
                                                       {"right margin (MGNRIGHT)", p.right},
                                                       {"top margin (MGNTOP)", p.top},
                                                       {"bottom margin (MGNBOTTOM)", p.bottom}};
    for (const auto& [name, value] : margins) {
      if (value < 0)
        return std::string("The ") + name + " is " + InUnit(p, MilliTwips(p, value)) +
               ": a margin cannot be below 0.";
    }
  }
  __int128 width = 0, height = 0;
  if (p.paper == kPaperUser) {
    width = MilliTwips(p, p.userWidth);
    height = MilliTwips(p, p.userHeight);
    constexpr __int128 kMost = __int128{kMaxPaperTwips} * 1000;
    // Only the upper bound is checked here. A user paper of 0 or negative length falls through to
    // the room check, which reports it as too narrow or too short.
    for (const auto& [field, length, word] :
         {std::tuple{"UDHORIZ", width, "wide"}, std::tuple{"UDVERT", height, "high"}}) {
      if (length > kMost)
        return std::string("The page is too large to lay out: the paper (") + field + ") is " +
               InUnit(p, length) + " " + word + ", where it can be at most " + InUnit(p, kMost) +
               " (" + std::to_string(kMaxPaperTwips) + " twips).";
    }
  } else {
    PaperSize size{};
    // A code or orientation without a size is left for the caller to refuse; this function reports
    // only page room.
    if (!paperSize(p.paper, p.orientation, &size)) return "";
    width = size.widthMilli;
    height = size.heightMilli;
  }
  // The default stands for both margins together, and the same total is used across and down. In
  // inches, a user paper -1 inch high prints -1 - 1.5 = -2.5 inches.
  const __int128 defaults = __int128{kDefaultSideMarginsTwips} * 1000;
  const __int128 across = p.ownMargins ? MilliTwips(p, p.left) + MilliTwips(p, p.right) : defaults;
  const __int128 down = p.ownMargins ? MilliTwips(p, p.top) + MilliTwips(p, p.bottom) : defaults;
  std::string fault = RoomFault(p, {"narrow", "wide", "UDHORIZ", "MGNLEFT, MGNRIGHT", width, across,
                                    __int128{kMinPageAcrossTwips} * 1000});
  // Down is checked only when across passes, so a page short of room both ways reports only the
  // width.
  if (fault.empty())
    fault = RoomFault(p, {"short", "high", "UDVERT", "MGNTOP, MGNBOTTOM", height, down,
                          __int128{kMinPageDownTwips} * 1000});
  return fault;
}

std::string layoutFileFault(int swRptFile, int pageSize, const std::string& rptFile) {
  // A name with any non-blank character needs no check. An empty name counts as blank, because
  // find_first_not_of then finds nothing.
  if (rptFile.find_first_not_of(' ') != std::string::npos) return "";
  // A user paper always needs the layout file, whatever swRptFile says.
  if (pageSize == kPaperUser)
    return "Report File Name cannot be blank: a specification on a user-defined paper "
           "(PAGESIZE 5) prints with the layout file it names.";
  // Otherwise a blank name is a fault only when swRptFile is nonzero.
  return swRptFile != 0 ? "Report File Name cannot be blank." : "";
}

}  // namespace host
