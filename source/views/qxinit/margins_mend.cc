// Mending the balance sheets' margins (margins_mend.h).
#include "margins_mend.h"

#include <cstring>
#include <string>
#include <vector>

#include "host/decimal.h"
#include "host/record.h"
#include "host/table.h"
#include "template/messages.h"
#include "template/table_layer.h"

namespace qxinit {
namespace {

// Margins in thousandths of the measuring unit.
struct Margins {
  // 350 here means 0.35 of the unit: 0.35 inch in the first mend, 0.35 cm in the second.
  int64_t left, right, top, bottom;
};
// What the margin reset of QX0190 writes, and the left and right margins
// of a new record, per unit (inches, centimetres).
struct Mend {
  Margins reset;
  int64_t sides;
};
// The first entry is inches and the second centimetres; sides 750 is 0.75 inch and 2000 is 2 cm.
constexpr Mend kMends[] = {{{350, 350, 750, 500}, 750}, {{1000, 1000, 2000, 1250}, 2000}};
constexpr const char* kBalanceSheets[] = {"BSCYPY", "BSYTDPT"};

// The fields the mend reads, by their stored offsets.
struct Offsets {
  // -1 marks a field that was not found with the expected type and width; complete() needs all six
  // before anything is read.
  int id = -1, swMargins = -1, left = -1, right = -1, top = -1, bottom = -1;
  bool complete() const {
    return id >= 0 && swMargins >= 0 && left >= 0 && right >= 0 && top >= 0 && bottom >= 0;
  }
};

// Matches each field by its trimmed name and its type and width, so a same-named field of another
// type leaves -1 and the whole mend is skipped.
Offsets FindOffsets(const std::vector<host::FieldEntry>& fields) {
  Offsets o;
  for (const host::FieldEntry& f : fields) {
    std::string name(f.name, strnlen(f.name, sizeof f.name));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const bool decimal = f.type == host::kTypeDecimal && f.wLength == 10;
    if (name == "REPTDEFID" && f.type == host::kTypeText && f.wLength == 12) o.id = f.offset;
    if (name == "SWMARGINS" && f.type == host::kTypeInt16) o.swMargins = f.offset;
    if (name == "MGNLEFT" && decimal) o.left = f.offset;
    if (name == "MGNRIGHT" && decimal) o.right = f.offset;
    if (name == "MGNTOP" && decimal) o.top = f.offset;
    if (name == "MGNBOTTOM" && decimal) o.bottom = f.offset;
  }
  return o;
}

// A value that fails to convert yields -1, which equals no reset margin, so such a record is never
// matched and is left as it is.
int64_t Decimal(const std::vector<unsigned char>& image, int offset) {
  int64_t v = 0;
  if (host::decToScaled64(image.data() + offset, 10, &v) != host::VIEW_OK) return -1;
  return v;
}

// Mends the record of `id` in the open table `h` when it holds what the
// reset wrote; a missing record is nothing to mend.
host::Status MendOne(ActivationRun& run, host::TableHandle h, const Offsets& o,
                     std::vector<unsigned char>* image, const char* id) {
  // Builds the key image: zeroed, then the 12-byte id filled with spaces and the id copied in,
  // then read by key 0. The id must be at most 12 characters.
  std::memset(image->data(), 0, image->size());
  std::memset(image->data() + o.id, ' ', 12);
  std::memcpy(image->data() + o.id, id, std::strlen(id));
  host::Status s = host::tblRead(run.link, h, 0, image->data(), image->size());
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (s != host::VIEW_OK) return s;
  int16_t sw = 0;
  std::memcpy(&sw, image->data() + o.swMargins, sizeof sw);
  const Margins now = {Decimal(*image, o.left), Decimal(*image, o.right), Decimal(*image, o.top),
                       Decimal(*image, o.bottom)};
  // Each unit is tried in turn. For example, a record holding 1 350 350 750 500 matches inches and
  // gets left and right 750, while top and bottom stay 750 and 500.
  for (const Mend& m : kMends) {
    if (sw != 1 || now.left != m.reset.left || now.right != m.reset.right ||
        now.top != m.reset.top || now.bottom != m.reset.bottom)
      continue;
    host::decFromScaled(image->data() + o.left, 10, m.sides);
    host::decFromScaled(image->data() + o.right, 10, m.sides);
    // The update writes the image just read, which is the table's current record.
    return host::tblUpdate(run.link, h, image->data(), image->size());
  }
  return host::VIEW_OK;
}

}  // namespace

host::Status MendBalanceSheetMargins(ActivationRun& run) {
  host::TableSpec spec{};
  std::memcpy(spec.name, "QXREPT  ", sizeof spec.name);
  host::TableInfo info{};
  host::Status s = host::tblProbe(run.link, &spec, &info);
  // No table means nothing to mend, and no transaction is begun.
  if (s == host::DB_TABLE_MISSING) return host::VIEW_OK;
  if (s != host::VIEW_OK) return tmpl::dbError(*run.desc, run.link, run.session, s);
  spec.recordLength = info.recordLength;
  spec.fieldCount = info.fieldCount;
  spec.keyCount = info.keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info.key0Segments;
  host::TableHandle h = 0;
  s = host::tblOpen(run.link, &spec, 0, &h);
  if (s != host::VIEW_OK) return tmpl::dbError(*run.desc, run.link, run.session, s);
  std::vector<host::FieldEntry> fields(info.fieldCount);
  uint16_t count = 0;
  s = host::tblFields(run.link, h, fields.data(), info.fieldCount, &count);
  // Only the entries tblFields actually returned are kept; a failing call leaves s set, and
  // nothing is mended.
  fields.resize(count);
  const Offsets o = FindOffsets(fields);
  // With the fields incomplete and s still 0, no transaction is begun and 0 is answered.
  if (s == host::VIEW_OK && o.complete()) s = tmpl::fileTransBegin(run.view);
  if (s == host::VIEW_OK && o.complete()) {
    std::vector<unsigned char> image(info.recordLength);
    for (const char* id : kBalanceSheets) {
      // Stops at the first failing record, so BSYTDPT is not tried after BSCYPY fails.
      if (s == host::VIEW_OK) s = MendOne(run, h, o, &image, id);
    }
    if (s == host::VIEW_OK) {
      s = tmpl::fileTransCommit(run.view);
    } else {
      // The rollback also undoes BSCYPY's update when BSYTDPT fails.
      tmpl::fileTransRollback(run.view);
      s = tmpl::dbError(*run.desc, run.link, run.session, s);
    }
  } else if (s != host::VIEW_OK) {
    s = tmpl::dbError(*run.desc, run.link, run.session, s);
  }
  // Once the open has succeeded, the table is closed on every path.
  host::tblClose(run.link, h);
  return s;
}

}  // namespace qxinit
