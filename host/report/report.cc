// The report object (host/report.h): layout, run, document, writer,
// destination.
#include "host/report.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "document.h"
#include "host/host_session.h"
#include "host/message.h"
#include "host/output.h"
#include "host/runs.h"
#include "layout.h"
#include "pages.h"
#include "run.h"
#include "spool.h"
#include "writers.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using report::Document;

// The destination codes setDestination accepts; print handles the first two by name and sends
// anything else to the user's own output folder.
constexpr int kPrinter = 1, kFile = 2, kHostDestination = 5;

// Format codes as setFormat allows them (1 to 5): 2 is RTF, 3 and 4 are XLS with its flag false
// and true, 5 is XLSX, and 1 or any other value writes PDF.
Status WriteFormat(const Document& doc, int format, report::ByteSink* out, std::string* why) {
  switch (format) {
    case 2: return report::writeRtf(doc, out, why);
    case 3: return report::writeXls(doc, false, out, why);
    case 4: return report::writeXls(doc, true, out, why);
    case 5: return report::writeXlsx(doc, out, why);
    default: return report::writePdf(doc, out, why);
  }
}

// Makes `dir` and the folders under `base` that lead to it, each new one
// with mode 0700.
bool MakePrivateFolders(const fs::path& base, const fs::path& dir) {
  fs::path at = base;
  // One path part at a time under `base`: for base /d and dir /d/USER/u/KLV it makes /d/USER, then
  // /d/USER/u, then /d/USER/u/KLV, and a folder that already exists keeps its own mode.
  for (const fs::path& part : fs::relative(dir, base)) {
    at /= part;
    if (::mkdir(at.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // The last check turns an existing file of that name into a failure, since mkdir reported it as
  // EEXIST.
  std::error_code ec;
  return fs::is_directory(dir, ec);
}

std::string Now() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  // Local time as "YYYY-MM-DD HH:MM", 16 characters, within the 32-byte buffer.
  std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
  return buf;
}

}  // namespace

Report::Report(HostSession& session, std::string layout, std::string text, std::string title)
    : session_(session),
      layout_(std::move(layout)),
      text_(std::move(text)),
      title_(std::move(title)) {}

Report::~Report() = default;

Status Report::setParameter(const std::string& name, const std::string& value) {
  // A repeated name replaces the earlier value; only an empty name is refused.
  if (name.empty()) return HOST_BAD_ARGUMENT;
  parameters_[name] = value;
  return 0;
}

Status Report::setDestination(int destination) {
  if (destination != kPrinter && destination != kFile && destination != kHostDestination)
    return HOST_BAD_ARGUMENT;
  destination_ = destination;
  return 0;
}

Status Report::setCopies(int32_t copies) {
  if (copies < 1) return HOST_BAD_ARGUMENT;
  copies_ = copies;
  return 0;
}

void Report::setCollate(bool collate) { collate_ = collate; }

Status Report::setFormat(int format) {
  if (format < 1 || format > 5) return HOST_BAD_ARGUMENT;
  format_ = format;
  return 0;
}

void Report::setFileName(const std::string& path) { fileName_ = path; }

// Posts `why` to the session as a level-3 message and hands `st` back unchanged, so callers can
// return its result directly.
Status Report::Fail(Status st, const std::string& why) {
  msgPostText(session_.id(), 3, why);
  return st;
}

Status checkReportLayout(const std::string& name, const std::string& dataDir, std::string* why,
                         int pageSize) {
  // The layout is loaded only for its status and message; the loaded layout is thrown away.
  report::Layout layout;
  return report::loadLayout(name, dataDir, &layout, why, pageSize);
}

Status reportLayoutSideMargins(const std::string& name, const std::string& dataDir, int32_t* left,
                               int32_t* right, std::string* why, int pageSize) {
  if (left == nullptr || right == nullptr) return HOST_BAD_ARGUMENT;
  report::Layout layout;
  const Status st = report::loadLayout(name, dataDir, &layout, why, pageSize);
  if (st != 0) return st;
  *left = layout.marginLeft;
  *right = layout.marginRight;
  return 0;
}

// Needs a signed-on session, a layout that loads and a SEQNO parameter; each missing one ends the
// print before any document is built.
Status Report::print() {
  if (!session_.signedOn()) return HOST_BAD_HANDLE;
  std::string why;
  report::Layout layout;
  Status st = report::loadLayout(layout_, session_.dataDirectory(), &layout, &why);
  if (st != 0) return Fail(st, why);
  const auto seqno = parameters_.find("SEQNO");
  if (seqno == parameters_.end()) return Fail(HOST_BAD_ARGUMENT, "the report names no run (SEQNO)");
  report::PrintContext ctx;
  ctx.user = session_.userId();
  ctx.dateTime = Now();
  ctx.title = title_;
  ctx.parameters = parameters_;
  // The request the run was made from, as the host keeps it with the run:
  // the options block shows what was asked, whoever prints the run.
  {
    host::RunRecord record;
    // A SEQNO that is not a number parses as 0 and skips the record, and a failed read only leaves
    // ctx.request empty; neither stops the print.
    const long long number = std::strtoll(seqno->second.c_str(), nullptr, 10);
    if (number > 0 && runRecordRead(session_.companyLink(), number, &record) == 0)
      for (const auto& [field, value] : record.request) ctx.request[field] = value;
  }
  ctx.fontInstalled = report::fontInstalled;
  Document doc;
  st = report::buildRunDocument(session_, seqno->second, layout, ctx, &doc, &why);
  // The page-room check runs only on a document that was built.
  if (st == 0) st = report::checkPageRoom(doc, seqno->second, &why);
  if (st != 0) return Fail(st, why);

  if (destination_ == kPrinter) {
    std::string tmp = (fs::temp_directory_path() / "klv-print-XXXXXX").string();
    // mkostemp fills in the XXXXXX in place, which is why `tmp` is a writable string; the
    // descriptor is close-on-exec.
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
    if (fd < 0) return Fail(HOST_IO_ERROR, "cannot print: no temporary file");
    {
      // The sink lives in its own scope so that it is gone before spoolPdf reads the file; a
      // failed finish reports the sink's own message.
      report::FileSink sink(fd, tmp);
      st = report::writePdf(doc, &sink, &why);
      if (st == 0 && !sink.finish()) {
        why = sink.failure();
        st = HOST_IO_ERROR;
      }
    }
    if (st == 0) st = report::spoolPdf(tmp, title_, copies_, collate_, &why);
    // The temporary file is removed whether writing or spooling failed, and a removal error is
    // ignored.
    std::error_code ec;
    fs::remove(tmp, ec);
    return st != 0 ? Fail(st, why) : 0;
  }
  if (destination_ == kFile) {
    if (fileName_.empty()) return Fail(HOST_BAD_ARGUMENT, "the report has no file name to write");
    // writeFileWhole calls this writer with the sink it opens; a writer failure fills `failure`,
    // which is `why`.
    const int format = format_;
    st = report::writeFileWhole(
        fileName_,
        [&](report::ByteSink* out, std::string* failure) {
          return WriteFormat(doc, format, out, failure);
        },
        &why);
    return st != 0 ? Fail(st, why) : 0;
  }
  // The host's own destination: a PDF in the user's default output folder.
  const fs::path data(session_.dataDirectory());
  const fs::path folder = data / "USER" / session_.userId() / "KLV";
  if (!MakePrivateFolders(data, folder))
    return Fail(HOST_IO_ERROR, "cannot make the output folder " + folder.string());
  const auto statement = parameters_.find("STATEMENT");
  // The file name is the STATEMENT parameter, or "report" when it is missing or empty; for "Q1
  // sales/east" and SEQNO 42 the loop below gives Q1_sales_east_42.pdf. Bytes of 0x80 and above
  // are kept, so UTF-8 names survive.
  std::string name = statement != parameters_.end() && !statement->second.empty()
                         ? statement->second
                         : std::string("report");
  for (char& c : name)
    if (c == '/' || c == '\\' || c == ' ' || static_cast<unsigned char>(c) < 0x20) c = '_';
  const std::string path = (folder / (name + "_" + seqno->second + ".pdf")).string();
  st = report::writeFileWhole(
      path,
      [&](report::ByteSink* out, std::string* failure) {
        return report::writePdf(doc, out, failure);
      },
      &why);
  if (st != 0) return Fail(st, why);
  // The written path replaces fileName_ and is posted as a level-1 message.
  fileName_ = path;
  msgPostText(session_.id(), 1, "report written to " + path);
  return 0;
}

}  // namespace host
