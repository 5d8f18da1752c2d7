// klvadmin view: the view console. Signs on as a user of a company, opens
// one view through the runtime and runs operations on it in order, with
// every check the view makes. The first operation that fails ends the run
// (unless it was given with try): its status and the session's messages go
// to stderr, the exit status is 1.
//
// Operations (from the command line, or a script file of the same words,
// one or more per line, "quoted" texts, # comments): the table kOps,
// each with its help, which klvadmin view --help prints, and two prefixes:
//   detail OP ...     runs OP on the view's detail view (composite 0), which
//                     is opened and composed with the view on first use
//   try OP ...        runs OP (or detail OP) and goes on when it fails: its
//                     status and the view's messages go to stdout instead
//                     ("OP failed (status N)", then each message indented)
// The words are taken apart into operations by console_ops.h.
//
// The end of a browse is no failure: a fetch past the last record prints
// "fetch: no more records" and the run goes on. An operation's information
// (the lines of a report such as the integrity check's process) goes to
// stdout as it is, its warnings to stderr; one that fails after posting
// such a report prints it too, its failure line giving the report's last
// line.
//
// A run that ends while the detail holds lines its header never saved says
// so on stderr (the lines are dropped when the views close).
//
// Standard output is flushed before anything goes to stderr, so that the
// two streams stay in order when they are joined.
#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "commands.h"
#include "console_ops.h"
#include "host/crypto.h"
#include "host/host_session.h"
#include "host/install.h"
#include "host/message.h"
#include "host/runtime.h"
#include "host/table.h"

namespace klvadmin {
namespace {

// What a status means, for a refusal the view posted no message about.
std::string StatusReason(host::Status st) {
  static const std::pair<host::Status, const char*> kReasons[] = {
      {host::DB_NOT_FOUND, "no record has this key"},
      {host::DB_KEY_EXISTS,
       "a record with this key exists already (another user may have added it)"},
      {host::DB_LOCKED, "the record or table is locked by another user; try again"},
      {host::DB_TABLE_MISSING, "the view's tables do not exist; run create"},
      {host::DB_NO_CURRENT, "there is no current record: read or fetch one first"},
      {host::VIEW_STALE_RECORD,
       "the record was changed by another user since it was read; read it again"},
      {host::VIEW_NO_RIGHTS, "you are not authorized for this operation"},
      {host::VIEW_NOT_SUPPORTED, "the view does not support this operation"},
      {host::VIEW_VERIFY_FAILED, "the record does not pass the view's checks"},
      {host::VIEW_CHECK_FAILED, "the value does not pass the view's checks"},
      {host::VIEW_NOT_EDITABLE, "the field cannot be changed"},
      {host::VIEW_NOT_ENABLED, "the field is not in use"},
      {host::DB_REFUSED, "a failed write is pending; the transaction was rolled back"},
      {host::DB_ERROR, "the database engine failed"},
      {host::HOST_IO_ERROR, "a file cannot be read or written"},
  };
  for (const auto& [status, text] : kReasons)
    if (status == st) return text;
  return "refused by the view";
}

// A value as one cell of a list line: tabs and line ends inside it (an
// e-mail body, say) are shown as \t, \n and \r, so each record stays one
// line with one cell per field.
std::string ListCell(const std::string& value) {
  std::string out;
  for (const char c : value) {
    if (c == '\t') out += "\\t";
    else if (c == '\n') out += "\\n";
    else if (c == '\r') out += "\\r";
    else out += c;
  }
  return out;
}

// Whether field `field` of `v` is a secret (a text field flagged secret);
// false for a name the view does not know (the put then reports it).
host::Status SecretField(host::HostView& v, const std::string& field, bool* secret) {
  *secret = false;
  const int32_t n = v.fieldNumber(field);
  if (n == host::HostView::kNoField) return 0;
  uint16_t type[4] = {};
  const host::Status st = host::viewType(v.rvh(), v.handle(), n, type);
  if (host::isError(st)) return st;
  *secret = type[0] == host::kTypeText && (type[2] & host::kFieldSecret) != 0;
  return 0;
}

// What the console prints for the value of a secret field: "(secret)"
// when the caller reads one, "" when it reads blanks. The value is wiped.
std::string Shown(std::string* value) {
  const bool set = !value->empty();
  host::secretWipe(value);
  return set ? "(secret)" : "";
}

// The values of a run's secret puts, in the order of their fields, read
// before the first operation runs (secretValue, as klvadmin secret set
// takes its value) and wiped when the run ends.
struct SecretValues {
  std::vector<std::string> values;
  size_t next = 0;
  ~SecretValues() {
    for (std::string& v : values) host::secretWipe(&v);
  }
};

// The console's state for one run.
struct Console {
  host::HostSession& hs;
  std::string viewId;
  host::LinkId link;
  std::unique_ptr<host::HostView> view;
  std::unique_ptr<host::HostView> detail;
  std::string detailId;
  bool trying = false;  // the operation running was given with "try"
  std::string org;      // the company signed on to
  SecretValues secrets;
  bool onSystem = false;     // the view opened on the system database
  bool systemAsked = false;  // by --system, for a view of the companies

  // A view that cannot open because its tables are missing: says how to
  // make them (one more message of the failed operation), or, for a view
  // of the companies opened on the system database by --system, that its
  // records lie in each company.
  void HintCreate(host::Status st, const std::string& id) {
    if (st != host::DB_TABLE_MISSING) return;
    const std::string where = onSystem ? "the system database" : org;
    const std::string remedy = systemAsked
                                   ? "its records lie in each company: leave out --system"
                                   : "make them with: klvadmin view " + org + " " + id + " create";
    host::msgPostText(hs.id(), 3,
                      "the tables of " + id + " do not exist in " + where + "; " + remedy);
  }

  // Reports a failed operation in one line: what failed, then why (the
  // session's messages, joined; the status's meaning when the view posted
  // none), then the status. Ends the run (1), except under "try": then the
  // report goes to stdout and the run goes on (0), as "OP failed (status
  // N)" with each message indented on a line of its own.
  int Failed(const std::string& what, host::Status st) {
    if (!trying) {
      if (const std::string closing = PrintReport(); !closing.empty()) {
        std::fprintf(stderr, "klvadmin: view %s: %s failed: %s (status %d)\n", viewId.c_str(),
                     what.c_str(), closing.c_str(), st);
        return 1;
      }
    }
    std::vector<std::string> messages = hs.errors();
    hs.clearErrors();
    if (trying) {
      std::printf("%s failed (status %d)\n", what.c_str(), st);
      if (messages.empty()) messages.push_back(StatusReason(st));
      for (const std::string& m : messages) PrintIndented(m);
      return 0;
    }
    std::string why;
    for (const std::string& m : messages) {
      std::string line = m;
      for (char& c : line)
        if (c == '\n') c = ' ';
      why += (why.empty() ? "" : " ") + line;
    }
    if (why.empty()) why = StatusReason(st);
    std::fflush(stdout);
    std::fprintf(stderr, "klvadmin: view %s: %s failed: %s (status %d)\n", viewId.c_str(),
                 what.c_str(), why.c_str(), st);
    return 1;
  }
  // Warnings and informational answers go on; their messages are shown:
  // information (a report's lines) on stdout as it is, the others on
  // stderr, an error marked `errorLabel`.
  void Note(const char* errorLabel = "warning: ") {
    printMessages("view " + viewId, hs.id(), errorLabel);
  }
  // An operation that failed after posting information (the lines of a
  // report, such as the integrity check's): its messages are printed as
  // Note prints them, and the last line of information, which closes the
  // report, is answered to say why the operation failed. "" (nothing
  // printed) when it posted none.
  std::string PrintReport() {
    std::string closing;
    for (const host::Message& m : host::msgAll(hs.id()))
      if (m.severity == 1 && m.text.find_first_not_of(" \n") != std::string::npos) closing = m.text;
    if (closing.empty()) return closing;
    while (!closing.empty() && closing.back() == '\n') closing.pop_back();
    Note("");
    return closing;
  }
  // A message on stdout, every line of it indented by two blanks.
  static void PrintIndented(const std::string& text) {
    size_t from = 0;
    for (;;) {
      const size_t end = text.find('\n', from);
      std::printf("  %s\n", text.substr(from, end - from).c_str());
      if (end == std::string::npos) break;
      from = end + 1;
    }
  }
  host::Status Open() {
    if (view) return 0;
    const host::Status st = hs.openView(viewId, link, &view);
    HintCreate(st, viewId);
    return st;
  }
  // The detail view: composite 0 of the view (FindDetail learns its ID),
  // opened and composed with the view (each handed the other) on first
  // use. VIEW_NOT_SUPPORTED, with a message, for a view without one.
  host::Status FindDetail() {
    if (!detailId.empty()) return 0;
    host::Status st = Open();
    if (host::isError(st)) return st;
    uint16_t size = 0;
    st = host::viewComposites(view->rvh(), hs.id(), nullptr, &size);
    if (host::isError(st)) return st;
    std::vector<char> ids(size + 1u, '\0');
    uint16_t count = 0;
    if (size > 0) st = host::viewComposites(view->rvh(), hs.id(), ids.data(), &count);
    if (host::isError(st)) return st;
    if (size == 0 || count == 0) {
      host::msgPostText(hs.id(), 3, "View " + viewId + " has no detail view.");
      return host::VIEW_NOT_SUPPORTED;
    }
    detailId.assign(ids.data());
    return 0;
  }
  host::Status OpenDetail() {
    if (detail) return 0;
    host::Status st = FindDetail();
    if (host::isError(st)) return st;
    st = hs.openView(detailId, link, &detail);
    HintCreate(st, detailId);
    if (host::isError(st)) return st;
    st = view->compose({detail.get()});
    if (!host::isError(st)) st = detail->compose({view.get()});
    return st;
  }
  // At the end of the run: a detail still holding lines that its header
  // never saved loses them when the views close; says so on stderr.
  void WarnUnsavedLines() {
    if (!detail) return;
    uint16_t unposted[2] = {};
    const host::Status st = host::viewGet(detail->rvh(), detail->handle(),
                                          host::kFieldUnpostedLines, unposted, sizeof unposted);
    hs.clearErrors();
    if (host::isError(st) || unposted[0] == 0) return;
    std::fflush(stdout);
    std::fprintf(stderr,
                 "klvadmin: view %s: warning: the run ends with lines of %s that were not saved; "
                 "they are dropped (insert or update the header to keep them)\n",
                 viewId.c_str(), detailId.c_str());
  }
  int Create(const Op& op);
  int Get(host::HostView& v, const Op& op, const std::string& what);
  int List(host::HostView& v, const Op& op);
  int Put(host::HostView& v, const Op& op, const std::string& what);
  int ReadSecrets(const std::vector<Op>& ops);
  int Run(const Op& op);
};

// Every putsecret's value is read before any operation runs: a secret
// without a value (no KLV_SECRET_VALUE and no terminal, or an empty line
// typed) ends the run before anything is written, whatever the prefix.
int Console::ReadSecrets(const std::vector<Op>& ops) {
  for (const Op& op : ops) {
    if (std::string(op.def->name) != "putsecret") continue;
    for (const std::string& field : op.args) {
      std::string value, why;
      if (!secretValue(field, &value, &why)) {
        host::msgPostText(hs.id(), 3, why + "; nothing was run");
        trying = false;
        return Failed(std::string(op.detail ? "detail " : "") + "putsecret " + field,
                      host::VIEW_REFUSED);
      }
      secrets.values.push_back(value);
      host::secretWipe(&value);
    }
  }
  return 0;
}

bool EndOfBrowse(host::Status st) { return st == host::VIEW_END || st == host::DB_END_OF_TABLE; }

int Console::List(host::HostView& v, const Op& op) {
  Args fields(op.args.begin() + 1, op.args.end());
  if (fields.empty()) fields = v.fieldNames();
  for (const std::string& f : fields) {
    if (v.fieldNumber(f) == host::HostView::kNoField) {
      hs.clearErrors();
      std::string ignored;
      return Failed("list", v.get(f, &ignored));  // posts "has no field"
    }
  }
  std::vector<bool> secret(fields.size(), false);
  for (size_t i = 0; i < fields.size(); ++i) {
    bool is = false;
    const host::Status st = SecretField(v, fields[i], &is);
    if (host::isError(st)) return Failed("list", st);
    secret[i] = is;
  }
  host::Status st = v.browse(op.args[0], true);
  if (host::isError(st)) return Failed("list", st);
  for (size_t i = 0; i < fields.size(); ++i) std::printf("%s%s", i ? "\t" : "", fields[i].c_str());
  std::printf("\n");
  for (;;) {
    st = v.fetch();
    if (EndOfBrowse(st)) break;
    if (host::isError(st)) return Failed("list", st);
    for (size_t i = 0; i < fields.size(); ++i) {
      std::string value;
      st = v.get(fields[i], &value);
      if (st == host::VIEW_NOT_ENABLED) {
        // A field the record does not use (one the view disables for this
        // record) lists as blank; the view's refusal is no error here.
        value.clear();
        hs.clearErrors();
        st = 0;
      }
      if (host::isError(st)) return Failed("list", st);
      if (secret[i]) value = Shown(&value);
      std::printf("%s%s", i ? "\t" : "", ListCell(value).c_str());
    }
    std::printf("\n");
  }
  hs.clearErrors();
  return 0;
}

// put and putsecret: each field in turn, its value from the command line
// (put FIELD=VALUE) or, for a secret, the one read before the run. 0, or
// the report of the first refusal (Failed).
int Console::Put(host::HostView& v, const Op& op, const std::string& what) {
  // A secret field takes its value from KLV_SECRET_VALUE or the terminal
  // (putsecret FIELD), never from the command line, where other users of
  // the machine can read it; an ordinary field takes FIELD=VALUE.
  const bool putSecret = std::string(op.def->name) == "putsecret";
  for (const std::string& a : op.args) {
    const size_t eq = a.find('=');
    const std::string field = a.substr(0, eq);
    // Each field of a putsecret takes its own value, read in this order
    // before the run (ReadSecrets), whether or not the put goes through.
    // The secret's value stays in its slot, wiped when the run ends.
    const std::string plain = putSecret ? std::string() : a.substr(eq + 1);
    const std::string& value = putSecret ? secrets.values.at(secrets.next++) : plain;
    bool secret = false;
    host::Status st = SecretField(v, field, &secret);
    if (host::isError(st)) return Failed(what + " " + host::shownValue(field), st);
    if (secret != putSecret) {
      host::msgPostText(hs.id(), 3,
                        secret ? "Field " + field + " is a secret: putsecret " + field +
                                     " takes its value from KLV_SECRET_VALUE or the "
                                     "terminal, never from the command line."
                               : "Field " + field + " is no secret: put " + field + "=VALUE.");
      return Failed(what + " " + field, host::VIEW_REFUSED);
    }
    st = v.put(field, value, true);
    if (host::isError(st)) return Failed(what + " " + host::shownValue(field), st);
  }
  return 0;
}

// `create`: the tables of the view, or of its detail; tables that exist
// and a view without tables of its own are said so, and are no failure.
int Console::Create(const Op& op) {
  const std::string& id = op.detail ? detailId : viewId;
  const host::Status st = hs.createTables(id, link);
  if (st == host::DB_TABLE_EXISTS) {
    hs.clearErrors();
    std::printf("the tables of %s exist\n", id.c_str());
    return 0;
  }
  if (st == host::VIEW_NOT_SUPPORTED) {
    hs.clearErrors();
    std::printf("%s has no tables of its own\n", id.c_str());
    return 0;
  }
  if (host::isError(st)) return Failed(op.detail ? "detail create" : "create", st);
  std::printf("created the tables of %s\n", id.c_str());
  return 0;
}

// `get F...`: each field as F=VALUE. A secret is never printed: the
// console tells only whether the caller reads one.
int Console::Get(host::HostView& v, const Op& op, const std::string& what) {
  for (const std::string& f : op.args) {
    std::string value;
    host::Status st = v.get(f, &value);
    if (host::isError(st)) return Failed(what + " " + host::shownValue(f), st);
    bool secret = false;
    st = SecretField(v, f, &secret);
    if (host::isError(st)) return Failed(what + " " + host::shownValue(f), st);
    if (secret) value = Shown(&value);
    std::printf("%s=%s\n", f.c_str(), value.c_str());
  }
  Note();
  return 0;
}

int Console::Run(const Op& op) {
  const std::string name = op.def->name;
  host::Status st = 0;
  if (name == "echo") {
    std::printf("%s\n", op.args[0].c_str());
    return 0;
  }
  if (op.detail) {
    st = name == "create" ? FindDetail() : OpenDetail();
    if (host::isError(st)) return Failed("detail", st);
  }
  if (name == "create") return Create(op);
  st = Open();
  if (host::isError(st)) return Failed("open", st);
  host::HostView& v = op.detail ? *detail : *view;
  const std::string what = op.detail ? "detail " + name : name;
  if (name == "put" || name == "putsecret") {
    if (const int rc = Put(v, op, what); rc != 0) return rc;
  } else if (name == "deleteall") {
    st = host::viewDeleteAll(v.rvh(), v.handle());
  } else if (name == "filterdelete") {
    st = host::viewFilterDelete(v.rvh(), v.handle(), op.args[0].c_str(), 0);
  } else if (name == "get") {
    return Get(v, op, what);
  } else if (name == "exists") {
    bool found = false;
    st = v.exists(&found);
    if (!host::isError(st)) std::printf("%s\n", found ? "yes" : "no");
  } else if (name == "list") {
    return List(v, op);
  } else if (name == "count") {
    int32_t count = 0;
    st = host::viewFilterCount(v.rvh(), v.handle(), op.args[0].c_str(), 0, &count);
    if (!host::isError(st)) std::printf("%d\n", static_cast<int>(count));
  } else if (name == "browse") {
    st = v.browse(op.args[0], true);
  } else if (name == "new") {
    st = host::viewRecordGenerate(v.rvh(), v.handle(), 0);
  } else {
    static const std::pair<const char*, host::Status (host::HostView::*)()> kPlain[] = {
        {"init", &host::HostView::init},     {"verify", &host::HostView::verify},
        {"read", &host::HostView::read},     {"insert", &host::HostView::insert},
        {"update", &host::HostView::update}, {"delete", &host::HostView::remove},
        {"fetch", &host::HostView::fetch},   {"process", &host::HostView::process},
        {"post", &host::HostView::post},     {"cancel", &host::HostView::cancel},
    };
    for (const auto& [opName, call] : kPlain)
      if (name == opName) st = (v.*call)();
  }
  // The end of a browse is no failure: the record stays as it was.
  if (name == "fetch" && EndOfBrowse(st)) {
    hs.clearErrors();
    std::printf("%s: no more records\n", what.c_str());
    return 0;
  }
  if (host::isError(st)) return Failed(what, st);
  Note();
  return 0;
}

// The words of a view command line: the company, the view, the options and
// the operations' words.
struct ViewRequest {
  std::string org, viewId, user, script;
  bool system = false;  // --system: the view's records in the system database
  Args words;
};

// Takes the command line apart into *req: 0, or the usage error's status
// for an unknown option or a missing value.
int ParseViewArgs(const Args& args, ViewRequest* req) {
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--user" && i + 1 < args.size()) {
      req->user = args[++i];
    } else if (args[i] == "--script" && i + 1 < args.size()) {
      req->script = args[++i];
    } else if (args[i] == "--system") {
      req->system = true;
    } else if (args[i].rfind("--", 0) == 0) {
      return usageError("view", "unknown option or missing value: " + args[i]);
    } else if (req->org.empty()) {
      req->org = args[i];
    } else if (req->viewId.empty()) {
      req->viewId = args[i];
    } else {
      req->words.push_back(args[i]);
    }
  }
  return 0;
}

// Whether view `viewId` keeps its records in the system database: the
// organisation and user views and the currency views (currencies, rate
// types, currency tables, rates), whichever company the console signed on
// to. Any other view opens there only when asked for (--system).
bool SystemView(const std::string& viewId) {
  for (const char* v : {"CS0003", "CS0004", "CS0005", "CS0006"}) {
    if (viewId == v) return true;
  }
  return viewId.rfind("AS", 0) == 0;
}

// Runs `ops` in order on the console: 0 when each ran (or failed under
// try), else the status of the first that failed. Either way a detail's
// lines left unsaved are warned of.
int RunViewOps(Console& console, const std::vector<Op>& ops) {
  if (const int rc = console.ReadSecrets(ops); rc != 0) return rc;
  for (const Op& op : ops) {
    console.trying = op.tried;
    const int rc = console.Run(op);
    if (rc != 0) {
      console.WarnUnsavedLines();
      return rc;
    }
  }
  console.WarnUnsavedLines();
  console.detail.reset();
  console.view.reset();
  return 0;
}

}  // namespace

int cmdView(Context& ctx, const Args& args) {
  ViewRequest req;
  if (const int rc = ParseViewArgs(args, &req); rc != 0) return rc;
  if (req.org.empty() || req.viewId.empty()) return usageError("view", "ORGID and VIEWID expected");
  if (!req.script.empty()) {
    if (const int rc = readScriptWords(ctx, req.script, &req.words); rc != 0) return rc;
  }
  std::vector<Op> ops;
  std::string why;
  if (!parseOps(req.words, &ops, &why)) return usageError("view", why);
  if (ops.empty()) return usageError("view", "no operations given");

  host::HostSession hs;
  if (const int rc = signOnCompany(ctx, "view", req.org, req.user, &hs, 1); rc != 0) return rc;
  const bool onSystem = req.system || SystemView(req.viewId);
  const host::LinkId link = onSystem ? hs.systemLink() : hs.companyLink();
  Console console{hs, req.viewId, link, nullptr, nullptr, {}, false, req.org, {}};
  console.onSystem = onSystem;
  console.systemAsked = onSystem && !SystemView(req.viewId);
  return RunViewOps(console, ops);
}

void viewHelp(FILE* out, const Context& ctx) {
  printOperations(out);

  std::vector<host::ViewList> lists;
  std::string why;
  if (host::viewListsInstalled(&lists, &why) != 0) {
    std::fprintf(out, "\nviews: the installed view lists cannot be read: %s\n", why.c_str());
    return;
  }
  // The names come from the views' modules, found through the registry of
  // the installation.
  const bool named = !ctx.dataDir.empty() && host::rvRegistryAttach(ctx.dataDir) == 0;
  for (const host::ViewList& l : lists) {
    std::fprintf(out, "\n%s (%s):\n",
                 l.name == host::kHostViewList ? "the host's views" : "the product's views",
                 l.name.c_str());
    for (const host::ViewListEntry& e : l.entries) {
      std::string name;
      host::RvHandle rvh = 0;
      if (named && host::rvLoad(ctx.session, host::viewIdFromText(e.viewId.c_str()), &rvh) == 0) {
        char text[256] = {};
        if (host::rvIdentify(rvh, ctx.session, host::ID_DESCRIPTION, text, sizeof text, nullptr) ==
            0)
          name = text;
        while (!name.empty() && name.back() == ' ') name.pop_back();
        host::rvRelease(rvh);
      }
      Wrap(out, e.viewId + (name.empty() ? "" : "  " + name), 2);
    }
  }
  host::msgClear(ctx.session);
  if (!named) Wrap(out, "(give --data or KLV_DATA of an installation to see the views' names)", 2);
}

}  // namespace klvadmin
