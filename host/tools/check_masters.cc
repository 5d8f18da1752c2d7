// klvadmin check: master records against their views' rules
// (check_masters.h).
//
// Map: the session's error texts and the lines of records; the company's
// master views and its fiscal calendar; currencies and exchange rates of
// the system.
#include "check_masters.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "check_members.h"
#include "host/currency.h"
#include "host/fiscal_check.h"
#include "host/link.h"
#include "host/master_rules.h"
#include "host/stored_record.h"

namespace klvadmin {
namespace {

// --- the session's error texts and the lines of records --------------------------

// The session's error texts joined by blanks, each once, as a run's line
// quotes them; the stack is cleared.
std::string TakeErrors(host::HostSession& hs, std::string words = {}) {
  for (const std::string& m : hs.errors()) {
    if (m.empty() || words.find(m) != std::string::npos) continue;
    words += (words.empty() ? "" : " ") + m;
  }
  hs.clearErrors();
  return words;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Capitalised(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

// Prints `line` as one finding and counts it.
void Found(const std::string& line, uint64_t* found) {
  std::printf("%s\n", line.c_str());
  ++*found;
}

// Who owns the records of a line: "Company SAMINC" for a company's, none
// for the system's (currencies and rates belong to no company).
std::string Owned(const std::string& owner, const std::string& what) {
  return owner.empty() ? Capitalised(what) : owner + ", " + what;
}

// The line of a walk of view `viewId` on `link` that stopped at status
// `st`: the record, field and value when a stored value does not fit its
// field (the words a run stops with, host/link.h), else that the view
// cannot be read.
std::string Unreadable(host::HostSession& hs, host::LinkId link, const std::string& owner,
                       const char* viewId, host::Status st) {
  host::StoredValueFault f;
  if (host::lnkStoredValueFault(link, &f) == 0) {
    hs.clearErrors();
    return Owned(owner, host::storedValueFaultLine(f, viewId));
  }
  return "Error: " + Owned(owner, std::string("view ") + viewId) +
         " cannot be read: " + TakeErrors(hs) + " (status " + std::to_string(st) + ")";
}

std::unique_ptr<host::HostView> Browsed(host::HostSession& hs, const char* viewId,
                                        host::LinkId link, const std::string& owner,
                                        const std::string& filter, uint64_t* found) {
  std::unique_ptr<host::HostView> v;
  host::Status st = hs.openView(viewId, link, &v);
  if (!host::isError(st)) st = v->browse(filter);
  if (!host::isError(st)) return v;
  Found(Unreadable(hs, link, owner, viewId, st), found);
  return nullptr;
}

// True when the verification that answered `st` failed on a record it
// looked up on `link` and could not read: that record counts where its own
// view is walked, not as a fault of the record verified.
bool MetUnreadable(host::HostSession& hs, host::LinkId link, host::Status st) {
  host::StoredValueFault f;
  if (host::lnkStoredValueFault(link, &f) != 0) return false;
  for (const std::string& m : hs.errors())
    if (host::storedValueFaultNames(f, m)) return true;
  host::DbErrorBlock last{};
  last.size = sizeof last;
  return host::lnkLastError(link, &last) == 0 && last.status == st;
}

// The lines of the records that cannot be read named so far: a record
// met by more than one walk (every record's, then the narrowed one's) is
// named once.
using Named = std::set<std::string>;

// Prints the line of a record that cannot be read and counts it, unless
// it was named before.
void FoundOnce(const std::string& line, Named& named, uint64_t* found) {
  if (named.insert(line).second) Found(line, found);
}

// Walks `v` to its end, `each` with every record. A record that cannot be
// read is named once (`unreadable` gives its line) and the walk goes on
// past it, as a browse does; any other failure, or the same line met
// again, is named and ends the walk.
template <typename Each, typename Line>
void Walk(host::HostSession& hs, host::HostView* v, uint64_t* found, Named& named, Each each,
          Line unreadable) {
  std::string last;
  for (;;) {
    hs.clearErrors();
    const host::Status st = v->fetch();
    if (st == host::VIEW_END) return;
    if (st == 0) {
      each();
      continue;
    }
    const std::string line = unreadable(st);
    if (line == last) return;
    last = line;
    if (line.rfind("Error: ", 0) == 0) {  // no record of its own: the view cannot be read
      Found(line, found);
      return;
    }
    FoundOnce(line, named, found);
  }
}

// Walk with the line of Unreadable.
template <typename Each>
void Walk(host::HostSession& hs, host::HostView* v, host::LinkId link, const std::string& owner,
          uint64_t* found, Named& named, Each each) {
  Walk(hs, v, found, named, each,
       [&](host::Status st) { return Unreadable(hs, link, owner, v->viewId().c_str(), st); });
}

// --- the company's master views and its fiscal calendar ---------------------------

// The line of a record `v` holds that its view refuses, or "".
std::string RefusedLine(host::HostSession& hs, host::HostView* v, const host::MasterRecordView& m,
                        const std::string& org, host::LinkId link) {
  hs.clearErrors();
  const host::Status verified = v->verify();
  if (!host::isError(verified)) return "";
  if (MetUnreadable(hs, link, verified)) {
    hs.clearErrors();
    return "";
  }
  std::string words = TakeErrors(hs);
  std::string key;
  for (const std::string& f : m.key) {
    std::string value;
    v->get(f, &value);
    key += (key.empty() ? "" : " ") + host::keyText(value);
  }
  std::string field, shown;
  for (const auto& [name, text] : m.checked) {
    std::string value;
    v->get(name, &value);
    value = Trimmed(value);
    if (!host::isError(v->put(name, value, true))) continue;
    field = name;
    shown = text ? host::quotedText(value) : value;
    break;
  }
  words = TakeErrors(hs, words);
  return host::storedRecordLine(org, m.viewId, key, field, shown, words, verified);
}

// Reads every record of master view `m` once, naming each that cannot be
// read: a view narrowed to the records its rules can refuse still has all
// its records read by a run. False when the view does not open or browse
// (named).
bool ReadEvery(host::HostSession& hs, host::LinkId link, const host::MasterRecordView& m,
               const std::string& owner, Named& named, uint64_t* found) {
  std::unique_ptr<host::HostView> v = Browsed(hs, m.viewId, link, owner, "", found);
  if (v == nullptr) return false;
  Walk(hs, v.get(), link, owner, found, named, [] {});
  return true;
}

// The master records of company `org` on its link `link`, as
// MasterRecordFaults says.
uint64_t CompanyMasters(host::HostSession& hs, const std::string& org, host::LinkId link) {
  uint64_t found = 0;
  Named named;
  const std::string owner = "Company " + org;
  for (const host::MasterRecordView& m : host::masterRecordViews()) {
    std::string filter;
    bool walk = true;
    if (m.narrowing != nullptr) {
      if (!ReadEvery(hs, link, m, owner, named, &found)) continue;
      const host::Status st = m.narrowing(link, &filter, &walk);
      if (st != 0) {
        const std::string line = Unreadable(hs, link, owner, m.viewId, st);
        if (line.rfind("Error: ", 0) == 0) {
          Found(line, &found);
          continue;
        }
        // A record the narrowing met and could not read (named above):
        // every record is verified instead.
        FoundOnce(line, named, &found);
        filter.clear();
        walk = true;
      }
    }
    if (!walk) continue;
    std::unique_ptr<host::HostView> v = Browsed(hs, m.viewId, link, owner, filter, &found);
    if (v == nullptr) continue;
    Walk(hs, v.get(), link, owner, &found, named, [&] {
      const std::string line = RefusedLine(hs, v.get(), m, org, link);
      if (!line.empty()) Found(line, &found);
    });
  }
  // Each year of the calendar that is no fiscal year, as a run that reads
  // it names it, and each that cannot be read; the walk goes on past it.
  const host::Status st = host::fiscalCalendarFaults(
      link,
      [&](const std::string& fault) { Found(host::companyCalendarFault(org, fault), &found); },
      [&] {
        FoundOnce(Unreadable(hs, link, owner, "CS0002", host::DB_BAD_RECORD), named, &found);
      });
  if (st != 0) Found(Unreadable(hs, link, owner, "CS0002", st), &found);
  hs.clearErrors();
  return found;
}

// --- currencies and exchange rates of the system ---------------------------------

// `text` as a whole number; false when it is none.
bool Whole(const std::string& text, int64_t* out) {
  const std::string t = Trimmed(text);
  if (t.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long long value = std::strtoll(t.c_str(), &end, 10);
  if (errno != 0 || end == nullptr || *end != '\0') return false;
  *out = value;
  return true;
}

// `text` ("-0.6580177") as an unscaled value with 7 decimals; false when
// it is no such number.
bool Scaled7(const std::string& text, int64_t* out) {
  size_t i = 0;
  const bool negative = !text.empty() && text[0] == '-';
  if (negative) ++i;
  int64_t value = 0;
  int decimals = -1;
  for (; i < text.size(); ++i) {
    if (text[i] == '.' && decimals < 0) {
      decimals = 0;
      continue;
    }
    if (text[i] < '0' || text[i] > '9' || value > INT64_MAX / 10) return false;
    value = value * 10 + (text[i] - '0');
    if (decimals >= 0) ++decimals;
  }
  for (int d = decimals < 0 ? 0 : decimals; d < 7; ++d) value *= 10;
  if (decimals > 7) return false;
  *out = negative ? -value : value;
  return true;
}

// The line of a rate record that cannot be read, in a lookup's words when
// its key (HOMECUR RATETYPE SOURCECUR RATEDATE, host/link.h) reads as one.
std::string UnreadableRate(host::HostSession& hs, host::Status st) {
  host::StoredValueFault f;
  if (host::lnkStoredValueFault(hs.systemLink(), &f) != 0 || f.key.empty())
    return Unreadable(hs, hs.systemLink(), "", "CS0006", st);
  std::vector<std::string> part(1);
  for (const char c : f.key) {
    if (c == ' ') part.emplace_back();
    else part.back().push_back(c);
  }
  int64_t date = 0;
  if (part.size() != 4 || !Whole(part[3], &date))
    return Unreadable(hs, hs.systemLink(), "", "CS0006", st);
  hs.clearErrors();
  host::RateRecord r;
  r.home = part[0];
  r.rateType = part[1];
  r.source = part[2];
  r.date = static_cast<int32_t>(date);
  return Capitalised(host::rateUnreadableFault(r));
}

uint64_t SystemMasters(host::HostSession& hs) {
  uint64_t found = 0;
  const host::LinkId system = hs.systemLink();
  Named named;
  if (auto v = Browsed(hs, "CS0003", system, "", "", &found)) {
    Walk(hs, v.get(), system, "", &found, named, [&] {
      std::string id, dec;
      v->get("CURID", &id);
      v->get("DECIMALS", &dec);
      int64_t decimals = 0;
      if (!Whole(dec, &decimals)) return;  // the view answers no number
      const std::string line = host::currencyRecordFault(id, decimals);
      if (!line.empty()) Found(line, &found);
    });
  }
  if (auto v = Browsed(hs, "CS0006", system, "", "", &found)) {
    const auto each = [&] {
      host::RateRecord r;
      std::string date, oper, rate, spread;
      v->get("HOMECUR", &r.home);
      v->get("RATETYPE", &r.rateType);
      v->get("SOURCECUR", &r.source);
      v->get("RATEDATE", &date);
      v->get("RATEOPER", &oper);
      v->get("RATE", &rate);
      v->get("SPREAD", &spread);
      r.home = Trimmed(r.home);
      r.rateType = Trimmed(r.rateType);
      r.source = Trimmed(r.source);
      int64_t yyyymmdd = 0, op = 0;
      if (!Whole(date, &yyyymmdd) || !Whole(oper, &op) || !Scaled7(Trimmed(rate), &r.rate) ||
          !Scaled7(Trimmed(spread), &r.spread))
        return;  // a value the view answers as no number
      r.date = static_cast<int32_t>(yyyymmdd);
      r.oper = static_cast<int16_t>(op);
      const std::string fault = host::rateRecordFault(r);
      if (!fault.empty()) Found(Capitalised(fault), &found);
    };
    Walk(hs, v.get(), &found, named, each, [&](host::Status st) { return UnreadableRate(hs, st); });
  }
  hs.clearErrors();
  return found;
}

}  // namespace

uint64_t MasterRecordFaults(host::HostSession& hs, const std::string& org) {
  uint64_t found = CompanyMasters(hs, org, hs.companyLink());
  // The companies its records consolidate: a run that reads one stops at
  // its master records as at the company's own.
  for (const std::string& other : ConsolidatedCompanies(hs, org)) {
    host::LinkId link = 0;
    if (host::isError(hs.openCompanyLink(other, &link))) {
      std::string why;
      for (const std::string& m : hs.errors()) why += (why.empty() ? "" : " ") + m;
      hs.clearErrors();
      std::printf("Company %s, which %s consolidates, is not checked: %s\n", other.c_str(),
                  org.c_str(), why.c_str());
      continue;
    }
    found += CompanyMasters(hs, other, link);
  }
  return found + SystemMasters(hs);
}

}  // namespace klvadmin
