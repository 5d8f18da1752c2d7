// The paper sizes of printed reports, in twips (1/1440 inch).
//
// One table serves both sides of a printed report: the generator takes a
// paper's width for the usable page width it lays the columns out in, and
// the report engine takes the same paper for the page it prints on, so a
// run always fits the paper it was laid out for. Sizes are kept in
// thousandths of a twip because the metric papers are no whole number of
// twips (A4 is 11907.360 twips wide).
//
//   code  paper   portrait width x height (twips)
//   0     letter  12240.000 x 15840.000
//   1     legal   12240.000 x 20160.000
//   2     A4      11907.360 x 16839.360
//   3     A3      16839.360 x 23814.720
//   4     A2      23814.720 x 33678.720
//   5     user-defined: the report specification's own width and height
//
// Landscape swaps width and height.
#ifndef HOST_PAPER_H
#define HOST_PAPER_H

#include <cstdint>
#include <string>

namespace host {

// Paper codes (the report specification's PAGESIZE).
inline constexpr int kPaperLetter = 0;
inline constexpr int kPaperLegal = 1;
inline constexpr int kPaperA4 = 2;
inline constexpr int kPaperA3 = 3;
inline constexpr int kPaperA2 = 4;
inline constexpr int kPaperUser = 5;
// No paper code: a caller that does not know the specification's PAGESIZE.
inline constexpr int kPaperNotKnown = -1;

// Orientations (the report specification's ORIENTATN).
inline constexpr int kPortrait = 0;
inline constexpr int kLandscape = 1;

// The default margins of a page, left and right together, when a report
// sets none of its own: an inch and a half.
inline constexpr int64_t kDefaultSideMarginsTwips = 2160;

struct PaperSize {
  int64_t widthMilli;   // thousandths of a twip, as oriented
  int64_t heightMilli;  // thousandths of a twip, as oriented
};

// The paper `code` (0..4) in `orientation` (0 or 1). False, *out
// untouched, for a code outside 0..4 (the user-defined paper has no size of
// its own) or an orientation outside 0..1.
bool paperSize(int code, int orientation, PaperSize* out);

// The short name of paper `code` ("letter", "legal", "A4", "A3", "A2",
// "user"); "" for another code.
const char* paperName(int code);

// --- whether a page has room ----------------------------------------------------------

// The page a report specification asks for, as its fields hold it. The
// lengths are in thousandths of the caller's unit (the specification's
// three decimals in the options' measuring unit; twips for a printed
// run), `unitTwipsMilli` the twips of one unit times 1000 (1440000 for
// inches, 566929 for centimetres, 1000 for twips) and `unitName` its name
// in the messages.
struct PageSetup {
  int paper = kPaperLetter;               // PAGESIZE
  int orientation = kPortrait;            // ORIENTATN
  int64_t userWidth = 0, userHeight = 0;  // UDHORIZ, UDVERT: the paper when it is user-defined
  bool ownMargins = false;                // SWMARGINS: the margins below, else the defaults
  int64_t left = 0, right = 0, top = 0, bottom = 0;  // MGNLEFT, MGNRIGHT, MGNTOP, MGNBOTTOM
  int64_t unitTwipsMilli = 1440000;
  const char* unitName = "inches";
};

// The least a page prints between its margins, in twips: across, the 420
// twips a report keeps free at its sides and an inch for its columns;
// down, an inch. Default margins (no margins of its own) are an inch and
// a half across (kDefaultSideMarginsTwips) and as much down.
inline constexpr int64_t kMinPageAcrossTwips = 420 + 1440;
inline constexpr int64_t kMinPageDownTwips = 1440;

// The most a user-defined paper measures across and down, in twips: a page
// is laid out in 32-bit twips.
inline constexpr int64_t kMaxPaperTwips = 2147483647;

// The paper of page `p` as it prints, in thousandths of a twip: the
// table's paper of PAGESIZE turned by ORIENTATN, or for a user-defined
// paper UDHORIZ across and UDVERT down (in the page's unit; the
// orientation turns nothing: the generator lays the columns out across
// UDHORIZ). False, *out untouched, for a code the table does not have, an
// orientation outside 0..1, or a user-defined paper that is not above 0
// or past kMaxPaperTwips either way.
bool printedPaper(const PageSetup& p, PaperSize* out);

// "" when a page of `p` has room; else one sentence saying what is wrong
// and where, the first found of:
//   "The left margin (MGNLEFT) is -5 inches: a margin cannot be below 0."
//   "The page is too narrow: the paper (UDHORIZ) is 0 inches wide and the
//    page prints -1.5 inches between its margins (MGNLEFT, MGNRIGHT),
//    where it needs at least 1.292 inches (1860 twips)."
//   "The page is too large to lay out: the paper (UDHORIZ) is 2147483.647
//    inches wide, where it can be at most 1491308.088 inches (2147483647
//    twips)." (UDVERT: "high")
//   "The page is too short: the paper (letter, portrait) is 11 inches high
//    and ... (MGNTOP, MGNBOTTOM), where it needs at least 1 inches (1440
//    twips)."
// A margin is looked at only with ownMargins, the user paper (its size
// over kMaxPaperTwips first) only for paper kPaperUser; a paper code the table does not have is
// left to the paper's own check. Any 64-bit lengths are taken (never overflows).
std::string pageSetupFault(const PageSetup& p);

// What is wrong with a report specification's layout file RPTFILE (blank
// when `rptFile` holds only blanks): a specification that prints with a
// layout file of the user's (SWRPTFILE `swRptFile` not 0) or on a
// user-defined paper (PAGESIZE `pageSize` kPaperUser, which always prints
// with its layout file, whatever SWRPTFILE says) needs one. "" when it has
// one or needs none; else the words the report specification view, the
// report-set runner and the integrity check refuse it in, after "Invalid
// Input. ":
//   "Report File Name cannot be blank."
//   "Report File Name cannot be blank: a specification on a user-defined
//    paper (PAGESIZE 5) prints with the layout file it names."
std::string layoutFileFault(int swRptFile, int pageSize, const std::string& rptFile);

}  // namespace host

#endif  // HOST_PAPER_H
