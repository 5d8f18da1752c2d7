// The locale's territory: the settings in their order and the forms of a
// locale name.
#include "host/locale.h"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace host {
namespace {

// A null field unsets that variable; an empty string sets it empty, which localeTerritory skips.
struct TerritoryCase {
  const char* all;
  const char* paper;
  const char* lang;
  const char* territory;
};

TEST(LocaleTerritory, FirstSettingThatIsSetNamesIt) {
  // Earlier settings win over later ones, empty values are passed over, and names without an
  // underscore give an empty territory.
  const TerritoryCase cases[] = {
      {nullptr, nullptr, "en_US.UTF-8", "US"},
      {nullptr, nullptr, "de_DE@euro", "DE"},
      {nullptr, nullptr, "es_mx", "MX"},
      {nullptr, "fr_CA.UTF-8", "en_GB.UTF-8", "CA"},
      {"de_AT.UTF-8", "fr_CA.UTF-8", "en_GB.UTF-8", "AT"},
      {"", "", "en_PH", "PH"},
      {nullptr, nullptr, "C.UTF-8", ""},
      {nullptr, nullptr, "POSIX", ""},
      {nullptr, nullptr, nullptr, ""},
  };
  for (const TerritoryCase& c : cases) {
    SCOPED_TRACE(std::string(c.all ? c.all : "-") + " " + (c.paper ? c.paper : "-") + " " +
                 (c.lang ? c.lang : "-"));
    const char* names[] = {"LC_ALL", "LC_PAPER", "LANG"};
    const char* values[] = {c.all, c.paper, c.lang};
    // All three variables are set or unset on each pass, so no case sees values left by the one
    // before.
    for (int i = 0; i < 3; ++i) {
      if (values[i] != nullptr) setenv(names[i], values[i], 1);
      else unsetenv(names[i]);
    }
    EXPECT_EQ(localeTerritory(), c.territory);
  }
  // The three variables end unset; values they had before the test are not restored.
  unsetenv("LC_ALL");
  unsetenv("LC_PAPER");
  unsetenv("LANG");
}

}  // namespace
}  // namespace host
