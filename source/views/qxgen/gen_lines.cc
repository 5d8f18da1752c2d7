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
#include <string_view>
#include <utility>

#include "design/column_codes.h"
#include "work/columns.h"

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
  std::string InsertSql() const {
    std::string names, marks;
    for (size_t i = 0; i < named_.size(); ++i) {
      if (i > 0) {
        names += ", ";
        marks += ",";
      }
      names += table_.columns[named_[i]].name;
      marks += "?";
    }
    return "INSERT INTO " + table_.name + " (" + names + ") VALUES (" + marks + ")";
  }
  host::Status Bind(work::WorkDb& db, work::Statement& st) const {
    for (size_t i = 0; i < named_.size(); ++i) {
      const host::Status s =
          db.BindColumn(st, static_cast<int>(i + 1), table_.columns[named_[i]], buf_.at(named_[i]));
      if (host::isError(s)) return s;
    }
    return host::VIEW_OK;
  }

 private:
  const WorkTable& table_;
  RowBuffer buf_;
  std::vector<size_t> named_;
  bool ok_ = true;
};

// Prepares, binds and runs an insert of `image`: 1 after "SQL error: %s\n"
// when it does not complete.
host::Status RunInsert(work::WorkDb& db, const LineImage& image) {
  if (!image.ok()) return host::HOST_BAD_ARGUMENT;
  work::Statement st;
  host::Status s = db.Prepare(image.InsertSql(), &st);
  if (host::isError(s)) return s;
  s = image.Bind(db, st);
  if (host::isError(s)) return s;
  if (db.Step(st) != work::kDone) return 1;  // the step posted the message
  return host::VIEW_OK;
}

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
  return RunInsert(db, line);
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
  std::map<int, std::array<size_t, 3>> cellColumns;        // COLx, COLDECx, COLTYPEx
  std::map<std::vector<int>, work::Statement> statements;  // by the cells' columns
};

LineWriter::LineWriter(work::WorkDb& db, const work::WorkCatalogue& cat) : db_(db), cat_(cat) {}
LineWriter::~LineWriter() = default;

host::Status LineWriter::BindKey(work::Statement& st, int first, const LineKey& key) {
  const WorkTable& t = cat_[work::WorkTableId::kLine];
  host::Status s = db_.BindBlob(st, first, key.seqNo, work::kPackedBytes);
  if (!host::isError(s)) s = db_.BindInt(st, first + 1, key.sectNo);
  if (!host::isError(s)) s = db_.BindInt(st, first + 2, key.rowSeq);
  const std::string* texts[] = {&key.sortBy, &key.orgId, &key.acctId};
  constexpr size_t columns[] = {L("SORTBY"), L("ORGID"), L("ACCTID")};
  for (int i = 0; i < 3 && !host::isError(s); ++i) {
    std::string padded = *texts[i];
    padded.resize(t.columns[columns[i]].size, ' ');
    s = db_.BindText(st, first + 3 + i, padded.data(), padded.size());
  }
  return s;
}

namespace {
constexpr char kKeyWhere[] =
    " WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND SORTBY = ? AND ORGID = ? AND ACCTID = ?";
}  // namespace

host::Status LineWriter::Exists(const LineKey& key, bool* exists) {
  *exists = false;
  host::Status s = host::VIEW_OK;
  if (!exists_) {
    s = db_.Prepare(std::string("SELECT 1 FROM ") + cat_[work::WorkTableId::kLine].name + kKeyWhere,
                    &exists_, "SQL SELECT error: %s  ");
    if (host::isError(s)) return s;
  } else {
    exists_.Reset();
  }
  s = BindKey(exists_, 1, key);
  if (host::isError(s)) return s;
  const int rc = db_.Step(exists_);
  if (rc == work::kRow) *exists = true;
  else if (rc != work::kDone) return rc;
  exists_.Reset();
  return host::VIEW_OK;
}

host::Status LineWriter::InsertAccount(const work::RowBuffer& row, const LineKey& key,
                                       const AccountLine& a, const LineCell& cell) {
  return InsertAccountCells(row, key, a, {cell});
}

host::Status LineWriter::UpdateCell(const LineKey& key, const LineCell& cell) {
  const std::string letters = qxdesign::ColumnName(cell.column);
  if (letters.empty()) return host::HOST_BAD_ARGUMENT;
  work::Statement& st = updates_[cell.column];
  host::Status s = host::VIEW_OK;
  if (!st) {
    const std::string sql = "UPDATE " + cat_[work::WorkTableId::kLine].name + " SET COL" + letters +
                            " = ?, COLDEC" + letters + " = ?, COLTYPE" + letters + " = ?" +
                            kKeyWhere;
    s = db_.Prepare(sql, &st);
    if (host::isError(s)) return s;
  } else {
    st.Reset();
  }
  s = db_.BindBlob(st, 1, cell.amount, work::kPackedBytes);
  // 16-bit values are stored without sign.
  if (!host::isError(s)) s = db_.BindInt(st, 2, static_cast<uint16_t>(cell.decimals));
  if (!host::isError(s)) s = db_.BindInt(st, 3, static_cast<uint16_t>(cell.type));
  if (!host::isError(s)) s = BindKey(st, 4, key);
  if (host::isError(s)) return s;
  const int rc = db_.Step(st);
  st.Reset();
  return rc == work::kDone ? host::VIEW_OK : 1;
}

host::Status LineWriter::AnyLine(const LineKey& key, bool* any) {
  *any = false;
  host::Status s = host::VIEW_OK;
  if (!any_) {
    s = db_.Prepare(std::string("SELECT 1 FROM ") + cat_[work::WorkTableId::kLine].name +
                        " WHERE SEQNO = ? AND SECTNO = ? AND ROWSEQ = ? AND ORGID = ? LIMIT 1",
                    &any_, "SQL SELECT error: %s  ");
    if (host::isError(s)) return s;
  } else {
    any_.Reset();
  }
  const WorkTable& t = cat_[work::WorkTableId::kLine];
  std::string org = key.orgId;
  org.resize(t.columns[L("ORGID")].size, ' ');
  s = db_.BindBlob(any_, 1, key.seqNo, work::kPackedBytes);
  if (!host::isError(s)) s = db_.BindInt(any_, 2, key.sectNo);
  if (!host::isError(s)) s = db_.BindInt(any_, 3, key.rowSeq);
  if (!host::isError(s)) s = db_.BindText(any_, 4, org.data(), org.size());
  if (host::isError(s)) return s;
  const int rc = db_.Step(any_);
  any_.Reset();
  if (rc == work::kRow) *any = true;
  else if (rc != work::kDone) return rc;
  return host::VIEW_OK;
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
  std::vector<int> columns;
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
    columns.push_back(column);
    cellNamed.insert(cellNamed.end(), at.begin(), at.end());
  }

  const std::vector<size_t>& named = in.image->named();
  work::Statement& st = in.statements[columns];
  host::Status s = host::VIEW_OK;
  if (!st) {
    std::string names, marks;
    auto add = [&](size_t col) {
      if (!names.empty()) {
        names += ", ";
        marks += ",";
      }
      names += table.columns[col].name;
      marks += "?";
    };
    for (size_t col : named) add(col);
    for (size_t col : cellNamed) add(col);
    s = db_.Prepare("INSERT INTO " + table.name + " (" + names + ") VALUES (" + marks + ")", &st);
    if (host::isError(s)) {
      in.statements.erase(columns);
      return s;
    }
  } else {
    st.Reset();
  }
  // The values stay in the buffer until the step is done and the
  // statement reset: bound where they are, not copied.
  int k = 1;
  for (size_t col : named) {
    s = db_.BindColumnInPlace(st, k++, table.columns[col], buf.at(col));
    if (host::isError(s)) return s;
  }
  for (size_t col : cellNamed) {
    s = db_.BindColumnInPlace(st, k++, table.columns[col], buf.at(col));
    if (host::isError(s)) return s;
  }
  const int rc = db_.Step(st);
  st.Reset();
  if (rc != work::kDone) return 1;  // the step posted the message
  return host::VIEW_OK;
}

}  // namespace qxgen
