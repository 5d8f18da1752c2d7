// The XLS writer: BIFF8 records in the "Workbook" stream of an OLE2
// compound file written with libgsf (writers.h).
//
// Map: the record buffer; fonts, number formats, palette and cell formats
// (XF) collected as the sheets are written; the workbook globals (with the
// sheets' stream offsets patched in when the sheets are written); one
// sheet per section; the shared string table; writeXls.
//
// A marked-up text is a rich string of the shared string table: a
// formatting run (a font of the font table) where each of its runs starts.
// The rules of a cell take one colour, from the palette.
//
// A laid-out sheet prints as the PDF's pages: the run's paper, orientation
// and margins, one page wide (the sheet is scaled to the page's width),
// a page break before each page's block. A section with a chart page holds
// the chart as a picture, the PNG the RTF prints (chartPagePicture), in
// the rows its chart page leaves (in a data-only sheet, under the lines):
// the Office drawing layer of BIFF8, the picture in the workbook's drawing
// group (MSODRAWINGGROUP with its CONTINUE records), and per sheet a
// drawing of one picture shape anchored on its cells (MSODRAWING) and the
// picture's object record (OBJ).
#include <glib.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include "chart.h"
#include "grid.h"
#include "host/paper.h"
#include "pages.h"
#include "writers.h"

namespace host::report {
namespace {

// The BIFF8 records the writer puts, by record id.
namespace rec {
constexpr unsigned kEof = 0x000A;           // EOF: the end of a substream
constexpr unsigned kHPageBreaks = 0x001B;   // HORIZONTALPAGEBREAKS: page breaks above rows
constexpr unsigned kLeftMargin = 0x0026;    // LEFTMARGIN: inches
constexpr unsigned kRightMargin = 0x0027;   // RIGHTMARGIN: inches
constexpr unsigned kTopMargin = 0x0028;     // TOPMARGIN: inches
constexpr unsigned kBottomMargin = 0x0029;  // BOTTOMMARGIN: inches
constexpr unsigned kFont = 0x0031;          // FONT: one font of the font table
constexpr unsigned kContinue = 0x003C;      // CONTINUE: the rest of a record past the size limit
constexpr unsigned kWindow1 = 0x003D;       // WINDOW1: the workbook window
constexpr unsigned kCodePage = 0x0042;      // CODEPAGE: the strings' code page
constexpr unsigned kObj = 0x005D;           // OBJ: a drawing object's properties
constexpr unsigned kColInfo = 0x007D;       // COLINFO: a column's width
constexpr unsigned kWsBool = 0x0081;        // WSBOOL: a sheet's options (fit to page)
constexpr unsigned kBoundSheet = 0x0085;    // BOUNDSHEET: a sheet's name and stream offset
constexpr unsigned kPalette = 0x0092;       // PALETTE: the colours of indexes 8 to 63
constexpr unsigned kSetup = 0x00A1;         // SETUP: paper, orientation, page setup
constexpr unsigned kXf = 0x00E0;            // XF: a cell format (font, number format, borders)
constexpr unsigned kMergedCells = 0x00E5;   // MERGEDCELLS: up to 1026 merged ranges
constexpr unsigned kDrawingGroup = 0x00EB;  // MSODRAWINGGROUP: the workbook's drawing data
constexpr unsigned kDrawing = 0x00EC;       // MSODRAWING: a sheet's drawing
constexpr unsigned kSst = 0x00FC;           // SST: the shared string table
constexpr unsigned kLabelSst = 0x00FD;      // LABELSST: a text cell, by shared string index
constexpr unsigned kDimensions = 0x0200;    // DIMENSIONS: the rows and columns a sheet uses
constexpr unsigned kBlank = 0x0201;         // BLANK: an empty cell with a format
constexpr unsigned kNumber = 0x0203;        // NUMBER: a cell holding a number
constexpr unsigned kRow = 0x0208;           // ROW: a row's height
constexpr unsigned kWindow2 = 0x023E;       // WINDOW2: a sheet's window (grid lines, selection)
constexpr unsigned kStyle = 0x0293;         // STYLE: a cell style ("Normal")
constexpr unsigned kFormat = 0x041E;        // FORMAT: a number format string and its index
constexpr unsigned kBof = 0x0809;           // BOF: a substream begins
// BOF's fields: the BIFF version and the substream's kind.
constexpr unsigned kBiff8 = 0x0600;
constexpr unsigned kGlobals = 0x0005;    // the workbook globals
constexpr unsigned kSheet = 0x0010;      // a worksheet
constexpr unsigned kBuild = 0x0DBB;      // the build that wrote the file, as BIFF8 writers give it
constexpr unsigned kBuildYear = 0x07CC;  // and its year (1996)
// CODEPAGE's value: the strings are UTF-16.
constexpr unsigned kUtf16 = 0x04B0;
// WSBOOL's value: the default options (automatic page breaks shown,
// outline symbols below and right, outline shown) and fit to page.
constexpr unsigned kWsBoolFitToPage = 0x05C1;
}  // namespace rec

// The Office drawing records (OfficeArt) inside MSODRAWINGGROUP and
// MSODRAWING, by record type.
namespace art {
constexpr unsigned kDggContainer = 0xF000;     // the drawing group
constexpr unsigned kBStoreContainer = 0xF001;  // the pictures of the workbook
constexpr unsigned kDgContainer = 0xF002;      // a sheet's drawing
constexpr unsigned kSpgrContainer = 0xF003;    // the drawing's shapes
constexpr unsigned kSpContainer = 0xF004;      // one shape
constexpr unsigned kFdgg = 0xF006;             // the group's shape id clusters
constexpr unsigned kFbse = 0xF007;             // one picture of the store
constexpr unsigned kFdg = 0xF008;              // the drawing's shape count and last id
constexpr unsigned kFspgr = 0xF009;            // the group shape's frame
constexpr unsigned kFsp = 0xF00A;              // a shape: its id, type and flags
constexpr unsigned kFopt = 0xF00B;             // a shape's properties
constexpr unsigned kClientAnchor = 0xF010;     // where a shape lies on the cells
constexpr unsigned kClientData = 0xF011;       // its object record follows (OBJ)
constexpr unsigned kBlipPng = 0xF01E;          // a PNG picture
constexpr unsigned kBlipTypePng = 6;           // the picture store's kind of a PNG
constexpr unsigned kBlipPngOneUid = 0x6E0;     // a PNG record's instance: one digest
constexpr unsigned kPictureFrame = 75;         // the shape type of a picture
}  // namespace art

constexpr size_t kMaxRecordData = 8224;

class Buffer {
 public:
  void U8(unsigned v) { data.push_back(static_cast<unsigned char>(v)); }
  void U16(unsigned v) { U8(v & 0xFF), U8((v >> 8) & 0xFF); }
  void U32(uint32_t v) { U16(v & 0xFFFF), U16(v >> 16); }
  void F64(double v) {
    unsigned char b[8];
    std::memcpy(b, &v, 8);
    data.insert(data.end(), b, b + 8);
  }
  void Bytes(const std::vector<unsigned char>& b) { data.insert(data.end(), b.begin(), b.end()); }
  std::vector<unsigned char> data;
};

// A text as UTF-16LE code units.
std::vector<unsigned char> Utf16(const std::string& utf8, size_t* units) {
  glong n = 0;
  gunichar2* u = g_utf8_to_utf16(utf8.c_str(), -1, nullptr, &n, nullptr);
  std::vector<unsigned char> out;
  if (u == nullptr) n = 0;
  if (n > 32767) n = 32767;
  for (glong i = 0; i < n; ++i) {
    out.push_back(static_cast<unsigned char>(u[i] & 0xFF));
    out.push_back(static_cast<unsigned char>(u[i] >> 8));
  }
  g_free(u);
  *units = static_cast<size_t>(n);
  return out;
}

// A string with a 16-bit length (XLUnicodeString), uncompressed.
void LongString(Buffer* b, const std::string& s) {
  size_t n = 0;
  const std::vector<unsigned char> u = Utf16(s, &n);
  b->U16(static_cast<unsigned>(n));
  b->U8(1);
  b->Bytes(u);
}

// A string with an 8-bit length (ShortXLUnicodeString), at most 255.
void ShortString(Buffer* b, const std::string& s) {
  size_t n = 0;
  std::vector<unsigned char> u = Utf16(s, &n);
  if (n > 255) {
    n = 255;
    u.resize(510);
  }
  b->U8(static_cast<unsigned>(n));
  b->U8(1);
  b->Bytes(u);
}

// An Office drawing record: its version, instance, type and length, then
// its body (a container's body is its records).
void Art(Buffer* b, unsigned version, unsigned instance, unsigned type, const Buffer& body) {
  b->U16(version | (instance << 4));
  b->U16(type);
  b->U32(static_cast<uint32_t>(body.data.size()));
  b->Bytes(body.data);
}

class Stream {
 public:
  void Record(unsigned id, const Buffer& body) {
    out.U16(id);
    out.U16(static_cast<unsigned>(body.data.size()));
    out.Bytes(body.data);
  }
  // A record whose body may pass the size limit: the rest goes on in
  // CONTINUE records.
  void Continued(unsigned id, const Buffer& body) {
    size_t at = 0;
    do {
      const size_t n = std::min(kMaxRecordData, body.data.size() - at);
      Buffer part;
      part.data.assign(body.data.begin() + static_cast<std::ptrdiff_t>(at),
                       body.data.begin() + static_cast<std::ptrdiff_t>(at + n));
      Record(at == 0 ? id : rec::kContinue, part);
      at += n;
    } while (at < body.data.size());
  }
  size_t Size() const { return out.data.size(); }
  Buffer out;
};

struct FontKey {
  std::string family;
  int height, color;
  bool bold, italic, underline, strike;
  bool operator<(const FontKey& o) const {
    return std::tie(family, height, color, bold, italic, underline, strike) <
           std::tie(o.family, o.height, o.color, o.bold, o.italic, o.underline, o.strike);
  }
};

struct XfKey {
  int font, format, align, indent, top, bottom, left, right, fill;
  bool wrap, shrink;
  int border = 8;  // the palette index of the rules' colour
  bool operator<(const XfKey& o) const {
    return std::tie(font, format, align, indent, top, bottom, left, right, fill, wrap, shrink,
                    border) < std::tie(o.font, o.format, o.align, o.indent, o.top, o.bottom, o.left,
                                       o.right, o.fill, o.wrap, o.shrink, o.border);
  }
};

// A shared string: its text and, for a marked-up text, its formatting runs
// (the UTF-16 position where each run starts and the run's font).
struct SharedString {
  std::string text;
  std::vector<std::pair<unsigned, unsigned>> runs;
  bool operator<(const SharedString& o) const {
    return std::tie(text, runs) < std::tie(o.text, o.runs);
  }
};

// A column past the grid's own, as wide as the sheet's default column
// (eight characters of the grid's 105 twips).
constexpr double kDefaultColumnTwips = 8 * 105;

// Where picture `p` lies on the cells of grid `g` (OfficeArtClientAnchor):
// from the left of the first chart row, as wide and as high as the
// picture, each end a cell and the share of its width (1024ths) or height
// (256ths) taken. The columns are as wide as COLINFO sets them, the chart
// rows kChartRowPoints high (their ROW records).
Buffer Anchor(const Grid& g, const ChartPicture& p) {
  double twips = p.width * 20;
  unsigned col = 0;
  double across = 0;
  for (; col < 255; ++col) {
    const double w = col < g.widths.size() ? g.widths[col] : kDefaultColumnTwips;
    if (w > 0 && twips <= w) {
      across = twips / w;
      break;
    }
    twips -= std::max(w, 0.0);
  }
  const double rows = p.height / kChartRowPoints;
  const double whole = std::floor(rows);
  Buffer b;
  b.U16(2);  // moves with its cells, keeps its size
  b.U16(0), b.U16(0), b.U16(static_cast<unsigned>(g.chartRow)), b.U16(0);
  b.U16(col), b.U16(static_cast<unsigned>(std::lround(across * 1023)));
  b.U16(static_cast<unsigned>(g.chartRow + static_cast<int>(whole)));
  b.U16(static_cast<unsigned>(std::lround((rows - whole) * 255)));
  return b;
}

class Workbook {
 public:
  Workbook(const Document& doc, bool dataOnly) : doc_(doc), dataOnly_(dataOnly) {}
  // Lays the sheets out and makes the charts' pictures. False (and *why)
  // when a chart's picture cannot be drawn.
  bool Make(std::string* why);
  // The workbook stream: the sheets are written first, collecting the
  // fonts, formats and cell formats their cells take, then the globals
  // that list them.
  std::vector<unsigned char> Bytes();

 private:
  // The palette index of colour `c`. Index 8 stays black, the colour of
  // the rules that name none.
  int Color(const Rgb& c) {
    if (c == Rgb{}) return 8;
    for (size_t i = 0; i < palette_.size(); ++i)
      if (palette_[i] == c) return static_cast<int>(i) + 8;
    if (palette_.size() >= 56) return 8;
    palette_.push_back(c);
    return static_cast<int>(palette_.size()) + 7;
  }
  int Font(const FontSpec& f) {
    return Font(FontKey{f.family, static_cast<int>(f.size * 20),
                        f.color == Rgb{} ? 0x7FFF : Color(f.color), f.bold, f.italic, f.underline,
                        f.strike});
  }
  int Font(const FontKey& k) {
    const auto it = fontIndex_.find(k);
    if (it != fontIndex_.end()) return it->second;
    fonts_.push_back(k);
    const int index = static_cast<int>(fonts_.size());  // one past, skipping 4
    fontIndex_.emplace(k, index);
    return index;
  }
  int Format(const std::string& f) {
    if (f.empty()) return 0;
    const auto it = formatIndex_.find(f);
    if (it != formatIndex_.end()) return it->second;
    const int index = 164 + static_cast<int>(formats_.size());
    formats_.push_back(f);
    formatIndex_.emplace(f, index);
    return index;
  }
  int Xf(const GridCell& g) {
    XfKey k{0, Format(g.format), 0, 0, 0, 0, 0, 0, -1, false, false};
    const Cell* c = g.cell;
    if (c != nullptr && !dataOnly_) {
      k.font = Font(c->font);
      k.align = c->align == Align::kLeft     ? 1
                : c->align == Align::kCenter ? 2
                : c->align == Align::kRight  ? 3
                                             : 5;
      k.indent = std::min(c->indent / 120, 15);
      k.top = c->ruleTop;
      k.bottom = c->ruleBottom;
      k.left = c->ruleLeft;
      k.right = c->ruleRight;
      if (k.top > 0 || k.bottom > 0 || k.left > 0 || k.right > 0) k.border = Color(c->border);
      k.fill = c->filled ? Color(c->fill) : -1;
      k.wrap = c->wrap;
      k.shrink = g.numeric;  // an amount wider than its column is set smaller, never cut
    }
    const auto it = xfIndex_.find(k);
    if (it != xfIndex_.end()) return it->second;
    const int index = 16 + static_cast<int>(xfs_.size());
    xfs_.push_back(k);
    xfIndex_.emplace(k, index);
    return index;
  }
  static unsigned LineStyle(int rule) {
    switch (rule) {
      case 1: return 1;
      case 2: return 2;
      case 3: return 5;
      case kRuleDouble: return 6;
      default: return 0;
    }
  }
  void XfRecord(Stream* s, const XfKey& k, bool style);
  void Globals(Stream* s, std::vector<size_t>* sheetOffsets);
  void DrawingGroup(Stream* s);
  void PageSetup(Stream* s, const Grid& g);
  void Drawing(Stream* s, const Grid& g, const ChartPicture& p, unsigned drawing);
  void Sheet(Stream* s, size_t index);
  int Sst(const SharedString& text) {
    ++sstTotal_;
    const auto it = sstIndex_.find(text);
    if (it != sstIndex_.end()) return it->second;
    const int index = static_cast<int>(sst_.size());
    sst_.push_back(text);
    sstIndex_.emplace(text, index);
    return index;
  }
  // The shared string of text cell `g`: a marked-up text (as laid out)
  // with a formatting run where each of its runs starts.
  SharedString Shared(const GridCell& g) {
    SharedString s{g.text, {}};
    if (dataOnly_ || g.cell == nullptr || g.cell->runs.empty()) return s;
    size_t at = 0;
    for (const TextRun& r : g.cell->runs) {
      s.runs.emplace_back(static_cast<unsigned>(at), static_cast<unsigned>(Font(r.font)));
      size_t units = 0;
      Utf16(r.text, &units);
      at += units;
    }
    // Runs past the text's 32767 characters would be refused.
    while (!s.runs.empty() && s.runs.back().first >= std::min<size_t>(at, 32767)) s.runs.pop_back();
    return s;
  }

  const Document& doc_;
  bool dataOnly_;
  Pagination pages_;
  std::vector<Grid> grids_;
  std::vector<ChartPicture> pictures_;  // per grid; no PNG: no chart
  std::vector<unsigned> drawings_;      // per grid: its drawing's number, 0 for none
  std::vector<FontKey> fonts_;
  std::map<FontKey, int> fontIndex_;
  std::vector<std::string> formats_;
  std::map<std::string, int> formatIndex_;
  std::vector<XfKey> xfs_;
  std::map<XfKey, int> xfIndex_;
  std::vector<Rgb> palette_{Rgb{}};  // from index 8
  std::vector<SharedString> sst_;
  std::map<SharedString, int> sstIndex_;
  uint32_t sstTotal_ = 0;
};

bool Workbook::Make(std::string* why) {
  bool charts = false;
  for (const Section& s : doc_.sections) charts = charts || s.chart.kind != ChartKind::kNone;
  // Laid out, a sheet holds the PDF's pages, the chart page too; data
  // only, it takes the pages for the chart's picture alone.
  if (!dataOnly_ || charts) pages_ = paginate(doc_, true);
  unsigned drawings = 0;
  for (const Section& s : doc_.sections) {
    Grid g = dataOnly_ ? dataGrid(s) : sheetGrid(doc_, s, pages_);
    ChartPicture picture;
    for (const PrintedPage& p : pages_.pages)
      if (p.chart && p.section == &s && !chartPagePicture(doc_, pages_, p, &picture, why))
        return false;
    if (!picture.png.empty() && dataOnly_) {
      // Under the lines, after an empty row.
      g.rows.emplace_back().blank = true;
      g.chartRow = static_cast<int>(g.rows.size());
      g.chartRows = static_cast<int>(std::ceil(picture.height / kChartRowPoints));
      for (int i = 0; i < g.chartRows; ++i) g.rows.emplace_back().blank = true;
    }
    if (g.chartRow < 0) picture = ChartPicture();
    drawings_.push_back(picture.png.empty() ? 0 : ++drawings);
    grids_.push_back(std::move(g));
    pictures_.push_back(std::move(picture));
  }
  // Fonts 0..3 are the default font (index 4 is never used in BIFF).
  FontKey dflt{doc_.font, static_cast<int>(doc_.fontSize * 20), 0x7FFF, false, false, false, false};
  for (int i = 0; i < 4; ++i) fonts_.push_back(dflt);
  return true;
}

void Workbook::XfRecord(Stream* s, const XfKey& k, bool style) {
  Buffer b;
  b.U16(static_cast<unsigned>(k.font));
  b.U16(static_cast<unsigned>(k.format));
  b.U16(style ? 0xFFF5 : 0x0001);
  b.U8(static_cast<unsigned>(k.align) | (k.wrap ? 0x08 : 0) | 0x20);
  b.U8(0);
  b.U8(static_cast<unsigned>(k.indent) | (k.shrink ? 0x10 : 0));
  b.U8(style ? 0 : 0xFC);
  const uint32_t border = static_cast<uint32_t>(k.border);
  b.U32(LineStyle(k.left) | (LineStyle(k.right) << 4) | (LineStyle(k.top) << 8) |
        (LineStyle(k.bottom) << 12) | (border << 16) | (border << 23));
  b.U32(border | (border << 7) | (k.fill >= 0 ? (1u << 26) : 0));
  b.U16((k.fill >= 0 ? static_cast<unsigned>(k.fill) : 64u) | (65u << 7));
  s->Record(rec::kXf, b);
}

void Workbook::Globals(Stream* s, std::vector<size_t>* sheetOffsets) {
  Buffer b;
  b.U16(rec::kBiff8), b.U16(rec::kGlobals), b.U16(rec::kBuild), b.U16(rec::kBuildYear), b.U32(0),
      b.U32(6);
  s->Record(rec::kBof, b);
  b = Buffer();
  b.U16(rec::kUtf16);
  s->Record(rec::kCodePage, b);
  b = Buffer();
  b.U16(0), b.U16(0), b.U16(0x3000), b.U16(0x2000), b.U16(0x0038), b.U16(0), b.U16(0), b.U16(1),
      b.U16(0x0258);
  s->Record(rec::kWindow1, b);
  for (const FontKey& f : fonts_) {
    b = Buffer();
    b.U16(static_cast<unsigned>(f.height));
    b.U16((f.italic ? 0x02 : 0) | (f.strike ? 0x08 : 0));
    b.U16(static_cast<unsigned>(f.color));
    b.U16(f.bold ? 700 : 400);
    b.U16(0);
    b.U8(f.underline ? 1 : 0), b.U8(0), b.U8(0), b.U8(0);
    ShortString(&b, f.family);
    s->Record(rec::kFont, b);
  }
  for (size_t i = 0; i < formats_.size(); ++i) {
    b = Buffer();
    b.U16(static_cast<unsigned>(164 + i));
    LongString(&b, formats_[i]);
    s->Record(rec::kFormat, b);
  }
  const XfKey plain{0, 0, 0, 0, 0, 0, 0, 0, -1, false, false};
  for (int i = 0; i < 15; ++i) XfRecord(s, plain, true);
  XfRecord(s, plain, false);
  for (const XfKey& k : xfs_) XfRecord(s, k, false);
  b = Buffer();
  b.U16(0x8000), b.U8(0), b.U8(0xFF);
  s->Record(rec::kStyle, b);
  if (palette_.size() > 1) {
    b = Buffer();
    b.U16(56);
    for (size_t i = 0; i < 56; ++i) {
      const Rgb c = i < palette_.size() ? palette_[i] : Rgb{};
      b.U8(static_cast<unsigned>(c.r)), b.U8(static_cast<unsigned>(c.g)),
          b.U8(static_cast<unsigned>(c.b)), b.U8(0);
    }
    s->Record(rec::kPalette, b);
  }
  for (const Grid& g : grids_) {
    sheetOffsets->push_back(s->Size() + 4);  // where the offset field lies
    b = Buffer();
    b.U32(0), b.U8(0), b.U8(0);
    ShortString(&b, g.name);
    s->Record(rec::kBoundSheet, b);
  }
  DrawingGroup(s);
  // The shared strings; a record that would pass the size limit goes on
  // in a CONTINUE record, always at a string's start.
  b = Buffer();
  b.U32(sstTotal_), b.U32(static_cast<uint32_t>(sst_.size()));
  unsigned id = rec::kSst;
  for (const SharedString& t : sst_) {
    Buffer one;
    if (t.runs.empty()) {
      LongString(&one, t.text);
    } else {
      // A rich string: the text, then each run's start and font.
      size_t n = 0;
      const std::vector<unsigned char> u = Utf16(t.text, &n);
      one.U16(static_cast<unsigned>(n));
      one.U8(0x09);
      one.U16(static_cast<unsigned>(t.runs.size()));
      one.Bytes(u);
      for (const auto& [at, font] : t.runs) one.U16(at), one.U16(font);
    }
    if (b.data.size() + one.data.size() > kMaxRecordData) {
      s->Record(id, b);
      b = Buffer();
      id = rec::kContinue;
    }
    b.Bytes(one.data);
  }
  s->Record(id, b);
  s->Record(rec::kEof, Buffer());
}

// The workbook's drawing group: the shape id clusters of the sheets'
// drawings (one cluster of 1024 ids each, two shapes used: the drawing's
// group and its picture) and the picture store, each chart's PNG in it
// with its MD5 digest as its id. Nothing when no sheet has a picture.
void Workbook::DrawingGroup(Stream* s) {
  Buffer store;
  unsigned drawings = 0;
  for (const ChartPicture& p : pictures_) {
    if (p.png.empty()) continue;
    ++drawings;
    std::vector<unsigned char> uid(16);
    gsize n = uid.size();
    GChecksum* md5 = g_checksum_new(G_CHECKSUM_MD5);
    g_checksum_update(md5, reinterpret_cast<const guchar*>(p.png.data()),
                      static_cast<gssize>(p.png.size()));
    g_checksum_get_digest(md5, uid.data(), &n);
    g_checksum_free(md5);
    Buffer png;
    png.Bytes(uid);
    png.U8(0xFF);
    png.data.insert(png.data.end(), p.png.begin(), p.png.end());
    Buffer blip;
    Art(&blip, 0, art::kBlipPngOneUid, art::kBlipPng, png);
    Buffer bse;
    bse.U8(art::kBlipTypePng), bse.U8(art::kBlipTypePng);
    bse.Bytes(uid);
    bse.U16(0x00FF);
    bse.U32(static_cast<uint32_t>(blip.data.size()));
    bse.U32(1);  // one shape shows it
    bse.U32(0);  // held here, not in a stream of its own
    bse.U8(0), bse.U8(0), bse.U8(0), bse.U8(0);
    bse.Bytes(blip.data);
    Art(&store, 2, art::kBlipTypePng, art::kFbse, bse);
  }
  if (drawings == 0) return;
  Buffer dgg;
  dgg.U32(drawings * 1024 + 2);  // one past the last shape id
  dgg.U32(drawings + 1), dgg.U32(2 * drawings), dgg.U32(drawings);
  for (unsigned d = 1; d <= drawings; ++d) dgg.U32(d), dgg.U32(2);
  Buffer inner;
  Art(&inner, 0, 0, art::kFdgg, dgg);
  Art(&inner, 0xF, drawings, art::kBStoreContainer, store);
  Buffer group;
  Art(&group, 0xF, 0, art::kDggContainer, inner);
  s->Continued(rec::kDrawingGroup, group);
}

// The page setup of a laid-out sheet, from the PDF's page: the page
// breaks, the margins, the paper and orientation, one page wide.
void Workbook::PageSetup(Stream* s, const Grid& g) {
  Buffer b;
  b.U16(rec::kWsBoolFitToPage);
  s->Record(rec::kWsBool, b);
  std::vector<unsigned> breaks;
  for (size_t r = 1; r < g.rows.size(); ++r)
    if (g.rows[r].pageBreakBefore) breaks.push_back(static_cast<unsigned>(r));
  if (!breaks.empty()) {
    b = Buffer();
    b.U16(static_cast<unsigned>(breaks.size()));
    for (unsigned r : breaks) b.U16(r), b.U16(0), b.U16(255);
    s->Record(rec::kHPageBreaks, b);
  }
  const std::pair<unsigned, int32_t> margins[] = {{rec::kLeftMargin, doc_.marginLeft},
                                                  {rec::kRightMargin, doc_.marginRight},
                                                  {rec::kTopMargin, doc_.marginTop},
                                                  {rec::kBottomMargin, doc_.marginBottom}};
  for (const auto& [id, twips] : margins) {
    b = Buffer();
    b.F64(twips / 1440.0);
    s->Record(id, b);
  }
  const unsigned paper = static_cast<unsigned>(sheetPaperCode(doc_));
  b = Buffer();
  // Scale 100, first page 1, fit to one page wide and as many high as the
  // page breaks make.
  b.U16(paper), b.U16(100), b.U16(1), b.U16(1), b.U16(0);
  b.U16(doc_.orientation == kLandscape ? 0x0000 : 0x0002);
  b.U16(600), b.U16(600), b.F64(0.3), b.F64(0.3), b.U16(1);
  s->Record(rec::kSetup, b);
}

// The drawing of a sheet: the group shape and picture `p` as shape
// number `drawing` of the workbook's picture store, anchored on the
// sheet's chart rows; then its object record (a picture, locked, printed).
void Workbook::Drawing(Stream* s, const Grid& g, const ChartPicture& p, unsigned drawing) {
  const uint32_t first = drawing * 1024;  // the drawing's cluster of shape ids
  Buffer b;
  Buffer group;
  b.data.assign(16, 0);
  Art(&group, 1, 0, art::kFspgr, b);
  b = Buffer();
  b.U32(first), b.U32(0x0005);  // a group, the drawing's topmost
  Art(&group, 2, 0, art::kFsp, b);
  Buffer picture;
  b = Buffer();
  b.U32(first + 1), b.U32(0x0A00);  // has an anchor, has a shape type
  Art(&picture, 2, art::kPictureFrame, art::kFsp, b);
  b = Buffer();
  b.U16(0x4104), b.U32(drawing);     // the picture: its number in the store
  b.U16(0x01FF), b.U32(0x00080000);  // no line around it
  Art(&picture, 3, 2, art::kFopt, b);
  Art(&picture, 0, 0, art::kClientAnchor, Anchor(g, p));
  Art(&picture, 0, 0, art::kClientData, Buffer());
  Buffer shapes;
  Art(&shapes, 0xF, 0, art::kSpContainer, group);
  Art(&shapes, 0xF, 0, art::kSpContainer, picture);
  Buffer inner;
  b = Buffer();
  b.U32(2), b.U32(first + 1);  // two shapes, the last id
  Art(&inner, 0, drawing, art::kFdg, b);
  Art(&inner, 0xF, 0, art::kSpgrContainer, shapes);
  Buffer dg;
  Art(&dg, 0xF, 0, art::kDgContainer, inner);
  s->Continued(rec::kDrawing, dg);
  b = Buffer();
  b.U16(0x15), b.U16(18), b.U16(8), b.U16(1), b.U16(0x6011), b.U32(0), b.U32(0), b.U32(0);
  b.U16(0x07), b.U16(2), b.U16(0xFFFF);  // its clipboard format: none
  b.U16(0x08), b.U16(2), b.U16(0x0001);  // a picture of its own
  b.U16(0x00), b.U16(0);
  s->Record(rec::kObj, b);
}

void Workbook::Sheet(Stream* s, size_t index) {
  const Grid& g = grids_[index];
  Buffer b;
  b.U16(rec::kBiff8), b.U16(rec::kSheet), b.U16(rec::kBuild), b.U16(rec::kBuildYear), b.U32(0),
      b.U32(6);
  s->Record(rec::kBof, b);
  if (!dataOnly_) PageSetup(s, g);
  b = Buffer();
  b.U32(0), b.U32(static_cast<uint32_t>(g.rows.size())), b.U16(0),
      b.U16(static_cast<unsigned>(g.widths.size()));
  b.U16(0);
  s->Record(rec::kDimensions, b);
  for (size_t c = 0; c < g.widths.size(); ++c) {
    b = Buffer();
    b.U16(static_cast<unsigned>(c)), b.U16(static_cast<unsigned>(c));
    b.U16(static_cast<unsigned>(std::min<int32_t>(g.widths[c] * 256 / 105, 65535)));
    b.U16(15), b.U16(0), b.U16(0);
    s->Record(rec::kColInfo, b);
  }
  std::vector<std::array<unsigned, 4>> merged;
  for (size_t r = 0; r < g.rows.size(); ++r) {
    const GridRow& row = g.rows[r];
    const int ri = static_cast<int>(r);
    if (g.chartRow >= 0 && ri >= g.chartRow && ri < g.chartRow + g.chartRows) {
      // A chart row: kChartRowPoints high, whatever the default font.
      b = Buffer();
      b.U16(static_cast<unsigned>(r)), b.U16(0), b.U16(0);
      b.U16(static_cast<unsigned>(kChartRowPoints * 20)), b.U16(0), b.U16(0);
      b.U32(0x0140 | (15u << 16));  // its own height; the default cell format
      s->Record(rec::kRow, b);
    }
    for (const GridCell& cell : row.cells) {
      const unsigned xf = static_cast<unsigned>(Xf(cell));
      b = Buffer();
      b.U16(static_cast<unsigned>(r)), b.U16(static_cast<unsigned>(cell.col)), b.U16(xf);
      if (cell.numeric) {
        b.F64(cell.number);
        s->Record(rec::kNumber, b);
      } else if (!cell.text.empty()) {
        b.U32(static_cast<uint32_t>(Sst(Shared(cell))));
        s->Record(rec::kLabelSst, b);
      } else if (cell.lastCol > cell.col) {
        s->Record(rec::kBlank, b);
      }
      if (!cell.numeric && cell.lastCol > cell.col) {
        merged.push_back({static_cast<unsigned>(r), static_cast<unsigned>(r),
                          static_cast<unsigned>(cell.col), static_cast<unsigned>(cell.lastCol)});
        for (int c = cell.col + 1; c <= cell.lastCol; ++c) {
          b = Buffer();
          b.U16(static_cast<unsigned>(r)), b.U16(static_cast<unsigned>(c)), b.U16(xf);
          s->Record(rec::kBlank, b);
        }
      }
    }
  }
  if (drawings_[index] != 0) Drawing(s, g, pictures_[index], drawings_[index]);
  b = Buffer();
  b.U16(0x06B6), b.U16(0), b.U16(0), b.U16(0x40), b.U16(0), b.U16(0), b.U16(0), b.U32(0);
  s->Record(rec::kWindow2, b);
  for (size_t i = 0; i < merged.size(); i += 1000) {
    b = Buffer();
    const size_t n = std::min<size_t>(1000, merged.size() - i);
    b.U16(static_cast<unsigned>(n));
    for (size_t j = i; j < i + n; ++j)
      for (unsigned v : merged[j]) b.U16(v);
    s->Record(rec::kMergedCells, b);
  }
  s->Record(rec::kEof, Buffer());
}

std::vector<unsigned char> Workbook::Bytes() {
  // The sheets first, so that the shared strings are known; then the
  // globals, then the sheets again at their final offsets.
  std::vector<Stream> sheets(grids_.size());
  for (size_t i = 0; i < grids_.size(); ++i) Sheet(&sheets[i], i);
  Stream globals;
  std::vector<size_t> offsetFields;
  Globals(&globals, &offsetFields);
  std::vector<unsigned char> out = globals.out.data;
  for (size_t i = 0; i < sheets.size(); ++i) {
    const uint32_t at = static_cast<uint32_t>(out.size());
    for (int k = 0; k < 4; ++k)
      out[offsetFields[i] + static_cast<size_t>(k)] =
          static_cast<unsigned char>((at >> (8 * k)) & 0xFF);
    out.insert(out.end(), sheets[i].out.data.begin(), sheets[i].out.data.end());
  }
  return out;
}

}  // namespace

Status writeXls(const Document& doc, bool dataOnly, ByteSink* out, std::string* why) {
  Workbook wb(doc, dataOnly);
  if (!wb.Make(why)) return HOST_IO_ERROR;
  const std::vector<unsigned char> bytes = wb.Bytes();
  // The compound file is put together in memory, where libgsf's writes
  // cannot fail for want of space, and then written through the sink.
  GsfOutput* sink = gsf_output_memory_new();
  GsfOutfile* ole = gsf_outfile_msole_new(sink);
  GsfOutput* stream = gsf_outfile_new_child(ole, "Workbook", FALSE);
  bool ok = stream != nullptr && gsf_output_write(stream, bytes.size(), bytes.data());
  if (stream != nullptr) {
    ok = gsf_output_close(stream) && ok;
    g_object_unref(stream);
  }
  ok = gsf_output_close(GSF_OUTPUT(ole)) && ok;
  g_object_unref(ole);
  if (!gsf_output_is_closed(sink)) ok = gsf_output_close(sink) && ok;
  const guint8* file = gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink));
  const gsf_off_t size = gsf_output_size(sink);
  ok = ok && file != nullptr && size > 0;
  if (ok && !out->write(file, static_cast<size_t>(size))) {
    g_object_unref(sink);
    *why = out->failure();
    return HOST_IO_ERROR;
  }
  g_object_unref(sink);
  if (!ok) {
    *why = "libgsf could not put the XLS file together";
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
