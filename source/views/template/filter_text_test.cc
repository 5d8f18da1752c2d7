// Values as filter constants: the exact texts, and what the host filter
// engine selects with them when a value holds a quote, a wildcard, a
// backslash or a blank.
#include "filter_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host/filter.h"
#include "host/table.h"

namespace tmpl {
namespace {

TEST(FilterText, ExactTexts) {
  struct Case {
    const char* value;
    const char* quoted;
    const char* prefix;
  };
  const Case cases[] = {
      {"", "\"\"", "\"%\""},
      {"1000", "\"1000\"", "\"1000%\""},
      {"A B", "\"A B\"", "\"A B%\""},
      {"1\"2", "\"1\"\"2\"", "\"1\"\"2%\""},
      {"50%", "\"50%\"", "\"50\\%%\""},
      {"A_B", "\"A_B\"", "\"A\\_B%\""},
      {"C:\\X", "\"C:\\X\"", "\"C:\\\\X%\""},
      {"\" OR ACCTID != \"", "\"\"\" OR ACCTID != \"\"\"", "\"\"\" OR ACCTID != \"\"%\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(FilterQuote(c.value), c.quoted);
    EXPECT_EQ(FilterPrefixPattern(c.value), c.prefix);
  }
}

// One text field of 15 characters, named F, as the filter sees it.
constexpr uint16_t kWidth = 15;

bool LookupF(void*, const char* name, size_t len, host::FilterField* out) {
  if (len != 1 || name[0] != 'F') return false;
  out->id = 1;
  out->type = host::kTypeText;
  out->size = kWidth;
  return true;
}

const void* ValueOf(void* ctx, int32_t) { return ctx; }

// Whether `filter` selects a record whose F holds `value` (blank-padded).
bool Selects(const std::string& filter, const std::string& value) {
  host::Filter* f = nullptr;
  host::FilterError err;
  EXPECT_EQ(host::filterCompile(filter.c_str(), LookupF, nullptr, &f, &err), 0)
      << filter << " at " << err.position;
  if (f == nullptr) return false;
  char record[kWidth];
  std::memset(record, ' ', kWidth);
  std::memcpy(record, value.data(), std::min<size_t>(value.size(), kWidth));
  const host::Status s = host::filterEvaluate(f, ValueOf, record);
  host::filterFree(f);
  return s == 0;
}

TEST(FilterText, AValueSelectsOnlyWhatItSays) {
  struct Case {
    const char* typed;   // the user's value
    const char* record;  // a stored value
    bool equal;          // F = typed selects it
    bool startsWith;     // F LIKE typed% selects it
  };
  const Case cases[] = {
      {"1\"2", "1\"2", true, true},
      {"1\"2", "12", false, false},
      {"\" OR F != \"", "999", false, false},  // no injected condition
      {"\" OR F != \"", "\" OR F != \"", true, true},
      {"50%", "50%", true, true},
      {"50%", "5000", false, false},  // '%' is no wildcard
      {"50%", "50%X", false, true},
      {"A_B", "AXB", false, false},  // '_' is no wildcard
      {"A_B", "A_BC", false, true},
      {"C:\\X", "C:\\XY", false, true},
      {"A B", "A B", true, true},  // a blank inside stays
      {"A B", "AB", false, false},
      {"A", "A", true, true},
      {"A", "AB", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed) + " on " + c.record);
    EXPECT_EQ(Selects("F = " + FilterQuote(c.typed), c.record), c.equal);
    EXPECT_EQ(Selects("F LIKE " + FilterPrefixPattern(c.typed), c.record), c.startsWith);
  }
}

}  // namespace
}  // namespace tmpl
