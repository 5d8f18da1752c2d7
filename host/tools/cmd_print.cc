// klvadmin print: prints a generated run through the report engine into a
// file, as the report-set runner does.
//
//   print ORGID SEQNO [--layout NAME] [--format pdf|rtf|xls|xls-data|xlsx]
//         --out FILE [--user USERID]
//
// Without --layout the run prints through the layout runklv chooses for
// the report specification the run was made from (its stored request
// names it): the standard layout of its page size and orientation, or its
// user layout (a graph layout) behind the letter layout of its
// orientation. A run whose specification is gone prints through the
// standard layout of the paper and orientation it was laid out for (the
// paper whose width gives the run's page width with its margins). A
// --layout that names a layout file of no orientation of its own (a graph
// layout such as QXLTRL03) is taken behind the letter layout of the run's
// orientation, as runklv takes a specification's user layout.
//
// Before anything is signed on, generated or written, the run number must
// be one (digits), and --out must name a file that may be replaced: not a
// folder, not an existing file that is no regular file (a device, a FIFO,
// a socket), nothing inside the data folder (links resolved), in a folder
// that exists. The file is replaced only when it was written whole.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "commands.h"
#include "host/files.h"
#include "host/host_session.h"
#include "host/paper.h"
#include "host/report.h"
#include "host/runs.h"

namespace klvadmin {
namespace {

struct FormatName {
  const char* name;
  int number;  // the report object's format number
};

constexpr FormatName kFormats[] = {
    {"pdf", 1}, {"rtf", 2}, {"xls", 3}, {"xls-data", 4}, {"xlsx", 5},
};

int64_t Number(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// The standard layout of the paper run `seqno` was laid out for, its
// orientation and its paper code; "" when the run has no page header or no
// standard paper fits it.
std::string LayoutOfRun(host::HostSession& hs, const std::string& seqno, int* orientation,
                        int* paperCode) {
  std::unique_ptr<host::HostView> v;
  if (hs.openView("QX0401", hs.companyLink(), &v) != 0) return "";
  std::string width, margins, left, right;
  if (v->browse("SEQNO = " + seqno) != 0 || v->fetch() != 0 || v->get("PAGEWIDTH", &width) != 0 ||
      v->get("SWMARGINS", &margins) != 0 || v->get("MGNLEFT", &left) != 0 ||
      v->get("MGNRIGHT", &right) != 0)
    return "";
  const int64_t sides =
      Number(margins) != 0 ? Number(left) + Number(right) : host::kDefaultSideMarginsTwips;
  const int64_t paper = (Number(width) + sides + 345 + 75) * 1000;
  for (int code = host::kPaperLetter; code <= host::kPaperA3; ++code) {
    for (int o = host::kPortrait; o <= host::kLandscape; ++o) {
      host::PaperSize p{};
      if (host::paperSize(code, o, &p) && std::llabs(p.widthMilli - paper) <= 2000) {
        *orientation = o;
        *paperCode = code;
        return host::standardLayoutName(code, o);
      }
    }
  }
  return "";
}

// The layout runklv prints run `seqno` through: the choice of the report
// specification that the run's stored request names, as it reads now, and
// the specification's orientation and PAGESIZE. "" when the run has no
// record or the specification is gone.
std::string LayoutOfSpecification(host::HostSession& hs, const std::string& seqno, int* orientation,
                                  int* pageSize) {
  host::RunRecord record;
  if (host::runRecordRead(hs.companyLink(), Number(seqno), &record) != 0) return "";
  std::string id = record.value("REPTDEFID");
  if (id.empty()) id = record.reportId;
  std::unique_ptr<host::HostView> v;
  if (id.empty() || hs.openView("QX0190", hs.companyLink(), &v) != 0) {
    hs.clearErrors();  // no specification to choose by: not the print's failure
    return "";
  }
  host::LayoutChoice c;
  std::string swRptFile, o, paper;
  if (v->put("REPTDEFID", id) != 0 || v->read() != 0 || v->get("RPTFILE", &c.rptFile) != 0 ||
      v->get("SWRPTFILE", &swRptFile) != 0 || v->get("ORIENTATN", &o) != 0 ||
      v->get("PAGESIZE", &paper) != 0) {
    hs.clearErrors();
    return "";
  }
  while (!c.rptFile.empty() && c.rptFile.back() == ' ') c.rptFile.pop_back();
  c.swRptFile = static_cast<int>(Number(swRptFile));
  c.orientation = static_cast<int>(Number(o));
  c.pageSize = static_cast<int>(Number(paper));
  const std::string name = host::chooseLayout(c);
  if (!name.empty()) {
    *orientation = c.orientation;
    *pageSize = c.pageSize;
  }
  return name;
}

// True when `s` is a run number: 1 to 19 digits.
bool RunNumber(const std::string& s) {
  if (s.empty() || s.size() > 19) return false;
  for (char c : s)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  return true;
}

// Why `out` may not be printed into; "" when it may.
std::string RefusedOut(const Context& ctx, const std::string& out) {
  namespace fs = std::filesystem;
  std::string detail;
  switch (host::refusedOutputFile(out, ctx.dataDir, &detail)) {
    case host::OutputRefusal::kNone: break;
    case host::OutputRefusal::kFolder:
      return "--out " + out + ": the name is a folder; give the name of a file";
    case host::OutputRefusal::kNotRegular:
      return "--out " + out + " exists and is not a regular file; it is left alone";
    case host::OutputRefusal::kInDataFolder:
      return "--out " + out + " lies in the data folder " + detail + "; print outside it";
    case host::OutputRefusal::kUnresolved: return "--out " + out + ": " + detail;
  }
  std::error_code ec;
  const fs::path target = fs::weakly_canonical(fs::absolute(out, ec), ec);
  if (ec) return "--out " + out + ": " + ec.message();
  if (!fs::is_directory(target.parent_path(), ec))
    return "--out " + out + ": the folder " + target.parent_path().string() + " does not exist";
  return "";
}

// The words of a print command line.
struct PrintRequest {
  std::string org, seqno, layout, out, user;
  int format = 1;  // the report object's format number (kFormats)
};

// Takes the command line apart into *req: 0, or the usage error's status
// for an unknown option or format, a missing value or a word too many.
int ParsePrintArgs(const Args& args, PrintRequest* req) {
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool value = i + 1 < args.size();
    if (a == "--layout" && value) {
      req->layout = args[++i];
    } else if (a == "--out" && value) {
      req->out = args[++i];
    } else if (a == "--user" && value) {
      req->user = args[++i];
    } else if (a == "--format" && value) {
      const std::string f = args[++i];
      req->format = 0;
      for (const FormatName& n : kFormats)
        if (f == n.name) req->format = n.number;
      if (req->format == 0)
        return usageError("print", "unknown format '" + f + "' (pdf, rtf, xls, xls-data or xlsx)");
    } else if (a.rfind("--", 0) == 0) {
      return usageError("print", "unknown option or missing value: " + a);
    } else if (req->org.empty()) {
      req->org = a;
    } else if (req->seqno.empty()) {
      req->seqno = a;
    } else {
      return usageError("print", "unexpected argument: " + a);
    }
  }
  return 0;
}

// The checks made before anything is signed on: the words present, the
// run number digits, --out a file that may be replaced. 0, or the usage
// error's status, or 1 with the refusal of --out on stderr.
int CheckPrintRequest(const Context& ctx, const PrintRequest& req) {
  if (req.org.empty() || req.seqno.empty()) return usageError("print", "ORGID and SEQNO expected");
  if (req.out.empty()) return usageError("print", "--out FILE expected");
  if (!RunNumber(req.seqno))
    return usageError("print", "'" + req.seqno + "' is no run number (digits)");
  if (const std::string why = RefusedOut(ctx, req.out); !why.empty()) {
    std::fprintf(stderr, "klvadmin: print: %s\n", why.c_str());
    return 1;
  }
  return 0;
}

// The layout run `req.seqno` prints through (--layout, else the one runklv
// would choose), checked through the report engine's layout lookup. True
// and *layout, or false with the engine's message on stderr.
bool ChoosePrintLayout(host::HostSession& hs, const PrintRequest& req, std::string* layout) {
  // The paper comes from the specification's PAGESIZE, else from the
  // standard paper the run was laid out for; a run that fits none was laid
  // out for a paper of its own (a user layout's WIDTHxHEIGHT may give it).
  int orientation = host::kPortrait, pageSize = host::kPaperNotKnown;
  std::string chosen = LayoutOfSpecification(hs, req.seqno, &orientation, &pageSize);
  if (chosen.empty()) chosen = LayoutOfRun(hs, req.seqno, &orientation, &pageSize);
  if (chosen.empty()) chosen = "QXLTRP01";
  if (req.layout.empty()) {
    *layout = chosen;
  } else {
    // A layout file that sets no orientation (a graph layout) is a user
    // layout: it goes behind the letter layout of the run's orientation.
    *layout = host::givenLayoutName(req.layout, orientation, hs.dataDirectory());
  }
  if (std::string why; host::checkReportLayout(*layout, hs.dataDirectory(), &why, pageSize) != 0) {
    std::fprintf(stderr, "klvadmin: print: %s\n", why.c_str());
    return false;
  }
  return true;
}

// Prints the run through `layout` into req.out with the report engine: 0
// and the line saying so on stdout, or 1 with the session's messages on
// stderr.
int PrintRunInto(host::HostSession& hs, const PrintRequest& req, const std::string& layout) {
  host::Report report(hs, layout, "", "KLV Print Report");
  report.setParameter("SEQNO", req.seqno);
  report.setDestination(2);
  report.setFormat(req.format);
  report.setFileName(req.out);
  if (report.print() != 0) {
    for (const std::string& m : hs.errors())
      std::fprintf(stderr, "klvadmin: print: %s\n", m.c_str());
    return 1;
  }
  std::printf("printed run %s of %s through %s into %s\n", req.seqno.c_str(), req.org.c_str(),
              layout.c_str(), req.out.c_str());
  return 0;
}

}  // namespace

int cmdPrint(Context& ctx, const Args& args) {
  PrintRequest req;
  if (const int rc = ParsePrintArgs(args, &req); rc != 0) return rc;
  if (const int rc = CheckPrintRequest(ctx, req); rc != 0) return rc;
  host::HostSession hs;
  if (const int rc = signOnCompany(ctx, "print", req.org, req.user, &hs, 1); rc != 0) return rc;
  std::string layout;
  if (!ChoosePrintLayout(hs, req, &layout)) return 1;
  return PrintRunInto(hs, req, layout);
}

}  // namespace klvadmin
