// Writing a run's work tables into the output views (transfer.h).
//
// Map: traces, cancel and puts; clearing the last cube (QX0420; its
// records are made in last_cube.cc); one table's transfer; the driver.
#include "transfer.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "design/output_catalogue.h"
#include "host/alloc.h"
#include "host/message.h"
#include "host/record.h"
#include "host/runtime.h"
#include "host/table.h"
#include "host/text.h"
#include "host/trace.h"
#include "last_cube.h"
#include "template/field_info.h"
#include "template/field_types.h"
#include "template/fieldblock.h"
#include "template/filter_text.h"
#include "template/init_verify.h"
#include "template/table_layer.h"
#include "template/viewcalls.h"

namespace qxgen::work {
namespace {

constexpr const char* kCancelledText = "Print run cancelled by user.";

// --- traces, cancel and puts ---------------------------------------------------------

// `kind` "DB_ERRNUM" for a failing call of a database: the work
// database's, or the link's transaction.
void Trace(host::Status s, const std::string& source, int line, const std::string& call,
           const char* kind = "ERRNUM") {
  host::tracePrintf("%s #%d IN '%s' LINE #%d EXECUTING '%s'", kind, s, source.c_str(), line,
                    call.c_str());
}

struct Run {
  WorkDb& db;
  const TransferRequest& r;
};

// The cancel test of a row: when the meter says a text update is due, the
// progress text with the row's ROWID, then the cancel flag.
bool CancelledAtRow(const Run& run, const RowBuffer& row, int rowIdColumn, const char* format) {
  const host::MeterId m = run.r.meter;
  if (m == 0 || !host::meterTextDue(m)) return false;
  const std::string rowId = rowIdColumn >= 0 ? row.Text(static_cast<size_t>(rowIdColumn)) : "";
  char text[128];
  std::snprintf(text, sizeof text, format, rowId.c_str());
  host::meterSetText(m, text);
  if (!host::meterCancelled(m)) return false;
  host::msgPostText(run.db.session(), 1, kCancelledText);
  return true;
}

// The fields of an output record: view field k + 1 takes sizes[k] bytes,
// the values lying back to back in the record's data.
struct RecordFields {
  std::vector<int32_t> fields;
  std::vector<uint16_t> sizes;
  size_t bytes = 0;

  void Add(uint16_t size) {
    fields.push_back(static_cast<int32_t>(fields.size() + 1));
    sizes.push_back(size);
    bytes += size;
  }
};

// Puts the record's values (`data`, laid out as `r` says) with verify on,
// as a field block sends them: one put for a single field, else one
// multi-field put within the block's size limit. When the put succeeded,
// inserts the record. Returns the merged status; a failure is traced as
// the insert. The lists are made once per table and the values are put
// from where they lie, instead of a block built and copied for every row.
host::Status PutAndInsert(const tmpl::CompositeSlot& slot, const RecordFields& r,
                          const unsigned char* data, const std::string& handle,
                          const std::string& source) {
  const host::RvHandle rvh = tmpl::RvhOf(slot);
  const host::ViewHandle view = tmpl::ViewOf(slot);
  const size_t n = r.fields.size();
  host::Status put = host::VIEW_OK;
  if (n == 1) put = host::viewPut(rvh, view, r.fields[0], data, r.sizes[0], true);
  else if (tmpl::kBlockBytesPerEntry * n + r.bytes > tmpl::kBlockMaxBytes) put = host::BLOCK_FAILED;
  else if (n > 1)
    put = host::viewBlockPut(rvh, view, static_cast<int32_t>(n), r.fields.data(), r.sizes.data(),
                             data, true);
  host::RunningStatus s(put);
  if (s.Failed() || !s.Ok(tmpl::viewExtendedInsert(slot)))
    Trace(s, source, __LINE__, "viewExtendedInsert(" + handle + "->rvh, " + handle + "->view)");
  return s;
}

// --- records written directly ----------------------------------------------------------

// The result of DirectWriter::Write when the record must go through its
// view instead (a value its checks refuse, or an insert that failed).
constexpr host::Status kThroughView = -32000;

// Writes the records of one output view straight into its stored tables on
// the generator's link: the row's values (view fields 1..N back to back)
// are copied into each table's record image in one block per run of
// fields, and the image inserted by the table layer. The record is the one
// the view's put and insert would store: the view's key and fields in
// stored order and the audit stamp that the insert writes; the view insert
// would add a savepoint per record inside the run's transaction, a direct
// insert adds none.
//
// The put's verification (verify on) is kept as checks on the row: a text
// holding a NUL (the put would blank it from there), a packed value not in
// the canonical form the put would normalise it to, and a value outside
// the field's list. The checks are the template's own (DirectValuePasses:
// tmpl::PutKeepsValue, tmpl::ListHolds, tmpl::MaskKeepsValues), which the
// put asks too. A row that a check refuses, and a row whose insert
// fails, goes through the view, which answers its own refusal and message.
// A view whose fields the checks do not cover (a field check callback, a
// list on a field that is no integer, an edit mask with a text) is written
// through the view whole.
class DirectWriter {
 public:
  DirectWriter() = default;
  DirectWriter(const DirectWriter&) = delete;
  DirectWriter& operator=(const DirectWriter&) = delete;
  ~DirectWriter() {
    for (Part& p : parts_) {
      if (p.h != 0) host::tblClose(link_, p.h);
      host::memFree(p.image);
    }
  }

  // Plans the view whose stored tables are `tables` (names `names`): the
  // first holds view fields 1..; a second holds its key as view fields 1..K
  // and its other fields after all of the first's. VIEW_OK and Ready() when
  // the view can be written directly; VIEW_OK and !Ready() when it cannot;
  // BLOCK_FAILED when an image cannot be allocated.
  host::Status Plan(const tmpl::ViewInstance& generator,
                    const std::vector<const qxdesign::OutputTableInfo*>& tables,
                    const std::vector<std::string>& names) {
    link_ = generator.wLinkNo;
    size_t firstBody = 0;  // the row bytes of the first table's fields
    for (size_t t = 0; t < tables.size(); ++t) {
      const qxdesign::OutputTableInfo& info = *tables[t];
      Part part;
      part.recordLength = info.recordLength;
      size_t data = 0;
      for (size_t i = 0; i < info.fieldCount; ++i) {
        const qxdesign::BuiltField& b = info.fields[i];
        const host::FieldEntry& e = b.entry;
        const bool key = static_cast<int>(i) < info.keys;
        const bool audit = !key && static_cast<int>(i) < info.keys + qxdesign::kAuditFields;
        if (audit) continue;
        if (t > 0 && !key && data < firstBody) data = firstBody;
        if (t == 0 || !key) {
          if (!AddCheck(generator, b, data)) return host::VIEW_OK;
        }
        AddCopy(&part, e.offset, data, e.wLength);
        data += e.wLength;
      }
      if (t == 0) firstBody = data;
      rowBytes_ = std::max(rowBytes_, data);
      host::TableSpec spec{};
      std::memset(spec.name, ' ', sizeof spec.name);
      std::memcpy(spec.name, names[t].data(), std::min(names[t].size(), sizeof spec.name));
      spec.recordLength = info.recordLength;
      spec.fieldCount = static_cast<uint16_t>(info.fieldCount);
      spec.keyCount = 1;
      spec.kind = host::kTableStored;
      spec.key0Segments = static_cast<uint16_t>(info.keys);
      if (host::tblOpen(link_, &spec, 0, &part.h) != host::VIEW_OK) {
        part.h = 0;
        parts_.push_back(part);
        return host::VIEW_OK;
      }
      part.image = static_cast<unsigned char*>(host::memAlloc(part.recordLength));
      parts_.push_back(part);
      if (part.image == nullptr) return host::BLOCK_FAILED;
      // The audit stamp lies between the copied runs: the insert writes it.
      std::memset(part.image, 0, part.recordLength);
    }
    ready_ = !parts_.empty();
    return host::VIEW_OK;
  }

  bool Ready() const { return ready_; }
  void Disable() { ready_ = false; }
  // The bytes of a row's values the plan reads.
  size_t RowBytes() const { return rowBytes_; }

  // Writes the record of the row values `data` (`bytes` of them): VIEW_OK,
  // or kThroughView when the record must go through the view.
  host::Status Write(const unsigned char* data, size_t bytes) {
    if (bytes < rowBytes_ || !Passes(data)) return kThroughView;
    for (Part& p : parts_) {
      for (const Copy& c : p.copies) std::memcpy(p.image + c.image, data + c.data, c.size);
      const host::Status s = host::tblInsert(link_, p.h, p.image, p.recordLength);
      if (s == host::VIEW_OK) continue;
      // The view answers a record none of whose tables took it; after the
      // first table took it, the failure ends the run, which is rolled
      // back whole.
      return &p == &parts_.front() ? kThroughView : s;
    }
    return host::VIEW_OK;
  }

 private:
  struct Copy {
    size_t image, data, size;
  };
  struct Part {
    host::TableHandle h = 0;
    size_t recordLength = 0;
    std::vector<Copy> copies;
    unsigned char* image = nullptr;
  };
  struct Check {
    size_t at;
    host::FieldEntry entry;
    const tmpl::EditRecord* list;  // a list the value must be in, or nullptr
  };

  static void AddCopy(Part* p, size_t image, size_t data, size_t size) {
    if (!p->copies.empty()) {
      Copy& last = p->copies.back();
      if (last.image + last.size == image && last.data + last.size == data) {
        last.size += size;
        return;
      }
    }
    p->copies.push_back({image, data, size});
  }

  // The check of one view field at row offset `at`; false when the checks
  // do not cover it.
  bool AddCheck(const tmpl::ViewInstance& generator, const qxdesign::BuiltField& b, size_t at) {
    const host::FieldEntry& e = b.entry;
    if (b.check != nullptr) return false;
    const tmpl::EditRecord* p = b.presentation;
    if (p != nullptr && p->kind == 'M') {
      // A mask whose text is blank takes any value as it is; a text, or one
      // that cannot be loaded, leaves the view to apply it.
      char text[tmpl::kMaskTextMax + 1];
      if (tmpl::LoadMaskText(generator.hpib, *p, text) != host::VIEW_OK ||
          !tmpl::MaskKeepsValues(text))
        return false;
    }
    const bool list = p != nullptr && p->kind == 'L';
    if (list && !(e.type == host::kTypeInt16 && e.wLength == 2) &&
        !(e.type == host::kTypeInt32 && e.wLength == 4))
      return false;
    // Dates and times are checked as dates by the view.
    if (e.type == host::kTypeDate || e.type == host::kTypeTime) return false;
    if (list || e.type == host::kTypeText || e.type == host::kTypeDecimal)
      checks_.push_back({at, e, list ? p : nullptr});
    return true;
  }

  bool Passes(const unsigned char* data) const {
    for (const Check& c : checks_)
      if (!DirectValuePasses(c.entry, c.list, data + c.at)) return false;
    return true;
  }

  host::LinkId link_ = 0;
  std::vector<Part> parts_;
  std::vector<Check> checks_;
  size_t rowBytes_ = 0;
  bool ready_ = false;
};

// --- the last cube (QX0420) ----------------------------------------------------------

// Deletes the report's records from QX0420. A fetch ends the loop only
// with VIEW_END; any other error fails.
host::Status ClearLastCube(const tmpl::CompositeSlot& info, const std::string& reportId) {
  const std::string source = "QXCUBEQ";
  host::RunningStatus kept;
  if (!kept.Ok(tmpl::viewExtendedRecordClear(info))) {
    Trace(kept, source, __LINE__, "viewExtendedRecordClear ((LPRVH)QXINFO->rvh, QXINFO->view)");
    return kept;
  }
  const std::string filter = "REPORTID = " + tmpl::FilterQuote(reportId);
  if (!kept.Ok(tmpl::viewExtendedBrowse(info, filter.c_str(), true))) {
    Trace(kept, source, __LINE__, "viewExtendedBrowse (QXINFO->rvh, QXINFO->view, sFilter, 1)");
    return kept;
  }
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(info);
    if (f == host::VIEW_END) break;
    if (!kept.Ok(f)) {
      Trace(kept, source, __LINE__, "viewExtendedFetch (QXINFO->rvh, QXINFO->view)");
      return kept;
    }
    if (!kept.Ok(tmpl::viewExtendedDelete(info))) {
      Trace(kept, source, __LINE__, "viewExtendedDelete (QXINFO->rvh, QXINFO->view)");
      return kept;
    }
  }
  return kept;
}

// --- one table's transfer ------------------------------------------------------------

// Plans the direct writing of the view over work table `t` (`info`: the
// last cube's QX0420 instead) for rows of `rowBytes` bytes. VIEW_OK (the
// writer ready or not) or BLOCK_FAILED.
host::Status PlanDirect(const Run& run, const WorkTable& t, bool info, size_t rowBytes,
                        DirectWriter* w) {
  using qxdesign::OutputTable;
  std::vector<const qxdesign::OutputTableInfo*> tables;
  std::vector<std::string> names;
  auto add = [&](OutputTable o, const std::string& name) {
    tables.push_back(&qxdesign::OutputTableOf(o));
    names.push_back(name);
  };
  if (info) add(OutputTable::kInfo, "QXINFO");
  else if (t.name == "QXLINE") add(OutputTable::kLine, t.name);
  else if (t.name == "QXTTLS") add(OutputTable::kTotals, t.name);
  else if (t.name == "QXCUBE") add(OutputTable::kCube, t.name);
  else if (t.name.compare(0, 5, "QXHDR") == 0) add(OutputTable::kHeading, t.name);
  else if (t.name == "QXHEAD") {
    add(OutputTable::kHead, "QXHEAD");
    add(OutputTable::kHead2, "QXHEAD2");
  } else {
    return host::VIEW_OK;
  }
  if (run.r.instance == nullptr) return host::VIEW_OK;
  host::RunningStatus s;
  if (!s.Ok(w->Plan(*run.r.instance, tables, names))) return s;
  // A plan that reads other bytes than the row holds is not used.
  if (w->RowBytes() != rowBytes) w->Disable();
  return s;
}

// Writes one record: directly when the writer is ready and takes it, else
// through the view (PutAndInsert).
host::Status WriteRecord(DirectWriter& direct, const tmpl::CompositeSlot& slot,
                         const RecordFields& r, const unsigned char* data,
                         const std::string& handle, const std::string& source) {
  if (direct.Ready() && data != nullptr) {
    const host::Status s = direct.Write(data, r.bytes);
    if (s != kThroughView) {
      if (host::isError(s))
        Trace(s, source, __LINE__, "viewExtendedInsert(" + handle + "->rvh, " + handle + "->view)");
      return s;
    }
  }
  return PutAndInsert(slot, r, data, handle, source);
}

host::Status TransferTable(const Run& run, const WorkTable& t, const char* viewId, bool cube,
                           const char* progress) {
  const std::string source = t.name + "Q";
  tmpl::CompositeSlot slot{};
  host::RunningStatus kept;
  if (!kept.Ok(run.r.open(viewId, &slot))) return kept;

  tmpl::CompositeSlot info{};
  std::vector<InfoField> plan;
  const std::string reportId = TrimRight(run.r.reportId);
  if (cube) {
    if (!PlanInfo(t, &plan)) return host::HOST_BAD_ARGUMENT;
    if (!kept.Ok(run.r.open("QX0420", &info)) || !kept.Ok(ClearLastCube(info, reportId)))
      return kept;
  }

  Statement st;
  if (!kept.Ok(run.db.Prepare(t.SelectRunSql(), &st, "SQL SELECT error: %s  "))) return kept;
  if (!kept.Ok(run.db.BindBlob(st, 1, run.r.seqno, kPackedBytes))) {
    Trace(kept, source, __LINE__, "bindBLOB (lpv, hstmt, 1, lpr->seqno, (10))", "DB_ERRNUM");
    return kept;
  }

  RowBuffer row(t);
  RecordFields fields;
  for (const WorkColumn& c : t.columns) fields.Add(c.size);
  RecordFields infoFields;
  for (const InfoField& f : plan) infoFields.Add(f.size);
  std::vector<unsigned char> infoData;
  const int rowId = t.Find("ROWID");
  DirectWriter direct;
  if (!kept.Ok(PlanDirect(run, t, false, fields.bytes, &direct))) return kept;
  DirectWriter directInfo;
  if (cube && !kept.Ok(PlanDirect(run, t, true, infoFields.bytes, &directInfo))) return kept;
  for (;;) {
    const int rc = run.db.Step(st);
    if (rc == SQLITE_DONE) break;
    if (rc != SQLITE_ROW) return static_cast<host::Status>(rc);
    row.Read(st.get());
    if (progress != nullptr && CancelledAtRow(run, row, rowId, progress))
      return host::VIEW_CANCELLED;
    if (!kept.Ok(WriteRecord(direct, slot, fields, fields.bytes > 0 ? row.at(0) : nullptr, t.name,
                             source)))
      return kept;
    if (cube) {
      BuildInfo(plan, row, reportId, &infoData);
      if (!kept.Ok(WriteRecord(directInfo, info, infoFields, infoData.data(), "QXINFO", source)))
        return kept;
    }
  }
  return kept;
}

// --- the driver ----------------------------------------------------------------------

struct Step {
  WorkTableId table;
  bool cube;
  const char* progress;  // per-row progress text, or nullptr
  const char* call;      // the trace's call text
};

constexpr Step kSteps[] = {
    {WorkTableId::kLine, false, "Downloading Lines:   Row %s", "downloadQXLINE (lpv, lpGenMtr)"},
    {WorkTableId::kTotals, false, nullptr, "downloadQXTTLS (lpv)"},
    {WorkTableId::kHead, false, nullptr, "downloadQXHEAD (lpv)"},
    {WorkTableId::kHdr1, false, nullptr, "downloadQXHDR1 (lpv)"},
    {WorkTableId::kHdr2, false, nullptr, "downloadQXHDR2 (lpv)"},
    {WorkTableId::kHdr3, false, nullptr, "downloadQXHDR3 (lpv)"},
    {WorkTableId::kHdr4, false, nullptr, "downloadQXHDR4 (lpv)"},
    {WorkTableId::kHdr5, false, nullptr, "downloadQXHDR5 (lpv)"},
    {WorkTableId::kCube, true, "Downloading Cube:   Row %s", "downloadQXCUBE (lpv, lpGenMtr)"},
};

host::Status WriteAll(const Run& run, const WorkCatalogue& catalogue) {
  host::RunningStatus kept;
  for (const Step& step : kSteps) {
    const WorkTable& t = catalogue[step.table];
    if (run.r.meter != 0) host::meterSetText(run.r.meter, "Writing to table " + t.name + "...");
    if (!kept.Ok(TransferTable(run, t, WorkTableView(step.table), step.cube, step.progress))) {
      Trace(kept, "qxgen5", __LINE__, step.call);
      return kept;
    }
  }
  return kept;
}

}  // namespace

bool DirectValuePasses(const host::FieldEntry& e, const tmpl::EditRecord* list, const void* value) {
  return tmpl::PutKeepsValue(e, value) && (list == nullptr || tmpl::ListHolds(*list, e, value));
}

host::Status TransferRun(WorkDb& db, const WorkCatalogue& catalogue, const TransferRequest& r) {
  // The generator's file transaction: a level of its link, which the
  // output views opened on that link share.
  host::RunningStatus kept;
  if (!kept.Ok(tmpl::fileTransBegin(r.instance))) {
    Trace(kept, "qxgen5", __LINE__, "fileTransBegin (lpv)", "DB_ERRNUM");
    return kept;
  }
  const Run run{db, r};
  if (kept.Ok(WriteAll(run, catalogue)) && r.record && !kept.Ok(r.record()))
    Trace(kept, "qxgen5", __LINE__, "runRecordWrite (lpv)", "DB_ERRNUM");
  // The run's last cancel poll: a cancel still leaves nothing behind.
  if (!kept.Failed() && r.meter != 0 && host::meterCancelled(r.meter)) {
    host::msgPostText(db.session(), 1, kCancelledText);
    kept.Merge(host::VIEW_CANCELLED);
  }
  if (kept.Failed()) {
    tmpl::fileTransRollback(r.instance);
    return kept;
  }
  if (!kept.Ok(tmpl::fileTransCommit(r.instance)))
    Trace(kept, "qxgen5", __LINE__, "fileTransCommit (lpv)", "DB_ERRNUM");
  return kept;
}

}  // namespace qxgen::work
