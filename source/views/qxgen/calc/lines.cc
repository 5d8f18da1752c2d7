// The calculation steps' messages and report lines in memory (lines.h).
#include "calc/lines.h"

namespace qxgen::calc {

std::string Format(const char* format, const std::vector<std::string>& args) {
  std::string out;
  size_t next = 0;
  for (const char* p = format; *p != '\0'; ++p) {
    // A "%s" past the last argument adds nothing but still uses up an argument slot; a "%" just
    // before the terminator fails the check and is copied as it stands.
    if (p[0] == '%' && p[1] == 's') {
      if (next < args.size()) out += args[next];
      ++next;
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

bool WarnOnce(GenRun& run, const std::string& key, const std::string& text) {
  tmpl::ViewInstance* v = run.v;
  std::vector<std::string>& warned = run.defs.calcWarned;
  // Only the first text posted under a key is shown; any later call with that key answers false,
  // even when its text differs.
  if (std::find(warned.begin(), warned.end(), key) != warned.end()) return false;
  warned.push_back(key);
  host::msgPostText(v->hpib, kSeverityWarning, text);
  return true;
}

bool Percentage(const unsigned char* a, const unsigned char* b, unsigned char out[10]) {
  const __int128 den = Scaled(b);
  if (den == 0) {
    host::decClear(out, 10);
    return true;
  }
  // Times 100 for the percent and 1000 to keep thousandths in the quotient: for a 1.000 and b
  // 4.000 this gives 100000000 over 4000.
  const __int128 num = Scaled(a) * 100000;
  const __int128 an = num < 0 ? -num : num;
  const __int128 ad = den < 0 ? -den : den;
  // The magnitudes are rounded half up and the sign is put back afterwards: (200000000 + 4000) /
  // 8000 = 25000, which is 25.000.
  const __int128 q = (2 * an + ad) / (2 * ad);
  const bool negative = (num < 0) != (den < 0);
  return host::decFromScaled(out, 10, negative ? -q : q) == 0;
}

}  // namespace qxgen::calc

namespace qxgen {

host::Status ReadRowSet(work::WorkDb& db, const work::WorkCatalogue& cat,
                        std::vector<qxdesign::rowd::RowRefs>* out) {
  constexpr work::WorkTableId kT = work::WorkTableId::kRowd;
  constexpr size_t seqNo = work::Col<kT>("SEQNO"), rowId = work::Col<kT>("ROWID"),
                   type = work::Col<kT>("TYPE"), calcType = work::Col<kT>("CALCTYPE"),
                   rowFrom = work::Col<kT>("ROWFROM"), rowTo = work::Col<kT>("ROWTO"),
                   baseRow = work::Col<kT>("BASEROW");
  constexpr work::ColumnFamily rowRef = work::Numbered<kT>("ROW", qxdesign::rowd::kRowRefCount);
  constexpr work::ColumnFamily formulaPart = work::Numbered<kT>("FORMULA", 3);
  return work::ForEachRow(db, cat[kT], [&](const work::RowBuffer& row) {
    qxdesign::rowd::RowRefs r;
    r.seqNo = row.Int(seqNo);
    r.rowId = row.Text(rowId);
    r.type = static_cast<int16_t>(row.Int(type));
    r.calcType = static_cast<int16_t>(row.Int(calcType));
    for (int k = 1; k <= rowRef.count; ++k)
      r.rows[static_cast<size_t>(k - 1)] = row.Text(rowRef.At(k));
    r.rowFrom = row.Text(rowFrom);
    r.rowTo = row.Text(rowTo);
    r.baseRow = row.Text(baseRow);
    std::string f;
    // The three formula fields are joined with their padding kept, so a formula split across
    // fields keeps its inner spaces; only the end is trimmed.
    for (int k = 1; k <= formulaPart.count; ++k) f += row.Full(formulaPart.At(k));
    r.formula = calc::TrimRight(f);
    out->push_back(std::move(r));
    return host::Status{host::VIEW_OK};
  });
}

}  // namespace qxgen
