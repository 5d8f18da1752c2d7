// The last cube's records (QX0420) made from the cube rows of a run: the
// plan of QX0420's fields from the cube's columns, one record built from
// a cube row, and the code-and-description labels. Used by the transfer
// (transfer.cc), which clears the report's records and writes these.
#ifndef QXGEN_WORK_LAST_CUBE_H
#define QXGEN_WORK_LAST_CUBE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "work_catalogue.h"
#include "work_db.h"

namespace qxgen::work {

// How one QX0420 field is made from a cube row.
struct InfoField {
  uint16_t size;
  enum class From : uint8_t { kReportId, kCopy, kLabel, kCategoryLabel } from;
  int column = -1;       // kCopy: the cube column; labels: the code column
  int description = -1;  // labels: the description column
};

// `s` without its trailing blanks and zero bytes.
std::string TrimRight(std::string_view s);

// The QX0420 record, field by field, from the cube's columns: a label
// joins a code with its description (the group category's code is its
// number as three digits, its description the category's own); the other
// fields are the cube's of the same name. False when a field has no
// column to come from.
bool PlanInfo(const WorkTable& cube, std::vector<InfoField>* plan);

// Builds the QX0420 record of the cube row `row` into `data` (one value
// per field, back to back).
void BuildInfo(const std::vector<InfoField>& plan, const RowBuffer& row,
               const std::string& reportId, std::vector<unsigned char>* data);

// A label of `width` characters joining a code and its description:
// blanks when the code is blank; else the code without its trailing
// blanks, alone when the description is all blank, otherwise followed by
// " - " and the description as it is; cut or blank-padded to `width`.
std::string FormatLabel(std::string_view code, std::string_view description, size_t width);

}  // namespace qxgen::work

#endif  // QXGEN_WORK_LAST_CUBE_H
