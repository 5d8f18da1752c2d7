// Record images through the host table layer.
#include "table_sink.h"

#include <cstring>

#include "host/date.h"
#include "host/decimal.h"
#include "host/record.h"
#include "host/tables/host_tables.h"

namespace host::samples {

namespace {

// UTF-8 of Latin-1 characters back to Latin-1 bytes, blank-padded.
void putText(char* p, size_t size, const std::string& s) {
  // The field is blank-filled first, so a short text leaves trailing blanks; characters past size
  // are dropped.
  std::memset(p, ' ', size);
  size_t o = 0;
  for (size_t i = 0; i < s.size() && o < size; ++i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // A lead byte C2 or C3 followed by another byte is two-byte UTF-8 for 0x80–0xFF: C3 A9 gives
    // (3<<6)|0x29 = 0xE9.
    if ((c == 0xC2 || c == 0xC3) && i + 1 < s.size()) {
      p[o++] = static_cast<char>(((c & 0x03) << 6) | (static_cast<unsigned char>(s[++i]) & 0x3F));
    } else {
      p[o++] = static_cast<char>(c);
    }
  }
}

// The lowest byte is written first: v = 258 in 2 bytes gives 02 01. A negative value is stored in
// two's complement through the uint64 cast.
void putInt(char* p, int size, int64_t v) {
  for (int i = 0; i < size; ++i)
    p[i] = static_cast<char>((static_cast<uint64_t>(v) >> (8 * i)) & 0xFF);
}

}  // namespace

Status TableSink::open(const std::string& org) {
  // Closes any database left open before the new one is opened.
  abandon();
  system_ = org.empty();
  Status st = system_ ? lnkSystem(session_, &link_) : lnkOpen(session_, org.c_str(), true, &link_);
  if (st != 0) {
    link_ = 0;
    return st;
  }
  st = tables::createTables(link_, system_ ? tables::systemTables() : tables::companyTables());
  int16_t level = 0;
  if (st == 0) st = lnkBeginTrans(link_, &level, &trans_);
  // abandon rolls back a transaction that was begun and closes a company link.
  if (st != 0) abandon();
  return st;
}

Status TableSink::put(const Row& row) {
  if (link_ == 0) return HOST_BAD_HANDLE;
  const tables::TableLayout* t = &row.table();
  // operator[] adds a zero handle for a table seen for the first time, so tblOpen runs once per
  // table per database.
  TableHandle& h = handles_[t];
  if (h == 0) {
    Status st = tblOpen(link_, &t->spec(), 0, &h);
    if (st != 0) return st;
  }
  // The image is zero-filled to the record length for each row before every field is written at
  // its offset.
  image_.assign(t->recordLength(), 0);
  const auto& v = row.values();
  for (int i = 0; i < t->fieldCount(); ++i) {
    const FieldEntry& f = t->fields()[static_cast<size_t>(i)];
    char* p = image_.data() + f.offset;
    const Value& x = v[static_cast<size_t>(i)];
    Status st = 0;
    switch (f.type) {
      case kTypeText: putText(p, f.wLength, x.s); break;
      case kTypeDate: st = datePack(p, static_cast<int32_t>(x.i)); break;
      case kTypeTime: st = timePack(p, static_cast<int32_t>(x.i)); break;
      case kTypeDecimal: st = decFromScaled(p, f.wLength, x.i); break;
      // Any other type is written as a little-endian integer of the field's width.
      default: putInt(p, f.wLength, x.i);
    }
    // The first field that fails stops the row, and nothing is inserted.
    if (st != 0) return st;
  }
  return tblInsert(link_, h, image_.data(), image_.size());
}

Status TableSink::close() {
  if (link_ == 0) return HOST_BAD_HANDLE;
  int16_t level = 0;
  // All table handles are closed before the commit.
  for (auto& [t, h] : handles_) tblClose(link_, h);
  handles_.clear();
  Status st = lnkCommitTrans(link_, &level, trans_);
  trans_ = 0;
  // trans_ is already zero here, so abandon only closes a company link and clears the state.
  abandon();
  return st;
}

void TableSink::abandon() {
  if (link_ != 0) {
    for (auto& [t, h] : handles_) tblClose(link_, h);
    int16_t level = 0;
    if (trans_ != 0) lnkRollbackTrans(link_, &level, trans_);
    // The system link is not closed here.
    if (!system_) lnkClose(link_);
  }
  handles_.clear();
  link_ = 0;
  trans_ = 0;
}

}  // namespace host::samples
