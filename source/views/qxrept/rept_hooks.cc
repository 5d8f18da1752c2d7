// The record hooks of QX0190 (rept_hooks.h).
#include "rept_hooks.h"

#include <cstring>
#include <string>

#include "design/palette.h"
#include "design/predefined_insert.h"
#include "host/decimal.h"
#include "host/fiscal.h"
#include "host/locale.h"
#include "host/message.h"
#include "host/paper.h"
#include "host/table.h"
#include "host/text.h"
#include "predefined_specs.h"
#include "qxrept_fields.h"
#include "rept_rules.h"
#include "template/composites.h"
#include "template/messages.h"
#include "template/stamps.h"
#include "template/viewcalls.h"

namespace qxrept {
namespace {

constexpr int kLines = 10;
constexpr int kColumnHeadingLines = 5;
constexpr int16_t kUserPaperSize = 5;
constexpr int32_t kOptionsUnits = 10;  // QX0001: UNITS

struct PageDefaults {
  MarginSet margins;
  int64_t width, height;  // the user paper size
};
constexpr PageDefaults kPageInches = {{750, 750, 1000, 750}, 8500, 11000};
constexpr PageDefaults kPageCm = {{2000, 2000, 2550, 2000}, 21000, 29700};
// The margins a changed SWMARGINS sets.
constexpr MarginSet kNarrowInches = {350, 350, 750, 500};
constexpr MarginSet kNarrowCm = {1000, 1000, 2000, 1250};

int32_t Field(tmpl::ViewInstance* v, const std::string& name) {
  return qxdesign::FieldByName(*v->desc, name);
}

std::string Member(const char* prefix, int n) { return qxdesign::Member(prefix, n); }

void SetInt(tmpl::ViewInstance* v, int32_t n, int16_t value) {
  if (n > 0) std::memcpy(tmpl::FieldData(v, n, v->images), &value, sizeof value);
}

void SetFamily(tmpl::ViewInstance* v, const char* prefix, int first, int last, int16_t value) {
  for (int i = first; i <= last; ++i) SetInt(v, Field(v, Member(prefix, i)), value);
}

// A decimal field in units of its last decimal place.
void SetDecimal(tmpl::ViewInstance* v, const char* name, int64_t units) {
  const int32_t n = Field(v, name);
  if (n == 0) return;
  host::decFromScaled(tmpl::FieldData(v, n, v->images), tmpl::FieldDef(*v->desc, n).wLength, units);
}

void SetText(tmpl::ViewInstance* v, int32_t n, const char* text) {
  if (n == 0) return;
  const size_t width = tmpl::FieldDef(*v->desc, n).wLength;
  unsigned char* p = tmpl::FieldData(v, n, v->images);
  std::memset(p, ' ', width);
  std::memcpy(p, text, std::min(width, std::strlen(text)));
}

int16_t GetInt(tmpl::ViewInstance* v, const char* name) {
  int16_t x = 0;
  const int32_t n = Field(v, name);
  if (n > 0) std::memcpy(&x, tmpl::FieldData(v, n, v->images), sizeof x);
  return x;
}

std::string GetText(tmpl::ViewInstance* v, const char* name) {
  const int32_t n = Field(v, name);
  if (n == 0) return {};
  std::string s(reinterpret_cast<const char*>(tmpl::FieldData(v, n, v->images)),
                tmpl::FieldDef(*v->desc, n).wLength);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

// The four colour families of the page-header lines (line 1 fields).
struct Families {
  qxdesign::ColourFamily f[4];
};
Families ColourFamilies(tmpl::ViewInstance* v) {
  Families out{};
  const char* names[4] = {"SECBG", "BRDR", "BDRBG", "FONT"};
  for (int i = 0; i < 4; ++i) {
    const std::string p = names[i];
    out.f[i] = {Field(v, p + "COL1"), Field(v, p + "RED1"), Field(v, p + "GRN1"),
                Field(v, p + "BLU1")};
  }
  return out;
}

// Check mode (pseudo-field 999999997 set to 1): puts keep the maintenance
// stamps only, and the record check is skipped.
bool InCheckMode(const tmpl::ViewInstance* v) { return v->pseudo997 == 1; }

// Marks field n changed, so the next verification checks it.
void Recheck(tmpl::ViewInstance* v, int32_t n) { v->attribs[n] |= tmpl::kAttrChanged; }

}  // namespace

int16_t PaperSizeFor(const std::string& territory) {
  // The countries whose paper is letter-sized; a machine without a
  // territory gets letter too.
  static constexpr const char* kLetter[] = {"US", "CA", "CL", "CO", "MX", "PH"};
  if (territory.empty()) return kPaperLetter;
  for (const char* t : kLetter)
    if (territory == t) return kPaperLetter;
  return kPaperA4;
}

host::Status OptionsUnit(tmpl::ViewInstance* v, int16_t* unit) {
  *unit = kUnitInches;
  host::TableSpec options{};
  std::memcpy(options.name, "QXOPT   ", sizeof options.name);
  host::TableInfo info{};
  host::Status s = host::tblProbe(v->wLinkNo, &options, &info);
  if (s == host::DB_TABLE_MISSING) return host::VIEW_OK;
  if (host::isError(s)) return s;
  s = tmpl::OpenComposite(v, kOptions);
  if (host::isError(s)) return s;
  const tmpl::CompositeSlot& slot = v->composites[kOptions];
  s = tmpl::viewExtendedInit(slot);
  if (host::isError(s)) return s;
  int32_t exists = 0;
  s = tmpl::viewExtendedExists(slot, &exists);
  if (host::isError(s) || exists == 0) return host::isError(s) ? s : host::VIEW_OK;
  s = tmpl::viewExtendedRead(slot);
  if (host::isError(s)) return s;
  int16_t value = kUnitInches;
  s = tmpl::viewExtendedGet(slot, kOptionsUnits, &value, sizeof value);
  if (host::isError(s)) return s;
  *unit = value;
  return host::VIEW_OK;
}

host::Status ReptInitNonBlankFields(tmpl::ViewInstance* v) {
  tmpl::StampNewRecord(v);
  // Reports start in the company's home currency at its default rate type;
  // a company without a profile leaves both blank for the user.
  host::CompanyInfo company;
  if (!host::isError(host::companyInfoRead(v->wLinkNo, &company))) {
    SetText(v, kCurnCode, company.homeCurrency.c_str());
    SetText(v, kRateType, company.rateType.c_str());
  }
  SetInt(v, Field(v, "ROUNDING"), 1);
  SetInt(v, Field(v, "NOCOPIES"), 1);
  SetText(v, Field(v, "EMAILMSGID"), "DEFAULT");
  SetText(v, Field(v, "FILENAME"), "$ORGID_$REPORT_$YEAR_$PERIOD");
  SetInt(v, Field(v, "PAGESIZE"), PaperSizeFor(host::localeTerritory()));
  int16_t unit = kUnitInches;
  const host::Status s = OptionsUnit(v, &unit);
  if (host::isError(s)) return s;
  const PageDefaults& page = unit == kUnitInches ? kPageInches : kPageCm;
  SetDecimal(v, "MGNLEFT", page.margins.left);
  SetDecimal(v, "MGNRIGHT", page.margins.right);
  SetDecimal(v, "MGNTOP", page.margins.top);
  SetDecimal(v, "MGNBOTTOM", page.margins.bottom);
  SetDecimal(v, "UDHORIZ", page.width);
  SetDecimal(v, "UDVERT", page.height);
  SetFamily(v, "SUPBLNK", 4, kLines, 1);
  SetFamily(v, "CANGROW", 1, kLines, 1);
  SetFamily(v, "FNTSIZE", 1, kLines, 8);
  for (int i = 1; i <= kLines; ++i) SetText(v, Field(v, Member("FNTNAME", i)), "<Default>");
  for (const char* family : {"SECBG", "BDRBG"}) {
    const std::string p = family;
    SetFamily(v, (p + "COL").c_str(), 1, kLines, qxdesign::kDefaultColour);
    for (const char* c : {"RED", "GRN", "BLU"}) SetFamily(v, (p + c).c_str(), 1, kLines, 255);
  }
  SetFamily(v, "PRNTPGFR", 1, kLines, 1);
  SetFamily(v, "PRNTPGTO", 1, kLines, 9999);
  SetFamily(v, "PRNTCPFR", 1, kColumnHeadingLines, 1);
  SetFamily(v, "PRNTCPTO", 1, kColumnHeadingLines, 9999);
  return host::VIEW_OK;
}

host::Status ReptPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size) {
  if (!v->call.valueChanged) return host::VIEW_OK;
  // A field whose check reads this one is checked again when the record is
  // verified, so an update cannot keep a rate type or a layout file that no
  // longer fits.
  if (field == kCurnCode) Recheck(v, kRateType);
  if (field == kSwRptFile || field == kPageSize) Recheck(v, kRptFile);
  if (InCheckMode(v)) {
    tmpl::StampMaintenance(v);
    return host::VIEW_OK;
  }
  if (field == kPageSize && GetInt(v, "PAGESIZE") == kUserPaperSize) {
    SetInt(v, kSwRptFile, 1);
    Recheck(v, kRptFile);
  }
  if (field == Field(v, "SWMARGINS")) {
    int16_t unit = kUnitInches;
    const host::Status s = OptionsUnit(v, &unit);
    if (host::isError(s)) return s;
    const MarginSet& m = unit == kUnitInches ? kNarrowInches : kNarrowCm;
    SetDecimal(v, "MGNLEFT", m.left);
    SetDecimal(v, "MGNRIGHT", m.right);
    SetDecimal(v, "MGNTOP", m.top);
    SetDecimal(v, "MGNBOTTOM", m.bottom);
  }
  const Families families = ColourFamilies(v);
  qxdesign::ApplyPaletteRule(v, field, families.f, 4, kLines,
                             qxdesign::CustomIndex::kClearsComponents);
  return tmpl::StampAfterPut(v, field, value, size);
}

namespace {

// A decimal field in thousandths (its three decimals), past 64 bits the
// largest of its sign; 0 for no number.
int64_t GetThousandths(tmpl::ViewInstance* v, const char* name) {
  const int32_t n = Field(v, name);
  if (n == 0) return 0;
  const unsigned char* p = tmpl::FieldData(v, n, v->images);
  const int size = tmpl::FieldDef(*v->desc, n).wLength;
  int64_t x = 0;
  const host::Status s = host::decToScaled64(p, size, &x);
  if (s == host::HOST_OVERFLOW) return host::decSign(p, size) < 0 ? INT64_MIN : INT64_MAX;
  return host::isError(s) ? 0 : x;
}

// The page check (host/paper.h pageSetupFault) in the options' unit:
// negative margins and a paper without room between its margins. Posts
// the fault (severity 3) and answers VIEW_VERIFY_FAILED; 0 when the page
// has room; the status of an options read that failed.
host::Status VerifyPage(tmpl::ViewInstance* v) {
  int16_t unit = kUnitInches;
  const host::Status s = OptionsUnit(v, &unit);
  if (host::isError(s)) return s;
  host::PageSetup page;
  page.paper = GetInt(v, "PAGESIZE");
  page.orientation = GetInt(v, "ORIENTATN");
  page.ownMargins = GetInt(v, "SWMARGINS") != 0;
  page.userWidth = GetThousandths(v, "UDHORIZ");
  page.userHeight = GetThousandths(v, "UDVERT");
  page.left = GetThousandths(v, "MGNLEFT");
  page.right = GetThousandths(v, "MGNRIGHT");
  page.top = GetThousandths(v, "MGNTOP");
  page.bottom = GetThousandths(v, "MGNBOTTOM");
  page.unitTwipsMilli = unit == kUnitInches ? 1440000 : 566929;
  page.unitName = unit == kUnitInches ? "inches" : "centimetres";
  const std::string fault = host::pageSetupFault(page);
  if (fault.empty()) return host::VIEW_OK;
  host::msgPostText(v->hpib, tmpl::kSeverityError, "Invalid input. " + fault);
  return host::VIEW_VERIFY_FAILED;
}

}  // namespace

host::Status ReptVerifyEtc(tmpl::ViewInstance* v) {
  if (InCheckMode(v)) return host::VIEW_OK;
  const host::Status page = VerifyPage(v);
  if (page != host::VIEW_OK && page != host::VIEW_VERIFY_FAILED) return page;
  Delivery d;
  d.method = GetInt(v, "DELMETHOD");
  d.fileName = GetText(v, "FILENAME");
  d.folder = GetText(v, "PRINTDIR");
  d.emailMessage = GetText(v, "EMAILMSGID");
  d.recipientKind = GetInt(v, "SWETYPE");
  d.recipient = GetText(v, "RECIPIENT");
  d.recipientGroup = GetText(v, "RECGROUP");
  const std::vector<RuleMessage> failed = CheckDelivery(d);
  for (const RuleMessage& m : failed)
    host::msgPost(v->hpib, host::kAppQX, m.message, tmpl::kSeverityError,
                  m.args.empty() ? nullptr : m.args[0].c_str());
  return failed.empty() && page == host::VIEW_OK ? host::VIEW_OK : host::VIEW_VERIFY_FAILED;
}

}  // namespace qxrept
