// The test base views of the account extension (qxtbas.h). QXTBAS_BUILD,
// QXTBAS_LEVEL, QXTBAS_DATE and QXTBAS_ID select the variant.
#include "qxtbas.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/roto.h"
#include "host/tables/layout_def.h"
#include "host/views/common/table_view.h"

namespace {

using host::tables::FieldRun;
using host::tables::TableLayout;
using host::tables::text;

// Stored names use '_' in the optional-field columns; rotoEntry swaps between '_' and '~' where
// requests and answers cross to the client.
constexpr FieldRun kFields[] = {
    text("ACCTID", 45),     text("ACCTDESC", 60),   text("A_FLD00001", 12),
    text("A_FLD00002", 12), text("A_FLD00003", 12), text("T_FLD00001", 12),
};

// Key 1: the description, so that the key order can be changed.
constexpr host::tables::KeyRun kKeys[] = {
    {host::kKeyDuplicates, {"ACCTDESC", nullptr}},
};

// Built once, on the first call: the table, then the view over it, then a copy of the view's
// descriptor whose build, level and date are replaced by the variant's macros.
const tmpl::ViewDescriptor& View() {
  static const TableLayout table({"QXTBAS", 1, kFields, kKeys});
  static const hostview::TableView view({QXTBAS_ID, 61000, &table});
  static const tmpl::ViewDescriptor d = [] {
    tmpl::ViewDescriptor out = view.descriptor();
    out.build = QXTBAS_BUILD;
    out.level = QXTBAS_LEVEL;
    out.buildDate = QXTBAS_DATE;
    return out;
  }();
  return d;
}

// Stored names cannot hold '~': the optional-field columns are stored as
// A_FLDnnnnn and T_FLDnnnnn and shown to clients (field list, filters) as
// the account view names them.
bool OptionalName(const char* p) {
  // Matches A or T, then '~' or '_', then FLD, reading five characters from p.
  return (p[0] == 'A' || p[0] == 'T') && (p[1] == '~' || p[1] == '_') &&
         std::strncmp(p + 2, "FLD", 3) == 0;
}
// Rewrites every match anywhere in the text, so the filter A~FLD00001 = 'X' reaches the template
// as A_FLD00001 = 'X'. The bound i + 5 keeps OptionalName inside the string.
std::string Stored(const char* text) {
  std::string s = text;
  for (size_t i = 0; i + 5 <= s.size(); ++i)
    if (OptionalName(s.c_str() + i)) s[i + 1] = '_';
  return s;
}

// The log is shared by every open of this plug-in in the process and is emptied only by
// kOpTakeLog.
std::vector<int32_t> gOps;
std::string gTexts;

// lParam bounds the ops copied, and lField bounds the text bytes including the terminator. With 5
// logged ops and lParam 3, count is 3 and the other two are lost, because the whole log is cleared
// either way.
host::Status TakeLog(host::RotoRequest* r) {
  auto* ops = static_cast<int32_t*>(r->lpArg1);
  auto* count = static_cast<int32_t*>(r->lpArg2);
  auto* texts = static_cast<char*>(r->lpArg3);
  if (ops == nullptr || count == nullptr || texts == nullptr || r->lField <= 0)
    return host::VIEW_BAD_SIZE;
  const size_t n = std::min(gOps.size(), static_cast<size_t>(r->lParam));
  std::copy_n(gOps.begin(), n, ops);
  *count = static_cast<int32_t>(n);
  const size_t t = std::min(gTexts.size(), static_cast<size_t>(r->lField) - 1);
  std::memcpy(texts, gTexts.data(), t);
  texts[t] = '\0';
  gOps.clear();
  gTexts.clear();
  return host::VIEW_OK;
}

}  // namespace

KLV_EXPORT int16_t identifyEntry(host::RotoRequest* request, int32_t size) {
  return tmpl::templateIdentify(View(), request, size);
}

KLV_EXPORT int16_t rotoEntry(host::RotoRequest* r, int32_t size) {
  // Null or short requests go straight to the template and are not logged.
  if (r == nullptr || size < host::kRotoHeaderSize) return tmpl::templateRoto(View(), r, size);
  // Taking the log is not itself logged.
  if (r->op == qxtbas::kOpTakeLog) return TakeLog(r);
  gOps.push_back(r->op);
  // The filter text is logged as the client sent it, with '~', before the rewrite below.
  if ((r->op == host::OP_BROWSE || r->op == host::OP_FILTER_SELECT) && r->lpArg1 != nullptr)
    gTexts += std::string(static_cast<const char*>(r->lpArg1)) + "\n";
  switch (r->op) {
    case host::OP_COMPOSITES: {
      auto* answer = static_cast<uint16_t*>(r->lpArg2);
      if (answer == nullptr) return host::VIEW_BAD_SIZE;
      // Without a name buffer the answer is 7. With one, the answer is 1 and "GL0500" is copied
      // with its terminator, 7 bytes.
      if (r->lpArg1 == nullptr) {
        *answer = 7;
      } else {
        *answer = 1;
        std::memcpy(r->lpArg1, "GL0500", 7);
      }
      return host::VIEW_OK;
    }
    case host::OP_SECURITY:
      if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
      std::memcpy(r->lpArg1, &qxtbas::kRights, sizeof qxtbas::kRights);
      return host::VIEW_OK;
    case host::OP_ATTRIBS:
      // Other fields, or a missing buffer, fall through to the template.
      if (r->lField != 1 || r->lpArg1 == nullptr) break;
      std::memcpy(r->lpArg1, &qxtbas::kKeyWord, sizeof qxtbas::kKeyWord);
      return host::VIEW_OK;
    case host::OP_POST: return host::VIEW_OK;
    case host::OP_REVISION_UNPOSTED:
      if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
      std::memcpy(r->lpArg1, &qxtbas::kUnposted, sizeof qxtbas::kUnposted);
      return host::VIEW_OK;
    default: break;
  }
  if (r->lpArg1 != nullptr && (r->op == host::OP_BROWSE || r->op == host::OP_FILTER_SELECT ||
                               r->op == host::OP_FILTER_COUNT || r->op == host::OP_FILTER_DELETE)) {
    std::string stored = Stored(static_cast<const char*>(r->lpArg1));
    // The rewritten text goes into a copy of the request, so the caller's request and buffer stay
    // untouched, and stored lives until the template returns.
    host::RotoRequest copy = *r;
    copy.lpArg1 = stored.data();
    return tmpl::templateRoto(View(), &copy, size);
  }
  const int16_t s = tmpl::templateRoto(View(), r, size);
  auto* name = static_cast<char*>(r->lpArg1);
  // Names returned by successful field and name operations are shown again with '~', in the
  // caller's own buffer.
  if (!host::isError(s) && name != nullptr &&
      (r->op == host::OP_FIELD || r->op == host::OP_NAME || r->op == host::OP_FIELD_NAME) &&
      OptionalName(name))
    name[1] = '~';
  return s;
}
