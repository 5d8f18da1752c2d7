// Nested transactions of a link (host/link.h): a write transaction with
// savepoints for its inner levels, read levels that share one deferred
// transaction, and the outcome of every id as it ends.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "host/link.h"
#include "link_internal.h"

namespace host {

namespace {

// Records the outcome of the innermost open level and of every level
// committed into it, and drops the level.
void endInnermost(db::Link* l, int16_t outcome) {
  auto remember = [l, outcome](uint32_t id) {
    l->ended[id] = outcome;
    while (l->ended.size() > kRememberedOutcomes) l->ended.erase(l->ended.begin());
  };
  remember(l->levels.back());
  for (uint32_t id : l->carried.back()) remember(id);
  l->levels.pop_back();
  l->carried.pop_back();
  l->readLevel.pop_back();
}

// The innermost open level committed into the one around it: its id and
// those it carried now share that level's fate.
void releaseInnermost(db::Link* l) {
  std::vector<uint32_t> moved = std::move(l->carried.back());
  moved.push_back(l->levels.back());
  l->levels.pop_back();
  l->carried.pop_back();
  l->readLevel.pop_back();
  std::vector<uint32_t>& into = l->carried.back();
  into.insert(into.end(), moved.begin(), moved.end());
}

// Rolls the write transaction back, used when a commit fails: the level
// that began it and every level inside end rolled back; read levels
// around it stay open (their deferred transaction begins again at the
// next read).
void rollbackWrite(db::Link* l) {
  if (!sqlite3_get_autocommit(l->db)) sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
  l->snapshot = false;
  const size_t base = db::linkWriteBase(l);
  const size_t keep = base < l->levels.size() ? base : 0;
  while (l->levels.size() > keep) endInnermost(l, kTransRolledBack);
  l->failed = false;
  db::linkChanged(l);
}

// Opens a level of id `tid` (read or write) on the link's stack.
void pushLevel(db::Link* l, uint32_t tid, bool read) {
  l->levels.push_back(tid);
  l->carried.emplace_back();
  l->readLevel.push_back(read);
}

// The next transaction id of the link (never 0).
uint32_t nextTransId(db::Link* l) {
  uint32_t tid = l->nextId++;
  if (l->nextId == 0) l->nextId = 1;
  return tid;
}

// The savepoint statements of one depth, as indexes of Link::savepoints.
enum SavepointStep { kSavepointBegin, kSavepointRelease, kSavepointRollbackTo };

// Runs savepoint statement `step` of the level at `depth` (its index in
// levels). A level's savepoint is named after its depth: levels end
// innermost first, so the name is unique among the open savepoints and
// the few statements are prepared once per link and depth. The engine's
// result code (SQLITE_OK when done).
int savepointRun(db::Link* l, size_t depth, SavepointStep step) {
  if (l->savepoints.size() <= depth) l->savepoints.resize(depth + 1, {nullptr, nullptr, nullptr});
  sqlite3_stmt*& st = l->savepoints[depth][step];
  if (st == nullptr) {
    static const char* const kVerb[] = {"SAVEPOINT ", "RELEASE ", "ROLLBACK TO "};
    const std::string sql = kVerb[step] + std::string("klv_t") + std::to_string(depth);
    const int rc =
        sqlite3_prepare_v3(l->db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
      st = nullptr;
      return rc;
    }
  }
  int rc = sqlite3_step(st);
  sqlite3_reset(st);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

namespace db {

// Finalizes the link's savepoint statements.
void savepointsFree(Link* l) {
  for (auto& depth : l->savepoints)
    for (sqlite3_stmt* st : depth) sqlite3_finalize(st);
  l->savepoints.clear();
}

}  // namespace db

Status lnkGetTransLevel(LinkId link, int16_t* level) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkBeginTrans(LinkId link, int16_t* level, uint32_t* id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (id == nullptr) return HOST_BAD_ARGUMENT;
  // Also ends the read levels' snapshot: the write transaction is begun
  // afresh, never upgraded from a read.
  Status st = db::linkWriteCheck(l);
  if (st != 0) return st;
  if (l->levels.size() >= 32000) return TRANS_TOO_DEEP;
  const bool writing = db::linkWriteBase(l) < l->levels.size();
  uint32_t tid = nextTransId(l);
  int rc;
  if (!writing) rc = sqlite3_exec(l->db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  else rc = savepointRun(l, l->levels.size(), kSavepointBegin);
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "begin transaction");
  pushLevel(l, tid, false);
  *id = tid;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkBeginReadTrans(LinkId link, int16_t* level, uint32_t* id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (id == nullptr) return HOST_BAD_ARGUMENT;
  if (l->levels.size() >= 32000) return TRANS_TOO_DEEP;
  const bool writing = db::linkWriteBase(l) < l->levels.size();
  if (writing && l->failed) {
    db::linkSetError(l, DB_REFUSED, "a failed write is pending on this link: roll back first");
    return DB_REFUSED;
  }
  uint32_t tid = nextTransId(l);
  int rc = SQLITE_OK;
  if (writing) {
    // Inside a write transaction a read level is a savepoint like any
    // inner level.
    rc = savepointRun(l, l->levels.size(), kSavepointBegin);
  } else if (l->levels.empty()) {
    rc = sqlite3_exec(l->db, "BEGIN DEFERRED", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) l->snapshot = true;
  }
  if (rc != SQLITE_OK) return db::linkEngineError(l, rc, "begin read transaction");
  pushLevel(l, tid, true);
  *id = tid;
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return 0;
}

Status lnkCommitTrans(LinkId link, int16_t* level, uint32_t id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (l->levels.empty() || l->levels.back() != id) {
    db::linkSetError(l, TRANS_NONE, "commit of a transaction that is not the innermost open one");
    if (level) *level = static_cast<int16_t>(l->levels.size());
    return TRANS_NONE;
  }
  const size_t at = l->levels.size() - 1;
  const size_t base = db::linkWriteBase(l);
  Status st = 0;
  if (l->failed) {
    rollbackWrite(l);
    db::linkSetError(l, DB_REFUSED, "commit refused after a failed write: transaction rolled back");
    st = DB_REFUSED;
  } else if (at == base) {
    // The level that began the write transaction commits it to the file,
    // whatever read levels are open around it.
    int rc = sqlite3_exec(l->db, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "commit");
      rollbackWrite(l);
    } else {
      endInnermost(l, kTransCommitted);
    }
  } else if (at > base) {
    int rc = savepointRun(l, at, kSavepointRelease);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "commit");
      rollbackWrite(l);
    } else {
      releaseInnermost(l);
    }
  } else if (at == 0) {
    // The outermost read level: its snapshot ends.
    db::linkSuspendRead(l);
    endInnermost(l, kTransCommitted);
  } else {
    releaseInnermost(l);
  }
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return st;
}

Status lnkRollbackTrans(LinkId link, int16_t* level, uint32_t id) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (l->levels.empty() || l->levels.back() != id) {
    db::linkSetError(l, TRANS_NONE, "rollback of a transaction that is not the innermost open one");
    if (level) *level = static_cast<int16_t>(l->levels.size());
    return TRANS_NONE;
  }
  const size_t at = l->levels.size() - 1;
  const size_t base = db::linkWriteBase(l);
  Status st = 0;
  if (at == base) {
    int rc = sqlite3_exec(l->db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK && sqlite3_get_autocommit(l->db) == 0)
      st = db::linkEngineError(l, rc, "rollback");
    endInnermost(l, kTransRolledBack);
    l->failed = false;
  } else if (at > base) {
    int rc = savepointRun(l, at, kSavepointRollbackTo);
    if (rc == SQLITE_OK) rc = savepointRun(l, at, kSavepointRelease);
    if (rc != SQLITE_OK) {
      st = db::linkEngineError(l, rc, "rollback");
      rollbackWrite(l);
    } else {
      endInnermost(l, kTransRolledBack);
    }
  } else {
    // A read level holds no writes: it ends, and the outermost one ends
    // the snapshot.
    if (at == 0) db::linkSuspendRead(l);
    endInnermost(l, kTransRolledBack);
  }
  db::linkChanged(l);
  if (level) *level = static_cast<int16_t>(l->levels.size());
  return st;
}

Status lnkTransOutcome(LinkId link, uint32_t id, int16_t* outcome) {
  db::Link* l = db::linkFind(link);
  if (l == nullptr) return HOST_BAD_HANDLE;
  if (outcome == nullptr) return HOST_BAD_ARGUMENT;
  for (size_t i = 0; i < l->levels.size(); ++i) {
    const std::vector<uint32_t>& in = l->carried[i];
    if (l->levels[i] == id || std::find(in.begin(), in.end(), id) != in.end()) {
      *outcome = kTransOpen;
      return 0;
    }
  }
  auto it = l->ended.find(id);
  if (it == l->ended.end()) return TRANS_NONE;
  *outcome = it->second;
  return 0;
}

}  // namespace host
