// The report layout choice and the report parameters: pure functions over
// the values the runner reads from the report specification and from the
// generation request.
#include <charconv>
#include <cstdio>
#include <string>

#include "host/file_rules.h"
#include "host/paper.h"
#include "host/report.h"
#include "host/value_text.h"
#include "layout_params.h"

namespace runner {
namespace {

// The number a field's text holds, or `otherwise` when it holds none.
int NumberOr(const std::string& text, int otherwise) {
  int v = 0;
  const char* b = text.data();
  const char* e = b + text.size();
  while (b < e && *b == ' ') ++b;
  while (e > b && e[-1] == ' ') --e;
  // std::from_chars refuses a leading '+', so it is stepped over here; a leading minus is left to
  // from_chars, so " -5 " still yields -5.
  if (b < e && *b == '+') ++b;
  auto [end, ec] = std::from_chars(b, e, v);
  // Traced: " +12 " trims to "+12", skips the plus and parses 12 with end at e. "12a" leaves end
  // short of e, blank text leaves b equal to e, and a value beyond int's range sets ec to
  // result_out_of_range; each of these returns `otherwise`.
  if (ec != std::errc() || end != e || b == e) return otherwise;
  return v;
}

}  // namespace

std::string reportLayoutName(const LayoutFields& f) {
  // The four layout fields go to host::chooseLayout in this order; the choice of layout itself is
  // made there.
  return host::chooseLayout({f.rptFile, f.swRptFile, f.orientation, f.pageSize});
}

void setPageUnit(int units, host::PageSetup* page) {
  constexpr int kUnitInches = 1;
  // Only units 1 gives inches; any other value gives centimetres. The factors are thousandths of a
  // twip per unit: 1440 twips per inch times 1000, and 1440 / 2.54 = 566.929 twips per centimetre
  // times 1000.
  page->unitTwipsMilli = units == kUnitInches ? 1440000 : 566929;
  page->unitName = units == kUnitInches ? "inches" : "centimetres";
}

std::string reportSpecFault(const std::string& orgId, const SetReport& r) {
  // The faults in the order the view's verification posts them: its field
  // checks in field order (RPTFILE, FILENAME), then its page check. The
  // line names the first field refused, as the integrity check names the
  // record, with every fault's words.
  std::string field, words;
  // The first fault that names a field becomes the line's subject with its value; every non-empty
  // fault's words are appended, space-separated, and a check that passed (empty `said`) adds
  // nothing.
  const auto add = [&](const std::string& name, const std::string& value, std::string said) {
    if (said.empty()) return;
    if (field.empty() && !name.empty()) field = name + " " + value;
    words += (words.empty() ? "" : " ") + said;
  };
  if (const std::string fault =
          host::layoutFileFault(r.layout.swRptFile, r.layout.pageSize, r.layout.rptFile);
      !fault.empty())
    add("RPTFILE", "\"\"", "Invalid Input. " + fault);
  if (const std::string fault = host::fileNamePatternFault(r.fileName); !fault.empty())
    add("FILENAME", host::quotedText(r.fileName), host::invalidInputWords(fault));
  // The page fault passes no name, so it adds words but never becomes the subject; when it is the
  // only fault, the line says "the record".
  if (const std::string fault = host::pageSetupFault(r.page); !fault.empty())
    add("", "", "Invalid input. " + fault);
  // All three checks passed.
  if (words.empty()) return std::string();
  return "Company " + orgId + ", view QX0190, record " + r.reportId + ": " +
         (field.empty() ? "the record" : field) + " is refused (" + words + ")";
}

std::string sideMarginsFault(const std::string& layoutName, int32_t left, int32_t right) {
  // Summing in int64_t keeps two large int32 margins from overflowing: two margins of INT32_MAX
  // add to 4294967294 instead of wrapping negative and passing the check.
  const int64_t together = int64_t{left} + right;
  // A sum equal to the standard passes; only a strictly larger sum is refused.
  if (together <= host::kDefaultSideMarginsTwips) return std::string();
  const std::string standard = std::to_string(host::kDefaultSideMarginsTwips);
  return "layout " + layoutName + " sets side margins of " + std::to_string(left) + " and " +
         std::to_string(right) + " twips (margin.left, margin.right; " + std::to_string(together) +
         " together), but the specification has no margins of its own (SWMARGINS 0), so its "
         "columns are laid out for the standard " +
         standard +
         " twips of side margins and would not fit the page: give the layout's margin.left and "
         "margin.right at most " +
         standard +
         " twips together, or give the specification margins of its own (SWMARGINS 1, MGNLEFT "
         "and MGNRIGHT)";
}

const std::vector<std::string>& reportParameterFields() {
  // Built once, on the first call: 21 fixed fields, then SEG1DESC to SEG10DESC, then the FROM, TO
  // and SWCON sets in the same way, 61 fields in all.
  static const std::vector<std::string> kFields = [] {
    std::vector<std::string> f = {
        "SEQNO",  "REPTDEFID",  "FISCYR",     "FISCPER",   "CURNCODE", "RPTTYPE",   "SWCONSOL",
        "SORTBY", "SORTBYSEG",  "ACCTFROM",   "ACCTTO",    "SWCOYGRP", "COYGROUP",  "COYFROM",
        "COYTO",  "SWTRNSLATE", "SWSORTCODE", "GROUPFROM", "GROUPTO",  "GRPSORTFR", "GRPSORTTO"};
    for (const char* part : {"DESC", "FROM", "TO", "SWCON"})
      for (int i = 1; i <= 10; ++i) f.push_back("SEG" + std::to_string(i) + part);
    return f;
  }();
  return kFields;
}

bool reportParameters(const std::map<std::string, std::string>& request, bool multicurrency,
                      VariableRules* params, std::string* why) {
  // Every field is checked before anything is written, so the request.at calls below cannot throw
  // and *params is left as it was when a field is missing; *why names the first missing field in
  // list order.
  for (const std::string& f : reportParameterFields()) {
    if (request.find(f) == request.end()) {
      *why = "the report parameters need field " + f + " of the generation request";
      return false;
    }
  }
  auto v = [&](const char* field) -> const std::string& { return request.at(field); };
  VariableRules& p = *params;
  // The rules are appended in the order of the emplace_back calls below, so that order is the
  // parameters' order.
  p.clear();
  // A switch that does not parse becomes -1, which matches no case below: an SORTBY of -1 adds no
  // SORTBY rule and leaves the account and company ranges empty.
  const int sortBy = NumberOr(v("SORTBY"), -1);
  const int swSortCode = NumberOr(v("SWSORTCODE"), -1);
  const int swConsol = NumberOr(v("SWCONSOL"), -1);
  p.emplace_back("SEQNO", v("SEQNO"));
  p.emplace_back("STATEMENT", v("REPTDEFID"));
  p.emplace_back("FISCYR", v("FISCYR"));
  p.emplace_back("FISCPER", v("FISCPER"));
  // Without multicurrency, PRESCURR is empty whatever CURNCODE holds.
  p.emplace_back("PRESCURR", multicurrency ? v("CURNCODE") : std::string());
  p.emplace_back("RPTTYPE", v("RPTTYPE"));
  p.emplace_back("SWCONSOL", v("SWCONSOL"));
  switch (sortBy) {
    case 0: p.emplace_back("SORTBY", "Account No."); break;
    case 1: {
      // SORTBYSEG "000001" to "000010" names the segment; anything else
      // takes the first.
      std::string seg = "SEG1DESC";
      const std::string& code = v("SORTBYSEG");
      // Example: "000003" equals the "%06d" text of 3 and gives SEG3DESC; "3" or "000011" matches
      // no i, and SEG1DESC stays.
      for (int i = 1; i <= 10; ++i) {
        char six[16];
        std::snprintf(six, sizeof six, "%06d", i);
        if (code == six) seg = "SEG" + std::to_string(i) + "DESC";
      }
      p.emplace_back("SORTBY", request.at(seg));
      break;
    }
    case 2:
      // Only SWSORTCODE 0 gives "Account Group"; any other value, including one that does not
      // parse, gives "Account Sorted Group".
      p.emplace_back("SORTBY", swSortCode == 0 ? "Account Group" : "Account Sorted Group");
      break;
    case 3: p.emplace_back("SORTBY", "Company"); break;
    default: break;  // no SORTBY at all
  }
  p.emplace_back("ACCTFROM", sortBy == 0 ? v("ACCTFROM") : std::string());
  p.emplace_back("ACCTTO", sortBy == 0 ? v("ACCTTO") : std::string());
  const bool byGroup = NumberOr(v("SWCOYGRP"), -1) == 1;
  // With sort by company, SWCOYGRP 1 fills COYGROUP and any other value fills COYFROM and COYTO;
  // every other sort leaves all three empty.
  p.emplace_back("COYGROUP", sortBy == 3 && byGroup ? v("COYGROUP") : std::string());
  p.emplace_back("COYFROM", sortBy == 3 && !byGroup ? v("COYFROM") : std::string());
  p.emplace_back("COYTO", sortBy == 3 && !byGroup ? v("COYTO") : std::string());
  // When the sort is not by company, or SWCONSOL is not 0, the text "-1" goes out instead of the
  // request's value.
  p.emplace_back("SWTRNSLATE", sortBy == 3 && swConsol == 0 ? v("SWTRNSLATE") : std::string("-1"));
  p.emplace_back("SWSORTCODE", v("SWSORTCODE"));
  // GROUPFROM and GROUPTO come from GRPSORTFR and GRPSORTTO unless SWSORTCODE is 0.
  p.emplace_back("GROUPFROM", swSortCode == 0 ? v("GROUPFROM") : v("GRPSORTFR"));
  p.emplace_back("GROUPTO", swSortCode == 0 ? v("GROUPTO") : v("GRPSORTTO"));
  for (const char* part : {"DESC", "FROM", "TO", "SWCON"}) {
    for (int i = 1; i <= 10; ++i) {
      const std::string name = "SEG" + std::to_string(i) + part;
      p.emplace_back(name, request.at(name));
    }
  }
  return true;
}

bool reportFormat(int format, int* number, std::string* extension) {
  static const char* const kExtensions[] = {".PDF", ".RTF", ".XLS", ".XLS", ".XLSX"};
  // Example: format 2 gives number 3 and ".XLS"; format 3 also gives ".XLS". A format outside 0 to
  // 4 returns false and leaves *number and *extension untouched.
  if (format < 0 || format > 4) return false;
  *number = format + 1;
  *extension = kExtensions[format];
  return true;
}

}  // namespace runner
