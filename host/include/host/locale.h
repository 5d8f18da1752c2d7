// The machine's country, as the process's locale settings name it.
#ifndef HOST_LOCALE_H
#define HOST_LOCALE_H

#include <string>

namespace host {

// The territory of the locale setting in force for paper sizes: the first
// of LC_ALL, LC_PAPER and LANG that is set and not empty, in the form
// language[_TERRITORY][.codeset][@modifier]; the answer is TERRITORY in
// upper case (e.g. "US" for "en_US.UTF-8"), or "" when that setting names
// none ("C", "POSIX") or no setting is there. Only the variables are read:
// no locale needs to be installed.
std::string localeTerritory();

}  // namespace host

#endif  // HOST_LOCALE_H
