// Where generated rows go.
//
// The generator produces every row of every host table as a list of
// values in table order (audit stamp included) and hands it to a sink. The
// host sink (link_sink.h) writes them through the database links; the
// benchmark has a raw SQLite sink and a sink that only counts.
#ifndef KLV_SAMPLES_ROW_SINK_H
#define KLV_SAMPLES_ROW_SINK_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/status.h"
#include "host/tables/layout_def.h"

namespace host::samples {

// One field's value in the storage form of the host tables: texts without
// trailing blanks (ASCII or UTF-8), packed decimals as unscaled integers,
// dates as yyyymmdd, times as hhmmsscc, small numbers as integers.
struct Value {
  bool isText = false;
  int64_t i = 0;
  std::string s;
};

// A row under construction: one Value per field of a table, reset to the
// empty value of each field, with setters by field index or name.
class Row {
 public:
  explicit Row(const tables::TableLayout& t);
  const tables::TableLayout& table() const { return *t_; }
  const std::vector<Value>& values() const { return v_; }

  // Clears every field to its empty value (texts "", numbers 0).
  void clear();
  // Field by index or by name (an unknown name aborts: a programming error).
  void set(int idx, std::string_view text) { v_[static_cast<size_t>(idx)].s.assign(text); }
  void set(int idx, int64_t n) { v_[static_cast<size_t>(idx)].i = n; }
  void text(std::string_view name, std::string_view text);
  void num(std::string_view name, int64_t n);
  int index(std::string_view name) const;
  // The four audit-stamp fields.
  void stamp(int32_t date, int32_t time, std::string_view user, std::string_view org);

 private:
  const tables::TableLayout* t_;
  std::vector<Value> v_;
};

class RowSink {
 public:
  virtual ~RowSink() = default;
  // Starts the rows of one database: org "" is the system database, any
  // other the company database <org>. Creates the database and its tables
  // where the sink stores anything. Non-zero stops the generator.
  virtual Status open(const std::string& org) = 0;
  // Takes one row of the open database. The row is copied or written
  // before the call returns.
  virtual Status put(const Row& row) = 0;
  // Ends the open database: everything put since open is stored (commit).
  virtual Status close() = 0;
  // Abandons the open database after a failure: nothing put since open is
  // kept. Called instead of close; must accept being called after a
  // failed open.
  virtual void abandon() = 0;
};

// Counts rows per call; stores nothing (the generator's own cost).
class CountingSink : public RowSink {
 public:
  Status open(const std::string&) override { return 0; }
  Status put(const Row&) override {
    ++rows_;
    return 0;
  }
  Status close() override { return 0; }
  void abandon() override {}
  int64_t rows() const { return rows_; }

 private:
  int64_t rows_ = 0;
};

}  // namespace host::samples

#endif  // KLV_SAMPLES_ROW_SINK_H
