// What ends a section (builder.h): the block of the run's options and
// the chart of its lines.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "builder.h"
#include "cell_style.h"
#include "options.h"

namespace host::report::building {

void Builder::Options(Section* s) {
  // The request the run was made from; the parameters for a run that kept
  // none.
  const std::vector<std::pair<std::string, std::string>> rows =
      ctx_.request.empty() ? parameterOptionLines(ctx_.parameters) : optionLines(ctx_.request);
  s->body.push_back(BlankLine(layout_.fontSize * 1.2));
  Line title;
  title.kind = LineKind::kOptions;
  title.keepWithNext = true;
  Cell t;
  t.column = -1;
  t.width = doc_->printableWidth();
  t.text = "Report options";
  t.font = MakeFont(ctx_, layout_, "", 1, 0, 0, 0, Rgb{});
  title.cells.push_back(t);
  s->body.push_back(title);
  for (const auto& [label, value] : rows) {
    Line l;
    l.kind = LineKind::kOptions;
    Cell a;
    a.column = 0;
    a.x = s->descX;
    a.width = std::min<int32_t>(2880, doc_->printableWidth() / 3);
    a.text = label;
    a.font = MakeFont(ctx_, layout_, "", 0, 0, 0, 0, Rgb{});
    Cell b = a;
    b.column = -1;
    b.x = a.x + a.width;
    b.width = doc_->printableWidth() - b.x;
    b.text = value;
    l.cells.push_back(a);
    l.cells.push_back(b);
    s->body.push_back(l);
  }
}

void Builder::ChartOf(Section* s) {
  Chart& c = s->chart;
  c.kind = layout_.chart;
  c.title = layout_.chartTitle;
  // The columns the layout names, as far as they print; else the printed
  // columns but the calculation columns, whose amounts (a total, a
  // variance) are no points of the lines across the others.
  const std::set<int> printed(s->columns.begin(), s->columns.end());
  if (!layout_.chartColumns.empty()) {
    for (int col : layout_.chartColumns)
      if (printed.count(col) != 0) c.columns.push_back(col);
  } else {
    for (int col : s->columns)
      if (run_.calculationColumns.count(col) == 0) c.columns.push_back(col);
  }
  for (int col : c.columns) c.categories.push_back(s->columnTitles[col]);
  for (const Line& l : s->body) {
    if (!l.charted) continue;
    ChartSeries series;
    std::map<int, double> byColumn;
    for (const Cell& cell : l.cells) {
      if (cell.column == 0) series.label = cell.text;
      if (cell.numeric) byColumn[cell.column] = std::strtod(cell.value.c_str(), nullptr);
    }
    for (int col : c.columns) series.values.push_back(byColumn.count(col) ? byColumn[col] : 0);
    c.series.push_back(std::move(series));
  }
}

}  // namespace host::report::building
