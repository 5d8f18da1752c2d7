// The view console's operations and their parsing (console_ops.h).
#include "console_ops.h"

#include <fstream>
#include <utility>

#include "host/host_session.h"

namespace klvadmin {
namespace {

// The operations, in the order klvadmin view --help lists them.
constexpr OpDef kOps[] = {
    {"create", ArgKind::kNone, "", "create the view's tables (kept when they exist)"},
    {"init", ArgKind::kNone, "", "clear the record to its defaults"},
    {"new", ArgKind::kNone, "",
     "a new record with its defaults; on a detail view a new line, numbered after the "
     "current line"},
    {"put", ArgKind::kAssign, "F=V...",
     "put values (F a field name or number); a refused value says why, a field with a "
     "list of values names them"},
    {"putsecret", ArgKind::kFields, "F",
     "put a secret field: the value comes from KLV_SECRET_VALUE (set but empty clears the "
     "secret) or is typed at the terminal without echo, never from the command line; "
     "without either, or typed empty, the run stops before any operation"},
    {"get", ArgKind::kFields, "F...",
     "print F=value lines (\"(secret)\" for a secret the user may read, never its value)"},
    {"verify", ArgKind::kNone, "", "check the record as insert and update would"},
    {"read", ArgKind::kNone, "", "read the record whose key was put"},
    {"exists", ArgKind::kNone, "", "print yes or no: whether the record of the key exists"},
    {"insert", ArgKind::kNone, "", "add the record"},
    {"update", ArgKind::kNone, "", "write the changed record back"},
    {"delete", ArgKind::kNone, "", "delete the record"},
    {"browse", ArgKind::kFilter, "FILTER", "start a browse (fetch then walks it)"},
    {"fetch", ArgKind::kNone, "",
     "the next record of the browse (refused before any browse; past the last record it says "
     "\"no more records\" and the run goes on)"},
    {"list", ArgKind::kList, "FILTER [F...]",
     "browse and fetch all: a header line, then one tab-separated line per record (all "
     "fields when none are named)"},
    {"count", ArgKind::kFilter, "FILTER", "print the number of records the filter selects"},
    {"deleteall", ArgKind::kNone, "", "delete every record of the view's table"},
    {"filterdelete", ArgKind::kFilter, "FILTER", "delete the records the filter selects"},
    {"process", ArgKind::kNone, "", "run the view's process (a generation, an activation)"},
    {"post", ArgKind::kNone, "", "write a detail view's pending lines"},
    {"cancel", ArgKind::kNone, "",
     "drop what was read or put (and a detail's pending lines): the record goes back to its "
     "defaults"},
    {"echo", ArgKind::kText, "TEXT", "print TEXT (one word; \"quoted\" for blanks)"},
};

// The prefixes: boundaries between operations that parseOps takes apart.
bool IsPrefix(const std::string& word) { return word == "detail" || word == "try"; }

// Both prefixes map to one shared sentinel, so TakeUntilOp and TakeArgs stop at a prefix word as
// they do at an operation name. parseOps then rejects the sentinel when it stands where a name
// belongs.
const OpDef* FindOp(const std::string& word) {
  static constexpr OpDef kPrefix = {"(prefix)", ArgKind::kNone, "", ""};
  if (IsPrefix(word)) return &kPrefix;
  for (const OpDef& d : kOps)
    if (word == d.name) return &d;
  return nullptr;
}

// The prefixes of the operation at words[*i], in this order: try, then
// detail; each sets its flag of *op and moves *i past it. False with *why
// when a prefix ends the words.
bool TakePrefixes(const Args& words, size_t* i, Op* op, std::string* why) {
  // Only the order "try detail OP" is accepted. For "detail try OP", the try check does not match
  // at "detail", detail is taken, and the loop then ends. parseOps then meets "try" as a name and
  // reports it as unknown. A repeated prefix fails the same way.
  for (const auto& [prefix, flag] : {std::pair<const char*, bool*>{"try", &op->tried},
                                     std::pair<const char*, bool*>{"detail", &op->detail}}) {
    if (words[*i] != prefix) continue;
    *flag = true;
    // A prefix that is the last word has nothing to apply to.
    if (++*i >= words.size()) {
      *why = std::string(prefix) + " needs an operation";
      return false;
    }
  }
  return true;
}

// The words from words[*i] up to the next operation or prefix, into *out.
void TakeUntilOp(const Args& words, size_t* i, Args* out) {
  while (*i < words.size() && FindOp(words[*i]) == nullptr) out->push_back(words[(*i)++]);
}

// The arguments of op->def from words[*i] on, by its ArgKind, into
// op->args, *i moved past them. False with *why naming what is missing or
// malformed.
bool TakeArgs(const Args& words, size_t* i, Op* op, std::string* why) {
  const OpDef* def = op->def;
  switch (def->args) {
    case ArgKind::kNone: return true;
    case ArgKind::kAssign:
      while (*i < words.size() && FindOp(words[*i]) == nullptr) {
        // A word with no '=' or with an empty field name before it is refused. "F=" with an empty
        // value is accepted. A word like "F=get" holds '=', is not an operation name, and is
        // therefore kept as an assignment.
        if (words[*i].find('=') == std::string::npos || words[*i][0] == '=') {
          *why = "put takes FIELD=VALUE, not '" + host::shownValue(words[*i]) + "'";
          return false;
        }
        op->args.push_back(words[(*i)++]);
      }
      if (op->args.empty()) {
        *why = "put needs FIELD=VALUE";
        return false;
      }
      return true;
    case ArgKind::kFields:
      TakeUntilOp(words, i, &op->args);
      if (op->args.empty()) {
        *why = "get needs a field";
        return false;
      }
      return true;
    case ArgKind::kText:
      // Text and filter arguments take the next word whatever it is, so "echo get" prints "get"
      // instead of starting a get.
      if (*i >= words.size()) {
        *why = std::string(def->name) + " needs a text";
        return false;
      }
      op->args.push_back(words[(*i)++]);
      return true;
    case ArgKind::kFilter:
    case ArgKind::kList:
      if (*i >= words.size()) {
        *why = std::string(def->name) + " needs a filter (\"\" for all records)";
        return false;
      }
      op->args.push_back(words[(*i)++]);
      // The filter is taken first; list then also collects field words up to the next operation.
      if (def->args == ArgKind::kList) TakeUntilOp(words, i, &op->args);
      return true;
  }
  // Reached only for a value outside the enum, since every listed kind returns inside the switch.
  return true;
}

}  // namespace

// Words are appended to *out, not replacing it, which is how readScriptWords gathers the lines of
// a whole file. A quote joins with the text around it: `"A B"=1` is the single word `A B=1`. `""`
// alone gives an empty word, because inWord is set even when nothing is added.
bool splitLine(const std::string& line, Args* out) {
  std::string word;
  bool inWord = false;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (c == '"') {
      inWord = true;
      size_t j = i + 1;
      for (;; ++j) {
        // An unclosed quote returns false. Words completed earlier on the line are already in *out
        // by then.
        if (j >= line.size()) return false;
        if (line[j] == '"') {
          if (j + 1 < line.size() && line[j + 1] == '"') {
            word += '"';
            ++j;
            continue;
          }
          break;
        }
        word += line[j];
      }
      // `i` points at the closing quote, and the outer ++i moves past it.
      i = j;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      // CR counts as a blank, so a script with CRLF line ends leaves no '\r' on a line's last
      // word.
      if (inWord) out->push_back(word);
      word.clear();
      inWord = false;
    } else if (c == '#' && !inWord) {
      break;
    } else {
      word += c;
      inWord = true;
    }
  }
  if (inWord) out->push_back(word);
  return true;
}

// Parsed operations are appended to *ops. On failure, *ops keeps the ones parsed before the faulty
// word.
bool parseOps(const Args& words, std::vector<Op>* ops, std::string* why) {
  for (size_t i = 0; i < words.size();) {
    Op op{nullptr, {}, false, false};
    if (!TakePrefixes(words, &i, &op, why)) return false;
    // `i` is in range here: the loop condition held, and TakePrefixes fails whenever a prefix uses
    // up the last word.
    op.def = FindOp(words[i]);
    // Rejects a prefix standing where the name belongs, such as the "try" in "detail try get".
    if (op.def == nullptr || IsPrefix(words[i])) {
      *why = "unknown operation '" + host::shownValue(words[i]) + "'";
      return false;
    }
    ++i;
    if (!TakeArgs(words, &i, &op, why)) return false;
    ops->push_back(std::move(op));
  }
  return true;
}

void printOperations(FILE* out) {
  std::fprintf(out, "\noperations (a failed one ends the run with exit 1):\n");
  for (const OpDef& d : kOps) {
    // An empty usage adds no blank, so "create" prints bare while "put" prints as "put F=V...".
    Wrap(out, std::string(d.name) + (*d.usage ? " " : "") + d.usage, 2);
    Wrap(out, d.help, 6);
  }
  Wrap(out, "detail OP", 2);
  Wrap(out,
       "run OP on the view's detail view (a header's lines), opened and composed with the "
       "view on first use",
       6);
  Wrap(out, "try OP", 2);
  Wrap(out,
       "run OP (or detail OP) and go on when it fails: \"OP failed (status N)\" and the "
       "view's messages go to stdout",
       6);
  std::fputc('\n', out);
  Wrap(out,
       "A FILTER is one word: \"\" for all records, else \"quoted\" with the field names "
       "and values (\"DELMETHOD = 4\"). --script FILE reads the operations from FILE, "
       "one or more a line, # starting a comment.",
       2);
}

int readScriptWords(const Context& ctx, const std::string& script, Args* words) {
  std::ifstream in(script);
  // An unreadable file is reported through fail, which gives exit status 1.
  if (!in) return fail(ctx, "view", "cannot read script " + script);
  Args fromFile;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // A NUL would end the value at the view boundary and drop the rest
    // of the line unseen.
    if (line.find('\0') != std::string::npos)
      return usageError("view",
                        script + ":" + std::to_string(lineNo) + ": the line holds a NUL byte");
    // The usage errors name the file and line number, so each bad line can be found in the script.
    if (!splitLine(line, &fromFile)) {
      return usageError("view", script + ":" + std::to_string(lineNo) + ": unclosed quote");
    }
  }
  // Script words go before those already in *words, so operations given on the command line run
  // after the script's.
  words->insert(words->begin(), fromFile.begin(), fromFile.end());
  return 0;
}

}  // namespace klvadmin
