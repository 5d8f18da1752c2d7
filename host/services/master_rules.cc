// The field rules of the master records a run reads (host/master_rules.h).
//
// Map: the rules in words; the rules that read other records; the master
// views and their narrowing filters.
#include "host/master_rules.h"

#include <string>
#include <vector>

#include "host/account_groups.h"
#include "host/browse.h"
#include "host/currency.h"
#include "host/table.h"
#include "host/tables/cs_tables.h"
#include "host/tables/gl_tables.h"
#include "host/value_text.h"
#include "table_reader.h"

namespace host {

namespace {

// A segment as long as the ACSEGVAL field can never hold a longer value, so accountSegmentFilter
// skips segments of that length; this check keeps the two sizes equal so that the skip stays
// correct.
static_assert(kMaxSegmentLength == tables::kSegmentValueSize, "a segment fills its value's field");

std::string Trimmed(const std::string& text) {
  // Only trailing spaces and NULs are cut, and leading ones stay: "USD " gives "USD", " USD" is
  // unchanged, and an empty text stays empty.
  size_t end = text.size();
  while (end > 0 && (text[end - 1] == ' ' || text[end - 1] == '\0')) --end;
  return text.substr(0, end);
}

// `text` as a constant of the filter language: quoted, a quote doubled.
std::string Quoted(const std::string& text) {
  // Each double quote inside is doubled, so ab"c becomes "ab""c" and the filter parser reads it
  // back as one constant.
  std::string out = "\"";
  for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// Whether `st` is a read that met a stored value that does not fit its
// field: the record's own view names it.
bool Unreadable(Status st) { return st == DB_BAD_RECORD || st == HOST_OVERFLOW; }

// "000001" for segment 1.
std::string SegmentId(int n) {
  // Pads on the left to six digits, so 12 gives "000012"; callers pass only 1 to kMaxSegments.
  std::string id = std::to_string(n);
  return std::string(6 - id.size(), '0') + id;
}

}  // namespace

// --- the rules in words ------------------------------------------------------------

std::string groupCategoryFault(int64_t code) {
  // A category must lie in range and be a multiple of the step; the message spells the series out
  // as first, first plus step, and so on up to the last.
  if (code >= kFirstGroupCategory && code <= kLastGroupCategory && code % kGroupCategoryStep == 0)
    return "";
  return "GRPCOD is " + std::to_string(code) + "; an account group's category must be one of " +
         std::to_string(kFirstGroupCategory) + ", " +
         std::to_string(kFirstGroupCategory + kGroupCategoryStep) + " ... " +
         std::to_string(kLastGroupCategory);
}

std::string currencyDecimalsFault(int64_t decimals) {
  if (decimals >= kMinCurrencyDecimals && decimals <= kMaxCurrencyDecimals) return "";
  return "DECIMALS is " + std::to_string(decimals) + "; a currency has " +
         std::to_string(kMinCurrencyDecimals) + " to " + std::to_string(kMaxCurrencyDecimals) +
         " decimals";
}

// Wraps the decimals fault with the currency table's name and the trimmed code, so a code of "USD
// " is reported as record USD.
std::string currencyRecordFault(const std::string& code, int64_t decimals) {
  const std::string fault = currencyDecimalsFault(decimals);
  if (fault.empty()) return "";
  return "Table " + tables::csCurrencies().name() + ", record " + Trimmed(code) + ": " + fault;
}

std::string segmentLengthFault(int64_t length) {
  if (length >= kMinSegmentLength && length <= kMaxSegmentLength) return "";
  return "SEGLENGTH is " + std::to_string(length) + "; a segment takes " +
         std::to_string(kMinSegmentLength) + " to " + std::to_string(kMaxSegmentLength) +
         " characters";
}

std::string companyPeriodsFault(int64_t periods) {
  if (periods == 12 || periods == 13) return "";
  return "PERDFSC is " + std::to_string(periods) + "; a company has 12 or 13 fiscal periods a year";
}

// Built once, on the first call: each field of the company view that is text, leaving out ORGID,
// RATETYPE and HOMECUR, in view order.
const std::vector<std::string>& companyLineFields() {
  static const std::vector<std::string> fields = [] {
    const tables::TableLayout& t = tables::csCompany();
    std::vector<std::string> out;
    for (int n = 1; n <= t.viewFieldCount(); ++n) {
      const size_t i = static_cast<size_t>(t.viewField(n));
      const std::string& name = t.names()[i];
      if (name != "ORGID" && name != "RATETYPE" && name != "HOMECUR" &&
          t.fields()[i].type == kTypeText)
        out.push_back(name);
    }
    return out;
  }();
  return fields;
}

// Either a carriage return or a line feed anywhere in the value breaks the rule; the message shows
// the value through quotedText.
std::string companyLineFault(const std::string& field, const std::string& value) {
  if (value.find_first_of("\r\n") == std::string::npos) return "";
  return field + " " + quotedText(value) +
         " holds a line break; each text of the company profile is one line";
}

std::string segmentValueFault(const std::string& segment, const std::string& value, int length,
                              const std::string& field) {
  // Trailing spaces are not counted, so "1234   " fits a length of 4. A negative length refuses
  // every value, even an empty one, and is reported as 0.
  const std::string v = Trimmed(value);
  if (static_cast<int64_t>(v.size()) <= length) return "";
  return field + " is \"" + v + "\"; a value of segment " + Trimmed(segment) + " takes at most " +
         std::to_string(length < 0 ? 0 : length) + " characters";
}

// --- the rules that read other records ------------------------------------------------

Status segmentLength(LinkId company, const std::string& segment, int* out) {
  // A read failure, such as a segment that is not found, goes back to the caller unchanged. A
  // SEGLENGTH that cannot be read as a number gives -1 with status 0, which segmentLengthFault
  // then refuses.
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  services::TableReader r(company, tables::glSegments());
  if (r.status() != 0) return r.status();
  r.setText("IDSEG", segment);
  const Status st = r.read();
  if (st != 0) return st;
  int64_t length = 0;
  if (r.scaled("SEGLENGTH", &length) != 0) length = -1;
  *out = static_cast<int>(length);
  return 0;
}

// Returns no fault and status 0 when the segment is missing, its record is unreadable, or its
// length breaks its own rule; the value rule then holds nothing against the value.
Status segmentValueCheck(LinkId company, const std::string& segment, const std::string& value,
                         const std::string& field, std::string* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  int length = 0;
  const Status st = segmentLength(company, segment, &length);
  if (st == DB_NOT_FOUND || Unreadable(st)) return 0;
  if (st != 0) return st;
  if (!segmentLengthFault(length).empty()) return 0;
  *out = segmentValueFault(segment, value, length, field);
  return 0;
}

// Any error other than not found is passed up. An empty code is written as "" in the message.
Status currencyCodeFault(LinkId system, const std::string& field, const std::string& code,
                         std::string* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  out->clear();
  const std::string c = Trimmed(code);
  CurrencyRecord rec;
  const Status st = currencyRead(system, c, &rec);
  if (st == 0) return 0;
  if (st != DB_NOT_FOUND) return st;
  *out = field + " is \"" + c + "\"; the currency " + (c.empty() ? "\"\"" : c) +
         " does not exist (table " + tables::csCurrencies().name() + ")";
  return 0;
}

// --- the master views and their narrowing filters ---------------------------------------

namespace {

// The profile's fields its rules check, in the order a refusal is
// searched for them.
std::vector<std::pair<std::string, bool>> CompanyChecked() {
  // HOMECUR comes first, then PERDFSC, then every one-line text field.
  std::vector<std::pair<std::string, bool>> out = {{"HOMECUR", true}, {"PERDFSC", false}};
  for (const std::string& f : companyLineFields()) out.emplace_back(f, true);
  return out;
}

}  // namespace

const std::vector<MasterRecordView>& masterRecordViews() {
  // Built once. The accounts view (GL0110) checks every ACSEGVAL field, and the fiscal-set view
  // (GL0031) checks its currency. These two carry a filter function, and the others carry nullptr.
  static const std::vector<MasterRecordView> views = [] {
    std::vector<std::pair<std::string, bool>> segmentValues;
    for (int n = 1; n <= tables::kMaxSegments; ++n)
      segmentValues.emplace_back(tables::familyName("ACSEGVAL", n, 2), true);
    return std::vector<MasterRecordView>{
        {"CS0001", {"ORGID"}, CompanyChecked(), nullptr},
        {"GL0055", {"ACCTGRPCOD"}, {{"GRPCOD", false}}, nullptr},
        {"GL0022", {"IDSEG"}, {{"SEGLENGTH", false}}, nullptr},
        {"GL0021", {"IDSEG", "SEGVAL"}, {{"SEGVAL", true}}, nullptr},
        {"GL0110", {"ACCTID"}, segmentValues, accountSegmentFilter},
        {"GL0031",
         {"ACCTID", "FSCSYR", "FSCSDSG", "FSCSCURN", "FSCSCURTYP"},
         {{"FSCSCURN", true}},
         fiscalSetCurrencyFilter},
    };
  }();
  return views;
}

// Builds one LIKE condition for each segment whose values can break the rule, joined by OR. For a
// length of 4 on segment 2 the condition is ACSEGVAL02 LIKE "_____%". walk turns true only when at
// least one condition exists.
Status accountSegmentFilter(LinkId company, std::string* filter, bool* walk) {
  if (filter == nullptr || walk == nullptr) return HOST_BAD_ARGUMENT;
  filter->clear();
  *walk = false;
  for (int n = 1; n <= tables::kMaxSegments; ++n) {
    int length = 0;
    const Status st = segmentLength(company, SegmentId(n), &length);
    if (st == DB_NOT_FOUND || Unreadable(st)) continue;
    if (st != 0) return st;
    // A bad length gives no condition, because segmentValueCheck refuses nothing for it; a
    // full-length segment is skipped because no value can exceed it.
    if (!segmentLengthFault(length).empty() || length >= kMaxSegmentLength) continue;
    // A value longer than `length`: length + 1 characters, then any.
    *filter += std::string(filter->empty() ? "" : " OR ") + tables::familyName("ACSEGVAL", n, 2) +
               " LIKE " + Quoted(std::string(static_cast<size_t>(length) + 1, '_') + "%");
    *walk = true;
  }
  return 0;
}

// Browses once for each currency. Each browse excludes every currency already found, so its first
// set brings a new currency. That set's whole key becomes one OR'd condition. With sets in USD,
// YYY and ZZZ, three browses succeed and the fourth ends the table. An empty table leaves walk
// false.
Status fiscalSetCurrencyFilter(LinkId company, std::string* filter, bool* walk) {
  if (filter == nullptr || walk == nullptr) return HOST_BAD_ARGUMENT;
  filter->clear();
  *walk = false;
  services::TableReader r(company, tables::glFiscalSets());
  if (r.status() != 0) return r.status();
  static const char* const kKey[] = {"ACCTID", "FSCSYR", "FSCSDSG", "FSCSCURN", "FSCSCURTYP"};
  // Each browse starts past the currencies found so far; its first set
  // brings the next currency.
  std::string others;
  for (;;) {
    const Status st = tblBrowse(company, r.handle(), 0, r.rec(), r.size(), 0, 0, others.c_str());
    // The end of the table means no currency is left to find, and it is the only normal way out of
    // the loop.
    if (st == DB_END_OF_TABLE) return 0;
    if (st != 0) return st;
    std::string set;
    for (const char* field : kKey)
      set += std::string(set.empty() ? "" : " AND ") + field + " = " + Quoted(r.text(field));
    *filter += (filter->empty() ? "(" : " OR (") + set + ")";
    *walk = true;
    others +=
        std::string(others.empty() ? "" : " AND ") + "FSCSCURN <> " + Quoted(r.text("FSCSCURN"));
  }
}

}  // namespace host
