// The report-set runner: runs one report set of one company (runner.h),
// started by runklv (launch.cc).
#include "runner.h"

namespace {

// The stop signals are caught before the shared libraries initialise, and
// then let in: runklv in bin/ (launch.cc) holds them while this program's
// libraries load, so that one sent since it was started is taken here and
// told in one line, as one sent later is, instead of ending the process
// without a word. The entries of .preinit_array run before any library's
// initialisation.
void CatchInterruptsAtStart(int, char**, char**) { runner::catchInterrupts(); }
__attribute__((section(".preinit_array"),
               used)) void (*const kCatchInterruptsAtStart)(int, char**,
                                                            char**) = CatchInterruptsAtStart;

}  // namespace

int main(int argc, char** argv) { return runner::runMain(argc, argv); }
