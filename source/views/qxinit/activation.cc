// The activation stages (activation.h).
#include "activation.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "design/account_sync.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/table.h"
#include "template/messages.h"

namespace qxinit {

const char* const kSubviewIds[kSubviewCount] = {
    "QX0001", "QX0010", "QX0011", "QX0020", "QX0021", "QX0030", "QX0035", "QX0040", "QX0041",
    "QX0110", "QX0111", "QX0120", "QX0121", "QX0130", "QX0190", "QX0400", "QX0405", "QX0401",
    "QX0411", "QX0412", "QX0413", "QX0414", "QX0415", "QX0410", "QX0420", "GL0110", "GL0001",
};

namespace {

constexpr int32_t kRequestTableCount = 5;  // identifyEntry: number of stored tables
constexpr int32_t kRequestTableNames = 6;  // identifyEntry: their names, 8 characters each
constexpr size_t kTableNameChars = 8;

host::Status Report(const ActivationRun& run, host::Status s) {
  return tmpl::dbError(*run.desc, run.link, run.session, s);
}

// `work` in one write transaction of the company link: committed when it
// answers no error, else rolled back; a failing begin or commit is
// reported and answered.
template <typename Work>
host::Status InOneTransaction(const ActivationRun& run, Work work) {
  int16_t level = 0;
  uint32_t id = 0;
  host::Status s = host::lnkBeginTrans(run.link, &level, &id);
  if (s != host::VIEW_OK) return Report(run, s);
  s = work();
  if (host::isError(s)) {
    host::lnkRollbackTrans(run.link, &level, id);
    return s;
  }
  const host::Status c = host::lnkCommitTrans(run.link, &level, id);
  return c == host::VIEW_OK ? s : Report(run, c);
}

// The key of the application record of `app` that the product owns.
void RecordKey(host::AppRecord* rec, const char* app) {
  *rec = host::AppRecord{};
  std::memcpy(rec->app, app, 2);
  std::memcpy(rec->seq, "00", 2);
  std::memcpy(rec->product, "QX", 2);
}

host::Status ViewTableNames(ActivationRun& run, int e, std::vector<std::string>* names);

// The names of entry e's stored tables (8 characters, blank-padded). The
// account view is the product's extension over the host's accounts: it
// names its base's tables before its own, and only its own are the
// product's to create, probe and drop.
host::Status TableNames(ActivationRun& run, int e, std::vector<std::string>* names) {
  host::Status s = ViewTableNames(run, e, names);
  if (host::isError(s) || e != kEntryAccounts) return s;
  std::vector<std::string> base;
  s = ViewTableNames(run, kEntryGlAccounts, &base);
  if (host::isError(s)) return s;
  for (const std::string& name : base)
    names->erase(std::remove(names->begin(), names->end(), name), names->end());
  return host::VIEW_OK;
}

host::Status ViewTableNames(ActivationRun& run, int e, std::vector<std::string>* names) {
  names->clear();
  host::RvHandle rvh = 0;
  host::Status s = run.views->Load(e, &rvh);
  if (host::isError(s)) return s;
  uint16_t count = 0;
  s = host::rvIdentify(rvh, run.session, kRequestTableCount, nullptr, 0, &count);
  if (host::isError(s)) return s;
  if (count == 0) return host::VIEW_OK;
  std::string buffer(count * kTableNameChars, ' ');
  s = host::rvIdentify(rvh, run.session, kRequestTableNames, buffer.data(),
                       static_cast<int32_t>(buffer.size()), nullptr);
  if (host::isError(s)) return s;
  for (uint16_t t = 0; t < count; ++t)
    names->push_back(buffer.substr(t * kTableNameChars, kTableNameChars));
  return host::VIEW_OK;
}

// 0 with *exists; a failing probe reported and answered.
host::Status ProbeTable(ActivationRun& run, const std::string& name, bool* exists) {
  host::TableSpec spec{};
  std::memcpy(spec.name, name.data(), kTableNameChars);
  host::TableInfo info{};
  const host::Status s = host::tblProbe(run.link, &spec, &info);
  *exists = s == host::VIEW_OK;
  if (s == host::VIEW_OK || s == host::DB_TABLE_MISSING) return host::VIEW_OK;
  return Report(run, s);
}

}  // namespace

int EntryOf(const char* viewId) {
  for (int e = 0; e < kSubviewCount; ++e)
    if (std::strcmp(kSubviewIds[e], viewId) == 0) return e;
  return -1;
}

host::Status ProbeViewTables(ActivationRun& run, int e, bool* all, bool* any) {
  *all = true;
  *any = false;
  std::vector<std::string> names;
  host::Status s = TableNames(run, e, &names);
  if (host::isError(s)) return s;
  for (const std::string& name : names) {
    bool exists = false;
    s = ProbeTable(run, name, &exists);
    if (host::isError(s)) return s;
    *all = *all && exists;
    *any = *any || exists;
  }
  return host::VIEW_OK;
}

host::Status CreateViewTables(ActivationRun& run, int e) {
  bool all = false, any = false;
  host::Status s = ProbeViewTables(run, e, &all, &any);
  if (host::isError(s) || all) return s;
  host::RvHandle rvh = 0;
  s = run.views->Load(e, &rvh);
  if (host::isError(s)) return s;
  // The view reports its own failure (the table that exists, the insert
  // its after-create hook could not make). Its tables and the predefined
  // records its create writes land in one transaction: an activation
  // stopped part-way leaves each view whole or absent, never a view with
  // some of its tables, which no later create could finish.
  return InOneTransaction(run, [&] { return host::viewCreate(rvh, run.session, run.link); });
}

host::Status DropViewTables(ActivationRun& run, int e) {
  std::vector<std::string> names;
  host::Status s = TableNames(run, e, &names);
  if (host::isError(s)) return s;
  std::vector<std::string> present;
  for (const std::string& name : names) {
    bool exists = false;
    s = ProbeTable(run, name, &exists);
    if (host::isError(s)) return s;
    if (exists) present.push_back(name);
  }
  if (present.empty()) return host::VIEW_OK;
  if (present.size() == names.size()) {
    host::RvHandle rvh = 0;
    s = run.views->Load(e, &rvh);
    if (host::isError(s)) return s;
    return host::viewDrop(rvh, run.session, run.link);
  }
  // A view whose tables are only partly there: its own drop would stop at
  // the first missing one, so the ones present go by name.
  for (const std::string& name : present) {
    s = host::tblDropByName(run.link, name.c_str());
    if (s != host::VIEW_OK && s != host::DB_TABLE_MISSING) return Report(run, s);
  }
  return host::VIEW_OK;
}

host::Status SyncAccountExtension(ActivationRun& run) {
  host::Status s = CreateViewTables(run, kEntryAccounts);
  if (host::isError(s)) return s;
  s = qxamf::qxamfSyncAccounts(run.link);
  if (s != host::VIEW_OK) return Report(run, s);
  return host::VIEW_OK;
}

host::Status NewActivation(ActivationRun& run) {
  // All of it in one transaction of the link: an activation stopped
  // part-way (killed, a full disk) leaves nothing of itself behind, and
  // the next one starts from what was there before.
  return InOneTransaction(run, [&run] {
    host::Status merged = host::VIEW_OK;
    for (int e = 0; e <= kEntryAccounts; ++e) {
      const host::Status s = CreateViewTables(run, e);
      if (host::isError(s)) return s;
      merged = host::mergeStatus(merged, s);
      if (run.progress) run.progress->Step(e + 1);
    }
    host::Status s = EnsureOptions(run);
    if (host::isError(s)) return s;
    merged = host::mergeStatus(merged, s);
    s = SyncAccountExtension(run);
    if (host::isError(s)) return s;
    return host::mergeStatus(merged, s);
  });
}

host::Status Deactivate(ActivationRun& run) {
  // The record goes first: from then on the company reads as not
  // activated, which stays true whether the drops land or not.
  host::AppRecord rec;
  RecordKey(&rec, "QX");
  host::Status s = host::apprDelete(run.apprec, &rec);
  if (s != host::VIEW_OK && s != host::DB_NOT_FOUND) {
    tmpl::PostDbErrorAt(*run.desc, run.session, 0, 0, s, nullptr);
    return s;
  }
  // Every product table in one transaction: a deactivation stopped
  // part-way leaves all of them or none.
  s = InOneTransaction(run, [&run] {
    for (int e = 0; e < kProductViews; ++e) {
      const host::Status d = DropViewTables(run, e);
      if (host::isError(d)) return d;
    }
    return host::Status{host::VIEW_OK};
  });
  return host::isError(s) ? s : host::Status{host::VIEW_OK};
}

host::Status ReadProductRecord(ActivationRun& run, bool* found, char version[4], int16_t* level) {
  host::AppRecord rec;
  RecordKey(&rec, "QX");
  const host::Status s = host::apprRead(run.apprec, &rec);
  *found = s == host::VIEW_OK;
  std::memset(version, 0, 4);
  *level = 0;
  if (s == host::DB_NOT_FOUND || s == host::DB_END_OF_TABLE) return host::VIEW_OK;
  if (s != host::VIEW_OK) {
    tmpl::PostDbErrorAt(*run.desc, run.session, 0, 0, s, nullptr);
    return s;
  }
  std::memcpy(version, rec.version, 3);
  *level = rec.level;
  return host::VIEW_OK;
}

host::Status WriteAppRecord(ActivationRun& run, const char* app, const char* version,
                            int16_t level) {
  host::AppRecord rec;
  RecordKey(&rec, app);
  host::Status s = host::apprRead(run.apprec, &rec);
  if (s == host::VIEW_OK) {
    std::memcpy(rec.version, version, 3);
    rec.level = level;
    s = host::apprUpdate(run.apprec, &rec);
  } else if (s == host::DB_NOT_FOUND || s == host::DB_END_OF_TABLE) {
    RecordKey(&rec, app);
    std::memcpy(rec.version, version, 3);
    rec.level = level;
    s = std::memcmp(app, "QX", 2) == 0 ? host::apprInsertOwn(run.apprec, &rec)
                                       : host::apprInsertOther(run.apprec, &rec);
  }
  if (s != host::VIEW_OK) {
    tmpl::PostDbErrorAt(*run.desc, run.session, 0, 0, s, nullptr);
    return s;
  }
  return host::VIEW_OK;
}

host::Status WriteAppRecords(ActivationRun& run) {
  // The product's own record last: it is what says the company is
  // activated, so it is written once everything else is.
  const host::Status s = WriteAppRecord(run, "GL", kDataVersion, kDataLevel);
  if (s != host::VIEW_OK) return s;
  return WriteAppRecord(run, "QX", kDataVersion, kDataLevel);
}

}  // namespace qxinit
