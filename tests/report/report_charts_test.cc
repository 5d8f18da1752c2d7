// The charts of statements the generator made on the sample installation
// (statements_fixture.h): the chart of the trailing-twelve-periods income
// statement in the document the writers print, and the chart of the
// twelve-period income statement with its graph in the XLSX (a chart of
// the workbook, read with openpyxl), the RTF (a PNG picture, decoded) and
// the XLS (the RTF's picture).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "host/host_session.h"
#include "host/report/chart.h"
#include "host/report/document.h"
#include "host/runs.h"
#include "statements_fixture.h"
#include "xls_records.h"

namespace {

using host::report::Document;
using klvtest::RunProgram;
using namespace klvtest::statements;

// The trailing-twelve-periods income statement with its graph: the chart
// plots twelve points a line, the periods, and not their total, which
// prints beside them on the statement.
TEST_F(SampleStatements, TrailingTwelvePeriodsChartPlotsThePeriodsWithoutTheirTotal) {
  const std::string run = Generate("ISTTPG", {});
  ASSERT_FALSE(run.empty()) << said_;
  const auto spec =
      Query(data_ + "/SAMINC.db",
            "SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = 'ISTTPG' AND SWRPTFILE = 1");
  ASSERT_EQ(spec.size(), 1u);

  host::HostSession session;
  ASSERT_EQ(session.initialise(data_, "QX", "QX9999", "67A"), 0);
  ASSERT_EQ(session.signOn("ADMIN", kPassword, "SAMINC"), 0);
  host::report::Layout layout;
  std::string why;
  ASSERT_EQ(host::report::loadLayout("QXLTRL01[" + Trim(spec[0][0]) + "]", data_, &layout, &why), 0)
      << why;
  ASSERT_EQ(layout.chart, host::report::ChartKind::kLines);
  // The specification comes from the STATEMENT parameter (as runklv passes
  // it) or from the request kept with the run (klvadmin print passes only
  // the run number).
  host::RunRecord record;
  ASSERT_EQ(host::runRecordRead(session.companyLink(), std::stoll(run), &record), 0);
  ASSERT_EQ(record.value("REPTDEFID"), "ISTTPG");
  const struct {
    const char* what;
    std::map<std::string, std::string> parameters;
    std::map<std::string, std::string> request;
  } cases[] = {{"the STATEMENT parameter", {{"SEQNO", run}, {"STATEMENT", "ISTTPG"}}, {}},
               {"the run's stored request",
                {{"SEQNO", run}},
                {record.request.begin(), record.request.end()}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    host::report::PrintContext ctx;
    ctx.user = "ADMIN";
    ctx.parameters = c.parameters;
    ctx.request = c.request;
    Document doc;
    ASSERT_EQ(host::report::buildRunDocument(session, run, layout, ctx, &doc, &why), 0) << why;
    ASSERT_EQ(doc.sections.size(), 1u);
    const host::report::Section& s = doc.sections[0];
    ASSERT_EQ(s.columns.size(), 13u) << "twelve periods and their total print";
    const host::report::Chart& chart = s.chart;
    const std::vector<int> periods = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(chart.columns, periods);
    EXPECT_EQ(chart.categories.size(), 12u);
    ASSERT_FALSE(chart.series.empty());
    for (const host::report::ChartSeries& series : chart.series) {
      SCOPED_TRACE(series.label);
      ASSERT_EQ(series.values.size(), 12u);
      // The points are the line's printed period amounts; its total prints
      // in column M and is no point.
      const host::report::Line* line = nullptr;
      for (const host::report::Line& l : s.body)
        if (l.charted && !l.cells.empty() && l.cells[0].text == series.label) line = &l;
      ASSERT_NE(line, nullptr);
      std::map<int, double> cells;
      for (const host::report::Cell& c : line->cells)
        if (c.numeric) cells[c.column] = std::strtod(c.value.c_str(), nullptr);
      ASSERT_EQ(cells.size(), 13u);
      for (int c = 1; c <= 12; ++c) EXPECT_EQ(series.values[static_cast<size_t>(c - 1)], cells[c]);
      double sum = 0;
      for (double v : series.values) sum += v;
      if (sum != 0) {
        EXPECT_NEAR(cells[13], sum, 12.0) << "column M is the periods' total";
      }
    }
  }
}

// --- the chart in every format -------------------------------------------------------

// The chart of ISP12G's XLSX as openpyxl reads it: one line per chart
// ("chart KIND"), its value axis ("axis MIN MAX STEP"), and per series the
// text of the cell naming it and the values of the cells it plots
// ("series NAME|V1|V2..."), with its categories' cell texts ("categories
// T1|T2...").
constexpr char kXlsxChart[] = R"(
import re, sys, openpyxl
from openpyxl.utils.cell import range_boundaries
wb = openpyxl.load_workbook(sys.argv[1])
def cells(formula):
    out = []
    for part in formula.strip('()').split(','):
        m = re.match(r"^'?(.*?)'?!(.*)$", part)
        ws = wb[m.group(1).replace("''", "'")]
        c0, r0, c1, r1 = range_boundaries(m.group(2).replace('$', ''))
        for r in range(r0, r1 + 1):
            for c in range(c0, c1 + 1):
                out.append(ws.cell(row=r, column=c).value)
    return out
def text(v):
    return '' if v is None else str(v).strip()
for ws in wb.worksheets:
    for ch in ws._charts:
        print('chart', ch.tagname)
        y = ch.y_axis
        print('axis', y.scaling.min, y.scaling.max, y.majorUnit)
        for s in ch.series:
            if s.cat is not None:
                ref = s.cat.strRef or s.cat.numRef
                print('categories ' + '|'.join(text(v) for v in cells(ref.f)))
            name = text(cells(s.tx.strRef.f)[0]) if s.tx is not None and s.tx.strRef is not None else ''
            print('series ' + '|'.join([name] + [repr(v) for v in cells(s.val.numRef.f)]))
)";

// The pictures of an RTF: per \pict group its \picw, \pich, \picwgoal and
// \pichgoal, then the PNG its hex holds, decoded (each chunk's CRC, IHDR
// first, IEND last, the pixels inflated and unfiltered): "picture KIND
// PICW PICH WGOAL HGOAL PNGW PNGH ROWS BARS" with ROWS the share of pixel
// rows that are not all white and BARS the pixels of the first series'
// blue; "bad WHY" for a picture that is no sound PNG.
constexpr char kRtfPictures[] = R"(
import re, struct, sys, zlib
rtf = open(sys.argv[1], encoding='latin-1').read()
def decode(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return 'signature'
    at, chunks = 8, []
    while at < len(data):
        n, = struct.unpack('>I', data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if zlib.crc32(tag + body) != struct.unpack('>I', data[at + 8 + n:at + 12 + n])[0]:
            return 'crc'
        chunks.append((tag, body))
        at += 12 + n
    if chunks[0][0] != b'IHDR' or chunks[-1][0] != b'IEND':
        return 'chunks'
    w, h, depth, colour = struct.unpack('>IIBB', chunks[0][1][:10])
    if depth != 8 or colour not in (2, 6):
        return 'colour type %d/%d' % (depth, colour)
    bpp = 3 if colour == 2 else 4
    raw = zlib.decompress(b''.join(b for t, b in chunks if t == b'IDAT'))
    stride = w * bpp
    if len(raw) != h * (stride + 1):
        return 'size'
    prev, rows, bars = bytearray(stride), 0, 0
    for r in range(h):
        f = raw[r * (stride + 1)]
        line = bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
        if f == 1:
            for i in range(bpp, stride): line[i] = (line[i] + line[i - bpp]) & 255
        elif f == 2:
            line = bytearray((a + b) & 255 for a, b in zip(line, prev))
        elif f == 3:
            for i in range(stride):
                left = line[i - bpp] if i >= bpp else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - bpp] if i >= bpp else 0
                b, c = prev[i], prev[i - bpp] if i >= bpp else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        elif f != 0:
            return 'filter'
        rgb = bytes(line[i + k] for i in range(0, stride, bpp) for k in range(3))
        rows += rgb.count(255) != len(rgb)
        bars += sum(1 for i in range(0, len(rgb), 3) if rgb[i + 2] - rgb[i] > 80 and rgb[i + 2] - rgb[i + 1] > 40)
        prev = line
    return (w, h, rows / h, bars)
for m in re.finditer(r'\{\\pict((?:\\[a-z]+-?\d*)+)\s*([0-9a-fA-F\s]*)\}', rtf):
    words = dict((w.group(1), w.group(2)) for w in re.finditer(r'\\([a-z]+)(-?\d*)', m.group(1)))
    got = decode(bytes.fromhex(re.sub(r'\s', '', m.group(2))))
    if isinstance(got, str):
        print('bad', got)
        continue
    print('picture', 'png' if 'pngblip' in words else 'other', words.get('picw'),
          words.get('pich'), words.get('picwgoal'), words.get('pichgoal'), got[0], got[1],
          '%.3f' % got[2], got[3])
)";

// Both graph specifications exported as XLS, laid out and data only, hold
// their chart as a picture: one PNG in the workbook's drawing group, the
// very PNG their RTF prints, and one picture shape on the sheet.
TEST_F(SampleStatements, XlsOfTheGraphSpecificationsHoldsTheRtfsChartPicture) {
  for (const char* id : {"ISP12G", "ISTTPG"}) {
    SCOPED_TRACE(id);
    const std::string run = Generate(id, {});
    ASSERT_FALSE(run.empty()) << said_;
    const auto spec =
        Query(data_ + "/SAMINC.db", std::string("SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = '") +
                                        id + "' AND SWRPTFILE = 1");
    ASSERT_EQ(spec.size(), 1u);
    const std::string layout = "QXLTRL01[" + Trim(spec[0][0]) + "]";
    const auto print = [&](const std::string& format, const std::string& file) {
      return Admin({"print", "SAMINC", run, "--layout", layout, "--format", format, "--out", file});
    };
    const std::string rtf = dir_ + "/graph.rtf";
    ASSERT_EQ(print("rtf", rtf), 0) << said_;
    std::ostringstream text;
    text << std::ifstream(rtf, std::ios::binary).rdbuf();
    const std::string picture = klvtest::RtfPicturePng(text.str());
    ASSERT_FALSE(picture.empty()) << "the RTF's picture";
    for (const char* format : {"xls", "xls-data"}) {
      SCOPED_TRACE(format);
      const std::string xls = dir_ + "/graph.xls";
      ASSERT_EQ(print(format, xls), 0) << said_;
      const klvtest::XlsFacts f = klvtest::ReadXlsRecords(xls);
      ASSERT_TRUE(f.Of("bad").empty()) << f.Of("bad")[0];
      EXPECT_EQ(f.Of("group"), std::vector<std::string>{"1 2 1"});
      ASSERT_EQ(f.Of("picture").size(), 1u);
      EXPECT_EQ(f.Of("picture")[0].substr(0, 4), "0 1 ") << "sheet 0 shows picture 1";
      EXPECT_TRUE(f.png == picture) << "the XLS's PNG is the RTF's";
    }
  }
}

// The income statement of twelve periods with its graph, generated, and
// the chart its document plots (through the layout the specification names).
class GraphStatement : public SampleStatements {
 protected:
  void SetUp() override {
    SampleStatements::SetUp();
    if (HasFatalFailure()) return;
    run_ = Generate("ISP12G", {});
    ASSERT_FALSE(run_.empty()) << said_;
    const auto spec =
        Query(data_ + "/SAMINC.db",
              "SELECT RPTFILE FROM QXREPT WHERE REPTDEFID = 'ISP12G' AND SWRPTFILE = 1");
    ASSERT_EQ(spec.size(), 1u);
    layoutName_ = "QXLTRL01[" + Trim(spec[0][0]) + "]";
    host::HostSession session;
    ASSERT_EQ(session.initialise(data_, "QX", "QX9999", "67A"), 0);
    ASSERT_EQ(session.signOn("ADMIN", kPassword, "SAMINC"), 0);
    host::report::Layout layout;
    std::string why;
    ASSERT_EQ(host::report::loadLayout(layoutName_, data_, &layout, &why), 0) << why;
    ASSERT_EQ(layout.chart, host::report::ChartKind::kBars);
    host::report::PrintContext ctx;
    ctx.user = "ADMIN";
    ctx.parameters = {{"SEQNO", run_}, {"STATEMENT", "ISP12G"}};
    ASSERT_EQ(host::report::buildRunDocument(session, run_, layout, ctx, &doc_, &why), 0) << why;
    ASSERT_EQ(doc_.sections.size(), 1u);
    ASSERT_EQ(doc_.sections[0].chart.columns.size(), 12u);
    ASSERT_GE(doc_.sections[0].chart.series.size(), 2u);
  }

  // Prints the run in `format` into *file.
  void Print(const std::string& format, std::string* file) {
    *file = dir_ + "/isp12g." + format;
    ASSERT_EQ(Admin({"print", "SAMINC", run_, "--layout", layoutName_, "--format", format, "--out",
                     *file}),
              0)
        << said_;
  }

  std::string run_, layoutName_;
  Document doc_;
};

// In the XLSX the chart is a chart of the workbook: one column chart, a
// series per charted line over the cells that hold its plotted amounts,
// named by its description cell, on the chart's round value axis.
TEST_F(GraphStatement, XlsxHoldsANativeChartOverTheSheetsCells) {
  const host::report::Chart& chart = doc_.sections[0].chart;
  std::string xlsx;
  ASSERT_NO_FATAL_FAILURE(Print("xlsx", &xlsx));
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kXlsxChart, xlsx}, &said), 0) << said;
  std::vector<std::string> series, categories;
  std::string kind, axis;
  std::istringstream in(said);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("chart ", 0) == 0) {
      EXPECT_TRUE(kind.empty()) << "one chart";
      kind = line.substr(6);
    }
    if (line.rfind("axis ", 0) == 0) axis = line.substr(5);
    if (line.rfind("series ", 0) == 0) series.push_back(line.substr(7));
    if (line.rfind("categories ", 0) == 0) categories.push_back(line.substr(11));
  }
  EXPECT_EQ(kind, "barChart") << said;
  ASSERT_EQ(series.size(), chart.series.size()) << said;
  for (size_t i = 0; i < series.size(); ++i) {
    std::vector<std::string> parts;
    std::istringstream p(series[i]);
    for (std::string part; std::getline(p, part, '|');) parts.push_back(part);
    SCOPED_TRACE(series[i]);
    ASSERT_EQ(parts.size(), 13u) << "the name and twelve amounts";
    EXPECT_EQ(parts[0], chart.series[i].label);
    for (size_t k = 0; k < 12; ++k)
      EXPECT_EQ(std::strtod(parts[k + 1].c_str(), nullptr), chart.series[i].values[k])
          << "period " << k + 1;
  }
  // The categories are the cells of a heading row over the plotted
  // columns: each the first heading line of its column's heading words.
  ASSERT_EQ(categories.size(), series.size());
  for (const std::string& line : categories) {
    std::vector<std::string> cells;
    std::istringstream p(line);
    for (std::string cell; std::getline(p, cell, '|');) cells.push_back(cell);
    ASSERT_EQ(cells.size(), chart.categories.size()) << line;
    for (size_t k = 0; k < cells.size(); ++k) {
      EXPECT_FALSE(cells[k].empty()) << line;
      EXPECT_EQ(chart.categories[k].rfind(cells[k], 0), 0u) << cells[k] << " of " << line;
    }
  }
  // The value axis takes the chart's round steps.
  const host::report::AxisScale scale = host::report::chartAxis(chart);
  std::istringstream a(axis);
  double lo = 0, hi = 0, step = 0;
  ASSERT_TRUE(a >> lo >> hi >> step) << axis;
  EXPECT_DOUBLE_EQ(lo, scale.lo);
  EXPECT_DOUBLE_EQ(hi, scale.hi);
  EXPECT_DOUBLE_EQ(step, scale.step);
}

// In the RTF the chart page prints the chart as a PNG picture as wide as
// the printable page, of the size it says, with the chart drawn on it.
TEST_F(GraphStatement, RtfPrintsThePictureOfTheChart) {
  std::string rtf, said;
  ASSERT_NO_FATAL_FAILURE(Print("rtf", &rtf));
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kRtfPictures, rtf}, &said), 0) << said;
  std::istringstream pictures(said);
  std::string word, pictureKind;
  int picw = 0, pich = 0, wgoal = 0, hgoal = 0, pngw = 0, pngh = 0, bars = 0;
  double coloured = 0;
  ASSERT_TRUE(pictures >> word >> pictureKind >> picw >> pich >> wgoal >> hgoal >> pngw >> pngh >>
              coloured >> bars)
      << said;
  EXPECT_EQ(word, "picture");
  EXPECT_EQ(pictureKind, "png");
  EXPECT_FALSE(pictures >> word) << "one picture: " << said;
  EXPECT_EQ(picw, pngw);
  EXPECT_EQ(pich, pngh);
  EXPECT_NEAR(wgoal, doc_.printableWidth(), 20);
  EXPECT_GT(hgoal, 20 * 200) << "most of a landscape page";
  EXPECT_GE(pngw, wgoal / 20) << "at least a pixel a point";
  EXPECT_GT(coloured, 0.3) << "the bars, the grid and the texts cross most rows";
  EXPECT_GT(bars, 1000) << "the first series' bars";
}

}  // namespace
