// Report layout files: name checks, lookup in the layout folders, and the
// `key = value` format (layout.h).
#include "layout.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>

#include "host/host_session.h"
#include "host/paper.h"
#include "host/report.h"
#include "host/text.h"

namespace host::report {
namespace {

namespace fs = std::filesystem;

std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// `s` as a message shows it, whole: host::shownValue (control characters,
// DEL, the C1 controls and bytes that are no UTF-8 as \xHH, a backslash
// doubled).
std::string Shown(const std::string& s) { return host::shownValue(s, std::string::npos); }

// A file name part of a layout name: no separator, no "..", no bracket, no
// NUL and no control character, not empty.
bool PlainName(const std::string& s) {
  if (s.empty() || s == "." || s.find("..") != std::string::npos) return false;
  for (unsigned char c : s) {
    if (c == '/' || c == '\\' || c == '[' || c == ']' || c < 0x20 || c == 0x7F) return false;
  }
  return true;
}

bool ReadFile(const fs::path& p, std::string* out) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  std::ostringstream s;
  s << in.rdbuf();
  *out = s.str();
  return true;
}

bool ParseTwips(const std::string& v, int32_t* out) {
  if (v.empty() || v.size() > 6) return false;
  for (char c : v)
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  *out = static_cast<int32_t>(std::atoi(v.c_str()));
  return true;
}

bool ParsePaper(const std::string& v, Layout* l) {
  const std::string lv = Lower(v);
  for (int code = kPaperLetter; code <= kPaperA2; ++code) {
    if (lv == Lower(paperName(code))) {
      PaperSize p{};
      paperSize(code, kPortrait, &p);
      l->paper = code;
      l->paperWidthMilli = p.widthMilli;
      l->paperHeightMilli = p.heightMilli;
      return true;
    }
  }
  const size_t x = lv.find('x');
  int32_t w = 0, h = 0;
  if (x == std::string::npos || !ParseTwips(Trim(lv.substr(0, x)), &w) ||
      !ParseTwips(Trim(lv.substr(x + 1)), &h) || w < 1440 || h < 1440)
    return false;
  l->paper = kPaperUser;
  l->paperWidthMilli = int64_t{w} * 1000;
  l->paperHeightMilli = int64_t{h} * 1000;
  return true;
}

// The number (1 to 99) of the column letters `v` (A to CU, either case).
int ColumnNumber(const std::string& v) {
  const std::string u = Trim(v);
  int n = 0;
  if (u.size() == 1 && std::isalpha(static_cast<unsigned char>(u[0]))) {
    n = std::toupper(static_cast<unsigned char>(u[0])) - 'A' + 1;
  } else if (u.size() == 2 && std::isalpha(static_cast<unsigned char>(u[0])) &&
             std::isalpha(static_cast<unsigned char>(u[1]))) {
    n = 27 + (std::toupper(static_cast<unsigned char>(u[0])) - 'A') * 26 +
        (std::toupper(static_cast<unsigned char>(u[1])) - 'A');
  }
  return n >= 1 && n <= 99 ? n : 0;
}

// The columns of a chart.columns value: letters and FROM-TO ranges
// separated by commas, each column once. False for an empty list, an
// unknown letter or a range that runs backwards.
bool ParseColumns(const std::string& v, std::vector<int>* out) {
  std::vector<int> columns;
  std::istringstream in(v);
  std::string item;
  while (std::getline(in, item, ',')) {
    const size_t dash = item.find('-');
    const int from = ColumnNumber(item.substr(0, dash));
    const int to = dash == std::string::npos ? from : ColumnNumber(item.substr(dash + 1));
    if (from == 0 || to == 0 || to < from) return false;
    for (int c = from; c <= to; ++c)
      if (std::find(columns.begin(), columns.end(), c) == columns.end()) columns.push_back(c);
  }
  if (columns.empty() || (!v.empty() && v.back() == ',')) return false;
  *out = std::move(columns);
  return true;
}

// A user layout of the data directory that sets the paper where the
// report specification sets it: HOST_INVALID_NUMBER with *why naming the
// line, as parseLayout refuses a line. A run prints on the paper its report
// specification was laid out for (PAGESIZE), so a named paper (letter,
// A4 ...) would be passed over without a word, and so would a paper of its
// own (WIDTHxHEIGHT) but for a specification of a user-defined paper size
// (PAGESIZE 5; `pageSize` kPaperNotKnown takes it). The graph layouts of
// the layouts folder, which name the paper of their pictures, are not
// looked at.
Status RefusePaper(const std::string& text, const std::string& file, int pageSize,
                   std::string* why) {
  std::istringstream in(text);
  std::string line;
  for (int no = 1; std::getline(in, line); ++no) {
    const std::string t = Trim(line);
    const size_t eq = t.find('=');
    if (t.empty() || t[0] == '#' || eq == std::string::npos) continue;
    if (Lower(Trim(t.substr(0, eq))) != "paper") continue;
    Layout scratch;
    if (!ParsePaper(Trim(t.substr(eq + 1)), &scratch)) continue;
    const bool own = scratch.paper == kPaperUser;
    if (own && (pageSize == kPaperUser || pageSize == kPaperNotKnown)) continue;
    *why = "report layout " + Shown(file) + " line " + std::to_string(no) + ": \"" + Shown(t) +
           "\" is refused: the paper is set by PAGESIZE of the report specification (a user "
           "layout may give only a paper of its own, WIDTHxHEIGHT, for PAGESIZE 5)";
    if (own) {
      const char* name = paperName(pageSize);
      *why += ", and the specification has PAGESIZE " + std::to_string(pageSize) +
              (*name != '\0' ? std::string(" (") + name + ")" : std::string());
    }
    return HOST_INVALID_NUMBER;
  }
  return 0;
}

// --- the settings of a layout file ---------------------------------------------------

// `value` as a whole number from `low` to `high` into *out: "" when it is
// one, else what `key` takes (a value that is no whole number) or that the
// number lies outside that range, in `unit`.
std::string Whole(const char* key, const std::string& value, int32_t low, int32_t high,
                  const char* unit, int32_t* out) {
  const std::string range = std::to_string(low) + " to " + std::to_string(high) + " " + unit;
  if (value.empty() || !std::all_of(value.begin(), value.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
      }))
    return std::string(key) + " takes a whole number of " + unit + " from " + std::to_string(low) +
           " to " + std::to_string(high);
  const size_t digits = value.find_first_not_of('0');
  const std::string significant = digits == std::string::npos ? "0" : value.substr(digits);
  const int64_t n = significant.size() > 10 ? INT64_MAX : std::stoll(significant);
  if (n < low || n > high) return std::string(key) + " " + value + " is out of its range, " + range;
  *out = static_cast<int32_t>(n);
  return "";
}

// `value` as one of `words` (lower case; the value in any case), its
// index into *index; else what `key` takes ("chart takes none, bars or
// lines").
std::string OneOf(const char* key, const std::string& value,
                  std::initializer_list<const char*> words, int* index) {
  const std::string v = Lower(value);
  std::string takes;
  int i = 0;
  for (const char* w : words) {
    if (v == w) {
      *index = i;
      return "";
    }
    takes += std::string(i == 0 ? "" : i + 1 == static_cast<int>(words.size()) ? " or " : ", ") + w;
    ++i;
  }
  return std::string(key) + " takes " + takes;
}

// The margins in twips: 0 to six digits, as the standard layouts give them.
constexpr int32_t kMostTwips = 999999;

std::string Margin(const char* key, const std::string& value, int32_t* out) {
  return Whole(key, value, 0, kMostTwips, "twips", out);
}

std::string YesNo(const char* key, const std::string& value, bool* out) {
  int i = 0;
  const std::string fault = OneOf(key, value, {"yes", "no"}, &i);
  if (fault.empty()) *out = i == 0;
  return fault;
}

// One key of a layout file: whether a user layout may hold it, and how its
// value is laid over a layout ("" when it is taken, else what the key
// takes or why the value is refused).
struct Setting {
  const char* key;
  bool user;
  std::string (*apply)(const std::string& value, Layout* l);
};

const Setting kSettings[] = {
    {"paper", true,
     [](const std::string& v, Layout* l) -> std::string {
       if (ParsePaper(v, l)) return "";
       return "paper takes letter, legal, A4, A3, A2 or WIDTHxHEIGHT in twips (each at least "
              "1440)";
     }},
    {"orientation", false,
     [](const std::string& v, Layout* l) {
       int i = 0;
       const std::string fault = OneOf("orientation", v, {"portrait", "landscape"}, &i);
       if (fault.empty()) {
         l->orientation = i == 1 ? kLandscape : kPortrait;
         l->oriented = true;
       }
       return fault;
     }},
    {"margin.left", true,
     [](const std::string& v, Layout* l) { return Margin("margin.left", v, &l->marginLeft); }},
    {"margin.right", true,
     [](const std::string& v, Layout* l) { return Margin("margin.right", v, &l->marginRight); }},
    {"margin.top", true,
     [](const std::string& v, Layout* l) { return Margin("margin.top", v, &l->marginTop); }},
    {"margin.bottom", true,
     [](const std::string& v, Layout* l) { return Margin("margin.bottom", v, &l->marginBottom); }},
    {"font", true,
     [](const std::string& v, Layout* l) -> std::string {
       if (v.empty()) return "font takes the name of a font family";
       l->font = v;
       return "";
     }},
    {"font.size", true,
     [](const std::string& v, Layout* l) {
       int32_t size = 0;
       const std::string fault = Whole("font.size", v, 4, 72, "points", &size);
       if (fault.empty()) l->fontSize = size;
       return fault;
     }},
    {"footer.pages", true,
     [](const std::string& v, Layout* l) { return YesNo("footer.pages", v, &l->footerPages); }},
    {"footer.audit", true,
     [](const std::string& v, Layout* l) { return YesNo("footer.audit", v, &l->footerAudit); }},
    {"chart", true,
     [](const std::string& v, Layout* l) {
       int i = 0;
       const std::string fault = OneOf("chart", v, {"none", "bars", "lines"}, &i);
       if (fault.empty())
         l->chart = i == 1 ? ChartKind::kBars : i == 2 ? ChartKind::kLines : ChartKind::kNone;
       return fault;
     }},
    {"chart.rows", true,
     [](const std::string& v, Layout* l) {
       int i = 0;
       const std::string fault = OneOf("chart.rows", v, {"calculated", "accounts", "all"}, &i);
       if (fault.empty())
         l->chartRows = i == 1   ? ChartRows::kAccounts
                        : i == 2 ? ChartRows::kAll
                                 : ChartRows::kCalculated;
       return fault;
     }},
    {"chart.columns", true,
     [](const std::string& v, Layout* l) -> std::string {
       if (ParseColumns(v, &l->chartColumns)) return "";
       return "chart.columns takes column letters (A to CU) and ranges of them, separated by "
              "commas (\"A-L\", \"A, C, E-G\")";
     }},
    {"chart.title", true,
     [](const std::string& v, Layout* l) {
       l->chartTitle = v;
       return std::string();
     }},
};

const Setting* FindSetting(const std::string& key) {
  for (const Setting& s : kSettings)
    if (key == s.key) return &s;
  return nullptr;
}

}  // namespace

std::string layoutsFolder() { return installedFolder("KLV_LAYOUTS", "layouts"); }

Status parseLayout(const std::string& text, const std::string& file, bool user, Layout* l,
                   std::string* why) {
  std::istringstream in(text);
  std::string line;
  int no = 0;
  while (std::getline(in, line)) {
    ++no;
    const std::string t = Trim(line);
    if (t.empty() || t[0] == '#') continue;
    const size_t eq = t.find('=');
    const std::string key = eq == std::string::npos ? t : Lower(Trim(t.substr(0, eq)));
    const std::string value = eq == std::string::npos ? "" : Trim(t.substr(eq + 1));
    const Setting* setting = eq == std::string::npos ? nullptr : FindSetting(key);
    std::string refused;
    if (setting == nullptr || (user && !setting->user)) {
      refused = std::string("is not a setting a ") + (user ? "user " : "") + "layout may hold";
    } else {
      const std::string fault = setting->apply(value, l);
      if (!fault.empty()) refused = "is refused: " + fault;
      else if (user && key == "paper") l->userPaper = true;
    }
    if (!refused.empty()) {
      *why = "report layout " + Shown(file) + " line " + std::to_string(no) + ": \"" + Shown(t) +
             "\" " + refused;
      return HOST_INVALID_NUMBER;
    }
  }
  return 0;
}

Status loadLayout(const std::string& name, const std::string& dataDir, Layout* out,
                  std::string* why, int pageSize) {
  if (name.empty()) {
    *why = "no report layout given: the report specification names no layout for its page size";
    return HOST_BAD_ARGUMENT;
  }
  std::string base = name, user;
  const size_t open = name.find('[');
  if (open != std::string::npos) {
    if (name.back() != ']' || name.find('[', open + 1) != std::string::npos) {
      *why = "report layout name refused: " + Shown(name);
      return HOST_BAD_ARGUMENT;
    }
    base = name.substr(0, open);
    user = name.substr(open + 1, name.size() - open - 2);
  }
  if (!PlainName(base) || (open != std::string::npos && !PlainName(user)) ||
      name.find('\0') != std::string::npos) {
    *why = "report layout name refused: " + Shown(name);
    return HOST_BAD_ARGUMENT;
  }
  const fs::path folder = layoutsFolder();
  Layout l;
  l.name = name;
  std::string text;
  if (!ReadFile(folder / (base + ".rpt"), &text)) {
    *why = "report layout file not found: " + Shown(base);
    return HOST_IO_ERROR;
  }
  Status st = parseLayout(text, base + ".rpt", false, &l, why);
  if (st != 0) return st;
  if (!user.empty()) {
    const bool own = !dataDir.empty() && ReadFile(fs::path(dataDir) / "layouts" / user, &text);
    if (!own && !ReadFile(folder / user, &text)) {
      *why = "report layout file not found: " + Shown(user);
      return HOST_IO_ERROR;
    }
    st = own ? RefusePaper(text, user, pageSize, why) : 0;
    if (st == 0) st = parseLayout(text, user, true, &l, why);
    if (st != 0) return st;
  }
  *out = l;
  return 0;
}

}  // namespace host::report

namespace host {

std::string standardLayoutName(int paper, int orientation) {
  static const char* const kStandard[2][4] = {
      {"QXLTRP01", "QXLGLP01", "QXA4P01", "QXA3P01"},
      {"QXLTRL01", "QXLGLL01", "QXA4L01", "QXA3L01"},
  };
  if ((orientation != kPortrait && orientation != kLandscape) || paper < kPaperLetter ||
      paper > kPaperA3)
    return std::string();
  return kStandard[orientation][paper];
}

std::string userLayoutName(const std::string& file, int orientation) {
  const std::string letter = standardLayoutName(kPaperLetter, orientation);
  if (letter.empty()) return std::string();
  const bool rpt = file.size() >= 4 && report::Lower(file.substr(file.size() - 4)) == ".rpt";
  return letter + "[" + file + (rpt ? "" : ".rpt") + "]";
}

std::string chooseLayout(const LayoutChoice& c) {
  if (c.swRptFile == 1 || c.pageSize == 5) return userLayoutName(c.rptFile, c.orientation);
  return standardLayoutName(c.pageSize, c.orientation);
}

std::string givenLayoutName(const std::string& name, int orientation, const std::string& dataDir) {
  if (name.find('[') != std::string::npos) return name;
  report::Layout given;
  std::string why;
  const Status s = report::loadLayout(name, dataDir, &given, &why);
  // A refused name or a line the format does not allow: printed as given,
  // so that the print says what is wrong. A name that is no file of the
  // layouts folder is a user layout, as RPTFILE names one (looked up in the
  // data directory's layouts first).
  if ((s != 0 && s != HOST_IO_ERROR) || (s == 0 && given.oriented)) return name;
  const std::string behind = userLayoutName(name, orientation);
  return behind.empty() ? name : behind;
}

}  // namespace host
