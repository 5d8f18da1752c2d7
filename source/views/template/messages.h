// The template's messages and the reporting of database and filter
// statuses.
//
// Every failure a user should hear about is posted once, at the place that
// knows what went wrong, as a message of application QX with severity 3.
// The first argument of every template message is the view's name text
// (B + 1). A status that arrives as VIEW_SKIP (32766), or FILTER_SKIP
// (32764) for filter statuses, was already reported and passes on silently.
//
// Message numbers:
//   32700 key number out of range        32709 composite cannot be loaded
//   32701 no field at a position         32710 operation not supported
//   32702 field number out of range      32711/32712 composite set-up failed/refused
//   32703 out of memory                  32715 composition check of header/detail
//   32704 field not enabled              32716 invalid date
//   32705 field not editable             32717 header filter delete out of order
//   32706 value not in the list          32718 entity tag size
//   32707 value does not fit the mask
//   32708 no right for the operation    32780 fetch without a browse
//   32714 value not in the list, with the list's values and their meanings
#ifndef TEMPLATE_MESSAGES_H
#define TEMPLATE_MESSAGES_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "descriptor.h"
#include "host/filter.h"
#include "host/fiscal.h"
#include "host/session.h"
#include "host/status.h"

namespace tmpl {

// The severity of every message the template and its views post as an
// error (the message stack's 3).
inline constexpr int kSeverityError = 3;

// Message numbers.
inline constexpr int32_t kMsgKeyIndex = 32700;
inline constexpr int32_t kMsgPosition = 32701;
inline constexpr int32_t kMsgFieldIndex = 32702;
inline constexpr int32_t kMsgNoMemory = 32703;
inline constexpr int32_t kMsgNotEnabled = 32704;
inline constexpr int32_t kMsgNotEditable = 32705;
inline constexpr int32_t kMsgNotInList = 32706;
inline constexpr int32_t kMsgNotInListValues = 32714;
inline constexpr int32_t kMsgBadMask = 32707;
inline constexpr int32_t kMsgRights = 32708;
inline constexpr int32_t kMsgCannotLoad = 32709;
inline constexpr int32_t kMsgOperation = 32710;
inline constexpr int32_t kMsgCompositeFailed = 32711;
inline constexpr int32_t kMsgCompositeRefused = 32712;
inline constexpr int32_t kMsgComposition = 32715;
inline constexpr int32_t kMsgBadDate = 32716;
inline constexpr int32_t kMsgFilterDeleteOrder = 32717;
inline constexpr int32_t kMsgEtagSize = 32718;
inline constexpr int32_t kMsgNoBrowse = 32780;

// Texts naming operations: 32720 + op for ops 0..35, 32774 for -10251,
// 32719 for any other op; 22719 names a subscription.
inline constexpr int32_t kTextOpBase = 32720;
inline constexpr int32_t kTextOpOther = 32719;
inline constexpr int32_t kTextFieldExists = 32774;
inline constexpr int32_t kTextCompose = 32723;
inline constexpr int32_t kTextFilterFetch = 22669;
inline constexpr int32_t kTextDeleteAll = 22670;
inline constexpr int32_t kTextSubscribe = 22719;

// The text naming operation `op` (0 outside a call gives 32720).
int32_t OpText(int32_t op);

// A message argument: absent, a text number of application QX, or a string.
struct TextArg {
  uint32_t id = 0;          // text number when s is null; 0 with s null = absent
  const char* s = nullptr;  // a NUL-terminated string (not owned)

  static TextArg None() { return TextArg{}; }
  static TextArg Number(int32_t n) { return TextArg{static_cast<uint32_t>(n), nullptr}; }
  static TextArg Text(const char* str) { return TextArg{0, str}; }
  bool absent() const { return s == nullptr && id == 0; }
};

// Size of the buffers message arguments are fetched into.
inline constexpr size_t kMessageArgSize = 1024;

// Turns `arg` into text in `buf` (size bytes): a text number is loaded
// through the host's text call; a string is copied with the host's bounded
// copy (cut to size - 1 characters). The buffer always ends with a NUL.
// With `trim` leading then trailing blanks are removed. Returns `buf`, or
// nullptr for an absent argument or size 0 (nothing is written then).
const char* FetchText(host::SessionId s, const TextArg& arg, char* buf, size_t size, bool trim);

// Empties the buffer, then FetchText without trimming. Returns `buf`, or
// nullptr when size is 0.
const char* FetchTextInto(host::SessionId s, const TextArg& arg, char* buf, size_t size);

// Posts message `msg` of application QX with severity 3; each argument goes
// through FetchText (1024 bytes, trimmed); absent arguments are no text.
void PostTemplateMessage(host::SessionId s, int32_t msg, const TextArg& a1,
                         const TextArg& a2 = TextArg::None(), const TextArg& a3 = TextArg::None());

// The posters. Each posts through PostTemplateMessage with the instance's
// session and the view's name text as the first argument. Field posters
// take the view field number and name the field by its label (no label
// text for a number outside the view).
void ErrorKeyIndex(ViewInstance* v, int32_t key);
void ErrorNoFieldAtPosition(ViewInstance* v, int32_t position);
void ErrorFieldIndex(ViewInstance* v, int32_t field);
void ErrorNoMemory(ViewInstance* v, const TextArg& what);
void ErrorNotEnabled(ViewInstance* v, int32_t field);
void ErrorNotEditable(ViewInstance* v, int32_t field);
// A value not in the field's list: 32714 with the list's values and their
// meanings as its third argument (ListValuesText) when `list`, the field's
// presentation for the current record (FieldPresentation), is a list,
// else 32706.
void ErrorNotInList(ViewInstance* v, int32_t field, const EditRecord* list);
// "FORMAT takes 0 PDF, 1 RTF, 2 XLS, 3 XLS (Data Only), 4 XLSX": field f's
// name and every value of `list` with its text (application QX) of session
// s; a one-character text field's values as characters ("A Grade A").
std::string ListValuesText(host::SessionId s, const EditRecord& list, const host::FieldEntry& f);
void ErrorBadMask(ViewInstance* v, int32_t field);
void ErrorRights(ViewInstance* v, int32_t opText);
// A fetch (operation `op`: 19, 33 or -10051) that no browse came before:
// 32780 naming the operation.
void ErrorNoBrowse(ViewInstance* v, int32_t op);
void ErrorCannotLoad(ViewInstance* v, const char* viewId);
void ErrorOperation(ViewInstance* v, int32_t op);
void ErrorComposition(ViewInstance* v, const TextArg& what, const TextArg& other);
void ErrorBadDate(ViewInstance* v, int32_t field);

// The out-of-memory message when there is no instance yet (open): view `d`,
// session `s`.
void ErrorNoMemoryAt(const ViewDescriptor& d, host::SessionId s, const TextArg& what);

// Posts the host's database error report for view `d` (its name text B+1):
// kind 0 (database) or 4 (filter), the detail, the status and the link's
// error block (nullptr: none).
void PostDbErrorAt(const ViewDescriptor& d, host::SessionId s, int kind, int32_t detail,
                   host::Status status, const host::DbErrorBlock* block);
void PostDbError(ViewInstance* v, int kind, int32_t detail, host::Status status,
                 const host::DbErrorBlock* block);

// Reports a database status of `link` once and returns it unchanged. Only
// errors are reported: 0, 10, negative statuses and VIEW_SKIP pass
// silently. The report carries the link's last database error. The caller
// maps the answer with mapDatabaseError.
host::Status dbError(const ViewDescriptor& d, uint16_t link, host::SessionId s,
                     host::Status status);
host::Status dbErrorV(ViewInstance* v, host::Status status);

// A record that cannot be read because a stored value does not fit its
// field (written behind the view's back) names itself: when `status` is
// the link's last error and that error was such a record
// (host/link.h lnkStoredValueFault), posts the one line
//   "Company SAMINC, view QX0111, record IS 1000: INDENTCHRS 100000 is
//    refused (the value does not fit its field in table QXROWD)"
// for session `s` (without "Company ..., " on a link of no company) as an
// error, and answers true; else posts nothing and answers false. dbError
// reports such a failure by this line instead of the database error report.
bool PostUnfitValue(const ViewDescriptor& d, uint16_t link, host::SessionId s, host::Status status);

// Reads the profile of the company of the view's link into *out
// (host/fiscal.h companyInfoRead) and answers its status. A profile that
// cannot be read because a stored value of it does not fit its field
// names itself as its view CS0001 names it (companyProfileFaultLine),
// posted as an error: a verification that fails on it is then one that
// met a record it could not read, not a refusal of its own record.
host::Status ReadCompanyInfo(ViewInstance* v, host::CompanyInfo* out);

// True when `status`, a failure of the instance's table, is the link's
// last error and was a record that cannot be read (as above).
bool UnreadableRecord(const ViewInstance* v, host::Status status);

// A record that cannot be read because a row of it is missing (a
// two-table view's second row, written behind the view's back) names
// itself the same way:
//   "Company SAMINC, view QX0190, record BSCYPY: the record is refused
//    (its row in table QXREPT2 does not exist)"
// MissingRowLine makes the line of the record keyed `key` (its key 0's
// values, host/value_text.h) of view `viewId` on company `org` ("" on a
// link of no company) whose row in table `table` is missing;
// NamesMissingRow tells such a line (host/stored_record.h makes both).
std::string MissingRowLine(const std::string& org, const char* viewId, const std::string& key,
                           const std::string& table);
bool NamesMissingRow(const std::string& line);

// Reports a filter status of filter operation `op` once and returns it
// unchanged: kind 4, the operation as detail, no error block. 0, 10,
// negative statuses and FILTER_SKIP pass silently (VIEW_SKIP is reported:
// it is not a filter status).
host::Status filterErrorV(ViewInstance* v, int32_t op, host::Status status);

// Reports the compiler's refusal of a filter text (filter operation `op`)
// as filterErrorV does, saying what was wrong for a constant its field
// cannot take (`err` naming the field: the constant, the field and what
// the field takes); answers `status` unchanged.
host::Status filterCompileErrorV(ViewInstance* v, int32_t op, host::Status status,
                                 const host::FilterError& err);

}  // namespace tmpl

#endif  // TEMPLATE_MESSAGES_H
