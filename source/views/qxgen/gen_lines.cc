// Report lines (gen_lines.h).
//
// A line is assembled in a QXLINE row buffer (the view's form of every
// column), then inserted naming only the columns set: every other column
// keeps the table's default (blank texts, packed-zero amounts, zero
// integers). Values are bound from the buffer, which SQLite copies.
#include "gen_lines.h"

#include <array>
#include <cassert>
#include <cstdio>
#include <cstring>
#include <map>
#include <string_view>
#include <utility>

#include "design/column_codes.h"
#include "work/columns.h"
#include "work/set_store.h"

namespace qxgen {
namespace {

using work::ColumnKind;
using work::RowBuffer;
using work::WorkColumn;
using work::WorkTable;

using work::WorkTableId;
constexpr WorkTableId kLine = WorkTableId::kLine;
constexpr WorkTableId kRowd = WorkTableId::kRowd;

// A column of QXLINE and the QXROWD column of the same name it is copied
// from, both fixed at compile time.
struct Copied {
  size_t line, row;
};
consteval Copied Same(std::string_view name) {
  return {work::Col<kLine>(name), work::Col<kRowd>(name)};
}
consteval size_t L(std::string_view name) { return work::Col<kLine>(name); }

// The row's print switches copied into a line; a text line leaves SUPRAUDT
// at its default.
constexpr Copied kSupraudt = Same("SUPRAUDT");
constexpr Copied kPrintSwitches[] = {Same("INDENTCHRS"), Same("BLNKLINBFR"), Same("BLNKLINAFT"),
                                     Same("SUPRESS"),    Same("PRNTBOTTOM"), Same("NOZERO"),
                                     kSupraudt,          Same("NEWPGBEFOR"), Same("NEWPGAFTER"),
                                     Same("RESETPGNO"),  Same("BACKGCOLOR"), Same("BGCRED"),
                                     Same("BGCGREEN"),   Same("BGCBLUE")};
constexpr Copied kRowIdCopy = Same("ROWID");

// The four cell-format groups, which stand in the same order in QXROWD
// and QXLINE: from TXTTOOLTIP to NUMDECIMAL, each QXLINE column with the
// QXROWD column of its name.
constexpr size_t kFirstFormat = L("TXTTOOLTIP");
constexpr size_t kFormatCount = L("NUMDECIMAL") - kFirstFormat + 1;
constexpr std::array<Copied, kFormatCount> kFormats = [] {
  std::array<Copied, kFormatCount> out{};
  const auto& line = work::kColumnNames<kLine>;
  const auto& row = work::kColumnNames<kRowd>;
  // The groups stand in the same order in both tables, so each column is
  // looked for after the previous one's (a search from the start each time
  // takes more steps than clang allows a constant expression).
  size_t r = 0;
  for (size_t i = 0; i < kFormatCount; ++i) {
    const size_t at = kFirstFormat + i;
    while (r < row.kCount && row.name[r] != line.name[at]) ++r;
    if (r == row.kCount) throw "a cell-format column missing from QXROWD, or out of order";
    out[i] = {at, r};
    ++r;
  }
  return out;
}();

// Writes `value` into the buffer's column `col` in its form: a text
// blank-padded or cut to the width; an integer from its decimal value.
void SetText(RowBuffer& b, size_t col, std::string_view value) {
  const WorkColumn& c = b.table().columns[col];
  unsigned char* p = b.at(col);
  std::memset(p, ' ', c.size);
  std::memcpy(p, value.data(), value.size() < c.size ? value.size() : c.size);
}
void SetInt(RowBuffer& b, size_t col, int32_t value) {
  const WorkColumn& c = b.table().columns[col];
  if (c.kind == ColumnKind::kInt16) {
    const auto v = static_cast<int16_t>(value);
    std::memcpy(b.at(col), &v, sizeof v);
  } else if (c.kind == ColumnKind::kInt32) {
    std::memcpy(b.at(col), &value, sizeof value);
  }
}
int32_t GetInt(const RowBuffer& b, size_t col) {
  const WorkColumn& c = b.table().columns[col];
  if (c.kind == ColumnKind::kInt16) {
    int16_t v = 0;
    std::memcpy(&v, b.at(col), sizeof v);
    return v;
  }
  if (c.kind == ColumnKind::kInt32) {
    int32_t v = 0;
    std::memcpy(&v, b.at(col), sizeof v);
    return v;
  }
  return 0;
}

// Copies column `from` of `row` into column `to` of `line`: texts padded
// or cut, integers by value, packed bytes as they are. False when one is a
// text and the other not.
bool CopyColumn(RowBuffer& line, size_t to, const RowBuffer& row, size_t from) {
  const WorkColumn& t = line.table().columns[to];
  const WorkColumn& f = row.table().columns[from];
  const bool tText = t.kind == ColumnKind::kText, fText = f.kind == ColumnKind::kText;
  if (tText != fText) return false;
  if (tText) {
    SetText(line, to, std::string_view(reinterpret_cast<const char*>(row.at(from)), f.size));
    return true;
  }
  if (t.kind == ColumnKind::kPacked || f.kind == ColumnKind::kPacked) {
    if (t.kind != f.kind) return false;
    std::memcpy(line.at(to), row.at(from), work::kPackedBytes);
    return true;
  }
  SetInt(line, to, GetInt(row, from));
  return true;
}

// A line being assembled: the buffer and the columns named so far.
class LineImage {
 public:
  explicit LineImage(const WorkTable& line) : table_(line), buf_(line) {}

  // Column `col` of QXLINE, named for the insert.
  void Name(size_t col) {
    assert(col < table_.columns.size());
    named_.push_back(col);
  }
  void Text(size_t col, std::string_view value) {
    Name(col);
    SetText(buf_, col, value);
  }
  void Int(size_t col, int32_t value) {
    Name(col);
    SetInt(buf_, col, value);
  }
  void Packed(size_t col, const unsigned char v[10]) {
    Name(col);
    std::memcpy(buf_.at(col), v, work::kPackedBytes);
  }
  // The row's column of the same name.
  void FromRow(Copied c, const RowBuffer& row) {
    Name(c.line);
    if (!CopyColumn(buf_, c.line, row, c.row)) ok_ = false;
  }
  // The four cell-format groups, from the row.
  void FormatsFromRow(const RowBuffer& row) {
    for (const Copied& c : kFormats) FromRow(c, row);
  }

  bool ok() const { return ok_; }
  RowBuffer& buffer() { return buf_; }
  const RowBuffer& buffer() const { return buf_; }
  const std::vector<size_t>& named() const { return named_; }
  // Inserts the line, naming the columns set.
  host::Status Insert(work::WorkDb& db) const {
    if (!ok_) return host::HOST_BAD_ARGUMENT;
    return work::InsertLine(db, buf_, named_);
  }

 private:
  const WorkTable& table_;
  RowBuffer buf_;
  std::vector<size_t> named_;
  bool ok_ = true;
};

bool IsRowTable(const RowBuffer& row, const work::WorkCatalogue& cat) {
  return &row.table() == &cat[work::WorkTableId::kRowd] ||
         row.table().name == cat[work::WorkTableId::kRowd].name;
}

// The row's SEQNO.
int32_t RowSeq(const RowBuffer& row) { return GetInt(row, work::Col<kRowd>("SEQNO")); }

}  // namespace

bool TextLineOfRowType(int16_t rowType, TextColumn* column, int16_t* recType) {
  switch (rowType) {
    case 1: *column = TextColumn::kGroupDesc, *recType = kRecCalcRow; return true;
    case 2: *column = TextColumn::kGroupDesc, *recType = kRecText; return true;
    case 3: *column = TextColumn::kTitleLeft, *recType = kRecText; return true;
    case 4: *column = TextColumn::kTitleCentre, *recType = kRecText; return true;
    case 5: *column = TextColumn::kTitleRight, *recType = kRecText; return true;
    default: return false;
  }
}

std::string GroupByKey(int32_t sectNo, int32_t rowSeq, const std::string& rest) {
  char head[32];
  std::snprintf(head, sizeof head, "%010d%010d", static_cast<int>(sectNo),
                static_cast<int>(rowSeq));
  std::string key = std::string(head) + rest;
  key.resize(125, ' ');
  return key;
}

host::Status InsertTextLine(work::WorkDb& db, const work::WorkCatalogue& cat,
                            const work::RowBuffer& row, const unsigned char seqNo[10],
                            int32_t sectNo, const std::string& orgId, TextColumn column,
                            int16_t recType) {
  if (!IsRowTable(row, cat)) return host::HOST_BAD_ARGUMENT;
  const int32_t rowSeq = RowSeq(row);
  const std::string desc = row.Full(work::Col<kRowd>("DESC"));
  LineImage line(cat[work::WorkTableId::kLine]);
  line.Packed(L("SEQNO"), seqNo);
  line.Int(L("SECTNO"), sectNo);
  line.Int(L("ROWSEQ"), rowSeq);
  line.Text(L("ORGID"), orgId);
  line.Text(L("GROUPBY"), GroupByKey(sectNo, rowSeq));
  line.FromRow(kRowIdCopy, row);
  line.Text(L("GROUPDESC"), column == TextColumn::kGroupDesc ? desc : std::string());
  line.Text(L("TITLELFT"), column == TextColumn::kTitleLeft ? desc : std::string());
  line.Text(L("TITLECEN"), column == TextColumn::kTitleCentre ? desc : std::string());
  line.Text(L("TITLERGT"), column == TextColumn::kTitleRight ? desc : std::string());
  line.Int(L("RECTYPE"), recType);
  for (const Copied& c : kPrintSwitches)
    if (c.line != kSupraudt.line) line.FromRow(c, row);
  line.FormatsFromRow(row);
  return line.Insert(db);
}

// --- account lines ------------------------------------------------------------------

// The insert of account lines with several cells: the row's and the
// key's columns are named once (their values set per line into the one
// buffer), the cells' three columns follow per line.
struct LineWriter::AccountInsert {
  const RowBuffer* row = nullptr;
  std::unique_ptr<LineImage> image;
  // Per-line text columns, in the order LineWriter::InsertAccountCells
  // sets them, and the integer ones.
  std::vector<size_t> texts;
  size_t seqNo = 0, sectNo = 0, rowSeq = 0, grpCat = 0;
  std::map<int, std::array<size_t, 3>> cellColumns;  // COLx, COLDECx, COLTYPEx
  std::unique_ptr<work::LineInserter> inserter;      // the row's columns, then the cells'
};

LineWriter::LineWriter(work::WorkDb& db, const work::WorkCatalogue& cat)
    : db_(db), cat_(cat), keyed_(db) {}
LineWriter::~LineWriter() = default;

work::LineKey LineWriter::StoreKey(const LineKey& key) const {
  const WorkTable& t = cat_[work::WorkTableId::kLine];
  const auto padded = [&](const std::string& text, size_t col) {
    std::string s = text;
    s.resize(t.columns[col].size, ' ');
    return s;
  };
  return work::LineKey{key.sectNo, key.rowSeq, padded(key.sortBy, L("SORTBY")),
                       padded(key.orgId, L("ORGID")), padded(key.acctId, L("ACCTID"))};
}

host::Status LineWriter::Exists(const LineKey& key, bool* exists) {
  return keyed_.Exists(key.seqNo, StoreKey(key), exists);
}

host::Status LineWriter::InsertAccount(const work::RowBuffer& row, const LineKey& key,
                                       const AccountLine& a, const LineCell& cell) {
  return InsertAccountCells(row, key, a, {cell});
}

host::Status LineWriter::UpdateCell(const LineKey& key, const LineCell& cell) {
  return keyed_.UpdateCell(key.seqNo, StoreKey(key), cell.column, cell.amount, cell.decimals,
                           cell.type);
}

host::Status LineWriter::AnyLine(const LineKey& key, bool* any) {
  std::string org = key.orgId;
  org.resize(cat_[work::WorkTableId::kLine].columns[L("ORGID")].size, ' ');
  return keyed_.AnyLine(key.seqNo, key.sectNo, key.rowSeq, org, any);
}

host::Status LineWriter::InsertAccountCells(const work::RowBuffer& row, const LineKey& key,
                                            const AccountLine& a,
                                            const std::vector<LineCell>& cells) {
  if (!IsRowTable(row, cat_)) return host::HOST_BAD_ARGUMENT;
  const WorkTable& table = cat_[work::WorkTableId::kLine];
  if (!insert_ || insert_->row != &row) {
    // The columns of every line of the row, in the line's order
    // (cells aside); the per-line ones blank until a line sets them.
    auto in = std::make_unique<AccountInsert>();
    in->row = &row;
    in->image = std::make_unique<LineImage>(table);
    LineImage& line = *in->image;
    const unsigned char zero[10] = {};
    line.Packed(L("SEQNO"), zero);
    line.Int(L("SECTNO"), 0);
    line.Int(L("ROWSEQ"), 0);
    const size_t sortBy = line.named().size();
    line.Text(L("SORTBY"), "");
    line.Text(L("ORGID"), "");
    line.Text(L("ACCTID"), "");
    line.Text(L("GROUPBY"), "");
    line.FromRow(kRowIdCopy, row);
    const size_t acctDesc = line.named().size();
    line.Text(L("ACCTDESC"), "");
    line.Text(L("GROUPDESC"), "");
    line.Int(L("RECTYPE"), kRecAccount);
    for (const Copied& c : kPrintSwitches) line.FromRow(c, row);
    line.FormatsFromRow(row);
    const size_t acctBal = line.named().size();
    for (size_t col : {L("ACCTBAL"), L("ACCTTYPE"), L("ACCTFMTTD"), L("ACCTGRPCOD"),
                       L("ACCTGRPSCD"), L("ACCTGRPDES")})
      line.Text(col, "");
    const size_t grpCat = line.named().size();
    line.Int(L("ACCTGRPCAT"), 0);
    const size_t catDesc = line.named().size();
    line.Text(L("ACCGRPCATD"), "");
    constexpr work::ColumnFamily segVal = work::Numbered<kLine>("ACSEGVAL0", 9);
    for (int n = 1; n <= 9; ++n) line.Text(segVal.At(n), "");
    line.Text(L("ACSEGVAL10"), "");
    line.Text(L("ACCTSEGVAL"), "");
    constexpr work::ColumnFamily segDesc = work::Numbered<kLine>("SEGVALD0", 9);
    for (int n = 1; n <= 9; ++n) line.Text(segDesc.At(n), "");
    line.Text(L("SEGVALD10"), "");
    const size_t end = line.named().size();
    if (!line.ok()) return host::HOST_BAD_ARGUMENT;
    const std::vector<size_t>& named = line.named();
    in->seqNo = named[0];
    in->sectNo = named[1];
    in->rowSeq = named[2];
    for (size_t i = sortBy; i < sortBy + 4; ++i) in->texts.push_back(named[i]);
    for (size_t i = acctDesc; i < acctDesc + 2; ++i) in->texts.push_back(named[i]);
    for (size_t i = acctBal; i < grpCat; ++i) in->texts.push_back(named[i]);
    in->grpCat = named[grpCat];
    for (size_t i = catDesc; i < end; ++i) in->texts.push_back(named[i]);
    in->inserter = std::make_unique<work::LineInserter>(db_, named);
    insert_ = std::move(in);
  }
  AccountInsert& in = *insert_;
  RowBuffer& buf = in.image->buffer();
  std::memcpy(buf.at(in.seqNo), key.seqNo, work::kPackedBytes);
  SetInt(buf, in.sectNo, key.sectNo);
  SetInt(buf, in.rowSeq, key.rowSeq);
  SetInt(buf, in.grpCat, a.acctGrpCat);
  // The per-line texts in the order of in.texts.
  const std::string* values[] = {
      &key.sortBy,      &key.orgId,       &key.acctId,      &a.groupBy,       &a.acctDesc,
      &a.groupDesc,     &a.acctBal,       &a.acctType,      &a.acctFmttd,     &a.acctGrpCod,
      &a.acctGrpScd,    &a.acctGrpDes,    &a.accGrpCatD,    &a.segVal[0],     &a.segVal[1],
      &a.segVal[2],     &a.segVal[3],     &a.segVal[4],     &a.segVal[5],     &a.segVal[6],
      &a.segVal[7],     &a.segVal[8],     &a.segVal[9],     &a.acctSegVal,    &a.segValDesc[0],
      &a.segValDesc[1], &a.segValDesc[2], &a.segValDesc[3], &a.segValDesc[4], &a.segValDesc[5],
      &a.segValDesc[6], &a.segValDesc[7], &a.segValDesc[8], &a.segValDesc[9]};
  static_assert(sizeof values / sizeof values[0] == 34);
  if (in.texts.size() != 34) return host::HOST_BAD_ARGUMENT;
  for (size_t i = 0; i < in.texts.size(); ++i) SetText(buf, in.texts[i], *values[i]);

  // The cells: one per column, a later one replacing an earlier one.
  std::map<int, const LineCell*> byColumn;
  for (const LineCell& cell : cells) byColumn[cell.column] = &cell;
  std::vector<size_t> cellNamed;
  for (const auto& [column, cell] : byColumn) {
    auto it = in.cellColumns.find(column);
    if (it == in.cellColumns.end()) {
      if (column < 1 || column > qxdesign::kMaxColumns) return host::HOST_BAD_ARGUMENT;
      constexpr work::ColumnFamily amount = work::Letters<kLine>("COL"),
                                   decimals = work::Letters<kLine>("COLDEC"),
                                   type = work::Letters<kLine>("COLTYPE");
      it = in.cellColumns
               .emplace(column, std::array<size_t, 3>{amount.At(column), decimals.At(column),
                                                      type.At(column)})
               .first;
    }
    const std::array<size_t, 3>& at = it->second;
    std::memcpy(buf.at(at[0]), cell->amount, work::kPackedBytes);
    SetInt(buf, at[1], cell->decimals);
    SetInt(buf, at[2], cell->type);
    cellNamed.insert(cellNamed.end(), at.begin(), at.end());
  }

  // The values stay in the buffer until the insert is done: bound where
  // they are, not copied.
  return in.inserter->Insert(buf, cellNamed);
}

host::Status RowColumnSets(work::WorkDb& db, const work::WorkCatalogue& cat,
                           const std::string& reportSet, std::map<int32_t, std::string>* out) {
  constexpr int kRowChangeColSet = 8, kRowResetColSet = 9;
  constexpr auto kRowd = work::WorkTableId::kRowd;
  constexpr int kSeqNo = static_cast<int>(work::Col<kRowd>("SEQNO"));
  constexpr int kType = static_cast<int>(work::Col<kRowd>("TYPE"));
  constexpr int kColSetId = static_cast<int>(work::Col<kRowd>("COLSETID"));
  out->clear();
  std::string current = reportSet;
  return work::ForEachRow(db, cat[kRowd], [&](const work::RowBuffer& row) {
    const int32_t seq = row.Int(kSeqNo);
    (*out)[seq] = current;
    const int type = row.Int(kType);
    if (type == kRowChangeColSet) {
      const std::string id = row.Text(kColSetId);
      if (!id.empty()) current = id;
    } else if (type == kRowResetColSet) {
      current = reportSet;
    }
    return host::Status{host::VIEW_OK};
  });
}

}  // namespace qxgen
