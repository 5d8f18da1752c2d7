// The report engine over fixture runs written through the output views:
// one statement run printed to PDF, RTF, XLS (as laid out and data only)
// and XLSX, each read back with an independent reader; a long run over
// several pages with a page number reset; the chart layouts; the
// destinations (file, folder printer, the user's output folder) and the
// refusals. Expected amounts are computed here from the fixture's stored
// amounts with the printing rules, never taken from the engine.
//
// Map: running the readers; the statement fixture and its expected
// printed values; PDF checks; spreadsheet checks; the long run; charts;
// destinations and refusals; LibreOffice (optimised build only).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "host/report.h"
#include "host/report/writers.h"
#include "report_fixture.h"
#include "xls_records.h"

extern char** environ;

namespace klvtest {
namespace {

namespace fs = std::filesystem;

// --- running the readers ---------------------------------------------------------

// A scratch folder of the test's own (mkdtemp under TMPDIR), outside the
// installation, removed with everything in it.
class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "klv-print-XXXXXX").string();
    if (::mkdtemp(t.data()) != nullptr) path = t;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  std::string path;
};

// Reads `fd` to its end.
std::string ReadAll(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n = 0;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  return text;
}

// Runs `argv` (no shell) in a child process whose files may grow to
// `fileLimit` bytes (0: no limit), with SIGXFSZ ignored so that a write
// past the limit fails with EFBIG instead of ending the process. Answers
// the exit status (-1 when it did not exit); *out and *err receive what it
// wrote on standard output and standard error.
int RunLimited(const std::vector<std::string>& argv, rlim_t fileLimit, std::string* out,
               std::string* err) {
  int o[2], e[2];
  if (::pipe(o) != 0) return -1;
  if (::pipe(e) != 0) return -1;
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (fileLimit != 0) {
      const struct rlimit limit = {fileLimit, fileLimit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    ::signal(SIGXFSZ, SIG_IGN);
    ::dup2(o[1], 1);
    ::dup2(e[1], 2);
    ::close(o[0]), ::close(o[1]), ::close(e[0]), ::close(e[1]);
    const int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::close(o[1]);
  ::close(e[1]);
  *out = ReadAll(o[0]);
  *err = ReadAll(e[0]);
  ::close(o[0]);
  ::close(e[0]);
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The names in `folder`, sorted.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

std::string Content(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Word {
  int page;
  double xMin, yMin, xMax, yMax;
  std::string text;
};

// The words of a PDF with their boxes (pdftotext -bbox), page by page.
std::vector<Word> PdfWords(const std::string& pdf, int* pages) {
  std::string html;
  EXPECT_EQ(RunProgram({"pdftotext", "-bbox", pdf, "-"}, &html), 0);
  std::vector<Word> words;
  int page = 0;
  size_t pos = 0;
  for (;;) {
    const size_t p = html.find("<page ", pos), w = html.find("<word ", pos);
    if (p == std::string::npos && w == std::string::npos) break;
    if (p < w) {
      ++page;
      pos = p + 6;
      continue;
    }
    const size_t gt = html.find('>', w), close = html.find("</word>", gt);
    if (gt == std::string::npos || close == std::string::npos) break;
    const std::string tag = html.substr(w, gt - w);
    const auto attr = [&](const std::string& name) {
      const size_t a = tag.find(name + "=\"");
      return a == std::string::npos ? 0.0 : std::stod(tag.substr(a + name.size() + 2));
    };
    std::string t = html.substr(gt + 1, close - gt - 1);
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"&amp;", "&"},
                                   {"&lt;", "<"},
                                   {"&gt;", ">"},
                                   {"&quot;", "\""}}) {
      for (size_t at = t.find(from); at != std::string::npos; at = t.find(from, at + 1))
        t.replace(at, from.size(), to);
    }
    words.push_back(Word{page, attr("xMin"), attr("yMin"), attr("xMax"), attr("yMax"), t});
    pos = close + 7;
  }
  if (pages != nullptr) *pages = page;
  return words;
}

// The text of page `page` (1-based), words joined by blanks.
std::string PageText(const std::vector<Word>& words, int page) {
  std::string s;
  for (const Word& w : words)
    if (w.page == page) s += w.text + " ";
  return s;
}

// A printed amount read back as a number: "(1,234)" -> -1234, "12-" ->
// -12, "1.20%" -> 1.2.
double ParseAmount(std::string t, bool* ok) {
  bool negative = false;
  if (!t.empty() && t.front() == '(' && t.back() == ')') {
    negative = true;
    t = t.substr(1, t.size() - 2);
  }
  if (!t.empty() && t.back() == '-') {
    negative = true;
    t.pop_back();
  }
  std::string digits;
  for (char c : t)
    if (c != ',' && c != '%') digits += c;
  char* end = nullptr;
  const double v = std::strtod(digits.c_str(), &end);
  *ok = !digits.empty() && end != nullptr && *end == '\0';
  return negative ? -v : v;
}

// --- the statement fixture -------------------------------------------------------

// The printed value of a stored amount (thousandths): divided by 10^scale,
// rounded half away from zero to `decimals`, as a number.
double Printed(int64_t thousandths, int scale, int decimals) {
  __int128 divisor = 1;
  for (int i = 0; i < 3 + scale - decimals; ++i) divisor *= 10;
  __int128 q = thousandths / divisor;
  const __int128 r = thousandths % divisor;
  if (2 * (r < 0 ? -r : r) >= divisor) q += thousandths < 0 ? -1 : 1;
  return static_cast<double>(q) / std::pow(10.0, decimals);
}

struct StatementLine {
  int rowseq;
  int rectype;
  const char* account;
  const char* groupBy;
  const char* desc;  // its first word is unique within the statement
  int64_t a, b, c;   // thousandths; c is a percentage
  int negative;
  bool reverse, blankZero;
  int lineTop, lineBottom;
};

// Amount columns A and B are currency (rounded to whole thousands by
// ROUNDING 3), C a percentage with two decimals.
const StatementLine kStatement[] = {
    {2, 0, "4000", "4000", "Domestic sales in Zürich", 1234567890, 1200000000, 85250, 3, false,
     false, 0, 0},
    {3, 0, "4100", "EXPORT", "Export sales", 300000000, 280000000, 9000, 0, false, false, 0, 0},
    {3, 0, "4110", "EXPORT", "Export sales", 150499500, 140000000, 5750, 0, false, false, 0, 0},
    {4, 0, "4200", "4200", "Returns", -2500499, -1500, -400, 1, false, false, 0, 0},
    {5, 0, "4300", "4300", "Discounts", -98765432, -12345678, -1200, 2, false, false, 0, 0},
    {6, 0, "4400", "4400", "Allowances", -1234567890, 0, 0, 3, false, true, 0, 0},
    {7, 0, "4500", "4500", "Rebates", 5600000, -4400000, 300, 0, true, false, 0, 0},
    {8, 1, "", "TOTREV", "Total revenue", 354833569, 1606498500, 100000, 0, false, false, 1, 4},
};
// The group EXPORT prints once, with these totals (QX0405).
constexpr int64_t kExportTotal[] = {450499500, 420000000, 14750};

struct Expected {
  std::string desc;
  bool blank[3];
  double value[3];
};

// What the statement prints, line by line, computed from the rows above.
std::vector<Expected> ExpectedStatement() {
  std::vector<Expected> out;
  std::set<std::string> groups;
  for (const StatementLine& l : kStatement) {
    int64_t v[3] = {l.a, l.b, l.c};
    if (std::string(l.groupBy) == "EXPORT") {
      if (!groups.insert(l.groupBy).second) continue;
      for (int i = 0; i < 3; ++i) v[i] = kExportTotal[i];
    }
    Expected e;
    e.desc = l.desc;
    for (int i = 0; i < 3; ++i) {
      const int64_t signedV = l.reverse ? -v[i] : v[i];
      e.value[i] = i < 2 ? Printed(signedV, 3, 0) : Printed(signedV, 0, 2);
      e.blank[i] = l.blankZero && e.value[i] == 0;
    }
    out.push_back(e);
  }
  return out;
}

// Column positions of the statement (twips from the left margin).
constexpr int32_t kDescWidth = 4320, kColX[] = {4320, 6100, 7880}, kColW = 1780;

class ReportEngine : public ReportInstallation {
 protected:
  void WriteHead(const std::string& run, int32_t sect, Fields extra) {
    Fields h = {{"SEQNO", run},
                {"SECTNO", std::to_string(sect)},
                {"SWMARGINS", "0"},
                {"TEXT1", "Sample Inc."},
                {"TEXT2", "Income Statement"},
                {"TEXT3", "For the Year to December 31, 2025"},
                {"ROUNDING", "3"},
                {"SWRPTOPTNS", "1"},
                {"SWAUDTINFO", "1"},
                {"SWPAGENOS", "1"},
                {"PAGEWIDTH", "9660"},
                {"XPOSDESC", "0"},
                {"WDTHDESC", std::to_string(kDescWidth)},
                {"FNTNAME1", "Segoe UI"},
                {"FNTSIZE1", "14"},
                {"FNTSTYL1", "1"},
                {"FNTSIZE2", "11"},
                {"FNTSIZE3", "9"},
                {"LINEBOT3", "1"}};
    for (int n = 1; n <= 10; ++n) {
      const std::string k = std::to_string(n);
      h["PRNTPGFR" + k] = "1";
      h["PRNTPGTO" + k] = "9999";
      if (n >= 4) h["SUPBLNK" + k] = "1";
      if (n <= 3) h["HZALIGN" + k] = "2";
    }
    for (int n = 1; n <= 5; ++n) {
      h["PRNTCPFR" + std::to_string(n)] = "1";
      h["PRNTCPTO" + std::to_string(n)] = "9999";
    }
    for (const auto& [k, v] : extra) h[k] = v;
    Insert("QX0401", h);
  }

  void WriteTwelvePeriods(const std::string& run, int64_t paperWidth);

  void WriteStatement(const std::string& run) {
    Fields cols;
    for (int i = 0; i < 3; ++i) {
      cols["XPOS" + Letters(i + 1)] = std::to_string(kColX[i]);
      cols["WDTH" + Letters(i + 1)] = std::to_string(kColW);
    }
    WriteHead(run, 1, cols);
    // Heading line 1 spans A and B; line 2 names each column.
    Insert("QX0411", {{"SEQNO", run},
                      {"SECTNO", "1"},
                      {"COLA", "Fiscal 2025"},
                      {"WDTHA", std::to_string(2 * kColW)},
                      {"WDTHB", std::to_string(kColW)},
                      {"WDTHC", std::to_string(kColW)},
                      {"FNTSTYL", "1"}});
    Insert("QX0412", {{"SEQNO", run},
                      {"SECTNO", "1"},
                      {"COLA", "Actual"},
                      {"COLB", "Budget"},
                      {"COLC", "Percent"},
                      {"WDTHA", std::to_string(kColW)},
                      {"WDTHB", std::to_string(kColW)},
                      {"WDTHC", std::to_string(kColW)},
                      {"LINEBOT", "1"}});
    Insert("QX0413", {{"SEQNO", run}, {"SECTNO", "1"}, {"SUPRESS", "1"}, {"COLA", "hidden"}});
    Insert("QX0400", {{"SEQNO", run},
                      {"SECTNO", "1"},
                      {"ROWSEQ", "1"},
                      {"ORGID", kCompany},
                      {"RECTYPE", "2"},
                      {"TITLELFT", "Revenue"},
                      {"TXTFNTSTYL", "1"}});
    for (const StatementLine& l : kStatement) {
      Fields f = {{"SEQNO", run},
                  {"SECTNO", "1"},
                  {"ROWSEQ", std::to_string(l.rowseq)},
                  {"SORTBY", l.account},
                  {"ORGID", kCompany},
                  {"ACCTID", l.account},
                  {"GROUPBY", l.groupBy},
                  {"RECTYPE", std::to_string(l.rectype)},
                  {"GROUPDESC", l.desc},
                  {"ACCTDESC", l.desc},
                  {"INDENTCHRS", l.rectype == 0 ? "2" : "0"},
                  {"COLA", std::to_string(l.a / 1000.0)},
                  {"COLTYPEA", "0"},
                  {"COLDECA", "2"},
                  {"COLTYPEB", "0"},
                  {"COLDECB", "2"},
                  {"COLTYPEC", "1"},
                  {"PERDECIMAL", "2"}};
      const auto amount = [](int64_t v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%s%lld.%03lld", v < 0 ? "-" : "",
                      static_cast<long long>(std::llabs(v) / 1000),
                      static_cast<long long>(std::llabs(v) % 1000));
        return std::string(buf);
      };
      f["COLA"] = amount(l.a);
      f["COLB"] = amount(l.b);
      f["COLC"] = amount(l.c);
      for (const char* g : {"CUR", "PER"}) {
        const std::string p = g;
        f[p + "NEGATIV"] = std::to_string(l.negative);
        f[p + "REVSIGN"] = l.reverse ? "1" : "0";
        f[p + "SUPIFZO"] = l.blankZero ? "1" : "0";
        f[p + "LINETOP"] = std::to_string(l.lineTop);
        f[p + "LINEBOT"] = std::to_string(l.lineBottom);
      }
      if (l.rectype == 1) f["TXTFNTSTYL"] = "1";
      Insert("QX0400", f);
    }
    Insert("QX0405", {{"SEQNO", run},
                      {"GROUPBY", "EXPORT"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", "3"},
                      {"GRPTTLA", "450499.500"},
                      {"GRPTTLB", "420000.000"},
                      {"GRPTTLC", "14.750"}});
  }

  // Prints run `run` through `layout` into `path` in `format`; answers the
  // status.
  host::Status Print(const std::string& run, const std::string& layout, int format,
                     const std::string& path) {
    host::Report r(*session_, layout, "", "KLV test report");
    r.setParameter("SEQNO", run);
    r.setParameter("STATEMENT", "ISCYPY");
    r.setParameter("FISCYR", "2025");
    r.setParameter("FISCPER", "12");
    EXPECT_EQ(r.setDestination(2), 0);
    EXPECT_EQ(r.setFormat(format), 0);
    r.setFileName(path);
    return r.print();
  }

  // The words of the statement's amount line whose description starts with
  // `first`, by column: the words right of the description column on the
  // same baseline.
  static std::vector<const Word*> AmountsOf(const std::vector<Word>& words,
                                            const std::string& first) {
    const Word* desc = nullptr;
    for (const Word& w : words)
      if (w.text == first && desc == nullptr) desc = &w;
    std::vector<const Word*> out;
    if (desc == nullptr) return out;
    const double left = (1080.0 + kDescWidth) / 20.0;
    for (const Word& w : words)
      if (w.page == desc->page && std::fabs(w.yMax - desc->yMax) < 1.0 && w.xMin > left)
        out.push_back(&w);
    return out;
  }
};

// --- PDF ----------------------------------------------------------------------

TEST_F(ReportEngine, PdfPrintsEveryAmountAsTheRowsGiveItAlignedInItsColumn) {
  WriteStatement("41");
  const std::string pdf = out_ + "/statement.pdf";
  ASSERT_EQ(Print("41", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  EXPECT_EQ(pages, 1);
  const std::string text = PageText(words, 1);
  for (const char* s :
       {"Sample Inc.", "Income Statement", "Fiscal 2025", "Actual", "Budget", "Percent", "Revenue",
        "Page 1 of 1", "Printed by ADMIN", "Zürich", "Report options", "ISCYPY"})
    EXPECT_NE(text.find(s), std::string::npos) << s << "\n" << text;
  EXPECT_EQ(text.find("hidden"), std::string::npos) << "a suppressed heading line printed";
  // The grouped lines print once.
  size_t exports = 0;
  for (const Word& w : words) exports += w.text == "Export";
  EXPECT_EQ(exports, 1u);

  // Each column's amounts share one right edge, the column's own.
  std::map<int, std::vector<double>> rightEdges;
  for (const Expected& e : ExpectedStatement()) {
    SCOPED_TRACE(e.desc);
    const std::string first = e.desc.substr(0, e.desc.find(' '));
    const std::vector<const Word*> amounts = AmountsOf(words, first);
    size_t k = 0;
    for (int i = 0; i < 3; ++i) {
      if (e.blank[i]) continue;
      ASSERT_LT(k, amounts.size()) << "column " << i;
      const Word& w = *amounts[k++];
      bool ok = false;
      const double v = ParseAmount(w.text, &ok);
      EXPECT_TRUE(ok) << w.text;
      EXPECT_NEAR(v, e.value[i], 1e-9) << "column " << i << " printed " << w.text;
      EXPECT_TRUE(w.xMin > (1080.0 + kColX[i]) / 20.0 &&
                  w.xMax <= (1080.0 + kColX[i] + kColW) / 20.0)
          << "column " << i << " printed outside its column: " << w.text;
      rightEdges[i].push_back(w.xMax);
    }
    EXPECT_EQ(k, amounts.size()) << "more amounts than columns";
  }
  for (const auto& [column, edges] : rightEdges) {
    ASSERT_FALSE(edges.empty());
    for (double x : edges) EXPECT_NEAR(x, edges.front(), 0.5) << "column " << column;
  }
  // The sign styles as their list texts show them.
  for (const char* s : {"1,235", "(3)", "(0.40%)", "99-", "1.20%-", "-1,235", "-6"})
    EXPECT_NE(text.find(std::string(" ") + s + " "), std::string::npos) << s;

  // Every font is embedded; the heading's "Segoe UI" is not installed and
  // falls back to the layout's font.
  std::string fonts;
  ASSERT_EQ(RunProgram({"pdffonts", pdf}, &fonts), 0);
  std::istringstream lines(fonts);
  std::string line;
  int rows = 0;
  while (std::getline(lines, line)) {
    if (line.rfind("name", 0) == 0 || line.rfind("----", 0) == 0 || line.empty()) continue;
    ++rows;
    EXPECT_NE(line.find(" yes yes "), std::string::npos) << "not embedded: " << line;
    EXPECT_NE(line.find("DejaVu"), std::string::npos) << line;
  }
  EXPECT_GE(rows, 2);
}

// The first page rendered at low resolution against the reference image
// (tests/report/statement_page1.pgm, looked at when it was made): the share
// of pixels that differ by more than a quarter of the grey range stays
// under one percent.
TEST_F(ReportEngine, FirstPageLooksAsTheReference) {
  WriteStatement("41");
  const std::string pdf = out_ + "/look.pdf";
  ASSERT_EQ(Print("41", "QXLTRP01", 1, pdf), 0) << Errors();
  const std::string base = out_ + "/look";
  ASSERT_EQ(
      RunProgram({"pdftoppm", "-r", "36", "-gray", "-f", "1", "-l", "1", "-singlefile", pdf, base},
                 nullptr),
      0);
  auto read = [](const std::string& file, int* w, int* h, std::vector<unsigned char>* px) {
    std::ifstream in(file, std::ios::binary);
    std::string magic;
    int max = 0;
    in >> magic >> *w >> *h >> max;
    in.get();
    px->resize(static_cast<size_t>(*w) * static_cast<size_t>(*h));
    in.read(reinterpret_cast<char*>(px->data()), static_cast<std::streamsize>(px->size()));
    return magic == "P5" && static_cast<bool>(in);
  };
  int w = 0, h = 0, rw = 0, rh = 0;
  std::vector<unsigned char> got, ref;
  ASSERT_TRUE(read(base + ".pgm", &w, &h, &got));
  const std::string reference = std::string(KLV_SOURCE_DIR) + "/tests/report/statement_page1.pgm";
  // KLV_REPORT_NEW_REFERENCE=FOLDER makes the page the new reference and
  // leaves the PDF in FOLDER to be looked at.
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr) {
    fs::copy_file(base + ".pgm", reference, fs::copy_options::overwrite_existing);
    fs::copy_file(pdf, fs::path(look) / "statement.pdf", fs::copy_options::overwrite_existing);
  }
  ASSERT_TRUE(read(reference, &rw, &rh, &ref)) << reference;
  ASSERT_EQ(w, rw);
  ASSERT_EQ(h, rh);
  size_t differ = 0, ink = 0;
  for (size_t i = 0; i < got.size(); ++i) {
    differ += std::abs(got[i] - ref[i]) > 64;
    ink += got[i] < 128;
  }
  EXPECT_LT(static_cast<double>(differ) / static_cast<double>(got.size()), 0.01);
  EXPECT_GT(ink, 200u) << "the page is nearly empty";
}

// The spanned heading stands centred over the columns it spans, the
// column headings under it against their columns' right edges, on the
// page and, merged over the same columns, in the spreadsheets.
TEST_F(ReportEngine, SpannedHeadingIsCentredOverItsSpan) {
  WriteStatement("41");
  const std::string pdf = out_ + "/span.pdf", xlsx = out_ + "/span.xlsx", xls = out_ + "/span.xls";
  ASSERT_EQ(Print("41", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  const Word *fiscal = nullptr, *year = nullptr, *actual = nullptr, *budget = nullptr;
  for (const Word& w : words) {
    // The first of each: the options block below names "Fiscal" too.
    if (w.text == "Fiscal" && fiscal == nullptr) fiscal = &w;
    if (w.text == "Actual" && actual == nullptr) actual = &w;
    if (w.text == "Budget" && budget == nullptr) budget = &w;
  }
  ASSERT_TRUE(fiscal != nullptr && actual != nullptr && budget != nullptr);
  for (const Word& w : words)
    if (w.text == "2025" && std::fabs(w.yMax - fiscal->yMax) < 1.0) year = &w;
  ASSERT_NE(year, nullptr);
  const double spanLeft = (1080.0 + kColX[0]) / 20.0,
               spanRight = (1080.0 + kColX[1] + kColW) / 20.0;
  EXPECT_NEAR((fiscal->xMin + year->xMax) / 2, (spanLeft + spanRight) / 2, 1.0);
  EXPECT_LT(fiscal->yMax, actual->yMin) << "the spanned heading stands over the column headings";
  // Column headings end where the column's amounts end: the cell's right
  // edge less its padding.
  EXPECT_NEAR(actual->xMax, (1080.0 + kColX[0] + kColW) / 20.0 - 2.0, 0.5);
  EXPECT_NEAR(budget->xMax, (1080.0 + kColX[1] + kColW) / 20.0 - 2.0, 0.5);

  ASSERT_EQ(Print("41", "QXLTRP01", 5, xlsx), 0) << Errors();
  ASSERT_EQ(Print("41", "QXLTRP01", 3, xls), 0) << Errors();
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr) {
    ASSERT_EQ(Print("41", "QXLTRP01", 2, std::string(look) + "/statement.rtf"), 0) << Errors();
  }
  const char* kMerged = R"(
import sys
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    for r in ws.merged_cells.ranges:
        v = ws.cell(r.min_row, r.min_col).value
        if v: print('%s\t%d\t%d\t%d' % (v, r.min_row - 1, r.min_col - 1, r.max_col - 1))
else:
    import xlrd
    ws = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
    for (r0, r1, c0, c1) in ws.merged_cells:
        v = ws.cell_value(r0, c0)
        if v: print('%s\t%d\t%d\t%d' % (v, r0, c0, c1 - 1))
)";
  for (const std::string& file : {xlsx, xls}) {
    SCOPED_TRACE(file);
    std::string merged;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kMerged, file}, &merged), 0);
    // Columns 1 and 2 of the sheet are the amount columns A and B.
    const size_t at = merged.find("Fiscal 2025\t");
    ASSERT_NE(at, std::string::npos) << merged;
    int row = 0, first = 0, last = 0;
    ASSERT_EQ(std::sscanf(merged.c_str() + at + 12, "%d\t%d\t%d", &row, &first, &last), 3);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(last, 2);
  }
}

// --- spreadsheets -----------------------------------------------------------------

// The cells of a workbook as "sheet<TAB>row<TAB>col<TAB>kind<TAB>value"
// lines, kind n for a numeric cell and s for text, read with openpyxl
// (xlsx) or xlrd (xls) under Debian's python3.
std::vector<std::vector<std::string>> Cells(const std::string& file, bool xlsx) {
  const char* kXlsx = R"(
import sys, openpyxl
wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is None: continue
            kind = 'n' if c.data_type == 'n' else 's'
            print('%s\t%d\t%d\t%s\t%s' % (ws.title, c.row - 1, c.column - 1, kind, repr(c.value) if kind == 'n' else c.value))
)";
  const char* kXls = R"(
import sys, xlrd
wb = xlrd.open_workbook(sys.argv[1])
for ws in wb.sheets():
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            cell = ws.cell(r, c)
            if cell.ctype in (0, 6): continue
            kind = 'n' if cell.ctype == 2 else 's'
            print('%s\t%d\t%d\t%s\t%s' % (ws.name, r, c, kind, repr(cell.value) if kind == 'n' else cell.value))
)";
  std::string out;
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", xlsx ? kXlsx : kXls, file}, &out), 0) << file;
  std::vector<std::vector<std::string>> cells;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream parts(line);
    std::string p;
    while (std::getline(parts, p, '\t')) f.push_back(p);
    if (f.size() == 5) cells.push_back(f);
  }
  return cells;
}

// Each expected line's row holds its amounts as numeric cells in the
// columns after the description; `percentScale` the factor of the
// percentage column's numbers (0.01 where they are fractions).
void ExpectSameNumbers(const std::vector<std::vector<std::string>>& cells, const std::string& what,
                       double percentScale = 1) {
  for (const Expected& e : ExpectedStatement()) {
    SCOPED_TRACE(what + ": " + e.desc);
    std::string row;
    for (const auto& c : cells)
      if (c[2] == "0" && c[4] == e.desc) row = c[1];
    ASSERT_FALSE(row.empty()) << "no row for the line";
    for (int i = 0; i < 3; ++i) {
      const auto it = std::find_if(cells.begin(), cells.end(), [&](const auto& c) {
        return c[1] == row && c[2] == std::to_string(i + 1);
      });
      ASSERT_NE(it, cells.end()) << "column " << i;
      EXPECT_EQ((*it)[3], "n") << "column " << i << " is no number: " << (*it)[4];
      EXPECT_NEAR(std::stod((*it)[4]), e.value[i] * (i == 2 ? percentScale : 1), 1e-12)
          << "column " << i;
    }
  }
}

TEST_F(ReportEngine, SpreadsheetsHoldThePrintedNumbersAsNumbers) {
  WriteStatement("41");
  const std::string xlsx = out_ + "/statement.xlsx", xls = out_ + "/statement.xls",
                    data = out_ + "/data.xls";
  ASSERT_EQ(Print("41", "QXLTRP01", 5, xlsx), 0) << Errors();
  ASSERT_EQ(Print("41", "QXLTRP01", 3, xls), 0) << Errors();
  ASSERT_EQ(Print("41", "QXLTRP01", 4, data), 0) << Errors();
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr) {
    for (const std::string& f : {xlsx, xls, data})
      fs::copy_file(f, fs::path(look) / fs::path(f).filename(),
                    fs::copy_options::overwrite_existing);
  }
  const auto x = Cells(xlsx, true);
  // The XLSX holds a percentage as its fraction (XlsxPercentagesAreFractions...).
  ExpectSameNumbers(x, "xlsx", 0.01);
  ExpectSameNumbers(Cells(xls, false), "xls");
  const auto d = Cells(data, false);
  ExpectSameNumbers(d, "xls data only");
  // As laid out: the page header and the headings come first; data only:
  // one heading row and no page header.
  bool title = false;
  for (const auto& c : x) title = title || (c[1] == "0" && c[4] == "Sample Inc.");
  EXPECT_TRUE(title);
  ASSERT_FALSE(d.empty());
  EXPECT_EQ(d.front()[4], "Description");
  for (const auto& c : d) EXPECT_NE(c[4], "Sample Inc.");
  bool heading = false;
  for (const auto& c : d) heading = heading || (c[1] == "0" && c[4] == "Fiscal 2025 Actual");
  EXPECT_TRUE(heading);
}

// The XLSX keeps a percentage as a spreadsheet does: the fraction under a
// percent number format (0.8525 shown as "85.25%"), never the number in
// hundredths behind a literal "%"; the currency amounts keep their
// formats without one. Read with openpyxl: per line, each amount cell's
// value and number format.
TEST_F(ReportEngine, XlsxPercentagesAreFractionsUnderAPercentFormat) {
  WriteStatement("41");
  const std::string xlsx = out_ + "/percent.xlsx";
  ASSERT_EQ(Print("41", "QXLTRP01", 5, xlsx), 0) << Errors();
  static const char kFormats[] = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    if not isinstance(row[0].value, str) or len(row) < 4: continue
    if not any(isinstance(c.value, (int, float)) for c in row[1:4]): continue
    print('\t'.join([row[0].value.strip()] + ['%r\t%s' % (c.value, c.number_format) for c in row[1:4]]))
)";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kFormats, xlsx}, &said), 0) << said;
  std::map<std::string, std::vector<std::string>> rows;
  std::istringstream in(said);
  std::string line;
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::istringstream parts(line);
    std::string p;
    while (std::getline(parts, p, '\t')) f.push_back(p);
    if (f.size() == 7) rows[f[0]] = f;
  }
  for (const Expected& e : ExpectedStatement()) {
    SCOPED_TRACE(e.desc);
    ASSERT_EQ(rows.count(e.desc), 1u) << said;
    const std::vector<std::string>& r = rows[e.desc];
    for (int i = 0; i < 3; ++i) {
      const std::string& value = r[1 + 2 * i];
      const std::string& format = r[2 + 2 * i];
      EXPECT_EQ(format.find("\"%\""), std::string::npos) << "a literal percent sign: " << format;
      if (i < 2) {
        EXPECT_EQ(format.find('%'), std::string::npos) << "column " << i << ": " << format;
        continue;
      }
      // The percentage: its fraction, under a format whose "%" scales it.
      EXPECT_NE(format.find("0%"), std::string::npos) << format;
      EXPECT_NEAR(std::stod(value), e.value[2] / 100, 1e-15) << value;
      // A blank zero still shows nothing: the zero section is empty.
      if (e.blank[2]) {
        EXPECT_EQ(format.back(), ';') << format;
      }
    }
  }
}

// A workbook's sheet is named after the report: its specification's ID
// for a report of one section, each section's name for a report of
// several.
TEST_F(ReportEngine, XlsxSheetsAreNamedAfterTheReport) {
  WriteStatement("41");
  const std::string one = out_ + "/one.xlsx", two = out_ + "/two.xlsx";
  ASSERT_EQ(Print("41", "QXLTRP01", 5, one), 0) << Errors();
  for (int32_t sect : {1, 2}) {
    WriteHead("56", sect, {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}});
    Insert("QX0400", {{"SEQNO", "56"},
                      {"SECTNO", std::to_string(sect)},
                      {"ROWSEQ", "1"},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", "Line"},
                      {"COLA", "1.000"}});
  }
  ASSERT_EQ(Print("56", "QXLTRP01", 5, two), 0) << Errors();
  static const char kNames[] = R"(
import sys, openpyxl
print('|'.join(openpyxl.load_workbook(sys.argv[1]).sheetnames))
)";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kNames, one}, &said), 0) << said;
  EXPECT_EQ(said, "ISCYPY\n");
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kNames, two}, &said), 0) << said;
  EXPECT_EQ(said, "Section 1|Section 2\n");
}

// A row of a page header line in a large font, or broken over several
// lines, is high enough for all its text: a spreadsheet sizes no row to a
// merged cell's text, so the row's height is set (read with openpyxl: per
// row of interest its text and height). A line of the report's own size
// keeps the default height.
TEST_F(ReportEngine, XlsxRowsAreHighEnoughForTheirTextsLines) {
  WriteHead("57", 1,
            {{"XPOSA", "4320"},
             {"WDTHA", "1780"},
             {"SWRPTOPTNS", "0"},
             {"FNTSIZE1", "16"},
             {"TEXT2", "Income Statement<br>Actual and Budget<br>In thousands"},
             {"TXTINTRP2", "1"},
             {"FNTSIZE2", "12"}});
  Insert("QX0411", {{"SEQNO", "57"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  Insert("QX0400", {{"SEQNO", "57"},
                    {"SECTNO", "1"},
                    {"ROWSEQ", "1"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Revenue"},
                    {"COLA", "1.000"}});
  const std::string xlsx = out_ + "/tall.xlsx";
  ASSERT_EQ(Print("57", "QXLTRP01", 5, xlsx), 0) << Errors();
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr)
    fs::copy_file(xlsx, fs::path(look) / "tall.xlsx", fs::copy_options::overwrite_existing);
  static const char kHeights[] = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows(max_col=1):
    v = row[0].value
    if isinstance(v, str) and v.strip():
        d = ws.row_dimensions[row[0].row]
        print('%r\t%s' % (v, d.height if d.customHeight else 'default'))
)";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kHeights, xlsx}, &said), 0) << said;
  std::map<std::string, std::string> height;
  std::istringstream in(said);
  std::string line;
  while (std::getline(in, line)) {
    const size_t tab = line.find('\t');
    if (tab != std::string::npos) height[line.substr(0, tab)] = line.substr(tab + 1);
  }
  // Each line of text takes at least its size and a fifth, and the
  // cell's margins two points more.
  const struct {
    const char* text;
    int lines;
    double size;
  } tall[] = {{"'Sample Inc.'", 1, 16},
              {"'Income Statement\\nActual and Budget\\nIn thousands'", 3, 12}};
  for (const auto& t : tall) {
    SCOPED_TRACE(t.text);
    ASSERT_EQ(height.count(t.text), 1u) << said;
    ASSERT_NE(height[t.text], "default") << said;
    EXPECT_GE(std::stod(height[t.text]), t.lines * t.size * 1.2 + 2) << said;
  }
  ASSERT_EQ(height.count("'Revenue'"), 1u) << said;
  EXPECT_EQ(height["'Revenue'"], "default");
}

// --- a long run -------------------------------------------------------------------

// 150 account lines: several pages, the page header and the column heading
// on every page, "Page n of N" counting each part of the run, restarting
// on the page after the line that asks for it, which ends its page.
TEST_F(ReportEngine, LongRunRepeatsHeadingsAndRestartsPageNumbers) {
  WriteHead("42", 1, {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}});
  Insert("QX0411", {{"SEQNO", "42"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  constexpr int kLines = 150, kReset = 101;
  for (int i = 1; i <= kLines; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%04d", i);
    Insert("QX0400", {{"SEQNO", "42"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", std::to_string(i)},
                      {"ORGID", kCompany},
                      {"ACCTID", id},
                      {"GROUPBY", id},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", std::string("Account") + id},
                      {"COLTYPEA", "0"},
                      {"COLA", std::to_string(i * 1000) + ".000"},
                      {"RESETPGNO", i == kReset ? "1" : "0"}});
  }
  const std::string pdf = out_ + "/long.pdf";
  ASSERT_EQ(Print("42", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  ASSERT_GE(pages, 3);
  // The page each line printed on, and the page numbers as printed.
  std::map<int, int> pageOf;
  for (const Word& w : words)
    if (w.text.rfind("Account", 0) == 0) pageOf[std::atoi(w.text.c_str() + 7)] = w.page;
  ASSERT_EQ(pageOf.size(), static_cast<size_t>(kLines));
  EXPECT_GT(pageOf[kReset + 1], pageOf[kReset]) << "the reset line ends a page";
  const int firstPart = pageOf[kReset], secondPart = pages - firstPart;
  for (int p = 1; p <= pages; ++p) {
    SCOPED_TRACE(p);
    const std::string text = PageText(words, p);
    EXPECT_NE(text.find("Income Statement"), std::string::npos);
    EXPECT_NE(text.find("Amount"), std::string::npos);
    const size_t at = text.find("Page ");
    ASSERT_NE(at, std::string::npos) << text;
    int n = 0, of = 0;
    ASSERT_EQ(std::sscanf(text.c_str() + at, "Page %d of %d", &n, &of), 2) << text;
    if (p <= firstPart) {
      EXPECT_EQ(n, p);
      EXPECT_EQ(of, firstPart);
    } else {
      EXPECT_EQ(n, p - firstPart);
      EXPECT_EQ(of, secondPart);
    }
  }
  // Lines follow each other in their order, none lost between pages.
  for (int i = 2; i <= kLines; ++i) EXPECT_GE(pageOf[i], pageOf[i - 1]) << i;
}

// --- grouped lines ------------------------------------------------------------------

// Lines sharing a group-by value that has totals print once per section,
// as the group, with the group's totals, where its first printed line
// stands; a suppressed line never stands for it. Lines of a group without
// totals print each. The group's lines run over several pages of rows.
TEST_F(ReportEngine, GroupedLinesPrintOncePerSectionWithTheirTotals) {
  const std::string run = "49";
  for (int sect = 1; sect <= 2; ++sect) {
    WriteHead(run, sect,
              {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}, {"ROUNDING", "0"}});
    Insert(
        "QX0411",
        {{"SEQNO", run}, {"SECTNO", std::to_string(sect)}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  }
  int rowseq = 0;
  const auto line = [&](int sect, const std::string& groupBy, const std::string& desc,
                        const std::string& amount, bool suppressed) {
    ++rowseq;
    char id[16];
    std::snprintf(id, sizeof id, "%05d", rowseq);
    Insert("QX0400", {{"SEQNO", run},
                      {"SECTNO", std::to_string(sect)},
                      {"ROWSEQ", std::to_string(rowseq)},
                      {"ORGID", kCompany},
                      {"ACCTID", id},
                      {"GROUPBY", groupBy},
                      {"RECTYPE", "0"},
                      {"SUPRESS", suppressed ? "1" : "0"},
                      {"GROUPDESC", desc},
                      {"COLTYPEA", "0"},
                      {"COLDECA", "2"},
                      {"COLA", amount}});
  };
  constexpr int kLater = 150;  // later lines of the group in each section
  for (int sect = 1; sect <= 2; ++sect) {
    const std::string k = std::to_string(sect);
    line(sect, "LEAD", "Lead" + k, "1.000", false);
    line(sect, "GROUP", "Hidden" + k, "2.000", true);
    line(sect, "GROUP", "First" + k, "3.000", false);
    for (int i = 0; i < kLater; ++i) line(sect, "GROUP", "Later" + k, "4.000", false);
    line(sect, "SINGLE", "SingleA" + k, "5.000", false);
    line(sect, "SINGLE", "SingleB" + k, "6.000", false);
    line(sect, "GROUP", "Late" + k, "7.000", false);
  }
  Insert("QX0405", {{"SEQNO", run}, {"GROUPBY", "GROUP"}, {"SECTNO", "1"}, {"GRPTTLA", "654.320"}});
  Insert("QX0405", {{"SEQNO", run}, {"GROUPBY", "LEAD"}, {"SECTNO", "1"}, {"GRPTTLA", "11.000"}});
  const std::string pdf = out_ + "/grouped.pdf";
  ASSERT_EQ(Print(run, "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  ASSERT_EQ(pages, 2) << "one page per section";
  for (int sect = 1; sect <= 2; ++sect) {
    SCOPED_TRACE(sect);
    const std::string k = std::to_string(sect);
    // Description -> the amount printed on its line, in the order printed.
    std::vector<std::pair<std::string, double>> printed;
    for (const Word& w : words) {
      if (w.page != sect || w.xMax > (1080.0 + 4320) / 20.0) continue;
      // A line's description: letters, then the section's number.
      if (w.text.size() < 2 || w.text.back() != k[0]) continue;
      bool letters = true;
      for (size_t i = 0; i + 1 < w.text.size(); ++i)
        letters = letters && std::isalpha(static_cast<unsigned char>(w.text[i]));
      if (!letters) continue;
      const std::vector<const Word*> amounts = AmountsOf(words, w.text);
      ASSERT_EQ(amounts.size(), 1u) << w.text;
      bool ok = false;
      const double v = ParseAmount(amounts[0]->text, &ok);
      ASSERT_TRUE(ok) << amounts[0]->text;
      printed.emplace_back(w.text, v);
    }
    const std::vector<std::pair<std::string, double>> expected = {
        {"Lead" + k, 11.0}, {"First" + k, 654.32}, {"SingleA" + k, 5.0}, {"SingleB" + k, 6.0}};
    EXPECT_EQ(printed, expected);
  }
  // The same run as a spreadsheet: the same lines, the group's amount the
  // total's.
  const std::string data = out_ + "/grouped.xls";
  ASSERT_EQ(Print(run, "QXLTRP01", 4, data), 0) << Errors();
  std::vector<std::string> descs;
  for (const auto& c : Cells(data, false))
    if (c[2] == "0" && c[1] != "0") descs.push_back(c[4]);
  EXPECT_EQ(descs, (std::vector<std::string>{"Lead1", "First1", "SingleA1", "SingleB1", "Lead2",
                                             "First2", "SingleA2", "SingleB2"}));
}

// A line without its page header refuses the print before any section's
// own fault, whichever section comes first.
TEST_F(ReportEngine, ALineWithoutItsPageHeaderIsTheFaultNamed) {
  WriteHead("50", 1, {{"PAGEWIDTH", "9660"}, {"XPOSA", "9000"}, {"WDTHA", "2000"}});
  Insert("QX0400", {{"SEQNO", "50"},
                    {"SECTNO", "1"},
                    {"ROWSEQ", "1"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Wide"},
                    {"COLA", "1.000"}});
  Insert("QX0400", {{"SEQNO", "50"},
                    {"SECTNO", "3"},
                    {"ROWSEQ", "1"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Headless"},
                    {"COLA", "1.000"}});
  session_->clearErrors();
  EXPECT_EQ(Print("50", "QXLTRP01", 1, out_ + "/refused.pdf"), host::HOST_BAD_ARGUMENT);
  const std::vector<std::string> errors = session_->errors();
  ASSERT_EQ(errors.size(), 1u) << Errors();
  EXPECT_NE(errors[0].find("cannot print run 50 section 3 (layout QXLTRP01): the section has no "
                           "page header"),
            std::string::npos)
      << errors[0];
  EXPECT_TRUE(fs::is_empty(out_));
}

// An output view without a field the report prints refuses the run when
// the engine opens it, naming the view and the field, and nothing is
// written (the field never prints as blank). The doubles are real output
// views registered under another view's ID: the group totals served by a
// heading lines' module (no group key), the report lines by the totals'
// module (no line flags).
TEST_F(ReportEngine, AnOutputViewWithoutAPrintedFieldRefusesTheRunNamingIt) {
  struct Case {
    const char* viewId;
    const char* module;
    const char* missing;
  };
  const Case cases[] = {{"QX0405", "libqxhdr1.so", "GROUPBY"},
                        {"QX0400", "libqxttls.so", "SUPRESS"}};
  WriteStatement("41");
  const std::string path = out_ + "/refused.pdf";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.viewId);
    const uint32_t id = host::viewIdFromText(c.viewId);
    host::ViewRegistration own;
    ASSERT_EQ(host::rvLookup(id, &own), 0);
    ASSERT_EQ(host::rvRegister(session_->id(), id, c.module, 0), 0) << Errors();
    session_->clearErrors();
    EXPECT_EQ(Print("41", "QXLTRP01", 1, path), host::VIEW_BAD_FIELD);
    const std::vector<std::string> errors = session_->errors();
    ASSERT_EQ(errors.size(), 1u) << Errors();
    EXPECT_EQ(errors[0], std::string("cannot print run 41: the output view ") + c.viewId +
                             " has no field " + c.missing + ", which the report prints");
    EXPECT_TRUE(fs::is_empty(out_));
    ASSERT_EQ(host::rvRegister(session_->id(), id, own.module, 0), 0) << Errors();
  }
  // With its own views again the run prints.
  session_->clearErrors();
  EXPECT_EQ(Print("41", "QXLTRP01", 1, path), 0) << Errors();
  EXPECT_TRUE(fs::is_regular_file(path));
}

// --- text that does not fit, titles at the foot of a page ------------------------------

// A description longer than its column wraps inside the column when the
// line lets its text grow, else it ends in an ellipsis; the next line
// prints below it, never over it.
TEST_F(ReportEngine, LongDescriptionsWrapOrEndInAnEllipsisInsideTheirColumn) {
  WriteHead("49", 1, {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}});
  const std::string words =
      "Grows alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike "
      "november oscar papa quebec romeo sierra tango Growsend";
  const std::string cut =
      "Shortened alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike "
      "november oscar papa quebec romeo sierra tango Shortenedend";
  const struct {
    const char* rowseq;
    std::string desc;
    const char* grow;
  } lines[] = {{"1", words, "1"}, {"2", "Nextline", "0"}, {"3", cut, "0"}, {"4", "Lastline", "0"}};
  for (const auto& l : lines)
    Insert("QX0400", {{"SEQNO", "49"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", l.rowseq},
                      {"GROUPBY", l.rowseq},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", l.desc},
                      {"TXTCANGROW", l.grow},
                      {"COLA", "1000.000"}});
  const std::string pdf = out_ + "/long.pdf";
  ASSERT_EQ(Print("49", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> all = PdfWords(pdf, &pages);
  const double left = 1080.0 / 20.0, right = (1080.0 + kDescWidth) / 20.0;
  auto find = [&](const std::string& text) -> const Word* {
    for (const Word& w : all)
      if (w.text == text) return &w;
    return nullptr;
  };
  // The growing text: every word printed, inside the column, on more than
  // one line.
  std::set<double> baselines;
  std::istringstream in(words);
  for (std::string w; in >> w;) {
    const Word* at = find(w);
    ASSERT_NE(at, nullptr) << w << " is missing";
    EXPECT_GE(at->xMin, left - 0.5) << w;
    EXPECT_LE(at->xMax, right + 0.5) << w;
    baselines.insert(at->yMax);
  }
  EXPECT_GE(baselines.size(), 2u);
  const Word* next = find("Nextline");
  ASSERT_NE(next, nullptr);
  EXPECT_GE(next->yMin, *baselines.rbegin() - 0.5) << "the next line prints over the text";
  // The shortened text: its start printed, its end left out, the last
  // word printed ending in an ellipsis, all inside the column on one line.
  const Word* start = find("Shortened");
  ASSERT_NE(start, nullptr);
  EXPECT_EQ(find("Shortenedend"), nullptr);
  const Word* last = nullptr;
  std::string shown;
  for (const Word& w : all) {
    if (std::fabs(w.yMax - start->yMax) > 1.0 || w.xMin > right) continue;
    shown += "[" + w.text + " " + std::to_string(w.xMin) + ".." + std::to_string(w.xMax) + "]";
    EXPECT_LE(w.xMax, right + 0.5) << w.text;
    if (last == nullptr || w.xMin > last->xMin) last = &w;
  }
  ASSERT_NE(last, nullptr);
  // The ellipsis (after the part of a word that fits) is a glyph or two;
  // the PDF gives it the text it stands for, so a reader extracts either
  // the ellipsis or the words left out, in a box a few points wide.
  const bool ellipsis = last->text.find("\u2026") != std::string::npos;
  const bool standsFor = last->text.size() > 12 &&
                         last->text.compare(last->text.size() - 12, 12, "Shortenedend") == 0 &&
                         last->xMax - last->xMin < 20;
  EXPECT_TRUE(ellipsis || standsFor) << shown;
}

// An amount wider than its column is set smaller, inside its column: on
// the page neither cut nor printed over its neighbour, in the RTF at a
// smaller size, in the spreadsheets shrunk to fit.
TEST_F(ReportEngine, AnAmountWiderThanItsColumnIsSetSmallerToFit) {
  constexpr int32_t kNarrow = 900;  // 45 points: room for about 8 digits at 8 points
  WriteHead("51", 1,
            {{"XPOSA", "4320"},
             {"WDTHA", std::to_string(kNarrow)},
             {"XPOSB", std::to_string(4320 + kNarrow)},
             {"WDTHB", std::to_string(kNarrow)},
             {"ROUNDING", "0"},
             {"SWRPTOPTNS", "0"}});
  Insert("QX0400", {{"SEQNO", "51"},
                    {"SECTNO", "1"},
                    {"ROWSEQ", "1"},
                    {"GROUPBY", "W"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Wide"},
                    {"COLA", "-1234567.890"},
                    {"COLB", "-7654321.120"},
                    {"COLDECA", "2"},
                    {"COLDECB", "2"},
                    {"CURNEGATIV", "3"}});
  const std::string pdf = out_ + "/wide.pdf", rtf = out_ + "/wide.rtf";
  ASSERT_EQ(Print("51", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  const std::pair<const char*, double> amounts[] = {{"-1,234,567.89", -1234567.89},
                                                    {"-7,654,321.12", -7654321.12}};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(amounts[i].first);
    const Word* w = nullptr;
    for (const Word& x : words)
      if (x.text == amounts[i].first) w = &x;
    ASSERT_NE(w, nullptr) << PageText(words, 1);
    const double left = (1080.0 + 4320 + i * kNarrow) / 20.0, right = left + kNarrow / 20.0;
    EXPECT_GE(w->xMin, left);
    EXPECT_LE(w->xMax, right);
    bool ok = false;
    EXPECT_NEAR(ParseAmount(w->text, &ok), amounts[i].second, 1e-6);
  }
  ASSERT_EQ(Print("51", "QXLTRP01", 2, rtf), 0) << Errors();
  std::ifstream in(rtf, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  for (const auto& [amount, value] : amounts) {
    const size_t at = text.find(std::string(" ") + amount + "}");
    ASSERT_NE(at, std::string::npos) << amount;
    const size_t fs = text.rfind("\\fs", at);
    ASSERT_NE(fs, std::string::npos);
    EXPECT_LT(std::atoi(text.c_str() + fs + 3), 16) << amount << " is not set smaller";
  }
  const std::string xlsx = out_ + "/wide.xlsx", xls = out_ + "/wide.xls";
  ASSERT_EQ(Print("51", "QXLTRP01", 5, xlsx), 0) << Errors();
  ASSERT_EQ(Print("51", "QXLTRP01", 3, xls), 0) << Errors();
  const char* kShrink = R"(
import sys
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    for row in ws.iter_rows():
        for c in row:
            if isinstance(c.value, float): print('%r\t%d' % (c.value, c.alignment.shrink_to_fit))
else:
    import xlrd
    wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    ws = wb.sheet_by_index(0)
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            if ws.cell_type(r, c) == xlrd.XL_CELL_NUMBER:
                print('%r\t%d' % (ws.cell_value(r, c), wb.xf_list[ws.cell_xf_index(r, c)].alignment.shrink_to_fit))
)";
  for (const std::string& file : {xlsx, xls}) {
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kShrink, file}, &said), 0) << file;
    EXPECT_EQ(said, "-1234567.89\t1\n-7654321.12\t1\n") << file;
  }
}

// Rules on every side: a page header line with a rule under it and at its
// sides, a heading line with a rule at its left, a description with a
// thick rule at its left and an amount with a double rule at its right.
// The spreadsheets carry them as cell borders, the RTF as cell borders,
// and the PDF draws them where the cells stand.
TEST_F(ReportEngine, RulesOnEverySideInEveryFormat) {
  WriteHead("52", 1,
            {{"XPOSA", "4320"},
             {"WDTHA", "1780"},
             {"SWRPTOPTNS", "0"},
             {"SWAUDTINFO", "0"},
             {"LINELFT1", "1"},
             {"LINERGT1", "4"},
             {"LINEBOT2", "2"}});
  Insert(
      "QX0411",
      {{"SEQNO", "52"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}, {"LINELFT", "2"}});
  const struct {
    const char* rowseq;
    const char* desc;
    const char* left;
    const char* right;
  } lines[] = {{"1", "Ruled", "3", "4"}, {"2", "Plain", "0", "0"}};
  for (const auto& l : lines)
    Insert("QX0400", {{"SEQNO", "52"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", l.rowseq},
                      {"GROUPBY", l.rowseq},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", l.desc},
                      {"COLA", "5000.000"},
                      {"TXTLINELFT", l.left},
                      {"CURLINERGT", l.right}});
  // Borders of the cells that hold "Sample Inc.", "Income Statement",
  // "Amount", "Ruled" and "Plain", and of the amount after "Ruled", as
  // "text left right top bottom" with the styles by name.
  const char* kBorders = R"(
import sys
names = {'Sample Inc.', 'Income Statement', 'Amount', 'Ruled', 'Plain'}
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    cells = [(c.value, c.border, c.row, c.column) for row in ws.iter_rows() for c in row]
    def style(side): return side.style or 'none'
    def sides(b): return [style(b.left), style(b.right), style(b.top), style(b.bottom)]
    rows = {r: v for (v, b, r, c) in cells if v == 'Ruled'}
    for (v, b, r, c) in cells:
        if v in names: print('%s\t%s' % (v, ' '.join(sides(b))))
        if isinstance(v, (int, float)) and r in rows: print('amount\t%s' % ' '.join(sides(b)))
else:
    import xlrd
    wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    ws = wb.sheet_by_index(0)
    kinds = {0: 'none', 1: 'thin', 2: 'medium', 5: 'thick', 6: 'double'}
    def sides(r, c):
        b = wb.xf_list[ws.cell_xf_index(r, c)].border
        return [kinds.get(x, str(x)) for x in (b.left_line_style, b.right_line_style, b.top_line_style, b.bottom_line_style)]
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            v = ws.cell_value(r, c)
            if v in names: print('%s\t%s' % (v, ' '.join(sides(r, c))))
            if ws.cell_type(r, c) == xlrd.XL_CELL_NUMBER and ws.cell_value(r, 0) == 'Ruled':
                print('amount\t%s' % ' '.join(sides(r, c)))
)";
  const std::string want =
      "Sample Inc.\tthin double none none\n"
      "Income Statement\tnone none none medium\n"
      "Amount\tmedium none none none\n"
      "Ruled\tthick none none none\n"
      "amount\tnone double none none\n"
      "Plain\tnone none none none\n";
  for (const auto& [format, name] :
       {std::pair<int, const char*>{5, "rules.xlsx"}, {3, "rules.xls"}}) {
    const std::string file = out_ + "/" + name;
    ASSERT_EQ(Print("52", "QXLTRP01", format, file), 0) << Errors();
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kBorders, file}, &said), 0) << file;
    EXPECT_EQ(said, want) << file;
  }
  const std::string rtf = out_ + "/rules.rtf";
  ASSERT_EQ(Print("52", "QXLTRP01", 2, rtf), 0) << Errors();
  std::ifstream in(rtf, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  // The page header line is a paragraph; the others are table cells.
  for (const char* border : {"\\brdrl\\brdrs\\brdrw10\\brdrr\\brdrdb", "\\clbrdrl\\brdrth",
                             "\\clbrdrr\\brdrdb\\brdrw10\\cellx6100"})
    EXPECT_NE(text.find(border), std::string::npos) << border;

  // The PDF at one pixel a point: the thick rule at the left of "Ruled"
  // stands at the left margin, the height of its line; "Plain" has none.
  const std::string pdf = out_ + "/rules.pdf", base = out_ + "/rules";
  ASSERT_EQ(Print("52", "QXLTRP01", 1, pdf), 0) << Errors();
  ASSERT_EQ(RunProgram({"pdftoppm", "-r", "72", "-gray", "-singlefile", pdf, base}, nullptr), 0);
  std::ifstream image(base + ".pgm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  image >> magic >> w >> h >> max;
  image.get();
  std::vector<unsigned char> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  image.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  ASSERT_TRUE(magic == "P5" && image);
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  auto darkAtMargin = [&](const std::string& word) {
    for (const Word& wd : words) {
      if (wd.text != word) continue;
      const int y = static_cast<int>((wd.yMin + wd.yMax) / 2);
      int dark = 0;
      for (int x = 52; x <= 56; ++x) dark += px[static_cast<size_t>(y * w + x)] < 128;
      return dark > 0;
    }
    ADD_FAILURE() << word << " not found";
    return false;
  };
  EXPECT_TRUE(darkAtMargin("Ruled"));
  EXPECT_FALSE(darkAtMargin("Plain"));
}

// A title line never ends a page: with one to three titles (some with a
// blank line after them) before every one to four account lines over
// several pages, the last line of every page is an account line, and
// every line prints once, in order.
TEST_F(ReportEngine, ATitleLineNeverEndsAPage) {
  WriteHead("50", 1, {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}});
  std::vector<bool> titles;
  for (int block = 0; titles.size() < 320; ++block) {
    titles.insert(titles.end(), static_cast<size_t>(block % 3 + 1), true);
    titles.insert(titles.end(), static_cast<size_t>(block % 4 + 1), false);
  }
  const int kLines = static_cast<int>(titles.size());
  for (int i = 1; i <= kLines; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%04d", i);
    const bool title = titles[static_cast<size_t>(i - 1)];
    Insert("QX0400", {{"SEQNO", "50"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", std::to_string(i)},
                      {"GROUPBY", id},
                      {"RECTYPE", title ? "2" : "0"},
                      {"BLNKLINAFT", title && i % 2 == 0 ? "1" : "0"},
                      {"GROUPDESC", std::string(title ? "Title" : "Account") + id},
                      {"COLA", "1.000"}});
  }
  const std::string pdf = out_ + "/titles.pdf";
  ASSERT_EQ(Print("50", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  ASSERT_GE(pages, 3);
  std::vector<int> order;
  for (int p = 1; p <= pages; ++p) {
    const Word* last = nullptr;
    for (const Word& w : words) {
      if (w.page != p) continue;
      const bool line = w.text.rfind("Title", 0) == 0 || w.text.rfind("Account", 0) == 0;
      if (!line) continue;
      order.push_back(std::atoi(w.text.c_str() + (w.text[0] == 'T' ? 5 : 7)));
      if (last == nullptr || w.yMax > last->yMax) last = &w;
    }
    ASSERT_NE(last, nullptr) << "page " << p;
    EXPECT_EQ(last->text.rfind("Account", 0), 0u) << "page " << p << " ends with " << last->text;
  }
  ASSERT_EQ(order.size(), static_cast<size_t>(kLines));
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i + 1);
}

// --- the page header on its pages, in every format ----------------------------------

// A run of 150 account lines whose page header has a cover line on a page
// of its own (new page after it), a line that restarts the page numbers
// after the cover, a line for the first page only, one for pages 2 to 3
// and one printed at the foot of each page; line 40 asks for a new page
// after it, line 70 for one before it, line 101 for a new page number.
constexpr int kPagedLines = 150, kBreakAfter = 40, kBreakBefore = 70, kPagedReset = 101;
const char* const kMarkers[] = {"Cover", "Sample", "Firstonly", "Twotothree", "Footnote"};

// What one page prints, as any format reads it back.
struct PageFacts {
  std::set<std::string> markers;  // the words of kMarkers on the page
  std::string number;             // "Page n of N"
  int firstAccount = 0, lastAccount = 0;
  bool operator==(const PageFacts& o) const {
    return markers == o.markers && number == o.number && firstAccount == o.firstAccount &&
           lastAccount == o.lastAccount;
  }
};

std::ostream& operator<<(std::ostream& o, const PageFacts& f) {
  o << "{";
  for (const std::string& m : f.markers) o << m << " ";
  return o << "| " << f.number << " | " << f.firstAccount << ".." << f.lastAccount << "}";
}

// Folds one text of a page into its facts.
void Take(const std::string& text, PageFacts* f) {
  for (const char* m : kMarkers)
    if (text.find(m) != std::string::npos) f->markers.insert(m);
  for (size_t at = text.find("Account"); at != std::string::npos;
       at = text.find("Account", at + 1)) {
    const int n = std::atoi(text.c_str() + at + 7);
    if (n <= 0) continue;
    if (f->firstAccount == 0 || n < f->firstAccount) f->firstAccount = n;
    f->lastAccount = std::max(f->lastAccount, n);
  }
  const size_t page = text.find("Page ");
  int n = 0, of = 0;
  if (page != std::string::npos && std::sscanf(text.c_str() + page, "Page %d of %d", &n, &of) == 2)
    f->number = "Page " + std::to_string(n) + " of " + std::to_string(of);
}

std::vector<PageFacts> PdfPages(const std::string& pdf) {
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  std::vector<PageFacts> out(static_cast<size_t>(pages));
  for (int p = 1; p <= pages; ++p) Take(PageText(words, p), &out[static_cast<size_t>(p - 1)]);
  return out;
}

// The pages of an RTF file: each page is a section of its own.
std::vector<PageFacts> RtfPages(const std::string& rtf) {
  std::ifstream in(rtf, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  const std::string text = all.str();
  std::vector<PageFacts> out;
  const std::string sect = "\\sectd";
  for (size_t at = text.find(sect); at != std::string::npos;) {
    const size_t next = text.find(sect, at + 1);
    const std::string page = text.substr(at, next == std::string::npos ? next : next - at);
    PageFacts f;
    Take(page, &f);
    out.push_back(f);
    at = next;
  }
  return out;
}

// The pages of a workbook's first sheet: its rows split at its horizontal
// page breaks (openpyxl for xlsx, xlrd for xls).
std::vector<PageFacts> SheetPages(const std::string& file, bool xlsx) {
  const char* kXlsx = R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for b in ws.row_breaks.brk: print('break\t%d' % (b.id - 1))
for row in ws.iter_rows():
    for c in row:
        if c.value is not None: print('cell\t%d\t%s' % (c.row - 1, c.value))
)";
  const char* kXls = R"(
import sys, xlrd
ws = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
for b in ws.horizontal_page_breaks: print('break\t%d' % (b[0] - 1))
for r in range(ws.nrows):
    for c in range(ws.ncols):
        v = ws.cell_value(r, c)
        if v != '': print('cell\t%d\t%s' % (r, v))
)";
  std::string said;
  EXPECT_EQ(RunProgram({"/usr/bin/python3", "-c", xlsx ? kXlsx : kXls, file}, &said), 0) << file;
  // Both readers name the first row of the next page; "break n" is the
  // last row of a page.
  std::set<int> ends;
  std::vector<std::pair<int, std::string>> cells;
  std::istringstream in(said);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream parts(line);
    std::string kind, row, text;
    std::getline(parts, kind, '\t');
    std::getline(parts, row, '\t');
    std::getline(parts, text);
    if (kind == "break") ends.insert(std::atoi(row.c_str()));
    else cells.emplace_back(std::atoi(row.c_str()), text);
  }
  std::vector<PageFacts> out(1);
  int page = 0;
  for (const auto& [row, text] : cells) {
    while (page < static_cast<int>(ends.size()) && row > *std::next(ends.begin(), page)) {
      ++page;
      out.emplace_back();
    }
    Take(text, &out.back());
  }
  return out;
}

class ReportPages : public ReportEngine {
 protected:
  void WritePagedRun(const std::string& run) {
    Fields head = {{"XPOSA", "4320"},
                   {"WDTHA", "1780"},
                   {"SWRPTOPTNS", "0"},
                   {"TEXT1", "Cover Sheet"},
                   {"NEWPGAFT1", "1"},
                   {"HZALIGN1", "2"},
                   {"TEXT2", "Sample Inc."},
                   {"RESETPGN2", "1"},
                   {"TEXT3", "Firstonly page"},
                   {"PRINTPG3", "1"},
                   {"TEXT4", "Twotothree pages"},
                   {"PRINTPG4", "2"},
                   {"PRNTPGFR4", "2"},
                   {"PRNTPGTO4", "3"},
                   {"TEXT5", "Footnote at the foot"},
                   {"PRNTBTTM5", "1"},
                   {"BLNKLBFR5", "1"}};
    WriteHead(run, 1, head);
    Insert("QX0411", {{"SEQNO", run}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
    for (int i = 1; i <= kPagedLines; ++i) {
      char id[16];
      std::snprintf(id, sizeof id, "%04d", i);
      Insert("QX0400", {{"SEQNO", run},
                        {"SECTNO", "1"},
                        {"ROWSEQ", std::to_string(i)},
                        {"ORGID", kCompany},
                        {"ACCTID", id},
                        {"GROUPBY", id},
                        {"RECTYPE", "0"},
                        {"GROUPDESC", std::string("Account") + id},
                        {"COLTYPEA", "0"},
                        {"COLA", std::to_string(i) + ".000"},
                        {"NEWPGAFTER", i == kBreakAfter ? "1" : "0"},
                        {"NEWPGBEFOR", i == kBreakBefore ? "1" : "0"},
                        {"RESETPGNO", i == kPagedReset ? "1" : "0"}});
    }
  }
};

// The PDF's pages hold what the page header and the lines ask, each page
// header line on its own pages and the foot line under the last report
// line; RTF, XLS (as laid out) and XLSX break their pages at the same
// lines and print the same page header lines and page numbers on each.
TEST_F(ReportPages, PageHeaderLinesPrintOnTheirPagesInEveryFormat) {
  WritePagedRun("48");
  const std::string pdf = out_ + "/paged.pdf";
  ASSERT_EQ(Print("48", "QXLTRP01", 1, pdf), 0) << Errors();
  const std::vector<PageFacts> pages = PdfPages(pdf);
  ASSERT_GE(pages.size(), 5u);
  // The cover: its line alone, numbered apart from the statement.
  EXPECT_EQ(pages[0].markers, std::set<std::string>{"Cover"});
  EXPECT_EQ(pages[0].number, "Page 1 of 1");
  EXPECT_EQ(pages[0].firstAccount, 0);
  // The statement: page numbers from 1, restarting on the page after the
  // reset line, which ends its page.
  int part = 1, firstOfPart = 1, accounts = 0;
  std::vector<int> partSizes;
  for (size_t p = 1; p < pages.size(); ++p) {
    if (pages[p].firstAccount == kPagedReset + 1) {
      EXPECT_EQ(pages[p - 1].lastAccount, kPagedReset);
      partSizes.push_back(static_cast<int>(p) - firstOfPart);
      firstOfPart = static_cast<int>(p);
      ++part;
    }
  }
  partSizes.push_back(static_cast<int>(pages.size()) - firstOfPart);
  ASSERT_EQ(part, 2) << "the reset line ends a page";
  int expectedLine = 1;
  bool brokeBefore = false;
  for (size_t p = 1; p < pages.size(); ++p) {
    brokeBefore = brokeBefore || pages[p].firstAccount == kBreakBefore;
    SCOPED_TRACE(testing::Message() << "page " << p + 1 << " " << pages[p]);
    const bool second = pages[p].firstAccount > kPagedReset;
    const int n = second ? static_cast<int>(p) - firstOfPart + 1 : static_cast<int>(p);
    const int of = partSizes[second ? 1 : 0];
    EXPECT_EQ(pages[p].number, "Page " + std::to_string(n) + " of " + std::to_string(of));
    std::set<std::string> want = {"Sample", "Footnote"};
    if (n == 1) want.insert("Firstonly");
    if (n >= 2 && n <= 3) want.insert("Twotothree");
    EXPECT_EQ(pages[p].markers, want);
    // The lines in order, none lost, the break after line 40 kept.
    EXPECT_EQ(pages[p].firstAccount, expectedLine);
    expectedLine = pages[p].lastAccount + 1;
    accounts += pages[p].lastAccount - pages[p].firstAccount + 1;
    if (pages[p].firstAccount <= kBreakAfter && pages[p].lastAccount >= kBreakAfter) {
      EXPECT_EQ(pages[p].lastAccount, kBreakAfter);
    }
  }
  EXPECT_EQ(accounts, kPagedLines);
  EXPECT_TRUE(brokeBefore) << "line " << kBreakBefore << " does not start a page";
  // The foot line prints below the page's last report line.
  int count = 0;
  const std::vector<Word> words = PdfWords(pdf, &count);
  for (int p = 2; p <= count; ++p) {
    double foot = 0, lowest = 0;
    for (const Word& w : words) {
      if (w.page != p) continue;
      if (w.text == "Footnote") foot = w.yMin;
      if (w.text.rfind("Account", 0) == 0) lowest = std::max(lowest, w.yMax);
    }
    EXPECT_GT(foot, lowest) << "page " << p;
  }

  const std::string rtf = out_ + "/paged.rtf", xls = out_ + "/paged.xls",
                    xlsx = out_ + "/paged.xlsx";
  ASSERT_EQ(Print("48", "QXLTRP01", 2, rtf), 0) << Errors();
  ASSERT_EQ(Print("48", "QXLTRP01", 3, xls), 0) << Errors();
  ASSERT_EQ(Print("48", "QXLTRP01", 5, xlsx), 0) << Errors();
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr) {
    for (const std::string& f : {pdf, rtf, xls, xlsx})
      fs::copy_file(f, fs::path(look) / fs::path(f).filename(),
                    fs::copy_options::overwrite_existing);
  }
  EXPECT_EQ(RtfPages(rtf), pages) << "rtf";
  EXPECT_EQ(SheetPages(xls, false), pages) << "xls";
  EXPECT_EQ(SheetPages(xlsx, true), pages) << "xlsx";
  // Data only: the heading row and one row per line, no page header, no
  // page numbers, no page breaks.
  const std::string data = out_ + "/paged-data.xls";
  ASSERT_EQ(Print("48", "QXLTRP01", 4, data), 0) << Errors();
  const std::vector<PageFacts> dataPages = SheetPages(data, false);
  ASSERT_EQ(dataPages.size(), 1u);
  EXPECT_TRUE(dataPages[0].markers.empty());
  EXPECT_EQ(dataPages[0].number, "");
  EXPECT_EQ(dataPages[0].firstAccount, 1);
  EXPECT_EQ(dataPages[0].lastAccount, kPagedLines);
  EXPECT_EQ(Cells(data, false).size(), 2u * (kPagedLines + 1));
}

// --- rule colours, marked-up texts and lines at the foot of the page ----------------

// An image of page 1 of a PDF, in colour, `scale` pixels a point.
struct Picture {
  int w = 0, h = 0;
  double scale = 1;
  std::vector<unsigned char> rgb;
  // Whether a pixel in the box (points) satisfies `want`.
  template <typename F>
  bool Any(double x0, double y0, double x1, double y1, F want) const {
    const int top = std::max(0, static_cast<int>(y0 * scale)),
              bottom = std::min(h - 1, static_cast<int>(y1 * scale));
    const int left = std::max(0, static_cast<int>(x0 * scale)),
              right = std::min(w - 1, static_cast<int>(x1 * scale));
    for (int y = top; y <= bottom; ++y)
      for (int x = left; x <= right; ++x) {
        const unsigned char* p =
            &rgb[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 3];
        if (want(p[0], p[1], p[2])) return true;
      }
    return false;
  }
};

Picture Render(const std::string& pdf, const std::string& base, int dpi) {
  Picture pic;
  pic.scale = dpi / 72.0;
  EXPECT_EQ(RunProgram({"pdftoppm", "-r", std::to_string(dpi), "-f", "1", "-l", "1", "-singlefile",
                        pdf, base},
                       nullptr),
            0);
  std::ifstream image(base + ".ppm", std::ios::binary);
  std::string magic;
  int max = 0;
  image >> magic >> pic.w >> pic.h >> max;
  image.get();
  pic.rgb.resize(static_cast<size_t>(pic.w) * static_cast<size_t>(pic.h) * 3);
  image.read(reinterpret_cast<char*>(pic.rgb.data()), static_cast<std::streamsize>(pic.rgb.size()));
  EXPECT_TRUE(magic == "P6" && image) << pdf;
  return pic;
}

bool Red(int r, int g, int b) { return r > 150 && g < 100 && b < 100; }
bool Blue(int r, int g, int b) { return b > 120 && r < 90 && g < 90; }
bool Dark(int r, int g, int b) { return r < 100 && g < 100 && b < 100; }

// The colours of an RTF file's colour table, by index (1 the first).
std::vector<std::string> RtfColours(const std::string& rtf) {
  std::vector<std::string> out = {"auto"};
  const size_t at = rtf.find("{\\colortbl;");
  if (at == std::string::npos) return out;
  const size_t end = rtf.find('}', at);
  std::istringstream in(rtf.substr(at + 11, end - at - 11));
  std::string entry;
  while (std::getline(in, entry, ';')) out.push_back(entry);
  return out;
}

// The rules of a cell take the colour of their group: TXT red on the left
// of the description, CUR blue under the amount; black where the line
// names none (BDRCRED, BDRCGRN, BDRCBLU of each group).
TEST_F(ReportEngine, RulesTakeTheirBorderColourInEveryFormat) {
  WriteHead("53", 1,
            {{"XPOSA", "4320"}, {"WDTHA", "1780"}, {"SWRPTOPTNS", "0"}, {"SWAUDTINFO", "0"}});
  Insert("QX0411", {{"SEQNO", "53"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  const struct {
    const char* rowseq;
    const char* desc;
    const char* red;
    const char* blue;
  } lines[] = {{"1", "Coloured", "255", "255"}, {"2", "Black", "0", "0"}};
  for (const auto& l : lines)
    Insert("QX0400", {{"SEQNO", "53"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", l.rowseq},
                      {"GROUPBY", l.rowseq},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", l.desc},
                      {"COLA", "5000.000"},
                      {"TXTLINELFT", "3"},
                      {"TXTBDRCOLR", "16"},
                      {"TXTBDRCRED", l.red},
                      {"CURLINEBOT", "2"},
                      {"CURBDRCOLR", "16"},
                      {"CURBDRCBLU", l.blue}});
  // "text left-colour bottom-colour" of the description cells and of the
  // amounts after them, colours as rrggbb, "-" for a side without a rule.
  const char* kColours = R"(
import sys
def hexa(rgb): return '%02x%02x%02x' % tuple(rgb) if rgb else '000000'
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    def col(side):
        if side.style is None: return '-'
        c = side.color
        return c.rgb[-6:].lower() if c is not None and c.type == 'rgb' else '000000'
    for row in ws.iter_rows():
        if row[0].value in ('Coloured', 'Black'):
            print('%s\t%s %s' % (row[0].value, col(row[0].border.left), col(row[0].border.bottom)))
            print('%s amount\t%s %s' % (row[0].value, col(row[1].border.left), col(row[1].border.bottom)))
else:
    import xlrd
    wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    ws = wb.sheet_by_index(0)
    def cols(r, c):
        b = wb.xf_list[ws.cell_xf_index(r, c)].border
        def one(style, index): return hexa(wb.colour_map.get(index)) if style else '-'
        return '%s %s' % (one(b.left_line_style, b.left_colour_index), one(b.bottom_line_style, b.bottom_colour_index))
    for r in range(ws.nrows):
        v = ws.cell_value(r, 0)
        if v in ('Coloured', 'Black'):
            print('%s\t%s' % (v, cols(r, 0)))
            print('%s amount\t%s' % (v, cols(r, 1)))
)";
  const std::string want =
      "Coloured\tff0000 -\n"
      "Coloured amount\t- 0000ff\n"
      "Black\t000000 -\n"
      "Black amount\t- 000000\n";
  for (const char* name : {"colours.xlsx", "colours.xls"}) {
    const std::string file = out_ + "/" + name;
    ASSERT_EQ(Print("53", "QXLTRP01", file[file.size() - 1] == 'x' ? 5 : 3, file), 0) << Errors();
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kColours, file}, &said), 0) << file;
    EXPECT_EQ(said, want) << file;
  }
  // RTF: the coloured rules name their colour in the colour table; the
  // black ones none.
  const std::string rtf = out_ + "/colours.rtf";
  ASSERT_EQ(Print("53", "QXLTRP01", 2, rtf), 0) << Errors();
  const std::string text = Content(rtf);
  const std::vector<std::string> colours = RtfColours(text);
  const auto ruleColour = [&](const std::string& rule) {
    const size_t at = text.find(rule + "\\brdrcf");
    if (at == std::string::npos) return std::string("none");
    const size_t n = static_cast<size_t>(std::atoi(text.c_str() + at + rule.size() + 7));
    return n < colours.size() ? colours[n] : "bad index";
  };
  EXPECT_EQ(ruleColour("\\clbrdrl\\brdrth\\brdrw30"), "\\red255\\green0\\blue0");
  EXPECT_EQ(ruleColour("\\clbrdrb\\brdrs\\brdrw20"), "\\red0\\green0\\blue255");
  EXPECT_NE(text.find("\\clbrdrl\\brdrth\\brdrw30\\cellx"), std::string::npos)
      << "the black rule of \"Black\" names no colour";
  // PDF: red at the left margin beside "Coloured", blue under its amount;
  // black beside "Black".
  const std::string pdf = out_ + "/colours.pdf";
  ASSERT_EQ(Print("53", "QXLTRP01", 1, pdf), 0) << Errors();
  const Picture pic = Render(pdf, out_ + "/colours", 72);
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  const Word* coloured = nullptr;
  const Word* black = nullptr;
  for (const Word& w : words) {
    if (w.text == "Coloured") coloured = &w;
    if (w.text == "Black") black = &w;
  }
  ASSERT_TRUE(coloured != nullptr && black != nullptr);
  EXPECT_TRUE(pic.Any(52, coloured->yMin, 56, coloured->yMax, Red));
  EXPECT_FALSE(pic.Any(52, black->yMin, 56, black->yMax, Red));
  EXPECT_TRUE(pic.Any(52, black->yMin, 56, black->yMax, Dark));
  // The amount column runs from 54 + 216 points; its bottom rule lies
  // under the line's text.
  EXPECT_TRUE(pic.Any(275, coloured->yMax, 350, coloured->yMax + 6, Blue));
  EXPECT_FALSE(pic.Any(275, black->yMax, 350, black->yMax + 6, Blue));
}

// Texts whose interpretation field says HTML (1) or rich text (2) print
// their bold, italic, underline, colour and line breaks in every format;
// any other markup, and a plain text's (0), prints as its text.
TEST_F(ReportEngine, MarkedUpTextsPrintTheirRunsInEveryFormat) {
  WriteHead("54", 1,
            {{"XPOSA", "4320"},
             {"WDTHA", "1780"},
             {"SWRPTOPTNS", "0"},
             {"SWAUDTINFO", "0"},
             {"TEXT1", "<b>Sample</b> <i>Inc.</i> <blink>"},
             {"TXTINTRP1", "1"},
             {"FNTSTYL1", "0"},
             {"FNTNAME1", ""},
             {"TEXT2", "<b>Income</b> Statement"}});
  Insert("QX0411", {{"SEQNO", "54"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  const struct {
    const char* desc;
    const char* kind;
  } lines[] = {
      {"<b>Strongword</b> <font color=\"#c00000\">Redword</font><br>Nextline &amp; more", "1"},
      {"Strongword plain", "0"},
      {"{\\colortbl;\\red0\\green0\\blue192;}Rich {\\b\\cf1 Blueword}\\line {\\ul Underword} "
       "<i>notitalic</i>",
       "2"},
      {"<b>Markup</b> stays", "0"}};
  int rowseq = 0;
  for (const auto& l : lines) {
    ++rowseq;
    Insert("QX0400", {{"SEQNO", "54"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", std::to_string(rowseq)},
                      {"GROUPBY", std::to_string(rowseq)},
                      {"RECTYPE", "0"},
                      {"GROUPDESC", l.desc},
                      {"TXTINTERPN", l.kind},
                      {"COLA", "1.000"}});
  }
  // Each text cell of interest: its text, then its runs as
  // "position:flags" (b, i, u, a colour rrggbb other than black).
  const char* kRuns = R"py(
import sys, re, zipfile
marks = ('Sample', 'Income', 'Strongword', 'Rich', 'Markup')
def wanted(v): return isinstance(v, str) and any(m in v for m in marks)
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    xml = zipfile.ZipFile(sys.argv[1]).read('xl/sharedStrings.xml').decode()
    rich = {}
    for si in re.findall(r'<si>(.*?)</si>', xml, re.S):
        runs = re.findall(r'<r>(.*?)</r>', si, re.S)
        if not runs: continue
        text, out = '', []
        for r in runs:
            t = ''.join(re.findall(r'<t[^>]*>(.*?)</t>', r, re.S))
            t = t.replace('&lt;', '<').replace('&gt;', '>').replace('&amp;', '&')
            flags = ('b' if '<b/>' in r else '') + ('i' if '<i/>' in r else '') + ('u' if '<u/>' in r else '')
            c = re.search(r'<color rgb="FF([0-9A-F]{6})"', r)
            if c and c.group(1) != '000000': flags += c.group(1).lower()
            out.append('%d:%s' % (len(text), flags))
            text += t
        rich[text] = ' '.join(out)
    for row in ws.iter_rows():
        for c in row:
            if wanted(c.value): print('%r\t%s' % (c.value, rich.get(c.value, '')))
else:
    import xlrd
    wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
    ws = wb.sheet_by_index(0)
    for r in range(ws.nrows):
        for c in range(ws.ncols):
            v = ws.cell_value(r, c)
            if not wanted(v): continue
            out = []
            for pos, fi in ws.rich_text_runlist_map.get((r, c), []):
                f = wb.font_list[fi]
                flags = ('b' if f.weight >= 700 else '') + ('i' if f.italic else '') + ('u' if f.underline_type else '')
                rgb = wb.colour_map.get(f.colour_index)
                if rgb and tuple(rgb) != (0, 0, 0): flags += '%02x%02x%02x' % tuple(rgb)
                out.append('%d:%s' % (pos, flags))
            print('%r\t%s' % (v, ' '.join(out)))
)py";
  const std::string want =
      "'Sample Inc. <blink>'\t0:b 6: 7:i 11:\n"
      "'<b>Income</b> Statement'\t\n"
      "'Strongword Redword\\nNextline & more'\t0:b 10: 11:c00000 18:\n"
      "'Strongword plain'\t\n"
      "'Rich Blueword\\nUnderword <i>notitalic</i>'\t0: 5:b0000c0 13: 14:u 23:\n"
      "'<b>Markup</b> stays'\t\n";
  for (const char* name : {"marked.xlsx", "marked.xls"}) {
    const std::string file = out_ + "/" + name;
    ASSERT_EQ(Print("54", "QXLTRP01", file[file.size() - 1] == 'x' ? 5 : 3, file), 0) << Errors();
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kRuns, file}, &said), 0) << file;
    EXPECT_EQ(said, want) << file;
  }
  // RTF: a group per run, the breaks as \line, the markup's characters
  // escaped where RTF would read them.
  const std::string rtf = out_ + "/marked.rtf";
  ASSERT_EQ(Print("54", "QXLTRP01", 2, rtf), 0) << Errors();
  const std::string text = Content(rtf);
  const std::vector<std::string> colours = RtfColours(text);
  // The group that holds `words`, from its "{" to them.
  const auto group = [&](const std::string& words) {
    const size_t at = text.find(" " + words + "}");
    if (at == std::string::npos) return std::string("missing");
    const size_t open = text.rfind('{', at);
    return text.substr(open, at - open);
  };
  const auto colourOf = [&](const std::string& g) {
    const size_t at = g.find("\\cf");
    const size_t n =
        at == std::string::npos ? 0 : static_cast<size_t>(std::atoi(g.c_str() + at + 3));
    return n < colours.size() ? colours[n] : "bad index";
  };
  EXPECT_NE(group("Sample").find("\\b"), std::string::npos);
  EXPECT_NE(group("Inc.").find("\\i"), std::string::npos);
  EXPECT_EQ(group("Inc.").find("\\b"), std::string::npos);
  EXPECT_NE(group("Strongword").find("\\b"), std::string::npos);
  EXPECT_EQ(colourOf(group("Redword")), "\\red192\\green0\\blue0");
  EXPECT_NE(text.find("\\line Nextline & more}"), std::string::npos);
  EXPECT_EQ(colourOf(group("Blueword")), "\\red0\\green0\\blue192");
  EXPECT_NE(group("Blueword").find("\\b"), std::string::npos);
  EXPECT_NE(group("Underword").find("\\ul"), std::string::npos);
  EXPECT_NE(text.find(" <i>notitalic</i>}"), std::string::npos);
  EXPECT_NE(text.find(" <b>Markup</b> stays}"), std::string::npos);
  EXPECT_NE(text.find(" <b>Income</b> Statement}"), std::string::npos);
  // PDF: the texts without their markup, the other markup as text; the
  // bold word wider than the same word plain, the coloured words in their
  // colours, the broken line under its first.
  const std::string pdf = out_ + "/marked.pdf";
  ASSERT_EQ(Print("54", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  const std::string all = PageText(words, 1);
  for (const char* shown : {"Sample Inc. <blink>", "<b>Income</b> Statement", "<i>notitalic</i>",
                            "<b>Markup</b> stays", "Nextline & more"})
    EXPECT_NE(all.find(shown), std::string::npos) << shown << " in " << all;
  for (const char* gone : {"<b>Strongword", "<font", "<br>", "colortbl", "\\line", "&amp;"})
    EXPECT_EQ(all.find(gone), std::string::npos) << gone << " in " << all;
  std::vector<const Word*> strong;
  const Word* red = nullptr;
  const Word* blue = nullptr;
  const Word* next = nullptr;
  for (const Word& w : words) {
    if (w.text == "Strongword") strong.push_back(&w);
    if (w.text == "Redword") red = &w;
    if (w.text == "Blueword") blue = &w;
    if (w.text == "Nextline") next = &w;
  }
  ASSERT_EQ(strong.size(), 2u);
  ASSERT_TRUE(red != nullptr && blue != nullptr && next != nullptr);
  EXPECT_GT(strong[0]->xMax - strong[0]->xMin, (strong[1]->xMax - strong[1]->xMin) * 1.03)
      << "the bold word is no wider than the plain one";
  EXPECT_GT(next->yMin, strong[0]->yMax - 1);
  EXPECT_NEAR(next->xMin, strong[0]->xMin, 1.0);
  const Picture pic = Render(pdf, out_ + "/marked", 216);
  EXPECT_TRUE(pic.Any(red->xMin, red->yMin, red->xMax, red->yMax,
                      [](int r, int g, int b) { return r > 120 && g < 80 && b < 80; }));
  EXPECT_TRUE(pic.Any(blue->xMin, blue->yMin, blue->xMax, blue->yMax, Blue));
  EXPECT_FALSE(pic.Any(next->xMin, next->yMin, next->xMax, next->yMax, Red));
}

// A report line that asks for the foot of its page (PRNTBOTTOM) prints
// there, on the page where it falls, under that page's last report line
// and above the page header line printed at the foot; the report lines
// after it go on on that page. In the spreadsheets, the foot of a page is
// the last rows of the page's block, before its footer row and page break.
TEST_F(ReportEngine, ALineAtTheFootPrintsUnderItsPagesLastLineInEveryFormat) {
  constexpr int kLines = 120, kFoot = 20;
  WriteHead("55", 1,
            {{"XPOSA", "4320"},
             {"WDTHA", "1780"},
             {"SWRPTOPTNS", "0"},
             {"TEXT4", "Pagefoot line"},
             {"PRNTBTTM4", "1"}});
  Insert("QX0411", {{"SEQNO", "55"}, {"SECTNO", "1"}, {"COLA", "Amount"}, {"WDTHA", "1780"}});
  for (int i = 1; i <= kLines; ++i) {
    char id[16];
    std::snprintf(id, sizeof id, "%04d", i);
    const bool foot = i == kFoot;
    Insert("QX0400", {{"SEQNO", "55"},
                      {"SECTNO", "1"},
                      {"ROWSEQ", std::to_string(i)},
                      {"GROUPBY", id},
                      {"RECTYPE", foot ? "1" : "0"},
                      {"PRNTBOTTOM", foot ? "1" : "0"},
                      {"GROUPDESC", foot ? std::string("Footline") : std::string("Account") + id},
                      {"COLA", std::to_string(i) + ".000"}});
  }
  // PDF: on page 1 only, under every account line of the page and above
  // the page header's foot line; the accounts after it on page 1 too.
  const std::string pdf = out_ + "/foot.pdf";
  ASSERT_EQ(Print("55", "QXLTRP01", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  ASSERT_GE(pages, 2);
  int footPage = 0, feet = 0, lastOnFirst = 0;
  double footY = 0, pagefootY = 0, lowest = 0;
  for (const Word& w : words) {
    if (w.text == "Footline") footPage = w.page, footY = w.yMin, ++feet;
    if (w.page != 1) continue;
    if (w.text == "Pagefoot") pagefootY = w.yMin;
    if (w.text.rfind("Account", 0) == 0) {
      lowest = std::max(lowest, w.yMax);
      lastOnFirst = std::max(lastOnFirst, std::atoi(w.text.c_str() + 7));
    }
  }
  EXPECT_EQ(feet, 1);
  EXPECT_EQ(footPage, 1);
  EXPECT_GT(footY, lowest);
  EXPECT_LT(footY, pagefootY);
  EXPECT_GT(lastOnFirst, kFoot + 5);
  // RTF: in the footer of the first page, before the page header's foot
  // line, and in no other page.
  const std::string rtf = out_ + "/foot.rtf";
  ASSERT_EQ(Print("55", "QXLTRP01", 2, rtf), 0) << Errors();
  const std::vector<PageFacts> rtfPages = RtfPages(rtf);
  const std::string text = Content(rtf);
  const size_t first = text.find("\\sectd"), second = text.find("\\sectd", first + 1);
  const std::string page1 = text.substr(first, second - first);
  const size_t footer = page1.find("{\\footer"), footline = page1.find("Footline"),
               pagefoot = page1.find("Pagefoot"), account = page1.find("Account0001");
  ASSERT_NE(footline, std::string::npos);
  EXPECT_TRUE(footer < footline && footline < pagefoot && pagefoot < account)
      << footer << " " << footline << " " << pagefoot << " " << account;
  EXPECT_EQ(text.find("Footline", second), std::string::npos);
  ASSERT_GE(rtfPages.size(), 2u);
  EXPECT_EQ(rtfPages[0].lastAccount, lastOnFirst);
  // XLS and XLSX: the last rows of the first page's block.
  const char* kRows = R"(
import sys
if sys.argv[1].endswith('.xlsx'):
    import openpyxl
    ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
    breaks = [b.id for b in ws.row_breaks.brk]
    cells = [(c.row - 1, c.value) for row in ws.iter_rows() for c in row if isinstance(c.value, str)]
else:
    import xlrd
    ws = xlrd.open_workbook(sys.argv[1], formatting_info=True).sheet_by_index(0)
    breaks = [b[0] for b in ws.horizontal_page_breaks]
    cells = [(r, ws.cell_value(r, c)) for r in range(ws.nrows) for c in range(ws.ncols) if isinstance(ws.cell_value(r, c), str) and ws.cell_value(r, c)]
end = min(breaks)
page = [(r, v) for r, v in cells if r < end]
acc = [r for r, v in page if v.startswith('Account')]
foot = [r for r, v in cells if v == 'Footline']
pf = [r for r, v in page if v.startswith('Pagefoot')]
print('%d %d %d %d' % (len(foot), foot[0] < end and foot[0] > max(acc), pf[0] > foot[0], max(int(v[7:]) for r, v in page if v.startswith('Account'))))
)";
  for (const char* name : {"foot.xlsx", "foot.xls"}) {
    const std::string file = out_ + "/" + name;
    ASSERT_EQ(Print("55", "QXLTRP01", file[file.size() - 1] == 'x' ? 5 : 3, file), 0) << Errors();
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kRows, file}, &said), 0) << file;
    EXPECT_EQ(said, "1 1 1 " + std::to_string(lastOnFirst) + "\n") << file;
  }
}

// --- charts ---------------------------------------------------------------------

// A landscape run of twelve period columns laid out for `paper` (letter or
// A4), with two calculated lines, as the graph specifications lay it out
// (margins of a third of an inch and a bit, 504 twips a side).
void ReportEngine::WriteTwelvePeriods(const std::string& run, int64_t paperWidth) {
  const int64_t pageWidth = paperWidth - 1008 - 420;
  Fields head = {{"SWMARGINS", "1"},   {"MGNLEFT", "504"}, {"MGNRIGHT", "504"},
                 {"MGNTOP", "576"},    {"MGNBOTTOM", "0"}, {"PAGEWIDTH", std::to_string(pageWidth)},
                 {"WDTHDESC", "2400"}, {"SWRPTOPTNS", "0"}};
  Fields heading = {{"SEQNO", run}, {"SECTNO", "1"}};
  for (int c = 1; c <= 12; ++c) {
    head["XPOS" + Letters(c)] = std::to_string(2400 + (c - 1) * 1000);
    head["WDTH" + Letters(c)] = "1000";
    heading["COL" + Letters(c)] = "P" + std::to_string(c);
    heading["WDTH" + Letters(c)] = "1000";
  }
  WriteHead(run, 1, head);
  Insert("QX0411", heading);
  const char* names[] = {"Sales", "Gross margin", "Net income"};
  for (int i = 0; i < 3; ++i) {
    Fields line = {{"SEQNO", run},         {"SECTNO", "1"},       {"ROWSEQ", std::to_string(i + 1)},
                   {"ORGID", kCompany},    {"GROUPBY", names[i]}, {"RECTYPE", i == 0 ? "0" : "1"},
                   {"GROUPDESC", names[i]}};
    for (int c = 1; c <= 12; ++c) line["COL" + Letters(c)] = std::to_string((i + 1) * c * 1000);
    Insert("QX0400", line);
  }
}

TEST_F(ReportEngine, GraphLayoutsPrintTheirChartPageOnTheRunsPaper) {
  struct Case {
    const char* run;
    int64_t paperWidth;
    const char* layout;
    const char* title;
    const char* size;  // pdfinfo's page size
  } const cases[] = {
      {"45", 15840, "QXLTRL01[QXLTRL02.rpt]", "Net amounts by period", "792 x 612"},
      {"45", 15840, "QXLTRL01[QXLTRL03.rpt]", "Trailing twelve periods", "792 x 612"},
      {"46", 16839, "QXLTRL01[QXA4L02.rpt]", "Net amounts by period", "841.968 x 595.368"},
      {"46", 16839, "QXLTRL01[QXA4L03.rpt]", "Trailing twelve periods", "841.968 x 595.368"},
  };
  WriteTwelvePeriods("45", 15840);
  WriteTwelvePeriods("46", 16839);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    const std::string pdf = out_ + "/chart.pdf";
    ASSERT_EQ(Print(c.run, c.layout, 1, pdf), 0) << Errors();
    int pages = 0;
    const std::vector<Word> words = PdfWords(pdf, &pages);
    ASSERT_EQ(pages, 2);
    EXPECT_EQ(PageText(words, 1).find(c.title), std::string::npos);
    const std::string chart = PageText(words, 2);
    // The title, the calculated lines as legend (not the account line),
    // and the column headings under the axis.
    EXPECT_NE(chart.find(c.title), std::string::npos) << chart;
    EXPECT_NE(chart.find("Gross margin"), std::string::npos) << chart;
    EXPECT_NE(chart.find("Net income"), std::string::npos) << chart;
    EXPECT_NE(chart.find("P12"), std::string::npos) << chart;
    // The value axis, bottom to top, in round steps over the calculated
    // lines' 2 to 36: its labels are the numbers left of the plot (the
    // left margin is 25.2 points, the plot starts 50 points in).
    std::vector<std::pair<double, std::string>> axis;
    for (const Word& w : words) {
      bool number = false;
      ParseAmount(w.text, &number);
      if (w.page == 2 && w.xMax < 25.2 + 49 && number) axis.emplace_back(-w.yMin, w.text);
    }
    std::sort(axis.begin(), axis.end());
    std::vector<std::string> labels;
    for (const auto& [y, text] : axis) labels.push_back(text);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"0", "5", "10", "15", "20", "25", "30", "35", "40"}));
    if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr)
      fs::copy_file(pdf, fs::path(look) / (std::string(c.run) + c.title[0] + ".pdf"),
                    fs::copy_options::overwrite_existing);
    std::string info;
    ASSERT_EQ(RunProgram({"pdfinfo", pdf}, &info), 0);
    EXPECT_NE(info.find(std::string(" ") + c.size + " pts"), std::string::npos) << info;
  }
}

// A chart over columns the layout names out of their order and apart
// (C, A, L): in the XLSX each series refers to exactly those cells of its
// line's row, in the layout's order, and is named by the line's
// description cell (read with openpyxl: the chart's kind, then per series
// its name and values, and its categories).
TEST_F(ReportEngine, XlsxChartSeriesReferTheNamedColumnsCellsInTheirOrder) {
  WriteTwelvePeriods("45", 15840);
  fs::create_directories(dir_ + "/layouts");
  std::ofstream(dir_ + "/layouts/apart.rpt")
      << "chart = lines\nchart.rows = calculated\nchart.columns = C, A, L\n";
  const std::string xlsx = out_ + "/apart.xlsx";
  ASSERT_EQ(Print("45", "QXLTRL01[apart.rpt]", 5, xlsx), 0) << Errors();
  static const char kChart[] = R"(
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
                v = ws.cell(row=r, column=c).value
                out.append('' if v is None else str(v).strip())
    return out
for ws in wb.worksheets:
    for ch in ws._charts:
        print(ch.tagname)
        for s in ch.series:
            print('|'.join(cells(s.tx.strRef.f) + cells(s.val.numRef.f)))
            # A union of cells has no cached values: its kind is not known.
            print('|'.join(cells((s.cat.strRef or s.cat.numRef).f)))
)";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kChart, xlsx}, &said), 0) << said;
  EXPECT_EQ(said,
            "lineChart\n"
            "Gross margin|6|2|24\nP3|P1|P12\n"
            "Net income|9|3|36\nP3|P1|P12\n");
}

// The XLSX chart's category labels are the PDF's: each plotted column's
// heading words from both its heading lines ("Fiscal 2025 Actual", where
// the spanned heading stands over the column), not one heading row's.
// Read from the chart's XML: each series' category formula, the cells it
// names, and the labels the chart caches for them.
TEST_F(ReportEngine, XlsxChartCategoriesCarryBothHeadingLines) {
  WriteStatement("41");
  fs::create_directories(dir_ + "/layouts");
  std::ofstream(dir_ + "/layouts/bars.rpt")
      << "chart = bars\nchart.rows = all\nchart.columns = A, B\n";
  const std::string xlsx = out_ + "/bars.xlsx", pdf = out_ + "/bars.pdf";
  ASSERT_EQ(Print("41", "QXLTRP01[bars.rpt]", 5, xlsx), 0) << Errors();
  if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr)
    fs::copy_file(xlsx, fs::path(look) / "bars.xlsx", fs::copy_options::overwrite_existing);
  static const char kCategories[] = R"(
import re, sys, zipfile, openpyxl
from openpyxl.utils.cell import range_boundaries
z = zipfile.ZipFile(sys.argv[1])
wb = openpyxl.load_workbook(sys.argv[1])
charts = [n for n in z.namelist() if re.match(r'xl/charts/chart\d+\.xml$', n)]
print(len(charts))
xml = z.read(charts[0]).decode()
for cat in re.findall(r'<c:cat>(.*?)</c:cat>', xml, re.S):
    f = re.search(r'<c:f>(.*?)</c:f>', cat).group(1)
    m = re.match(r"^'?(.*?)'?!(.*)$", f)
    ws = wb[m.group(1).replace("''", "'")]
    c0, r0, c1, r1 = range_boundaries(m.group(2).replace('$', ''))
    cells = [ws.cell(row=r, column=c).value for r in range(r0, r1 + 1) for c in range(c0, c1 + 1)]
    cached = re.findall(r'<c:pt idx="\d+"><c:v>(.*?)</c:v></c:pt>', cat)
    print('|'.join(str(v) for v in cells) + '\t' + '|'.join(cached))
)";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kCategories, xlsx}, &said), 0) << said;
  // One chart; the series (every line of the statement) share the labels.
  std::istringstream in(said);
  std::string count, line;
  std::getline(in, count);
  EXPECT_EQ(count, "1");
  int series = 0;
  while (std::getline(in, line)) {
    ++series;
    EXPECT_EQ(line, "Fiscal 2025 Actual|Budget\tFiscal 2025 Actual|Budget");
  }
  EXPECT_GE(series, 2) << said;
  // The PDF's chart page prints the same labels under its axis.
  ASSERT_EQ(Print("41", "QXLTRP01[bars.rpt]", 1, pdf), 0) << Errors();
  int pages = 0;
  const std::vector<Word> words = PdfWords(pdf, &pages);
  ASSERT_EQ(pages, 2);
  const std::string chart = PageText(words, 2);
  EXPECT_NE(chart.find("Fiscal 2025 Actual"), std::string::npos) << chart;
}

// A chart of the percentage column plots the fractions the sheet holds,
// on a value axis laid over them (not over the printed hundredths, which
// would flatten the bars): read from the chart's XML, the axis' ends
// against the fractions of the statement's percentages.
TEST_F(ReportEngine, XlsxChartOfPercentagesHasItsAxisOverTheFractions) {
  WriteStatement("41");
  fs::create_directories(dir_ + "/layouts");
  std::ofstream(dir_ + "/layouts/percent.rpt")
      << "chart = bars\nchart.rows = all\nchart.columns = C\n";
  const std::string xlsx = out_ + "/percent.xlsx";
  ASSERT_EQ(Print("41", "QXLTRP01[percent.rpt]", 5, xlsx), 0) << Errors();
  static const char kAxis[] = R"py(
import re, sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
xml = z.read('xl/charts/chart1.xml').decode()
ax = re.search(r'<c:valAx>(.*?)</c:valAx>', xml, re.S).group(1)
print(re.search(r'<c:min val="([^"]+)"', ax).group(1), re.search(r'<c:max val="([^"]+)"', ax).group(1))
)py";
  std::string said;
  ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kAxis, xlsx}, &said), 0) << said;
  double lo = 0, hi = 0;
  ASSERT_EQ(std::sscanf(said.c_str(), "%lf %lf", &lo, &hi), 2) << said;
  double least = 0, most = 0;
  for (const Expected& e : ExpectedStatement()) {
    least = std::min(least, e.value[2] / 100);
    most = std::max(most, e.value[2] / 100);
  }
  EXPECT_LE(lo, least);
  EXPECT_GE(hi, most);
  // Round steps, at most eight of them: the axis reaches at most twice
  // past the largest fraction, never to the hundredths.
  EXPECT_LE(hi, 2 * most) << said;
  EXPECT_GE(lo, -2 * std::max(most, -least)) << said;
}

// Each laid-out XLS sheet prints as the PDF's page: the run's paper and
// orientation, the page's margins, and fitted one page wide (WSBOOL's
// fit flag with SETUP's one page wide, as many high as its page breaks
// make), for a letter portrait statement and the landscape runs on
// letter and A4 paper. The data-only XLS has no page setup.
TEST_F(ReportEngine, XlsPageSetupTakesTheRunsPaperAndFitsThePageWidth) {
  WriteStatement("41");
  WriteTwelvePeriods("45", 15840);
  WriteTwelvePeriods("46", 16839);
  struct Case {
    const char* run;
    const char* layout;
    int format;
    const char* setup;  // the reader's line: paper code, portrait, fit, margins
  } const cases[] = {
      // QXLTRP01's margins of 1080 twips (the run sets none of its own).
      {"41", "QXLTRP01", 3, "0 1 1 1 0 1 0.7500 0.7500 0.7500 0.7500"},
      // The twelve-period runs' own margins: 504, 504, 576 and 0 twips,
      // which the page takes as 360 (no top or bottom margin is narrower).
      {"45", "QXLTRL01[QXLTRL02.rpt]", 3, "0 1 0 1 0 1 0.3500 0.3500 0.4000 0.2500"},
      {"46", "QXLTRL01[QXA4L02.rpt]", 3, "0 9 0 1 0 1 0.3500 0.3500 0.4000 0.2500"},
      {"46", "QXLTRL01[QXA4L03.rpt]", 3, "0 9 0 1 0 1 0.3500 0.3500 0.4000 0.2500"},
      {"41", "QXLTRP01", 4, "0 - - - - - - - - -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + " format " + std::to_string(c.format));
    const std::string xls = out_ + "/setup.xls";
    ASSERT_EQ(Print(c.run, c.layout, c.format, xls), 0) << Errors();
    const XlsFacts f = ReadXlsRecords(xls);
    EXPECT_TRUE(f.Of("bad").empty()) << f.Of("bad")[0];
    EXPECT_EQ(f.Of("setup"), std::vector<std::string>{c.setup});
  }
}

// A graph layout's chart is a picture in the XLS, laid out and data only:
// the workbook's drawing group holds one PNG, the very PNG the RTF prints
// on the chart page, and the sheet's drawing anchors one picture shape
// (its object a picture) on rows of a chart row's height that hold no
// cell: in the laid-out sheet on the chart page's block (after the last
// page break), in the data-only sheet under the lines. A layout without
// a chart has no drawing at all.
TEST_F(ReportEngine, XlsHoldsTheChartAsTheRtfsPicture) {
  WriteTwelvePeriods("45", 15840);
  WriteTwelvePeriods("46", 16839);
  const struct {
    const char* run;
    const char* layout;
  } cases[] = {{"45", "QXLTRL01[QXLTRL02.rpt]"},
               {"45", "QXLTRL01[QXLTRL03.rpt]"},
               {"46", "QXLTRL01[QXA4L02.rpt]"},
               {"46", "QXLTRL01[QXA4L03.rpt]"}};
  static const char kCells[] = R"(
import sys, xlrd
wb = xlrd.open_workbook(sys.argv[1], formatting_info=True)
ws = wb.sheet_by_index(0)
print('breaks', *[b[0] for b in ws.horizontal_page_breaks])
print('cells', *[r for r in range(ws.nrows) if any(ws.cell_value(r, c) != '' for c in range(ws.ncols))])
)";
  for (const auto& c : cases) {
    const std::string rtf = out_ + "/chart.rtf";
    ASSERT_EQ(Print(c.run, c.layout, 2, rtf), 0) << Errors();
    const std::string picture = RtfPicturePng(Content(rtf));
    ASSERT_FALSE(picture.empty()) << "the RTF's picture";
    for (const int format : {3, 4}) {
      SCOPED_TRACE(std::string(c.layout) + " format " + std::to_string(format));
      const std::string xls = out_ + "/chart.xls";
      ASSERT_EQ(Print(c.run, c.layout, format, xls), 0) << Errors();
      const XlsFacts f = ReadXlsRecords(xls);
      ASSERT_TRUE(f.Of("bad").empty()) << f.Of("bad")[0];
      EXPECT_EQ(f.Of("group"), std::vector<std::string>{"1 2 1"}) << "one drawing of two shapes";
      ASSERT_EQ(f.Of("blip").size(), 1u);
      EXPECT_TRUE(f.png == picture) << "the XLS's PNG is the RTF's";
      EXPECT_GT(f.png.size(), 8224u) << "a drawing group that goes on in CONTINUE records";
      const std::vector<std::string> pictures = f.Of("picture");
      ASSERT_EQ(pictures.size(), 1u);
      std::istringstream p(pictures[0]);
      int sheet = -1, blip = 0, col0 = -1, row0 = -1, col1 = -1, row1 = -1, type = 0;
      std::string height;
      ASSERT_TRUE(p >> sheet >> blip >> col0 >> row0 >> col1 >> row1 >> type >> height)
          << pictures[0];
      EXPECT_EQ(sheet, 0);
      EXPECT_EQ(blip, 1);
      EXPECT_EQ(type, 8) << "a picture object";
      EXPECT_EQ(col0, 0);
      EXPECT_GT(col1, 3) << "across the columns";
      EXPECT_EQ(height, "300") << "rows of 15 points";
      // The picture is most of a landscape page high.
      EXPECT_GT((row1 - row0 + 1) * 15, 300);
      std::string said;
      ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kCells, xls}, &said), 0) << said;
      std::istringstream in(said);
      std::string word, line;
      std::vector<int> breaks, cells;
      for (std::getline(in, line); !line.empty(); line.clear(), std::getline(in, line)) {
        std::istringstream l(line);
        l >> word;
        for (int v = 0; l >> v;) (word == "breaks" ? breaks : cells).push_back(v);
      }
      for (int r : cells) EXPECT_TRUE(r < row0 || r > row1) << "a cell under the picture: " << r;
      if (format == 3) {
        ASSERT_FALSE(breaks.empty());
        EXPECT_GT(row0, breaks.back()) << "on the chart page's block";
        EXPECT_TRUE(cells.back() > row1) << "the chart page's footer under it";
      } else {
        EXPECT_TRUE(breaks.empty());
        EXPECT_GT(row0, cells.back()) << "under the lines";
      }
    }
  }
  const std::string xls = out_ + "/plain.xls";
  WriteStatement("41");
  ASSERT_EQ(Print("41", "QXLTRP01", 3, xls), 0) << Errors();
  const XlsFacts f = ReadXlsRecords(xls);
  EXPECT_TRUE(f.Of("group").empty() && f.Of("picture").empty() && f.png.empty());
}

// --- destinations and refusals ------------------------------------------------------

TEST_F(ReportEngine, FolderPrinterTakesOneJobWithItsCopiesAndCollation) {
  WriteStatement("41");
  const std::string folder = out_ + "/printer";
  fs::create_directories(folder);
  ::setenv("KLV_PRINTER", ("dir:" + folder).c_str(), 1);
  host::Report r(*session_, "QXLTRP01", "", "KLV test report");
  r.setParameter("SEQNO", "41");
  ASSERT_EQ(r.setDestination(1), 0);
  ASSERT_EQ(r.setCopies(3), 0);
  r.setCollate(true);
  const host::Status st = r.print();
  ::unsetenv("KLV_PRINTER");
  ASSERT_EQ(st, 0) << Errors();
  std::vector<std::string> jobs;
  for (const auto& e : fs::directory_iterator(folder)) jobs.push_back(e.path().filename().string());
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_NE(jobs[0].find("-copies3-collated.pdf"), std::string::npos) << jobs[0];
  int pages = 0;
  PdfWords(folder + "/" + jobs[0], &pages);
  EXPECT_EQ(pages, 1);
}

TEST_F(ReportEngine, HostDestinationWritesIntoTheUsersPrivateOutputFolder) {
  WriteStatement("41");
  for (const bool five : {true, false}) {
    host::Report r(*session_, "QXLTRP01", "", "KLV test report");
    r.setParameter("SEQNO", "41");
    r.setParameter("STATEMENT", "ISCYPY");
    if (five) {
      ASSERT_EQ(r.setDestination(5), 0);
    }
    ASSERT_EQ(r.print(), 0) << Errors();
    const std::string expected = dir_ + "/USER/ADMIN/KLV/ISCYPY_41.pdf";
    EXPECT_EQ(r.fileName(), expected);
    EXPECT_TRUE(fs::is_regular_file(expected));
    struct stat st {};
    ASSERT_EQ(::stat((dir_ + "/USER/ADMIN/KLV").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    bool said = false;
    for (const std::string& e : session_->errors())
      said = said || e == "report written to " + expected;
    EXPECT_TRUE(said) << Errors();
    session_->clearErrors();
  }
}

TEST_F(ReportEngine, RefusalsSayWhatIsWrongAndLeaveNoFile) {
  WriteStatement("41");
  // Run 43 is laid out wider than a letter page; run 44 has lines but no
  // page header; run 47 has a column at a negative position.
  WriteHead("43", 1, {{"PAGEWIDTH", "9660"}, {"XPOSA", "9000"}, {"WDTHA", "2000"}});
  Insert("QX0400", {{"SEQNO", "43"},
                    {"SECTNO", "1"},
                    {"ROWSEQ", "1"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Wide"},
                    {"COLA", "1.000"}});
  Insert("QX0400", {{"SEQNO", "44"},
                    {"SECTNO", "2"},
                    {"ROWSEQ", "1"},
                    {"RECTYPE", "0"},
                    {"GROUPDESC", "Headless"},
                    {"COLA", "1.000"}});
  WriteHead("47", 1, {{"XPOSA", "-100"}, {"WDTHA", "1000"}});
  // Run 48 has margins of its own, the left one below 0 (written behind
  // the report specification's back): it printed the page header alone.
  WriteHead("48", 1,
            {{"SWMARGINS", "1"},
             {"MGNLEFT", "-7200"},
             {"MGNRIGHT", "720"},
             {"MGNTOP", "720"},
             {"MGNBOTTOM", "720"}});
  struct Case {
    const char* run;
    const char* layout;
    host::Status status;
    const char* message;
  } const cases[] = {
      {"41", "QXNONE01", host::HOST_IO_ERROR, "report layout file not found: QXNONE01"},
      {"41", "QXLTRP01[../QXLTRP01.rpt]", host::HOST_BAD_ARGUMENT,
       "report layout name refused: QXLTRP01[../QXLTRP01.rpt]"},
      {"41", "../layouts/QXLTRP01", host::HOST_BAD_ARGUMENT, "report layout name refused"},
      {"41", "QXLTRP01[x\x01.rpt]", host::HOST_BAD_ARGUMENT, "report layout name refused"},
      {"41", "QXLTRP01[nouser.rpt]", host::HOST_IO_ERROR,
       "report layout file not found: nouser.rpt"},
      {"41", "", host::HOST_BAD_ARGUMENT, "no report layout given"},
      {"999", "QXLTRP01", host::DB_NOT_FOUND, "run 999 does not exist in company SAMINC"},
      {"12x", "QXLTRP01", host::HOST_BAD_ARGUMENT, "is no run number"},
      {"43", "QXLTRP01", host::HOST_BAD_ARGUMENT,
       "cannot print run 43 section 1 (layout QXLTRP01): the columns are laid out 11000 twips "
       "wide and the page prints 10080"},
      {"44", "QXLTRP01", host::HOST_BAD_ARGUMENT,
       "cannot print run 44 section 2 (layout QXLTRP01): the section has no page header"},
      {"47", "QXLTRP01", host::HOST_BAD_ARGUMENT,
       "cannot print run 47 section 1 (layout QXLTRP01): column A has a negative position"},
      {"48", "QXLTRP01", host::HOST_BAD_ARGUMENT,
       "cannot print run 48 section 1 (layout QXLTRP01): The left margin (MGNLEFT) is -7200 "
       "twips: a margin cannot be below 0."},
  };
  for (const Case& c : cases) {
    for (int format = 1; format <= 5; ++format) {
      SCOPED_TRACE(testing::Message() << c.run << " " << c.layout << " format " << format);
      session_->clearErrors();
      EXPECT_EQ(Print(c.run, c.layout, format, out_ + "/refused.out"), c.status);
      const std::vector<std::string> errors = session_->errors();
      ASSERT_EQ(errors.size(), 1u) << Errors();
      EXPECT_NE(errors[0].find(c.message), std::string::npos) << errors[0];
      EXPECT_TRUE(fs::is_empty(out_)) << "a file was left behind";
    }
  }
  // No spooler: the print system cannot be reached.
  ::setenv("CUPS_SERVER", "127.0.0.1:9", 1);
  ::unsetenv("KLV_PRINTER");
  host::Report r(*session_, "QXLTRP01", "", "KLV test report");
  r.setParameter("SEQNO", "41");
  ASSERT_EQ(r.setDestination(1), 0);
  session_->clearErrors();
  EXPECT_EQ(r.print(), host::HOST_IO_ERROR);
  ::unsetenv("CUPS_SERVER");
  ASSERT_EQ(session_->errors().size(), 1u);
  EXPECT_EQ(session_->errors()[0].rfind("cannot print", 0), 0u) << Errors();
  // Bad settings change nothing.
  EXPECT_EQ(r.setDestination(3), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(r.setFormat(6), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(r.setCopies(0), host::HOST_BAD_ARGUMENT);
}

// klvadmin print: the run through the standard layout of the paper it was
// laid out for, into the file and format asked for.
TEST_F(ReportEngine, KlvadminPrintsARun) {
  WriteStatement("41");
  WriteTwelvePeriods("45", 15840);
  const std::string klvadmin = std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin";
  // Out of the data folder, where print writes.
  const Scratch outside;
  ASSERT_FALSE(outside.path.empty());
  out_ = outside.path;
  ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
  std::string said;
  EXPECT_EQ(
      RunProgram({klvadmin, "--data", dir_, "print", kCompany, "41", "--out", out_ + "/a.pdf"},
                 &said),
      0);
  EXPECT_EQ(said, "printed run 41 of SAMINC through QXLTRP01 into " + out_ + "/a.pdf\n");
  EXPECT_EQ(RunProgram({klvadmin, "--data", dir_, "print", kCompany, "45", "--format", "xlsx",
                        "--out", out_ + "/b.xlsx"},
                       &said),
            0);
  EXPECT_EQ(said, "printed run 45 of SAMINC through QXLTRL01 into " + out_ + "/b.xlsx\n");
  ::unsetenv("KLV_ADMIN_PASSWORD");
  int pages = 0;
  EXPECT_NE(PageText(PdfWords(out_ + "/a.pdf", &pages), 1).find("Total revenue"),
            std::string::npos);
  const auto cells = Cells(out_ + "/b.xlsx", true);
  EXPECT_FALSE(cells.empty());
}

// klvadmin print into a file that cannot be written whole (its size limit
// is reached half-way, as on a full disk): one line naming the file and
// the cause, exit 1, and the old file kept byte for byte with nothing
// beside it, in every format.
TEST_F(ReportEngine, KlvadminPrintThatCannotFinishKeepsTheOldFile) {
  WriteStatement("41");
  const std::string klvadmin = std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin";
  const Scratch outside;
  ASSERT_FALSE(outside.path.empty());
  ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
  const std::string old = std::string("%PDF-1.5 the old statement\n\x00\xff", 29);
  for (const char* format : {"pdf", "rtf", "xls", "xls-data", "xlsx"}) {
    SCOPED_TRACE(format);
    const std::string whole = outside.path + "/whole." + format,
                      target = outside.path + "/statement." + format;
    std::string out, err;
    ASSERT_EQ(RunLimited({klvadmin, "--data", dir_, "print", kCompany, "41", "--format", format,
                          "--out", whole},
                         0, &out, &err),
              0)
        << err;
    const uintmax_t size = fs::file_size(whole);
    std::ofstream(target, std::ios::binary) << old;
    const std::set<std::string> before = Names(outside.path);
    EXPECT_EQ(RunLimited({klvadmin, "--data", dir_, "print", kCompany, "41", "--format", format,
                          "--out", target},
                         size / 2, &out, &err),
              1);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err,
              "klvadmin: print: " + target + " would pass the file size limit of this process\n");
    EXPECT_EQ(Content(target), old);
    EXPECT_EQ(Names(outside.path), before);
  }
  ::unsetenv("KLV_ADMIN_PASSWORD");
}

// klvadmin print refuses, in one line and before anything is printed, a
// run number that is none and an --out that names what it would destroy:
// a FIFO (or a device), a folder, a file of the data folder, directly or
// through a link. The refused target, the data folder and the folder
// printed into are left as they were.
TEST_F(ReportEngine, KlvadminPrintRefusesWhatItWouldDestroy) {
  WriteStatement("41");
  const std::string klvadmin = std::string(KLV_PLUGIN_DIR) + "/../bin/klvadmin";
  const Scratch outside;
  ASSERT_FALSE(outside.path.empty());
  const std::string& o = outside.path;
  const std::string fifo = o + "/fifo.pdf", folder = o + "/folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  fs::create_symlink(dir_ + "/SAMINC.db", o + "/link.pdf");
  fs::create_symlink(dir_, o + "/data");
  const std::string data = fs::canonical(dir_).string();
  struct Case {
    std::string seqno, target;
    int exit;
    std::string line;
  } const cases[] = {
      {"abc", o + "/a.pdf", 2,
       "klvadmin: print: 'abc' is no run number (digits) (see klvadmin print --help)"},
      {"41;", o + "/a.pdf", 2,
       "klvadmin: print: '41;' is no run number (digits) (see klvadmin print --help)"},
      {"41", fifo, 1,
       "klvadmin: print: --out " + fifo + " exists and is not a regular file; it is left alone"},
      {"41", folder + "/", 1,
       "klvadmin: print: --out " + folder + "/: the name is a folder; give the name of a file"},
      {"41", folder, 1,
       "klvadmin: print: --out " + folder + ": the name is a folder; give the name of a file"},
      {"41", dir_ + "/SAMINC.db", 1,
       "klvadmin: print: --out " + dir_ + "/SAMINC.db lies in the data folder " + data +
           "; print outside it"},
      {"41", o + "/link.pdf", 1,
       "klvadmin: print: --out " + o + "/link.pdf lies in the data folder " + data +
           "; print outside it"},
      {"41", o + "/data/new.pdf", 1,
       "klvadmin: print: --out " + o + "/data/new.pdf lies in the data folder " + data +
           "; print outside it"},
      {"41", o + "/none/a.pdf", 1,
       "klvadmin: print: --out " + o + "/none/a.pdf: the folder " + o + "/none does not exist"},
  };
  ::setenv("KLV_ADMIN_PASSWORD", kPassword, 1);
  const std::string company = Content(dir_ + "/SAMINC.db");
  const std::set<std::string> dataNames = Names(dir_), outNames = Names(o);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::string out, err;
    EXPECT_EQ(RunLimited({klvadmin, "--data", dir_, "print", kCompany, c.seqno, "--out", c.target},
                         0, &out, &err),
              c.exit);
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, c.line + "\n");
    EXPECT_EQ(Content(dir_ + "/SAMINC.db"), company);
    EXPECT_EQ(Names(dir_), dataNames);
    EXPECT_EQ(Names(o), outNames);
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_symlink(o + "/link.pdf"));
    EXPECT_TRUE(fs::is_empty(folder));
  }
  ::unsetenv("KLV_ADMIN_PASSWORD");
}

// The page's height is checked as its width is, measured as the pages are
// laid out: margins that leave a page less room than its page header,
// column headings, footer and one report line need are refused, whether
// the layout or the run sets them, in every format, with one line naming
// the page and each height; deep margins that leave room still print.
TEST_F(ReportEngine, APageWithoutRoomForItsHeaderAndOneLineIsRefused) {
  WriteStatement("41");
  WriteHead("48", 1,
            {{"SWMARGINS", "1"},
             {"MGNLEFT", "1080"},
             {"MGNRIGHT", "1080"},
             {"MGNTOP", "999999"},
             {"MGNBOTTOM", "1080"}});
  fs::create_directories(dir_ + "/layouts");
  // Letter paper is 15840 twips high.
  const std::pair<const char*, const char*> layouts[] = {
      {"top.rpt", "margin.top = 999999\n"},
      {"bottom.rpt", "margin.bottom = 999999\n"},
      {"short.rpt", "margin.top = 7000\nmargin.bottom = 8181\n"},
      {"tall.rpt", "margin.top = 13500\n"},
      {"deep.rpt", "margin.top = 3000\nmargin.bottom = 3000\n"}};
  for (const auto& [name, text] : layouts) std::ofstream(dir_ + "/layouts/" + name) << text;
  struct Case {
    const char* run;
    const char* layout;
    const char* room;  // nullptr: the run prints
  } const cases[] = {
      {"41", "QXLTRP01[top.rpt]", "-985239"},
      {"41", "QXLTRP01[bottom.rpt]", "-985239"},
      {"41", "QXLTRP01[short.rpt]", "659"},
      {"48", "QXLTRP01", "-985239"},
      // Room for the footer and a line, not for the page header as well.
      {"41", "QXLTRP01[tall.rpt]", "1260"},
      {"41", "QXLTRP01[deep.rpt]", nullptr},
  };
  for (const Case& c : cases) {
    for (int format = 1; format <= 5; ++format) {
      SCOPED_TRACE(testing::Message() << c.run << " " << c.layout << " format " << format);
      session_->clearErrors();
      const std::string file = out_ + "/page.out";
      const host::Status st = Print(c.run, c.layout, format, file);
      if (c.room == nullptr) {
        EXPECT_EQ(st, 0) << Errors();
        EXPECT_TRUE(fs::is_regular_file(file));
        fs::remove(file);
        continue;
      }
      EXPECT_EQ(st, host::HOST_BAD_ARGUMENT);
      const std::string errors = Errors();
      const std::string start = "cannot print run " + std::string(c.run) + " section 1 (layout " +
                                c.layout + "): page 1 has " + c.room +
                                " twips between its top and bottom margins, and its page header (";
      ASSERT_EQ(errors.substr(0, start.size()), start);
      long long header = 0, headings = 0, line = 0, footer = 0, need = 0;
      ASSERT_EQ(std::sscanf(errors.c_str() + start.size(),
                            "%lld), column headings (%lld), one report line (%lld) and footer "
                            "(%lld) need %lld",
                            &header, &headings, &line, &footer, &need),
                5)
          << errors;
      EXPECT_EQ(errors.back(), '\n');
      EXPECT_EQ(errors.find('\n'), errors.size() - 1) << "one line";
      EXPECT_EQ(header + headings + line + footer, need);
      EXPECT_GT(need, std::stoll(c.room));
      EXPECT_GT(header, 0);
      EXPECT_GT(headings, 0);
      EXPECT_EQ(footer, 8 * 20 * 5 / 2) << "two and a half lines of the layout's 8 points";
      EXPECT_TRUE(fs::is_empty(out_)) << "a file was left behind";
    }
  }
}

// A file that cannot be completed is absent: an export into a folder that
// does not exist fails and writes nothing anywhere.
TEST_F(ReportEngine, ExportIntoAMissingFolderFails) {
  WriteStatement("41");
  EXPECT_EQ(Print("41", "QXLTRP01", 1, out_ + "/none/statement.pdf"), host::HOST_IO_ERROR);
  EXPECT_NE(Errors().find("does not exist"), std::string::npos) << Errors();
  EXPECT_TRUE(fs::is_empty(out_));
}

// --- LibreOffice --------------------------------------------------------------------

// LibreOffice opens the RTF, XLS and XLSX files and finds the statement's
// texts and amounts in them. Run once per test run, in the optimised build
// (report.libreoffice sets KLV_REPORT_LIBREOFFICE); each conversion has a
// profile folder of its own.
class ReportLibreOffice : public ReportPages {};

TEST_F(ReportLibreOffice, OpensEveryFormat) {
  if (std::getenv("KLV_REPORT_LIBREOFFICE") == nullptr)
    GTEST_SKIP() << "LibreOffice runs in the optimised build only (report.libreoffice)";
  WriteStatement("41");
  // CSV in UTF-8 with the cells as shown (their number formats applied).
  static const char kCsv[] = "csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,true";
  struct Case {
    const char* file;
    int format;
    const char* convert;
    const char* converted;
  } const cases[] = {
      {"statement.rtf", 2, "txt:Text (encoded):UTF8", "statement.txt"},
      {"statement.xls", 3, kCsv, "statement.csv"},
      {"data.xls", 4, kCsv, "data.csv"},
      {"book.xlsx", 5, kCsv, "book.csv"},
  };
  int profile = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string in = out_ + "/" + c.file, conv = out_ + "/converted";
    ASSERT_EQ(Print("41", "QXLTRP01", c.format, in), 0) << Errors();
    const std::string profileDir = out_ + "/profile" + std::to_string(++profile);
    std::string log;
    ASSERT_EQ(RunProgram({"soffice", "-env:UserInstallation=file://" + profileDir, "--headless",
                          "--norestore", "--convert-to", c.convert, "--outdir", conv, in},
                         &log),
              0)
        << log;
    std::ifstream converted(conv + "/" + c.converted, std::ios::binary);
    ASSERT_TRUE(converted.good()) << log;
    std::ostringstream text;
    text << converted.rdbuf();
    const std::string t = text.str();
    for (const char* s : {"Zürich", "Total revenue", "1,235", "(0.40%)", "99-"})
      EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  }
}

// LibreOffice lays the RTF out on the same pages as the PDF: each page
// with its page header lines, its report lines and its page number.
TEST_F(ReportLibreOffice, LaysTheRtfOutOnThePdfsPages) {
  if (std::getenv("KLV_REPORT_LIBREOFFICE") == nullptr)
    GTEST_SKIP() << "LibreOffice runs in the optimised build only (report.libreoffice)";
  WritePagedRun("48");
  const std::string pdf = out_ + "/paged.pdf", rtf = out_ + "/paged.rtf",
                    conv = out_ + "/converted";
  ASSERT_EQ(Print("48", "QXLTRP01", 1, pdf), 0) << Errors();
  ASSERT_EQ(Print("48", "QXLTRP01", 2, rtf), 0) << Errors();
  std::string log;
  ASSERT_EQ(RunProgram(
                {"soffice", "-env:UserInstallation=file://" + out_ + "/profile-pages", "--headless",
                 "--norestore", "--convert-to", "pdf:writer_pdf_Export", "--outdir", conv, rtf},
                &log),
            0)
      << log;
  ASSERT_TRUE(fs::is_regular_file(conv + "/paged.pdf")) << log;
  const std::vector<PageFacts> ours = PdfPages(pdf), theirs = PdfPages(conv + "/paged.pdf");
  ASSERT_EQ(theirs.size(), ours.size());
  for (size_t p = 0; p < ours.size(); ++p) EXPECT_EQ(theirs[p], ours[p]) << "page " << p + 1;
}

// LibreOffice sets the RTF statement's headings and amounts where the PDF
// has them: the spanned heading over its span, each amount against its
// column's right edge (within the few points the two typesetters differ).
TEST_F(ReportLibreOffice, PlacesTheRtfStatementAsThePdf) {
  if (std::getenv("KLV_REPORT_LIBREOFFICE") == nullptr)
    GTEST_SKIP() << "LibreOffice runs in the optimised build only (report.libreoffice)";
  WriteStatement("41");
  const std::string pdf = out_ + "/statement.pdf", rtf = out_ + "/statement.rtf",
                    conv = out_ + "/converted";
  ASSERT_EQ(Print("41", "QXLTRP01", 1, pdf), 0) << Errors();
  ASSERT_EQ(Print("41", "QXLTRP01", 2, rtf), 0) << Errors();
  std::string log;
  ASSERT_EQ(RunProgram(
                {"soffice", "-env:UserInstallation=file://" + out_ + "/profile-place", "--headless",
                 "--norestore", "--convert-to", "pdf:writer_pdf_Export", "--outdir", conv, rtf},
                &log),
            0)
      << log;
  int pages = 0;
  const std::vector<Word> ours = PdfWords(pdf, &pages),
                          theirs = PdfWords(conv + "/statement.pdf", &pages);
  EXPECT_EQ(pages, 1);
  // The first word with this text, at or below the first "Fiscal".
  auto first = [](const std::vector<Word>& words, const std::string& text) -> const Word* {
    for (const Word& w : words)
      if (w.text == text) return &w;
    return nullptr;
  };
  for (const char* text : {"Fiscal", "Actual", "Budget", "Percent", "1,235", "(3)", "(0.40%)",
                           "99-", "1.20%-", "-1,235", "100.00%"}) {
    SCOPED_TRACE(text);
    const Word *a = first(ours, text), *b = first(theirs, text);
    ASSERT_TRUE(a != nullptr && b != nullptr);
    if (std::string(text) == "Fiscal") {
      // Centred: its middle, with the year after it, over the span.
      const Word *ya = nullptr, *yb = nullptr;
      for (const Word& w : ours)
        if (w.text == "2025" && std::fabs(w.yMax - a->yMax) < 1) ya = &w;
      for (const Word& w : theirs)
        if (w.text == "2025" && std::fabs(w.yMax - b->yMax) < 1) yb = &w;
      ASSERT_TRUE(ya != nullptr && yb != nullptr);
      EXPECT_NEAR((a->xMin + ya->xMax) / 2, (b->xMin + yb->xMax) / 2, 3.0);
    } else {
      EXPECT_NEAR(a->xMax, b->xMax, 3.0);
    }
  }
}

// LibreOffice lays an RTF with the report options block out on as many
// pages as the PDF has, none of them blank, the block on the PDF's page:
// the statement with its options under it, and runs whose options block
// ends at the foot of their one page (the most account lines that leave
// the PDF one page), under page headers of several heights so that the
// block ends at different heights over the footer, with a page header line
// at the foot, on the standard layout and on one with small margins. A
// word processor closes a document that ends in a table with a paragraph
// of its own, which must find room on that page, and sets the footer at
// its own distance from the paper's edge unless the file gives one.
TEST_F(ReportLibreOffice, RtfWithTheOptionsBlockHasThePdfsPagesAndNoBlankPage) {
  if (std::getenv("KLV_REPORT_LIBREOFFICE") == nullptr)
    GTEST_SKIP() << "LibreOffice runs in the optimised build only (report.libreoffice)";
  WriteStatement("41");
  // Run k * 100000 + size * 1000 + n, printed through layout k: n account
  // lines under a third page header line of `size` points, and the
  // options block; written once.
  const char* const layouts[] = {"QXLTRP01", "QXLTRP01[low.rpt]"};
  fs::create_directories(dir_ + "/layouts");
  std::ofstream(dir_ + "/layouts/low.rpt") << "margin.top = 360\nmargin.bottom = 360\n";
  std::set<std::string> written;
  const auto WriteLines = [&](int k, int size, int n) {
    const std::string run = std::to_string(k * 100000 + size * 1000 + n);
    if (!written.insert(run).second) return run;
    WriteHead(run, 1,
              {{"XPOSA", "4320"},
               {"WDTHA", "1780"},
               {"FNTSIZE3", std::to_string(size)},
               {"TEXT4", "Footnote at the foot"},
               {"PRNTBTTM4", "1"}});
    for (int i = 1; i <= n; ++i)
      Insert("QX0400", {{"SEQNO", run},
                        {"SECTNO", "1"},
                        {"ROWSEQ", std::to_string(i)},
                        {"RECTYPE", "0"},
                        {"GROUPBY", std::to_string(i)},
                        {"GROUPDESC", "Account" + std::to_string(i)},
                        {"COLA", "1.000"}});
    return run;
  };
  const auto PdfPageCount = [&](const std::string& run, const std::string& layout) {
    const std::string pdf = out_ + "/count" + run + ".pdf";
    EXPECT_EQ(Print(run, layout, 1, pdf), 0) << Errors();
    int pages = 0;
    PdfWords(pdf, &pages);
    fs::remove(pdf);
    return pages;
  };
  std::vector<std::pair<std::string, std::string>> runs = {{"41", "QXLTRP01"}};
  for (int k = 0; k < 2; ++k) {
    for (const int size : {9, 13, 18}) {
      int fits = 1, overflows = 160;
      ASSERT_EQ(PdfPageCount(WriteLines(k, size, fits), layouts[k]), 1);
      ASSERT_GT(PdfPageCount(WriteLines(k, size, overflows), layouts[k]), 1);
      while (overflows - fits > 1) {
        const int mid = (fits + overflows) / 2;
        (PdfPageCount(WriteLines(k, size, mid), layouts[k]) == 1 ? fits : overflows) = mid;
      }
      runs.emplace_back(WriteLines(k, size, fits), layouts[k]);
    }
  }
  const std::string conv = out_ + "/converted";
  std::vector<std::string> convert = {
      "soffice",      "-env:UserInstallation=file://" + out_ + "/profile-options",
      "--headless",   "--norestore",
      "--convert-to", "pdf:writer_pdf_Export",
      "--outdir",     conv};
  for (const auto& [run, layout] : runs) {
    ASSERT_EQ(Print(run, layout, 1, out_ + "/r" + run + ".pdf"), 0) << Errors();
    ASSERT_EQ(Print(run, layout, 2, out_ + "/r" + run + ".rtf"), 0) << Errors();
    convert.push_back(out_ + "/r" + run + ".rtf");
  }
  std::string log;
  ASSERT_EQ(RunProgram(convert, &log), 0) << log;
  for (const auto& [run, layout] : runs) {
    SCOPED_TRACE("run " + run + " through " + layout);
    const std::string pdf = out_ + "/r" + run + ".pdf", theirPdf = conv + "/r" + run + ".pdf";
    ASSERT_TRUE(fs::is_regular_file(theirPdf)) << log;
    if (const char* look = std::getenv("KLV_REPORT_NEW_REFERENCE"); look != nullptr) {
      for (const std::string& f : {pdf, out_ + "/r" + run + ".rtf"})
        fs::copy_file(f, fs::path(look) / fs::path(f).filename(),
                      fs::copy_options::overwrite_existing);
      fs::copy_file(theirPdf, fs::path(look) / ("lo-r" + run + ".pdf"),
                    fs::copy_options::overwrite_existing);
    }
    int ours = 0, theirs = 0;
    const std::vector<Word> pdfWords = PdfWords(pdf, &ours), words = PdfWords(theirPdf, &theirs);
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(theirs, ours);
    // A page of LibreOffice's with nothing but its footer is blank.
    for (int p = 1; p <= theirs; ++p) {
      const std::string text = PageText(words, p);
      EXPECT_TRUE(text.find("Account") != std::string::npos ||
                  text.find("Revenue") != std::string::npos)
          << "page " << p << ": " << text;
    }
    const auto optionsPage = [](const std::vector<Word>& w) {
      for (size_t i = 0; i + 1 < w.size(); ++i)
        if (w[i].text == "Report" && w[i + 1].text == "options") return w[i].page;
      return 0;
    };
    EXPECT_EQ(optionsPage(pdfWords), 1);
    EXPECT_EQ(optionsPage(words), optionsPage(pdfWords));
  }
}

// LibreOffice reads the XLS's page setup and its chart picture: saved as
// XLSX (both files in one conversion), each sheet keeps the run's paper,
// orientation, margins and its fit one page wide, and the graph layout's
// sheet holds the picture as an image part, the PNG the XLS holds.
TEST_F(ReportLibreOffice, ReadsTheXlsPageSetupAndChartPicture) {
  if (std::getenv("KLV_REPORT_LIBREOFFICE") == nullptr)
    GTEST_SKIP() << "LibreOffice runs in the optimised build only (report.libreoffice)";
  WriteStatement("41");
  WriteTwelvePeriods("46", 16839);
  const std::string statement = out_ + "/statement.xls", graph = out_ + "/graph.xls",
                    conv = out_ + "/converted";
  ASSERT_EQ(Print("41", "QXLTRP01", 3, statement), 0) << Errors();
  ASSERT_EQ(Print("46", "QXLTRL01[QXA4L02.rpt]", 3, graph), 0) << Errors();
  const XlsFacts facts = ReadXlsRecords(graph);
  ASSERT_FALSE(facts.png.empty());
  std::string log;
  ASSERT_EQ(
      RunProgram({"soffice", "-env:UserInstallation=file://" + out_ + "/profile-xls", "--headless",
                  "--norestore", "--convert-to", "xlsx", "--outdir", conv, statement, graph},
                 &log),
      0)
      << log;
  // The first sheet's page setup; the images of the workbook, each as
  // "image BYTES" with its bytes' hex.
  static const char kRead[] = R"(
import sys, zipfile, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
p, m = ws.page_setup, ws.page_margins
print('setup', p.paperSize, p.orientation, p.fitToWidth, p.fitToHeight,
      ws.sheet_properties.pageSetUpPr.fitToPage, '%.2f %.2f %.2f %.2f' % (m.left, m.right, m.top, m.bottom))
for name in zipfile.ZipFile(sys.argv[1]).namelist():
    if name.startswith('xl/media/'):
        print('image', zipfile.ZipFile(sys.argv[1]).read(name).hex())
)";
  struct Case {
    std::string file;
    const char* setup;
    bool image;
  } const cases[] = {
      {conv + "/statement.xlsx", "setup 1 portrait 1 0 True 0.75 0.75 0.75 0.75", false},
      {conv + "/graph.xlsx", "setup 9 landscape 1 0 True 0.35 0.35 0.40 0.25", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string said;
    ASSERT_EQ(RunProgram({"/usr/bin/python3", "-c", kRead, c.file}, &said), 0) << log;
    std::istringstream in(said);
    std::string setup;
    std::getline(in, setup);
    EXPECT_EQ(setup, c.setup);
    std::vector<std::string> images;
    for (std::string line; std::getline(in, line);) images.push_back(line);
    if (!c.image) {
      EXPECT_TRUE(images.empty());
      continue;
    }
    ASSERT_EQ(images.size(), 1u) << said;
    static const char kHex[] = "0123456789abcdef";
    std::string hex;
    for (const char b : facts.png)
      hex += kHex[static_cast<unsigned char>(b) >> 4], hex += kHex[b & 15];
    EXPECT_TRUE(images[0] == "image " + hex) << "the XLS's PNG";
  }
}

}  // namespace
}  // namespace klvtest
