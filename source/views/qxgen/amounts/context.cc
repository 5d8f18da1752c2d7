// What the account rows share (context.h): reading accounts,
// descriptions of groups, segment values and companies, currency
// decimals, whether a column applies.
#include "amounts/context.h"

#include "host/master_rules.h"
#include "host/message.h"
#include "template/messages.h"

namespace qxgen::amounts {

// Reads one record's description into `desc` only when the record exists, so a missing record
// leaves `found` false and still returns success. It does nothing if the incoming status `s` has
// already failed, which lets callers chain it after their own steps.
host::Status ReadDescription(const tmpl::CompositeSlot& slot, int32_t descField, host::Status s,
                             bool* found, std::string* desc) {
  *found = false;
  host::RunningStatus run(s);
  int32_t exists = 0;
  if (run.Failed() || !run.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedExists(slot, &exists))) ||
      exists == 0)
    return run;
  char text[60];
  if (!run.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedRead(slot))) ||
      !run.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedGet(slot, descField, text, 60))))
    return run;
  *found = true;
  *desc = Trimmed(text, 60);
  return run;
}

// Blank codes yield an empty Group. Otherwise the result is looked up in r.k.groups under the
// trimmed code before the GL0055 view is read.
host::Status GroupFields(RowContext& r, const std::string& code, RowContext::Group* out) {
  *out = RowContext::Group{};
  const std::string key = Trimmed(code.data(), code.size());
  if (key.empty()) return host::VIEW_OK;
  if (auto it = r.k.groups.find(key); it != r.k.groups.end()) {
    *out = it->second;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot g{};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(r.v, r.c, "GL0055", &g))) return s;
  const std::string padded = Padded(key, 12);
  bool found = false;
  std::string desc;
  // The code is written padded to 12 characters before the description is read.
  if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(g, kGrpCode, padded.data(), 12, false))) ||
      !s.Ok(ReadDescription(g, kGrpDesc, s, &found, &desc)))
    return s;
  if (found) {
    int16_t category = 0;
    if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedGet(g, kGrpCategory, &category, 2)))) return s;
    out->desc = desc;
    out->category = category;
    out->catName = host::groupCategoryName(category);
  }
  // A group that was not found is cached too, as an empty Group, so the view is asked once per
  // code. A failed read returns before this line and caches nothing.
  r.k.groups[key] = *out;
  return s;
}

// r.k.acctSeg of 0 means not read yet. After one read it holds 1 to 10, or -1 when there is no
// account segment.
host::Status AccountSegment(RowContext& r, int* out) {
  if (r.k.acctSeg != 0) {
    *out = r.k.acctSeg;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot o{};
  char seg[6] = {' ', ' ', ' ', ' ', ' ', ' '};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(r.v, r.c, "GL0005", &o)) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedInit(o))) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedRead(o))) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedGet(o, kOptAcctSeg, seg, 6))))
    return s;
  // Only the sixth character is read past the "000010" case: "000003" gives 3, and "000000" gives
  // -1.
  if (std::memcmp(seg, "000010", 6) == 0) r.k.acctSeg = 10;
  else if (seg[5] >= '1' && seg[5] <= '9') r.k.acctSeg = seg[5] - '0';
  else r.k.acctSeg = -1;  // no account segment
  *out = r.k.acctSeg;
  return s;
}

// An empty value, or the segment that is the account segment, yields an empty description. Other
// (segment, trimmed value) pairs are cached, including ones with no record.
host::Status SegValueDesc(RowContext& r, int seg, const std::string& value, std::string* out) {
  out->clear();
  const std::string v = Trimmed(value.data(), value.size());
  if (v.empty()) return host::VIEW_OK;
  int acctSeg = 0;
  host::RunningStatus s;
  if (!s.Ok(AccountSegment(r, &acctSeg)) || seg == acctSeg) return s;
  const auto key = std::make_pair(seg, v);
  if (auto it = r.k.segValues.find(key); it != r.k.segValues.end()) {
    *out = it->second;
    return s;
  }
  tmpl::CompositeSlot sv{};
  if (!s.Ok(CompanyView(r.v, r.c, "GL0021", &sv))) return s;
  char id[12];
  // The segment number is written as six digits, so segment 4 becomes "000004".
  std::snprintf(id, sizeof id, "%06d", seg % 1000000);
  const std::string padded = Padded(v, 15);
  bool found = false;
  if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sv, kSvSeg, id, 6, true))) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(sv, kSvValue, padded.data(), 15, true))) ||
      !s.Ok(ReadDescription(sv, kSvDesc, s, &found, out)))
    return s;
  r.k.segValues[key] = *out;
  return s;
}

// haveCoyDesc marks the read as done, because an empty description is a valid cached answer. A
// failed read leaves both fields untouched.
host::Status CompanyDesc(RowContext& r, std::string* out) {
  if (r.k.haveCoyDesc) {
    *out = r.k.coyDesc;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot orgs{};
  const std::string org = Padded(r.c.id.orgId, 6);
  bool found = false;
  std::string desc;
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(r.v, ASORGS, &orgs)) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedPut(orgs, kOrgId, org.data(), 6, true))) ||
      !s.Ok(ReadDescription(orgs, kOrgDesc, s, &found, &desc)))
    return s;
  r.k.coyDesc = desc;
  r.k.haveCoyDesc = true;
  *out = r.k.coyDesc;
  return s;
}

host::Status CurrencyDecimals(RowContext& r, const std::string& code, int16_t* out) {
  if (auto it = r.k.decimals.find(code); it != r.k.decimals.end()) {
    *out = it->second;
    return host::VIEW_OK;
  }
  host::RunningStatus s;
  // The system link is fetched once and kept in r.k.system for later currencies.
  if (r.k.system == 0 && !s.Ok(GEN_TRACED("qxgen4", host::lnkSystem(r.v->hpib, &r.k.system))))
    return s;
  // A currency the system database does not hold has two decimals; any
  // other answer of the read is the run's.
  host::CurrencyRecord rec;
  const host::Status q = host::currencyRead(r.k.system, code, &rec);
  // DB_NOT_FOUND is let through here so that the default can apply below.
  if (q != host::DB_NOT_FOUND && !s.Ok(GEN_TRACED("qxgen4", q))) return s;
  // Decimals outside the currency's rule would round every amount of the
  // column wrongly: the run stops naming the record.
  const std::string fault =
      q == host::DB_NOT_FOUND ? "" : host::currencyRecordFault(code, rec.decimals);
  if (!fault.empty()) {
    host::msgPostText(r.v->hpib, tmpl::kSeverityError, fault);
    return host::VIEW_CHECK_FAILED;
  }
  *out = q == host::DB_NOT_FOUND ? 2 : rec.decimals;
  r.k.decimals[code] = *out;
  return s;
}

// COYREFTYPE 1 compares 6-character padded company IDs, COYREFTYPE 2 tests membership in the
// group, and any other type applies to every company.
host::Status ColumnApplies(RowContext& r, const ColdRow& col, bool* applies) {
  const std::string org = r.c.id.orgId;
  *applies = true;
  switch (col.Int(ColdId("COYREFTYPE"))) {
    case 1: {
      const std::string from = Padded(col.Text(ColdId("ORGID")), 6),
                        to = Padded(col.Text(ColdId("ORGIDTO")), 6);
      const std::string me = Padded(org, 6);
      // A range's blank end is open: a blank ORGID lies below every
      // company, a blank ORGIDTO is taken as no upper end.
      if (col.Int(ColdId("COYRANGE")) != 0)
        *applies = !(me < from) && (col.Text(ColdId("ORGIDTO")).empty() || !(me > to));
      else *applies = col.Text(ColdId("ORGID")).empty() || from == me;
      return host::VIEW_OK;
    }
    case 2: break;
    default: return host::VIEW_OK;
  }
  *applies = false;
  const std::string group = tmpl::FilterQuote(Padded(col.Text(ColdId("GROUPID")), 12));
  // Both bounds are the same padded, quoted ID, so the browse matches only that exact group; a
  // group whose ID is a prefix, such as G against G"1 %, is not selected.
  const std::string filter = "GROUPID >= " + group + " AND GROUPID <= " + group;
  tmpl::CompositeSlot head{}, lines{};
  host::RunningStatus s;
  if (!s.Ok(OpenSlot(r.v, QXCOYH2, &head)) || !s.Ok(OpenSlot(r.v, QXCOYD2, &lines)) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(head))) ||
      !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(head, filter.c_str(), true))))
    return s;
  // Every header and every member line is read, with no early exit once a match is found. The
  // result is final only when VIEW_END of the headers returns.
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(head);
    if (f == host::VIEW_END) return s;
    if (!s.Ok(f)) return GEN_TRACED("qxgen4", s);
    char groupId[12];
    if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedGet(head, kCoyGroupId, groupId, 12))) ||
        !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedRecordClear(lines))))
      return s;
    // The members' browse keeps to the group their record holds.
    const std::string memberFilter = "GROUPID = " + tmpl::FilterQuote(Str(groupId, 12));
    if (!s.Ok(
            GEN_TRACED("qxgen4", tmpl::viewExtendedPut(lines, kCoyGroupId, groupId, 12, false))) ||
        !s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedBrowse(lines, memberFilter.c_str(), true))))
      return s;
    for (;;) {
      const host::Status m = tmpl::viewExtendedFetch(lines);
      if (m == host::VIEW_END) break;
      if (!s.Ok(m)) return GEN_TRACED("qxgen4", s);
      char member[6];
      if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedGet(lines, kCoyOrgId, member, 6)))) return s;
      // `org` is the unpadded ID, so the member field is trimmed before the comparison.
      if (Trimmed(member, 6) == org) *applies = true;
    }
  }
}

}  // namespace qxgen::amounts
