// Account rows: the amounts of the ledger columns (amounts/amounts.h).
//
// Map of the step's files (amounts/context.h: values, the cache,
// descriptions, applicability; amounts/fiscal.h: the fiscal set,
// translation, keys; this file: the rest):
//   values          the row, the column and the request as this step reads them
//   the cache       what a company's account rows read once: fiscal sets,
//                   money changers, descriptions (AmountCache, released with
//                   the CompanyRun)
//   descriptions    account groups, segment values, companies
//   applicability   COYREFTYPE of a column
//   the fiscal set  designators, the company's sets of a key read through
//                   GL0031 in one browse, the amount of a period code
//   translation     stage 1 (home -> functional), stage 2 (functional -> report)
//   keys            sort key, group-by key and group description
//   ProcessColumn   one ledger column of the row: its cells gathered per
//                   account
//   GenAcctSegDescs group descriptions of rows grouped by the account segment
//   ProcessAccountRow  the row's accounts selected once per distinct account
//                   filter, every line written once with all its cells
//
// Decided rules kept here: quantity columns (designators Q, O, U) are never
// translated; CURTYPE S is not translated by stage 2 and CURTYPE R by
// neither stage; COLDEC is the decimals of the currency the amount ends in.
// Only a fiscal set that is not there skips an account; any other failure
// stops the run. Column IDs become SQL names only through their number.
// Whether a set is there is asked of the key's own year (the year put plus
// the offset), whatever years the period code's range reads.
#include "amounts/amounts.h"
#include "amounts/criteria.h"
#include "amounts/fiscal.h"
#include "calc/calc.h"
#include "calendar_years.h"
#include "design/selcrit_messages.h"
#include "design/stored_fault.h"
#include "host/longop.h"
#include "template/messages.h"
#include "work/line_store.h"
#include "work/set_store.h"

namespace qxgen {

using namespace amounts;  // the step's own helpers (amounts/context.h)

namespace {

// --- ProcessColumn ----------------------------------------------------------------------

// Joins the non-empty parts of an account filter with " AND ", each
// parenthesised (unless `whole`, a part that is one parenthesised
// condition already), so that an OR inside one part stays inside it.
void AddFilterPart(std::string* filter, const std::string& part, bool whole = false) {
  if (part.empty()) return;
  if (!filter->empty()) *filter += " AND ";
  *filter += whole ? part : "(" + part + ")";
}

// A filter the accounts view refused: the row's account selection, named
// as a refused stored record is, in the row view's words where it has them
// (design/selcrit_messages.h). The columns' criteria were verified with
// their lines, so the row's are the ones at fault: its selection criteria
// (SELCRIT) when it has any, else the FILTER its selections make.
host::Status RefusedSelection(RowContext& r, size_t keep, host::Status status) {
  const RowdRow row{r.row};
  const std::string selCrit = row.Text(RowdId("SELCRIT"));
  const char* field = selCrit.empty() ? "FILTER" : "SELCRIT";
  const std::string value = selCrit.empty() ? row.Text(RowdId("FILTER")) : selCrit;
  const std::string key = r.run.defs.rowSetId + " " + std::to_string(r.rowSeq);
  const std::vector<host::Message> posted = host::msgAll(r.v->hpib);
  std::string words = qxdesign::WithdrawErrors(r.v->hpib, keep);
  if (posted.size() == keep + 1) {
    // The engine explained it in one message, as the row view takes it.
    words = qxdesign::rowd::SelCritWords(posted.back().text);
  }
  host::msgPostText(r.v->hpib, tmpl::kSeverityError,
                    qxdesign::StoredFaultLine(State(r.v)->company.orgId, "QX0111", key, field,
                                              "\"" + value + "\"", words, status));
  return status;
}

// The accounts of the row under account filter `filter`, in GL0110's
// order: browsed on the first column that asks for them, with their group
// and segment value descriptions looked up.
host::Status RowAccounts(RowContext& r, const std::string& filter,
                         const std::vector<Account>** out) {
  if (auto it = r.accounts.find(filter); it != r.accounts.end()) {
    *out = &it->second;
    return host::VIEW_OK;
  }
  tmpl::CompositeSlot accounts{};
  host::RunningStatus s;
  if (!s.Ok(CompanyView(r.v, r.c, "GL0110", &accounts))) return s;
  const size_t keep = static_cast<size_t>(host::msgCount(r.v->hpib));
  if (!s.Ok(GEN_TRACED("qxgen4", tmpl::viewExtendedFilterSelect(accounts, 0, filter.c_str(), 1))))
    return RefusedSelection(r, keep, s);
  std::vector<Account> list;
  for (;;) {
    const host::Status f = tmpl::viewExtendedFetch(accounts);
    if (f == host::VIEW_END) break;
    if (!s.Ok(f)) return GEN_TRACED("qxgen4", s);

    Account a;
    std::memset(&a, ' ', sizeof a);
    if (!s.Ok(GEN_TRACED("qxgen4", GetAccount(accounts, &a)))) return s;

    RowContext::Group group;
    if (!s.Ok(GroupFields(r, Str(a.grpCod, 12), &group))) return s;
    std::string desc;
    for (int n = 0; n < 10; ++n)
      if (!s.Ok(SegValueDesc(r, n + 1, Str(a.segVal[n], 15), &desc))) return s;
    list.push_back(a);
  }
  *out = &r.accounts.emplace(filter, std::move(list)).first->second;
  return s;
}

// The calendar years column `p` reads, each held to the calendar's rules
// once per company (calendar_years.h): the year of its own set and, for a
// period code, the years its range spans (one before, for a range over
// the year end).
host::Status CheckColumnYears(RowContext& r, const ColumnPlan& p) {
  host::RunningStatus s;
  if (!s.Ok(CheckReadYear(r.v, r.c, p.amountYear))) return s;
  if (p.amountField < host::periodAmountField(1, 0) ||
      p.amountField > host::periodAmountField(host::kPeriodCodeMax, host::kPeriodNumberMax))
    return s;
  const int field = p.amountField - host::periodAmountField(0, 0);
  const host::PeriodRange range =
      host::periodCodeRange({r.c.profile.periods, r.c.profile.q4}, field / 100, field % 100,
                            r.c.fiscPeriod, p.amountYear);
  if (s.Ok(CheckReadYear(r.v, r.c, range.startYear)))
    s.Merge(CheckReadYear(r.v, r.c, range.endYear));
  return s;
}

// Status `st` of a step of account `a`'s amount in the column of plan `p`
// (`how` says which: its fiscal sets added up, or the translation into a
// currency): a number too large for an amount (HOST_OVERFLOW) that no
// message named yet since `errors` (host/longop.h msgErrorsPosted) is named
// in one line with the company, the account and the column, as the sums
// of rows are; `st` is answered.
host::Status NameTooLarge(RowContext& r, const ColumnPlan& p, const Account& a, uint64_t errors,
                          const std::string& how, host::Status st) {
  if (st != host::HOST_OVERFLOW || host::msgErrorsPosted(r.v->hpib) != errors) return st;
  host::msgPostText(r.v->hpib, tmpl::kSeverityError,
                    "Incorrect procedure. Company " + r.c.id.orgId + ", account " + a.Id() +
                        ": the amount of column " + p.colId + " of column set " + r.c.colSetId +
                        how + " does not fit in 19 digits.");
  return st;
}

// The amount of account `a` in the column of plan `p` into `amount`, read
// from its fiscal sets (*exists false when it has none) and translated by
// the stages that apply: a missing rate (kNoRate) stops the row like any
// other error; an amount too large for 19 digits is named (NameTooLarge).
host::Status AccountAmount(RowContext& r, const ColumnPlan& p, const tmpl::CompositeSlot& sets,
                           const Account& a, bool periodCode, bool* exists,
                           unsigned char amount[10]) {
  host::RunningStatus s;
  uint64_t errors = host::msgErrorsPosted(r.v->hpib);
  if (!s.Ok(NameTooLarge(r, p, a, errors, ", its fiscal sets added up,",
                         periodCode ? SetAmount(r, p, a.Id(), exists, amount)
                                    : ViewAmount(r, sets, p, a, exists, amount))) ||
      !*exists)
    return s;
  const std::string from = p.stage1 ? p.functional : p.currency;
  errors = host::msgErrorsPosted(r.v->hpib);
  if (p.stage1 &&
      !s.Ok(NameTooLarge(r, p, a, errors, " translated from " + p.currency + " to " + p.functional,
                         TranslateToFunctional(r, p.currency, p.functional, amount))))
    return s;
  errors = host::msgErrorsPosted(r.v->hpib);
  if (p.stage2)
    s.Merge(NameTooLarge(r, p, a, errors, " translated from " + from + " to " + p.reportCur,
                         TranslateToReport(r, from, p.reportCur, amount)));
  return s;
}

// One ledger column of the row: the cell of every account of the
// column's account filter that has the column's fiscal set, gathered into
// the row's pending lines.
host::Status ProcessColumn(RowContext& r, const RowBuffer& colBuf, int colNumber) {
  const ColdRow col{colBuf};
  const RowdRow row{r.row};
  tmpl::ViewInstance* v = r.v;
  // The session company's profile outlives the run: the instance's state.
  const GeneratorState* st = State(v);

  bool applies = true;
  host::RunningStatus s;
  if (!s.Ok(ColumnApplies(r, col, &applies)) || !applies) return s;

  ColumnPlan p;
  p.function = col.Int(ColdId("FUNCTION"));
  const int32_t function = p.function;
  const std::string designator = col.Text(ColdId("DESIGNATOR"));
  const std::string curTypeText = col.Text(ColdId("CURTYPE"));
  const char curType = curTypeText.empty() ? ' ' : curTypeText[0];
  p.currency = col.Text(ColdId("CURID"));
  if (p.currency.empty() || curType == 'F' || curType == '0') p.currency = r.c.profile.homeCurrency;
  p.keyCurType = curType == 'R' || curType == '0' ? 'F' : curType;
  const int16_t rptType = tmpl::RecordInt16(v, kRptType);
  if (!FiscalDesignators(designator.empty() ? ' ' : designator[0], curType, rptType, &p.dsg,
                         &p.dsg2))
    return s;  // a designator that names no fiscal set reads none
  p.amountField = col.Int(ColdId("IDXFRFISC"));
  if (p.amountField <= 0) return s;  // no period code: nothing to read
  const bool quantity = designator == "Q" || designator == "O" || designator == "U";
  const int16_t colType = designator == "Q" || designator == "O" ? 2 : 0;
  const std::string rptYr = col.Text(ColdId("RPTYR"));
  p.year = Padded(rptYr.empty() ? r.c.fiscYear : rptYr, 4);
  p.yearOffset = static_cast<int16_t>(col.Int(ColdId("RPTYROFF")));
  p.keyYear = KeyYear(p.year, p.yearOffset);
  p.amountYear = std::atoi(p.year.c_str()) + p.yearOffset;
  if (!s.Ok(CheckColumnYears(r, p))) return s;
  const int32_t consolBy = row.Int(RowdId("CONSOLBY"));
  p.rollup = function <= 4 && (consolBy == 1 || col.Int(ColdId("ROLLUPSW")) == 1) ? 1 : 0;
  p.selCrit = col.Text(ColdId("SELCRIT"));
  p.colId = col.Text(ColdId("COLID"));
  const std::string& colId = p.colId;

  // The translation stages that apply to the column.
  const int16_t sortBy = tmpl::RecordInt16(v, kSortBy);
  const int16_t swConsol = tmpl::RecordInt16(v, kSwConsol);
  const int16_t swTrnslate = tmpl::RecordInt16(v, kSwTrnslate);
  const bool translating = swConsol == 1 || (swConsol == 0 && swTrnslate == 1);
  p.functional = st->company.homeCurrency;
  p.reportCur = RequestText(v, kCurnCode, 3);
  if (p.reportCur.empty()) p.reportCur = p.functional;
  p.stage1 = !quantity && sortBy == kSortByCompany && translating &&
             (curType == 'F' || curType == '0') && r.c.profile.homeCurrency != p.functional;
  p.stage2 = !quantity && curType != 'S' && curType != 'R' && p.reportCur != p.functional &&
             (sortBy != kSortByCompany || translating);
  std::string finalCur = p.currency;
  if (p.stage1) finalCur = p.functional;
  if (p.stage2) finalCur = p.reportCur;
  p.cell.column = colNumber;
  p.cell.type = colType;
  if (!s.Ok(CurrencyDecimals(r, finalCur, &p.cell.decimals))) return s;

  AddFilterPart(&p.filter, r.c.pageFilter);
  AddFilterPart(&p.filter, row.Text(RowdId("FILTER")));
  AddFilterPart(&p.filter, col.Text(ColdId("FILTER")));
  if (p.rollup == 1) AddFilterPart(&p.filter, "(ROLLUPSW != 1)", true);

  const std::vector<Account>* accounts = nullptr;
  tmpl::CompositeSlot sets{};
  bool criteria = false;  // amounts under selection criteria are GL0031's own
  if (!s.Ok(RowAccounts(r, p.filter, &accounts)) || !s.Ok(CompanyView(v, r.c, "GL0031", &sets)) ||
      !s.Ok(BeginColumnCriteria(sets, function, p.selCrit, &criteria)))
    return s;
  const bool periodCode =
      !criteria && p.amountField >= host::periodAmountField(1, 0) &&
      p.amountField <= host::periodAmountField(host::kPeriodCodeMax, host::kPeriodNumberMax);

  const host::MeterId meter = r.run.meter;
  const std::string rowId = row.Text(RowdId("ROWID"));
  const unsigned char* seqNo = tmpl::FieldData(v, kSeqNo, v->images);
  const int32_t swAmount = row.Int(RowdId("SWAMOUNT"));
  for (const Account& a : *accounts) {
    if (meter != 0 && host::meterTextDue(meter)) {
      host::meterSetText(meter, "Processing:   Row " + rowId + "   Column " + colId +
                                    "   Account " + Trimmed(a.fmttd, 45));
      if (host::meterCancelled(meter)) return CancelledByUser(v);
    }

    // Whether the set is there, then the amount.
    LineCell cell = p.cell;
    const std::string acctId = a.Id();
    bool exists = false;
    if (!s.Ok(AccountAmount(r, p, sets, a, periodCode, &exists, cell.amount))) return s;
    if (!exists) continue;  // no fiscal set: no line from this column

    // The column function's sign rule, then the row's amount switch.
    const int sign = host::decSign(cell.amount, 10);
    switch (function) {
      case 1:
      case 5:
        if (a.bal[0] == '2') host::decNegate(cell.amount, 10);
        break;
      case 3:
      case 7:
        if (sign < 0) host::decClear(cell.amount, 10);
        break;
      case 4:
      case 8:
        if (sign > 0) host::decClear(cell.amount, 10);
        else host::decNegate(cell.amount, 10);
        break;
      default: break;
    }
    if (swAmount == 1 || (swAmount == 2 && host::decSign(cell.amount, 10) < 0))
      host::decNegate(cell.amount, 10);

    // The account's line: made on its first cell, in the order found.
    auto found = r.pendingIndex.find(acctId);
    if (found == r.pendingIndex.end()) {
      RowContext::Group group;
      if (!s.Ok(GroupFields(r, Str(a.grpCod, 12), &group))) return s;
      RowContext::Pending line;
      line.a = &a;
      std::memcpy(line.key.seqNo, seqNo, 10);
      line.key.sectNo = r.c.sectNo;
      line.key.rowSeq = r.rowSeq;
      line.key.orgId = r.c.id.orgId;
      line.key.acctId = acctId;
      AccountLine keys;
      if (!s.Ok(LineKeys(r, row, a, group, &line.key.sortBy, &keys))) return s;
      line.groupBy = std::move(keys.groupBy);
      line.groupDesc = std::move(keys.groupDesc);
      found = r.pendingIndex.emplace(acctId, r.pending.size()).first;
      r.pending.push_back(std::move(line));
    }
    r.pending[found->second].cells.push_back(cell);
  }
  return s;
}

// Writes the row's gathered lines, each once with all its cells. A line
// whose key was written before this row (the same company and row in the
// same section once more) gets its cells updated instead. With `calc`
// (the row's calculation columns) and no line of the company's row there
// yet, every line is written with its calculated cells as well, unless
// one line's calculation is refused. `pass` tells what was written.
host::Status WriteLines(RowContext& r, NewLineCalc* calc, AccountRowPass* pass) {
  *pass = AccountRowPass{};
  if (r.pending.empty()) return host::VIEW_OK;
  bool any = false;
  host::RunningStatus s;
  if (!s.Ok(r.lines.AnyLine(r.pending.front().key, &any))) return s;
  // Every line's cells with the calculated ones, or none.
  std::vector<std::vector<LineCell>> withCalc;
  if (calc != nullptr && !any) {
    withCalc.reserve(r.pending.size());
    for (const RowContext::Pending& p : r.pending) {
      std::vector<LineCell> cells = p.cells;
      if (!calc->Append(&cells)) {
        withCalc.clear();
        break;
      }
      withCalc.push_back(std::move(cells));
    }
  }
  const bool calculated = !withCalc.empty();
  pass->newCalculated = calculated;
  for (size_t i = 0; i < r.pending.size(); ++i) {
    const RowContext::Pending& p = r.pending[i];
    if (any) {
      bool there = false;
      if (!s.Ok(r.lines.Exists(p.key, &there))) return s;
      if (there) {
        pass->updated = true;
        for (const LineCell& cell : p.cells)
          if (!s.Ok(GEN_TRACED("qxgen4", r.lines.UpdateCell(p.key, cell)))) return s;
        continue;
      }
    }
    const Account& a = *p.a;
    RowContext::Group group;
    AccountLine line;
    if (!s.Ok(GroupFields(r, Str(a.grpCod, 12), &group))) return s;
    for (int n = 0; n < 10; ++n)
      if (!s.Ok(SegValueDesc(r, n + 1, Str(a.segVal[n], 15), &line.segValDesc[n]))) return s;
    line.groupBy = p.groupBy;
    line.groupDesc = p.groupDesc;
    line.acctDesc = Str(a.desc, 60);
    line.acctBal = Str(a.bal, 1);
    line.acctType = Str(a.type, 1);
    line.acctFmttd = Str(a.fmttd, 45);
    line.acctGrpCod = Str(a.grpCod, 12);
    line.acctGrpScd = Str(a.grpScd, 12);
    line.acctGrpDes = group.desc;
    line.acctGrpCat = group.category;
    line.accGrpCatD = group.catName;
    for (int n = 0; n < 10; ++n) line.segVal[static_cast<size_t>(n)] = Str(a.segVal[n], 15);
    line.acctSegVal = Str(a.acctSegVal, 15);
    if (!s.Ok(GEN_TRACED("qxgen4", r.lines.InsertAccountCells(r.row, p.key, line,
                                                              calculated ? withCalc[i] : p.cells))))
      return s;
    if (pass->firstNew == 0) pass->firstNew = r.db.LastInsertRowid();
  }
  return s;
}

// --- GenAcctSegDescs --------------------------------------------------------------------

// Sets GROUPDESC of every line of the row's groups to the longest common
// prefix (at most 60 characters) of the ACCTDESC of the group's lines.
host::Status GenAcctSegDescs(RowContext& r) {
  const unsigned char* seqNo = tmpl::FieldData(r.v, kSeqNo, r.v->images);
  std::vector<std::pair<std::string, std::string>> groups;  // GROUPBY, common prefix
  const auto common = [&](std::string_view g, std::string_view d) {
    if (groups.empty() || groups.back().first != g) {
      groups.emplace_back(g, d);
      return;
    }
    std::string& prefix = groups.back().second;
    size_t n = 0;
    while (n < prefix.size() && prefix[n] == d[n]) ++n;
    prefix.resize(n);
  };
  host::RunningStatus s;
  if (!s.Ok(work::ForEachAccountDesc(r.db, seqNo, r.c.sectNo, r.rowSeq, common))) return s;
  return s.Merge(work::WriteGroupDescs(r.db, seqNo, r.c.sectNo, r.rowSeq, groups));
}

}  // namespace

host::Status ProcessAccountRow(GenRun& run, CompanyRun& c, int32_t rowSeq) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  const work::WorkTable& rowd = cat[WorkTableId::kRowd];
  const work::WorkTable& cold = cat[WorkTableId::kCold];

  std::vector<RowBuffer> rows;
  host::RunningStatus s;
  if (!s.Ok(work::ReadRowOfSeq(db, rowd, rowSeq, &rows)) || rows.empty()) return s;

  // The ledger columns of the column set in force (of every set in QXCOLD
  // when the run names none), in COLID order.
  const std::string setId = c.colSetId.empty() ? std::string() : Padded(c.colSetId, 12);
  std::vector<RowBuffer> columns;
  if (!s.Ok(work::ReadLedgerColumns(db, cold, setId, &columns))) return s;
  // Every column ID is checked before any amount is written.
  std::vector<int> numbers;
  for (const RowBuffer& col : columns) {
    const ColdRow f{col};
    const int n = qxdesign::ColumnNumber(f.Full(ColdId("COLID")));
    if (n < 1 || n > qxdesign::kMaxColumns) {
      host::msgPostText(
          v->hpib, tmpl::kSeverityError,
          Format(kMsgBadColumnId, f.Text(ColdId("COLID")), f.Text(ColdId("COLSETID"))));
      return host::VIEW_CHECK_FAILED;
    }
    numbers.push_back(n);
  }

  if (!c.amounts) c.amounts = std::make_shared<AmountCache>();
  RowContext r(run, c, rows.front(), rowSeq);
  // A cancel (VIEW_CANCELLED) is an error: it stops the row here.
  for (size_t i = 0; i < columns.size(); ++i)
    if (!s.Ok(ProcessColumn(r, columns[i], numbers[i]))) return s;

  // Calculated columns, when the column set has any: worked out into the
  // new lines as they are written where that posts nothing.
  std::vector<RowBuffer> calculated;
  if (!s.Ok(work::ReadOneCalculatedColumn(db, cold, setId, &calculated))) return s;
  std::unique_ptr<NewLineCalc> calc;
  if (!calculated.empty() && !r.pending.empty()) calc = NewLineCalc::Make(run, c, rowSeq);
  AccountRowPass pass;
  int acctSeg = 0;
  if (!s.Ok(WriteLines(r, calc.get(), &pass)) || !s.Ok(AccountSegment(r, &acctSeg))) return s;
  if (acctSeg > 0 && RowdRow{rows.front()}.Int(RowdId("CONSOLBY")) == acctSeg + 5 &&
      !s.Ok(GEN_TRACED("qxgen4", GenAcctSegDescs(r))))
    return s;

  if (calculated.empty()) return s;
  return s.Merge(GEN_TRACED("qxgen4", CalcColumnsAfterPass(run, c, rowSeq, pass)));
}

}  // namespace qxgen
