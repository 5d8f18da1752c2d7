// What the amounts of account rows share (amounts/amounts.cc,
// amounts/fiscal.h): the cache a company's account rows read once, the
// row, column and request as the step reads them, descriptions of account
// groups, segment values and companies, and whether a column applies to
// the company.
//
// Private to the amounts room: the run reaches it through its face,
// amounts/amounts.h.
//
// Map: the cache; values; descriptions; applicability.
#ifndef QXGEN_AMOUNTS_CONTEXT_H
#define QXGEN_AMOUNTS_CONTEXT_H

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include "calc/calc.h"
#include "design/column_codes.h"
#include "gen_lines.h"
#include "gen_state.h"
#include "gen_steps.h"
#include "gen_trace.h"
#include "gen_view.h"
#include "host/account_groups.h"
#include "host/currency.h"
#include "host/decimal.h"
#include "host/fiscal_amounts.h"
#include "host/fiscal_periods.h"
#include "host/link.h"
#include "host/message.h"
#include "host/meter.h"
#include "template/fieldblock.h"
#include "template/filter_text.h"
#include "template/messages.h"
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

namespace amounts {

using work::RowBuffer;
using work::WorkTableId;

inline constexpr host::Status kNoRate = 100;

inline constexpr char kMsgNoRate[] =
    "Incorrect Procedure. No exchange rate found for Rate Type %s and Source Currency %s.";
inline constexpr char kMsgBadColumnId[] =
    "Incorrect procedure. Column ID \"%s\" of column set %s is not a column from A to CU.";

// Fields of the host views read here.
inline constexpr int32_t kAcctId = 1, kAcctDesc = 3, kAcctType = 4, kAcctBal = 5, kAcctGrpCod = 16,
                         kAcctFmttd = 22, kAcSegVal01 = 23, kAcctSegVal = 33,
                         kAcctGrpScd = 34;  // GL0110
inline constexpr int32_t kFsAcct = 1, kFsYear = 2, kFsDsg = 3, kFsCur = 4, kFsCurType = 5,
                         kFsDsg2 = 6, kFsYearOff = 7, kFsPeriod = 8, kFsRollup = 228;  // GL0031
inline constexpr int32_t kGrpCode = 1, kGrpDesc = 2, kGrpCategory = 4;                 // GL0055
inline constexpr int32_t kSvSeg = 1, kSvValue = 2, kSvDesc = 3;                        // GL0021
inline constexpr int32_t kOptAcctSeg = 7;                                              // GL0005
inline constexpr int32_t kOrgId = 0, kOrgDesc = 1;                                     // AS0020
inline constexpr int32_t kCoyGroupId = 1, kCoyOrgId = 3;  // QX0010, QX0011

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

// The GL0110 fields of an Account in the order the record holds them, and
// their sizes: one multi-field get fills the record in place, with lists
// made once rather than a field block built and freed per fetch.
inline constexpr int32_t kAccountFields[] = {
    kAcctId,         kAcctDesc,       kAcctBal,        kAcctType,       kAcctGrpCod,
    kAcctFmttd,      kAcSegVal01,     kAcSegVal01 + 1, kAcSegVal01 + 2, kAcSegVal01 + 3,
    kAcSegVal01 + 4, kAcSegVal01 + 5, kAcSegVal01 + 6, kAcSegVal01 + 7, kAcSegVal01 + 8,
    kAcSegVal01 + 9, kAcctSegVal,     kAcctGrpScd};
inline constexpr uint16_t kAccountSizes[] = {45, 60, 1,  1,  12, 45, 15, 15, 15,
                                             15, 15, 15, 15, 15, 15, 15, 15, 12};
static_assert(std::size(kAccountFields) == std::size(kAccountSizes), "one size per field");
static_assert(sizeof(Account) == 341 && offsetof(Account, grpScd) == 329,
              "Account holds the fields back to back, in kAccountFields' order");

// The current record's account fields into *a (untouched on an error).
inline host::Status GetAccount(const tmpl::CompositeSlot& slot, Account* a) {
  return host::viewBlockGet(tmpl::RvhOf(slot), tmpl::ViewOf(slot),
                            static_cast<int32_t>(std::size(kAccountFields)), kAccountFields,
                            kAccountSizes, a);
}

inline std::string Str(const char* p, size_t n) { return std::string(p, n); }

inline std::string Format(const char* format, const std::string& a, const std::string& b) {
  const int n = std::snprintf(nullptr, 0, format, a.c_str(), b.c_str());
  std::string out(static_cast<size_t>(n > 0 ? n : 0), '\0');
  std::snprintf(out.data(), out.size() + 1, format, a.c_str(), b.c_str());
  return out;
}

// What stays the same for every column of one account row.
struct RowContext {
  GenRun& run;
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

  RowContext(GenRun& run_, CompanyRun& c_, const RowBuffer& row_, int32_t rowSeq_)
      : run(run_),
        v(run_.v),
        db(run_.db),
        c(c_),
        cat(run_.cat),
        row(row_),
        rowSeq(rowSeq_),
        lines(run_.db, run_.cat),
        k(*c_.amounts) {}
};

// --- descriptions -----------------------------------------------------------------------

// The record at the slot's key (put already; `s` the status so far):
// whether it exists and, when it does, its 60-character description field
// `descField` trimmed, the record left read for further gets.
host::Status ReadDescription(const tmpl::CompositeSlot& slot, int32_t descField, host::Status s,
                             bool* found, std::string* desc);

// GetGroupCodeFields: the account group's description, category and the
// category's name (blank and 0 for a blank or unknown group).
host::Status GroupFields(RowContext& r, const std::string& code, RowContext::Group* out);

// The company's account segment (GL0005 ACCTSEG: "000010" is 10, else
// its last digit), read once per company.
host::Status AccountSegment(RowContext& r, int* out);

// GetSegValDesc / GetGLSegValDesc: the description of value `value` of
// segment `seg` (1..10) in the company's GL0021; blank for a blank value,
// the account segment, or a value without a record.
host::Status SegValueDesc(RowContext& r, int seg, const std::string& value, std::string* out);

// GetCoyDesc: the company's description in AS0020 (empty without one).
host::Status CompanyDesc(RowContext& r, std::string* out);

// The decimals of a currency (2 when the system has no record of it).
host::Status CurrencyDecimals(RowContext& r, const std::string& code, int16_t* out);

// --- applicability ----------------------------------------------------------------------

// Whether the column applies to the company: COYREFTYPE 1 a company (a
// blank ORGID: every company) or, with COYRANGE 1, the range from ORGID to
// ORGIDTO (six characters compared; a blank end open), 2 a company group's
// members, anything else every company.
host::Status ColumnApplies(RowContext& r, const ColdRow& col, bool* applies);

}  // namespace amounts
}  // namespace qxgen

#endif  // QXGEN_AMOUNTS_CONTEXT_H
