// The last cube's records (last_cube.h).
#include "last_cube.h"

#include <cstdio>
#include <cstring>

#include "design/output_catalogue.h"

namespace qxgen::work {
namespace {

// Cuts to n characters, then pads with blanks to n. For n = 4, "AB" becomes "AB  " and "ABCDEF"
// becomes "ABCD".
std::string Padded(std::string_view text, size_t n) {
  std::string out(text.substr(0, n));
  out.resize(n, ' ');
  return out;
}

}  // namespace

std::string TrimRight(std::string_view s) {
  size_t n = s.size();
  while (n > 0 && (s[n - 1] == ' ' || s[n - 1] == '\0')) --n;
  return std::string(s.substr(0, n));
}

// The QX0420 record, field by field, from the cube's columns: a label
// joins a code with its description (the group category's code is its
// number as three digits, its description the category's own); the other
// fields are the cube's of the same name.
bool PlanInfo(const WorkTable& cube, std::vector<InfoField>* plan) {
  struct Label {
    const char* field;
    const char* code;
    const char* description;
  };
  // The table entries are output field, code column and description column. ACCTGROUP and
  // ACCTGRPSRT share the description column ACCTGRPDES.
  static const Label kLabels[] = {
      {"ACCTGROUP", "ACCTGRPCOD", "ACCTGRPDES"},
      {"ACCTGRPSRT", "ACCTGRPSCD", "ACCTGRPDES"},
      {"ACCTGRPCAT", "ACCTGRPCAT", "ACCGRPCATD"},
  };
  // One InfoField is pushed per output column, in the output table's order, so the plan's order is
  // the record's layout.
  for (const qxdesign::OutputColumn& c : qxdesign::OutputColumns(qxdesign::OutputTable::kInfo)) {
    InfoField f{c.size, InfoField::From::kCopy};
    std::string code, description;
    if (c.name == "REPORTID") {
      f.from = InfoField::From::kReportId;
    } else if (c.name.substr(0, 7) == "SEGMENT") {
      const std::string nn(c.name.substr(7));
      code = "SEGVAL" + nn;
      description = "SEGVAL" + nn + "D";
    } else {
      for (const Label& l : kLabels)
        if (c.name == l.field) {
          code = l.code;
          description = l.description;
        }
    }
    // A non-empty code marks a label field. ACCTGRPCAT gets the category form, whose code is a
    // number. Both source columns must exist in the cube.
    if (!code.empty()) {
      f.from = c.name == "ACCTGRPCAT" ? InfoField::From::kCategoryLabel : InfoField::From::kLabel;
      f.column = cube.Find(code);
      f.description = cube.Find(description);
      // Returning false leaves the fields already pushed in `plan`.
      if (f.column < 0 || f.description < 0) return false;
    } else if (f.from == InfoField::From::kCopy) {
      // A copied field needs a cube column of the same name and the same size, because BuildInfo
      // copies exactly f.size raw bytes.
      f.column = cube.Find(c.name);
      if (f.column < 0 || cube.columns[static_cast<size_t>(f.column)].size != c.size) return false;
    }
    plan->push_back(f);
  }
  return true;
}

// Builds the QX0420 record of the cube row `row` into `data` (one value
// per field, back to back).
void BuildInfo(const std::vector<InfoField>& plan, const RowBuffer& row,
               const std::string& reportId, std::vector<unsigned char>* data) {
  size_t total = 0;
  for (const InfoField& f : plan) total += f.size;
  // The record is the sum of all field sizes, blank-filled, and each field is written at its
  // running offset `at`.
  data->assign(total, ' ');
  size_t at = 0;
  for (const InfoField& f : plan) {
    unsigned char* out = data->data() + at;
    std::string text;
    switch (f.from) {
      case InfoField::From::kReportId: text = Padded(reportId, f.size); break;
      case InfoField::From::kCopy:
        std::memcpy(out, row.at(static_cast<size_t>(f.column)), f.size);
        break;
      case InfoField::From::kLabel: {
        const auto* code = reinterpret_cast<const char*>(row.at(static_cast<size_t>(f.column)));
        const auto* desc =
            reinterpret_cast<const char*>(row.at(static_cast<size_t>(f.description)));
        const WorkTable& t = row.table();
        // The code and description are passed at their full cube column widths; FormatLabel does
        // the trimming.
        text = FormatLabel({code, t.columns[static_cast<size_t>(f.column)].size},
                           {desc, t.columns[static_cast<size_t>(f.description)].size}, f.size);
        break;
      }
      case InfoField::From::kCategoryLabel: {
        int16_t category = 0;
        // The category is read as a 16-bit integer by memcpy from the row bytes, then printed as
        // three digits: 7 gives "007". The 8-byte buffer also fits "-32768".
        std::memcpy(&category, row.at(static_cast<size_t>(f.column)), sizeof category);
        char code[8];
        std::snprintf(code, sizeof code, "%03d", static_cast<int>(category));
        const auto* desc =
            reinterpret_cast<const char*>(row.at(static_cast<size_t>(f.description)));
        text = FormatLabel(
            code, {desc, row.table().columns[static_cast<size_t>(f.description)].size}, f.size);
        break;
      }
    }
    // Every non-copy case produced its text through Padded at f.size, so copying f.size bytes
    // stays inside `text`.
    if (f.from != InfoField::From::kCopy) std::memcpy(out, text.data(), f.size);
    at += f.size;
  }
}

// Only the code is trimmed; the description is kept as it is. For code "AB  ", description "Cash
// " and width 12, the result is "AB - Cash" followed by three blanks.
std::string FormatLabel(std::string_view code, std::string_view description, size_t width) {
  std::string label;
  const std::string trimmed = TrimRight(code);
  if (!trimmed.empty()) {
    label = trimmed;
    if (!TrimRight(description).empty()) label += " - " + std::string(description);
  }
  return Padded(label, width);
}

}  // namespace qxgen::work
