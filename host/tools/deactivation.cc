// What a deactivation would drop that activation did not write
// (commands.h, userMadeRecords): the product's records a user made, found
// through the product's views by ID, each kind against the keys of the
// records its view writes when its tables are made.
#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "commands.h"
#include "host/crypto.h"
#include "host/host_session.h"
#include "host/status.h"

namespace klvadmin {
namespace {

// One kind of record: the view and its key field, what the records are
// called, and the keys of the records the view writes when activation
// makes its tables (the predefined ones), which are not counted. A
// generated run is counted once, however many sections its page header
// view holds.
struct Kind {
  const char* view;
  const char* key;
  const char* one;   // "report set"
  const char* many;  // "report sets"
  std::vector<const char*> predefined;
};

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kKinds = {
      {"QX0020", "GROUPID", "report set", "report sets", {}},
      {"QX0190",
       "REPTDEFID",
       "report specification",
       "report specifications",
       {"BSCYPY", "BSYTDPT", "ISCYPY", "ISCYB1V", "ISPQY", "ISP12", "ISP12G", "ISTTP", "ISTTPG",
        "ISQ4", "ISRAF12", "ISSSS2", "ISSSS3", "ISSSC", "SCF"}},
      {"QX0110", "ROWSETID", "row set", "row sets", {"BS", "IS", "SCF"}},
      {"QX0120",
       "COLSETID",
       "column set",
       "column sets",
       {"CYPYV", "CYTDPYV", "CYB1V", "CYB2V", "CYB3V", "CYB4V", "CYB5V", "CYB1VB2V", "PQY", "P12",
        "P12G", "TTP", "Q4", "RAF12", "SSS2", "SSS3", "SSC", "YTDPT", "NYTD"}},
      {"QX0130", "DATASETID", "data definition", "data definitions", {"CSG"}},
      {"QX0010", "GROUPID", "company group", "company groups", {}},
      {"QX0035", "RECPID", "recipient", "recipients", {}},
      {"QX0040", "GROUPID", "recipient group", "recipient groups", {}},
      {"QX0030", "MSGID", "e-mail message", "e-mail messages", {"DEFAULT"}},
      {"QX0401", "SEQNO", "generated run", "generated runs", {}},
  };
  return kKinds;
}

// Whether the open of a view answered that it has nothing to count: its
// tables do not exist in the company, or it is not registered (then the
// deactivation cannot reach its tables either). Its messages are dropped.
bool Absent(host::HostSession& hs, host::Status st) {
  if (st != host::DB_TABLE_MISSING && st != host::HOST_VIEW_UNKNOWN) return false;
  hs.clearErrors();
  return true;
}

// Why a view could not be read, with the session's messages.
std::string Unreadable(host::HostSession& hs, const std::string& what) {
  std::string why = "cannot count the " + what;
  for (const std::string& e : hs.errors()) why += ": " + e;
  hs.clearErrors();
  return why;
}

// The keys of the records of `kind` that activation did not write (each
// once); a view whose tables do not exist has none.
host::Status CountKind(host::HostSession& hs, const Kind& kind, int64_t* count, std::string* why) {
  *count = 0;
  std::unique_ptr<host::HostView> v;
  host::Status st = hs.openView(kind.view, hs.companyLink(), &v);
  if (Absent(hs, st)) return 0;
  if (!host::isError(st)) st = v->browse("", true);
  std::set<std::string> keys;
  while (!host::isError(st) && !host::isError(st = v->fetch()) && st != host::VIEW_END &&
         st != host::DB_END_OF_TABLE) {
    std::string key;
    st = v->get(kind.key, &key);
    if (host::isError(st)) break;
    while (!key.empty() && key.back() == ' ') key.pop_back();
    if (std::find(kind.predefined.begin(), kind.predefined.end(), key) == kind.predefined.end())
      keys.insert(key);
  }
  if (st == host::VIEW_END || st == host::DB_END_OF_TABLE) st = 0;
  if (host::isError(st)) {
    *why = Unreadable(hs, std::string(kind.many) + " (view " + kind.view + ")");
    return st;
  }
  hs.clearErrors();
  *count = static_cast<int64_t>(keys.size());
  return 0;
}

// Whether the options record (QX0001) holds anything but the values a new
// record starts with, which is what activation writes: the SMTP server,
// its password, the sender, the measuring unit.
host::Status OptionsSet(host::HostSession& hs, bool* set, std::string* why) {
  *set = false;
  std::unique_ptr<host::HostView> v;
  host::Status st = hs.openView("QX0001", hs.companyLink(), &v);
  if (Absent(hs, st)) return 0;
  std::vector<std::string> fresh;
  bool found = false;
  if (!host::isError(st)) st = v->init();
  for (const std::string& f : v ? v->fieldNames() : std::vector<std::string>{}) {
    if (host::isError(st)) break;
    fresh.emplace_back();
    st = v->get(f, &fresh.back());
  }
  if (!host::isError(st)) st = v->exists(&found);
  if (!host::isError(st) && found) st = v->read();
  for (size_t i = 0; found && !host::isError(st) && i < fresh.size() && !*set; ++i) {
    std::string stored;
    st = v->get(v->fieldNames()[i], &stored);
    *set = stored != fresh[i];
    host::secretWipe(&stored);
  }
  for (std::string& f : fresh) host::secretWipe(&f);
  if (host::isError(st)) {
    *set = false;
    *why = Unreadable(hs, "options (view QX0001)");
    return st;
  }
  hs.clearErrors();
  return 0;
}

}  // namespace

host::Status userMadeRecords(host::HostSession& hs, std::vector<std::string>* found,
                             std::string* why) {
  found->clear();
  for (const Kind& kind : Kinds()) {
    int64_t count = 0;
    const host::Status st = CountKind(hs, kind, &count, why);
    if (st != 0) return st;
    if (count > 0)
      found->push_back(std::to_string(count) + " " + (count == 1 ? kind.one : kind.many));
  }
  bool options = false;
  const host::Status st = OptionsSet(hs, &options, why);
  if (st != 0) return st;
  if (options) found->push_back("the options set in QX0001");
  return 0;
}

}  // namespace klvadmin
