// A table handle held for the length of one service call, with record
// images built from the stored table layouts by field name.
#ifndef HOST_SERVICES_TABLE_READER_H
#define HOST_SERVICES_TABLE_READER_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/record.h"
#include "host/status.h"
#include "host/table.h"
#include "host/tables/layout_def.h"

namespace host::services {

class TableReader {
 public:
  TableReader(LinkId link, const tables::TableLayout& t);
  ~TableReader();
  TableReader(const TableReader&) = delete;
  TableReader& operator=(const TableReader&) = delete;

  Status status() const { return status_; }  // of the open
  LinkId link() const { return link_; }
  TableHandle handle() const { return h_; }

  // The record image (blank-filled at construction and by clear()).
  unsigned char* rec() { return rec_.data(); }
  size_t size() const { return rec_.size(); }
  void clear();

  void setText(const char* field, const std::string& value);
  void setInt16(const char* field, int16_t value);
  void setDate(const char* field, int32_t yyyymmdd);
  std::string text(const char* field) const;
  int16_t int16(const char* field) const;
  int32_t date(const char* field) const;  // 0 for no date or a bad one
  // A packed decimal field's unscaled value; HOST_OVERFLOW beyond 64 bits.
  Status scaled(const char* field, int64_t* out) const;

  Status read() { return tblRead(link_, h_, 0, rec(), size()); }

 private:
  const tables::TableLayout& t_;
  LinkId link_;
  TableHandle h_ = 0;
  Status status_ = 0;
  std::vector<unsigned char> rec_;
};

}  // namespace host::services

#endif  // HOST_SERVICES_TABLE_READER_H
