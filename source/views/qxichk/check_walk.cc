// The integrity check's walk (check_walk.h).
#include "check_walk.h"

#include <cstdio>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "design/stored_fault.h"
#include "host/link.h"
#include "host/longop.h"
#include "host/message.h"
#include "host/meter.h"
#include "host/stored_record.h"
#include "template/messages.h"

namespace qxichk {

const char* const kSubviewIds[kSubviewCount] = {
    "QX0001", "QX0010", "QX0011", "QX0020", "QX0021", "QX0030", "QX0035", "QX0040",
    "QX0041", "QX0110", "QX0111", "QX0120", "QX0121", "QX0130", "QX0190", "QX0400",
    "QX0401", "QX0411", "QX0412", "QX0413", "QX0414", "QX0415", "QX0405",
};

const CheckStep kCheckSteps[kStepCount] = {
    {"Options\n", Shape::kSingle, 0, -1, 5},
    {"Company Groups\n", Shape::kHeaderDetail, 1, 2, 9},
    {"Report Groups\n", Shape::kHeaderDetail, 3, 4, 14},
    {"E-mail Messages\n", Shape::kFlat, 5, -1, 18},
    {"E-mail Recipients\n", Shape::kFlat, 6, -1, 23},
    {"Recipient Groups\n", Shape::kHeaderDetail, 7, 8, 27},
    {"Row Sets\n", Shape::kHeaderDetail, 9, 10, 32},
    {"Column Sets\n", Shape::kHeaderDetail, 11, 12, 36},
    {"Data Definitions\n", Shape::kFlat, 13, -1, 41},
    {"Report Specifications\n", Shape::kFlat, 14, -1, 45},
    {"Report Lines\n", Shape::kFlat, 15, -1, 50},
    {"Report Group-By Totals\n", Shape::kFlat, 22, -1, 53},
    {"Report Headers\n", Shape::kFlat, 16, -1, 55},
    {"Column Header 1\n", Shape::kFlat, 17, -1, 59},
    {"Column Header 2\n", Shape::kFlat, 18, -1, 64},
    {"Column Header 3\n", Shape::kFlat, 19, -1, 68},
    {"Column Header 4\n", Shape::kFlat, 20, -1, 73},
    {"Column Header 5\n", Shape::kFlat, 21, -1, 77},
};

namespace {

constexpr int kSeverityInfo = 1;
constexpr int kSeverityError = 3;
constexpr size_t kMeterTextMax = 300;

// The long-operation bracket, closed on every path.
class Bracket {
 public:
  Bracket(host::SessionId s, host::LinkId link, uint32_t viewId) : s_(s), link_(link) {
    open_ = host::longOpBegin(s, link, viewId) == host::VIEW_OK;
  }
  ~Bracket() {
    if (open_) host::longOpEnd(s_, link_);
  }

 private:
  host::SessionId s_;
  host::LinkId link_;
  bool open_ = false;
};

// The progress meter, closed on every path.
class Meter {
 public:
  explicit Meter(host::SessionId s) : id_(host::meterOpen(s, kMeterTitle)) {}
  ~Meter() {
    if (id_ != 0) host::meterClose(id_);
  }
  void Show(const char* label, int percent) {
    if (id_ == 0) return;
    std::string text(label);
    if (text.size() > kMeterTextMax) text.resize(kMeterTextMax);
    host::meterSetText(id_, text);
    host::meterSetPercent(id_, percent);
  }
  bool Cancelled() const { return id_ != 0 && host::meterCancelled(id_); }
  void Done() {
    if (id_ != 0) host::meterSetPercent(id_, 100);
  }

 private:
  host::MeterId id_;
};

// End of a browse: the mapped and the table layer's status.
bool AtEnd(host::Status s) { return s == host::VIEW_END || s == host::DB_END_OF_TABLE; }

// --- records that cannot be read -------------------------------------------------
// A record whose stored value does not fit its field cannot be read: the
// view that reads it posts its one line (design/stored_fault.h), and a
// walk that meets it goes on past it (host/browse.h). Such a record counts
// once, under the step of the view that walks it as its own; met by
// another view (a lookup in a verification, the open of a view), it counts
// there (a view of another step) or among klvadmin's master records (a
// host view), and the step notes it once as information.

// The lines of unreadable records named or noted so far in the run.
using Named = std::set<std::string>;

// The view ID a record's line names ("... view GL0022, record ..."), or "".
std::string LineViewId(const std::string& line) {
  const size_t at = line.find("view ");
  return at == std::string::npos ? std::string() : line.substr(at + 5, 6);
}

bool IsCheckedView(const std::string& viewId) {
  for (const char* id : kSubviewIds)
    if (viewId == id) return true;
  return false;
}

// Where a step's records are verified: the session and link, the company
// and the view's ID a refused record is named by, the error posts the
// verifications took back (a refused record counts once, by its line), and
// the unreadable records named so far.
struct Verifier {
  host::SessionId session;
  host::LinkId link;
  const std::string& orgId;
  const char* viewId;
  uint64_t& withdrawn;
  Named& named;
};

// Where the messages stood before a call of the walk.
struct Mark {
  size_t keep;
  uint64_t errors;
};
Mark MarkNow(host::SessionId s) {
  return {static_cast<size_t>(host::msgCount(s)), host::msgErrorsPosted(s)};
}

// Takes the messages posted from mark `m` on back off the stack (their
// errors counted as withdrawn).
void Withdraw(const Verifier& w, const Mark& m) {
  qxdesign::WithdrawErrors(w.session, m.keep);
  w.withdrawn += host::msgErrorsPosted(w.session) - m.errors;
}

// A record of another view that cannot be read, met while this step's
// view `w` read or verified one of its own: no error here (the record
// counts under its own view's step, or among klvadmin's master records for
// a host view); a host view's record is noted once, as information, after
// `note` (what it left undone).
void NoteUnreadable(const Verifier& w, const std::string& line, const std::string& note) {
  if (IsCheckedView(LineViewId(line)) || !w.named.insert(line).second) return;
  host::msgPostText(w.session, kSeverityInfo, note + ": " + line);
}

std::string NotVerified(const Verifier& w) {
  return "A record of view " + std::string(w.viewId) + " is not verified";
}

// Whether `line` is the line of a record that cannot be read ("Company
// ORG, view VIEW, record KEY: ... does not fit its field in table T)", or
// a row of it missing, template/messages.h).
bool UnreadableLine(const std::string& line) {
  return (line.rfind("Company ", 0) == 0 && line.find(", record ") != std::string::npos &&
          line.find("does not fit its field in table ") != std::string::npos) ||
         tmpl::NamesMissingRow(line);
}

// A fetch or read of the step's view that delivered its record from mark
// `m` on and posted errors: they come from what its calculated fields read
// of other records, and a record among those that cannot be read is no
// finding of this one (NoteUnreadable: it counts where its own view is
// walked); the view's other errors stay and count here.
void SettleRead(const Verifier& w, const Mark& m) {
  if (host::msgErrorsPosted(w.session) == m.errors) return;
  const std::vector<host::Message> all = host::msgAll(w.session);
  std::vector<host::Message> kept;
  std::vector<std::string> others;
  for (size_t i = m.keep; i < all.size(); ++i) {
    if (all[i].severity >= kSeverityError && UnreadableLine(all[i].text) &&
        LineViewId(all[i].text) != w.viewId)
      others.push_back(all[i].text);
    else kept.push_back(all[i]);
  }
  if (others.empty()) return;
  Withdraw(w, m);
  for (const host::Message& k : kept) host::msgPostText(w.session, k.severity, k.text);
  for (const std::string& line : others)
    NoteUnreadable(
        w, line,
        "A record of view " + std::string(w.viewId) + " is read without a record it looks up");
}

// A fetch or read of the step's view that failed from mark `m` on because
// it met a record that cannot be read: true, and the walk goes on past it.
// A record of the view itself is named in its line and counts once; one of
// another view that the fetch looked up is noted (NoteUnreadable). `last`
// is the line of the walk's previous failure: a walk that meets the same
// record again makes no progress, and false ends it.
bool NameUnreadable(const Verifier& w, const Mark& m, std::string* last) {
  const std::string line = qxdesign::UnfitValueLine(w.session, w.link, m.keep);
  if (line.empty() || line == *last) return false;
  *last = line;
  Withdraw(w, m);
  if (LineViewId(line) != w.viewId) {
    NoteUnreadable(w, line, NotVerified(w));
    return true;
  }
  w.named.insert(line);
  host::msgPostText(w.session, kSeverityError, line);
  return true;
}

// Verifies the record `view` holds; a refused one is posted in one line
// naming the company, the view, the record, the field and its value
// (design/stored_fault.h). A verification that met a record it could not
// read counts nothing here; a host view's record is noted once.
void VerifyRecord(const Verifier& w, host::RvHandle rvh, host::ViewHandle view) {
  const qxdesign::StoredFault f =
      qxdesign::VerifyStoredRecord(w.session, w.link, rvh, view, w.orgId, w.viewId);
  if (!f.refused) return;
  w.withdrawn += f.withdrawnErrors;
  if (!f.unreadable) {
    host::msgPostText(w.session, kSeverityError, f.line);
    return;
  }
  NoteUnreadable(w, f.line, NotVerified(w));
}

// Fetches and verifies every record of the browse opened on `view`. The
// verification's status is not the walk's: its findings are its messages.
host::Status VerifyAll(const Verifier& w, host::RvHandle rvh, host::ViewHandle view) {
  std::string last;
  for (;;) {
    const Mark m = MarkNow(w.session);
    const host::Status s = host::viewFetch(rvh, view);
    if (AtEnd(s)) return host::VIEW_OK;
    if (host::isError(s)) {
      if (NameUnreadable(w, m, &last)) continue;
      return s;
    }
    SettleRead(w, m);
    VerifyRecord(w, rvh, view);
  }
}

host::Status CheckSingleRecordView(const Verifier& w, host::RvHandle rvh, host::ViewHandle view) {
  host::Status s = host::viewInit(rvh, view);
  if (host::isError(s)) return s;
  const Mark m = MarkNow(w.session);
  s = host::viewRead(rvh, view);
  if (s == host::DB_NOT_FOUND) {
    // The company's one record is gone: named, with the remedy, in the
    // line a run stops with.
    host::msgPostText(
        w.session, kSeverityError,
        host::missingActivationRecordLine(w.orgId, w.viewId, host::recordKeyText(rvh, view)));
    return host::VIEW_OK;
  }
  std::string last;
  if (host::isError(s)) return NameUnreadable(w, m, &last) ? host::VIEW_OK : s;
  SettleRead(w, m);
  VerifyRecord(w, rvh, view);
  return host::VIEW_OK;
}

host::Status CheckFlatView(const Verifier& w, host::RvHandle rvh, host::ViewHandle view) {
  host::Status s = host::viewRecordClear(rvh, view);
  if (host::isError(s)) return s;
  s = host::viewBrowse(rvh, view, "", true);
  if (host::isError(s)) return s;
  return VerifyAll(w, rvh, view);
}

host::Status CheckHeaderDetailViews(const Verifier& h, const Verifier& d, host::RvHandle hRvh,
                                    host::ViewHandle header, host::RvHandle dRvh,
                                    host::ViewHandle detail) {
  const host::CompositeHandle toDetail = {dRvh, detail};
  const host::CompositeHandle toHeader = {hRvh, header};
  host::Status s = host::viewCompCnt(hRvh, header, 1);
  if (!host::isError(s)) s = host::viewCompose(hRvh, header, &toDetail);
  if (!host::isError(s)) s = host::viewCompCnt(dRvh, detail, 1);
  if (!host::isError(s)) s = host::viewCompose(dRvh, detail, &toHeader);
  if (!host::isError(s)) s = host::viewRecordClear(hRvh, header);
  if (!host::isError(s)) s = host::viewBrowse(hRvh, header, "", true);
  if (host::isError(s)) return s;
  std::string last;
  for (;;) {
    const Mark m = MarkNow(h.session);
    s = host::viewFetch(hRvh, header);
    if (AtEnd(s)) return host::VIEW_OK;
    if (host::isError(s)) {
      // A header that cannot be read has no lines to walk.
      if (NameUnreadable(h, m, &last)) continue;
      return s;
    }
    SettleRead(h, m);
    VerifyRecord(h, hRvh, header);
    // The detail keeps to the header just fetched.
    s = host::viewBrowse(dRvh, detail, "", true);
    if (host::isError(s)) return s;
    s = VerifyAll(d, dRvh, detail);
    if (host::isError(s)) return s;
  }
}

// Opens view `e` of a step; a view that does not open because a record it
// reads cannot be read leaves the step unchecked: noted as information
// (the record counts where it is walked as its own), and *skip. Other
// failures answer their status.
host::Status OpenView(CheckRun& run, const Verifier& w, int e, host::RvHandle* rvh,
                      host::ViewHandle* view, bool* skip) {
  const Mark m = MarkNow(run.session);
  const host::Status s = run.views->Open(e, rvh, view);
  if (!host::isError(s)) return s;
  const std::string line = qxdesign::UnfitValueLine(run.session, run.link, m.keep);
  if (line.empty()) return s;
  *skip = true;
  w.named.insert(line);
  Withdraw(w, m);
  host::msgPostText(
      w.session, kSeverityInfo,
      "View " + std::string(kSubviewIds[e]) + " is not checked: it does not open: " + line);
  return host::VIEW_OK;
}

// Opens the step's views, walks them, closes them. The error posts the
// verifications took back are added to `withdrawn`.
host::Status WalkStep(CheckRun& run, const CheckStep& step, const std::string& orgId,
                      uint64_t& withdrawn, Named& named) {
  const Verifier w{run.session, run.link, orgId, kSubviewIds[step.entry], withdrawn, named};
  const Verifier d{run.session, run.link, orgId, step.detail >= 0 ? kSubviewIds[step.detail] : "",
                   withdrawn,   named};
  host::RvHandle rvh = 0, dRvh = 0;
  host::ViewHandle view = 0, detail = 0;
  bool skip = false;
  host::Status s = OpenView(run, w, step.entry, &rvh, &view, &skip);
  if (!host::isError(s) && !skip && step.detail >= 0)
    s = OpenView(run, d, step.detail, &dRvh, &detail, &skip);
  if (!host::isError(s) && !skip) {
    switch (step.shape) {
      case Shape::kSingle: s = CheckSingleRecordView(w, rvh, view); break;
      case Shape::kFlat: s = CheckFlatView(w, rvh, view); break;
      case Shape::kHeaderDetail: s = CheckHeaderDetailViews(w, d, rvh, view, dRvh, detail); break;
    }
  }
  if (step.detail >= 0) run.views->Close(step.detail);
  run.views->Close(step.entry);
  return s;
}

// Posts headings and summaries as information, inside the host's
// summary setting (queried before, restored after: balanced), so that they
// reach the user whatever the findings left on the stack.
void PostKept(host::SessionId s, std::initializer_list<const char*> texts) {
  const int32_t setting = host::msgQuerySetting(s, host::kMsgSettingSummary);
  for (const char* text : texts) host::msgPostText(s, kSeverityInfo, text);
  host::msgRestoreSetting(s, host::kMsgSettingSummary, setting);
}

}  // namespace

host::Status RunIntegrityCheck(CheckRun& run) {
  const host::SessionId s = run.session;
  run.errors = 0;
  Bracket bracket(s, run.link, run.viewId);
  Meter meter(s);
  PostKept(s, {" "});
  // The link's company: its profile may be a record that cannot be read.
  const std::string orgId = host::lnkOrg(run.link);
  host::Status result = host::VIEW_OK;
  bool cancelled = false;
  Named named;
  for (const CheckStep& step : kCheckSteps) {
    const uint64_t before = host::msgErrorsPosted(s);
    meter.Show(step.label, step.percent);
    PostKept(s, {step.label});
    uint64_t withdrawn = 0;
    const host::Status st = WalkStep(run, step, orgId, withdrawn, named);
    const uint64_t found = host::msgErrorsPosted(s) - before - withdrawn;
    run.errors += found;
    char summary[200];
    std::snprintf(summary, sizeof summary, "%llu Error(s) found in %s",
                  static_cast<unsigned long long>(found), step.label);
    PostKept(s, {summary, " "});
    if (host::isError(st)) {
      result = st;
      break;
    }
    result = host::mergeStatus(result, st);
    if (meter.Cancelled()) {
      cancelled = true;
      break;
    }
  }
  char closing[200];
  std::snprintf(closing, sizeof closing, "Integrity check: %llu Error(s) found%s",
                static_cast<unsigned long long>(run.errors),
                cancelled ? " before it was cancelled" : "");
  PostKept(s, {closing});
  if (cancelled) return host::VIEW_CANCELLED;
  if (host::isError(result)) return result;
  meter.Done();
  return run.errors > 0 ? kCheckFoundErrors : result;
}

}  // namespace qxichk
