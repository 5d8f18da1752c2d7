// The host table-layer sink: rows become record images written with
// tblInsert through table handles, one link transaction per database, so
// a database is written whole or not at all.
//
// This is the generator's default path: the host's own write path, and
// the faster one (ledger_bench measures it beside the SQL-text bulk path of
// link_sink.h and a raw SQLite insert). As with every host write, the
// audit stamp is the host's: the session's date, user and company and the
// time of the insert; the Row's stamp values are not used.
#ifndef KLV_SAMPLES_TABLE_SINK_H
#define KLV_SAMPLES_TABLE_SINK_H

#include <map>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/session.h"
#include "host/table.h"
#include "row_sink.h"

namespace host::samples {

class TableSink : public RowSink {
 public:
  // `s` must stay open while the sink is used; the data directory is the
  // one set with dbSetDirectory/dbCreateDirectory.
  explicit TableSink(SessionId s) : session_(s) {}
  ~TableSink() override { abandon(); }

  // Opens the system link (org "") or a company link (creating <org>.db
  // when missing), creates the missing host tables and begins a
  // transaction. Statuses of lnkSystem/lnkOpen, createTables and
  // lnkBeginTrans; nothing stays open on failure.
  Status open(const std::string& org) override;
  // Builds the record image (texts blank-padded, UTF-8 of Latin-1
  // characters back to Latin-1, packed decimals, dates and times, little-
  // endian integers) and inserts it. Statuses of tblOpen and tblInsert
  // (DB_KEY_EXISTS for a key that exists), HOST_OVERFLOW for a value
  // that does not fit its field.
  Status put(const Row& row) override;
  // Closes the handles and commits; on failure everything since open is
  // rolled back. A company link is closed either way.
  Status close() override;
  void abandon() override;

 private:
  SessionId session_;
  LinkId link_ = 0;
  bool system_ = false;
  uint32_t trans_ = 0;
  std::map<const tables::TableLayout*, TableHandle> handles_;
  std::vector<char> image_;
};

}  // namespace host::samples

#endif  // KLV_SAMPLES_TABLE_SINK_H
