// Application records in the system database's APPREC table.
#include "host/apprec.h"

#include <cstring>
#include <map>
#include <string>

#include "host/link.h"
#include "host/record.h"
#include "host/table.h"

namespace host {

namespace {

// APPREC: ORGID t6, APPID t2, SEQ t2, PRODUCT t2 (key 0), audit stamp,
// HOSTDATA t24, VERSION t3, LEVEL i16.
constexpr uint16_t kRecLen = 65;

// Builds APPREC's field entries, its key description and its table spec. apprOpen passes them to
// tblProbe, tblCreate and tblOpen. The offsets and sizes in d give rows of kRecLen bytes.
struct ApprecTable {
  FieldEntry fields[11];
  uint16_t keys[6] = {0, 4, 0, 1, 2, 3};
  TableSpec spec;
  ApprecTable() {
    struct D {
      const char* n;
      uint16_t off, size, type;
    };
    const D d[11] = {{"ORGID", 0, 6, kTypeText},      {"APPID", 6, 2, kTypeText},
                     {"SEQ", 8, 2, kTypeText},        {"PRODUCT", 10, 2, kTypeText},
                     {"AUDTDATE", 12, 5, kTypeDate},  {"AUDTTIME", 17, 5, kTypeTime},
                     {"AUDTUSER", 22, 8, kTypeText},  {"AUDTORG", 30, 6, kTypeText},
                     {"HOSTDATA", 36, 24, kTypeText}, {"VERSION", 60, 3, kTypeText},
                     {"LEVEL", 63, 2, kTypeInt16}};
    for (int i = 0; i < 11; ++i) {
      // Each name is padded with blanks across the whole name field, and then the text is copied
      // over its start. No NUL is written, so a name is only ever read at the field's full width.
      memset(fields[i].name, ' ', sizeof fields[i].name);
      memcpy(fields[i].name, d[i].n, strlen(d[i].n));
      fields[i].offset = d[i].off;
      fields[i].wLength = d[i].size;
      fields[i].type = d[i].type;
      fields[i].decimals = 0;
    }
    memset(spec.name, ' ', sizeof spec.name);
    memcpy(spec.name, "APPREC", 6);
    spec.recordLength = kRecLen;
    spec.fieldCount = 11;
    // The table has one key, key 0, with four segments.
    spec.keyCount = 1;
    spec.kind = kTableStored;
    spec.key0Segments = 4;
    spec.reserved = 0;
  }
};

// A function-local static, built on the first call and shared by every handle afterwards.
const ApprecTable& layout() {
  static const ApprecTable l;
  return l;
}

// The session, the company whose rows the handle sees, the system link and the open table. Every
// call on the handle goes through these.
struct Handle {
  SessionId session;
  std::string org;
  LinkId link;
  TableHandle table;
};

// Open handles by id. g_next is the next id to try, and it skips 0, so 0 is never issued and stays
// free to mean "no handle".
std::map<AppRecHandle, Handle> g_handles;
AppRecHandle g_next = 1;

// The row image of a record for the handle's company.
void toRow(const Handle& h, const AppRecord& r, uint8_t* row) {
  // The blank fill comes first, so a company shorter than six bytes is padded ("OTHER" becomes
  // "OTHER "). One longer than six is cut to its first six bytes.
  memset(row, ' ', kRecLen);
  memcpy(row, h.org.data(), h.org.size() < 6 ? h.org.size() : 6);
  memcpy(row + 6, r.app, 2);
  memcpy(row + 8, r.seq, 2);
  memcpy(row + 10, r.product, 2);
  // Zeros cover the date and time stamps (bytes 12..21). AUDTUSER and AUDTORG (bytes 22..35) keep
  // the blanks.
  memset(row + 12, 0, 10);  // stamp dates are written by the table layer
  memcpy(row + 36, r.host, 24);
  memcpy(row + 60, r.version, 3);
  memcpy(row + 63, &r.level, 2);
}

// Copies back every column except ORGID and the audit stamp.
void fromRow(const uint8_t* row, AppRecord* r) {
  memcpy(r->app, row + 6, 2);
  memcpy(r->seq, row + 8, 2);
  memcpy(r->product, row + 10, 2);
  memcpy(r->host, row + 36, 24);
  memcpy(r->version, row + 60, 3);
  memcpy(&r->level, row + 63, 2);
}

Handle* find(AppRecHandle h) {
  auto it = g_handles.find(h);
  return it == g_handles.end() ? nullptr : &it->second;
}

// With own set, the record's application must equal its product; without it, they must differ. A
// mismatch returns HOST_BAD_ARGUMENT before anything is written. HOSTDATA is built as 24
// characters plus a NUL: the session date in 8 digits, the user padded or cut to 8, then 8 blanks.
// For example, date 20240315 and user "ADMIN" give "20240315ADMIN" followed by 11 blanks.
Status insert(AppRecHandle hh, AppRecord* rec, bool own) {
  Handle* h = find(hh);
  if (h == nullptr) return HOST_BAD_HANDLE;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  bool same = memcmp(rec->app, rec->product, 2) == 0;
  if (same != own) return HOST_BAD_ARGUMENT;
  char host[25];
  snprintf(host, sizeof host, "%08d%-8.8s%-8s", static_cast<int>(sessionDate(h->session)),
           sessionUser(h->session).c_str(), "");
  memcpy(rec->host, host, 24);
  uint8_t row[kRecLen];
  toRow(*h, *rec, row);
  return tblInsert(h->link, h->table, row, kRecLen);
}

// Reads the row with rec's key into row (it becomes current).
Status readRow(Handle* h, const AppRecord& rec, uint8_t* row) {
  // The key columns come from rec and the company comes from the handle. Key 0 then finds the row,
  // so the same AppRecord can be read under each company.
  toRow(*h, rec, row);
  return tblRead(h->link, h->table, 0, row, kRecLen);
}

}  // namespace

Status apprOpen(SessionId s, const char* org, AppRecHandle* out) {
  if (out == nullptr) return HOST_BAD_ARGUMENT;
  *out = 0;
  if (!sessionValid(s)) return HOST_BAD_HANDLE;
  // A null org falls back to the session's company; an empty company is refused.
  std::string company = org ? org : sessionOrg(s);
  if (company.empty()) return HOST_BAD_ARGUMENT;
  LinkId link = 0;
  if (Status st = lnkSystem(s, &link)) return st;
  const ApprecTable& l = layout();
  TableInfo info;
  Status st = tblProbe(link, &l.spec, &info);
  // Only a missing table is created. Any other probe failure is returned as it is.
  if (st == DB_TABLE_MISSING) st = tblCreate(link, &l.spec, l.fields, l.keys);
  if (st != 0) return st;
  TableHandle t = 0;
  if ((st = tblOpen(link, &l.spec, 0, &t)) != 0) return st;
  AppRecHandle id = 0;
  // Tries at most 65535 ids, wrapping g_next past 0. If every id tried is taken, the table just
  // opened is closed again.
  for (int tries = 0; tries < 65535 && id == 0; ++tries) {
    AppRecHandle c = g_next++;
    if (g_next == 0) g_next = 1;
    if (c != 0 && !g_handles.count(c)) id = c;
  }
  if (id == 0) {
    tblClose(link, t);
    return HOST_BAD_ARGUMENT;
  }
  g_handles[id] = Handle{s, company, link, t};
  *out = id;
  return 0;
}

Status apprClose(AppRecHandle hh) {
  Handle* h = find(hh);
  if (h == nullptr) return HOST_BAD_HANDLE;
  tblClose(h->link, h->table);  // already gone when the link was closed
  g_handles.erase(hh);
  return 0;
}

Status apprRead(AppRecHandle hh, AppRecord* rec) {
  Handle* h = find(hh);
  if (h == nullptr) return HOST_BAD_HANDLE;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  uint8_t row[kRecLen];
  // rec carries the key in and receives the record out, but only on success.
  Status st = readRow(h, *rec, row);
  if (st == 0) fromRow(row, rec);
  return st;
}

Status apprInsertOwn(AppRecHandle h, AppRecord* rec) { return insert(h, rec, true); }
Status apprInsertOther(AppRecHandle h, AppRecord* rec) { return insert(h, rec, false); }

Status apprUpdate(AppRecHandle hh, const AppRecord* rec) {
  Handle* h = find(hh);
  if (h == nullptr) return HOST_BAD_HANDLE;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  uint8_t row[kRecLen];
  // Reading first makes the row current and keeps its other columns, such as HOSTDATA and the
  // stamp. Only VERSION and LEVEL are overwritten.
  Status st = readRow(h, *rec, row);
  if (st != 0) return st;
  memcpy(row + 60, rec->version, 3);
  memcpy(row + 63, &rec->level, 2);
  return tblUpdate(h->link, h->table, row, kRecLen);
}

Status apprDelete(AppRecHandle hh, const AppRecord* rec) {
  Handle* h = find(hh);
  if (h == nullptr) return HOST_BAD_HANDLE;
  if (rec == nullptr) return HOST_BAD_ARGUMENT;
  uint8_t row[kRecLen];
  Status st = readRow(h, *rec, row);
  if (st != 0) return st;
  // Deletes the row that readRow made current.
  return tblDelete(h->link, h->table);
}

}  // namespace host
