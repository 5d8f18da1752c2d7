// Amounts of report columns over the fiscal sets (fiscal_amounts.h).
#include "fiscal_amounts.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "host/decimal.h"
#include "host/fiscal_periods.h"
#include "host/record.h"
#include "host/table.h"
#include "host/tables/cs_tables.h"
#include "host/tables/gl_tables.h"
#include "host/text.h"

namespace gl0031 {

namespace {

using host::tables::TableLayout;

constexpr int kPeriods = host::tables::kFiscalSetPeriods;

// A table handle of its own, so the view's current record and browse
// position are not disturbed; closed when it goes out of scope.
class OwnHandle {
 public:
  OwnHandle(host::LinkId link, const TableLayout& t) : link_(link) {
    status_ = host::tblOpen(link, &t.spec(), 0, &h_);
  }
  ~OwnHandle() {
    if (status_ == 0) host::tblClose(link_, h_);
  }
  host::Status status() const { return status_; }
  host::TableHandle handle() const { return h_; }

 private:
  host::LinkId link_;
  host::TableHandle h_ = 0;
  host::Status status_ = 0;
};

void putText(const TableLayout& t, std::vector<unsigned char>& rec, const char* name,
             const std::string& value) {
  const host::FieldEntry& e = t.field(name);
  host::textToField(reinterpret_cast<char*>(rec.data() + e.offset), e.wLength, value);
}

// The calendar shape of the company behind `link` (its one CSCOM record).
host::Status calendarShape(host::LinkId link, host::CalendarShape* shape) {
  const TableLayout& t = host::tables::csCompany();
  OwnHandle h(link, t);
  if (h.status() != 0) return h.status();
  std::vector<unsigned char> rec(t.recordLength(), ' ');
  putText(t, rec, "ORGID", host::lnkOrg(link));
  host::Status st = host::tblRead(link, h.handle(), 0, rec.data(), rec.size());
  if (st != 0) return st;
  int16_t periods = 0;
  int16_t q4 = 0;
  std::memcpy(&periods, rec.data() + t.field("PERDFSC").offset, sizeof periods);
  std::memcpy(&q4, rec.data() + t.field("QTR4PERD").offset, sizeof q4);
  shape->periods = periods;
  shape->q4 = q4;
  return 0;
}

// One year of a fiscal set, amounts unscaled with 3 decimals; all zero
// when the set does not exist.
struct YearSet {
  __int128 opening = 0;
  __int128 net[kPeriods + 1] = {};  // [1..15]
};

host::Status addSet(host::LinkId link, host::TableHandle h, const FiscalSetKey& k, int year,
                    char designator, YearSet* into) {
  const TableLayout& t = host::tables::glFiscalSets();
  std::vector<unsigned char> rec(t.recordLength(), ' ');
  char y[8];
  std::snprintf(y, sizeof y, "%04d", year);
  putText(t, rec, "ACCTID", k.account);
  putText(t, rec, "FSCSYR", y);
  putText(t, rec, "FSCSDSG", std::string(1, designator));
  putText(t, rec, "FSCSCURN", k.currency);
  putText(t, rec, "FSCSCURTYP", std::string(1, k.currencyType));
  host::Status st = host::tblRead(link, h, 0, rec.data(), rec.size());
  if (st == host::DB_NOT_FOUND) return 0;
  if (st != 0) return st;
  auto value = [&](const char* name, __int128* sum) {
    const host::FieldEntry& e = t.field(name);
    __int128 v = 0;
    host::Status s = host::decToScaled(rec.data() + e.offset, e.wLength, &v);
    if (s == 0) *sum += v;
    return s;
  };
  if ((st = value("OPENBAL", &into->opening)) != 0) return st;
  for (int i = 1; i <= kPeriods; ++i) {
    const std::string name = host::tables::familyName("NETPERD", i, 0);
    if ((st = value(name.c_str(), &into->net[i])) != 0) return st;
  }
  return 0;
}

// Rounds a / b half away from zero.
__int128 roundedDiv(__int128 a, __int128 b) {
  if (b == 0) return 0;
  const bool negative = (a < 0) != (b < 0);
  const __int128 ua = a < 0 ? -a : a;
  const __int128 ub = b < 0 ? -b : b;
  const __int128 q = (ua + ub / 2) / ub;
  return negative ? -q : q;
}

bool periodInRange(int p) { return p >= 0 && p <= kPeriods; }

}  // namespace

host::Status fiscalAmount(host::LinkId link, const FiscalSetKey& key, int code, int n,
                          unsigned char out[10]) {
  host::CalendarShape shape;
  host::Status st = calendarShape(link, &shape);
  if (st != 0) return st;
  const host::PeriodRange r = host::periodCodeRange(shape, code, n, key.period, key.year);
  __int128 amount = 0;
  if (periodInRange(r.start) && periodInRange(r.end) && r.startYear <= r.endYear &&
      r.endYear - r.startYear <= 1) {
    OwnHandle h(link, host::tables::glFiscalSets());
    if (h.status() != 0) return h.status();
    YearSet sets[2];  // [0] start year, [1] end year (the same year when equal)
    const int years = r.endYear == r.startYear ? 1 : 2;
    for (int i = 0; i < years; ++i) {
      const int year = i == 0 ? r.startYear : r.endYear;
      st = addSet(link, h.handle(), key, year, key.designator, &sets[i]);
      if (st == 0 && key.designator2 == 'P')
        st = addSet(link, h.handle(), key, year, 'P', &sets[i]);
      if (st != 0) return st;
    }
    const YearSet& first = sets[0];
    const YearSet& last = sets[years - 1];
    // The walk: (year set, period) pairs from (start, S) to (end, E).
    std::vector<std::pair<const YearSet*, int>> walk;
    if (years == 1) {
      for (int i = std::max(r.start, 1); i <= r.end; ++i) walk.push_back({&first, i});
    } else {
      for (int i = std::max(r.start, 1); i <= shape.periods; ++i) walk.push_back({&first, i});
      for (int i = 1; i <= r.end; ++i) walk.push_back({&last, i});
    }
    auto balanceAt = [](const YearSet& s, int e) {
      __int128 b = s.opening;
      for (int i = 1; i <= e; ++i) b += s.net[i];
      return b;
    };
    switch (host::periodCodeKind(code)) {
      case host::AmountKind::kBalance: amount = balanceAt(last, r.end); break;
      case host::AmountKind::kOpening: amount = first.opening; break;
      case host::AmountKind::kNetChange:
        for (const auto& [s, i] : walk) amount += s->net[i];
        break;
      case host::AmountKind::kAverageBalance:
        for (const auto& [s, i] : walk) amount += balanceAt(*s, i);
        amount = roundedDiv(amount, static_cast<__int128>(walk.size()));
        break;
      case host::AmountKind::kAverageNet:
        for (const auto& [s, i] : walk) amount += s->net[i];
        amount = roundedDiv(amount, static_cast<__int128>(walk.size()));
        break;
    }
  }
  unsigned char value[10];
  st = host::decFromScaled(value, sizeof value, amount);
  if (st != 0) return st;
  std::memcpy(out, value, sizeof value);
  return 0;
}

}  // namespace gl0031
