// The view console's operations (klvadmin view): the table of the
// operations with their help, and the parsing of the words of a command
// line or script into operations, with the two prefixes "try" and
// "detail". cmd_view.cc runs what this parses.
#ifndef HOST_TOOLS_CONSOLE_OPS_H
#define HOST_TOOLS_CONSOLE_OPS_H

#include <cstdio>
#include <string>
#include <vector>

#include "commands.h"

namespace klvadmin {

// What follows an operation's name.
enum class ArgKind {
  kNone,    // no arguments
  kAssign,  // F=V words
  kFields,  // field words up to the next operation
  kFilter,  // exactly one word
  kList,    // one filter word, then field words
  kText,    // exactly one word, any text
};

struct OpDef {
  const char* name;
  ArgKind args;
  const char* usage;  // the words after the name, for the help
  const char* help;   // what it does, for the help
};

// One operation of a run, as parsed.
struct Op {
  const OpDef* def;
  Args args;
  bool detail = false;  // runs on the header's detail view (composite 0)
  bool tried = false;   // a failure is shown and the run goes on
};

// Splits a script line into words: blanks separate, "..." keeps blanks
// ("" inside is one quote), # starts a comment outside quotes. False for an
// unclosed quote.
bool splitLine(const std::string& line, Args* out);

// Parses words into operations (an operation's name, then its arguments by
// its ArgKind, each name after the prefixes try, then detail). True, or
// false with *why naming the fault (an unknown operation, a missing or
// malformed argument).
bool parseOps(const Args& words, std::vector<Op>* ops, std::string* why);

// Puts the words of script file `script` before *words: 0, or 1 when the
// file cannot be read (said on stderr), or the usage error's status naming
// the line that holds a NUL byte or an unclosed quote.
int readScriptWords(const Context& ctx, const std::string& script, Args* words);

// Prints every operation with its usage and help, then the prefixes and
// the form of a filter, as klvadmin view --help shows them.
void printOperations(FILE* out);

}  // namespace klvadmin

#endif  // HOST_TOOLS_CONSOLE_OPS_H
