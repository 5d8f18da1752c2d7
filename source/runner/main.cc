// runklv: runs one report set of one company (runner.h).
#include "runner.h"

int main(int argc, char** argv) { return runner::runMain(argc, argv); }
