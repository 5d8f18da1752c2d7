// Table handles and record images of the host services (table_reader.h).
#include "table_reader.h"

#include <cstring>

#include "host/date.h"
#include "host/decimal.h"
#include "host/record.h"
#include "host/text.h"

namespace host::services {

TableReader::TableReader(LinkId link, const tables::TableLayout& t)
    : t_(t), link_(link), rec_(t.recordLength(), ' ') {
  // status_ keeps the open's result. The destructor closes the handle only when it is 0.
  status_ = tblOpen(link, &t.spec(), 0, &h_);
}

TableReader::~TableReader() {
  if (status_ == 0) tblClose(link_, h_);
}

void TableReader::clear() { std::memset(rec_.data(), ' ', rec_.size()); }

void TableReader::setText(const char* field, const std::string& value) {
  const FieldEntry& e = t_.field(field);
  // textToField writes within the field's wLength bytes at its offset.
  textToField(reinterpret_cast<char*>(rec_.data() + e.offset), e.wLength, value);
}

void TableReader::setInt16(const char* field, int16_t value) {
  // memcpy stores the value in native byte order and needs no alignment of the field.
  std::memcpy(rec_.data() + t_.field(field).offset, &value, sizeof value);
}

void TableReader::setDate(const char* field, int32_t yyyymmdd) {
  datePack(rec_.data() + t_.field(field).offset, yyyymmdd);
}

std::string TableReader::text(const char* field) const {
  const FieldEntry& e = t_.field(field);
  return textFromField(reinterpret_cast<const char*>(rec_.data() + e.offset), e.wLength);
}

int16_t TableReader::int16(const char* field) const {
  int16_t v = 0;
  std::memcpy(&v, rec_.data() + t_.field(field).offset, sizeof v);
  return v;
}

int32_t TableReader::date(const char* field) const {
  int32_t d = 0;
  // A date that fails to unpack reads as 0.
  if (dateUnpack(rec_.data() + t_.field(field).offset, &d) != 0) return 0;
  return d;
}

Status TableReader::scaled(const char* field, int64_t* out) const {
  const FieldEntry& e = t_.field(field);
  // Returns the decimal's unscaled integer, with its status passed through unchanged.
  return decToScaled64(rec_.data() + e.offset, e.wLength, out);
}

}  // namespace host::services
