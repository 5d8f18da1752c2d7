// Mending the predefined report specifications (spec_mend.h).
#include "spec_mend.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "host/browse.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/record.h"
#include "host/table.h"
#include "template/messages.h"
#include "template/table_layer.h"

namespace qxinit {
namespace {

// The fields the mends read, by their stored offsets (-1: not in the
// table).
struct Offsets {
  int id = -1, swMargins = -1, left = -1, right = -1, top = -1, bottom = -1;
  int currency = -1, rateType = -1;
  bool margins() const {
    return id >= 0 && swMargins >= 0 && left >= 0 && right >= 0 && top >= 0 && bottom >= 0;
  }
};

Offsets FindOffsets(const std::vector<host::FieldEntry>& fields) {
  Offsets o;
  for (const host::FieldEntry& f : fields) {
    std::string name(f.name, strnlen(f.name, sizeof f.name));
    while (!name.empty() && name.back() == ' ') name.pop_back();
    const bool decimal = f.type == host::kTypeDecimal && f.wLength == 10;
    const bool text = f.type == host::kTypeText;
    if (name == "REPTDEFID" && text && f.wLength == 12) o.id = f.offset;
    if (name == "SWMARGINS" && f.type == host::kTypeInt16) o.swMargins = f.offset;
    if (name == "MGNLEFT" && decimal) o.left = f.offset;
    if (name == "MGNRIGHT" && decimal) o.right = f.offset;
    if (name == "MGNTOP" && decimal) o.top = f.offset;
    if (name == "MGNBOTTOM" && decimal) o.bottom = f.offset;
    if (name == "CURNCODE" && text && f.wLength == 3) o.currency = f.offset;
    if (name == "RATETYPE" && text && f.wLength == 2) o.rateType = f.offset;
  }
  return o;
}

// QXREPT, open for one mend.
struct SpecTable {
  host::TableHandle h = 0;
  Offsets at;
  std::vector<unsigned char> image;  // one record
};

// Runs `mend` on QXREPT in one file transaction of run.view: committed
// when it answers 0, else rolled back and its status reported as a
// database error. A company without the table has nothing to mend.
host::Status WithSpecTable(ActivationRun& run,
                           const std::function<host::Status(SpecTable&)>& mend) {
  host::TableSpec spec{};
  std::memcpy(spec.name, "QXREPT  ", sizeof spec.name);
  host::TableInfo info{};
  host::Status s = host::tblProbe(run.link, &spec, &info);
  if (s == host::DB_TABLE_MISSING) return host::VIEW_OK;
  if (s != host::VIEW_OK) return tmpl::dbError(*run.desc, run.link, run.session, s);
  spec.recordLength = info.recordLength;
  spec.fieldCount = info.fieldCount;
  spec.keyCount = info.keyCount;
  spec.kind = host::kTableStored;
  spec.key0Segments = info.key0Segments;
  SpecTable t;
  s = host::tblOpen(run.link, &spec, 0, &t.h);
  if (s != host::VIEW_OK) return tmpl::dbError(*run.desc, run.link, run.session, s);
  std::vector<host::FieldEntry> fields(info.fieldCount);
  uint16_t count = 0;
  s = host::tblFields(run.link, t.h, fields.data(), info.fieldCount, &count);
  fields.resize(count);
  t.at = FindOffsets(fields);
  t.image.resize(info.recordLength);
  if (s == host::VIEW_OK) s = tmpl::fileTransBegin(run.view);
  if (s == host::VIEW_OK) {
    s = mend(t);
    if (s == host::VIEW_OK) {
      s = tmpl::fileTransCommit(run.view);
    } else {
      tmpl::fileTransRollback(run.view);
      s = tmpl::dbError(*run.desc, run.link, run.session, s);
    }
  } else {
    s = tmpl::dbError(*run.desc, run.link, run.session, s);
  }
  host::tblClose(run.link, t.h);
  return s;
}

// --- the records ---------------------------------------------------------------------

bool Blank(const std::vector<unsigned char>& image, int offset, size_t width) {
  for (size_t i = 0; i < width; ++i) {
    const unsigned char c = image[offset + i];
    if (c != ' ' && c != '\0') return false;
  }
  return true;
}

void SetText(std::vector<unsigned char>* image, int offset, size_t width, const std::string& v) {
  std::memset(image->data() + offset, ' ', width);
  std::memcpy(image->data() + offset, v.data(), std::min(width, v.size()));
}

// Reads the record of `id` into t.image, as the current record of the
// table (an update writes the current record).
host::Status ReadSpec(ActivationRun& run, SpecTable& t, const std::string& id) {
  std::memset(t.image.data(), 0, t.image.size());
  SetText(&t.image, t.at.id, 12, id);
  return host::tblRead(run.link, t.h, 0, t.image.data(), t.image.size());
}

// --- the margins -----------------------------------------------------------------------

// Margins in thousandths of the measuring unit.
struct Margins {
  int64_t left, right, top, bottom;
};
// What the margin reset of QX0190 writes, and the left and right margins
// of a new record, per unit (inches, centimetres).
struct Mend {
  Margins reset;
  int64_t sides;
};
constexpr Mend kMends[] = {{{350, 350, 750, 500}, 750}, {{1000, 1000, 2000, 1250}, 2000}};
constexpr const char* kBalanceSheets[] = {"BSCYPY", "BSYTDPT"};

int64_t Decimal(const std::vector<unsigned char>& image, int offset) {
  int64_t v = 0;
  if (host::decToScaled64(image.data() + offset, 10, &v) != host::VIEW_OK) return -1;
  return v;
}

// Mends the record of `id` when it holds what the reset wrote; a missing
// record is nothing to mend.
host::Status MendMargins(ActivationRun& run, SpecTable& t, const char* id) {
  const Offsets& o = t.at;
  std::vector<unsigned char>& image = t.image;
  host::Status s = ReadSpec(run, t, id);
  if (s == host::DB_NOT_FOUND) return host::VIEW_OK;
  if (s != host::VIEW_OK) return s;
  int16_t sw = 0;
  std::memcpy(&sw, image.data() + o.swMargins, sizeof sw);
  const Margins now = {Decimal(image, o.left), Decimal(image, o.right), Decimal(image, o.top),
                       Decimal(image, o.bottom)};
  for (const Mend& m : kMends) {
    if (sw != 1 || now.left != m.reset.left || now.right != m.reset.right ||
        now.top != m.reset.top || now.bottom != m.reset.bottom)
      continue;
    host::decFromScaled(image.data() + o.left, 10, m.sides);
    host::decFromScaled(image.data() + o.right, 10, m.sides);
    return host::tblUpdate(run.link, t.h, image.data(), image.size());
  }
  return host::VIEW_OK;
}

// --- the currency ----------------------------------------------------------------------

// Every record whose currency is blank, its currency (and its rate type
// when blank) filled in from `company`.
host::Status MendCurrencies(ActivationRun& run, SpecTable& t, const host::CompanyInfo& company) {
  const Offsets& o = t.at;
  std::vector<std::string> blank;  // the keys of the records to mend
  host::Status s = host::tblBrowse(run.link, t.h, 0, t.image.data(), t.image.size(), 0, 0, nullptr);
  for (; s == host::VIEW_OK; s = host::tblFetch(run.link, t.h, t.image.data(), t.image.size()))
    if (Blank(t.image, o.currency, 3))
      blank.emplace_back(reinterpret_cast<const char*>(t.image.data()) + o.id, 12);
  if (s != host::DB_END_OF_TABLE) return s;
  for (const std::string& id : blank) {
    s = ReadSpec(run, t, id);
    if (s != host::VIEW_OK) return s;
    SetText(&t.image, o.currency, 3, company.homeCurrency);
    if (Blank(t.image, o.rateType, 2)) SetText(&t.image, o.rateType, 2, company.rateType);
    s = host::tblUpdate(run.link, t.h, t.image.data(), t.image.size());
    if (s != host::VIEW_OK) return s;
  }
  return host::VIEW_OK;
}

}  // namespace

host::Status MendBalanceSheetMargins(ActivationRun& run) {
  return WithSpecTable(run, [&](SpecTable& t) {
    host::Status s = host::VIEW_OK;
    if (!t.at.margins()) return s;
    for (const char* id : kBalanceSheets)
      if (s == host::VIEW_OK) s = MendMargins(run, t, id);
    return s;
  });
}

host::Status MendSpecificationCurrencies(ActivationRun& run) {
  host::CompanyInfo company;
  const host::Status p = host::companyInfoRead(run.link, &company);
  if (p == host::DB_NOT_FOUND || p == host::DB_TABLE_MISSING) return host::VIEW_OK;
  if (p != host::VIEW_OK) return tmpl::dbError(*run.desc, run.link, run.session, p);
  if (company.homeCurrency.empty()) return host::VIEW_OK;
  return WithSpecTable(run, [&](SpecTable& t) {
    if (t.at.currency < 0 || t.at.rateType < 0) return host::VIEW_OK;
    return MendCurrencies(run, t, company);
  });
}

}  // namespace qxinit
