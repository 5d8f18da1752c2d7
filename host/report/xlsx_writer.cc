// The XLSX writer: libxlsxwriter, one worksheet per section, laid out in
// the pages of the PDF (grid.h, writers.h). A marked-up text is a rich
// string, each run in its font; rules that are not black name their colour.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <vector>

#include "chart.h"
#include "grid.h"
#include "host/paper.h"
#include "pages.h"
#include "writers.h"

namespace host::report {
namespace {

uint8_t Border(int rule) {
  switch (rule) {
    case 1: return LXW_BORDER_THIN;
    case 2: return LXW_BORDER_MEDIUM;
    case 3: return LXW_BORDER_THICK;
    case kRuleDouble: return LXW_BORDER_DOUBLE;
    default: return LXW_BORDER_NONE;
  }
}

int32_t ColorOf(const Rgb& c) { return (c.r << 16) | (c.g << 8) | c.b; }

// `text` as a workbook's string holds it, so that a reader gives back the
// text as it was: a control character but tab and line feed (which no
// XML text may hold, or which XML turns into a line feed) as _xHHHH_, and
// a text of that very form already in `text` with its underscore as
// _x005F_. libxlsxwriter escapes the characters XML reserves itself, and
// control characters only in plain strings, never in a rich string's runs.
std::string SheetText(const std::string& text) {
  const auto hex = [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; };
  std::string out;
  char code[8];
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 && c != '\t' && c != '\n') {
      std::snprintf(code, sizeof code, "_x%04X_", c);
      out += code;
    } else if (c == '_' && i + 6 < text.size() && text[i + 1] == 'x' && hex(text[i + 2]) &&
               hex(text[i + 3]) && hex(text[i + 4]) && hex(text[i + 5]) && text[i + 6] == '_') {
      out += "_x005F_";
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// A percentage cell holds its fraction under a percent format, as a
// spreadsheet keeps percentages: 12.5% is 0.125 shown through "0.0%", so
// that a formula over it computes with the fraction. The document's
// format (spreadsheetFormat) prints the sign as the literal "%" after
// the number in hundredths; the percent format's own sign scales the
// fraction to the same text.
GridCell AsWritten(const GridCell& g) {
  if (!g.numeric || g.cell == nullptr || !g.cell->percent) return g;
  GridCell out = g;
  // The value in hundredths as its decimal text moved two places: the
  // nearest double to the fraction, not a quotient's rounding.
  out.number = std::strtod((g.cell->value + "e-2").c_str(), nullptr);
  static const std::string kLiteral = "\"%\"";
  for (size_t at = out.format.find(kLiteral); at != std::string::npos;
       at = out.format.find(kLiteral, at + 1))
    out.format.replace(at, kLiteral.size(), "%");
  return out;
}

// The height (points) row `row` takes in the sheet, 0 for the default
// height. A reader sizes no row to the text of a merged cell (the page
// header lines, the spanned headings), and a sheet's row is as high as a
// line of its default font: a line that the PDF prints higher (a larger
// font, a text broken over lines) takes the PDF's height and a little
// more, for the cell margins a spreadsheet keeps above and below its text.
inline constexpr double kDefaultRowPoints = 15;
double RowHeight(const GridRow& row) {
  if (row.blank || row.height <= kDefaultRowPoints) return 0;
  return std::ceil((row.height + 2) * 4) / 4;
}

// One format per distinct look, made once per workbook.
class Formats {
 public:
  explicit Formats(lxw_workbook* wb) : wb_(wb) {}
  lxw_format* Of(const GridCell& g) {
    const Cell* c = g.cell;
    std::string key = g.format + (g.numeric ? "|n" : "");
    if (c != nullptr) {
      key += "|" + c->font.family + "|" + std::to_string(c->font.size) + "|" +
             std::to_string(c->font.bold) + std::to_string(c->font.italic) +
             std::to_string(c->font.underline) + std::to_string(c->font.strike) + "|" +
             std::to_string(ColorOf(c->font.color)) + "|" +
             std::to_string(static_cast<int>(c->align)) + "|" + std::to_string(c->ruleTop) +
             std::to_string(c->ruleBottom) + std::to_string(c->ruleLeft) +
             std::to_string(c->ruleRight) + "|" + std::to_string(ColorOf(c->border)) + "|" +
             std::to_string(c->filled ? ColorOf(c->fill) : -1) + "|" + std::to_string(c->indent) +
             std::to_string(c->wrap);
    }
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    if (!g.format.empty()) format_set_num_format(f, g.format.c_str());
    if (c != nullptr) {
      format_set_font_name(f, c->font.family.c_str());
      format_set_font_size(f, c->font.size);
      if (c->font.bold) format_set_bold(f);
      if (c->font.italic) format_set_italic(f);
      if (c->font.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
      if (c->font.strike) format_set_font_strikeout(f);
      if (ColorOf(c->font.color) != 0) format_set_font_color(f, ColorOf(c->font.color));
      switch (c->align) {
        case Align::kLeft: format_set_align(f, LXW_ALIGN_LEFT); break;
        case Align::kCenter: format_set_align(f, LXW_ALIGN_CENTER); break;
        case Align::kRight: format_set_align(f, LXW_ALIGN_RIGHT); break;
        case Align::kJustify: format_set_align(f, LXW_ALIGN_JUSTIFY); break;
      }
      if (c->ruleTop > 0) format_set_top(f, Border(c->ruleTop));
      if (c->ruleBottom > 0) format_set_bottom(f, Border(c->ruleBottom));
      if (c->ruleLeft > 0) format_set_left(f, Border(c->ruleLeft));
      if (c->ruleRight > 0) format_set_right(f, Border(c->ruleRight));
      // Black rules keep the colour unset: the readers draw them black.
      if (ColorOf(c->border) != 0 &&
          (c->ruleTop > 0 || c->ruleBottom > 0 || c->ruleLeft > 0 || c->ruleRight > 0))
        format_set_border_color(f, static_cast<lxw_color_t>(ColorOf(c->border)));
      if (c->filled) {
        format_set_pattern(f, LXW_PATTERN_SOLID);
        format_set_bg_color(f, ColorOf(c->fill));
      }
      if (c->indent > 0) format_set_indent(f, static_cast<uint8_t>(std::min(c->indent / 120, 15)));
      if (c->wrap) format_set_text_wrap(f);
      if (g.numeric) format_set_shrink(f);  // an amount wider than its column is set smaller
    }
    cache_.emplace(key, f);
    return f;
  }
  // The font of one run of a rich string.
  lxw_format* OfFont(const FontSpec& font) {
    const std::string key = "run|" + font.family + "|" + std::to_string(font.size) + "|" +
                            std::to_string(font.bold) + std::to_string(font.italic) +
                            std::to_string(font.underline) + std::to_string(font.strike) + "|" +
                            std::to_string(ColorOf(font.color));
    const auto it = cache_.find(key);
    if (it != cache_.end()) return it->second;
    lxw_format* f = workbook_add_format(wb_);
    format_set_font_name(f, font.family.c_str());
    format_set_font_size(f, font.size);
    if (font.bold) format_set_bold(f);
    if (font.italic) format_set_italic(f);
    if (font.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
    if (font.strike) format_set_font_strikeout(f);
    if (ColorOf(font.color) != 0) format_set_font_color(f, ColorOf(font.color));
    cache_.emplace(key, f);
    return f;
  }

 private:
  lxw_workbook* wb_;
  std::map<std::string, lxw_format*> cache_;
};

// libxlsxwriter prints its failures on standard error itself, in lines of
// its own; the writer says what failed in one line, so the library's
// standard error goes to /dev/null while it works.
class QuietStderr {
 public:
  QuietStderr() {
    std::fflush(stderr);
    saved_ = ::fcntl(2, F_DUPFD_CLOEXEC, 3);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, 2);
    if (null >= 0) ::close(null);
  }
  ~QuietStderr() {
    std::fflush(stderr);
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
  }
  QuietStderr(const QuietStderr&) = delete;
  QuietStderr& operator=(const QuietStderr&) = delete;

 private:
  int saved_ = -1;
};

// --- the chart ------------------------------------------------------------------------

// A sheet name as a formula names it: quoted, its quotes doubled.
std::string SheetRef(const std::string& name) {
  std::string q = "'";
  for (char c : name) q += c == '\'' ? std::string("''") : std::string(1, c);
  return q + "'";
}

// Cells (row, columns) of sheet `sheet` as one formula: a range when the
// columns follow each other left to right, else their union.
std::string CellsFormula(const std::string& sheet, int row, const std::vector<int>& cols) {
  const auto Cell = [&](int col) {
    char ref[32];
    lxw_rowcol_to_cell_abs(ref, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(col), 1, 1);
    return SheetRef(sheet) + "!" + ref;
  };
  bool runs = true;
  for (size_t i = 1; i < cols.size(); ++i) runs = runs && cols[i] == cols[i - 1] + 1;
  if (runs) {
    char last[32];
    lxw_rowcol_to_cell_abs(last, static_cast<lxw_row_t>(row), static_cast<lxw_col_t>(cols.back()),
                           1, 1);
    return "=" + Cell(cols.front()) + (cols.size() > 1 ? std::string(":") + last : "");
  }
  std::string f = "=(";
  for (size_t i = 0; i < cols.size(); ++i) f += (i ? "," : "") + Cell(cols[i]);
  return f + ")";
}

// The chart of section `s` as a chart of the workbook, in the rows its
// chart page leaves in the sheet: each series over the cells of its line's
// row that hold the plotted amounts, named by the line's description cell,
// on the chart's own round value axis. The categories are the PDF's: each
// plotted column's heading words, all its heading lines, which the first
// of the chart page's rows holds over the column, the chart under them.
void AddChart(lxw_workbook* wb, lxw_worksheet* ws, Formats* formats, const Document& doc,
              const Section& s, Grid* g) {
  const Chart& ch = s.chart;
  std::vector<int> cols;  // the grid columns of the plotted amount columns
  for (int col : ch.columns)
    for (size_t i = 0; i < s.columns.size(); ++i)
      if (s.columns[i] == col) cols.push_back(static_cast<int>(i) + 1);
  if (cols.empty() || g->chartRow < 0) return;
  lxw_chart* chart =
      workbook_add_chart(wb, ch.kind == ChartKind::kBars ? LXW_CHART_COLUMN : LXW_CHART_LINE);
  if (chart == nullptr) return;
  if (!ch.title.empty()) chart_title_set_name(chart, ch.title.c_str());
  const int labelRow = g->chartRow;
  Cell& label = g->own(Cell());
  label.font.family = doc.font;
  label.font.size = doc.fontSize;
  label.align = Align::kCenter;
  label.wrap = true;
  GridCell labelCell;
  labelCell.cell = &label;
  for (size_t k = 0; k < cols.size() && k < ch.categories.size(); ++k)
    worksheet_write_string(ws, static_cast<lxw_row_t>(labelRow), static_cast<lxw_col_t>(cols[k]),
                           SheetText(ch.categories[k]).c_str(), formats->Of(labelCell));
  const std::string categories = CellsFormula(g->name, labelRow, cols);
  // The series, and their values as the sheet holds them (a percentage
  // as its fraction), over which the value axis is laid.
  Chart held;
  size_t next = 0;
  for (const Line& l : s.body) {
    if (!l.charted) continue;
    size_t r = next;
    while (r < g->rows.size() && g->rows[r].line != &l) ++r;
    if (r == g->rows.size()) continue;
    next = r + 1;
    ChartSeries& values = held.series.emplace_back();
    for (int col : cols) {
      double v = 0;
      for (const GridCell& c : g->rows[r].cells)
        if (c.numeric && c.col == col) v = AsWritten(c).number;
      values.values.push_back(v);
    }
    const std::string formula = CellsFormula(g->name, static_cast<int>(r), cols);
    lxw_chart_series* series = chart_add_series(chart, categories.c_str(), formula.c_str());
    if (series == nullptr) continue;
    bool named = false;
    for (const GridCell& c : g->rows[r].cells)
      if (c.col == 0 && !c.numeric && !c.text.empty()) named = true;
    if (named) chart_series_set_name_range(series, g->name.c_str(), static_cast<lxw_row_t>(r), 0);
  }
  const AxisScale axis = chartAxis(held);
  chart_axis_set_min(chart->y_axis, axis.lo);
  chart_axis_set_max(chart->y_axis, axis.hi);
  chart_axis_set_major_unit(chart->y_axis, axis.step);
  chart_axis_major_gridlines_set_visible(chart->y_axis, LXW_TRUE);
  chart_legend_set_position(chart, LXW_CHART_LEGEND_BOTTOM);
  // As wide as the printable page, as high as the rows left for it under
  // the labels (libxlsxwriter's chart is 480 by 288 pixels before
  // scaling).
  const int first = g->chartRows > 1 ? labelRow + 1 : labelRow;
  const int rows = g->chartRows > 1 ? g->chartRows - 1 : 1;
  lxw_chart_options options{};
  options.x_scale = doc.printableWidth() / 20.0 * 96 / 72 / 480;
  options.y_scale = rows * kChartRowPoints * 96 / 72 / 288;
  worksheet_insert_chart_opt(ws, static_cast<lxw_row_t>(first), 0, chart, &options);
}

// The page setup of sheet `ws` of grid `g`, from the PDF's page: the
// paper, orientation and margins, the columns' widths; the pages are laid
// out in the sheet, each after a page break, and it prints one page wide.
void SheetSetup(lxw_worksheet* ws, const Document& doc, const Grid& g) {
  worksheet_set_paper(ws, static_cast<uint8_t>(sheetPaperCode(doc)));
  if (doc.orientation == kLandscape) worksheet_set_landscape(ws);
  else worksheet_set_portrait(ws);
  worksheet_set_margins(ws, doc.marginLeft / 1440.0, doc.marginRight / 1440.0,
                        doc.marginTop / 1440.0, doc.marginBottom / 1440.0);
  for (size_t c = 0; c < g.widths.size(); ++c)
    worksheet_set_column(ws, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c),
                         g.widths[c] / 105.0, nullptr);
  worksheet_fit_to_pages(ws, 1, 0);
}

// Grid cell `written` into row `rr` of sheet `ws`: a number, a text, or a
// marked-up text as a rich string, each run in its font; over a merged
// range when it spans columns.
void WriteCell(lxw_worksheet* ws, Formats* formats, lxw_row_t rr, const GridCell& written) {
  const GridCell cell = AsWritten(written);
  lxw_format* f = formats->Of(cell);
  const lxw_col_t c = static_cast<lxw_col_t>(cell.col);
  const Cell* rich = cell.cell != nullptr && !cell.cell->runs.empty() ? cell.cell : nullptr;
  if (rich != nullptr && rich->runs.size() == 1) {
    // One run: a plain string in the run's font.
    Cell one = *rich;
    one.font = rich->runs.front().font;
    one.runs.clear();
    GridCell g = cell;
    g.cell = &one;
    f = formats->Of(g);
    rich = nullptr;
  }
  if (rich != nullptr) {
    std::vector<std::string> texts;
    for (const TextRun& r : rich->runs) texts.push_back(SheetText(r.text));
    std::vector<lxw_rich_string_tuple> parts;
    for (size_t k = 0; k < texts.size(); ++k)
      parts.push_back(lxw_rich_string_tuple{formats->OfFont(rich->runs[k].font),
                                            const_cast<char*>(texts[k].c_str())});
    std::vector<lxw_rich_string_tuple*> list;
    for (lxw_rich_string_tuple& t : parts) list.push_back(&t);
    list.push_back(nullptr);
    if (cell.lastCol > cell.col)
      worksheet_merge_range(ws, rr, c, rr, static_cast<lxw_col_t>(cell.lastCol), "", f);
    worksheet_write_rich_string(ws, rr, c, list.data(), f);
  } else if (cell.numeric) {
    worksheet_write_number(ws, rr, c, cell.number, f);
  } else if (cell.lastCol > cell.col) {
    worksheet_merge_range(ws, rr, c, rr, static_cast<lxw_col_t>(cell.lastCol),
                          SheetText(cell.text).c_str(), f);
  } else if (!cell.text.empty()) {
    worksheet_write_string(ws, rr, c, SheetText(cell.text).c_str(), f);
  }
}

// The workbook of `doc` written by libxlsxwriter into the file `path`;
// *cause receives the errno of a failed close (0 when there is none).
Status WriteWorkbook(const Document& doc, const std::string& path, int* cause, std::string* why) {
  *cause = 0;
  // The library's own scratch files go where the process keeps its
  // temporary files.
  std::string tmpdir = std::filesystem::temp_directory_path().string();
  const QuietStderr quiet;
  lxw_workbook_options options{};
  options.tmpdir = tmpdir.data();
  lxw_workbook* wb = workbook_new_opt(path.c_str(), &options);
  if (wb == nullptr) {
    *why = "libxlsxwriter cannot start the XLSX file";
    return HOST_IO_ERROR;
  }
  Formats formats(wb);
  // The chart pages too: a graph specification's chart follows its
  // statement, on a page of its own, as in the PDF.
  const Pagination pages = paginate(doc, true);
  for (const Section& s : doc.sections) {
    Grid g = sheetGrid(doc, s, pages);
    lxw_worksheet* ws = workbook_add_worksheet(wb, g.name.c_str());
    if (ws == nullptr) {
      workbook_close(wb);
      *why = "libxlsxwriter cannot add the worksheet " + g.name;
      return HOST_IO_ERROR;
    }
    SheetSetup(ws, doc, g);
    std::vector<lxw_row_t> breaks;
    for (size_t r = 0; r < g.rows.size(); ++r) {
      const GridRow& row = g.rows[r];
      const lxw_row_t rr = static_cast<lxw_row_t>(r);
      if (row.pageBreakBefore && r > 0) breaks.push_back(rr);
      if (const double h = RowHeight(row); h > 0) worksheet_set_row(ws, rr, h, nullptr);
      for (const GridCell& cell : row.cells) WriteCell(ws, &formats, rr, cell);
    }
    if (g.chartRow >= 0) AddChart(wb, ws, &formats, doc, s, &g);
    if (!breaks.empty()) {
      breaks.push_back(0);
      worksheet_set_h_pagebreaks(ws, breaks.data());
    }
  }
  errno = 0;
  const lxw_error err = workbook_close(wb);
  if (err != LXW_NO_ERROR) {
    *cause = errno;
    *why =
        std::string("libxlsxwriter cannot write the XLSX file: ") +
        (*cause != 0 ? writeFailure(*cause, "its scratch files in " + tmpdir) : lxw_strerror(err));
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace

Status writeXlsx(const Document& doc, ByteSink* out, std::string* why) {
  // The library opens its file by name: an anonymous file in memory, named
  // through /proc, which nothing else sees and which goes with its
  // descriptor.
  const int fd = ::memfd_create("klv-xlsx", MFD_CLOEXEC);
  if (fd < 0) {
    *why = std::string("cannot make the XLSX file in memory: ") + std::strerror(errno);
    return HOST_IO_ERROR;
  }
  int cause = 0;
  Status st = WriteWorkbook(doc, "/proc/self/fd/" + std::to_string(fd), &cause, why);
  if (cause == EFBIG) {
    // The file in memory passed the file size limit: the file it becomes
    // would pass it too.
    ::close(fd);
    out->fail(EFBIG);
    *why = out->failure();
    return HOST_IO_ERROR;
  }
  std::string bytes;
  if (st == 0) {
    char buf[65536];
    ssize_t n = 0;
    off_t at = 0;
    while ((n = ::pread(fd, buf, sizeof buf, at)) > 0) {
      bytes.append(buf, static_cast<size_t>(n));
      at += n;
    }
    struct stat info {};
    // A whole archive ends in its closing record (22 bytes, no comment).
    const bool whole = n == 0 && ::fstat(fd, &info) == 0 &&
                       static_cast<uint64_t>(info.st_size) == bytes.size() && bytes.size() >= 22 &&
                       bytes.compare(bytes.size() - 22, 4, "PK\x05\x06") == 0;
    if (!whole) {
      *why = "libxlsxwriter left an incomplete XLSX file";
      st = HOST_IO_ERROR;
    }
  }
  ::close(fd);
  if (st != 0) return st;
  if (!out->write(bytes.data(), bytes.size())) {
    *why = out->failure();
    return HOST_IO_ERROR;
  }
  return 0;
}

}  // namespace host::report
