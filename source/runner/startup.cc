// Sign-on, the views the runner holds open, checked reads and the failure
// report every step uses.
#include <cstdio>
#include <string>

#include "host/crypto.h"
#include "host/message.h"
#include "host/security.h"
#include "host/stored_record.h"
#include "runner.h"

namespace runner {
namespace {

// The views the runner reads, with the link each lives on.
struct ViewRow {
  const char* id;
  bool system;
};
constexpr ViewRow kViews[] = {
    {"AS0003", true},   // the signed-on user
    {"QX0001", false},  // options: sender and SMTP settings
    {"QX0900", false},  // the generation request: generates and deletes runs
    {"QX0190", false},  // the report specification of the current report
    {"QX0020", false},  // the report set (header of QX0021)
    {"QX0021", false},  // the lines of the report set
    {"QX0035", false},  // an e-mail recipient
    {"QX0040", false},  // a recipient group (header of QX0041)
    {"QX0041", false},  // the members of a recipient group
    {"QX0030", false},  // an e-mail message
    {"CS0001", false},  // the company profile
    {"GL0005", false},  // the G/L options
};

}  // namespace

host::HostView* Views::operator[](const std::string& id) const {
  auto it = open.find(id);
  return it == open.end() ? nullptr : it->second.get();
}

std::string collectedErrors(RunState& run, const std::string& fallback) {
  std::string text;
  for (const std::string& e : run.session.errors()) {
    if (e.empty()) continue;
    text += (text.empty() ? "" : " ") + e;
  }
  run.session.clearErrors();
  return text.empty() ? fallback : text;
}

void showLine(RunState& run, const std::string& text) { host::msgBox(run.session.id(), 2, text); }

void showSessionErrors(RunState& run, const std::string& fallback) {
  const std::vector<std::string> errors = run.session.errors();
  run.session.clearErrors();
  bool shown = false;
  for (const std::string& e : errors) {
    if (e.empty()) continue;
    showLine(run, e);
    shown = true;
  }
  if (!shown) showLine(run, fallback);
  // The lines just shown went onto the collection as the message log; the
  // next failure starts from an empty one.
  run.session.clearErrors();
}

Failure signOn(RunState& run, const std::string& user, std::string* password,
               const std::string& company) {
  struct Wipe {
    std::string* p;
    ~Wipe() { host::secretWipe(p); }
  } wipe{password};
  // A database another program held past the busy timeout ends the run
  // as a lock met during a report does.
  auto failed = [&](host::Status st) {
    return Fail(st == host::DB_LOCKED ? kExitReport : kExitFailure, collectedErrors(run));
  };
  if (const host::Status st = run.session.initialise("", "QX", "QX9999", "67A"); st != 0)
    return failed(st);
  // The user and password are checked before the company (the session's
  // sign-on), so that one who cannot sign on learns nothing of the
  // companies; a company that does not exist is a refused sign-on too.
  const host::Status st = run.session.signOn(user, *password, company, 0);
  if (st == host::HOST_SIGNON_REFUSED) return Fail(kExitSignOn, collectedErrors(run));
  if (st != 0) return failed(st);
  if (run.session.companyLink() == 0) return Fail(kExitFailure, "Unable to get Company DB Link");
  if (run.session.systemLink() == 0) return Fail(kExitFailure, "Unable to get System DB Link");
  return Failure{};
}

Failure checkRights(RunState& run) {
  const host::SessionId s = run.session.id();
  const host::SecurityLink link = run.session.companyLink();
  bool on = false;
  if (host::isError(host::secLinkState(s, link, &on)) || !on || host::secAllRights(s, link))
    return Failure{};
  auto holds = [&](const char* resource) { return host::secHoldsResource(s, link, resource); };
  const std::string who = "User " + run.session.userId() + " lacks the right ";
  const std::string where = " in company " + run.session.companyId() + ", which runklv needs ";
  // Generating a report is the generation view's process: all its rights.
  if (!holds("QXREPORTER"))
    return Fail(kExitFailure, who + "QXREPORTER" + where + "to generate the reports");
  // Reading the set, its e-mail and the options: the setup views.
  if (!holds("QXCOMMINQ") && !holds("QXSETUP"))
    return Fail(kExitFailure,
                who + "QXCOMMINQ (or QXSETUP)" + where + "to read the report set and the options");
  // Reading each report's specification: the design views.
  if (!holds("QXCOMMINQ") && !holds("QXDESIGNER"))
    return Fail(kExitFailure,
                who + "QXCOMMINQ (or QXDESIGNER)" + where + "to read the report specifications");
  return Failure{};
}

Failure getField(RunState& run, const std::string& view, const std::string& field,
                 std::string* value) {
  host::HostView* v = run.views[view];
  if (v == nullptr) return Fail(kExitFailure, "View " + view + " is not open");
  if (host::isError(v->get(field, value))) {
    std::string why = collectedErrors(run);
    return Fail(kExitFailure, "View " + view + ": field " + field + " cannot be read" +
                                  (why.empty() ? "" : ": " + why));
  }
  return Failure{};
}

Failure getNumber(RunState& run, const std::string& view, const std::string& field, int* value) {
  std::string text;
  Failure f = getField(run, view, field, &text);
  if (f.failed()) return f;
  try {
    size_t used = 0;
    *value = std::stoi(text, &used);
    if (used != text.size()) throw std::invalid_argument(text);
  } catch (const std::exception&) {
    return Fail(kExitFailure, "View " + view + ": field " + field + " holds no number (\"" +
                                  host::shownValue(text) + "\")");
  }
  return Failure{};
}

Failure readRecord(RunState& run, const std::string& view, const std::string& field,
                   const std::string& value, const std::string& missing) {
  host::HostView* v = run.views[view];
  if (v == nullptr) return Fail(kExitFailure, "View " + view + " is not open");
  const std::string key = field + " " + value;
  if (host::isError(v->put(field, value))) {
    std::string why = collectedErrors(run);
    // A key the field refuses (too long, say) names no record either.
    if (!missing.empty()) return Fail(kExitFailure, missing + (why.empty() ? "" : ": " + why));
    return Fail(kExitFailure,
                "View " + view + ": " + key + " cannot be read" + (why.empty() ? "" : ": " + why));
  }
  const host::Status st = v->read();
  if (host::isError(st)) {
    std::string why = collectedErrors(run);
    if (st == host::DB_NOT_FOUND || why.empty())
      return Fail(kExitFailure,
                  missing.empty() ? "View " + view + ": there is no record " + key : missing);
    return Fail(kExitFailure, "View " + view + ": " + key + " cannot be read: " + why);
  }
  return Failure{};
}

Failure verifyRecord(RunState& run, const std::string& view) {
  host::HostView* v = run.views[view];
  if (v == nullptr) return Fail(kExitFailure, "View " + view + " is not open");
  const host::StoredFault f =
      host::verifyStoredRecord(run.session.id(), run.session.companyLink(), v->rvh(), v->handle(),
                               run.session.companyId(), view);
  run.session.clearErrors();
  return f.refused ? Fail(kExitFailure, f.line) : Failure{};
}

namespace {

// The company's one record of each: the initialisation gives its key,
// but for the company profile, whose key is the company's ID.
Failure ReadCompanyRecords(RunState& run) {
  for (const char* id : {"QX0001", "CS0001", "GL0005"}) {
    host::HostView* v = run.views[id];
    const bool profile = std::string(id) == "CS0001";
    host::Status st = v->init();
    if (!host::isError(st) && profile) st = v->put("ORGID", run.session.companyId());
    if (!host::isError(st)) st = v->read();
    // The options are written by the activation: gone, they are named with
    // that remedy, in the line klvadmin check names them with.
    if (st == host::DB_NOT_FOUND && std::string(id) == "QX0001") {
      run.session.clearErrors();
      return Fail(kExitFailure,
                  host::missingActivationRecordLine(run.session.companyId(), id,
                                                    host::recordKeyText(v->rvh(), v->handle())));
    }
    if (host::isError(st)) {
      std::string why = collectedErrors(run);
      return Fail(kExitFailure, "View " + std::string(id) + ": the record of company " +
                                    run.session.companyId() + " cannot be read" +
                                    (why.empty() ? "" : ": " + why));
    }
  }
  return Failure{};
}

}  // namespace

Failure openViews(RunState& run) {
  for (const ViewRow& row : kViews) {
    std::unique_ptr<host::HostView> v;
    const host::LinkId link = row.system ? run.session.systemLink() : run.session.companyLink();
    const host::Status st = run.session.openView(row.id, link, &v);
    if (host::isError(st)) {
      std::string why = collectedErrors(run);
      // A company the product was never activated in has none of its
      // tables: the user's step is the activation.
      if (st == host::DB_TABLE_MISSING && !row.system)
        return Fail(kExitFailure, "KLV is not activated in company " + run.session.companyId() +
                                      ": klvadmin activate " + run.session.companyId() +
                                      " makes its tables");
      // Tables in the layout of an earlier release: activating the company
      // again upgrades them.
      if (st == host::VIEW_TABLE_SMALLER && !row.system)
        return Fail(kExitFailure, "KLV's tables in company " + run.session.companyId() +
                                      " are of an earlier release: klvadmin activate " +
                                      run.session.companyId() + " upgrades them");
      return Fail(kExitFailure, "View " + std::string(row.id) + " cannot be opened" +
                                    (why.empty() ? "" : ": " + why));
    }
    run.views.open[row.id] = std::move(v);
  }
  if (Failure f = ReadCompanyRecords(run); f.failed()) return f;
  Failure f = readRecord(run, "AS0003", "USERID", run.session.userId());
  if (f.failed()) return f;
  const std::pair<const char*, const char*> kPairs[] = {
      {"QX0020", "QX0021"}, {"QX0021", "QX0020"}, {"QX0040", "QX0041"}, {"QX0041", "QX0040"}};
  for (const auto& [a, b] : kPairs) {
    if (host::isError(run.views[a]->compose({run.views[b]}))) {
      std::string why = collectedErrors(run);
      return Fail(kExitFailure, "View " + std::string(a) + " cannot be composed with " + b +
                                    (why.empty() ? "" : ": " + why));
    }
  }
  return Failure{};
}

std::string sessionDateText(int32_t date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", static_cast<int>(date / 10000),
                static_cast<int>(date / 100 % 100), static_cast<int>(date % 100));
  return text;
}

void closeViews(RunState& run) {
  for (const ViewRow& row : kViews) run.views.open.erase(row.id);
  run.views.open.clear();
}

}  // namespace runner
