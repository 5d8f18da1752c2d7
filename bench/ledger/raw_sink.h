// Raw SQLite sink: the same rows into plain SQLite files of the same
// shape (one table per host table, one column per field, key 0 as the
// primary key), one prepared INSERT per table, one transaction per
// database. The yardstick for the host's bulk path.
#ifndef KLV_BENCH_LEDGER_RAW_SINK_H
#define KLV_BENCH_LEDGER_RAW_SINK_H

#include <sqlite3.h>

#include <map>
#include <string>

#include "samples/row_sink.h"

namespace host::samples {

class RawSink : public RowSink {
 public:
  explicit RawSink(std::string dir) : dir_(std::move(dir)) {}
  ~RawSink() override { abandon(); }
  Status open(const std::string& org) override;
  Status put(const Row& row) override;
  Status close() override;
  void abandon() override;
  const std::string& error() const { return error_; }

 private:
  Status fail(const std::string& what);
  std::string dir_;
  sqlite3* db_ = nullptr;
  std::map<const tables::TableLayout*, sqlite3_stmt*> inserts_;
  std::string error_;
};

}  // namespace host::samples

#endif  // KLV_BENCH_LEDGER_RAW_SINK_H
