// The host sink: rows written through the host's database links.
//
// Bulk path: rows of one table are gathered into multi-row INSERT
// statements ("INSERT INTO T (cols) VALUES (...),(...)" of up to
// kRowsPerStatement rows) and run with sqlExecute inside one link
// transaction per database, so a database is written whole or not at all.
// Values are our own generated data, still every text literal is quoted
// with its quotes doubled. The tables are created (host_tables) on open.
#ifndef KLV_SAMPLES_LINK_SINK_H
#define KLV_SAMPLES_LINK_SINK_H

#include <string>

#include "host/link.h"
#include "host/session.h"
#include "row_sink.h"

namespace host::samples {

class LinkSink : public RowSink {
 public:
  static constexpr int kRowsPerStatement = 400;

  // `session` must stay open while the sink is used; the data directory is
  // the one set with dbSetDirectory/dbCreateDirectory.
  explicit LinkSink(SessionId session) : session_(session) {}
  ~LinkSink() override;

  // Opens the system link (org "") or a company link (creating <org>.db
  // when missing), creates the missing host tables and begins a
  // transaction. Statuses of lnkSystem/lnkOpen, createTables and
  // lnkBeginTrans; on failure nothing stays open.
  Status open(const std::string& org) override;
  // Adds the row to the statement being built; runs the statement when it
  // is full or the table changes. sqlExecute statuses (DB_ERROR for a key
  // that exists, DB_LOCKED, DB_REFUSED); after a failure only abandon() is
  // useful.
  Status put(const Row& row) override;
  // Runs the last statement and commits. On failure everything since open
  // is rolled back. A company link is closed either way.
  Status close() override;
  void abandon() override;

  // Text of the last failure (names the database and table).
  const std::string& error() const { return error_; }

 private:
  Status flush();
  void release();

  SessionId session_;
  LinkId link_ = 0;
  bool system_ = false;
  uint32_t trans_ = 0;
  std::string org_;
  const tables::TableLayout* table_ = nullptr;  // table of the pending statement
  std::string sql_;
  int pending_ = 0;
  std::string error_;
};

}  // namespace host::samples

#endif  // KLV_SAMPLES_LINK_SINK_H
