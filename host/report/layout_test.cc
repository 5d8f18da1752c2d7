// Layout files: every standard and graph layout of the layouts folder
// loads with the paper it names; user layouts lie over their base; names
// that could reach outside the layout folders are refused; faulty lines are
// named.
#include "layout.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/paper.h"
#include "host/report.h"

namespace {

using host::report::ChartKind;
using host::report::Layout;
using host::report::loadLayout;

TEST(LayoutTest, StandardLayoutsLeaveTheWidthTheGeneratorLaysOutFor) {
  struct Case {
    const char* name;
    int paper, orientation;
  } const cases[] = {
      {"QXLTRP01", 0, 0}, {"QXLGLP01", 1, 0}, {"QXA4P01", 2, 0}, {"QXA3P01", 3, 0},
      {"QXLTRL01", 0, 1}, {"QXLGLL01", 1, 1}, {"QXA4L01", 2, 1}, {"QXA3L01", 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    std::string why;
    ASSERT_EQ(loadLayout(c.name, "", &l, &why), 0) << why;
    EXPECT_EQ(l.paper, c.paper);
    EXPECT_EQ(l.orientation, c.orientation);
    host::PaperSize p{};
    ASSERT_TRUE(host::paperSize(c.paper, host::kPortrait, &p));
    EXPECT_EQ(l.paperWidthMilli, p.widthMilli);
    EXPECT_EQ(l.marginLeft + l.marginRight, host::kDefaultSideMarginsTwips);
    EXPECT_EQ(l.chart, ChartKind::kNone);
  }
}

TEST(LayoutTest, GraphLayoutsLieOverTheirBaseAndKeepItsOrientation) {
  struct Case {
    const char* name;
    ChartKind chart;
  } const cases[] = {{"QXLTRL01[QXLTRL02.rpt]", ChartKind::kBars},
                     {"QXLTRL01[QXA4L02.rpt]", ChartKind::kBars},
                     {"QXLTRL01[QXLTRL03.rpt]", ChartKind::kLines},
                     {"QXLTRL01[QXA4L03.rpt]", ChartKind::kLines}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Layout l;
    std::string why;
    ASSERT_EQ(loadLayout(c.name, "", &l, &why), 0) << why;
    EXPECT_EQ(l.chart, c.chart);
    EXPECT_EQ(l.orientation, host::kLandscape);
    EXPECT_FALSE(l.chartTitle.empty());
  }
}

TEST(LayoutTest, UserLayoutsComeFromTheDataDirectoryAndMayNotTurnThePage) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("klv-layout-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data / "layouts");
  std::ofstream(data / "layouts" / "mine.rpt") << "# mine\nfont = DejaVu Serif\nfont.size = 10\n"
                                                  "paper = 12000x16000\n";
  std::ofstream(data / "layouts" / "turn.rpt") << "orientation = landscape\n";
  std::ofstream(data / "layouts" / "bad.rpt") << "font.size = huge\n";
  Layout l;
  std::string why;
  ASSERT_EQ(loadLayout("QXLTRP01[mine.rpt]", data.string(), &l, &why), 0) << why;
  EXPECT_EQ(l.font, "DejaVu Serif");
  EXPECT_EQ(l.fontSize, 10);
  EXPECT_TRUE(l.userPaper);
  EXPECT_EQ(l.paper, host::kPaperUser);
  EXPECT_EQ(l.paperWidthMilli, 12000000);
  EXPECT_EQ(l.orientation, host::kPortrait);
  EXPECT_EQ(loadLayout("QXLTRP01[turn.rpt]", data.string(), &l, &why), host::HOST_INVALID_NUMBER);
  EXPECT_EQ(why,
            "report layout turn.rpt line 1: \"orientation = landscape\" is not a setting a user "
            "layout may hold");
  EXPECT_EQ(loadLayout("QXLTRP01[bad.rpt]", data.string(), &l, &why), host::HOST_INVALID_NUMBER);
  EXPECT_NE(why.find("bad.rpt line 1"), std::string::npos) << why;
  std::filesystem::remove_all(data);
}

TEST(LayoutTest, NamesThatCouldLeaveTheLayoutFoldersAreRefused) {
  const char* refused[] = {"../QXLTRP01",        "QXLTRP01[../secret.rpt]",
                           "QXLTRP01[a/b.rpt]",  "/etc/passwd",
                           "QXLTRP01[..]",       "QX\\LTRP01",
                           "QXLTRP01[x\tx.rpt]", "QXLTRP01[",
                           "QXLTRP01[a]b]",      "QXLTRP01[]"};
  for (const char* name : refused) {
    SCOPED_TRACE(name);
    Layout l;
    std::string why;
    EXPECT_EQ(loadLayout(name, "", &l, &why), host::HOST_BAD_ARGUMENT);
    EXPECT_EQ(why.rfind("report layout name refused: ", 0), 0u) << why;
  }
  Layout l;
  std::string why;
  EXPECT_EQ(loadLayout(std::string("QXLTRP01\0x", 10), "", &l, &why), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(loadLayout("", "", &l, &why), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(why,
            "no report layout given: the report specification names no layout for its page size");
  EXPECT_EQ(loadLayout("QXNONE", "", &l, &why), host::HOST_IO_ERROR);
  EXPECT_EQ(why, "report layout file not found: QXNONE");
}

// A refused line is shown with its control characters, C1 controls and
// the bytes that are no UTF-8 escaped, never raw: a layout file cannot
// write terminal controls into a message. Printable text, UTF-8 included,
// shows as it is.
TEST(LayoutTest, RefusedLinesShowTheirUnprintableBytesEscaped) {
  const std::string size = "is refused: font.size takes a whole number of points from 4 to 72";
  const std::string chart = "is refused: chart takes none, bars or lines";
  struct Case {
    std::string line, shown, says;
  } const cases[] = {
      {"font.size = \x1b[2J\x1b]0;owned\x07", "font.size = \\x1B[2J\\x1B]0;owned\\x07", size},
      {"chart = bars\x7f", "chart = bars\\x7F", chart},
      {"chart = lignes \xe9t\xe9", "chart = lignes \\xE9t\\xE9", chart},
      {"chart = \xc2\x9b"
       "31m",
       "chart = \\xC2\\x9B31m", chart},
      {"chart = \xed\xa0\x80", "chart = \\xED\\xA0\\x80", chart},
      {"chart = lignes \xc3\xa9t\xc3\xa9 \\ fin", "chart = lignes \xc3\xa9t\xc3\xa9 \\\\ fin",
       chart},
      {"chart\tbars", "chart\\x09bars", "is not a setting a user layout may hold"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    Layout l;
    std::string why;
    EXPECT_EQ(host::report::parseLayout("# comment\n" + c.line + "\n", "mine.rpt", true, &l, &why),
              host::HOST_INVALID_NUMBER);
    EXPECT_EQ(why, "report layout mine.rpt line 2: \"" + c.shown + "\" " + c.says);
  }
  Layout l;
  std::string why;
  EXPECT_EQ(loadLayout("QXLTRP01[x\x1b[31m.rpt]", "", &l, &why), host::HOST_BAD_ARGUMENT);
  EXPECT_EQ(why, "report layout name refused: QXLTRP01[x\\x1B[31m.rpt]");
}

// A user layout of the data directory may not name a paper: a run prints
// on the paper its specification was laid out for, so the line is refused
// and says where the paper is set. A paper of its own (WIDTHxHEIGHT, for a
// user-defined paper size) stays, and so does the paper a graph layout of
// the layouts folder names behind a letter layout.
TEST(LayoutTest, AUserLayoutNamingAPaperIsRefusedWithWhereThePaperIsSet) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("klv-layout-paper-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data / "layouts");
  struct Case {
    const char* paper;
    bool refused;
  } const cases[] = {
      {"A4", true}, {"letter", true},       {"Legal", true},    {"a3", true},
      {"A2", true}, {"12000x16000", false}, {"nonsense", false}};  // not refused here: named as a
                                                                   // bad line by parsing
  for (const Case& c : cases) {
    SCOPED_TRACE(c.paper);
    std::ofstream(data / "layouts" / "mine.rpt")
        << "# mine\nfont.size = 9\npaper = " << c.paper << "\n";
    Layout l;
    std::string why;
    const host::Status s = loadLayout("QXLTRP01[mine.rpt]", data.string(), &l, &why);
    if (c.refused) {
      EXPECT_EQ(s, host::HOST_INVALID_NUMBER);
      EXPECT_EQ(why, std::string("report layout mine.rpt line 3: \"paper = ") + c.paper +
                         "\" is refused: the paper is set by PAGESIZE of the report "
                         "specification (a user layout may give only a paper of its own, "
                         "WIDTHxHEIGHT, for PAGESIZE 5)");
    } else {
      EXPECT_EQ(s == 0, std::string(c.paper) != "nonsense") << why;
    }
  }
  for (const char* graph : {"QXLTRL01[QXA4L02.rpt]", "QXLTRP01[QXA4L03.rpt]"}) {
    Layout l;
    std::string why;
    EXPECT_EQ(loadLayout(graph, data.string(), &l, &why), 0) << why;
    EXPECT_EQ(l.paper, host::kPaperA4);
  }
  std::filesystem::remove_all(data);
}

// A user layout's paper of its own (WIDTHxHEIGHT) is the paper of a
// specification of a user-defined paper size (PAGESIZE 5) only: for any
// other PAGESIZE the run would print on the specification's paper and pass
// it over, so it is refused naming the line and the specification's
// PAGESIZE. A caller that does not know the PAGESIZE takes it.
TEST(LayoutTest, AUserLayoutsOwnPaperIsRefusedForAPaperOfTheTable) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("klv-layout-own-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data / "layouts");
  std::ofstream(data / "layouts" / "big.rpt") << "font.size = 9\npaper = 16000x20000\n";
  const std::string refused =
      "report layout big.rpt line 2: \"paper = 16000x20000\" is refused: the paper is set by "
      "PAGESIZE of the report specification (a user layout may give only a paper of its own, "
      "WIDTHxHEIGHT, for PAGESIZE 5), and the specification has PAGESIZE ";
  struct Case {
    int pageSize;
    std::string why;  // "" when taken
  } const cases[] = {
      {host::kPaperLetter, refused + "0 (letter)"},
      {host::kPaperA4, refused + "2 (A4)"},
      {host::kPaperA2, refused + "4 (A2)"},
      {host::kPaperUser, ""},
      {host::kPaperNotKnown, ""},
      {7, refused + "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pageSize);
    Layout l;
    std::string why;
    const host::Status s = loadLayout("QXLTRP01[big.rpt]", data.string(), &l, &why, c.pageSize);
    if (c.why.empty()) {
      EXPECT_EQ(s, 0) << why;
      EXPECT_EQ(l.paper, host::kPaperUser);
      EXPECT_EQ(l.paperWidthMilli, 16000000);
    } else {
      EXPECT_EQ(s, host::HOST_INVALID_NUMBER);
      EXPECT_EQ(why, c.why);
    }
    std::string checked;
    EXPECT_EQ(host::checkReportLayout("QXLTRP01[big.rpt]", data.string(), &checked, c.pageSize), s);
    EXPECT_EQ(checked, why);
  }
  // The layouts folder's own files are not the user's: not looked at.
  Layout l;
  std::string why;
  EXPECT_EQ(loadLayout("QXLTRL01[QXA4L02.rpt]", data.string(), &l, &why, host::kPaperLetter), 0)
      << why;
  std::filesystem::remove_all(data);
}

// A layout named on the print command that is no file of the layouts
// folder is a user layout of the data directory: it goes behind the letter
// layout of the run's orientation, as a specification's RPTFILE does. A
// standard layout, a bracketed name and a refused name stay as given.
TEST(LayoutTest, AGivenNameThatIsNoStandardLayoutIsAUserLayout) {
  const std::filesystem::path data =
      std::filesystem::temp_directory_path() / ("klv-layout-given-" + std::to_string(::getpid()));
  std::filesystem::create_directories(data / "layouts");
  std::ofstream(data / "layouts" / "MINE.rpt") << "font.size = 9\n";
  struct Case {
    const char* name;
    int orientation;
    const char* given;
  } const cases[] = {
      {"MINE", host::kPortrait, "QXLTRP01[MINE.rpt]"},
      {"MINE.rpt", host::kLandscape, "QXLTRL01[MINE.rpt]"},
      {"QXLTRL03", host::kLandscape, "QXLTRL01[QXLTRL03.rpt]"},
      {"QXA4P01", host::kLandscape, "QXA4P01"},
      {"QXLTRP01[MINE.rpt]", host::kLandscape, "QXLTRP01[MINE.rpt]"},
      {"../x", host::kPortrait, "../x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(host::givenLayoutName(c.name, c.orientation, data.string()), c.given);
  }
  Layout l;
  std::string why;
  EXPECT_EQ(loadLayout(host::givenLayoutName("MINE", host::kPortrait, data.string()), data.string(),
                       &l, &why),
            0)
      << why;
  EXPECT_EQ(l.fontSize, 9);
  std::filesystem::remove_all(data);
}

}  // namespace
