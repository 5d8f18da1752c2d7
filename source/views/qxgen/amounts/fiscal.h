// The fiscal sets and their translation for the account rows step: the
// designators of a column, the company's sets of a key read through GL0031
// in one browse, the amount of a period code, translation stage 1 (home to
// functional) and stage 2 (functional to report), and the keys of a line
// (sort key, group-by key, group description).
//
// Private to the amounts room (amounts/amounts.h is its face).
//
// Map: the fiscal set; translation; keys.
#ifndef QXGEN_AMOUNTS_FISCAL_H
#define QXGEN_AMOUNTS_FISCAL_H

#include "amounts/context.h"

namespace qxgen::amounts {

// --- the fiscal set ---------------------------------------------------------------------

// The designator and second designator sent to GL0031 for the column's
// DESIGNATOR, CURTYPE and the request's RPTTYPE; false for a designator
// that names no fiscal set.
bool FiscalDesignators(char designator, char curType, int16_t rptType, char* dsg, char* dsg2);

// The year GL0031 looks a set up at: the year put plus the offset; a year
// that is not four digits, or an offset that leaves 1..9999, as it was put.
std::string KeyYear(const std::string& put, int16_t offset);

// The four characters of fiscal year `year` as a set is read for it.
std::string YearText(int year);

inline constexpr int32_t kFsOpenBal = 10;  // GL0031 OPENBAL; NETPERD1..15 follow it

// What a set's browse gets of each GL0031 record: ACCTID, then OPENBAL and
// NETPERD1..15 (fields 10..26), back to back as one multi-field get fills
// them, with lists made once rather than a field block per fetch.
struct SetFields {
  char acct[45];
  unsigned char amounts[1 + host::kFiscalSetNetPeriods][10];
};
static_assert(sizeof(SetFields) == 45 + 10 * (1 + host::kFiscalSetNetPeriods),
              "SetFields holds the fields back to back");

inline constexpr auto kSetFieldLists = [] {
  struct {
    int32_t fields[2 + host::kFiscalSetNetPeriods];
    uint16_t sizes[2 + host::kFiscalSetNetPeriods];
  } l{};
  l.fields[0] = kFsAcct;
  l.sizes[0] = 45;
  for (int i = 0; i <= host::kFiscalSetNetPeriods; ++i) {
    l.fields[1 + i] = kFsOpenBal + i;
    l.sizes[1 + i] = 10;
  }
  return l;
}();

// The current set's fields into *f (untouched on an error).
inline host::Status GetSetFields(const tmpl::CompositeSlot& slot, SetFields* f) {
  return host::viewBlockGet(tmpl::RvhOf(slot), tmpl::ViewOf(slot), 2 + host::kFiscalSetNetPeriods,
                            kSetFieldLists.fields, kSetFieldLists.sizes, f);
}

// The company's fiscal sets of `key`, every account's, read through GL0031
// in one browse on the first ask and kept for the company.
host::Status FiscalSets(RowContext& r, const AmountCache::SetKey& key,
                        const AmountCache::SetTable** out);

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
                       unsigned char amount[10]);

// The amount through GL0031 itself for a field that is no period code:
// the key put, whether the set is there, the field got.
host::Status ViewAmount(RowContext& r, const tmpl::CompositeSlot& sets, const ColumnPlan& p,
                        const Account& a, bool* exists, unsigned char amount[10]);

// --- translation ------------------------------------------------------------------------

// Converts `amount` from `from` into `to` with the money changer kept under
// `key` for the company: made on the first amount at the rate date and
// readied by `ready` (a rate lookup or a rate of the request), then kept.
// A status of `ready` that is an error, or kNoRate, is answered with the
// changer freed.
template <class Ready>
inline host::Status ConvertKept(RowContext& r, const std::string& key, const std::string& from,
                                const std::string& to, Ready ready, unsigned char amount[10]) {
  host::RunningStatus s;
  auto it = r.k.changers.find(key);
  if (it == r.k.changers.end()) {
    if (r.k.system == 0 && !s.Ok(GEN_TRACED("qxgen4", host::lnkSystem(r.v->hpib, &r.k.system))))
      return s;
    host::MoneyChanger* mc = nullptr;
    // kNoRate is an error too: the changer goes with it.
    if (!s.Ok(GEN_TRACED("qxgen4",
                         host::curMoneychangeCreate(r.k.system, from, to, r.c.rateDate, &mc))) ||
        !s.Ok(ready(mc))) {
      host::curMoneychangeFree(mc);
      return s;
    }
    it = r.k.changers.emplace(key, mc).first;
  }
  unsigned char out[10];
  if (s.Ok(GEN_TRACED_AS("qxgen4",
                         "curMoneychangeComputeHome (lpMonChgr, FRFISC_AMOUNT, monAMOUNT)",
                         host::curMoneychangeComputeHome(it->second, amount, out))))
    std::memcpy(amount, out, 10);
  return s;
}

// Why stage 1 has no rate to use, in one line, for a rate lookup's
// `result` other than kRateFound and the record it `found`: no rate at
// all (the rate type and currency named), rates dated only after the rate
// date (the earliest named), a stored rate that breaks a rate rule or
// whose values do not fit their fields (company, table, record key, field
// and value named).
std::string NoRateMessage(const RowContext& r, const std::string& from,
                          const host::RateRecord& found, int result);

// Stage 1: the company's home currency into the functional currency at the
// company's rate type on the rate date. kNoRate after NoRateMessage when
// the currency tables give no rate to use.
host::Status TranslateToFunctional(RowContext& r, const std::string& from, const std::string& to,
                                   unsigned char amount[10]);

// Stage 2: the functional currency into the report currency at the
// request's RATEEXCH and RATEOP.
host::Status TranslateToReport(RowContext& r, const std::string& from, const std::string& to,
                               unsigned char amount[10]);

// --- keys -------------------------------------------------------------------------------

// The sort key (60), the group-by key (125) and the group description of
// the account's line for the row's CONSOLBY and SORTORD.
host::Status LineKeys(RowContext& r, const RowdRow& row, const Account& a,
                      const RowContext::Group& group, std::string* sortBy, AccountLine* line);

}  // namespace qxgen::amounts

#endif  // QXGEN_AMOUNTS_FISCAL_H
