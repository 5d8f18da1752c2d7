// A report set as its views hold it (set_records.h): its delivery
// settings, the check of its lines, and its active reports.
#include "set_records.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "host/decimal.h"
#include "host/file_name_rules.h"

namespace runner {
namespace {

// A length field of QX0190 (three decimals) in thousandths; a value past
// 64 bits is taken as the largest of its sign (the page check refuses it).
Failure GetThousandths(RunState& run, const std::string& field, int64_t* value) {
  // The text is parsed into a ten-byte packed decimal with three decimals and read back as an
  // integer in thousandths, so "12.5" gives 12500; a text the parse or the scaling refuses fails
  // naming the field and the shown value.
  std::string text;
  Failure f = getField(run, "QX0190", field, &text);
  if (f.failed()) return f;
  unsigned char packed[10] = {};
  __int128 scaled = 0;
  if (host::isError(host::decFromText(packed, sizeof packed, 3, text.c_str())) ||
      host::isError(host::decToScaled(packed, sizeof packed, &scaled)))
    return Fail(kExitFailure, "View QX0190: field " + field + " holds no number (\"" +
                                  host::shownValue(text) + "\")");
  *value = scaled > INT64_MAX ? INT64_MAX : scaled < INT64_MIN ? INT64_MIN : int64_t(scaled);
  return Failure{};
}

// The page of the report specification QX0190 holds, in the options'
// measuring unit.
Failure ReadPage(RunState& run, const LayoutFields& layout, int units, host::PageSetup* page) {
  page->paper = layout.pageSize;
  page->orientation = layout.orientation;
  setPageUnit(units, page);
  int swMargins = 0;
  Failure f = getNumber(run, "QX0190", "SWMARGINS", &swMargins);
  page->ownMargins = swMargins != 0;
  // Each name is paired with the page member it fills, read in this order; a failed SWMARGINS read
  // leaves ownMargins false and every length unread, and the first failure is what the caller
  // gets.
  const std::pair<const char*, int64_t*> lengths[] = {
      {"UDHORIZ", &page->userWidth}, {"UDVERT", &page->userHeight}, {"MGNLEFT", &page->left},
      {"MGNRIGHT", &page->right},    {"MGNTOP", &page->top},        {"MGNBOTTOM", &page->bottom}};
  for (const auto& [field, value] : lengths)
    if (!f.failed()) f = GetThousandths(run, field, value);
  return f;
}

// Whether `view` holds a record keyed `code` in `field`; a lookup that
// cannot run fails, naming the view.
Failure RecordExists(RunState& run, const std::string& view, const std::string& field,
                     const std::string& code, bool* found) {
  host::HostView* v = run.views[view];
  *found = false;
  if (v == nullptr) return Fail(kExitFailure, "View " + view + " is not open");
  // The key is put before the lookup; on failure every session error is joined with blanks into
  // the message, and the errors are cleared so the next view call starts with none.
  if (host::isError(v->put(field, code)) || host::isError(v->exists(found))) {
    std::string why;
    for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return Fail(kExitFailure, "View " + view + ": " + field + " " + code + " cannot be looked up" +
                                  (why.empty() ? "" : ": " + why));
  }
  // Errors are cleared on success too, so each lookup leaves the session without errors whatever
  // it found.
  run.session.clearErrors();
  return Failure{};
}

// The lines of the detail view `lines` (composed with the header record
// read last) whose `codeField` names no record of `lookup`: one phrase each
// ("line 3000 names report specification GONE, which does not exist").
// `what` names the record, `of` the header when the phrase needs it. A
// code the lookup cannot take (one its mask refuses) is no record's: the
// line is verified by its own view and named in its line, as `klvadmin
// check` names it.
Failure GoneLines(RunState& run, const std::string& lines, const std::string& codeField,
                  const std::string& lookup, const std::string& lookupField,
                  const std::string& what, const std::string& of, std::vector<std::string>* gone) {
  host::HostView* v = run.views[lines];
  const std::string unread = "View " + lines + ": the lines" + of + " cannot be read";
  // The empty filter browses every line, inactive ones included, unlike activeReports, which keeps
  // only SWACTV = 1; so an inactive line that names a gone record is reported too.
  if (host::isError(v->recordClear()) || host::isError(v->browse("", true))) {
    run.session.clearErrors();
    return Fail(kExitFailure, unread);
  }
  for (;;) {
    const host::Status st = v->fetch();
    if (endOfBrowse(st)) break;
    if (host::isError(st)) {
      run.session.clearErrors();
      return Fail(kExitFailure, unread + " (status " + std::to_string(st) + ")");
    }
    std::string seq, code;
    Failure f = getField(run, lines, "SEQNO", &seq);
    if (!f.failed()) f = getField(run, lines, codeField, &code);
    if (f.failed()) return f;
    const std::string line = "line " + seq + of;
    // An empty or all-blank code needs no lookup: it is noted as naming nothing, and the browse
    // goes on.
    if (code.find_first_not_of(' ') == std::string::npos) {
      gone->push_back(line + " names no " + what);
      continue;
    }
    bool found = false;
    // When the lookup itself cannot run, the line's own view checks the record; its failure is
    // returned if it has one, so the message matches the check's, and otherwise the lookup's
    // failure is.
    f = RecordExists(run, lookup, lookupField, code, &found);
    if (f.failed()) {
      const Failure refused = verifyRecord(run, lines);
      return refused.failed() ? refused : f;
    }
    // A missing record is collected rather than returned, so one pass names every gone line.
    if (!found) gone->push_back(line + " names " + what + " " + code + ", which does not exist");
  }
  return Failure{};
}

}  // namespace

bool endOfBrowse(host::Status st) { return st == host::VIEW_END || st == host::DB_END_OF_TABLE; }

Failure readSetSettings(RunState& run, const std::string& view, SetSettings* s) {
  // Member pointers let one loop per table fill the struct; texts are read before numbers, and the
  // first field that fails returns with *s partly filled.
  struct TextField {
    const char* name;
    std::string SetSettings::*member;
  };
  struct NumberField {
    const char* name;
    int SetSettings::*member;
  };
  static const TextField kTexts[] = {
      {"GROUPID", &SetSettings::groupId},      {"DESC", &SetSettings::desc},
      {"FILENAME", &SetSettings::fileName},    {"PRINTDIR", &SetSettings::printDir},
      {"RECIPIENT", &SetSettings::recipient},  {"RECGROUP", &SetSettings::recipientGroup},
      {"EMAILMSGID", &SetSettings::messageId},
  };
  static const NumberField kNumbers[] = {
      {"DELMETHOD", &SetSettings::delMethod}, {"FORMAT", &SetSettings::format},
      {"SWSINGLE", &SetSettings::single},     {"SWETYPE", &SetSettings::recipientType},
      {"NOCOPIES", &SetSettings::copies},     {"COLLATE", &SetSettings::collate},
  };
  for (const TextField& f : kTexts) {
    Failure r = getField(run, view, f.name, &(s->*f.member));
    if (r.failed()) return r;
  }
  for (const NumberField& f : kNumbers) {
    Failure r = getNumber(run, view, f.name, &(s->*f.member));
    if (r.failed()) return r;
  }
  // The ranges are checked only after every field is read, so groupId is there to name the set;
  // for example DELMETHOD 7 fails as "delivery method 7 is none of 0 to 4".
  if (s->delMethod < 0 || s->delMethod > 4)
    return Fail(kExitFailure, "Report set " + s->groupId + ": delivery method " +
                                  std::to_string(s->delMethod) + " is none of 0 to 4");
  if (s->format < 0 || s->format > 4)
    return Fail(kExitFailure, "Report set " + s->groupId + ": format " + std::to_string(s->format) +
                                  " is none of 0 to 4");
  return Failure{};
}

Failure checkSetLines(RunState& run, const SetSettings& set) {
  std::vector<std::string> gone;
  // The report lines are checked for every set; recipients only for e-mail (DELMETHOD 4), and only
  // when the recipient or group is not blank.
  Failure f = GoneLines(run, "QX0021", "REPTDEFID", "QX0190", "REPTDEFID", "report specification",
                        "", &gone);
  if (f.failed()) return f;
  if (set.delMethod == 4 && set.recipientType == 0 &&
      set.recipient.find_first_not_of(' ') != std::string::npos) {
    bool found = false;
    f = RecordExists(run, "QX0035", "RECPID", set.recipient, &found);
    if (f.failed()) return f;
    if (!found) gone.push_back("recipient " + set.recipient + " does not exist");
  } else if (set.delMethod == 4 && set.recipientType != 0 &&
             set.recipientGroup.find_first_not_of(' ') != std::string::npos) {
    bool found = false;
    f = RecordExists(run, "QX0040", "GROUPID", set.recipientGroup, &found);
    // The group is read only once it is known to exist, so that QX0041, composed with the header
    // record read last, browses this group's members.
    if (!f.failed() && found) f = readRecord(run, "QX0040", "GROUPID", set.recipientGroup);
    if (f.failed()) return f;
    if (!found) {
      gone.push_back("recipient group " + set.recipientGroup + " does not exist");
    } else {
      f = GoneLines(run, "QX0041", "RECPID", "QX0035", "RECPID", "recipient",
                    " of recipient group " + set.recipientGroup, &gone);
      if (f.failed()) return f;
    }
  }
  if (gone.empty()) return Failure{};
  std::string text;
  for (const std::string& g : gone) text += (text.empty() ? "" : "; ") + g;
  return Fail(kExitFailure,
              "Report set " + set.groupId + ": " + text + "; nothing was generated or sent");
}

Failure checkReportFileNames(RunState& run, const SetSettings& set,
                             const std::vector<SetReport>& reports) {
  // Only sets that write one file per report, named by its FILENAME, are checked; a merged PDF
  // takes the set's own name.
  if ((set.delMethod != 3 && set.delMethod != 4) || set.merged()) return Failure{};
  for (const SetReport& r : reports) {
    // A pattern with no variable fault is passed over; otherwise the specification is read and its
    // view verifies it, and only a failure of that check stops the set.
    if (host::fileNameVariableFault(r.fileName).empty()) continue;
    Failure f = readRecord(run, "QX0190", "REPTDEFID", r.reportId);
    if (!f.failed()) f = verifyRecord(run, "QX0190");
    if (f.failed()) return f;
  }
  return Failure{};
}

Failure activeReports(RunState& run, std::vector<SetReport>* reports) {
  host::HostView* lines = run.views["QX0021"];
  // Only active lines are browsed; a browse that cannot start fails with the session's errors
  // joined into the message.
  if (host::isError(lines->recordClear()) || host::isError(lines->browse("SWACTV = 1", true))) {
    std::string why;
    for (const std::string& e : run.session.errors()) why += (why.empty() ? "" : " ") + e;
    run.session.clearErrors();
    return Fail(kExitFailure, "View QX0021: the lines of report set " + run.setId +
                                  " cannot be read" + (why.empty() ? "" : ": " + why));
  }
  // The browse collects every id before any specification is read, so no QX0190 read is made while
  // QX0021 is being browsed.
  std::vector<std::string> ids;
  for (;;) {
    const host::Status st = lines->fetch();
    if (endOfBrowse(st)) break;
    if (host::isError(st)) {
      run.session.clearErrors();
      return Fail(kExitFailure, "View QX0021: the lines of report set " + run.setId +
                                    " cannot be read (status " + std::to_string(st) + ")");
    }
    std::string id;
    Failure f = getField(run, "QX0021", "REPTDEFID", &id);
    if (f.failed()) return f;
    ids.push_back(id);
  }
  int units = 0;
  // The measuring unit is read once and used for each report's page.
  if (Failure f = getNumber(run, "QX0001", "UNITS", &units); f.failed()) return f;
  for (const std::string& id : ids) {
    SetReport r;
    r.reportId = id;
    // A failure anywhere in the chain returns at once, and the reports already pushed stay in
    // *reports.
    Failure f = readRecord(run, "QX0190", "REPTDEFID", id);
    if (!f.failed()) f = getField(run, "QX0190", "FILENAME", &r.fileName);
    if (!f.failed()) f = getField(run, "QX0190", "RPTFILE", &r.layout.rptFile);
    if (!f.failed()) f = getNumber(run, "QX0190", "SWRPTFILE", &r.layout.swRptFile);
    if (!f.failed()) f = getNumber(run, "QX0190", "ORIENTATN", &r.layout.orientation);
    if (!f.failed()) f = getNumber(run, "QX0190", "PAGESIZE", &r.layout.pageSize);
    if (!f.failed()) f = ReadPage(run, r.layout, units, &r.page);
    if (f.failed()) return f;
    // A specification whose page size and orientation give no layout name fails with kExitReport,
    // not kExitFailure.
    r.layoutName = reportLayoutName(r.layout);
    if (r.layoutName.empty())
      return Fail(kExitReport, "Report " + id + ": no report layout for page size " +
                                   std::to_string(r.layout.pageSize) + " and orientation " +
                                   std::to_string(r.layout.orientation));
    reports->push_back(std::move(r));
  }
  return Failure{};
}

}  // namespace runner
