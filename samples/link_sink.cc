// Multi-row INSERT statements through sqlExecute, one transaction per
// database.
#include "link_sink.h"

#include <charconv>
#include <cstring>

#include "host/tables/host_tables.h"

namespace host::samples {

namespace {

// Numbers go in as decimal digits; texts go in single quotes with each quote inside them doubled.
void appendValue(std::string& sql, const Value& v) {
  if (!v.isText) {
    char buf[24];
    // The 24-byte buffer holds the 20 characters of the longest int64, -9223372036854775808, so
    // to_chars always has room.
    auto r = std::to_chars(buf, buf + sizeof buf, v.i);
    sql.append(buf, r.ptr);
    return;
  }
  sql += '\'';
  for (char c : v.s) {
    // Doubling keeps the literal closed: O'Neil is written as 'O''Neil'.
    if (c == '\'') sql += '\'';
    sql += c;
  }
  sql += '\'';
}

}  // namespace

LinkSink::~LinkSink() { abandon(); }

Status LinkSink::open(const std::string& org) {
  // Any database still open from an earlier open without close is rolled back and released first.
  abandon();
  org_ = org;
  // An empty org selects the system link; system_ also decides whether release closes the link.
  system_ = org.empty();
  Status st = system_ ? lnkSystem(session_, &link_) : lnkOpen(session_, org.c_str(), true, &link_);
  if (st != 0) {
    error_ = "cannot open the database of " + (system_ ? std::string("the system") : org);
    // With link_ at zero, put and close return HOST_BAD_HANDLE and release does nothing.
    link_ = 0;
    return st;
  }
  std::string why;
  st =
      tables::createTables(link_, system_ ? tables::systemTables() : tables::companyTables(), &why);
  if (st == 0) {
    int16_t level = 0;
    st = lnkBeginTrans(link_, &level, &trans_);
    if (st != 0) why = "cannot begin a transaction";
  }
  if (st != 0) {
    error_ = (system_ ? std::string("system") : org) + ": " + why;
    // Cleared before release, so no rollback is tried for a transaction that was never begun.
    trans_ = 0;
    release();
  }
  return st;
}

Status LinkSink::put(const Row& row) {
  if (link_ == 0) return HOST_BAD_HANDLE;
  // Tables are compared by layout pointer. The first put only starts a statement, because flush
  // returns at once when nothing is pending.
  if (table_ != &row.table() || pending_ >= kRowsPerStatement) {
    Status st = flush();
    if (st != 0) return st;
  }
  if (pending_ == 0) {
    table_ = &row.table();
    sql_.clear();
    sql_ += "INSERT INTO ";
    sql_ += table_->name();
    sql_ += " (";
    // Columns follow the layout's order, so the values of each row must come in the same order.
    const auto& names = table_->names();
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) sql_ += ',';
      sql_ += names[i];
    }
    sql_ += ") VALUES ";
  } else {
    // Each row after the first is joined with a comma, as in "VALUES (...),(...)".
    sql_ += ',';
  }
  sql_ += '(';
  const auto& vals = row.values();
  for (size_t i = 0; i < vals.size(); ++i) {
    if (i) sql_ += ',';
    appendValue(sql_, vals[i]);
  }
  sql_ += ')';
  ++pending_;
  return 0;
}

Status LinkSink::flush() {
  if (pending_ == 0) return 0;
  // Cleared before the statement runs, so a failed statement is never run again and the next put
  // starts a new one.
  pending_ = 0;
  Status st = sqlExecute(link_, sql_.c_str());
  if (st != 0) {
    // The block's size is set before lnkLastError fills it. The text is read with strnlen, so a
    // text without a closing NUL stays within the field.
    DbErrorBlock e{};
    e.size = sizeof e;
    lnkLastError(link_, &e);
    error_ = (system_ ? std::string("system") : org_) + ": insert into " + table_->name() +
             " failed: " + std::string(e.text, strnlen(e.text, sizeof e.text));
  }
  return st;
}

Status LinkSink::close() {
  if (link_ == 0) return HOST_BAD_HANDLE;
  // A failed flush skips the commit, and release then rolls everything back.
  Status st = flush();
  if (st == 0) {
    int16_t level = 0;
    st = lnkCommitTrans(link_, &level, trans_);
    trans_ = 0;  // a failed outermost commit leaves no transaction open
    if (st != 0) error_ = (system_ ? std::string("system") : org_) + ": commit failed";
  }
  release();
  return st;
}

void LinkSink::abandon() { release(); }

void LinkSink::release() {
  if (link_ != 0) {
    // A rollback is tried only while a transaction begun in open is still open.
    if (trans_ != 0) {
      int16_t level = 0;
      lnkRollbackTrans(link_, &level, trans_);
    }
    // The system link belongs to the session; company links are ours.
    if (!system_) lnkClose(link_);
  }
  // Every member is reset, so the sink can be opened again for the next database.
  link_ = 0;
  trans_ = 0;
  table_ = nullptr;
  pending_ = 0;
  sql_.clear();
}

}  // namespace host::samples
