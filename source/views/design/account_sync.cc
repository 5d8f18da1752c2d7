// Keeping QXAMF in step with GLAMF (account_sync.h).
#include "account_sync.h"

#include <cstring>
#include <map>

#include "host/browse.h"
#include "host/table.h"

namespace qxamf {
namespace {

// Adds a QXAMF row for each GLAMF account that has none, copying the account's audit stamp and
// starting GRPCAT at 0; sqlExecute reports the inserted row count.
constexpr char kAddMissing[] =
    "INSERT INTO QXAMF (ACCTID, AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, GRPCAT) SELECT ACCTID, "
    "AUDTDATE, AUDTTIME, AUDTUSER, AUDTORG, 0 FROM GLAMF WHERE NOT EXISTS (SELECT ACCTID From "
    "QXAMF WHERE QXAMF.ACCTID = GLAMF.ACCTID)";

// Deletes each QXAMF row whose ACCTID no longer exists in GLAMF; sqlExecute reports the deleted
// row count.
constexpr char kRemoveGone[] =
    "DELETE FROM QXAMF WHERE NOT EXISTS (SELECT ACCTID From GLAMF WHERE GLAMF.ACCTID = "
    "QXAMF.ACCTID)";

// An active account takes its group's category; one without a group, or
// whose group is not defined, takes 0.
constexpr char kGroupCategories[] =
    "UPDATE QXAMF SET GRPCAT = COALESCE((SELECT GLACGRP.GRPCOD FROM GLAMF, GLACGRP WHERE "
    "GLAMF.ACCTID = QXAMF.ACCTID AND GLACGRP.ACCTGRPCOD = GLAMF.ACCTGRPCOD), 0) WHERE ACCTID IN "
    "(SELECT ACCTID FROM GLAMF WHERE ACTIVESW = 1)";

// A host table opened under its stored description, with its fields, for
// reading a few fields by name.
class StoredTable {
 public:
  // The name is blank-padded to the fixed width of spec.name. The table is probed first so it can
  // be opened with its own record length, field and key counts. Each step stops at the first
  // failing status, which status() reports. handle_ stays 0 when the open fails.
  StoredTable(host::LinkId link, const char* name) : link_(link) {
    host::TableSpec spec{};
    std::memset(spec.name, ' ', sizeof spec.name);
    std::memcpy(spec.name, name, std::strlen(name));
    host::TableInfo info{};
    status_ = host::tblProbe(link, &spec, &info);
    if (status_ != host::VIEW_OK) return;
    spec.recordLength = info.recordLength;
    spec.fieldCount = info.fieldCount;
    spec.keyCount = info.keyCount;
    spec.kind = host::kTableStored;
    spec.key0Segments = info.key0Segments;
    status_ = host::tblOpen(link, &spec, 0, &handle_);
    if (status_ != host::VIEW_OK) return;
    fields_.resize(info.fieldCount);
    uint16_t count = 0;
    status_ = host::tblFields(link, handle_, fields_.data(), info.fieldCount, &count);
    fields_.resize(count);
    record_.resize(info.recordLength);
  }
  // Closes only a table that was opened, since handle_ is still 0 after a failed probe or open.
  ~StoredTable() {
    if (handle_ != 0) host::tblClose(link_, handle_);
  }
  StoredTable(const StoredTable&) = delete;
  StoredTable& operator=(const StoredTable&) = delete;

  host::Status status() const { return status_; }

  // The field named `name`, or nullptr.
  const host::FieldEntry* Field(const char* name) const {
    // Stored field names are blank-padded to full width, so the lookup pads `name` the same way.
    // For example, "GRPCOD" becomes "GRPCOD" plus trailing blanks and is compared byte for byte.
    char padded[sizeof(host::FieldEntry::name)];
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, name, std::strlen(name));
    for (const host::FieldEntry& f : fields_)
      if (std::memcmp(f.name, padded, sizeof padded) == 0) return &f;
    return nullptr;
  }

  // Walks the records under `filter` in key 0 order, calling `each` with
  // every record image. 0 at the end of the table, else the failing status.
  template <typename Each>
  host::Status Walk(const char* filter, Each each) {
    // tblBrowse places the first matching record in record_, and each tblFetch overwrites it.
    // `each` must therefore copy what it needs before returning. Reaching the end of the table
    // counts as success.
    host::Status s =
        host::tblBrowse(link_, handle_, 0, record_.data(), record_.size(), 0, 0, filter);
    while (s == host::VIEW_OK) {
      each(record_.data());
      s = host::tblFetch(link_, handle_, record_.data(), record_.size());
    }
    return s == host::DB_END_OF_TABLE ? host::VIEW_OK : s;
  }

 private:
  host::LinkId link_;
  host::TableHandle handle_ = 0;
  host::Status status_ = host::VIEW_OK;
  std::vector<host::FieldEntry> fields_;
  std::vector<unsigned char> record_;
};

// The text of field `f` in `record`, trailing blanks (and anything after a
// NUL) dropped.
std::string TextOf(const unsigned char* record, const host::FieldEntry& f) {
  const char* p = reinterpret_cast<const char*>(record + f.offset);
  // Stops at a NUL or at the field width, whichever comes first, so a full-width field with no NUL
  // is still bounded.
  size_t n = strnlen(p, f.wLength);
  while (n > 0 && p[n - 1] == ' ') --n;
  return std::string(p, n);
}

int16_t Int16Of(const unsigned char* record, const host::FieldEntry& f) {
  int16_t v = 0;
  // memcpy reads the two bytes without any alignment requirement on the record image.
  std::memcpy(&v, record + f.offset, sizeof v);
  return v;
}

// The active accounts whose group is blank, undefined or without a
// category: the accounts step 3 gives category 0.
host::Status ReadUnclassified(host::LinkId link, std::vector<UnclassifiedAccount>* out) {
  // Groups are read first into a map keyed by trimmed code. If two rows share a code, the later
  // one wins.
  StoredTable groups(link, "GLACGRP");
  if (groups.status() != host::VIEW_OK) return groups.status();
  const host::FieldEntry* groupCode = groups.Field("ACCTGRPCOD");
  const host::FieldEntry* category = groups.Field("GRPCOD");
  // Int16Of copies exactly two bytes, so GRPCOD must be that wide.
  if (groupCode == nullptr || category == nullptr || category->wLength != sizeof(int16_t))
    return host::DB_BAD_LAYOUT;
  std::map<std::string, int16_t> categoryOf;
  host::Status s = groups.Walk(nullptr, [&](const unsigned char* r) {
    categoryOf[TextOf(r, *groupCode)] = Int16Of(r, *category);
  });
  if (s != host::VIEW_OK) return s;

  StoredTable accounts(link, "GLAMF");
  if (accounts.status() != host::VIEW_OK) return accounts.status();
  const host::FieldEntry* acctId = accounts.Field("ACCTID");
  const host::FieldEntry* acctGroup = accounts.Field("ACCTGRPCOD");
  if (acctId == nullptr || acctGroup == nullptr) return host::DB_BAD_LAYOUT;
  // The filter matches the ACTIVESW = 1 condition of kGroupCategories. A blank group is checked
  // before the map lookup, so it is always reported as kNoGroup. Classified accounts return early
  // and are never pushed.
  return accounts.Walk("ACTIVESW = 1", [&](const unsigned char* r) {
    UnclassifiedAccount a;
    a.acctId = TextOf(r, *acctId);
    a.group = TextOf(r, *acctGroup);
    const auto g = categoryOf.find(a.group);
    if (a.group.empty()) {
      a.reason = UnclassifiedAccount::kNoGroup;
    } else if (g == categoryOf.end()) {
      a.reason = UnclassifiedAccount::kGroupMissing;
    } else if (g->second == 0) {
      a.reason = UnclassifiedAccount::kNoCategory;
    } else {
      return;
    }
    out->push_back(a);
  });
}

}  // namespace

host::Status qxamfSyncAccounts(host::LinkId link, int64_t* added, int64_t* removed,
                               std::vector<UnclassifiedAccount>* unclassified) {
  // The outputs are reset first, so every early return leaves zero counts and an empty list.
  if (added != nullptr) *added = 0;
  if (removed != nullptr) *removed = 0;
  if (unclassified != nullptr) unclassified->clear();
  int16_t level = 0;
  uint32_t id = 0;
  // All three statements run in one transaction. Categories run last, so rows added in the first
  // step also receive their group's category. Any failure rolls the whole transaction back.
  host::Status s = host::lnkBeginTrans(link, &level, &id);
  if (s != host::VIEW_OK) return s;
  int64_t inserted = 0, deleted = 0;
  s = host::sqlExecute(link, kAddMissing, &inserted);
  if (s == host::VIEW_OK) s = host::sqlExecute(link, kRemoveGone, &deleted);
  if (s == host::VIEW_OK) s = host::sqlExecute(link, kGroupCategories);
  if (s != host::VIEW_OK) {
    host::lnkRollbackTrans(link, &level, id);
    return s;
  }
  s = host::lnkCommitTrans(link, &level, id);
  if (s != host::VIEW_OK) return s;
  // The counts are published only after the commit succeeds, so a rolled-back run reports zero.
  if (added != nullptr) *added = inserted;
  if (removed != nullptr) *removed = deleted;
  if (unclassified == nullptr) return host::VIEW_OK;
  // The read happens after the commit, so a failure here leaves QXAMF in step. The list is cleared
  // so that partial results are never returned.
  s = ReadUnclassified(link, unclassified);
  if (s != host::VIEW_OK) unclassified->clear();
  return s;
}

}  // namespace qxamf
