// Amounts of report columns over the fiscal sets (fiscal_amounts.h).
#include "fiscal_amounts.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "host/decimal.h"
#include "host/fiscal_amounts.h"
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
static_assert(kPeriods == host::kFiscalSetNetPeriods);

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

host::Status addSet(host::LinkId link, host::TableHandle h, const FiscalSetKey& k, int year,
                    char designator, host::FiscalYearSet* into) {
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

}  // namespace

host::Status fiscalAmount(host::LinkId link, const FiscalSetKey& key, int code, int n,
                          unsigned char out[10]) {
  host::CalendarShape shape;
  host::Status st = calendarShape(link, &shape);
  if (st != 0) return st;
  // The table handle is opened on the first set the range asks for.
  std::unique_ptr<OwnHandle> h;
  const host::FiscalSetSource source = [&](int year, char designator, host::FiscalYearSet* into) {
    if (!h) h = std::make_unique<OwnHandle>(link, host::tables::glFiscalSets());
    if (h->status() != 0) return h->status();
    return addSet(link, h->handle(), key, year, designator, into);
  };
  const host::FiscalAmountKey k{key.year, key.period, key.designator, key.designator2};
  return host::fiscalPeriodAmount(shape, k, code, n, source, out);
}

}  // namespace gl0031
