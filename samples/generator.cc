// The sample installation and the large-ledger generator.
//
// Map: company plans | random numbers | the system database | a company's
// setup tables | the ledger (fiscal sets) | entry points.
#include "generator.h"

#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "calendar.h"
#include "chart.h"
#include "currencies.h"
#include "host/tables/as_tables.h"
#include "host/tables/cs_tables.h"
#include "host/tables/gl_tables.h"
#include "link_sink.h"
#include "table_sink.h"

namespace host::samples {

namespace {

// ---- company plans ----------------------------------------------------

struct CompanyInfo {
  // org names the company's database and its ASORGS row. homecur selects the currency tables, the
  // decimals of the fiscal sets and the rates used for the source-currency set.
  std::string org, name, homecur;
  // periods and q4 are passed to fiscalYear for each year and written to the company and
  // fiscal-calendar rows; a plan may use 13 periods.
  int periods = 12, q4 = 0;
  std::string addr[4], city, state, postal, country, phone, fax, contact;
  std::string taxnbr, brn, legal, loctype, loccode, cntrycode, branch, email;
  // When sourceAccount is set, the account with that ACCTID is flagged multicurrency with
  // sourceCur as its default, and in full plans it also gets a source-currency actual set.
  std::string sourceAccount, sourceCur;  // an account also kept in a source currency
};

struct Plan {
  CompanyInfo info;
  std::vector<Account> chart;
  std::vector<std::pair<std::string, std::string>> depts, regions;  // values and descriptions
  // Ledger years run from firstYear through firstYear + years - 1; the last year stays open and
  // every earlier year is closed.
  int firstYear = 2023, years = 4;
  // Every generated amount is hashed from this seed, so the same plan always yields the same
  // ledger.
  uint64_t seed = 1;
  bool full = true;  // designators 2, P, Q and the source-currency set too
};

std::vector<CompanyInfo> sampleCompanies() {
  CompanyInfo inc;
  inc.org = "SAMINC";
  inc.name = "Sample Industries Inc.";
  inc.homecur = "USD";
  inc.addr[0] = "100 Harbour Street";
  inc.addr[1] = "Suite 400";
  inc.city = "Portland";
  inc.state = "Oregon";
  inc.postal = "97201";
  inc.country = "United States";
  inc.phone = "503-555-0100";
  inc.fax = "503-555-0101";
  inc.contact = "Dana Whitfield";
  inc.taxnbr = "84-1234567";
  inc.legal = "Sample Industries Incorporated";
  inc.loctype = "1";
  inc.loccode = "HQ";
  inc.cntrycode = "USA";
  inc.branch = "MAIN";
  inc.email = "accounts@saminc.example";

  CompanyInfo ltd;
  ltd.org = "SAMLTD";
  ltd.name = "Sample Trading Ltd.";
  ltd.homecur = "CAD";
  ltd.addr[0] = "55 Maple Avenue";
  ltd.addr[1] = "Floor 12";
  ltd.city = "Toronto";
  ltd.state = "Ontario";
  ltd.postal = "M5V 2T6";
  ltd.country = "Canada";
  ltd.phone = "416-555-0188";
  ltd.fax = "416-555-0189";
  ltd.contact = "Marie Tremblay";
  ltd.taxnbr = "123456789RT0001";
  ltd.brn = "ON-2019-04417";
  ltd.legal = "Sample Trading Limited";
  ltd.loctype = "1";
  ltd.loccode = "TOR";
  ltd.cntrycode = "CAN";
  ltd.branch = "MAIN";
  ltd.email = "finance@samltd.example";
  ltd.sourceAccount = "1020";
  ltd.sourceCur = "USD";

  CompanyInfo eur;
  eur.org = "SAMEUR";
  eur.name = "Sample Europe B.V.";
  eur.homecur = "EUR";
  eur.periods = 13;
  eur.q4 = 4;
  eur.addr[0] = "Havenstraat 12";
  eur.city = "Rotterdam";
  eur.state = "Zuid-Holland";
  eur.postal = "3011 AB";
  eur.country = "Netherlands";
  eur.phone = "+31 10 555 0120";
  eur.fax = "+31 10 555 0121";
  eur.contact = "Pieter de Wit";
  eur.taxnbr = "NL001234567B01";
  eur.brn = "24123456";
  eur.legal = "Sample Europe Besloten Vennootschap";
  eur.loctype = "2";
  eur.loccode = "RTM";
  eur.cntrycode = "NLD";
  eur.branch = "EU01";
  eur.email = "boekhouding@sameur.example";
  return {inc, ltd, eur};
}

// ---- random numbers (stateless: a value depends only on its inputs) ----

uint64_t mix(uint64_t x) {
  // Stateless bit mixer: each step of xor-shift and multiply spreads every input bit over the
  // whole 64-bit result.
  x += 0x9E3779B97F4A7C15ULL;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
  return x ^ (x >> 31);
}

uint64_t hashOf(uint64_t seed, uint64_t a, uint64_t b, uint64_t c, uint64_t d) {
  // The inputs are folded in nested order, so swapping two arguments gives a different value. The
  // same (seed, a, b, c, d) always gives the same hash.
  return mix(seed ^ mix(a ^ mix(b ^ mix(c ^ mix(d)))));
}

// The top 53 bits scaled by 2^-53 give a double in [0, 1).
double unit(uint64_t h) { return static_cast<double>(h >> 11) * 0x1.0p-53; }

// ---- writing ----------------------------------------------------------

class Writer {
 public:
  // Writer holds references to the sink and stamp, so both must outlive it. why_ may be null, and
  // only the first failure message is kept in it.
  Writer(RowSink& sink, const StampOptions& stamp, std::string* why)
      : sink_(sink), stamp_(stamp), why_(why) {}

  // The system database's rows; with `trial` they are only tried (the
  // open database is abandoned after the last row).
  Status system(const std::vector<const Plan*>& plans, int firstYear, int years, bool systemData,
                bool trial);
  Status company(const Plan& p);

 private:
  Status open(const std::string& org) {
    // An empty org means the system database: messages and row stamps then use stamp_.systemOrg,
    // but the sink is still opened with the empty string.
    org_ = org.empty() ? stamp_.systemOrg : org;
    Status st = sink_.open(org);
    if (st != 0) fail("cannot open the database of " + org_);
    return st;
  }
  Status put(Row& r) {
    // Every row is stamped with the run's date, time, user and the organisation currently open
    // before it is handed to the sink.
    r.stamp(stamp_.date, stamp_.time, stamp_.user, org_);
    Status st = sink_.put(r);
    if (st != 0) fail("cannot write table " + r.table().name() + " of " + org_);
    return st;
  }
  Status close() {
    Status st = sink_.close();
    if (st != 0) fail("cannot commit the database of " + org_);
    return st;
  }
  void fail(const std::string& text) {
    // Only the first failure is recorded, because later failures usually follow from it. A
    // LinkSink's own error text is appended when it has one.
    if (why_ && why_->empty()) {
      *why_ = text;
      if (auto* ls = dynamic_cast<LinkSink*>(&sink_); ls && !ls->error().empty()) {
        *why_ += " (" + ls->error() + ")";
      }
    }
  }

  Status setup(const Plan& p);
  Status ledger(const Plan& p);
  Status ledgerOf(const Plan& p, char dsg);
  Status sourceSets(const Plan& p, const std::vector<std::vector<int64_t>>& netsByYear,
                    const std::vector<std::vector<int64_t>>& obByYear);

  RowSink& sink_;
  const StampOptions& stamp_;
  std::string* why_;
  std::string org_;
  std::vector<Rate> rates_;
};

// Returns the first non-zero Status from the enclosing function without abandoning the sink;
// callers that opened a database abandon it themselves.
#define TRY(expr)             \
  do {                        \
    Status st_ = (expr);      \
    if (st_ != 0) return st_; \
  } while (0)

Status Writer::system(const std::vector<const Plan*>& plans, int firstYear, int years,
                      bool systemData, bool trial) {
  std::vector<std::string> homes;
  for (const char* h : {"USD", "CAD", "EUR"}) homes.push_back(h);
  // rates_ is filled here and later read by sourceSets, so system must run before any company is
  // written; writeAll's trial call ensures that.
  rates_ = rates(homes, firstYear, years);

  TRY(open(""));
  // A single Row is reused for each organisation and cleared before each company, so no field
  // carries over from the previous row.
  Row org(tables::asOrganisations());
  if (systemData) {
    org.text("ORGID", stamp_.systemOrg);
    org.text("ORGDESC", "System database");
    org.num("ORGTYPE", tables::kOrgSystem);
    org.text("SYSORGID", stamp_.systemOrg);
    TRY(put(org));
  }
  for (const Plan* p : plans) {
    org.clear();
    org.text("ORGID", p->info.org);
    org.text("ORGDESC", p->info.name);
    org.num("ORGTYPE", tables::kOrgCompany);
    org.text("SYSORGID", stamp_.systemOrg);
    org.text("HOMECUR", p->info.homecur);
    TRY(put(org));
  }
  if (systemData) {
    Row cur(tables::csCurrencies());
    for (const Currency& c : currencies()) {
      cur.clear();
      cur.text("CURID", c.code);
      cur.text("CURNAME", c.name);
      cur.text("SYMBOL", c.symbol);
      cur.num("DECIMALS", c.decimals);
      cur.text("THOUSSEP", ",");
      cur.text("DECSEP", ".");
      TRY(put(cur));
    }
    Row rt(tables::csRateTypes());
    for (const RateType& t : rateTypes()) {
      rt.clear();
      rt.text("RATETYPE", t.code);
      rt.text("RATEDESC", t.desc);
      TRY(put(rt));
    }
    Row tab(tables::csCurrencyTables());
    for (const std::string& h : homes) {
      for (const RateType& t : rateTypes()) {
        tab.clear();
        tab.text("HOMECUR", h);
        tab.text("RATETYPE", t.code);
        tab.text("TABLEDESC", h + " " + t.desc);
        tab.num("DATEMATCH", 1);
        TRY(put(tab));
      }
    }
    Row rate(tables::csRates());
    for (const Rate& r : rates_) {
      rate.clear();
      rate.text("HOMECUR", r.home);
      rate.text("RATETYPE", r.type);
      rate.text("SOURCECUR", r.source);
      rate.num("RATEDATE", r.date);
      rate.num("RATE", r.rate);
      rate.num("RATEOPER", r.oper);
      rate.num("SPREAD", 500000);  // 0.05
      TRY(put(rate));
    }
  }
  // The trial writes every row so that a conflicting installation fails early, then drops the open
  // database instead of committing it.
  if (trial) {
    sink_.abandon();
    return 0;
  }
  return close();
}

// Linear search of the group table. An empty code, or a code deliberately missing from the groups,
// returns nullptr.
const AccountGroup* findGroup(const std::string& code) {
  for (const AccountGroup& g : accountGroups()) {
    if (code == g.code) return &g;
  }
  return nullptr;
}

int16_t currencyDecimals(const std::string& code) {
  for (const Currency& c : currencies()) {
    if (code == c.code) return c.decimals;
  }
  // An unknown currency code falls back to 2 decimals.
  return 2;
}

// Writes the company's setup tables in this order: company profile, fiscal calendar, sequence, GL
// options, segments, segment values, groups, accounts, rollups and optional-field locations.
// Rollup rows refer to accounts written earlier in the same database.
Status Writer::setup(const Plan& p) {
  const CompanyInfo& c = p.info;
  const int lastYear = p.firstYear + p.years - 1;
  Row com(tables::csCompany());
  com.text("ORGID", c.org);
  com.text("CONAME", c.name);
  for (int i = 0; i < 4; ++i) com.text(tables::familyName("ADDR", i + 1, 2), c.addr[i]);
  com.text("CITY", c.city);
  com.text("STATE", c.state);
  com.text("POSTAL", c.postal);
  com.text("COUNTRY", c.country);
  com.text("TAXNBR", c.taxnbr);
  com.text("BRN", c.brn);
  com.text("LEGALNAME", c.legal);
  com.text("PHONE", c.phone);
  com.text("FAX", c.fax);
  com.text("CONTACT", c.contact);
  com.num("MULTICURSW", 1);
  com.text("RATETYPE", "SP");
  com.num("PERDFSC", c.periods);
  com.num("QTR4PERD", c.q4);
  com.text("HOMECUR", c.homecur);
  com.text("LOCTYPE", c.loctype);
  com.text("LOCCODE", c.loccode);
  com.text("CNTRYCODE", c.cntrycode);
  com.text("BRANCH", c.branch);
  com.text("EMAILADDR", c.email);
  TRY(put(com));

  Row fsc(tables::csFiscalCalendar());
  for (int y = p.firstYear; y <= lastYear; ++y) {
    FiscalYear fy = fiscalYear(y, c.periods, c.q4);
    fsc.clear();
    fsc.text("FSCYEAR", std::to_string(y));
    fsc.num("PERIODS", fy.periods);
    fsc.num("QTR4PERD", fy.q4);
    fsc.num("ACTIVE", 1);
    // All 13 begin and end slots are written even for 12-period years, with whatever fiscalYear
    // leaves in the unused slot.
    for (int i = 0; i < 13; ++i) {
      fsc.num(tables::familyName("BGNDATE", i + 1, 0), fy.begin[i]);
      fsc.num(tables::familyName("ENDDATE", i + 1, 0), fy.end[i]);
    }
    fsc.num("ADJSTATUS", 1);
    // Every year but the last is marked closed, matching LASTCLOSED = lastYear - 1 below.
    fsc.num("CLSSTATUS", y < lastYear ? 1 : 0);
    TRY(put(fsc));
  }

  Row seq(tables::csSequence());
  seq.num("NEXTSEQUEN", 1);
  TRY(put(seq));

  Row opt(tables::glOptions());
  opt.text("OPTIONID", "GL");
  opt.text("CONTACT", c.contact);
  opt.text("PHONENBR", c.phone);
  opt.text("FAX", c.fax);
  opt.num("MULTICURSW", 1);
  opt.num("QTYSW", 1);
  opt.text("ACCTSEG", "000001");
  opt.text("SEGDELIM", "-");
  opt.num("SEGCOUNT", 3);
  // 11 = account 4 + department 3 + region 2 + two "-" delimiters.
  opt.num("ACCTLEN", 11);
  opt.num("YRSHIST", p.years);
  opt.text("LASTCLOSED", std::to_string(lastYear - 1));
  opt.text("OLDESTYR", std::to_string(p.firstYear));
  opt.text("CURYEAR", std::to_string(lastYear));
  // Matches the CLOSEACCT that each income account gets below.
  opt.text("RETEARNACT", "3900");
  opt.text("DEFSTRUCT", "ADR");
  opt.text("RNDACCT", "7510");
  // Only full plans generate budget set 2 in ledger, hence two budget sets there and one
  // otherwise.
  opt.num("BUDGETSETS", p.full ? 2 : 1);
  opt.num("PROVPOSTSW", 1);
  opt.text("SEGNAME01", "Account");
  opt.text("SEGNAME02", "Department");
  opt.text("SEGNAME03", "Region");
  opt.num("BATCHNEXT", 1);
  opt.num("POSTSEQNXT", 1);
  opt.text("DFLRATETYP", "SP");
  TRY(put(opt));

  struct Seg {
    const char* id;
    const char* name;
    int type;
    const char* desc;
    int length;
    int active;
  };
  // The fourth segment is defined but inactive, and no account uses it.
  const Seg segs[] = {
      {"000001", "ACCOUNT", 1, "Account", 4, 1},
      {"000002", "DEPT", 2, "Department", 3, 1},
      {"000003", "REGION", 2, "Region", 2, 1},
      {"000004", "PROJECT", 2, "Project (not in use)", 6, 0},
  };
  Row seg(tables::glSegments());
  for (const Seg& s : segs) {
    seg.clear();
    seg.text("IDSEG", s.id);
    seg.text("SEGNAME", s.name);
    seg.num("SEGTYPE", s.type);
    seg.text("SEGDESC", s.desc);
    seg.num("SEGLENGTH", s.length);
    seg.num("STATUSACTV", s.active);
    TRY(put(seg));
  }

  Row val(tables::glSegmentValues());
  std::set<std::string> seen;
  for (const Account& a : p.chart) {
    // A base split over departments and regions yields many accounts sharing one account segment,
    // so each value is written once, with the base's description.
    if (!seen.insert(a.seg[0]).second) continue;
    val.clear();
    val.text("IDSEG", "000001");
    val.text("SEGVAL", a.seg[0]);
    val.text("SEGVALDESC", a.base->desc);
    TRY(put(val));
  }
  for (const auto& [id, list] : {std::pair{"000002", &p.depts}, std::pair{"000003", &p.regions}}) {
    for (const auto& [value, desc] : *list) {
      val.clear();
      val.text("IDSEG", id);
      val.text("SEGVAL", value);
      val.text("SEGVALDESC", desc);
      TRY(put(val));
    }
  }

  Row grp(tables::glAccountGroups());
  for (const AccountGroup& g : accountGroups()) {
    grp.clear();
    grp.text("ACCTGRPCOD", g.code);
    grp.text("ACCTGRPDES", g.desc);
    grp.text("ACCTGRPSCD", g.sort);
    grp.num("GRPCOD", g.category);
    TRY(put(grp));
  }

  Row amf(tables::glAccounts());
  for (const Account& a : p.chart) {
    const AccountBase& b = *a.base;
    const AccountGroup* g = findGroup(b.group);
    // An account is inactive when dormant or when its postings end at lastYear.
    bool inactive = b.role == Role::Dormant || b.lastYear != 0;
    bool source = !c.sourceAccount.empty() && a.id == c.sourceAccount;
    std::string grp3 = b.group;
    amf.clear();
    amf.text("ACCTID", a.id);
    amf.text("ACCTSTRUCT", a.structure);
    amf.text("ACCTDESC", a.desc);
    amf.text("ACCTTYPE", std::string(1, b.type));
    amf.text("ACCTBAL", std::string(1, b.normal));
    amf.num("ACTIVESW", inactive ? 0 : 1);
    amf.num("QTYSW", b.quantities ? 1 : 0);
    amf.text("UOM", b.quantities ? "EA" : "");
    amf.num("MCSW", source ? 1 : 0);
    // Accounts in the AR and AP groups become control accounts whose source ledger is the group
    // code itself.
    bool control = grp3 == "AR" || grp3 == "AP";
    amf.num("CTRLACCTSW", control ? 1 : 0);
    amf.text("SRCELDGID", control ? grp3 : "");
    amf.text("CLOSEACCT", b.type == 'I' ? "3900" : "");
    amf.num("ROLLUPSW", b.role == Role::Rollup ? 1 : 0);
    amf.text("ACCTGRPCOD", b.group);
    amf.num("SEGCOUNT", static_cast<int64_t>(a.structure.size()));
    // Both dates are the first day of a year in yyyymmdd: creation in the base's first year or the
    // ledger's, and inactivation in the year after lastYear. Dormant accounts are inactive from
    // the ledger's first year, and active ones get 0.
    amf.num("CREATEDATE", (b.firstYear ? b.firstYear : p.firstYear) * 10000 + 101);
    amf.num("INACTDATE", b.lastYear ? (b.lastYear + 1) * 10000 + 101
                                    : (b.role == Role::Dormant ? p.firstYear * 10000 + 101 : 0));
    amf.text("DEFCURNCOD", source ? c.sourceCur : "");
    amf.text("ACCTFMTTD", a.formatted);
    for (int i = 0; i < 3; ++i) amf.text(tables::familyName("ACSEGVAL", i + 1, 2), a.seg[i]);
    amf.text("ACCTSEGVAL", a.seg[0]);
    amf.text("ACCTGRPSCD", g ? g->sort : "");
    TRY(put(amf));
  }

  Row rl(tables::glRollups());
  for (const Account& a : p.chart) {
    for (int m : a.members) {
      rl.clear();
      rl.text("ACCTID", a.id);
      // members holds indexes into this same chart, so reordering the chart requires renumbering
      // them.
      rl.text("MEMBERID", p.chart[static_cast<size_t>(m)].id);
      TRY(put(rl));
    }
  }

  // Optional-field locations: account fields (location 0) and a
  // transaction field (location 1) that account filters may name as
  // "A.name" and "T.name".
  struct OptionalField {
    int location;
    const char* name;
    const char* desc;
  };
  static constexpr OptionalField kOptionalFields[] = {
      {0, "COSTCTR", "Cost centre"},
      {0, "PROJECT", "Project"},
      {0, "REGION", "Sales region"},
      {1, "JOBNO", "Job number"},
  };
  Row ofl(tables::glOptFieldLocations());
  for (const OptionalField& f : kOptionalFields) {
    ofl.clear();
    ofl.num("LOCATION", f.location);
    ofl.text("OPTFIELD", f.name);
    ofl.text("OPTFDESC", f.desc);
    TRY(put(ofl));
  }
  return 0;
}

// ---- the ledger -------------------------------------------------------

constexpr int kSlots = 16;  // net change of periods 1..15 at [1..15]
using tables::kAdjustmentPeriod;
using tables::kClosingPeriod;

// Rollup and dormant accounts never receive postings, and other accounts only within their
// firstYear..lastYear range, where 0 means unbounded.
bool postable(const AccountBase& b, int year) {
  if (b.role == Role::Rollup || b.role == Role::Dormant) return false;
  if (b.firstYear != 0 && year < b.firstYear) return false;
  if (b.lastYear != 0 && year > b.lastYear) return false;
  return true;
}

// Amount (thousandths, whole cents) of a normal account's period in a
// money set.
int64_t amountOf(const Plan& p, size_t ai, const AccountBase& b, bool gains, char dsg, int y,
                 int per) {
  // The hash key (account index, designator, year, period) makes each amount independent of
  // generation order and of every other set.
  const int periods = p.info.periods;
  uint64_t h = hashOf(p.seed, ai, static_cast<uint64_t>(dsg), static_cast<uint64_t>(y),
                      static_cast<uint64_t>(per));
  double u = unit(h);
  double f;
  bool budget = dsg == '1' || dsg == '2';
  // Budgets have no adjustments. Actual and quantity-free sets post one when h % 12 == 0, sized
  // between a quarter and three quarters of scale.
  if (per == kAdjustmentPeriod) {
    // A few adjustments: one account in twelve, half a period's size.
    if (budget || h % 12 != 0) return 0;
    f = 0.5 * (0.5 + u);
  } else if (dsg == 'P') {
    // Provisional postings of the last two periods, one account in six.
    if (per < periods - 1 || h % 6 != 0) return 0;
    f = 0.2 + 0.3 * u;
  } else if (b.type == 'I') {
    if (budget) {
      f = gains ? 0.2 : (dsg == '1' ? 1.0 : 1.04);
    } else {
      // Ordinary income accounts move between 0.8 and 1.2 of scale in the direction of its sign.
      // Gain and loss accounts range from -0.8 to 1.2, so they can reverse.
      f = gains ? (u - 0.4) * 2.0 : 0.8 + 0.4 * u;
    }
    // Seasonal swing of ±15% over one sine cycle per fiscal year.
    f *= 1.0 + 0.15 * std::sin(2.0 * M_PI * per / periods);
  } else {
    f = budget ? (dsg == '1' ? 0.3 : 0.35) : -0.6 + 1.6 * u;
  }
  // Amounts grow 4% for each year after the first.
  f *= 1.0 + 0.04 * (y - p.firstYear);
  // scale × f × 100 is rounded to whole cents, then × 10 gives thousandths. With scale 5000 and f
  // = 1.0, the result is 500000 × 10 = 5000000, i.e. 5000.000.
  return std::llround(b.scale * f * 100.0) * 10;
}

// Quantity (thousandths, whole units) of a period.
int64_t quantityOf(const Plan& p, size_t ai, const AccountBase& b, int y, int per) {
  // Periods beyond the fiscal year, such as the adjustment period, carry no quantity.
  if (per > p.info.periods) return 0;
  uint64_t h = hashOf(p.seed, ai, 'Q', static_cast<uint64_t>(y), static_cast<uint64_t>(per));
  // The result is whole units in thousandths. For scale 5000, base is 200, so an income account
  // gets 160..240 units.
  double base = std::fabs(static_cast<double>(b.scale)) / 25.0;
  double f = b.type == 'I' ? 0.8 + 0.4 * unit(h) : -0.6 + 1.6 * unit(h);
  return std::llround(base * f) * 1000;
}

// Opening balance of the first year of the ledger (thousandths).
int64_t firstOpening(const AccountBase& b) {
  // Only normal balance-sheet accounts that exist from the ledger's first year open with a
  // balance.
  if (b.type != 'B' || b.role != Role::Normal || b.firstYear != 0) return 0;
  int64_t units = b.scale != 0 ? std::llabs(static_cast<int64_t>(b.scale)) * 12 : 60000;
  // Twelve periods' worth of scale, or 60000 units when scale is 0, signed positive for debit and
  // negative for credit. Scale -2000 on a credit account gives -24000000.
  return (b.normal == '1' ? units : -units) * 1000;
}

Status Writer::ledgerOf(const Plan& p, char dsg) {
  const std::vector<Account>& chart = p.chart;
  const size_t n = chart.size();
  const int lastYear = p.firstYear + p.years - 1;
  const int periods = p.info.periods;
  const bool money = dsg != 'Q';
  // Provisional sets cover only the last year, carry no opening balance and are never closed.
  // Quantity sets close their income accounts but have no retained-earnings counterpart.
  const bool closes = dsg != 'P';
  const int firstYear = dsg == 'P' ? lastYear : p.firstYear;
  int plug = -1, retained = -1;
  for (size_t i = 0; i < n; ++i) {
    if (chart[i].base->role == Role::Plug) plug = static_cast<int>(i);
    if (chart[i].base->role == Role::Retained) retained = static_cast<int>(i);
  }
  std::vector<int64_t> ob(n, 0), net(n * kSlots);
  // Accounts in group category 190 are treated as gains and losses.
  std::vector<char> gains(n, 0);  // gains and losses swing both ways
  for (size_t i = 0; i < n; ++i) {
    const AccountGroup* g = findGroup(chart[i].base->group);
    gains[i] = g && g->category == 190;
  }
  // Opening balances are forced to sum to zero: the plug opens at 150000 and retained earnings
  // takes the negative of everything else.
  if (money && dsg != 'P') {
    int64_t sum = 0;
    for (size_t i = 0; i < n; ++i) {
      ob[i] = firstOpening(*chart[i].base);
      sum += ob[i];
    }
    if (plug >= 0) {
      ob[static_cast<size_t>(plug)] = 150000 * 1000LL;
      sum += ob[static_cast<size_t>(plug)];
    }
    if (retained >= 0) ob[static_cast<size_t>(retained)] = -sum;
  }
  // The source-currency set follows the actual set of its account.
  std::vector<std::vector<int64_t>> srcNet, srcOb;
  int srcIdx = -1;
  if (dsg == 'A' && p.full && !p.info.sourceAccount.empty()) {
    for (size_t i = 0; i < n; ++i) {
      if (chart[i].id == p.info.sourceAccount) srcIdx = static_cast<int>(i);
    }
  }

  Row fs(tables::glFiscalSets());
  // The first five fields are set by position, so the fiscal-set table must start with account,
  // year, designator, currency and currency type in that order.
  const int iAcct = 0, iYear = 1, iDsg = 2, iCur = 3, iType = 4;
  const int iDec = fs.index("SCURNDEC"), iOpen = fs.index("OPENBAL"), iNet1 = fs.index("NETPERD1");
  const int16_t homeDec = currencyDecimals(p.info.homecur);
  // The key fields fixed for the whole set are written once. Every per-row field is overwritten
  // for each row, so no value leaks between accounts.
  fs.set(iDsg, std::string_view(&dsg, 1));
  fs.set(iCur, p.info.homecur);
  fs.set(iType, "F");
  fs.set(iDec, homeDec);

  for (int y = firstYear; y <= lastYear; ++y) {
    std::fill(net.begin(), net.end(), 0);
    std::vector<char> has(n, 0);
    for (size_t i = 0; i < n; ++i) {
      const AccountBase& b = *chart[i].base;
      if (!postable(b, y) || b.role != Role::Normal) continue;
      if (dsg == 'Q' && !b.quantities) continue;
      int64_t* row = &net[i * kSlots];
      for (int per = 1; per <= kAdjustmentPeriod; ++per) {
        // The loop runs through the adjustment period, skipping the unused regular periods in
        // between, for example period 13 of a 12-period year.
        if (per > periods && per != kAdjustmentPeriod) continue;
        row[per] = dsg == 'Q' ? (per == kAdjustmentPeriod ? 0 : quantityOf(p, i, b, y, per))
                              : amountOf(p, i, b, gains[i] != 0, dsg, y, per);
        if (row[per] != 0) has[i] = 1;
      }
      // Non-provisional sets write a row for every postable normal account even when all its
      // amounts are zero; provisional sets only for accounts with a non-zero period.
      if (dsg != 'P') has[i] = 1;
    }
    if (money && plug >= 0) {
      int64_t* prow = &net[static_cast<size_t>(plug) * kSlots];
      // The plug takes the negative of every other account's net in each period, so every money
      // period balances to zero. Retained earnings is still zero here.
      for (size_t i = 0; i < n; ++i) {
        if (static_cast<int>(i) == plug) continue;
        for (int per = 1; per <= kAdjustmentPeriod; ++per) prow[per] -= net[i * kSlots + per];
      }
      has[static_cast<size_t>(plug)] = 1;
    }
    // Each closed year moves every income account's total into the closing period, negated, and
    // posts the summed income to retained earnings, so the closing period also nets to zero.
    if (closes && y < lastYear) {
      int64_t income = 0;
      for (size_t i = 0; i < n; ++i) {
        if (chart[i].base->type != 'I' || !has[i]) continue;
        int64_t total = 0;
        for (int per = 1; per <= kAdjustmentPeriod; ++per) total += net[i * kSlots + per];
        net[i * kSlots + kClosingPeriod] = -total;
        income += total;
      }
      if (money && retained >= 0)
        net[static_cast<size_t>(retained) * kSlots + kClosingPeriod] = income;
    }
    // Retained earnings gets a row in each non-provisional money year even when its closing amount
    // is zero, as in the last year.
    if (money && retained >= 0 && dsg != 'P') has[static_cast<size_t>(retained)] = 1;

    fs.set(iYear, std::to_string(y));
    for (size_t i = 0; i < n; ++i) {
      if (!has[i]) continue;
      fs.set(iAcct, chart[i].id);
      fs.set(iOpen, ob[i]);
      for (int per = 1; per <= kClosingPeriod; ++per)
        fs.set(iNet1 + per - 1, net[i * kSlots + per]);
      TRY(put(fs));
      // The source account's year is captured after its functional row is written; srcOb pairs the
      // year with that year's opening balance.
      if (static_cast<int>(i) == srcIdx) {
        srcNet.emplace_back(net.begin() + static_cast<long>(i * kSlots),
                            net.begin() + static_cast<long>((i + 1) * kSlots));
        srcOb.push_back({y, ob[i]});
      }
    }
    // Openings roll forward through the closing period, so a closed income account starts the next
    // year at zero and balance-sheet accounts carry their balances.
    for (size_t i = 0; i < n; ++i) {
      for (int per = 1; per <= kClosingPeriod; ++per) ob[i] += net[i * kSlots + per];
    }
  }
  if (srcIdx >= 0) TRY(sourceSets(p, srcNet, srcOb));
  return 0;
}

// The source-currency actual set of the company's foreign-currency account:
// each amount of its functional set converted at the average rate in force
// at the start of its period (the opening balance at the year's first).
Status Writer::sourceSets(const Plan& p, const std::vector<std::vector<int64_t>>& netsByYear,
                          const std::vector<std::vector<int64_t>>& obByYear) {
  Row fs(tables::glFiscalSets());
  const std::string& cur = p.info.sourceCur;
  // Each captured year is converted separately; a year whose first day has no AV rate gets no
  // source-currency row.
  for (size_t k = 0; k < netsByYear.size(); ++k) {
    int y = static_cast<int>(obByYear[k][0]);
    FiscalYear fy = fiscalYear(y, p.info.periods, p.info.q4);
    const Rate* first = findRate(rates_, p.info.homecur, "AV", cur, fy.begin[0]);
    if (first == nullptr) continue;  // no rate: no source set that year
    fs.clear();
    fs.text("ACCTID", p.info.sourceAccount);
    fs.text("FSCSYR", std::to_string(y));
    fs.text("FSCSDSG", "A");
    fs.text("FSCSCURN", cur);
    fs.text("FSCSCURTYP", "S");
    fs.num("SCURNDEC", currencyDecimals(cur));
    fs.num("OPENBAL", homeToSource(obByYear[k][1], *first));
    for (int per = 1; per <= kClosingPeriod; ++per) {
      // Periods past the fiscal year, i.e. the adjustment and closing periods, are converted at
      // the rate of the last period's begin date. A period with no rate gets 0.
      int32_t d = fy.begin[per <= fy.periods ? per - 1 : fy.periods - 1];
      const Rate* r = findRate(rates_, p.info.homecur, "AV", cur, d);
      int64_t v = netsByYear[k][static_cast<size_t>(per)];
      fs.num(tables::familyName("NETPERD", per, 0), r ? homeToSource(v, *r) : 0);
    }
    TRY(put(fs));
  }
  return 0;
}

Status Writer::ledger(const Plan& p) {
  // Full plans write actual, both budgets, provisional and quantity sets; others only actual and
  // budget 1. Only the actual set ('A') triggers the source-currency set.
  for (char d : p.full ? std::string("A12PQ") : std::string("A1")) TRY(ledgerOf(p, d));
  return 0;
}

Status Writer::company(const Plan& p) {
  TRY(open(p.info.org));
  Status st = setup(p);
  if (st == 0) st = ledger(p);
  // A failure during setup or ledger drops the open company database, so no half-written company
  // is committed.
  if (st != 0) {
    sink_.abandon();
    return st;
  }
  return close();
}

Status writeAll(RowSink& sink, const std::vector<Plan>& plans, int firstYear, int years,
                bool systemData, const StampOptions& stamp, std::string* why) {
  if (why) why->clear();
  Writer w(sink, stamp, why);
  std::vector<const Plan*> list;
  for (const Plan& p : plans) list.push_back(&p);
  // The system rows are tried first and rolled back, so that a run into
  // an installation that has them fails before any company file is
  // touched. Then each company's data, and the system rows with the
  // companies' rows in ASORGS last: a company is listed only once its data
  // is stored, and an interrupted run leaves company files without rows.
  Status st = w.system(list, firstYear, years, systemData, true);
  if (st != 0) {
    sink.abandon();
    return st;
  }
  // company already abandons its own database on failure, so TRY can return directly.
  for (const Plan& p : plans) TRY(w.company(p));
  st = w.system(list, firstYear, years, systemData, false);
  if (st != 0) sink.abandon();
  return st;
}

}  // namespace

// ---- entry points -----------------------------------------------------

Status writeSamples(RowSink& sink, const StampOptions& stamp, std::string* why) {
  std::vector<Plan> plans;
  uint64_t seed = 20230101;
  for (const CompanyInfo& c : sampleCompanies()) {
    Plan p;
    p.info = c;
    p.chart = sampleChart();
    for (const SegmentValue& v : departments()) p.depts.emplace_back(v.value, v.desc);
    for (const SegmentValue& v : regions()) p.regions.emplace_back(v.value, v.desc);
    // Consecutive seeds make each sample company's amounts differ, while every run reproduces the
    // same values.
    p.seed = seed++;
    plans.push_back(std::move(p));
  }
  // These years match the Plan defaults that the sample plans keep.
  return writeAll(sink, plans, 2023, 4, true, stamp, why);
}

Status writeLargeLedger(RowSink& sink, const LedgerSize& size, const StampOptions& stamp,
                        std::string* why) {
  // Bounds keep every year within four digits and the org number within the four digits of LG%04d.
  if (size.companies < 1 || size.companies > 9999 || size.years < 1 || size.years > 50 ||
      size.accounts < 8 || size.firstYear < 1900 || size.firstYear + size.years > 9999) {
    if (why) *why = "ledger size out of range";
    return HOST_BAD_ARGUMENT;
  }
  const char* homes[] = {"USD", "CAD", "EUR"};
  std::vector<Plan> plans(static_cast<size_t>(size.companies));
  for (int k = 0; k < size.companies; ++k) {
    Plan& p = plans[static_cast<size_t>(k)];
    char org[16], name[48];
    std::snprintf(org, sizeof org, "LG%04d", k + 1);
    std::snprintf(name, sizeof name, "Ledger Company %04d", k + 1);
    p.info.org = org;
    p.info.name = name;
    // Home currencies rotate by company number: the fifth company (k = 4) gets CAD.
    p.info.homecur = homes[k % 3];
    p.info.contact = "Ledger Generator";
    p.chart = largeChart(size.accounts);
    p.firstYear = size.firstYear;
    p.years = size.years;
    p.seed = 0x5EED0000ULL + static_cast<uint64_t>(k);
    p.full = false;
    // Only the department and region values the chart actually uses are written, sorted because
    // they come from std::set.
    std::set<std::string> d, r;
    for (const Account& a : p.chart) {
      if (!a.seg[1].empty()) d.insert(a.seg[1]);
      if (!a.seg[2].empty()) r.insert(a.seg[2]);
    }
    for (const std::string& v : d) p.depts.emplace_back(v, "Department " + v);
    for (const std::string& v : r) p.regions.emplace_back(v, "Region " + v);
  }
  return writeAll(sink, plans, size.firstYear, size.years, size.systemData, stamp, why);
}

Status generateSamples(SessionId s, std::string* why) {
  TableSink sink(s);
  // Default StampOptions supply the stamp and system organisation for every row.
  return writeSamples(sink, StampOptions{}, why);
}

}  // namespace host::samples
