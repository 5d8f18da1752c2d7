// Rows under construction.
#include "row_sink.h"

#include <cstdio>
#include <cstdlib>

#include "host/table.h"

namespace host::samples {

// Each Value is marked as text when its field is kTypeText, and the sinks encode it by that flag.
Row::Row(const tables::TableLayout& t) : t_(&t), v_(static_cast<size_t>(t.fieldCount())) {
  for (int i = 0; i < t.fieldCount(); ++i) {
    v_[static_cast<size_t>(i)].isText = t.fields()[static_cast<size_t>(i)].type == kTypeText;
  }
}

void Row::clear() {
  // isText is left alone, so each value keeps the form set for its field.
  for (Value& v : v_) {
    v.s.clear();
    v.i = 0;
  }
}

int Row::index(std::string_view name) const {
  // A negative index means the name is unknown; the abort message names the table and the field.
  int i = t_->find(name);
  if (i < 0) {
    std::fprintf(stderr, "table %s has no field %.*s\n", t_->name().c_str(),
                 static_cast<int>(name.size()), name.data());
    std::abort();
  }
  return i;
}

void Row::text(std::string_view name, std::string_view text) { set(index(name), text); }
void Row::num(std::string_view name, int64_t n) { set(index(name), n); }

void Row::stamp(int32_t date, int32_t time, std::string_view user, std::string_view org) {
  // The stamp fields follow the key fields: with keyFields 2, date goes to index 2, time to 3,
  // user to 4 and org to 5.
  int k = t_->keyFields();
  set(k, date);
  set(k + 1, time);
  set(k + 2, user);
  set(k + 3, org);
}

}  // namespace host::samples
