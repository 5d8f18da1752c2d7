// Account rows: the amounts of the ledger columns (gen_steps.h).
//
// Map of this file:
//   values          the row, the column and the request as this step reads them
//   the cache       what a company's account rows read once: fiscal sets,
//                   money changers, descriptions (AmountCache, released with
//                   the CompanyRun)
//   descriptions    account groups, segment values, companies
//   applicability   COYREFTYPE of a column
//   the fiscal set  designators, the company's sets of a key read through
//                   GL0031 in one browse, the amount of a period code
//   translation     stage 1 (home -> functional), stage 2 (functional -> report)
//   keys            sort key, group-by key and group description
//   ProcessColumn   one ledger column of the row: its cells gathered per
//                   account
//   GenAcctSegDescs group descriptions of rows grouped by the account segment
//   ProcessAccountRow  the row's accounts selected once per distinct account
//                   filter, every line written once with all its cells
//
// Decided rules kept here: quantity columns (designators Q, O, U) are never
// translated; CURTYPE S is not translated by stage 2 and CURTYPE R by
// neither stage; COLDEC is the decimals of the currency the amount ends in.
// Only a fiscal set that is not there skips an account; any other failure
// stops the run. Column IDs become SQL names only through their number.
// Whether a set is there is asked of the key's own year (the year put plus
// the offset), whatever years the period code's range reads.
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "design/column_codes.h"
#include "gen_line_calc.h"
#include "gen_lines.h"
#include "gen_process.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/currency.h"
#include "host/decimal.h"
#include "host/fiscal_amounts.h"
#include "host/fiscal_periods.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "template/fieldblock.h"
#include "template/filter_text.h"
#include "template/viewcalls.h"
#include "work/columns.h"

namespace qxgen {

// --- the cache ------------------------------------------------------------------------

// What the account rows of one company read once and keep for the
// company's pass (CompanyRun::amounts): the fiscal sets of each key a
// column asks for, the money changers of both translation stages, and the
// descriptions of account groups, segment values, currencies and the
// company.
class AmountCache {
 public:
  AmountCache() = default;
  AmountCache(const AmountCache&) = delete;
  AmountCache& operator=(const AmountCache&) = delete;
  ~AmountCache() {
    for (auto& entry : changers) host::curMoneychangeFree(entry.second);
  }

  // The sets of one key by trimmed account ID; the key is the fiscal year
  // as GL0031 is asked for it (4), designator, currency (3) and currency
  // type.
  using SetKey = std::tuple<std::string, char, std::string, char>;
  using SetTable = std::unordered_map<std::string, host::FiscalYearSet>;
  std::map<SetKey, SetTable> sets;

  struct Group {
    std::string desc, catName;
    int16_t category = 0;
  };
  std::map<std::string, Group> groups;
  std::map<std::pair<int, std::string>, std::string> segValues;
  std::map<std::string, int16_t> decimals;
  bool haveCoyDesc = false;
  std::string coyDesc;
  int acctSeg = 0;  // the company's account segment 1..10 (0: not read yet)
  // Money changers with their rate set, by stage, currencies and rate.
  std::map<std::string, host::MoneyChanger*> changers;
  host::LinkId system = 0;
};

namespace {

using work::RowBuffer;
using work::WorkTableId;

constexpr int kSeverityWarning = 2;
constexpr int kSeverityError = 3;
constexpr int16_t kSortByCompany = 3;
constexpr host::Status kNoRate = 100;

constexpr char kMsgNoRate[] =
    "Incorrect Procedure. No exchange rate found for Rate Type %s and Source Currency %s.";
constexpr char kMsgBadColumnId[] =
    "Incorrect procedure. Column ID \"%s\" of column set %s is not a column from A to CU.";
constexpr char kMsgSelCrit[] =
    "Column %s of column set %s has selection criteria; the fiscal sets hold no posting detail, so "
    "its amounts are those of every posting.";

// Fields of the host views read here.
constexpr int32_t kAcctId = 1, kAcctDesc = 3, kAcctType = 4, kAcctBal = 5, kAcctGrpCod = 16,
                  kAcctFmttd = 22, kAcSegVal01 = 23, kAcctSegVal = 33, kAcctGrpScd = 34;  // GL0110
constexpr int32_t kFsAcct = 1, kFsYear = 2, kFsDsg = 3, kFsCur = 4, kFsCurType = 5, kFsDsg2 = 6,
                  kFsYearOff = 7, kFsPeriod = 8, kFsPostings = 225, kFsPostingLimit = 227,
                  kFsRollup = 228;                               // GL0031
constexpr int32_t kGrpCode = 1, kGrpDesc = 2, kGrpCategory = 4;  // GL0055
constexpr int32_t kSvSeg = 1, kSvValue = 2, kSvDesc = 3;         // GL0021
constexpr int32_t kOptAcctSeg = 7;                               // GL0005
constexpr int32_t kOrgId = 0, kOrgDesc = 1;                      // AS0020
constexpr int32_t kCoyGroupId = 1, kCoyOrgId = 3;                // QX0010, QX0011

// --- values ---------------------------------------------------------------------------

// Rows of QXROWD and QXCOLD, read by columns fixed at compile time.
using RowdRow = work::Row<WorkTableId::kRowd>;
using ColdRow = work::Row<WorkTableId::kCold>;
using work::ColdId;
using work::RowdId;

// One account as GL0110 answers it (texts at their widths).
struct Account {
  char id[45], desc[60], bal[1], type[1], grpCod[12], fmttd[45], segVal[10][15], acctSegVal[15],
      grpScd[12];
  std::string Id() const { return Trimmed(id, sizeof id); }
};

std::string Str(const char* p, size_t n) { return std::string(p, n); }

std::string Format(const char* format, const std::string& a, const std::string& b) {
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
  return out;
}

// What stays the same for every column of one account row.
struct RowContext {
  tmpl::ViewInstance* v;
  work::WorkDb& db;
  CompanyRun& c;
  const work::WorkCatalogue& cat;
  const RowBuffer& row;
  int32_t rowSeq;
  LineWriter lines;
  AmountCache& k;  // the company's
  using Group = AmountCache::Group;
  // The row's accounts by account filter, in GL0110's order.
  std::map<std::string, std::vector<Account>> accounts;
  // The row's lines gathered before they are written, in the order their
  // first cell was found; indexed by account ID (the sort key follows from
  // the account).
  struct Pending {
    const Account* a = nullptr;
    LineKey key;
    std::string groupBy, groupDesc;
    std::vector<LineCell> cells;
  };
  std::vector<Pending> pending;
  std::unordered_map<std::string, size_t> pendingIndex;

  RowContext(tmpl::ViewInstance* v_, work::WorkDb& db_, CompanyRun& c_,
             const work::WorkCatalogue& cat_, const RowBuffer& row_, int32_t rowSeq_)
      : v(v_),
        db(db_),
        c(c_),
        cat(cat_),
        row(row_),
        rowSeq(rowSeq_),
        lines(db_, cat_),
        k(*c_.amounts) {}
};

// --- descriptions -----------------------------------------------------------------------

// The names of the account group categories by their code.
const char* CategoryName(int16_t code) {
  static const char* const kNames[] = {"Cash and Cash Equivalents",
                                       "Accounts Receivable",
                                       "Inventory",
                                       "Other Current Assets",
                                       "Fixed Assets",
                                       "Accumulated Depreciation",
                                       "Other Assets",
                                       "Accounts Payable",
                                       "Other Current Liabilities",
                                       "Long Term Liabilities",
                                       "Other Liabilities",
                                       "Share Capital",
                                       "Shareholders' Equity",
                                       "Revenue",
                                       "Cost of Sales",
                                       "Other Revenue",
                                       "Other Expenses",
                                       "Depreciation Expense",
                                       "Gains/Losses",
                                       "Interest Expense",
                                       "Income Taxes"};
  if (code < 10 || code > 210 || code % 10 != 0) return "";
  return kNames[code / 10 - 1];
}

// The record at the slot's key (put already; `s` the status so far):
// whether it exists and, when it does, its 60-character description field
// `descField` trimmed, the record left read for further gets.
host::Status ReadDescription(const tmpl::CompositeSlot& slot, int32_t descField, host::Status s,
                             bool* found, std::string* desc) {
  *found = false;
  int32_t exists = 0;
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedExists(slot, &exists)));
  if (host::isError(s) || exists == 0) return s;
  char text[60];
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRead(slot)));
  if (!host::isError(s))
    s = host::mergeStatus(s,
                          GEN_TRACED("qxgen4", tmpl::viewExtendedGet(slot, descField, text, 60)));
  if (host::isError(s)) return s;
  *found = true;
  *desc = Trimmed(text, 60);
  return s;
}

// GetGroupCodeFields: the account group's description, category and the
// category's name (blank and 0 for a blank or unknown group).
host::Status GroupFields(RowContext& r, const std::string& code, RowContext::Group* out) {
  *out = RowContext::Group{};
  const std::string key = Trimmed(code.data(), code.size());
  if (key.empty()) return host::VIEW_OK;
  if (auto it = r.k.groups.find(key); it != r.k.groups.end()) {
    *out = it->second;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot g{};
  host::Status s = CompanyView(r.v, r.c, "GL0055", &g);
  if (host::isError(s)) return s;
  const std::string padded = Padded(key, 12);
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(g, kGrpCode, padded.data(), 12, false)));
  bool found = false;
  std::string desc;
  s = ReadDescription(g, kGrpDesc, s, &found, &desc);
  if (host::isError(s)) return s;
  if (found) {
    int16_t category = 0;
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(g, kGrpCategory, &category, 2)));
    if (host::isError(s)) return s;
    out->desc = desc;
    out->category = category;
    out->catName = CategoryName(category);
  }
  r.k.groups[key] = *out;
  return s;
}

// The company's account segment (GL0005 ACCTSEG: "000010" is 10, else
// its last digit), read once per company.
host::Status AccountSegment(RowContext& r, int* out) {
  if (r.k.acctSeg != 0) {
    *out = r.k.acctSeg;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot o{};
  host::Status s = CompanyView(r.v, r.c, "GL0005", &o);
  if (!host::isError(s)) s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedInit(o)));
  if (!host::isError(s)) s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRead(o)));
  char seg[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(o, kOptAcctSeg, seg, 6)));
  if (host::isError(s)) return s;
  if (std::memcmp(seg, "000010", 6) == 0) r.k.acctSeg = 10;
  else if (seg[5] >= '1' && seg[5] <= '9') r.k.acctSeg = seg[5] - '0';
  else r.k.acctSeg = -1;  // no account segment
  *out = r.k.acctSeg;
  return s;
}

// GetSegValDesc / GetGLSegValDesc: the description of value `value` of
// segment `seg` (1..10) in the company's GL0021; blank for a blank value,
// the account segment, or a value without a record.
host::Status SegValueDesc(RowContext& r, int seg, const std::string& value, std::string* out) {
  out->clear();
  const std::string v = Trimmed(value.data(), value.size());
  if (v.empty()) return host::VIEW_OK;
  int acctSeg = 0;
  host::Status s = AccountSegment(r, &acctSeg);
  if (host::isError(s) || seg == acctSeg) return s;
  const auto key = std::make_pair(seg, v);
  if (auto it = r.k.segValues.find(key); it != r.k.segValues.end()) {
    *out = it->second;
    return s;
  }
  tmpl::CompositeSlot sv{};
  s = host::mergeStatus(s, CompanyView(r.v, r.c, "GL0021", &sv));
  if (host::isError(s)) return s;
  char id[12];
  std::snprintf(id, sizeof id, "%06d", seg % 1000000);
  const std::string padded = Padded(v, 15);
  s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sv, kSvSeg, id, 6, true)));
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sv, kSvValue, padded.data(), 15, true)));
  bool found = false;
  s = ReadDescription(sv, kSvDesc, s, &found, out);
  if (host::isError(s)) return s;
  r.k.segValues[key] = *out;
  return s;
}

// GetCoyDesc: the company's description in AS0020 (empty without one).
host::Status CompanyDesc(RowContext& r, std::string* out) {
  if (r.k.haveCoyDesc) {
    *out = r.k.coyDesc;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot orgs{};
  host::Status s = OpenSlot(r.v, ASORGS, &orgs);
  const std::string org = Padded(r.c.id.orgId, 6);
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(orgs, kOrgId, org.data(), 6, true)));
  bool found = false;
  std::string desc;
  s = ReadDescription(orgs, kOrgDesc, s, &found, &desc);
  if (host::isError(s)) return s;
  r.k.coyDesc = desc;
  r.k.haveCoyDesc = true;
  *out = r.k.coyDesc;
  return s;
}

// The decimals of a currency (2 when the system has no record of it).
host::Status CurrencyDecimals(RowContext& r, const std::string& code, int16_t* out) {
  if (auto it = r.k.decimals.find(code); it != r.k.decimals.end()) {
    *out = it->second;
    return host::VIEW_OK;
  }
  host::Status s = host::VIEW_OK;
  if (r.k.system == 0) s = GEN_TRACED("qxgen4", host::lnkSystem(r.v->hpib, &r.k.system));
  if (host::isError(s)) return s;
  host::CurrencyRecord rec;
  const host::Status q = host::currencyRead(r.k.system, code, &rec);
  if (q != 0 && q != host::DB_NOT_FOUND) return GEN_TRACED("qxgen4", q);
  *out = q == 0 ? rec.decimals : 2;
  r.k.decimals[code] = *out;
  return s;
}

// --- applicability ----------------------------------------------------------------------

// Whether the column applies to the company: COYREFTYPE 1 a company or a
// range, 2 a company group's members, anything else every company.
host::Status ColumnApplies(RowContext& r, const ColdRow& col, bool* applies) {
  const std::string org = r.c.id.orgId;
  *applies = true;
  switch (col.Int(ColdId("COYREFTYPE"))) {
    case 1: {
      const std::string from = Padded(col.Text(ColdId("ORGID")), 6),
                        to = Padded(col.Text(ColdId("ORGIDTO")), 6);
      const std::string me = Padded(org, 6);
      if (col.Int(ColdId("COYRANGE")) != 0) *applies = !(me < from) && !(me > to);
      else *applies = col.Text(ColdId("ORGID")).empty() || from == me;
      return host::VIEW_OK;
    }
    case 2: break;
    default: return host::VIEW_OK;
  }
  *applies = false;
  const std::string group = tmpl::FilterQuote(Padded(col.Text(ColdId("GROUPID")), 12));
  const std::string filter = "GROUPID >= " + group + " AND GROUPID <= " + group;
  tmpl::CompositeSlot head{}, lines{};
  host::Status s = OpenSlot(r.v, QXCOYH2, &head);
  if (!host::isError(s)) s = host::mergeStatus(s, OpenSlot(r.v, QXCOYD2, &lines));
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(head)));
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(head, filter.c_str(), true)));
  if (host::isError(s)) return s;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(head);
    if (f == host::VIEW_END) return s;
    s = host::mergeStatus(s, f);
    if (host::isError(s)) return GEN_TRACED("qxgen4", s);
    char groupId[12];
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(head, kCoyGroupId, groupId, 12)));
    if (!host::isError(s))
      s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(lines)));
    // The members' browse keeps to the group their record holds.
    if (!host::isError(s))
      s = host::mergeStatus(
          s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(lines, kCoyGroupId, groupId, 12, false)));
    const std::string memberFilter = "GROUPID = " + tmpl::FilterQuote(Str(groupId, 12));
    if (!host::isError(s))
      s = host::mergeStatus(
          s, GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(lines, memberFilter.c_str(), true)));
    if (host::isError(s)) return s;
    for (;;) {
      const host::Status m = tmpl::viewExtendedFetch(lines);
      if (m == host::VIEW_END) break;
      s = host::mergeStatus(s, m);
      if (host::isError(s)) return GEN_TRACED("qxgen4", s);
      char member[6];
      s = host::mergeStatus(
          s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(lines, kCoyOrgId, member, 6)));
      if (host::isError(s)) return s;
      if (Trimmed(member, 6) == org) *applies = true;
    }
  }
}

// --- the fiscal set ---------------------------------------------------------------------

// The designator and second designator sent to GL0031 for the column's
// DESIGNATOR, CURTYPE and the request's RPTTYPE; false for a designator
// that names no fiscal set.
bool FiscalDesignators(char designator, char curType, int16_t rptType, char* dsg, char* dsg2) {
  const bool reporting = curType == 'R';
  *dsg2 = ' ';
  switch (designator) {
    case '0':
      if (rptType == 0) {
        *dsg = reporting ? 'R' : 'A';
      } else {
        *dsg = reporting ? 'T' : 'A';
        *dsg2 = reporting ? ' ' : 'P';
      }
      return true;
    case 'A': *dsg = reporting ? 'R' : 'A'; return true;
    case 'P': *dsg = reporting ? 'T' : 'P'; return true;
    case 'Q': *dsg = rptType != 0 ? 'O' : 'Q'; return true;
    case 'U': *dsg = 'Q'; return true;
    case 'O': *dsg = 'O'; return true;
    case '1':
    case '2':
    case '3':
    case '4':
    case '5': *dsg = designator; return true;
    default: return false;
  }
}

// The year GL0031 looks a set up at: the year put plus the offset; a year
// that is not four digits, or an offset that leaves 1..9999, as it was put.
std::string KeyYear(const std::string& put, int16_t offset) {
  char text[5] = {};
  std::memcpy(text, put.data(), put.size() < 4 ? put.size() : 4);
  int y = 0;
  if (offset == 0 || std::sscanf(text, "%4d", &y) != 1 || y + offset < 1 || y + offset > 9999)
    return put;
  char shifted[16];
  std::snprintf(shifted, sizeof shifted, "%04d", y + offset);
  return shifted;
}

// The four characters of fiscal year `year` as a set is read for it.
std::string YearText(int year) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d", year);
  std::string out(text);
  out.resize(4, ' ');
  return out;
}

constexpr int32_t kFsOpenBal = 10;  // GL0031 OPENBAL; NETPERD1..15 follow it

// The company's fiscal sets of `key`, every account's, read through GL0031
// in one browse on the first ask and kept for the company.
host::Status FiscalSets(RowContext& r, const AmountCache::SetKey& key,
                        const AmountCache::SetTable** out) {
  if (auto it = r.k.sets.find(key); it != r.k.sets.end()) {
    *out = &it->second;
    return host::VIEW_OK;
  }
  const auto& [year, dsg, cur, type] = key;
  const std::string filter = "FSCSYR = " + tmpl::FilterQuote(year) +
                             " AND FSCSDSG = " + tmpl::FilterQuote(std::string(1, dsg)) +
                             " AND FSCSCURN = " + tmpl::FilterQuote(cur) +
                             " AND FSCSCURTYP = " + tmpl::FilterQuote(std::string(1, type));
  tmpl::CompositeSlot sets{};
  host::Status s = CompanyView(r.v, r.c, "GL0031", &sets);
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(sets)));
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(sets, filter.c_str(), true)));
  if (host::isError(s)) return s;
  AmountCache::SetTable table;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(sets);
    if (f == host::VIEW_END) break;
    s = host::mergeStatus(s, f);
    if (host::isError(s)) return GEN_TRACED("qxgen4", s);
    char acct[45];
    unsigned char amounts[1 + host::kFiscalSetNetPeriods][10];
    tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(sets), tmpl::ViewOf(sets));
    tmpl::BLOCKLIB_Field(b, kFsAcct, acct, sizeof acct);
    for (int i = 0; i <= host::kFiscalSetNetPeriods; ++i)
      tmpl::BLOCKLIB_Field(b, kFsOpenBal + i, amounts[i], 10);
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::BLOCKLIB_errDoGet(b)));
    if (host::isError(s)) return s;
    host::FiscalYearSet set;
    host::Status d = host::decToScaled(amounts[0], 10, &set.opening);
    for (int i = 1; i <= host::kFiscalSetNetPeriods && d == 0; ++i)
      d = host::decToScaled(amounts[i], 10, &set.net[i]);
    if (d != 0) return GEN_TRACED("qxgen4", d);
    table.emplace(Trimmed(acct, sizeof acct), set);
  }
  *out = &r.k.sets.emplace(key, std::move(table)).first->second;
  return s;
}

// What one ledger column reads and how it writes its cells.
struct ColumnPlan {
  int32_t function = 0;
  char dsg = ' ', dsg2 = ' ', keyCurType = ' ';
  std::string currency;  // the sets' currency, trimmed
  std::string keyYear;   // the year of the key's own set (4)
  int amountYear = 0;    // the year the period code's range is read at
  int32_t amountField = 0;
  std::string year;  // the year put (4)
  int16_t yearOffset = 0, rollup = 0;
  bool stage1 = false, stage2 = false;
  std::string functional, reportCur;
  LineCell cell;  // column, type and decimals
  std::string filter, selCrit, colId;
  // The company's sets SetAmount has read for the column, looked up on its
  // first account: the key's own, and those of each year and designator
  // the period code's range reads (the cache's tables never move).
  mutable const AmountCache::SetTable* own = nullptr;
  mutable std::string paddedCur;
  struct RangeSets {
    int year;
    char dsg;
    const AmountCache::SetTable* table;
  };
  mutable std::vector<RangeSets> range;
};

// The amount of the column's period code for account `acct` (trimmed)
// over the company's cached sets, into `amount`; *exists whether the
// key's own set is there (nothing is computed when it is not).
host::Status SetAmount(RowContext& r, const ColumnPlan& p, const std::string& acct, bool* exists,
                       unsigned char amount[10]) {
  *exists = false;
  host::Status s = host::VIEW_OK;
  if (p.own == nullptr) {
    p.paddedCur = Padded(p.currency, 3);
    s = FiscalSets(r, {p.keyYear, p.dsg, p.paddedCur, p.keyCurType}, &p.own);
    if (host::isError(s)) return s;
  }
  const AmountCache::SetTable* own = p.own;
  if (own->find(acct) == own->end()) return s;
  *exists = true;
  struct Ask {
    RowContext* r;
    const ColumnPlan* p;
    const std::string* acct;
  } ask{&r, &p, &acct};
  const host::FiscalSetSource source = [a = &ask](int year, char d, host::FiscalYearSet* into) {
    const AmountCache::SetTable* t = nullptr;
    for (const ColumnPlan::RangeSets& known : a->p->range)
      if (known.year == year && known.dsg == d) t = known.table;
    if (t == nullptr) {
      const host::Status st =
          FiscalSets(*a->r, {YearText(year), d, a->p->paddedCur, a->p->keyCurType}, &t);
      if (host::isError(st)) return st;
      a->p->range.push_back({year, d, t});
    }
    const auto it = t->find(*a->acct);
    if (it == t->end()) return host::Status{0};
    into->opening += it->second.opening;
    for (int i = 1; i <= host::kFiscalSetNetPeriods; ++i) into->net[i] += it->second.net[i];
    return host::Status{0};
  };
  const int field = p.amountField - host::periodAmountField(0, 0);
  const host::FiscalAmountKey key{p.amountYear, r.c.fiscPeriod, p.dsg, p.dsg2};
  const host::CalendarShape shape{r.c.profile.periods, r.c.profile.q4};
  return host::mergeStatus(
      s, GEN_TRACED("qxgen4", host::fiscalPeriodAmount(shape, key, field / 100, field % 100, source,
                                                       amount)));
}

// The amount through GL0031 itself for a field that is no period code:
// the key put, whether the set is there, the field got.
host::Status ViewAmount(RowContext& r, const tmpl::CompositeSlot& sets, const ColumnPlan& p,
                        const Account& a, bool* exists, unsigned char amount[10]) {
  *exists = false;
  int16_t period = r.c.fiscPeriod, offset = p.yearOffset, roll = p.rollup;
  char cur[3], dsgBuf[1] = {p.dsg}, dsg2Buf[1] = {p.dsg2}, typeBuf[1] = {p.keyCurType};
  std::memcpy(cur, Padded(p.currency, 3).data(), 3);
  std::string yearBuf = p.year;
  char id[45];
  std::memcpy(id, a.id, sizeof id);
  tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(sets), tmpl::ViewOf(sets));
  tmpl::BLOCKLIB_Field(b, kFsAcct, id, sizeof id);
  tmpl::BLOCKLIB_Field(b, kFsYear, yearBuf.data(), 4);
  tmpl::BLOCKLIB_Field(b, kFsDsg, dsgBuf, 1);
  tmpl::BLOCKLIB_Field(b, kFsCur, cur, 3);
  tmpl::BLOCKLIB_Field(b, kFsCurType, typeBuf, 1);
  tmpl::BLOCKLIB_Field(b, kFsDsg2, dsg2Buf, 1);
  tmpl::BLOCKLIB_Field(b, kFsYearOff, &offset, 2);
  tmpl::BLOCKLIB_Field(b, kFsPeriod, &period, 2);
  tmpl::BLOCKLIB_Field(b, kFsRollup, &roll, 2);
  host::Status s = GEN_TRACED("qxgen4", tmpl::BLOCKLIB_errDoPut(b, true));
  int32_t there = 0;
  if (!host::isError(s))
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedExists(sets, &there)));
  if (host::isError(s) || there == 0) return s;
  *exists = true;
  return host::mergeStatus(
      s, GEN_TRACED("qxgen4", tmpl::viewExtendedGet(sets, p.amountField, amount, 10)));
}

// --- translation ------------------------------------------------------------------------

// Converts `amount` from `from` into `to` with the money changer kept under
// `key` for the company: made on the first amount at the rate date and
// readied by `ready` (a rate lookup or a rate of the request), then kept.
// A status of `ready` that is an error, or kNoRate, is answered with the
// changer freed.
template <class Ready>
host::Status ConvertKept(RowContext& r, const std::string& key, const std::string& from,
                         const std::string& to, Ready ready, unsigned char amount[10]) {
  host::Status s = host::VIEW_OK;
  auto it = r.k.changers.find(key);
  if (it == r.k.changers.end()) {
    if (r.k.system == 0) s = GEN_TRACED("qxgen4", host::lnkSystem(r.v->hpib, &r.k.system));
    if (host::isError(s)) return s;
    host::MoneyChanger* mc = nullptr;
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", host::curMoneychangeCreate(r.k.system, from, to,
                                                                             r.c.rateDate, &mc)));
    if (!host::isError(s)) {
      const host::Status q = ready(mc);
      if (q == kNoRate) {
        host::curMoneychangeFree(mc);
        return q;
      }
      s = host::mergeStatus(s, q);
    }
    if (host::isError(s)) {
      host::curMoneychangeFree(mc);
      return s;
    }
    it = r.k.changers.emplace(key, mc).first;
  }
  unsigned char out[10];
  s = host::mergeStatus(
      s, GEN_TRACED("qxgen4", host::curMoneychangeComputeHome(it->second, amount, out)));
  if (!host::isError(s)) std::memcpy(amount, out, 10);
  return s;
}

// Stage 1: the company's home currency into the functional currency at the
// company's rate type on the rate date. kNoRate after its message when the
// currency tables have no rate.
host::Status TranslateToFunctional(RowContext& r, const std::string& from, const std::string& to,
                                   unsigned char amount[10]) {
  const std::string key =
      "1|" + from + "|" + to + "|" + std::to_string(r.c.rateDate) + "|" + r.c.id.rateType;
  const auto lookUp = [&](host::MoneyChanger* mc) -> host::Status {
    const host::Status look = host::curMoneychangeLookupRate(mc, r.c.id.rateType);
    if (look != host::DB_NOT_FOUND) return GEN_TRACED("qxgen4", look);
    host::msgPostText(r.v->hpib, kSeverityError, Format(kMsgNoRate, r.c.id.rateType, from));
    return kNoRate;
  };
  return ConvertKept(r, key, from, to, lookUp, amount);
}

// Stage 2: the functional currency into the report currency at the
// request's RATEEXCH and RATEOP.
host::Status TranslateToReport(RowContext& r, const std::string& from, const std::string& to,
                               unsigned char amount[10]) {
  const unsigned char* rate = tmpl::FieldData(r.v, kRateExch, r.v->images);
  const int16_t oper = tmpl::RecordInt16(r.v, kRateOp);
  std::string key = "2|" + from + "|" + to + "|" + std::to_string(r.c.rateDate) + "|" +
                    std::to_string(oper) + "|";
  key.append(reinterpret_cast<const char*>(rate), 8);
  const auto setRate = [&](host::MoneyChanger* mc) -> host::Status {
    return GEN_TRACED("qxgen4", host::curMoneychangeSetCompositeRate(mc, rate, oper));
  };
  return ConvertKept(r, key, from, to, setRate, amount);
}

// --- keys -------------------------------------------------------------------------------

// The sort key (60), the group-by key (125) and the group description of
// the account's line for the row's CONSOLBY and SORTORD.
host::Status LineKeys(RowContext& r, const RowdRow& row, const Account& a,
                      const RowContext::Group& group, std::string* sortBy, AccountLine* line) {
  const int32_t consolBy = row.Int(RowdId("CONSOLBY"));
  const int32_t sortOrd = row.Int(RowdId("SORTORD"));
  std::string sort;
  if (consolBy == 0 || consolBy == 1) {
    switch (sortOrd) {
      case 0: sort = Str(a.id, 45); break;
      case 1: sort = Str(a.desc, 60); break;
      case 2: sort = Str(a.grpCod, 12); break;
      case 3: sort = Str(a.grpScd, 12); break;
      default:
        if (sortOrd >= 4 && sortOrd <= 13) sort = Str(a.segVal[sortOrd - 4], 15);
        break;
    }
  }
  *sortBy = Padded(sort, 60);
  std::string rest;
  host::Status s = host::VIEW_OK;
  line->groupDesc.clear();
  switch (consolBy) {
    case 0:
    case 1:
      rest = *sortBy + Str(a.id, 45);
      line->groupDesc = Trimmed(a.desc, 60);
      break;
    case 2:
      rest = Str(a.grpCod, 12);
      line->groupDesc = group.desc;
      break;
    case 3:
      rest = Str(a.grpScd, 12) + Str(a.grpCod, 12);
      line->groupDesc = group.desc;
      break;
    case 4:
      rest = Padded(r.c.id.orgId, 6);
      s = CompanyDesc(r, &line->groupDesc);
      break;
    case 5: line->groupDesc = row.Text(RowdId("DESC")); break;
    default:
      if (consolBy >= 6 && consolBy <= 15) {
        const int seg = consolBy - 5;
        rest = Str(a.segVal[seg - 1], 15);
        s = SegValueDesc(r, seg, rest, &line->groupDesc);
      }
      break;
  }
  line->groupBy = GroupByKey(r.c.sectNo, r.rowSeq, rest);
  return s;
}

// --- ProcessColumn ----------------------------------------------------------------------

// Joins the non-empty parts of an account filter with " AND ", each
// parenthesised (unless `whole`, a part that is one parenthesised
// condition already), so that an OR inside one part stays inside it.
void AddFilterPart(std::string* filter, const std::string& part, bool whole = false) {
  if (part.empty()) return;
  if (!filter->empty()) *filter += " AND ";
  *filter += whole ? part : "(" + part + ")";
}

// Warns once per run about a column of FUNCTION 5 to 8 with selection
// criteria.
void WarnSelCrit(RowContext& r, const std::string& colId) {
  RunState& run = State(r.v)->run;
  const std::string key = r.c.colSetId + "/" + colId;
  for (const std::string& k : run.selCritWarned)
    if (k == key) return;
  run.selCritWarned.push_back(key);
  host::msgPostText(r.v->hpib, kSeverityWarning, Format(kMsgSelCrit, colId, r.c.colSetId));
}

// The accounts of the row under account filter `filter`, in GL0110's
// order: browsed on the first column that asks for them, with their group
// and segment value descriptions looked up.
host::Status RowAccounts(RowContext& r, const std::string& filter,
                         const std::vector<Account>** out) {
  if (auto it = r.accounts.find(filter); it != r.accounts.end()) {
    *out = &it->second;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot accounts{};
  host::Status s = CompanyView(r.v, r.c, "GL0110", &accounts);
  if (!host::isError(s))
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", tmpl::viewExtendedFilterSelect(accounts, 0, filter.c_str(), 1)));
  if (host::isError(s)) return s;
  std::vector<Account> list;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(accounts);
    if (f == host::VIEW_END) break;
    s = host::mergeStatus(s, f);
    if (host::isError(s)) return GEN_TRACED("qxgen4", s);

    Account a;
    std::memset(&a, ' ', sizeof a);
    tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(accounts), tmpl::ViewOf(accounts));
    tmpl::BLOCKLIB_Field(b, kAcctId, a.id, sizeof a.id);
    tmpl::BLOCKLIB_Field(b, kAcctDesc, a.desc, sizeof a.desc);
    tmpl::BLOCKLIB_Field(b, kAcctBal, a.bal, sizeof a.bal);
    tmpl::BLOCKLIB_Field(b, kAcctType, a.type, sizeof a.type);
    tmpl::BLOCKLIB_Field(b, kAcctGrpCod, a.grpCod, sizeof a.grpCod);
    tmpl::BLOCKLIB_Field(b, kAcctFmttd, a.fmttd, sizeof a.fmttd);
    for (int n = 0; n < 10; ++n) tmpl::BLOCKLIB_Field(b, kAcSegVal01 + n, a.segVal[n], 15);
    tmpl::BLOCKLIB_Field(b, kAcctSegVal, a.acctSegVal, sizeof a.acctSegVal);
    tmpl::BLOCKLIB_Field(b, kAcctGrpScd, a.grpScd, sizeof a.grpScd);
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::BLOCKLIB_errDoGet(b)));
    if (host::isError(s)) return s;

    RowContext::Group group;
    s = host::mergeStatus(s, GroupFields(r, Str(a.grpCod, 12), &group));
    std::string desc;
    for (int n = 0; n < 10 && !host::isError(s); ++n)
      s = host::mergeStatus(s, SegValueDesc(r, n + 1, Str(a.segVal[n], 15), &desc));
    if (host::isError(s)) return s;
    list.push_back(a);
  }
  *out = &r.accounts.emplace(filter, std::move(list)).first->second;
  return s;
}

// One ledger column of the row: the cell of every account of the
// column's account filter that has the column's fiscal set, gathered into
// the row's pending lines.
host::Status ProcessColumn(RowContext& r, const RowBuffer& colBuf, int colNumber) {
  const ColdRow col{colBuf};
  const RowdRow row{r.row};
  tmpl::ViewInstance* v = r.v;
  const GeneratorState* st = State(v);

  bool applies = true;
  host::Status s = ColumnApplies(r, col, &applies);
  if (host::isError(s) || !applies) return s;

  ColumnPlan p;
  p.function = col.Int(ColdId("FUNCTION"));
  const int32_t function = p.function;
  const std::string designator = col.Text(ColdId("DESIGNATOR"));
  const std::string curTypeText = col.Text(ColdId("CURTYPE"));
  const char curType = curTypeText.empty() ? ' ' : curTypeText[0];
  p.currency = col.Text(ColdId("CURID"));
  if (p.currency.empty() || curType == 'F' || curType == '0') p.currency = r.c.profile.homeCurrency;
  p.keyCurType = curType == 'R' || curType == '0' ? 'F' : curType;
  const int16_t rptType = tmpl::RecordInt16(v, kRptType);
  if (!FiscalDesignators(designator.empty() ? ' ' : designator[0], curType, rptType, &p.dsg,
                         &p.dsg2))
    return s;  // a designator that names no fiscal set reads none
  p.amountField = col.Int(ColdId("IDXFRFISC"));
  if (p.amountField <= 0) return s;  // no period code: nothing to read
  const bool quantity = designator == "Q" || designator == "O" || designator == "U";
  const int16_t colType = designator == "Q" || designator == "O" ? 2 : 0;
  const std::string rptYr = col.Text(ColdId("RPTYR"));
  p.year = Padded(rptYr.empty() ? r.c.fiscYear : rptYr, 4);
  p.yearOffset = static_cast<int16_t>(col.Int(ColdId("RPTYROFF")));
  p.keyYear = KeyYear(p.year, p.yearOffset);
  p.amountYear = std::atoi(p.year.c_str()) + p.yearOffset;
  const int32_t consolBy = row.Int(RowdId("CONSOLBY"));
  p.rollup = function <= 4 && (consolBy == 1 || col.Int(ColdId("ROLLUPSW")) == 1) ? 1 : 0;
  p.selCrit = col.Text(ColdId("SELCRIT"));
  p.colId = col.Text(ColdId("COLID"));
  const std::string& colId = p.colId;

  // The translation stages that apply to the column.
  const int16_t sortBy = tmpl::RecordInt16(v, kSortBy);
  const int16_t swConsol = tmpl::RecordInt16(v, kSwConsol);
  const int16_t swTrnslate = tmpl::RecordInt16(v, kSwTrnslate);
  const bool translating = swConsol == 1 || (swConsol == 0 && swTrnslate == 1);
  p.functional = st->company.homeCurrency;
  p.reportCur = RequestText(v, kCurnCode, 3);
  if (p.reportCur.empty()) p.reportCur = p.functional;
  p.stage1 = !quantity && sortBy == kSortByCompany && translating &&
             (curType == 'F' || curType == '0') && r.c.profile.homeCurrency != p.functional;
  p.stage2 = !quantity && curType != 'S' && curType != 'R' && p.reportCur != p.functional &&
             (sortBy != kSortByCompany || translating);
  std::string finalCur = p.currency;
  if (p.stage1) finalCur = p.functional;
  if (p.stage2) finalCur = p.reportCur;
  p.cell.column = colNumber;
  p.cell.type = colType;
  s = host::mergeStatus(s, CurrencyDecimals(r, finalCur, &p.cell.decimals));
  if (host::isError(s)) return s;

  AddFilterPart(&p.filter, r.c.pageFilter);
  AddFilterPart(&p.filter, row.Text(RowdId("FILTER")));
  AddFilterPart(&p.filter, col.Text(ColdId("FILTER")));
  if (p.rollup == 1) AddFilterPart(&p.filter, "(ROLLUPSW != 1)", true);

  const std::vector<Account>* accounts = nullptr;
  tmpl::CompositeSlot sets{};
  s = host::mergeStatus(s, RowAccounts(r, p.filter, &accounts));
  if (!host::isError(s)) s = host::mergeStatus(s, CompanyView(v, r.c, "GL0031", &sets));
  if (host::isError(s)) return s;
  if (function >= 5 && function <= 8 && !p.selCrit.empty()) WarnSelCrit(r, colId);
  const bool periodCode =
      p.amountField >= host::periodAmountField(1, 0) &&
      p.amountField <= host::periodAmountField(host::kPeriodCodeMax, host::kPeriodNumberMax);

  const host::MeterId meter = st->run.meter;
  const std::string rowId = row.Text(RowdId("ROWID"));
  const unsigned char* seqNo = tmpl::FieldData(v, kSeqNo, v->images);
  const int32_t swAmount = row.Int(RowdId("SWAMOUNT"));
  bool first = true;
  for (const Account& a : *accounts) {
    if (meter != 0 && host::meterTextDue(meter)) {
      host::meterSetText(meter, "Processing:   Row " + rowId + "   Column " + colId +
                                    "   Account " + Trimmed(a.fmttd, 45));
      if (host::meterCancelled(meter)) return CancelledByUser(v);
    }

    // Selection criteria browse the sets once per column; the amounts
    // are those of every posting.
    if (function >= 5 && function <= 8 && first) {
      const int16_t one = 1, hundred = 100;
      s = host::mergeStatus(
          s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sets, kFsPostings, &one, 2, true)));
      if (!host::isError(s))
        s = host::mergeStatus(
            s, GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(sets, p.selCrit.c_str(), true)));
      if (!host::isError(s))
        s = host::mergeStatus(s, GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sets, kFsPostingLimit,
                                                                            &hundred, 2, true)));
      if (host::isError(s)) return s;
    }
    first = false;

    // Whether the set is there, then the amount.
    LineCell cell = p.cell;
    const std::string acctId = a.Id();
    bool exists = false;
    s = host::mergeStatus(s, periodCode ? SetAmount(r, p, acctId, &exists, cell.amount)
                                        : ViewAmount(r, sets, p, a, &exists, cell.amount));
    if (host::isError(s)) return s;
    if (!exists) continue;  // no fiscal set: no line from this column

    if (p.stage1) {
      const host::Status t = TranslateToFunctional(r, p.currency, p.functional, cell.amount);
      if (t == kNoRate) return t;
      s = host::mergeStatus(s, t);
      if (host::isError(s)) return s;
    }
    if (p.stage2) {
      s = host::mergeStatus(
          s, TranslateToReport(r, p.stage1 ? p.functional : p.currency, p.reportCur, cell.amount));
      if (host::isError(s)) return s;
    }

    // The column function's sign rule, then the row's amount switch.
    const int sign = host::decSign(cell.amount, 10);
    switch (function) {
      case 1:
      case 5:
        if (a.bal[0] == '2') host::decNegate(cell.amount, 10);
        break;
      case 3:
      case 7:
        if (sign < 0) host::decClear(cell.amount, 10);
        break;
      case 4:
      case 8:
        if (sign > 0) host::decClear(cell.amount, 10);
        else host::decNegate(cell.amount, 10);
        break;
      default: break;
    }
    if (swAmount == 1 || (swAmount == 2 && host::decSign(cell.amount, 10) < 0))
      host::decNegate(cell.amount, 10);

    // The account's line: made on its first cell, in the order found.
    auto found = r.pendingIndex.find(acctId);
    if (found == r.pendingIndex.end()) {
      RowContext::Group group;
      s = host::mergeStatus(s, GroupFields(r, Str(a.grpCod, 12), &group));
      if (host::isError(s)) return s;
      RowContext::Pending line;
      line.a = &a;
      std::memcpy(line.key.seqNo, seqNo, 10);
      line.key.sectNo = r.c.sectNo;
      line.key.rowSeq = r.rowSeq;
      line.key.orgId = r.c.id.orgId;
      line.key.acctId = acctId;
      AccountLine keys;
      s = host::mergeStatus(s, LineKeys(r, row, a, group, &line.key.sortBy, &keys));
      if (host::isError(s)) return s;
      line.groupBy = std::move(keys.groupBy);
      line.groupDesc = std::move(keys.groupDesc);
      found = r.pendingIndex.emplace(acctId, r.pending.size()).first;
      r.pending.push_back(std::move(line));
    }
    r.pending[found->second].cells.push_back(cell);
  }
  return s;
}

// Writes the row's gathered lines, each once with all its cells. A line
// whose key was written before this row (the same company and row in the
// same section once more) gets its cells updated instead. With `calc`
// (the row's calculation columns) and no line of the company's row there
// yet, every line is written with its calculated cells as well, unless
// one line's calculation is refused. `pass` tells what was written.
host::Status WriteLines(RowContext& r, NewLineCalc* calc, AccountRowPass* pass) {
  *pass = AccountRowPass{};
  if (r.pending.empty()) return host::VIEW_OK;
  bool any = false;
  host::Status s = r.lines.AnyLine(r.pending.front().key, &any);
  if (host::isError(s)) return s;
  // Every line's cells with the calculated ones, or none.
  std::vector<std::vector<LineCell>> withCalc;
  if (calc != nullptr && !any) {
    withCalc.reserve(r.pending.size());
    for (const RowContext::Pending& p : r.pending) {
      std::vector<LineCell> cells = p.cells;
      if (!calc->Append(&cells)) {
        withCalc.clear();
        break;
      }
      withCalc.push_back(std::move(cells));
    }
  }
  const bool calculated = !withCalc.empty();
  pass->newCalculated = calculated;
  for (size_t i = 0; i < r.pending.size(); ++i) {
    const RowContext::Pending& p = r.pending[i];
    if (any) {
      bool there = false;
      s = host::mergeStatus(s, r.lines.Exists(p.key, &there));
      if (host::isError(s)) return s;
      if (there) {
        pass->updated = true;
        for (const LineCell& cell : p.cells) {
          s = host::mergeStatus(s, GEN_TRACED("qxgen4", r.lines.UpdateCell(p.key, cell)));
          if (host::isError(s)) return s;
        }
        continue;
      }
    }
    const Account& a = *p.a;
    RowContext::Group group;
    AccountLine line;
    s = host::mergeStatus(s, GroupFields(r, Str(a.grpCod, 12), &group));
    for (int n = 0; n < 10 && !host::isError(s); ++n)
      s = host::mergeStatus(s, SegValueDesc(r, n + 1, Str(a.segVal[n], 15), &line.segValDesc[n]));
    if (host::isError(s)) return s;
    line.groupBy = p.groupBy;
    line.groupDesc = p.groupDesc;
    line.acctDesc = Str(a.desc, 60);
    line.acctBal = Str(a.bal, 1);
    line.acctType = Str(a.type, 1);
    line.acctFmttd = Str(a.fmttd, 45);
    line.acctGrpCod = Str(a.grpCod, 12);
    line.acctGrpScd = Str(a.grpScd, 12);
    line.acctGrpDes = group.desc;
    line.acctGrpCat = group.category;
    line.accGrpCatD = group.catName;
    for (int n = 0; n < 10; ++n) line.segVal[static_cast<size_t>(n)] = Str(a.segVal[n], 15);
    line.acctSegVal = Str(a.acctSegVal, 15);
    s = host::mergeStatus(
        s, GEN_TRACED("qxgen4", r.lines.InsertAccountCells(r.row, p.key, line,
                                                           calculated ? withCalc[i] : p.cells)));
    if (host::isError(s)) return s;
    if (pass->firstNew == 0) pass->firstNew = r.db.LastInsertRowid();
  }
  return s;
}

// --- GenAcctSegDescs --------------------------------------------------------------------

// Sets GROUPDESC of every line of the row's groups to the longest common
// prefix (at most 60 characters) of the ACCTDESC of the group's lines.
host::Status GenAcctSegDescs(RowContext& r) {
  const std::string& table = r.cat[WorkTableId::kLine].name;
  work::Statement q;
  host::Status s =
      r.db.Prepare("SELECT GROUPBY, ACCTDESC FROM " + table +
                       " WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? ORDER BY GROUPBY",
                   &q, "SQL SELECT error: %s  ");
  if (host::isError(s)) return s;
  const unsigned char* seqNo = tmpl::FieldData(r.v, kSeqNo, r.v->images);
  s = r.db.BindBlob(q, 1, seqNo, 10);
  if (!host::isError(s)) s = r.db.BindInt(q, 2, r.c.sectNo);
  if (!host::isError(s)) s = r.db.BindInt(q, 3, r.rowSeq);
  if (host::isError(s)) return s;
  std::vector<std::pair<std::string, std::string>> groups;  // GROUPBY, common prefix
  for (;;) {
    const int rc = r.db.Step(q);
    if (rc == work::kDone) break;
    if (rc != work::kRow) return rc;
    char groupBy[125], desc[60];
    work::ColumnText(q.get(), 0, groupBy, sizeof groupBy);
    work::ColumnText(q.get(), 1, desc, sizeof desc);
    const std::string g(groupBy, sizeof groupBy), d(desc, sizeof desc);
    if (groups.empty() || groups.back().first != g) {
      groups.emplace_back(g, d);
      continue;
    }
    std::string& prefix = groups.back().second;
    size_t n = 0;
    while (n < prefix.size() && prefix[n] == d[n]) ++n;
    prefix.resize(n);
  }
  q.Finalize();
  work::Statement u;
  s = r.db.Prepare("UPDATE " + table +
                       " SET GROUPDESC = ? WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND "
                       "GROUPBY = ?",
                   &u, "SQL error: %s   ");
  if (host::isError(s)) return s;
  for (const auto& [groupBy, prefix] : groups) {
    const std::string desc = Padded(prefix, 255);
    u.Reset();
    s = r.db.BindText(u, 1, desc.data(), desc.size());
    if (!host::isError(s)) s = r.db.BindBlob(u, 2, seqNo, 10);
    if (!host::isError(s)) s = r.db.BindInt(u, 3, r.c.sectNo);
    if (!host::isError(s)) s = r.db.BindInt(u, 4, r.rowSeq);
    if (!host::isError(s)) s = r.db.BindText(u, 5, groupBy.data(), groupBy.size());
    if (host::isError(s)) return s;
    if (r.db.Step(u) != work::kDone) return 1;
  }
  return host::VIEW_OK;
}

// The rows of `sql` (one int parameter `p1` and an optional text `p2`)
// into row buffers of `table`.
host::Status SelectRows(work::WorkDb& db, const work::WorkTable& table, const std::string& sql,
                        int32_t p1, const std::string* p2, std::vector<RowBuffer>* out) {
  work::Statement q;
  host::Status s = db.Prepare(sql, &q, "SQL SELECT error: %s  ");
  if (host::isError(s)) return s;
  s = db.BindInt(q, 1, p1);
  if (!host::isError(s) && p2 != nullptr) s = db.BindText(q, 2, p2->data(), p2->size());
  if (host::isError(s)) return s;
  for (;;) {
    const int rc = db.Step(q);
    if (rc == work::kDone) return host::VIEW_OK;
    if (rc != work::kRow) return rc;
    out->emplace_back(table);
    out->back().Read(q.get());
  }
}

}  // namespace

host::Status ProcessAccountRow(tmpl::ViewInstance* v, work::WorkDb& db, CompanyRun& c,
                               int32_t rowSeq) {
  if (c.cat == nullptr) return host::HOST_BAD_ARGUMENT;
  const work::WorkCatalogue& cat = *c.cat;
  const work::WorkTable& rowd = cat[WorkTableId::kRowd];
  const work::WorkTable& cold = cat[WorkTableId::kCold];

  std::vector<RowBuffer> rows;
  host::Status s = SelectRows(db, rowd, "SELECT * FROM " + rowd.name + " WHERE SEQNO = ?", rowSeq,
                              nullptr, &rows);
  if (host::isError(s)) return s;
  if (rows.empty()) return s;

  // The ledger columns of the column set in force, in COLID order.
  const std::string setId = Padded(c.colSetId, 12);
  std::vector<RowBuffer> columns;
  const std::string setClause = c.colSetId.empty() ? std::string() : " AND COLSETID = ?";
  s = SelectRows(db, cold,
                 "SELECT * FROM " + cold.name + " WHERE FUNCTION >= ? AND FUNCTION <= 8" +
                     setClause + " ORDER BY COLID",
                 1, c.colSetId.empty() ? nullptr : &setId, &columns);
  if (host::isError(s)) return s;
  // Every column ID is checked before any amount is written.
  std::vector<int> numbers;
  for (const RowBuffer& col : columns) {
    const ColdRow f{col};
    const int n = qxdesign::ColumnNumber(f.Full(ColdId("COLID")));
    if (n < 1 || n > qxdesign::kMaxColumns) {
      host::msgPostText(
          v->hpib, kSeverityError,
          Format(kMsgBadColumnId, f.Text(ColdId("COLID")), f.Text(ColdId("COLSETID"))));
      return host::VIEW_CHECK_FAILED;
    }
    numbers.push_back(n);
  }

  if (!c.amounts) c.amounts = std::make_shared<AmountCache>();
  RowContext r(v, db, c, cat, rows.front(), rowSeq);
  for (size_t i = 0; i < columns.size(); ++i) {
    s = host::mergeStatus(s, ProcessColumn(r, columns[i], numbers[i]));
    if (host::isError(s) || s == host::VIEW_CANCELLED) return s;
  }

  // Calculated columns, when the column set has any: worked out into the
  // new lines as they are written where that posts nothing.
  std::vector<RowBuffer> calculated;
  s = host::mergeStatus(
      s, SelectRows(db, cold,
                    "SELECT * FROM " + cold.name + " WHERE FUNCTION = ?" + setClause + " LIMIT 1",
                    9, c.colSetId.empty() ? nullptr : &setId, &calculated));
  if (host::isError(s)) return s;
  CalcScope scope;
  scope.sectNo = c.sectNo;
  scope.rowSeq = rowSeq;
  scope.orgId = c.id.orgId;
  scope.colSetId = c.colSetId;
  std::unique_ptr<NewLineCalc> calc;
  if (!calculated.empty() && !r.pending.empty()) calc = NewLineCalc::Make(v, db, cat, scope);
  AccountRowPass pass;
  s = host::mergeStatus(s, WriteLines(r, calc.get(), &pass));
  if (host::isError(s)) return s;

  int acctSeg = 0;
  s = host::mergeStatus(s, AccountSegment(r, &acctSeg));
  if (host::isError(s)) return s;
  if (acctSeg > 0 && RowdRow{rows.front()}.Int(RowdId("CONSOLBY")) == acctSeg + 5) {
    s = host::mergeStatus(s, GEN_TRACED("qxgen4", GenAcctSegDescs(r)));
    if (host::isError(s)) return s;
  }

  if (calculated.empty()) return s;
  return host::mergeStatus(s, GEN_TRACED("qxgen4", CalcColumnsAfterPass(v, db, cat, scope, pass)));
}

}  // namespace qxgen
