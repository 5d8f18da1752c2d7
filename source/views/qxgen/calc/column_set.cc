// The column set of the calculation steps (column_set.h).
#include "calc/column_set.h"
#include "template/messages.h"

namespace qxgen::calc {

// Looks the code up once. On a malformed code it returns the failure and leaves *out as it was.
// The message names the column, the set and the code with its trailing blanks trimmed.
host::Status CheckedRef(tmpl::ViewInstance* v, bool quiet, const ColumnSet& set, const ColumnDef& d,
                        const std::string& code, int* out) {
  const int n = qxdesign::ColumnNumber(code);
  if (n == qxdesign::kNotAColumn)
    return Fail(v, quiet, host::VIEW_CHECK_FAILED,
                Format(kMsgBadReference, {d.colId, set.id, TrimRight(code)}));
  *out = n;
  return host::VIEW_OK;
}

host::Status OrderColumns(tmpl::ViewInstance* v, const DefinitionRecord& colh, bool quiet,
                          ColumnSet* set) {
  std::string topo;
  // The saved order is used only when the header record belongs to this same set; a header for
  // another set would order the wrong columns.
  if (!colh.Empty() && colh.Text(qxdesign::colh::kColSetId) == set->id)
    topo = colh.Text(qxdesign::colh::kTopoSort);
  // rfind(…, 0) == 0 is a starts-with test. A saved order that begins with the cycle text is
  // handled like no saved order, so the order is worked out again from the set's lines.
  if (topo.empty() || topo.rfind(qxdesign::cold::kCycleText, 0) == 0) {
    std::vector<qxdesign::cold::ColumnLine> lines;
    for (const ColumnDef& d : set->defs) {
      qxdesign::cold::ColumnLine l;
      l.colId = d.colId;
      l.function = d.function;
      l.calcType = d.calcType;
      l.refs = d.refs;
      l.formula = d.formula;
      lines.push_back(std::move(l));
    }
    const qxdesign::cold::CalcOrderResult r = qxdesign::cold::CalcOrder(lines);
    if (r.kind == qxdesign::cold::CalcOrderResult::kRefused) {
      // In quiet mode the refusal is returned without posting a message.
      if (quiet) return host::VIEW_CHECK_FAILED;
      // Passes up to three message arguments and gives nullptr for any the result does not carry.
      const auto arg = [&](size_t i) { return i < r.args.size() ? r.args[i].c_str() : nullptr; };
      host::msgPost(v->hpib, "QX", r.message, tmpl::kSeverityError, arg(0), arg(1), arg(2));
      return host::VIEW_CHECK_FAILED;
    }
    topo = r.order;
  }
  std::set<int> seen;
  size_t pos = 0;
  // The <= lets the text after the last comma be read. For "A,B": "A" is read and pos becomes 2;
  // then there is no comma, so "B" is read, pos becomes 4 and the loop ends.
  while (pos <= topo.size()) {
    size_t comma = topo.find(',', pos);
    if (comma == std::string::npos) comma = topo.size();
    std::string code = topo.substr(pos, comma - pos);
    pos = comma + 1;
    while (!code.empty() && code.front() == ' ') code.erase(0, 1);
    const int n = qxdesign::ColumnNumber(code);
    if (n == qxdesign::kNotAColumn)
      return Fail(v, quiet, host::VIEW_CHECK_FAILED,
                  Format(kMsgBadColumnId, {TrimRight(code), set->id}));
    const ColumnDef* d = set->Find(n);
    // Skips entries for columns the set lacks or that are not calculation columns. A repeated
    // entry keeps only its first place.
    if (d != nullptr && d->function == kFunctionCalc && seen.insert(n).second)
      set->order.push_back(d);
  }
  // A calculation column the order does not name (an order saved before
  // the column was added) comes last, in column order, rather than never.
  for (int n : set->Numbers()) {
    // Never null here, because Numbers yields only numbers of defs.
    const ColumnDef* d = set->Find(n);
    if (d->function == kFunctionCalc && seen.insert(n).second) set->order.push_back(d);
  }
  return host::VIEW_OK;
}

// Appends to set->defs and fills set->index, so `set` is expected to start empty.
host::Status ReadColumnSet(Ctx& c, const std::string& id, ColumnSet* set) {
  set->id = TrimRight(id);
  constexpr WorkTableId kT = WorkTableId::kCold;
  constexpr size_t colId = work::Col<kT>("COLID"), function = work::Col<kT>("FUNCTION"),
                   calcType = work::Col<kT>("CALCTYPE"), fieldName = work::Col<kT>("FIELDNAME"),
                   fieldHash = work::Col<kT>("FIELDHASH"), printCtrl = work::Col<kT>("PRINTCTRL"),
                   swIncNonP = work::Col<kT>("SWINCNONP");
  constexpr work::ColumnFamily hdrTo = work::Numbered<kT>("HDRTO", qxdesign::cold::kHeadingLines);
  constexpr work::ColumnFamily operand = work::Numbered<kT>("COL", kOperands);
  constexpr work::ColumnFamily operandOp = work::Numbered<kT>("COL", kOperands, "OP");
  constexpr work::ColumnFamily formulaPart = work::Numbered<kT>("FORMULA", 4);
  // Reference fields in the order of ColumnLine::refs.
  std::array<size_t, qxdesign::cold::kRefCount> refs{};
  for (int i = 0; i < qxdesign::cold::kHeadingLines; ++i)
    refs[static_cast<size_t>(qxdesign::cold::kRefHdrTo1 + i)] = hdrTo.At(i + 1);
  std::array<size_t, kOperands> opSign{};
  for (int i = 0; i < kOperands; ++i) {
    refs[static_cast<size_t>(qxdesign::cold::kRefCol1 + i)] = operand.At(i + 1);
    opSign[static_cast<size_t>(i)] = operandOp.At(i + 1);
  }
  refs[qxdesign::cold::kRefColFrom] = work::Col<kT>("COLFROM");
  refs[qxdesign::cold::kRefColTo] = work::Col<kT>("COLTO");
  refs[qxdesign::cold::kRefColPer1] = work::Col<kT>("COLPER1");
  refs[qxdesign::cold::kRefColPer2] = work::Col<kT>("COLPER2");
  // The formula is stored in five pieces: four from the numbered family and FORMULA5 read on its
  // own.
  std::array<size_t, 5> formula{};
  for (int i = 0; i < 4; ++i) formula[static_cast<size_t>(i)] = formulaPart.At(i + 1);
  formula[4] = work::Col<kT>("FORMULA5");

  host::RunningStatus s(work::ForEachColumnOfSet(
      c.db, c.cat[kT], Padded(set->id, 12), [&](const work::RowBuffer& row) {
        ColumnDef d;
        const std::string code = row.Full(colId);
        d.colId = TrimRight(code);
        d.number = qxdesign::ColumnNumber(code);
        // Catches a code that is no column as well as one outside 1..kColumns.
        if (d.number < 1 || d.number > kColumns)
          return Fail(c.v, c.quiet, host::VIEW_CHECK_FAILED,
                      Format(kMsgBadColumnId, {d.colId, set->id}));
        d.function = static_cast<int16_t>(row.Int(function));
        d.calcType = static_cast<int16_t>(row.Int(calcType));
        d.fieldName = static_cast<int16_t>(row.Int(fieldName));
        d.fieldHash = static_cast<int16_t>(row.Int(fieldHash));
        d.printCtrl = static_cast<int16_t>(row.Int(printCtrl));
        d.swIncNonP = static_cast<int16_t>(row.Int(swIncNonP));
        for (size_t i = 0; i < refs.size(); ++i) d.refs[i] = row.Full(refs[i]);
        for (size_t i = 0; i < kOperands; ++i) d.subtract[i] = row.Int(opSign[i]) != 0;
        std::string f;
        // The pieces are joined untrimmed, so blanks at the end of one piece stay inside the
        // formula; only the joined text's end is trimmed.
        for (size_t col : formula) f += row.Full(col);
        d.formula = TrimRight(f);
        // The index holds position plus one, so 0 means none (the first def stores 1). A repeated
        // column number points the index at the later def.
        set->index[static_cast<size_t>(d.number)] = static_cast<int>(set->defs.size()) + 1;
        set->defs.push_back(std::move(d));
        return host::Status{host::VIEW_OK};
      }));
  // A failure while loading stops before any reference is checked.
  if (s.Failed()) return s;

  // The references each calculation column uses, checked once.
  for (ColumnDef& d : set->defs) {
    // Only calculation columns have their references resolved; other columns keep theirs as stored
    // text.
    if (d.function != kFunctionCalc) continue;
    using namespace qxdesign::cold;
    const auto ref = [&](size_t field, int* out) {
      // s.Ok records the status in s, so each early `return s` below carries the failure.
      return s.Ok(CheckedRef(c.v, c.quiet, *set, d, d.refs[field], out));
    };
    switch (d.calcType) {
      case kCalcColumns:
        for (size_t i = 0; i < kOperands; ++i)
          if (!ref(static_cast<size_t>(kRefCol1) + i, &d.ops[i])) return s;
        break;
      case kCalcRange:
        if (!ref(kRefColFrom, &d.from) || !ref(kRefColTo, &d.to)) return s;
        break;
      case kCalcPercent2:
        if (!ref(kRefColPer1, &d.per1) || !ref(kRefColPer2, &d.per2)) return s;
        break;
      case kCalcPercent1:
        if (!ref(kRefColPer1, &d.per1)) return s;
        break;
      // The other calculation types resolve no reference fields here.
      default: break;
    }
  }
  // Merging keeps a warning raised earlier alongside the ordering's status.
  return s.Merge(OrderColumns(c.v, c.run.defs.colh, c.quiet, set));
}

ColumnMask CellsOf(const ColumnSet& set) {
  ColumnMask m;
  const auto add = [&](int x) {
    // References that are 0 or out of range are dropped, so bit 0 is never set.
    if (x >= 1 && x <= kColumns) m.set(static_cast<size_t>(x));
  };
  for (const ColumnDef& d : set.defs) {
    add(d.number);
    ForEachReference(d, add);
  }
  return m;
}

bool Prints(const ColumnDef& d, int period) {
  if (d.function == 0) return false;
  // For non-calculation columns with FIELDNAME 3 or 20, print control compares FIELDHASH with the
  // period. For example, PRINTCTRL 2 with FIELDHASH 3 and period 4 gives 3 >= 4, which is false,
  // so the column does not print.
  if (d.function != kFunctionCalc && (d.fieldName == 3 || d.fieldName == 20)) {
    switch (d.printCtrl) {
      case 1: return false;
      case 2: return d.fieldHash >= period;
      case 3: return d.fieldHash <= period;
      case 4: return d.fieldHash != period;
      case 5: return d.fieldHash > period;
      case 6: return d.fieldHash < period;
      default: return true;
    }
  }
  // Every other column with a nonzero function prints unless its print control is 1.
  return d.printCtrl != 1;
}

int16_t LineDecimals(const ColumnSet& set, const Cells& cells) {
  // Starts at 0, so a set without ledger columns gives 0 decimals.
  int16_t dec = 0;
  for (const ColumnDef& d : set.defs)
    if (d.function > 0 && d.function < kFunctionCalc)
      dec = std::max(dec, cells.decimals[static_cast<size_t>(d.number)]);
  return dec;
}

}  // namespace qxgen::calc
