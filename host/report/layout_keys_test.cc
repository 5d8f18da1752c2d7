// Every key a layout file may hold changes what is printed, in every
// format that can show it: a run held in memory printed through a copy of
// the standard letter layout with one key changed, each format's file
// against the one printed through the layout as it stands.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "document.h"
#include "document_testing.h"
#include "layout.h"
#include "tests/report/report_fixture.h"
#include "writers.h"

namespace host::report {
namespace {

using document_testing::BuildDocument;
using document_testing::Fields;
using document_testing::MakeRows;

// A sink that keeps every byte.
class KeptBytes : public ByteSink {
 public:
  bool write(const void* data, size_t n) override {
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  const std::string& failure() const override { return none_; }
  void fail(int) override {}
  std::string bytes;

 private:
  std::string none_;
};

// The standard output of `argv` (no shell); "" when it fails.
std::string ProgramOutput(const std::vector<std::string>& argv) {
  std::string out;
  return klvtest::RunProgram(argv, &out) == 0 ? out : "";
}

enum KeyFormatBit { kPdf = 1, kRtf = 2, kXls = 4, kXlsData = 8, kXlsx = 16 };

struct KeyFormat {
  int bit;
  const char* name;
  Status (*write)(const Document&, ByteSink*, std::string*);
};

const KeyFormat kKeyFormats[] = {
    {kPdf, "pdf", writePdf},
    {kRtf, "rtf", writeRtf},
    {kXls, "xls",
     [](const Document& d, ByteSink* s, std::string* w) { return writeXls(d, false, s, w); }},
    {kXlsData, "xls-data",
     [](const Document& d, ByteSink* s, std::string* w) { return writeXls(d, true, s, w); }},
    {kXlsx, "xlsx", writeXlsx},
};

// The file of `doc` in `format` without what changes from one print to
// the next: the PDF's dates, the workbook's properties (its parts are
// compared one by one, unpacked).
std::string KeyPrinted(const Document& doc, const KeyFormat& format,
                       const std::filesystem::path& scratch) {
  KeptBytes sink;
  std::string why;
  EXPECT_EQ(format.write(doc, &sink, &why), 0) << format.name << ": " << why;
  if (format.bit == kPdf) {
    static const std::regex kDates(R"(/(CreationDate|ModDate) \([^)]*\))");
    return std::regex_replace(sink.bytes, kDates, "");
  }
  if (format.bit != kXlsx) return sink.bytes;
  const std::filesystem::path file = scratch / "book.xlsx";
  std::ofstream(file, std::ios::binary) << sink.bytes;
  const std::string parts =
      ProgramOutput({"/usr/bin/python3", "-c",
                     "import sys, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "for n in sorted(z.namelist()):\n"
                     "    if n != 'docProps/core.xml':\n"
                     "        sys.stdout.buffer.write(n.encode() + b'\\n' + z.read(n) + b'\\n')\n",
                     file.string()});
  std::filesystem::remove(file);
  EXPECT_FALSE(parts.empty()) << "the workbook does not unpack";
  return parts;
}

// A letter statement of one section: a page header line, a heading, and
// forty lines (accounts and calculated lines, two amount columns) in the
// default font at the designs' 8 points; page numbers and the audit line.
class KeyRun {
 public:
  // `family`: the font the lines' texts name.
  explicit KeyRun(const std::string& family = "<Default>") {
    Fields head = {{"SECTNO", "1"},      {"PAGEWIDTH", "9600"}, {"XPOSDESC", "0"},
                   {"WDTHDESC", "3600"}, {"TEXT1", "Sample"},   {"FNTNAME1", "<Default>"},
                   {"FNTSIZE1", "8"},    {"ROUNDING", "1"},     {"SWPAGENOS", "1"},
                   {"SWAUDTINFO", "1"},  {"XPOSA", "3600"},     {"WDTHA", "1800"},
                   {"XPOSB", "5400"},    {"WDTHB", "1800"}};
    run_.seqno = "9";
    run_.head = MakeRows<HeadView>({head});
    run_.headings[0] = MakeRows<HeadingView>({{{"SECTNO", "1"},
                                               {"COLA", "Actual"},
                                               {"COLB", "Budget"},
                                               {"FNTNAME", "<Default>"},
                                               {"FNTSIZE", "8"}}});
    for (int i = 1; i <= 40; ++i) {
      lines_.push_back({{"SECTNO", "1"},
                        {"ROWSEQ", std::to_string(i)},
                        {"RECTYPE", i % 4 == 0 ? "1" : "0"},
                        {"GROUPDESC", (i % 4 == 0 ? "Total " : "Account ") + std::to_string(i)},
                        {"TXTFNTNAME", family},
                        {"TXTFNTSIZE", "8"},
                        {"CURFNTNAME", "<Default>"},
                        {"CURFNTSIZE", "8"},
                        {"COLA", std::to_string(i * 100) + ".000"},
                        {"COLB", std::to_string(i * 70) + ".000"}});
    }
  }

  Document Build(const Layout& layout) const {
    PrintContext ctx;
    ctx.user = "ADMIN";
    ctx.dateTime = "2025-12-31 23:59";
    ctx.title = "Statement";
    ctx.fontInstalled = fontInstalled;
    return BuildDocument(run_, layout, ctx, lines_);
  }

 private:
  RunData run_;
  std::vector<Fields> lines_;
};

class LayoutKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    ::setenv("KLV_LAYOUTS", KLV_SOURCE_DIR "/layouts", 1);
    std::string why;
    ASSERT_EQ(loadLayout("QXLTRP01", "", &standard_, &why), 0) << why;
    scratch_ = std::filesystem::temp_directory_path() /
               ("klv-layout-keys-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(scratch_);
  }
  void TearDown() override {
    ::unsetenv("KLV_LAYOUTS");
    std::filesystem::remove_all(scratch_);
  }

  // The standard letter layout with the lines `text` laid over it, as a
  // copy of its file that holds them.
  Layout Copy(const std::string& text) {
    Layout l = standard_;
    std::string why;
    EXPECT_EQ(parseLayout(text, "copy.rpt", false, &l, &why), 0) << why;
    return l;
  }

  Layout standard_;
  std::filesystem::path scratch_;
  KeyRun run_;
};

// Each key changed in a copy of the standard layout changes the file of
// every format that can show it (a chart needs a format with pictures or
// charts: not the XLS; the data-only XLS has no pages, margins or
// footer; the workbooks name no paper of a size of its own). The files of the layout as it stands
// are the same from one print to the next, so that a difference is the key's.
TEST_F(LayoutKeys, EveryKeyChangesThePrintedFileInEveryFormatThatShowsIt) {
  constexpr int kPaged = kPdf | kRtf | kXls | kXlsx;
  constexpr int kCharted = kPdf | kRtf | kXlsx;
  constexpr int kAll = kPaged | kXlsData;
  const std::string bars = "chart = bars\nchart.title = Amounts\n";
  struct Case {
    std::string base;    // laid over the standard layout for both prints
    std::string change;  // the key changed
    int formats;         // where the file changes
  } const cases[] = {
      {"", "paper = A3\n", kPaged},
      // The workbooks know the standard papers only: a paper of its own
      // prints there as letter, its pages broken for its height.
      {"", "paper = 14400x18000\n", kPdf | kRtf},
      {"", "orientation = landscape\n", kPaged},
      {"", "margin.left = 600\n", kPaged},
      {"", "margin.right = 600\n", kPaged},
      {"", "margin.top = 2000\n", kPaged},
      {"", "margin.bottom = 2000\n", kPaged},
      {"", "font = DejaVu Serif\n", kAll},
      {"", "font.size = 12\n", kAll},
      {"", "footer.pages = no\n", kPaged},
      {"", "footer.audit = no\n", kPaged},
      {"", "chart = lines\n", kCharted},
      {bars, "chart = lines\n", kCharted},
      {bars, "chart.rows = all\n", kCharted},
      {bars, "chart.columns = B\n", kCharted},
      {bars, "chart.title = Other amounts\n", kCharted},
  };
  std::map<std::string, std::map<int, std::string>> before;  // base -> format -> file
  for (const Case& c : cases) {
    if (before.count(c.base) != 0) continue;
    const Document doc = run_.Build(Copy(c.base));
    for (const KeyFormat& f : kKeyFormats) {
      SCOPED_TRACE(c.base + f.name);
      before[c.base][f.bit] = KeyPrinted(doc, f, scratch_);
      ASSERT_TRUE(KeyPrinted(run_.Build(Copy(c.base)), f, scratch_) == before[c.base][f.bit])
          << "the same layout prints another file";
    }
  }
  for (const Case& c : cases) {
    const Document doc = run_.Build(Copy(c.base + c.change));
    for (const KeyFormat& f : kKeyFormats) {
      if ((c.formats & f.bit) == 0) continue;
      SCOPED_TRACE(c.base + c.change + f.name);
      EXPECT_TRUE(KeyPrinted(doc, f, scratch_) != before[c.base][f.bit])
          << "the key changes nothing";
    }
  }
}

// font.size is the size of the layout's font: a text in it (the designs'
// "<Default>", here at their 8 points) prints at its size times font.size
// / 8, and the PDF shows it so (pdftotext's word boxes grow by as much); a
// text that names an installed family of its own keeps its size.
TEST_F(LayoutKeys, FontSizeScalesTheTextsInTheLayoutsFont) {
  const Document standard = run_.Build(Copy(""));
  const Document large = run_.Build(Copy("font.size = 12\n"));
  ASSERT_FALSE(standard.sections.empty());
  ASSERT_FALSE(large.sections.empty());
  const Cell& was = standard.sections[0].body.front().cells.front();
  const Cell& is = large.sections[0].body.front().cells.front();
  EXPECT_EQ(was.text, "Account 1");
  EXPECT_EQ(was.font.size, 8);
  EXPECT_EQ(is.font.size, 12);
  EXPECT_EQ(large.sections[0].header.front().cells.front().font.size, 12);

  // The word "Account" on the PDF's first page, its box's height.
  const auto height = [&](const Document& doc) {
    const std::filesystem::path pdf = scratch_ / "size.pdf";
    std::ofstream(pdf, std::ios::binary) << KeyPrinted(doc, kKeyFormats[0], scratch_);
    const std::string boxes =
        ProgramOutput({"/usr/bin/pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
    std::filesystem::remove(pdf);
    static const std::regex kWord(
        R"re(<word xMin="[0-9.]+" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="([0-9.]+)">Account</word>)re");
    std::smatch m;
    if (!std::regex_search(boxes, m, kWord)) return 0.0;
    return std::stod(m[2]) - std::stod(m[1]);
  };
  const double small = height(standard), big = height(large);
  ASSERT_GT(small, 0);
  EXPECT_NEAR(big / small, 12.0 / 8.0, 0.05);

  // A family of its own keeps the size it was given.
  const Document own = KeyRun("DejaVu Serif").Build(Copy("font.size = 12\n"));
  ASSERT_FALSE(own.sections.empty());
  const Cell& named = own.sections[0].body.front().cells.front();
  EXPECT_EQ(named.font.family, "DejaVu Serif");
  EXPECT_EQ(named.font.size, 8);
}

// A value its key does not take is refused in one line saying what the
// key takes, and a number outside its range that it is out of it; a value
// at either end of a range is taken. The key is known: it is never called
// a setting a layout may not hold.
TEST_F(LayoutKeys, AValueItsKeyDoesNotTakeSaysWhatItTakes) {
  const struct {
    const char* text;
    const char* says;  // nullptr: taken
  } cases[] = {
      {"font.size = 0", "font.size 0 is out of its range, 4 to 72 points"},
      {"font.size = 3", "font.size 3 is out of its range, 4 to 72 points"},
      {"font.size = 73", "font.size 73 is out of its range, 4 to 72 points"},
      {"font.size = 99999999999999999999",
       "font.size 99999999999999999999 is out of its range, "
       "4 to 72 points"},
      {"font.size = 4", nullptr},
      {"font.size = 72", nullptr},
      {"font.size = -1", "font.size takes a whole number of points from 4 to 72"},
      {"font.size = 10.5", "font.size takes a whole number of points from 4 to 72"},
      {"font.size =", "font.size takes a whole number of points from 4 to 72"},
      {"margin.left = 1000000", "margin.left 1000000 is out of its range, 0 to 999999 twips"},
      {"margin.top = 0", nullptr},
      {"margin.bottom = 1in", "margin.bottom takes a whole number of twips from 0 to 999999"},
      {"footer.pages = maybe", "footer.pages takes yes or no"},
      {"footer.audit = NO", nullptr},
      {"chart = pie", "chart takes none, bars or lines"},
      {"chart.rows = some", "chart.rows takes calculated, accounts or all"},
      {"chart.columns = A-ZZ",
       "chart.columns takes column letters (A to CU) and ranges of them, separated by commas "
       "(\"A-L\", \"A, C, E-G\")"},
      {"font =", "font takes the name of a font family"},
      {"paper = A9",
       "paper takes letter, legal, A4, A3, A2 or WIDTHxHEIGHT in twips (each at least 1440)"},
      {"orientation = sideways", "orientation takes portrait or landscape"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Layout l = standard_;
    std::string why;
    const Status st = parseLayout(std::string(c.text) + "\n", "copy.rpt", false, &l, &why);
    if (c.says == nullptr) {
      EXPECT_EQ(st, 0) << why;
      continue;
    }
    EXPECT_EQ(st, HOST_INVALID_NUMBER);
    EXPECT_EQ(why, "report layout copy.rpt line 1: \"" + std::string(c.text) +
                       "\" is refused: " + c.says);
  }
}

// A key the parser does not know is refused in one line naming the file,
// the line and the key; so is a user layout that turns the page.
TEST_F(LayoutKeys, AKeyWithoutAnEffectIsRefused) {
  const struct {
    const char* text;
    bool user;
    const char* says;
  } cases[] = {
      {"font.colour = red\n", false,
       "report layout copy.rpt line 1: \"font.colour = red\" is not a setting a layout may hold"},
      {"# a comment\nheader.size = 9\n", false,
       "report layout copy.rpt line 2: \"header.size = 9\" is not a setting a layout may hold"},
      {"orientation = landscape\n", true,
       "report layout copy.rpt line 1: \"orientation = landscape\" is not a setting a user "
       "layout may hold"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    Layout l = standard_;
    std::string why;
    EXPECT_EQ(parseLayout(c.text, "copy.rpt", c.user, &l, &why), HOST_INVALID_NUMBER);
    EXPECT_EQ(why, c.says);
  }
}

}  // namespace
}  // namespace host::report
