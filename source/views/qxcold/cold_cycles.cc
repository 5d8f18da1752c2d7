// The check of QX0121's reference fields against the other lines of the
// set (cold_cycles.h).
//
// Map: a line from a record image; the lookup of another line; the check.
#include "cold_cycles.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "design/column_codes.h"
#include "design/column_cycles.h"
#include "design/column_messages.h"
#include "host/message.h"
#include "host/text.h"
#include "qxcold_fields.h"
#include "template/detail_lookup.h"
#include "template/messages.h"

namespace qxcold {
namespace {

using qxdesign::cold::ColumnLine;

constexpr int32_t kKeyColumn = 0;  // COLSETID, COLID

// --- a line from a record image ---------------------------------------------------------

// The text of stored field `n` in `image` (the first table's record).
std::string StoredText(const tmpl::ViewInstance* v, const unsigned char* image, int32_t n) {
  const host::FieldEntry& f = tmpl::FieldDef(*v->desc, n);
  return std::string(reinterpret_cast<const char*>(image + f.offset), f.wLength);
}

int16_t StoredInt16(const tmpl::ViewInstance* v, const unsigned char* image, int32_t n) {
  int16_t value = 0;
  std::memcpy(&value, image + tmpl::FieldDef(*v->desc, n).offset, sizeof value);
  return value;
}

// What a column line of the stored table's record `image` names: its code,
// function, calculation type, reference fields and formula (the five
// pieces lie back to back).
ColumnLine LineOf(const tmpl::ViewInstance* v, const unsigned char* image) {
  ColumnLine line;
  line.colId = StoredText(v, image, kColId);
  line.function = StoredInt16(v, image, kFunction);
  line.calcType = StoredInt16(v, image, kCalcType);
  for (int i = 0; i < qxdesign::cold::kHeadingLines; ++i)
    line.refs[qxdesign::cold::kRefHdrTo1 + i] = StoredText(v, image, kHdrTo1 + i);
  for (int i = 0; i < qxdesign::cold::kOperandCount; ++i)
    line.refs[qxdesign::cold::kRefCol1 + i] = StoredText(v, image, kCol1 + i);
  line.refs[qxdesign::cold::kRefColFrom] = StoredText(v, image, kColFrom);
  line.refs[qxdesign::cold::kRefColTo] = StoredText(v, image, kColTo);
  line.refs[qxdesign::cold::kRefColPer1] = StoredText(v, image, kColPer1);
  line.refs[qxdesign::cold::kRefColPer2] = StoredText(v, image, kColPer2);
  line.formula.assign(
      reinterpret_cast<const char*>(image + tmpl::FieldDef(*v->desc, kFormula1).offset),
      qxdesign::cold::kFormulaWidth);
  return line;
}

// The record's own line with `value` in field `field`.
ColumnLine OwnLine(const tmpl::ViewInstance* v, int32_t field, const void* value) {
  ColumnLine line = LineOf(v, v->images[0]);
  const char* text = static_cast<const char*>(value);
  if (field == kFormula) {
    line.formula.assign(text, qxdesign::cold::kFormulaWidth);
    return line;
  }
  const std::string code(text, qxdesign::kCodeWidth);
  if (field >= kCol1 && field < kCol1 + qxdesign::cold::kOperandCount)
    line.refs[qxdesign::cold::kRefCol1 + (field - kCol1)] = code;
  else if (field == kColFrom) line.refs[qxdesign::cold::kRefColFrom] = code;
  else if (field == kColTo) line.refs[qxdesign::cold::kRefColTo] = code;
  else if (field == kColPer1) line.refs[qxdesign::cold::kRefColPer1] = code;
  else if (field == kColPer2) line.refs[qxdesign::cold::kRefColPer2] = code;
  return line;
}

// --- the lookup of another line -------------------------------------------------------------

// Column `number` of the record's set among the lines the user sees, into
// *out. A failure of the line cache is kept in *failed and ends the walk.
bool FindColumn(tmpl::ViewInstance* v, int number, ColumnLine* out, host::Status* failed) {
  if (*failed != host::VIEW_OK) return false;
  std::vector<unsigned char> probe(v->images[0], v->images[0] + v->imageLength[0]);
  const std::string code = qxdesign::ColumnCode(number);
  std::memcpy(probe.data() + tmpl::FieldDef(*v->desc, kColId).offset, code.data(), code.size());
  std::vector<unsigned char> found(probe.size());
  bool there = false;
  const host::Status s =
      tmpl::DetailFindLine(v, kKeyColumn, probe.data(), v->images[0], found.data(), &there);
  if (s != host::VIEW_OK) {
    *failed = s;
    return false;
  }
  if (there) *out = LineOf(v, found.data());
  return there;
}

}  // namespace

// --- the check ----------------------------------------------------------------------------

host::Status CheckCalcReferences(tmpl::ViewInstance* v, int32_t field, const void* value) {
  if (v->pseudo997 == kCheckModeReferences || v->pseudo997 == kCheckModeAll) return host::VIEW_OK;
  if (tmpl::RecordInt16(v, kFunction) != qxdesign::cold::kFunctionCalc) return host::VIEW_OK;
  const ColumnLine line = OwnLine(v, field, value);
  const std::vector<qxdesign::cold::CalcOperand> operands = qxdesign::cold::CalcOperands(line);
  const auto operand = std::find_if(operands.begin(), operands.end(),
                                    [&](const auto& o) { return o.field == field; });
  if (operand == operands.end()) return host::VIEW_OK;
  host::Status failed = host::VIEW_OK;
  const qxdesign::cold::LineLookup lookup = [&](int n, ColumnLine* out) {
    return FindColumn(v, n, out, &failed);
  };
  const int missing = qxdesign::cold::MissingColumn(line, *operand, lookup);
  if (failed != host::VIEW_OK) return failed;
  if (missing > 0) {
    const std::string self = line.colId.substr(0, line.colId.find_last_not_of(' ') + 1);
    const std::string named = qxdesign::ColumnName(missing);
    host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgMissingColumn, tmpl::kSeverityError,
                  self.c_str(), named.c_str());
    return host::VIEW_CHECK_FAILED;
  }
  const bool circular = qxdesign::cold::LeadsBack(line, *operand, lookup);
  if (failed != host::VIEW_OK) return failed;
  if (!circular) return host::VIEW_OK;
  host::msgPost(v->hpib, host::kAppQX, qxdesign::cold::kMsgCircular, tmpl::kSeverityError);
  return host::VIEW_CHECK_FAILED;
}

}  // namespace qxcold
