// Amounts of report columns over the fiscal sets (fiscal_amounts.h).
#include "fiscal_amounts.h"

#include <cstdio>
#include <cstring>

#include "fiscal_criteria.h"
#include "host/decimal.h"
#include "host/record.h"
#include "host/tables/cs_tables.h"
#include "host/tables/gl_tables.h"
#include "host/text.h"

namespace gl0031 {

namespace {

using host::tables::TableLayout;

// The static_assert ties the number of NETPERD fields in a fiscal-set record to the count the
// amount calculation expects, so a mismatch stops the build.
constexpr int kPeriods = host::tables::kFiscalSetPeriods;
static_assert(kPeriods == host::kFiscalSetNetPeriods);

// The fields the reader puts and takes, looked up by name once.
struct Fields {
  const host::FieldEntry* orgId;
  const host::FieldEntry* periods;
  const host::FieldEntry* q4;
  const host::FieldEntry* account;
  const host::FieldEntry* year;
  const host::FieldEntry* designator;
  const host::FieldEntry* currency;
  const host::FieldEntry* currencyType;
  const host::FieldEntry* opening;
  // NETPERD i sits at net[i]; net[0] stays null.
  const host::FieldEntry* net[kPeriods + 1];  // [1..kPeriods]
};

// The lookups run once, on the first call, through a function-level static. The pointers then
// refer to entries of the static layouts.
const Fields& F() {
  static const Fields f = [] {
    const TableLayout& c = host::tables::csCompany();
    const TableLayout& s = host::tables::glFiscalSets();
    Fields r{};
    r.orgId = &c.field("ORGID");
    r.periods = &c.field("PERDFSC");
    r.q4 = &c.field("QTR4PERD");
    r.account = &s.field("ACCTID");
    r.year = &s.field("FSCSYR");
    r.designator = &s.field("FSCSDSG");
    r.currency = &s.field("FSCSCURN");
    r.currencyType = &s.field("FSCSCURTYP");
    r.opening = &s.field("OPENBAL");
    for (int i = 1; i <= kPeriods; ++i)
      r.net[i] = &s.field(host::tables::familyName("NETPERD", i, 0));
    return r;
  }();
  return f;
}

// At most the field's length is copied and the rest is filled with blanks, so a longer value is
// cut short. For example, "2025" in a 6-byte field becomes "2025" followed by two blanks.
void putText(std::vector<unsigned char>& rec, const host::FieldEntry* e, const char* value,
             size_t n) {
  char* p = reinterpret_cast<char*>(rec.data() + e->offset);
  if (n > e->wLength) n = e->wLength;
  std::memcpy(p, value, n);
  std::memset(p + n, ' ', e->wLength - n);
}

void putText(std::vector<unsigned char>& rec, const host::FieldEntry* e, const std::string& v) {
  putText(rec, e, v.data(), v.size());
}

}  // namespace

// A handle of 0 was never opened, or was dropped by read, so only open handles are closed.
AmountReader::~AmountReader() {
  if (company_.handle != 0) host::tblClose(link_, company_.handle);
  if (sets_.handle != 0) host::tblClose(link_, sets_.handle);
}

host::Status AmountReader::read(Kept* kept, const host::TableSpec& spec) {
  const size_t size = kept->record.size();
  // The loop runs at most twice: the first read, then one reopen and read after a handle that went
  // away.
  for (int attempt = 0;; ++attempt) {
    if (kept->handle == 0) {
      host::TableHandle h = 0;
      const host::Status st = host::tblOpen(link_, &spec, 0, &h);
      if (st != 0) return st;
      kept->handle = h;
    }
    const host::Status st = host::tblRead(link_, kept->handle, 0, kept->record.data(), size);
    // A handle closed under the reader (its table dropped or altered
    // through this link) or whose table another connection dropped or
    // replaced is opened once more, so the status is the open's.
    if ((st != host::HOST_BAD_HANDLE && st != host::DB_ERROR) || attempt > 0) return st;
    // After HOST_BAD_HANDLE the handle no longer exists, so only a DB_ERROR handle is closed.
    // Zeroing it makes the next pass open the table again.
    if (st != host::HOST_BAD_HANDLE) host::tblClose(link_, kept->handle);
    kept->handle = 0;
  }
}

// The calendar shape of the company behind the link (its one CSCOM record).
host::Status AmountReader::calendarShape(host::CalendarShape* shape) {
  const TableLayout& t = host::tables::csCompany();
  // The blank record is built once at full length; after that only the ORGID key is written before
  // each read.
  if (company_.record.empty()) company_.record.assign(t.recordLength(), ' ');
  // org_ is fetched whenever the profile handle is not open: on the first call and after an open
  // that failed.
  if (company_.handle == 0) org_ = host::lnkOrg(link_);
  putText(company_.record, F().orgId, org_);
  const host::Status st = read(&company_, t.spec());
  if (st != 0) return st;
  int16_t periods = 0;
  int16_t q4 = 0;
  // Both values are copied byte by byte from the record image, so the offsets need no alignment.
  std::memcpy(&periods, company_.record.data() + F().periods->offset, sizeof periods);
  std::memcpy(&q4, company_.record.data() + F().q4->offset, sizeof q4);
  shape->periods = periods;
  shape->q4 = q4;
  return 0;
}

host::Status AmountReader::addSet(const FiscalSetKey& k, int year, char designator,
                                  const host::Filter* criteria, host::FiscalYearSet* into) {
  const TableLayout& t = host::tables::glFiscalSets();
  std::vector<unsigned char>& rec = sets_.record;
  // Each call overwrites the key fields of the one kept record. A set that is not found leaves
  // into unchanged, so a missing year adds nothing.
  if (rec.empty()) rec.assign(t.recordLength(), ' ');
  char y[8];
  // The year is written with at least four digits, so 25 becomes "0025". n is the length written,
  // and it is passed on so the rest of FSCSYR is blanked.
  const int n = std::snprintf(y, sizeof y, "%04d", year);
  putText(rec, F().account, k.account);
  putText(rec, F().year, y, static_cast<size_t>(n));
  putText(rec, F().designator, &designator, 1);
  putText(rec, F().currency, k.currency);
  putText(rec, F().currencyType, &k.currencyType, 1);
  host::Status st = read(&sets_, t.spec());
  if (st == host::DB_NOT_FOUND) return 0;
  if (st != 0) return st;
  if (criteria != nullptr) {
    const auto at = [&](const host::FieldEntry* e) {
      return reinterpret_cast<const char*>(rec.data() + e->offset);
    };
    st = criteriaSelect(criteria,
                        {at(F().year), at(F().designator), at(F().currency), at(F().currencyType)});
    if (st == host::FILTER_NO_MATCH) return 0;  // outside the criteria: as if missing
    if (st != 0) return st;
  }
  // Each decoded value is added to what *sum already holds, so several sets sent to the same into
  // are summed.
  auto value = [&](const host::FieldEntry* e, __int128* sum) {
    __int128 v = 0;
    host::Status s = host::decToScaled(rec.data() + e->offset, e->wLength, &v);
    if (s == 0) *sum += v;
    return s;
  };
  // Decoding stops at the first field that fails, and values added before it stay in into.
  if ((st = value(F().opening, &into->opening)) != 0) return st;
  for (int i = 1; i <= kPeriods; ++i)
    if ((st = value(F().net[i], &into->net[i])) != 0) return st;
  return 0;
}

host::Status AmountReader::amount(const FiscalSetKey& key, int code, int n, unsigned char out[10],
                                  const host::Filter* criteria) {
  host::CalendarShape shape;
  host::Status st = calendarShape(&shape);
  if (st != 0) return st;
  // The source captures key and criteria by reference, so it is valid only during the
  // fiscalPeriodAmount call below.
  const host::FiscalSetSource source = [&](int year, char designator, host::FiscalYearSet* into) {
    return addSet(key, year, designator, criteria, into);
  };
  // Account, currency and currency type reach the sets only through addSet; the calculation itself
  // sees only the year, period and designators.
  const host::FiscalAmountKey k{key.year, key.period, key.designator, key.designator2};
  return host::fiscalPeriodAmount(shape, k, code, n, source, out);
}

host::Status fiscalAmount(host::LinkId link, const FiscalSetKey& key, int code, int n,
                          unsigned char out[10]) {
  // A local reader opens its handles for this one amount, and its destructor closes them on
  // return.
  AmountReader reader(link);
  return reader.amount(key, code, n, out);
}

}  // namespace gl0031
