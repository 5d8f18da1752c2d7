// A stored value that does not fit its field: the record, field and value
// behind a read that failed (table_internal.h storedValueError).
#include <charconv>
#include <string>
#include <vector>

#include "compact.h"
#include "host/value_text.h"
#include "table_internal.h"

namespace host::db {

namespace {

// Column `c` of the current row of `row` as the database holds it
// (host/value_text.h): a text (UTF-8) quoted, a number in decimal, bytes
// in hex.
std::string SqlValueText(sqlite3_stmt* row, int c) {
  const int n = sqlite3_column_bytes(row, c);
  switch (sqlite3_column_type(row, c)) {
    case SQLITE_INTEGER: return std::to_string(sqlite3_column_int64(row, c));
    case SQLITE_FLOAT: {
      char text[32];
      const auto r = std::to_chars(text, text + sizeof text, sqlite3_column_double(row, c));
      return std::string(text, r.ptr);
    }
    case SQLITE_TEXT:
      return quotedText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, c)),
                                    static_cast<size_t>(n)));
    case SQLITE_BLOB:
      return fieldValueText(static_cast<const unsigned char*>(sqlite3_column_blob(row, c)),
                            static_cast<size_t>(n), kTypeBytes);
    default: return "NULL";
  }
}

// Key 0's values of the current row of `row`, as keyPartText shows them:
// a text longer than its field as it is stored (so the record is named by
// the key it holds), "?" for another part that does not convert or is no
// SQL column.
std::string RowKeyText(sqlite3_stmt* row, const Layout& layout) {
  std::string key;
  if (layout.keys.empty()) return key;
  for (const uint16_t i : layout.keys[0].segments) {
    const FieldEntry& f = layout.fields[i];
    const int c = layout.column[i];
    std::string part = "?";
    std::vector<unsigned char> raw(f.wLength, ' ');
    if (c >= 0 && columnToField(row, c, f, raw.data()) == 0)
      part = keyPartText(raw.data(), raw.size(), f.type);
    else if (c >= 0 && f.type == kTypeText && sqlite3_column_type(row, c) == SQLITE_TEXT)
      part = keyText(std::string(reinterpret_cast<const char*>(sqlite3_column_text(row, c)),
                                 static_cast<size_t>(sqlite3_column_bytes(row, c))));
    key += (key.empty() ? "" : " ") + part;
  }
  return key;
}

}  // namespace

Status storedValueError(Link* l, Status st, sqlite3_stmt* row, const Layout& layout) {
  linkSetError(l, st, "stored value does not fit its field in table " + layout.name);
  StoredValueFault& fault = l->storedFault;
  fault.table = layout.name;
  fault.key = RowKeyText(row, layout);
  for (const uint16_t i : layout.sqlFields) {
    const FieldEntry& f = layout.fields[i];
    std::vector<unsigned char> raw(f.wLength, ' ');
    if (columnToField(row, layout.column[i], f, raw.data()) == 0) continue;
    fault.field = layout.names[i];
    fault.value = SqlValueText(row, layout.column[i]);
    return st;
  }
  // A compact table's other fields: the member of its encoded column.
  const int rc = layout.restColumn;
  uint16_t i = 0;
  if (rc >= 0 && sqlite3_column_type(row, rc) == SQLITE_TEXT &&
      compactUnfitMember(layout, reinterpret_cast<const char*>(sqlite3_column_text(row, rc)),
                         static_cast<size_t>(sqlite3_column_bytes(row, rc)), &i, &fault.value))
    fault.field = layout.names[i];
  return st;
}

}  // namespace host::db

namespace host {

std::string storedValueFaultLine(const StoredValueFault& f, const std::string& viewId) {
  std::string line = "view " + viewId + ", record " + f.key + ": ";
  const std::string where = " in table " + f.table + ")";
  if (f.field.empty())
    return line + "the record is refused (a stored value does not fit its field" + where;
  return line + f.field + " " + f.value + " is refused (the value does not fit its field" + where;
}

bool storedValueFaultNames(const StoredValueFault& f, const std::string& line) {
  if (f.table.empty()) return false;
  // The line without its view's ID: ", record KEY: ... (... in table T)".
  const std::string whole = storedValueFaultLine(f, "");
  const std::string tail = whole.substr(whole.find(','));
  const size_t at = line.size() >= tail.size() ? line.size() - tail.size() : std::string::npos;
  return at != std::string::npos && line.compare(at, tail.size(), tail) == 0 &&
         line.rfind("view ", at) != std::string::npos;
}

}  // namespace host
