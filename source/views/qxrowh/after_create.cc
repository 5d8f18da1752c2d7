// The after-create hook of QX0110 (after_create.h).
#include "after_create.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "design/row_defaults.h"
#include "design/rowd_fields.h"
#include "host/record.h"
#include "host/table.h"
#include "predefined.h"
#include "qxrowh_fields.h"
#include "template/init_verify.h"
#include "template/messages.h"
#include "template/table_layer.h"

namespace qxrowh {
namespace {

// Blanks the text fields and zeroes every other field of a record image
// laid out by `t` (the empty record a new row starts from).
void EmptyImage(const tmpl::TableDef& t, unsigned char* image) {
  // The whole image is zeroed first, so numbers and any bytes outside the listed fields start at
  // 0; the text fields are then blanked.
  std::memset(image, 0, t.spec->recordLength);
  for (uint16_t i = 0; i < t.spec->fieldCount; ++i) {
    const host::FieldEntry& e = t.fields[i];
    if (e.type == host::kTypeText) std::memset(image + e.offset, ' ', e.wLength);
  }
}

// Copies at most the field's width and blank-pads the rest, with no terminator; longer text is cut
// to the width.
void PutText(tmpl::ViewInstance* v, int32_t field, const char* text) {
  const host::FieldEntry& e = tmpl::FieldDef(*v->desc, field);
  unsigned char* at = tmpl::FieldData(v, field, v->images);
  const size_t n = std::min<size_t>(std::strlen(text), e.wLength);
  std::memset(at, ' ', e.wLength);
  std::memcpy(at, text, n);
}

// For each predefined header, InitBody resets the record, then ID, description and colours are set
// and the header is inserted. The first error stops the loop, and headers already inserted stay
// written.
host::Status InsertHeaders(tmpl::ViewInstance* v) {
  size_t count = 0;
  const PredefinedHeader* headers = PredefinedHeaders(&count);
  for (size_t i = 0; i < count; ++i) {
    host::Status s = tmpl::InitBody(v);
    if (host::isError(s)) return s;
    PutText(v, kRowSetId, headers[i].rowSetId);
    PutText(v, kDesc, headers[i].desc);
    // Copies each predefined colour's raw bytes into CustCol(1) through
    // CustCol(kPredefinedColours).
    for (int c = 0; c < kPredefinedColours; ++c)
      std::memcpy(tmpl::FieldData(v, CustCol(c + 1), v->images), &kPredefinedColour[c],
                  sizeof kPredefinedColour[c]);
    s = tmpl::fileInsert(v);
    if (host::isError(s)) return s;
  }
  return host::VIEW_OK;
}

// Writes every predefined line into the open lines table `h`.
host::Status InsertLines(tmpl::ViewInstance* v, host::TableHandle h) {
  // Lines go straight into the table with tblInsert, not through a view. Each starts as an empty
  // image, gets the row defaults, then the predefined values on top, so the later step wins where
  // both set a field.
  const tmpl::TableDef& t = qxdesign::rowd::kTables[0];
  std::vector<unsigned char> image(t.spec->recordLength);
  size_t count = 0;
  const PredefinedRow* rows = PredefinedRows(&count);
  for (size_t i = 0; i < count; ++i) {
    EmptyImage(t, image.data());
    qxdesign::rowd::ApplyRowDefaults(image.data());
    WritePredefinedRow(rows[i], image.data());
    const host::Status s = host::tblInsert(v->wLinkNo, h, image.data(), image.size());
    if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  }
  return host::VIEW_OK;
}

// An existing lines table is left untouched and not refilled. Only a missing table is created and
// filled; any other probe status is reported as an error.
host::Status CreateLines(tmpl::ViewInstance* v) {
  const tmpl::TableDef& t = qxdesign::rowd::kTables[0];
  host::TableInfo info;
  host::Status s = host::tblProbe(v->wLinkNo, t.spec, &info);
  if (s == host::VIEW_OK) return host::VIEW_OK;  // the user's lines stay as they are
  if (s != host::DB_TABLE_MISSING) return tmpl::dbErrorV(v, s);
  s = host::tblCreate(v->wLinkNo, t.spec, t.fields, t.keySpec);
  if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  host::TableHandle h = 0;
  s = host::tblOpen(v->wLinkNo, t.spec, 0, &h);
  if (s != host::VIEW_OK) return tmpl::dbErrorV(v, s);
  s = InsertLines(v, h);
  // The table is closed even when an insert failed. An insert error takes precedence over a close
  // error.
  const host::Status c = host::tblClose(v->wLinkNo, h);
  if (s == host::VIEW_OK && c != host::VIEW_OK) s = tmpl::dbErrorV(v, c);
  return s;
}

}  // namespace

// Headers come first; if any header fails, the lines table is neither created nor filled.
host::Status rowhInsertPredefinedSets(tmpl::ViewInstance* v) {
  const host::Status s = InsertHeaders(v);
  if (host::isError(s)) return s;
  return CreateLines(v);
}

}  // namespace qxrowh
