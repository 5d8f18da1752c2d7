// A library the runklv tests name in LD_AUDIT: the dynamic loader calls it
// as it loads each shared library of a program, before any code of the
// program runs. When it loads the library SIGNAL_AT_LOAD names (as
// "libqxhost.so", which the report-set runner loads and runklv does not)
// it sends the process the signal whose number SIGNAL_NUMBER holds: a stop
// signal while the runner's libraries load.
#include <link.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

extern "C" unsigned int la_version(unsigned int) { return LAV_CURRENT; }

extern "C" unsigned int la_objopen(struct link_map* map, Lmid_t, uintptr_t*) {
  const char* name = std::getenv("SIGNAL_AT_LOAD");
  const char* number = std::getenv("SIGNAL_NUMBER");
  if (name == nullptr || number == nullptr || map->l_name == nullptr) return 0;
  const char* slash = std::strrchr(map->l_name, '/');
  if (std::strcmp(slash != nullptr ? slash + 1 : map->l_name, name) == 0)
    ::kill(::getpid(), std::atoi(number));
  return 0;
}
