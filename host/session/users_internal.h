// The user store's internals shared by its files (users.cc, the
// administrator's rights in users_admin.cc): the layouts of the tables the
// store keeps besides the host's organisation and user tables, a record
// image of one layout, an open table handle, a write transaction of its
// own, and the one-message failure report.
#ifndef HOST_SESSION_USERS_INTERNAL_H
#define HOST_SESSION_USERS_INTERNAL_H

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "host/link.h"
#include "host/message.h"
#include "host/record.h"
#include "host/table.h"
#include "host/tables/layout_def.h"

namespace host::store {

using tables::TableLayout;

// ASAUTH (USERID, PWHASH, ADMIN), ASSECGRP (ORGID, GROUPID, RESOURCE),
// ASSECUSR (ORGID, USERID, GROUPID), ASSECRET (NAME, VALUE): host/users.h.
const TableLayout& Auth();
const TableLayout& Groups();
const TableLayout& Members();
const TableLayout& Secrets();

// --- records and handles ----------------------------------------------------------------

// A record image of one layout: texts blank, everything else zero.
class Rec {
 public:
  explicit Rec(const TableLayout& t) : t_(t), img_(t.recordLength(), '\0') {
    for (const FieldEntry& f : t.fields())
      if (f.type == kTypeText) std::memset(img_.data() + f.offset, ' ', f.wLength);
  }
  void Set(const char* name, const std::string& value) {
    const FieldEntry& f = t_.field(name);
    std::memset(img_.data() + f.offset, ' ', f.wLength);
    std::memcpy(img_.data() + f.offset, value.data(), std::min<size_t>(value.size(), f.wLength));
  }
  void SetInt16(const char* name, int16_t value) {
    std::memcpy(img_.data() + t_.field(name).offset, &value, sizeof value);
  }
  std::string Text(const char* name) const {
    const FieldEntry& f = t_.field(name);
    std::string s(img_.data() + f.offset, f.wLength);
    const size_t nul = s.find('\0');
    if (nul != std::string::npos) s.resize(nul);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }
  int16_t Int16(const char* name) const {
    int16_t v = 0;
    std::memcpy(&v, img_.data() + t_.field(name).offset, sizeof v);
    return v;
  }
  void* data() { return img_.data(); }
  size_t size() const { return img_.size(); }
  void Wipe() { std::fill(img_.begin(), img_.end(), '\0'); }

 private:
  const TableLayout& t_;
  std::vector<char> img_;
};

// An open table handle, closed when it goes.
class Table {
 public:
  Table(LinkId link, const TableLayout& t) : link_(link) {
    status_ = tblOpen(link, &t.spec(), 0, &h_);
  }
  ~Table() {
    if (h_ != 0) tblClose(link_, h_);
  }
  Status status() const { return status_; }
  TableHandle h() const { return h_; }

 private:
  LinkId link_;
  TableHandle h_ = 0;
  Status status_ = 0;
};

// One write transaction of its own: rolled back unless committed.
class Trans {
 public:
  explicit Trans(LinkId link) : link_(link) {
    int16_t level = 0;
    status_ = lnkBeginTrans(link, &level, &id_);
  }
  ~Trans() {
    if (status_ == 0 && !done_) {
      int16_t level = 0;
      lnkRollbackTrans(link_, &level, id_);
    }
  }
  Status status() const { return status_; }
  Status Commit() {
    int16_t level = 0;
    done_ = true;
    return lnkCommitTrans(link_, &level, id_);
  }

 private:
  LinkId link_;
  uint32_t id_ = 0;
  Status status_ = 0;
  bool done_ = false;
};

inline void Post(LinkId link, const std::string& text) { msgPostText(lnkSession(link), 3, text); }

// Posts a failed table call on `table` as one message and answers it.
inline Status Failed(LinkId link, const std::string& what, Status st) {
  Post(link, what + " failed (status " + std::to_string(st) + ")");
  return st;
}

}  // namespace host::store

#endif  // HOST_SESSION_USERS_INTERNAL_H
