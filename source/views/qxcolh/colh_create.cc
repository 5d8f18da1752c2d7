// The after-create step of QX0120 (colh_create.h).
#include "colh_create.h"

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "design/cold_fields.h"
#include "design/composite_insert.h"
#include "design/predefined_insert.h"
#include "design/predefined_sets.h"
#include "host/runtime.h"
#include "host/table.h"
#include "lines_mode.h"
#include "predefined_columns.h"
#include "qxcolh_fields.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"

namespace qxcolh {

using qxdesign::PredefinedColumnSet;
using qxdesign::PredefinedColumnSets;
using qxdesign::PredefinedSetFields;

namespace {

// Makes sure the lines table exists on the instance's link: creates it
// through QX0121 when it is missing. *created tells whether it was.
host::Status EnsureLinesTable(tmpl::ViewInstance* v, bool* created) {
  *created = false;
  // The catalogue entry of QXCOLD on the link, into `info` (not used):
  // 0 when the table exists, DB_TABLE_MISSING when it does not; any other
  // status is a database failure, reported here.
  host::TableInfo info;
  host::Status s = host::tblProbe(v->wLinkNo, &qxdesign::cold::kStoredSpec, &info);
  if (s == host::VIEW_OK) return s;
  if (s != host::DB_TABLE_MISSING) return tmpl::dbErrorV(v, s);
  // QX0121 creates its own tables (the view's layout is its own) on the
  // instance's link for the instance's session. It runs inside the table
  // creation's transaction, so a later failure rolls the new table back
  // with the rest. The plug-in stays loaded in the composite slot (released
  // when the instance closes); a failure is posted by QX0121 or the
  // runtime and returned as it came.
  s = tmpl::LoadOneView(v, kLookupLines);
  if (host::isError(s)) return s;
  s = host::viewCreate(tmpl::RvhOf(v->composites[kLookupLines]), v->hpib, v->wLinkNo);
  if (host::isError(s)) return s;
  *created = true;
  return host::VIEW_OK;
}

// Whether the lines table holds a line of set `id`. The set's code goes
// into the record first: a browse of the lines keeps to the set the record
// names.
host::Status SetHasLines(const tmpl::CompositeSlot& lines, const qxdesign::CompositeFields& fields,
                         const char* id, bool* has) {
  *has = false;
  host::Status s = tmpl::viewExtendedInit(lines);
  if (host::isError(s)) return s;
  const auto setId = fields.find("COLSETID");
  if (setId == fields.end()) return host::HOST_BAD_ARGUMENT;
  s = tmpl::viewExtendedPut(lines, setId->second.number, id, static_cast<int32_t>(std::strlen(id)),
                            false);
  if (host::isError(s)) return s;
  const std::string filter = std::string("COLSETID = \"") + id + "\"";
  s = tmpl::viewExtendedBrowse(lines, filter.c_str(), true);
  if (host::isError(s)) return s;
  s = tmpl::viewExtendedFetch(lines);
  if (s == host::VIEW_OK) {
    *has = true;
    return s;
  }
  return s == host::VIEW_END ? host::VIEW_OK : s;
}

// The fields of QX0121 the predefined columns write, found in `lines`.
host::Status FindLineFields(const tmpl::CompositeSlot& lines, qxdesign::CompositeFields* fields) {
  std::set<std::string> names;
  for (const PredefinedColumn& c : PredefinedColumns())
    for (const qxdesign::FieldValue& f : PredefinedColumnFields(c)) names.insert(f.field);
  return qxdesign::FindCompositeFields(lines, names, fields);
}

// A predefined record through composite `k` of `v`
// (qxdesign::InsertThroughComposite, its refusals posted for v's session).
host::Status InsertThrough(tmpl::ViewInstance* v, int32_t k,
                           const qxdesign::CompositeFields& fields,
                           const std::vector<qxdesign::FieldValue>& values) {
  return qxdesign::InsertThroughComposite(v->composites[k], v->hpib, v->desc->composites[k].viewId,
                                          fields, values);
}

// Inserts the columns of predefined set `id` through the lines lookup of
// `v` (composite kLookupLines).
host::Status InsertSetColumns(tmpl::ViewInstance* v, const qxdesign::CompositeFields& fields,
                              const char* id) {
  for (const PredefinedColumn& c : PredefinedColumns()) {
    if (std::string(c.set) != id) continue;
    const host::Status s = InsertThrough(v, kLookupLines, fields, PredefinedColumnFields(c));
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

// Restores one missing set: its header through the instance's second
// instance of this view (composite kLookupSelf) and, unless the lines table
// holds lines of the set already, its columns through its lines lookup.
host::Status RestoreSet(tmpl::ViewInstance* v, const qxdesign::CompositeFields& headerFields,
                        const qxdesign::CompositeFields& lineFields,
                        const PredefinedColumnSet& set) {
  host::Status s = InsertThrough(v, kLookupSelf, headerFields, PredefinedSetFields(set));
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& lines = v->composites[kLookupLines];
  bool has = false;
  s = SetHasLines(lines, lineFields, set.id, &has);
  if (host::isError(s) || has) return s;
  return WritingLines(lines, [&] { return InsertSetColumns(v, lineFields, set.id); });
}

host::Status InsertColumns(tmpl::ViewInstance* v) {
  bool created = false;
  host::Status s = EnsureLinesTable(v, &created);
  if (host::isError(s)) return s;
  s = tmpl::OpenComposite(v, kLookupLines);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& lines = v->composites[kLookupLines];

  qxdesign::CompositeFields fields;
  s = FindLineFields(lines, &fields);
  if (host::isError(s)) return s;

  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    bool has = false;
    if (!created) {
      s = SetHasLines(lines, fields, set.id, &has);
      if (host::isError(s)) return s;
    }
    if (has) continue;
    s = WritingLines(lines, [&] { return InsertSetColumns(v, fields, set.id); });
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

}  // namespace

host::Status ColhAfterCreate(tmpl::ViewInstance* v) {
  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    const host::Status s = qxdesign::InsertPredefined(v, PredefinedSetFields(set));
    if (host::isError(s)) return s;
  }
  return InsertColumns(v);
}

host::Status ColhRestorePredefined(tmpl::ViewInstance* v) {
  host::Status s = tmpl::OpenComposite(v, kLookupSelf);
  if (host::isError(s)) return s;
  s = tmpl::OpenComposite(v, kLookupLines);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& self = v->composites[kLookupSelf];
  const tmpl::CompositeSlot& lines = v->composites[kLookupLines];

  std::set<std::string> names;
  for (const PredefinedColumnSet& set : PredefinedColumnSets())
    for (const qxdesign::FieldValue& f : PredefinedSetFields(set)) names.insert(f.field);
  qxdesign::CompositeFields headerFields;
  s = qxdesign::FindCompositeFields(self, names, &headerFields);
  if (host::isError(s)) return s;
  qxdesign::CompositeFields lineFields;
  s = FindLineFields(lines, &lineFields);
  if (host::isError(s)) return s;
  const auto setId = headerFields.find("COLSETID");
  if (setId == headerFields.end()) return host::HOST_BAD_ARGUMENT;

  for (const PredefinedColumnSet& set : PredefinedColumnSets()) {
    // A set that exists is the user's now, whatever it holds.
    int32_t exists = 0;
    s = tmpl::viewExtendedInit(self);
    if (!host::isError(s))
      s = tmpl::viewExtendedPut(self, setId->second.number, set.id,
                                static_cast<int32_t>(std::strlen(set.id)), false);
    if (!host::isError(s)) s = tmpl::viewExtendedExists(self, &exists);
    if (host::isError(s)) return s;
    if (exists != 0) continue;
    // Header and columns of a set together or not at all.
    s = tmpl::fileTransBegin(v);
    if (host::isError(s)) return s;
    s = RestoreSet(v, headerFields, lineFields, set);
    if (host::isError(s)) {
      tmpl::fileTransRollback(v);
      return s;
    }
    s = tmpl::fileTransCommit(v);
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

}  // namespace qxcolh
