// klvadmin check: master records against their views' rules
// (check_masters.h).
//
// Map: the session's error texts; the company's master views; currencies
// and exchange rates of the system.
#include "check_masters.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host/currency.h"
#include "host/link.h"
#include "host/master_rules.h"

namespace klvadmin {
namespace {

// --- the session's error texts ------------------------------------------------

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

std::unique_ptr<host::HostView> Browsed(host::HostSession& hs, const char* viewId,
                                        host::LinkId link, const std::string& org,
                                        uint64_t* found) {
  std::unique_ptr<host::HostView> v;
  host::Status st = hs.openView(viewId, link, &v);
  if (!host::isError(st)) st = v->browse("");
  if (!host::isError(st)) return v;
  std::printf("Error: Company %s, view %s cannot be read: %s (status %d)\n", org.c_str(), viewId,
              TakeErrors(hs).c_str(), st);
  ++*found;
  return nullptr;
}

// --- records that cannot be read ------------------------------------------------
// A record whose stored value does not fit its field cannot be read: the
// view that reads it posts its one line ("Company SAMINC, view GL0022,
// record 000002: SEGLENGTH 2147483647 is refused (the value does not fit
// its field in table GLSEG)"), and a browse goes on past it.

// The line the session's error texts hold for the record behind link
// `link`'s last error when that record cannot be read, or "".
std::string UnreadableLine(host::HostSession& hs, host::LinkId link) {
  host::StoredValueFault f;
  if (host::lnkStoredValueFault(link, &f) != 0) return {};
  for (const std::string& m : hs.errors())
    if (host::storedValueFaultNames(f, m)) return m;
  return {};
}

// Fetches the next record of `v` (browsed on `link`): true when it holds
// one. A record that cannot be read is printed in its line and counted in
// *found, and the walk goes on past it; the end, another failure or the
// same record met again answers false. The session's messages are cleared.
bool Fetched(host::HostSession& hs, host::HostView* v, host::LinkId link, uint64_t* found) {
  std::string last;
  for (;;) {
    hs.clearErrors();
    if (v->fetch() == 0) return true;
    const std::string line = UnreadableLine(hs, link);
    hs.clearErrors();
    if (line.empty() || line == last) return false;
    std::printf("%s\n", line.c_str());
    ++*found;
    last = line;
  }
}

// True when the verification that answered `st` failed on a record it
// looked up and could not read: that record counts where its own view is
// walked, not as a fault of the record verified.
bool MetUnreadable(host::HostSession& hs, host::LinkId link, host::Status st) {
  host::StoredValueFault f;
  host::DbErrorBlock last{};
  last.size = sizeof last;
  return host::lnkStoredValueFault(link, &f) == 0 &&
         (!UnreadableLine(hs, link).empty() ||
          (host::lnkLastError(link, &last) == 0 && last.status == st));
}

// --- the company's master views ------------------------------------------------

// A master view of the company: its key fields and the fields its rules
// check, with whether the value is a text (shown in quotes).
struct MasterView {
  const char* viewId;
  std::vector<const char*> key;
  std::vector<std::pair<const char*, bool>> checked;
};

const std::vector<MasterView>& MasterViews() {
  static const std::vector<MasterView> views = {
      {"CS0001", {"ORGID"}, {{"HOMECUR", true}}},
      {"GL0055", {"ACCTGRPCOD"}, {{"GRPCOD", false}}},
      {"GL0022", {"IDSEG"}, {}},
      {"GL0021", {"IDSEG", "SEGVAL"}, {{"SEGVAL", true}}},
  };
  return views;
}

// The line of a record `v` holds that its view refuses, or "".
std::string RefusedLine(host::HostSession& hs, host::HostView* v, const MasterView& m,
                        const std::string& org) {
  hs.clearErrors();
  const host::Status verified = v->verify();
  if (!host::isError(verified)) return "";
  if (MetUnreadable(hs, hs.companyLink(), verified)) {
    hs.clearErrors();
    return "";
  }
  std::string words = TakeErrors(hs);
  std::string key;
  for (const char* f : m.key) {
    std::string value;
    v->get(f, &value);
    key += (key.empty() ? "" : " ") + Trimmed(value);
  }
  std::string what = "the record is refused";
  for (const auto& [field, text] : m.checked) {
    std::string value;
    v->get(field, &value);
    value = Trimmed(value);
    if (!host::isError(v->put(field, value, true))) continue;
    what = std::string(field) + " " + (text ? "\"" + value + "\"" : value) + " is refused";
    break;
  }
  words = TakeErrors(hs, words);
  return "Company " + org + ", view " + m.viewId + ", record " + key + ": " + what + " (" + words +
         ")";
}

uint64_t CompanyMasters(host::HostSession& hs, const std::string& org) {
  uint64_t found = 0;
  for (const MasterView& m : MasterViews()) {
    std::unique_ptr<host::HostView> v = Browsed(hs, m.viewId, hs.companyLink(), org, &found);
    if (v == nullptr) continue;
    while (Fetched(hs, v.get(), hs.companyLink(), &found)) {
      const std::string line = RefusedLine(hs, v.get(), m, org);
      if (line.empty()) continue;
      std::printf("%s\n", line.c_str());
      ++found;
    }
  }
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

uint64_t SystemMasters(host::HostSession& hs, const std::string& org) {
  uint64_t found = 0;
  std::string id, dec;
  if (auto v = Browsed(hs, "CS0003", hs.systemLink(), org, &found)) {
    while (Fetched(hs, v.get(), hs.systemLink(), &found)) {
      v->get("CURID", &id);
      v->get("DECIMALS", &dec);
      int64_t decimals = 0;
      if (!Whole(dec, &decimals)) continue;  // the view answers no number
      const std::string fault = host::currencyDecimalsFault(decimals);
      if (fault.empty()) continue;
      std::printf("Company %s, table CSCCD, record %s: %s\n", org.c_str(), Trimmed(id).c_str(),
                  fault.c_str());
      ++found;
    }
  }
  if (auto v = Browsed(hs, "CS0006", hs.systemLink(), org, &found)) {
    while (Fetched(hs, v.get(), hs.systemLink(), &found)) {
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
        continue;  // a value the view answers as no number
      r.date = static_cast<int32_t>(yyyymmdd);
      r.oper = static_cast<int16_t>(op);
      const std::string fault = host::rateRecordFault(r);
      if (fault.empty()) continue;
      std::printf("Company %s: %s\n", org.c_str(), fault.c_str());
      ++found;
    }
  }
  hs.clearErrors();
  return found;
}

}  // namespace

uint64_t MasterRecordFaults(host::HostSession& hs, const std::string& org) {
  return CompanyMasters(hs, org) + SystemMasters(hs, org);
}

}  // namespace klvadmin
