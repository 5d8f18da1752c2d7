// The report cube (layout/layout.h): GenerateCube writes one QXCUBE row per
// amount of every account and calculated-row line of one company and
// section, per column of the line's column set; its labels are written by
// the headers step (headers/headers.cc), from the expanded headings over their
// HDRTO spans.
#include "gen_lines.h"
#include "layout/layout.h"
#include "layout/set_columns.h"
#include "work/cube_store.h"

namespace qxgen {

using namespace layout;  // the layout steps' own helpers (layout/set_columns.h)

namespace {

// The account type word of a line's ACCTTYPE, 20 characters.
std::string AccountTypeWord(char type) {
  const char* word = type == 'I'   ? "Income Statement"
                     : type == 'B' ? "Balance Sheet"
                     : type == 'R' ? "Retained Earnings"
                                   : "";
  return fitField(word, 20);
}

}  // namespace

host::Status GenerateCube(GenRun& run, CompanyRun& c) {
  tmpl::ViewInstance* v = run.v;
  work::WorkDb& db = run.db;
  const work::WorkCatalogue& cat = run.cat;
  if (run.defs.rept.Int(Rept().swCube) == 0) return host::VIEW_OK;
  host::meterSetText(run.meter, "Generating QXCUBE table...");
  if (host::meterCancelled(run.meter)) return CancelledByUser(v);

  // The company's name.
  std::string coyName = c.profile.name;
  host::RunningStatus s;
  if (coyName.empty() && c.link != 0) {
    host::CompanyInfo info;
    if (!s.Ok(GEN_TRACED("qxgen4", host::companyInfoRead(c.link, &info)))) return s;
    coyName = info.name;
  }

  // The columns of each set and the set of each row.
  std::string sectionSet;
  std::vector<std::string> sets;
  if (!s.Ok(GEN_TRACED("qxgen4", SectionSet(run, &sectionSet, &sets)))) return s;
  const std::string reportSet = run.defs.ReportColSetId();
  std::vector<std::pair<std::string, std::vector<SetColumn>>> setColumns;
  if (sets.size() <= 1) {
    setColumns.emplace_back(std::string(), std::vector<SetColumn>{});
  } else {
    for (const std::string& id : sets) setColumns.emplace_back(id, std::vector<SetColumn>{});
  }
  for (auto& [id, cols] : setColumns)
    if (!s.Ok(GEN_TRACED("qxgen4", ReadColumns(v, db, cat, id, &cols)))) return s;
  // Which entry of setColumns serves a set ID: the one of that ID, else the
  // report's (the set a switch named is not in the table), else the first.
  const auto columnsOf = [&](const std::string& id) -> const std::vector<SetColumn>& {
    if (setColumns.size() == 1) return setColumns.front().second;
    for (const auto& e : setColumns)
      if (e.first == id) return e.second;
    for (const auto& e : setColumns)
      if (e.first == reportSet) return e.second;
    return setColumns.front().second;
  };
  std::map<int32_t, std::string> rowSets;
  if (setColumns.size() > 1 &&
      !s.Ok(GEN_TRACED("qxgen4", RowColumnSets(db, cat, reportSet, &rowSets))))
    return s;
  const auto setOfRow = [&](int32_t rowSeq) -> const std::vector<SetColumn>& {
    const auto it = rowSets.find(rowSeq);
    return columnsOf(it != rowSets.end() ? it->second : reportSet);
  };

  // The lines of the company in the section: account lines and calculated
  // rows' lines.
  const work::WorkTable& lineTable = cat[WorkTableId::kLine];
  const work::WorkTable& cubeTable = cat[WorkTableId::kCube];
  work::CubeWriter cube(db, cubeTable);
  if (!s.Ok(cube.Prepare())) return s;

  // Columns copied from the line as they are: cube name, line name.
  static constexpr std::pair<int, int> kSame[] = {
      {Cube("SECTNO"), Line("SECTNO")},         {Cube("ROWSEQ"), Line("ROWSEQ")},
      {Cube("ROWID"), Line("ROWID")},           {Cube("ORGID"), Line("ORGID")},
      {Cube("ACCTID"), Line("ACCTID")},         {Cube("GROUPBY"), Line("GROUPBY")},
      {Cube("GROUPDESC"), Line("GROUPDESC")},   {Cube("ACCTDESC"), Line("ACCTDESC")},
      {Cube("NORMALBAL"), Line("ACCTBAL")},     {Cube("ACCTFMTTD"), Line("ACCTFMTTD")},
      {Cube("ACCTGRPCOD"), Line("ACCTGRPCOD")}, {Cube("ACCTGRPSCD"), Line("ACCTGRPSCD")},
      {Cube("ACCTGRPDES"), Line("ACCTGRPDES")}, {Cube("ACCTGRPCAT"), Line("ACCTGRPCAT")},
      {Cube("ACCGRPCATD"), Line("ACCGRPCATD")}, {Cube("ACCTSEGVAL"), Line("ACCTSEGVAL")},
      {Cube("SEGVAL01"), Line("ACSEGVAL01")},   {Cube("SEGVAL01D"), Line("SEGVALD01")},
      {Cube("SEGVAL02"), Line("ACSEGVAL02")},   {Cube("SEGVAL02D"), Line("SEGVALD02")},
      {Cube("SEGVAL03"), Line("ACSEGVAL03")},   {Cube("SEGVAL03D"), Line("SEGVALD03")},
      {Cube("SEGVAL04"), Line("ACSEGVAL04")},   {Cube("SEGVAL04D"), Line("SEGVALD04")},
      {Cube("SEGVAL05"), Line("ACSEGVAL05")},   {Cube("SEGVAL05D"), Line("SEGVALD05")},
      {Cube("SEGVAL06"), Line("ACSEGVAL06")},   {Cube("SEGVAL06D"), Line("SEGVALD06")},
      {Cube("SEGVAL07"), Line("ACSEGVAL07")},   {Cube("SEGVAL07D"), Line("SEGVALD07")},
      {Cube("SEGVAL08"), Line("ACSEGVAL08")},   {Cube("SEGVAL08D"), Line("SEGVALD08")},
      {Cube("SEGVAL09"), Line("ACSEGVAL09")},   {Cube("SEGVAL09D"), Line("SEGVALD09")},
      {Cube("SEGVAL10"), Line("ACSEGVAL10")},   {Cube("SEGVAL10D"), Line("SEGVALD10")}};
  for (const auto& [to, from] : kSame)
    if (cubeTable.columns[static_cast<size_t>(to)].size !=
        lineTable.columns[static_cast<size_t>(from)].size)
      return host::HOST_BAD_ARGUMENT;  // the catalogue and this table disagree
  constexpr work::ColumnFamily amountOf = work::Letters<WorkTableId::kLine>("COL"),
                               typeOf = work::Letters<WorkTableId::kLine>("COLTYPE");

  work::RowBuffer out(cubeTable);
  const std::string name = fitField(coyName, 60);
  std::memcpy(out.at(static_cast<size_t>(Cube("SEQNO"))), RunNumber(v), work::kPackedBytes);
  std::memcpy(out.at(static_cast<size_t>(Cube("COYNAME"))), name.data(), name.size());
  // The labels start blank: the headers step writes them (GenerateHeaders,
  // LabelCubeRows).
  constexpr work::ColumnFamily label = work::Numbered<WorkTableId::kCube>("LABEL", kHeadingLines);
  for (int n = 1; n <= kHeadingLines; ++n) std::memset(out.at(label.At(n)), ' ', kHeadingWidth);
  const host::Status walked = work::ForEachCubeLine(
      db, lineTable, RunNumber(v), c.sectNo, fitField(c.id.orgId, 6),
      [&](const work::RowBuffer& in) {
        for (const auto& [to, from] : kSame)
          std::memcpy(out.at(static_cast<size_t>(to)), in.at(static_cast<size_t>(from)),
                      cubeTable.columns[static_cast<size_t>(to)].size);
        const std::string word =
            AccountTypeWord(static_cast<char>(*in.at(static_cast<size_t>(Line("ACCTTYPE")))));
        std::memcpy(out.at(static_cast<size_t>(Cube("ACCTTYPE"))), word.data(), word.size());
        int16_t reverse[3] = {};
        std::memcpy(&reverse[0], in.at(static_cast<size_t>(Line("CURREVSIGN"))), 2);
        std::memcpy(&reverse[1], in.at(static_cast<size_t>(Line("PERREVSIGN"))), 2);
        std::memcpy(&reverse[2], in.at(static_cast<size_t>(Line("NUMREVSIGN"))), 2);
        int32_t rowSeq = 0;
        std::memcpy(&rowSeq, in.at(static_cast<size_t>(Line("ROWSEQ"))), 4);

        for (const SetColumn& col : setOfRow(rowSeq)) {
          const std::string code = qxdesign::ColumnCode(col.number);
          std::memcpy(out.at(static_cast<size_t>(Cube("COLID"))), code.data(), code.size());
          unsigned char* amount = out.at(static_cast<size_t>(Cube("AMOUNT")));
          std::memcpy(amount, in.at(amountOf.At(col.number)), work::kPackedBytes);
          int16_t type = 0;
          std::memcpy(&type, in.at(typeOf.At(col.number)), 2);
          if (type >= 0 && type <= 2 && reverse[type] != 0) host::decNegate(amount, 10);
          if (!s.Ok(cube.Bind(out))) return GEN_TRACED("qxgen4", s);
          if (cube.Step() != host::VIEW_OK) return host::Status{1};  // "SQL error: %s\n" posted
        }
        return host::Status{host::VIEW_OK};
      });
  return s.Merge(walked);
}

}  // namespace qxgen
