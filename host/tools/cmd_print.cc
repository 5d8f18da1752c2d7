// klvadmin print: prints a generated run through the report engine into a
// file, as the report-set runner does.
//
//   print ORGID SEQNO [--layout NAME] [--format pdf|rtf|xls|xls-data|xlsx]
//         --out FILE [--user USERID]
//
// Without --layout the run prints through the standard layout of the paper
// and orientation it was laid out for (the paper whose width gives the
// run's page width with its margins).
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

namespace klvadmin {
namespace {

struct FormatName {
  const char* name;
  int number;  // the report object's format number
};

constexpr FormatName kFormats[] = {
    {"pdf", 1}, {"rtf", 2}, {"xls", 3}, {"xls-data", 4}, {"xlsx", 5},
};

// The standard layouts by paper (rows) and orientation (columns).
constexpr const char* kStandard[][2] = {{"QXLTRP01", "QXLTRL01"},
                                        {"QXLGLP01", "QXLGLL01"},
                                        {"QXA4P01", "QXA4L01"},
                                        {"QXA3P01", "QXA3L01"}};

int64_t Number(const std::string& s) { return std::strtoll(s.c_str(), nullptr, 10); }

// The standard layout of the paper run `seqno` was laid out for; "" when
// the run has no page header or no standard paper fits it.
std::string LayoutOfRun(host::HostSession& hs, const std::string& seqno) {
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
      if (host::paperSize(code, o, &p) && std::llabs(p.widthMilli - paper) <= 2000)
        return kStandard[code][o];
    }
  }
  return "";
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

}  // namespace

int cmdPrint(Context& ctx, const Args& args) {
  std::string org, seqno, layout, out, user;
  int format = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool value = i + 1 < args.size();
    if (a == "--layout" && value) {
      layout = args[++i];
    } else if (a == "--out" && value) {
      out = args[++i];
    } else if (a == "--user" && value) {
      user = args[++i];
    } else if (a == "--format" && value) {
      const std::string f = args[++i];
      format = 0;
      for (const FormatName& n : kFormats)
        if (f == n.name) format = n.number;
      if (format == 0)
        return usageError("print", "unknown format '" + f + "' (pdf, rtf, xls, xls-data or xlsx)");
    } else if (a.rfind("--", 0) == 0) {
      return usageError("print", "unknown option or missing value: " + a);
    } else if (org.empty()) {
      org = a;
    } else if (seqno.empty()) {
      seqno = a;
    } else {
      return usageError("print", "unexpected argument: " + a);
    }
  }
  if (org.empty() || seqno.empty()) return usageError("print", "ORGID and SEQNO expected");
  if (out.empty()) return usageError("print", "--out FILE expected");
  if (!RunNumber(seqno)) return usageError("print", "'" + seqno + "' is no run number (digits)");
  if (const std::string why = RefusedOut(ctx, out); !why.empty()) {
    std::fprintf(stderr, "klvadmin: print: %s\n", why.c_str());
    return 1;
  }

  host::HostSession hs;
  if (const int rc = signOnCompany(ctx, "print", org, user, &hs, 1); rc != 0) return rc;
  if (layout.empty()) layout = LayoutOfRun(hs, seqno);
  if (layout.empty()) layout = "QXLTRP01";
  host::Report report(hs, layout, "", "KLV Print Report");
  report.setParameter("SEQNO", seqno);
  report.setDestination(2);
  report.setFormat(format);
  report.setFileName(out);
  if (report.print() != 0) {
    for (const std::string& m : hs.errors())
      std::fprintf(stderr, "klvadmin: print: %s\n", m.c_str());
    return 1;
  }
  std::printf("printed run %s of %s through %s into %s\n", seqno.c_str(), org.c_str(),
              layout.c_str(), out.c_str());
  return 0;
}

}  // namespace klvadmin
