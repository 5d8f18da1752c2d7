// The PDF merge, the private run folder and delivery into a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>

#include "runner.h"
#include "runner_testing.h"

namespace runner {
namespace {
namespace fs = std::filesystem;
using testing::listFolder;
using testing::readFile;
using testing::ScratchFolder;

void WriteText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

TEST(MergePdf, PagesInListOrder) {
  ScratchFolder dir("merge");
  testing::writePdf(dir.path() / "00000001.PDF", "Balance Sheet", 2);
  testing::writePdf(dir.path() / "00000002.PDF", "Income Statement", 3);
  std::string why;
  const fs::path out = dir.path() / "SAMINC_MONTHEND_2025_12.pdf";
  ASSERT_TRUE(mergePdf({dir.path() / "00000002.PDF", dir.path() / "00000001.PDF"}, out, &why))
      << why;
  EXPECT_EQ(testing::pdfPages(out), 5);
  const std::string text = testing::pdfText(out);
  const size_t income = text.find("Income Statement page 1");
  const size_t income3 = text.find("Income Statement page 3");
  const size_t balance = text.find("Balance Sheet page 1");
  ASSERT_NE(income, std::string::npos) << text;
  ASSERT_NE(balance, std::string::npos) << text;
  EXPECT_LT(income, income3);
  EXPECT_LT(income3, balance);
  // Nothing but the inputs and the merged file: no temporary file left.
  EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"00000001.PDF", "00000002.PDF",
                                                              "SAMINC_MONTHEND_2025_12.pdf"}));
}

// A file that is no PDF, or is missing, fails the merge; an output that
// was there before stays as it was, and no temporary file is left.
TEST(MergePdf, AFailureLeavesTheOutputAlone) {
  ScratchFolder dir("merge-fail");
  testing::writePdf(dir.path() / "a.pdf", "A", 1);
  WriteText(dir.path() / "b.pdf", "this is no PDF");
  WriteText(dir.path() / "out.pdf", "earlier");
  struct Case {
    const char* name;
    std::vector<fs::path> inputs;
    const char* named;
  } const kCases[] = {
      {"not a PDF", {dir.path() / "a.pdf", dir.path() / "b.pdf"}, "b.pdf"},
      {"missing", {dir.path() / "a.pdf", dir.path() / "none.pdf"}, "none.pdf"},
      {"nothing to merge", {}, "no PDF file"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(mergePdf(c.inputs, dir.path() / "out.pdf", &why));
    EXPECT_NE(why.find(c.named), std::string::npos) << why;
    EXPECT_EQ(readFile(dir.path() / "out.pdf"), "earlier");
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"a.pdf", "b.pdf", "out.pdf"}));
  }
}

TEST(RunFolder, PrivateAndRemovedWithItsFiles) {
  ScratchFolder tmp("runfolder");
  const char* saved = std::getenv("TMPDIR");
  const std::string savedValue = saved ? saved : "";
  ::setenv("TMPDIR", tmp.path().c_str(), 1);
  fs::path made;
  {
    RunFolder folder;
    std::string why;
    ASSERT_TRUE(folder.make(&why)) << why;
    made = folder.path();
    EXPECT_EQ(made.parent_path(), tmp.path());
    struct stat st {};
    ASSERT_EQ(::stat(made.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    fs::create_directories(made / "sub");
    WriteText(made / "sub" / "00000001.PDF", "x");
    WriteText(made / "report.XLSX", "y");
  }
  EXPECT_FALSE(fs::exists(made));
  if (saved) {
    ::setenv("TMPDIR", savedValue.c_str(), 1);
  } else {
    ::unsetenv("TMPDIR");
  }
}

TEST(DeliverToFolder, WholeSetReplacesEarlierFiles) {
  ScratchFolder dir("deliver");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest" / "2025";
  fs::create_directories(run);
  fs::create_directories(dest);
  WriteText(run / "1", "first report");
  WriteText(run / "2", "second report");
  WriteText(dest / "B.XLSX", "last month");
  WriteText(dest / "keep.txt", "other");
  std::string why;
  ASSERT_TRUE(deliverToFolder({{run / "1", "A.XLSX"}, {run / "2", "B.XLSX"}}, dest, &why)) << why;
  EXPECT_EQ(listFolder(dest), (std::vector<std::string>{"A.XLSX", "B.XLSX", "keep.txt"}));
  EXPECT_EQ(readFile(dest / "A.XLSX"), "first report");
  EXPECT_EQ(readFile(dest / "B.XLSX"), "second report");
  EXPECT_EQ(readFile(dest / "keep.txt"), "other");
}

TEST(DeliverToFolder, MakesAMissingFolderPrivate) {
  ScratchFolder dir("deliver-new");
  WriteText(dir.path() / "1", "report");
  const fs::path dest = dir.path() / "USER" / "ADMIN" / "KLV";
  std::string why;
  ASSERT_TRUE(deliverToFolder({{dir.path() / "1", "R.PDF"}}, dest, &why)) << why;
  EXPECT_EQ(readFile(dest / "R.PDF"), "report");
  EXPECT_EQ(fs::status(dest).permissions() & fs::perms::all, fs::perms::owner_all);
}

// Refusals leave the destination exactly as it was: no file of the set, no
// temporary file, nothing written outside it.
TEST(DeliverToFolder, RefusalsChangeNothing) {
  ScratchFolder dir("deliver-refuse");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest";
  fs::create_directories(run);
  fs::create_directories(dest);
  WriteText(run / "1", "one");
  WriteText(dest / "old.PDF", "old");
  struct Case {
    const char* name;
    std::vector<StagedFile> files;
    fs::path folder;
    const char* why;
  } const kCases[] = {
      {"escape", {{run / "1", "../escape.PDF"}}, dest, "no plain file name"},
      {"separator", {{run / "1", "sub/x.PDF"}}, dest, "no plain file name"},
      {"same name twice", {{run / "1", "A.PDF"}, {run / "1", "A.PDF"}}, dest, "both named A.PDF"},
      {"second file missing", {{run / "1", "A.PDF"}, {run / "none", "B.PDF"}}, dest, "none"},
      {"relative folder", {{run / "1", "A.PDF"}}, "dest", "not absolute"},
      {"folder is a file", {{run / "1", "A.PDF"}}, dest / "old.PDF", "not a folder"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::string why;
    EXPECT_FALSE(deliverToFolder(c.files, c.folder, &why));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(listFolder(dest), (std::vector<std::string>{"old.PDF"}));
    EXPECT_EQ(listFolder(dir.path()), (std::vector<std::string>{"dest", "run"}));
  }
  // The staged file stays where it was after every refusal but the one
  // whose first file had already moved in; the run folder goes anyway.
}

// Whatever a folder holds, as names and contents, byte for byte.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder))
    out[e.path().filename().string()] =
        e.is_directory() ? std::string("<folder>") : readFile(e.path());
  return out;
}

// A failure after some files took their places puts the earlier files back
// and takes the new ones away; a target a folder is in the way of stops the
// set before anything moves. Either way the folder holds what it held.
TEST(DeliverToFolder, AFailurePartWayLeavesTheOldSet) {
  ScratchFolder dir("deliver-partial");
  const fs::path run = dir.path() / "run";
  const fs::path dest = dir.path() / "dest";
  struct Case {
    const char* name;
    int failingRename;  // 1-based; 0 none
    bool folderInTheWay;
    const char* why;
  } const kCases[] = {
      {"third rename fails", 3, false, "keeps its earlier files"},
      {"first rename fails", 1, false, "keeps its earlier files"},
      {"a folder in the way of the third file", 0, true, "a folder of that name is in the way"},
  };
  static int calls = 0;
  static int failing = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(run);
    fs::remove_all(dest);
    fs::create_directories(run);
    fs::create_directories(dest);
    WriteText(run / "1", "new A");
    WriteText(run / "2", "new B");
    WriteText(run / "3", "new C");
    WriteText(run / "4", "new D");
    WriteText(dest / "A.XLSX", "old A");
    WriteText(dest / "B.XLSX", "old B");
    WriteText(dest / "keep.txt", "other");
    if (c.folderInTheWay) {
      fs::create_directories(dest / "C.XLSX");
    } else {
      WriteText(dest / "C.XLSX", "old C");
    }
    const auto before = Snapshot(dest);
    calls = 0;
    failing = c.failingRename;
    auto rename = [](const fs::path& from, const fs::path& to, std::error_code* ec) {
      if (++calls == failing) {
        *ec = std::make_error_code(std::errc::io_error);
        return false;
      }
      fs::rename(from, to, *ec);
      return !*ec;
    };
    std::string why;
    EXPECT_FALSE(deliverToFolder({{run / "1", "A.XLSX"},
                                  {run / "2", "B.XLSX"},
                                  {run / "3", "C.XLSX"},
                                  {run / "4", "D.XLSX"}},
                                 dest, &why, rename));
    EXPECT_NE(why.find(c.why), std::string::npos) << why;
    EXPECT_EQ(Snapshot(dest), before);
  }
}

// Before the first report: the folder made (and removed again when the
// set is not delivered), proved writable, its targets checked.
TEST(DestinationFolder, PreparedBeforeTheFirstReport) {
  ScratchFolder dir("destination");
  WriteText(dir.path() / "file", "a file");
  fs::create_directories(dir.path() / "busy" / "R.PDF");
  struct Case {
    const char* name;
    fs::path folder;
    bool ok;
    const char* why;
  } const kCases[] = {
      {"a new folder", dir.path() / "new" / "deeper", true, ""},
      {"a file", dir.path() / "file", false, "is not a folder"},
      {"under a file", dir.path() / "file" / "sub", false, "cannot make destination folder"},
      {"a target taken by a folder", dir.path() / "busy", false, "in the way"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const auto before = Snapshot(dir.path());
    std::string why;
    {
      DestinationFolder d;
      EXPECT_EQ(d.prepare(c.folder, {"R.PDF"}, &why), c.ok) << why;
      EXPECT_NE(why.find(c.why), std::string::npos) << why;
      if (c.ok) {
        EXPECT_TRUE(fs::is_directory(c.folder));
        EXPECT_EQ(listFolder(c.folder), std::vector<std::string>{}) << "the probe was left";
      }
    }
    // Nothing delivered: what it made is gone again.
    EXPECT_EQ(Snapshot(dir.path()), before);
  }
  // Kept once the set is delivered.
  {
    DestinationFolder d;
    std::string why;
    ASSERT_TRUE(d.prepare(dir.path() / "kept" / "KLV", {"R.PDF"}, &why)) << why;
    d.keep();
  }
  EXPECT_TRUE(fs::is_directory(dir.path() / "kept" / "KLV"));
}

// A set's delivery into a folder after its last report: one merged PDF, or
// each report's file; a failure leaves the folder as it was.
TEST(DeliverSet, IntoAFolder) {
  ScratchFolder dir("deliver-set");
  const fs::path dest = dir.path() / "out";
  fs::create_directories(dest);
  WriteText(dest / "earlier.pdf", "last month");
  SetSettings merged;
  merged.groupId = "MONTHEND";
  merged.delMethod = 3;
  merged.format = 0;
  merged.single = 1;
  SetSettings each = merged;
  each.single = 0;
  const std::vector<SetReport> reports(2);
  FilePlan mergedPlan, eachPlan;
  std::string why;
  ASSERT_TRUE(planSetFiles(merged, reports, "SAMINC", "2025", "12", "/unused", &mergedPlan, &why));
  mergedPlan.folder = dest;
  eachPlan = mergedPlan;
  eachPlan.reportFiles = {"SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF"};

  struct Case {
    const char* name;
    const SetSettings* set;
    const FilePlan* plan;
    bool secondIsPdf;
    std::vector<std::string> want;  // the folder afterwards
    int pages;                      // of the first new file
  } const kCases[] = {
      {"merged", &merged, &mergedPlan, true, {"SAMINC_MONTHEND_2025_12.pdf", "earlier.pdf"}, 5},
      {"merge fails", &merged, &mergedPlan, false, {"earlier.pdf"}, 0},
      {"each report",
       &each,
       &eachPlan,
       true,
       {"SAMINC_BSCYPY_2025_12.PDF", "SAMINC_ISCYPY_2025_12.PDF", "earlier.pdf"},
       2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    for (const std::string& name : listFolder(dest))
      if (name != "earlier.pdf") fs::remove(dest / name);
    RunFolder run;
    ASSERT_TRUE(run.make(&why)) << why;
    const fs::path first = run.path() / "00000001.PDF";
    const fs::path second = run.path() / "00000002.PDF";
    testing::writePdf(first, "Balance Sheet", 2);
    if (c.secondIsPdf) {
      testing::writePdf(second, "Income Statement", 3);
    } else {
      WriteText(second, "the engine stopped half-way");
    }
    const Failure f = deliverSet(*c.set, *c.plan, run.path(), {first, second}, SmtpSettings{},
                                 Mail{}, VariableRules{});
    EXPECT_EQ(f.failed(), c.pages == 0) << f.message;
    if (f.failed()) {
      EXPECT_EQ(f.code, kExitDelivery);
    }
    EXPECT_EQ(listFolder(dest), c.want);
    if (c.pages > 0) {
      const fs::path out = dest / c.want[0];
      EXPECT_EQ(testing::pdfPages(out), c.pages);
      if (c.pages == 5) {
        const std::string text = testing::pdfText(out);
        EXPECT_LT(text.find("Balance Sheet page 2"), text.find("Income Statement page 1"));
      }
    }
    EXPECT_EQ(readFile(dest / "earlier.pdf"), "last month");
  }
}

TEST(InsideFolder, Cases) {
  ScratchFolder dir("inside");
  fs::create_directories(dir.path() / "d");
  fs::create_symlink("/etc", dir.path() / "d" / "link");
  EXPECT_TRUE(insideFolder(dir.path() / "d" / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / ".." / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / "link" / "x.pdf", dir.path() / "d"));
  EXPECT_FALSE(insideFolder(dir.path() / "d" / "sub" / "x.pdf", dir.path() / "d"));
}

}  // namespace
}  // namespace runner
