// The writers' byte stream: every format fails when its stream refuses a
// write anywhere in the file, with the stream's cause as its message; a
// file is replaced only when it was written whole, and a failure of any
// kind (a writer that fails or throws, a full device, a file shortened
// behind the writer's back, a target that is no regular file) leaves the
// old file byte for byte and no temporary file.
#include "host/output.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <set>

#include "writers.h"

namespace host::report {
namespace {

namespace fs = std::filesystem;

// A sink that takes `limit` bytes and refuses every write after them, as a
// full device does.
class FailingSink : public ByteSink {
 public:
  explicit FailingSink(size_t limit) : limit_(limit) {}
  bool write(const void* data, size_t n) override {
    if (!failure_.empty()) return false;
    if (bytes.size() + n > limit_) {
      failure_ = writeFailure(ENOSPC, "statement.out");
      return false;
    }
    bytes.append(static_cast<const char*>(data), n);
    return true;
  }
  const std::string& failure() const override { return failure_; }
  void fail(int err) override {
    if (failure_.empty()) failure_ = writeFailure(err, "statement.out");
  }
  std::string bytes;

 private:
  size_t limit_;
  std::string failure_;
};

Cell TextCell(int32_t x, int32_t width, const std::string& text) {
  Cell c;
  c.x = x;
  c.width = width;
  c.text = text;
  c.font.family = "DejaVu Sans";
  c.font.size = 9;
  return c;
}

Cell AmountCell(int32_t x, int column, const std::string& text, const std::string& value) {
  Cell c = TextCell(x, 1800, text);
  c.column = column;
  c.numeric = true;
  c.value = value;
  c.format = "#,##0";
  c.align = Align::kRight;
  return c;
}

// A letter page with one section: a page header line, a heading line and
// sixty report lines of a description and two amounts (two pages).
Document SmallDocument() {
  Document d;
  d.title = "Statement";
  d.layoutName = "QXLTRP01";
  d.pageWidthMilli = 12240000;
  d.pageHeightMilli = 15840000;
  d.marginLeft = d.marginRight = d.marginTop = d.marginBottom = 1080;
  d.font = "DejaVu Sans";
  d.fontSize = 8;
  d.auditText = "Printed by ADMIN on 2025-12-31 23:59, run 1";
  Section s;
  s.number = 1;
  s.descX = 0;
  s.descWidth = 4320;
  s.columns = {1, 2};
  s.columnX = {4320, 6120};
  s.columnWidth = {1800, 1800};
  s.columnTitles = {{1, "Actual"}, {2, "Budget"}};
  s.pageNumbers = s.audit = true;
  Line header;
  header.kind = LineKind::kPageHeader;
  header.cells.push_back(TextCell(0, d.printableWidth(), "Sample Inc. – Income Statement"));
  header.cells.back().column = -1;
  header.cells.back().align = Align::kCenter;
  s.header.push_back(header);
  Line heading;
  heading.kind = LineKind::kHeading;
  heading.cells = {AmountCell(4320, 1, "Actual", ""), AmountCell(6120, 2, "Budget", "")};
  for (Cell& c : heading.cells) c.numeric = false;
  s.headings.push_back(heading);
  for (int i = 1; i <= 60; ++i) {
    Line l;
    l.cells = {TextCell(0, 4320, "Account " + std::to_string(i)),
               AmountCell(4320, 1, std::to_string(i * 1000), std::to_string(i * 1000)),
               AmountCell(6120, 2, "(" + std::to_string(i) + ")", std::to_string(-i))};
    s.body.push_back(l);
  }
  d.sections.push_back(std::move(s));
  return d;
}

struct Format {
  const char* name;
  const char* magic;  // how a whole file starts
  Status (*write)(const Document&, ByteSink*, std::string*);
};

const Format kFormats[] = {
    {"pdf", "%PDF-", writePdf},
    {"rtf", "{\\rtf1", writeRtf},
    {"xls", "\xD0\xCF\x11\xE0",
     [](const Document& d, ByteSink* s, std::string* w) { return writeXls(d, false, s, w); }},
    {"xls-data", "\xD0\xCF\x11\xE0",
     [](const Document& d, ByteSink* s, std::string* w) { return writeXls(d, true, s, w); }},
    {"xlsx", "PK\x03\x04", writeXlsx},
};

// Each format writes a whole file into a sink that takes everything; and
// fails, saying the sink's cause, when the sink refuses a write at its
// first byte, its second, half-way or in its trailer.
TEST(WriterStream, EveryFormatFailsWhereverItsStreamFails) {
  const Document doc = SmallDocument();
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    FailingSink whole(SIZE_MAX);
    std::string why;
    ASSERT_EQ(f.write(doc, &whole, &why), 0) << why;
    const size_t size = whole.bytes.size();
    ASSERT_GT(size, 100u);
    EXPECT_EQ(whole.bytes.rfind(f.magic, 0), 0u);
    if (std::string(f.name) == "pdf") {
      EXPECT_NE(whole.bytes.find("%%EOF", size - 16), std::string::npos);
    }
    // (Near the end rather than at the last byte: the XLSX file holds its
    // time of making, so its compressed size may differ by a byte or two
    // between two writes.)
    for (const size_t limit : {size_t{0}, size_t{1}, size / 2, size - 50}) {
      SCOPED_TRACE(testing::Message() << "the stream fails after " << limit << " of " << size);
      FailingSink failing(limit);
      why.clear();
      EXPECT_EQ(f.write(doc, &failing, &why), HOST_IO_ERROR);
      EXPECT_EQ(why, "no space left on the device of statement.out");
      EXPECT_LE(failing.bytes.size(), limit);
    }
  }
}

// A scratch folder of the test's own (mkdtemp under TMPDIR), removed with
// everything in it.
class Scratch {
 public:
  Scratch() {
    std::string t = (fs::temp_directory_path() / "klv-output-XXXXXX").string();
    if (::mkdtemp(t.data()) != nullptr) path = t;
  }
  ~Scratch() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
  std::string path;
};

std::string Content(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
  return names;
}

// A FileSink on a full device says so, naming its file; writes after the
// failure and finish() fail too.
TEST(FileSinkTest, AFullDeviceIsNamed) {
  const int fd = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  FileSink sink(fd, "/srv/out/statement.pdf");
  const std::string text(100, 'x');
  EXPECT_FALSE(sink.write(text.data(), text.size()));
  EXPECT_EQ(sink.failure(), "no space left on the device of /srv/out/statement.pdf");
  EXPECT_FALSE(sink.write(text.data(), 1));
  EXPECT_FALSE(sink.finish());
  EXPECT_EQ(sink.failure(), "no space left on the device of /srv/out/statement.pdf");
}

// writeFileWhole over an old file: replaced when whole, else kept byte for
// byte, and never a temporary file left beside it.
TEST(WriteFileWhole, ReplacesTheFileOnlyWhenItIsWhole) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string file = scratch.path + "/statement.pdf";
  const std::string old = "the old statement\n";
  const std::string fresh(200000, 'n');
  struct Case {
    const char* name;
    Writer write;
    Status status;
    std::string message;  // "" for success
  } const cases[] = {
      {"a writer that fails after some bytes",
       [&](ByteSink* out, std::string* why) {
         out->write(fresh.data(), 1000);
         *why = "the writer gave up";
         return HOST_IO_ERROR;
       },
       HOST_IO_ERROR, "the writer gave up"},
      {"a file shortened behind the writer's back",
       [&](ByteSink* out, std::string*) {
         out->write(fresh.data(), fresh.size());
         for (const std::string& n : Names(scratch.path))
           if (n.rfind(".statement.pdf.", 0) == 0) ::truncate((scratch.path + "/" + n).c_str(), 10);
         return Status{0};
       },
       HOST_IO_ERROR, file + " holds 10 bytes where 200000 were written"},
      {"a whole file",
       [&](ByteSink* out, std::string*) {
         return out->write(fresh.data(), fresh.size()) ? Status{0} : HOST_IO_ERROR;
       },
       0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << old;
    std::string why;
    EXPECT_EQ(writeFileWhole(file, c.write, &why), c.status);
    EXPECT_EQ(why, c.message);
    EXPECT_EQ(Names(scratch.path), std::set<std::string>{"statement.pdf"});
    EXPECT_EQ(Content(file), c.status == 0 ? fresh : old);
  }
  // A link is followed: the file it names is replaced and the link stays.
  const std::string link = scratch.path + "/link.pdf";
  fs::create_symlink(file, link);
  std::string why;
  ASSERT_EQ(
      writeFileWhole(
          link, [](ByteSink* out, std::string*) { return out->write("new", 3) ? 0 : 1; }, &why),
      0)
      << why;
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(Content(file), "new");
}

// A writer that throws (memory runs out half-way) leaves the old file
// byte for byte and no temporary file; the exception reaches the caller.
TEST(WriteFileWhole, AWriterThatThrowsLeavesNoTemporaryFile) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string file = scratch.path + "/statement.xls";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "the old statement\n";
  std::string why;
  EXPECT_THROW(writeFileWhole(
                   file,
                   [](ByteSink* out, std::string*) -> Status {
                     out->write("half", 4);
                     throw std::bad_alloc();
                   },
                   &why),
               std::bad_alloc);
  EXPECT_EQ(Names(scratch.path), std::set<std::string>{"statement.xls"});
  EXPECT_EQ(Content(file), "the old statement\n");
}

// Targets that are no regular file are refused before anything is written,
// and stay what they were.
TEST(WriteFileWhole, RefusesWhatIsNoRegularFile) {
  Scratch scratch;
  ASSERT_FALSE(scratch.path.empty());
  const std::string fifo = scratch.path + "/fifo", folder = scratch.path + "/folder";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  fs::create_directory(folder);
  struct Case {
    std::string target, message;
  } const cases[] = {
      {fifo, "cannot write " + fifo + ": it exists and is not a regular file"},
      {folder, "cannot write " + folder + ": the name is a folder"},
      {folder + "/", "cannot write " + folder + "/: the name is a folder"},
      {scratch.path + "/none/a.pdf", "cannot write " + scratch.path + "/none/a.pdf: the folder " +
                                         scratch.path + "/none does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    bool called = false;
    std::string why;
    EXPECT_EQ(writeFileWhole(
                  c.target,
                  [&](ByteSink*, std::string*) {
                    called = true;
                    return Status{0};
                  },
                  &why),
              HOST_IO_ERROR);
    EXPECT_EQ(why, c.message);
    EXPECT_FALSE(called);
    EXPECT_EQ(Names(scratch.path), (std::set<std::string>{"fifo", "folder"}));
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_empty(folder));
  }
}

}  // namespace
}  // namespace host::report
