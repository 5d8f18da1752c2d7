// The template's messages and status reporters (messages.h).
#include "messages.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "field_types.h"
#include "host/link.h"
#include "host/message.h"
#include "host/stored_record.h"
#include "host/text.h"
#include "instance.h"
#include "view_trace.h"

namespace tmpl {
namespace {

// The view's name is text textBase + 1 of application QX, passed as a number so that
// PostTemplateMessage loads and trims it; every template message carries it as its first argument.
TextArg ViewName(const ViewDescriptor& d) { return TextArg::Number(d.textBase + 1); }

// The label of view field n, or an absent argument outside the view.
TextArg FieldLabel(const ViewDescriptor& d, int32_t n) {
  // Index 0, numbers past fieldCount and a label of 0 all give the absent argument, so the message
  // goes out with no field text rather than loading text 0.
  if (n < 1 || n > d.fieldCount || d.attrs[n].label == 0) return TextArg::None();
  return TextArg::Number(d.attrs[n].label);
}

void PostNumber(ViewInstance* v, int32_t msg, long n) {
  // 24 bytes hold any decimal long with its sign and the NUL. The number travels as a string, so
  // FetchText copies it instead of loading a text.
  char num[24];
  std::snprintf(num, sizeof num, "%ld", n);
  PostTemplateMessage(v->hpib, msg, ViewName(*v->desc), TextArg::Text(num));
}

void PostField(ViewInstance* v, int32_t msg, int32_t field) {
  PostTemplateMessage(v->hpib, msg, ViewName(*v->desc), FieldLabel(*v->desc, field));
}

// A reportable status: an error that has not been reported yet.
bool Reportable(host::Status s, host::Status skip) { return host::isError(s) && s != skip; }

}  // namespace

int32_t OpText(int32_t op) {
  // Operations from OP_OPEN to OP_UNLOCK name text kTextOpBase + op. OP_FIELD_EXISTS has its own
  // text, and every other operation shares kTextOpOther.
  if (op >= host::OP_OPEN && op <= host::OP_UNLOCK) return kTextOpBase + op;
  if (op == host::OP_FIELD_EXISTS) return kTextFieldExists;
  return kTextOpOther;
}

const char* FetchText(host::SessionId s, const TextArg& arg, char* buf, size_t size, bool trim) {
  // Nothing is written for an absent argument, a null buffer or size 0. A string that is already
  // `buf` is not copied, so a caller's own buffer can be trimmed in place.
  if (arg.absent() || buf == nullptr || size == 0) return nullptr;
  if (arg.s == nullptr) {
    host::textLoad(s, host::kAppQX, static_cast<int32_t>(arg.id), buf, size);
  } else if (arg.s != buf) {
    host::textCopyBounded(buf, arg.s, size);
  }
  // Forced even after a load or copy, so the trims and the caller always meet a terminated string,
  // cut at size - 1 characters.
  buf[size - 1] = '\0';
  if (trim) {
    host::textTrimLeading(buf);
    host::textTrimTrailing(buf);
  }
  return buf;
}

const char* FetchTextInto(host::SessionId s, const TextArg& arg, char* buf, size_t size) {
  if (buf == nullptr || size == 0) return nullptr;
  // Emptied first, so an absent argument leaves "" and the caller still gets `buf`, where
  // FetchText alone would answer nullptr.
  buf[0] = '\0';
  FetchText(s, arg, buf, size, false);
  return buf;
}

void PostTemplateMessage(host::SessionId s, int32_t msg, const TextArg& a1, const TextArg& a2,
                         const TextArg& a3) {
  // Three 1024-byte stack buffers, one for each argument. An absent argument gives a null pointer
  // to msgPost, not an empty string.
  char b1[kMessageArgSize], b2[kMessageArgSize], b3[kMessageArgSize];
  const char* t1 = FetchText(s, a1, b1, sizeof b1, true);
  const char* t2 = FetchText(s, a2, b2, sizeof b2, true);
  const char* t3 = FetchText(s, a3, b3, sizeof b3, true);
  host::msgPost(s, host::kAppQX, msg, kSeverityError, t1, t2, t3);
}

void ErrorKeyIndex(ViewInstance* v, int32_t key) { PostNumber(v, kMsgKeyIndex, key); }
void ErrorNoFieldAtPosition(ViewInstance* v, int32_t position) {
  PostNumber(v, kMsgPosition, position);
}
void ErrorFieldIndex(ViewInstance* v, int32_t field) {
  TMPL_TRACE_CHECK(v, "ValidIndexV (lpv, field)");
  // A number within the attribute table whose entry has no table (the
  // sentinel 0, a field without a table) has no data to address either.
  if (field >= 0 && field <= v->desc->fieldCount && v->desc->attrs[field].tblNo < 0)
    TMPL_TRACE_CHECK(v, "f->tblNo>=0");
  // The trace checks are recorded before the message, and the message is posted in every case,
  // also for a number inside the table.
  PostNumber(v, kMsgFieldIndex, field);
}
void ErrorOperation(ViewInstance* v, int32_t op) { PostNumber(v, kMsgOperation, op); }

void ErrorNoMemory(ViewInstance* v, const TextArg& what) {
  ErrorNoMemoryAt(*v->desc, v->hpib, what);
}

void ErrorNoMemoryAt(const ViewDescriptor& d, host::SessionId s, const TextArg& what) {
  PostTemplateMessage(s, kMsgNoMemory, ViewName(d), what);
}

void ErrorNotEnabled(ViewInstance* v, int32_t field) { PostField(v, kMsgNotEnabled, field); }
void ErrorNotEditable(ViewInstance* v, int32_t field) { PostField(v, kMsgNotEditable, field); }
std::string ListValuesText(host::SessionId s, const EditRecord& list, const host::FieldEntry& f) {
  // The field name is a fixed-width array that may not end in a NUL, so its length is bounded by
  // the array. Trailing blanks are then dropped before " takes".
  std::string name(f.name, strnlen(f.name, sizeof f.name));
  while (!name.empty() && name.back() == ' ') name.pop_back();
  std::string text = name + " takes";
  for (uint16_t i = 0; i < list.count; ++i) {
    const int16_t value = list.values[i];
    // A text field holds its list value as a character ('A'): shown as one,
    // as it is put.
    const bool character = (f.type == kTypeText || f.type == kTypeBytes) && f.wLength == 1 &&
                           value > ' ' && value < 127;
    text += (i == 0 ? " " : ", ") +
            (character ? std::string(1, static_cast<char>(value)) : std::to_string(value));
    // With no text table or text 0, the value stands alone. A meaning that trims to nothing adds
    // nothing either, so no stray blank follows the value.
    if (list.texts == nullptr || list.texts[i] == 0) continue;
    char meaning[kMessageArgSize] = {};
    FetchText(s, TextArg::Number(list.texts[i]), meaning, sizeof meaning, true);
    if (meaning[0] != '\0') text += std::string(" ") + meaning;
  }
  return text;
}

void ErrorNotInList(ViewInstance* v, int32_t field, const EditRecord* list) {
  const ViewDescriptor& d = *v->desc;
  // Anything other than a non-empty 'L' list on a valid field falls back to 32706, which names
  // only the field's label.
  if (!FieldValid(d, field) || list == nullptr || list->kind != 'L' || list->values == nullptr ||
      list->count == 0) {
    PostField(v, kMsgNotInList, field);
    return;
  }
  const std::string allowed = ListValuesText(v->hpib, *list, FieldDef(d, field));
  PostTemplateMessage(v->hpib, kMsgNotInListValues, ViewName(d), FieldLabel(d, field),
                      TextArg::Text(allowed.c_str()));
}
void ErrorBadMask(ViewInstance* v, int32_t field) { PostField(v, kMsgBadMask, field); }
void ErrorBadDate(ViewInstance* v, int32_t field) { PostField(v, kMsgBadDate, field); }

void ErrorRights(ViewInstance* v, int32_t opText) {
  PostTemplateMessage(v->hpib, kMsgRights, ViewName(*v->desc), TextArg::Number(opText));
}

void ErrorNoBrowse(ViewInstance* v, int32_t op) {
  // A filter fetch has its own text, since OpText would give it the generic kTextOpOther.
  PostTemplateMessage(v->hpib, kMsgNoBrowse, ViewName(*v->desc),
                      TextArg::Number(op == host::OP_FILTER_FETCH ? kTextFilterFetch : OpText(op)));
}

void ErrorCannotLoad(ViewInstance* v, const char* viewId) {
  PostTemplateMessage(v->hpib, kMsgCannotLoad, ViewName(*v->desc), TextArg::Text(viewId));
}

void ErrorComposition(ViewInstance* v, const TextArg& what, const TextArg& other) {
  PostTemplateMessage(v->hpib, kMsgComposition, ViewName(*v->desc), what, other);
}

namespace {

// The view's name (text B+1) as a database or filter report names it, else
// its ID.
std::string ReportViewName(const ViewDescriptor& d, host::SessionId s) {
  char name[kMessageArgSize];
  const char* viewName = FetchText(s, ViewName(d), name, sizeof name, true);
  // FetchText answers nullptr only for an absent argument. The view ID then stands in, so a report
  // always names the view.
  return viewName ? viewName : d.viewId;
}

}  // namespace

void PostDbErrorAt(const ViewDescriptor& d, host::SessionId s, int kind, int32_t detail,
                   host::Status status, const host::DbErrorBlock* block) {
  host::msgPostDbError(s, host::kAppQX, ReportViewName(d, s).c_str(), kind, detail, status, block);
}

void PostDbError(ViewInstance* v, int kind, int32_t detail, host::Status status,
                 const host::DbErrorBlock* block) {
  PostDbErrorAt(*v->desc, v->hpib, kind, detail, status, block);
}

namespace {

// The stored value behind `status` when it is the link's last error and
// was one that does not fit its field.
bool UnfitFault(uint16_t link, host::Status status, host::StoredValueFault* out) {
  host::DbErrorBlock block{};
  block.size = sizeof(host::DbErrorBlock);
  // The last error must carry this very status, so an older fault on the link is never blamed for
  // a different failure.
  return status != host::VIEW_OK && host::lnkLastError(link, &block) == 0 &&
         block.status == status && host::lnkStoredValueFault(link, out) == 0;
}

}  // namespace

bool PostUnfitValue(const ViewDescriptor& d, uint16_t link, host::SessionId s,
                    host::Status status) {
  host::StoredValueFault f;
  if (!UnfitFault(link, status, &f)) return false;
  const std::string org = host::lnkOrg(link);
  // A link with no company gives an empty org and drops the "Company ..., " prefix.
  host::msgPostText(s, kSeverityError,
                    (org.empty() ? std::string() : "Company " + org + ", ") +
                        host::storedValueFaultLine(f, d.viewId));
  return true;
}

host::Status ReadCompanyInfo(ViewInstance* v, host::CompanyInfo* out) {
  const host::Status s = host::companyInfoRead(v->wLinkNo, out);
  // The line is empty unless the read failed on an unfit stored value. The status is answered
  // either way, so the caller still decides what the failure means.
  if (const std::string line = host::companyProfileFaultLine(v->wLinkNo, s); !line.empty())
    host::msgPostText(v->hpib, kSeverityError, line);
  return s;
}

std::string MissingRowLine(const std::string& org, const char* viewId, const std::string& key,
                           const std::string& table) {
  return host::missingRowLine(org, viewId, key, table);
}

bool NamesMissingRow(const std::string& line) { return host::namesMissingRow(line); }

bool UnreadableRecord(const ViewInstance* v, host::Status status) {
  // The same test PostUnfitValue makes, but nothing is posted and the fault is thrown away.
  host::StoredValueFault f;
  return UnfitFault(v->wLinkNo, status, &f);
}

host::Status dbError(const ViewDescriptor& d, uint16_t link, host::SessionId s,
                     host::Status status) {
  // Statuses that are not errors and VIEW_SKIP return untouched. An unfit-value line replaces the
  // database report, so each failure is posted once.
  if (!Reportable(status, host::VIEW_SKIP)) return status;
  if (PostUnfitValue(d, link, s, status)) return status;
  host::DbErrorBlock block{};
  block.size = sizeof(host::DbErrorBlock);
  // Without a last error (unknown link, nothing recorded) the report still
  // goes out, with detail 0 and an empty engine text.
  if (host::lnkLastError(link, &block) != 0) {
    block = host::DbErrorBlock{};
    block.size = sizeof(host::DbErrorBlock);
  }
  PostDbErrorAt(d, s, host::kDbErrorKindDatabase, block.detail, status, &block);
  return status;
}

host::Status dbErrorV(ViewInstance* v, host::Status status) {
  return dbError(*v->desc, v->wLinkNo, v->hpib, status);
}

host::Status filterErrorV(ViewInstance* v, int32_t op, host::Status status) {
  // FILTER_SKIP marks a status that was already reported. The operation goes in as the detail, and
  // there is no error block.
  if (!Reportable(status, host::FILTER_SKIP)) return status;
  PostDbError(v, host::kDbErrorKindFilter, op, status, nullptr);
  return status;
}

host::Status filterCompileErrorV(ViewInstance* v, int32_t op, host::Status status,
                                 const host::FilterError& err) {
  // Only a bad constant whose field is named (err.field not 0) gets the detailed report with
  // err.detail; every other refusal goes through filterErrorV.
  if (status != host::FILTER_BAD_CONSTANT || err.field == 0) return filterErrorV(v, op, status);
  host::msgPostFilterError(v->hpib, host::kAppQX, ReportViewName(*v->desc, v->hpib).c_str(), op,
                           status, err.detail);
  return status;
}

}  // namespace tmpl
