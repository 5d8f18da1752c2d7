// Loading a design view's lines into its work table (load.h).
#include "load.h"

#include "host/trace.h"
#include "template/fieldblock.h"
#include "template/viewcalls.h"

namespace qxgen::work {
namespace {

// `kind` "DB_ERRNUM" for a failing call of the work database.
void Trace(host::Status s, const std::string& source, int line, const std::string& call,
           const char* kind = "ERRNUM") {
  // This writes one trace line naming the status, the source label, the line and the call text.
  host::tracePrintf("%s #%d IN '%s' LINE #%d EXECUTING '%s'", kind, s, source.c_str(), line,
                    call.c_str());
}

}  // namespace

host::Status LoadFromView(WorkDb& db, const WorkTable& table, const tmpl::CompositeSlot& slot,
                          const RecordCheck& check) {
  // `source` and `handle` are used only to build the trace texts.
  const std::string source = table.name + "Q";
  const std::string handle = "(" + table.name + "->rvh, " + table.name + "->view";
  RowBuffer row(table);

  host::RunningStatus kept;
  // The view's record is cleared and a browse is started before the first fetch.
  if (!kept.Ok(tmpl::viewExtendedRecordClear(slot))) {
    Trace(kept, source, __LINE__,
          "viewExtendedRecordClear ((LPRVH)" + table.name + "->rvh, " + table.name + "->view)");
    return kept;
  }
  if (!kept.Ok(tmpl::viewExtendedBrowse(slot, "", true))) {
    Trace(kept, source, __LINE__, "viewExtendedBrowse " + handle + ", \"\", 1)");
    return kept;
  }
  Statement st;
  // One INSERT is prepared and reused for every fetched record.
  if (!kept.Ok(db.Prepare(table.InsertSql(), &st, "SQL error: %s\n"))) return kept;

  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(slot);
    // VIEW_END is the normal end of the records. Any other failed fetch is traced and returned.
    if (f == host::VIEW_END) break;
    if (!kept.Ok(f)) {
      Trace(kept, source, __LINE__, "viewExtendedFetch " + handle + ")");
      return kept;
    }
    // The check is optional. When it fails, loading stops without a trace.
    if (check && !kept.Ok(check())) return kept;
    tmpl::FieldBlock* b = tmpl::BLOCKLIB_pBegin(tmpl::RvhOf(slot), tmpl::ViewOf(slot));
    // Field k + 1 of the block is paired with row column k at that column's size, and
    // BLOCKLIB_errDoGet then reads the record into them.
    for (size_t k = 0; k < table.columns.size(); ++k)
      tmpl::BLOCKLIB_Field(b, static_cast<int32_t>(k + 1), row.at(k), table.columns[k].size);
    if (!kept.Ok(tmpl::BLOCKLIB_errDoGet(b))) {
      Trace(kept, source, __LINE__, "BLOCKLIB_errDoGet (block)");
      return kept;
    }
    if (!kept.Ok(row.BindAll(db, st))) {
      Trace(kept, source, __LINE__, "bind (lpv, hstmt, " + table.name + ")", "DB_ERRNUM");
      return kept;
    }
    // A step that does not complete returns 1. Otherwise the statement is reset for the next
    // record.
    if (db.Step(st) != kDone) return 1;  // "SQL error: %s\n" posted
    st.Reset();
  }
  return kept;
}

}  // namespace qxgen::work
