// The machine's country (host/locale.h).
#include "host/locale.h"

#include <cctype>
#include <cstdlib>

namespace host {

// Takes the first of LC_ALL, LC_PAPER and LANG that is set and not empty, even when that one has
// no territory. The others are not consulted then.
std::string localeTerritory() {
  const char* setting = nullptr;
  for (const char* name : {"LC_ALL", "LC_PAPER", "LANG"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') {
      setting = value;
      break;
    }
  }
  if (setting == nullptr) return {};
  const std::string s(setting);
  const size_t underscore = s.find('_');
  if (underscore == std::string::npos) return {};
  // The territory runs from after the first underscore to the next '.' or '@', or to the end, and
  // is uppercased: "es_mx" gives "MX".
  const size_t end = s.find_first_of(".@", underscore + 1);
  std::string territory =
      s.substr(underscore + 1, end == std::string::npos ? std::string::npos : end - underscore - 1);
  for (char& c : territory) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return territory;
}

}  // namespace host
