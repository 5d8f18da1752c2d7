// Reading a password from standard input for the host's command-line
// programs (klvadmin, runklv): one line, without echo on a terminal.
#ifndef HOST_PASSWORD_INPUT_H
#define HOST_PASSWORD_INPUT_H

#include <string>

namespace host {

// Reads one line of standard input and returns it without its line end
// ("\n" or "\r\n"). On a terminal `prompt` goes to stderr first and the
// typed characters are not echoed; elsewhere nothing is written. At the
// end of input the answer is what was read (possibly empty). The caller
// wipes the answer (secretWipe) when it is done with it.
std::string hiddenLine(const char* prompt);

}  // namespace host

#endif  // HOST_PASSWORD_INPUT_H
