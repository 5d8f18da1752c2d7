// GL0031: fiscal sets over the stored table GLAFS, as the product's account
// amounts read them.
//
//   view field   name        type       where
//   1            ACCTID      text 45    GLAFS, key
//   2            FSCSYR      text 4     GLAFS, key: the fiscal year put
//   3            FSCSDSG     text 1     GLAFS, key: designator
//   4            FSCSCURN    text 3     GLAFS, key: currency
//   5            FSCSCURTYP  text 1     GLAFS, key: currency type
//   6            FSCSDSG2    text 1     calculated: second designator
//   7            YROFFSET    int16      calculated: years added to field 2 by a read
//   8            PERIOD      int16      calculated: fiscal period of the request
//   9            SCURNDEC    int16      GLAFS
//   10           OPENBAL     dec 10.3   GLAFS
//   11..25       NETPERD1..15 dec 10.3  GLAFS
//   225          SWSELCRIT   int16      calculated: 1 selection criteria in force
//   227          SELPCT      int16      calculated: percent of a selected amount answered
//   228          SWROLLUP    int16      calculated: 1 include rollup members
// Numbers 26..224 and 226 are no fields.
//
// Read and Exists look up the set of year (field 2 + field 7); field 2 keeps
// the year the caller put, so a key block put once serves several reads.
// A missing set answers not found.
//
// Amounts by period code: field 1000 + 100 x code + n (code 1..60, n
// 0..99: a column's FIELDNAME and FIELDHASH) is a 10-byte packed decimal
// with 3 decimals, computed for the key block put before: fields 1, 3, 4,
// 5, year field 2 + field 7, second designator 6, report period 8
// (fiscal_amounts.h). Field 228 is kept for the caller and changes no
// amount yet.
//
// Selection criteria: a browse made while field 225 is 1 compiles its
// filter, which may name only fields 2 to 5 (fiscal_criteria.h; any other
// field refuses the browse with one message and FILTER_NO_FIELD), and
// keeps it. While field 225 stays 1, Read and Exists find a set only when
// it meets the criteria, and an amount adds up only the sets that meet
// them (a set outside them counts as missing), scaled to field 227
// percent (0 to 100; 100 the whole amount). A browse while 225 is 0, or
// a refused one, drops the criteria; putting 225 = 0 suspends them.
//
// Field 4 names a currency of the system (host/master_rules.h), checked
// when it is put with checks on and when the record is verified.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "fiscal_amounts.h"
#include "fiscal_criteria.h"
#include "host/filter.h"
#include "host/master_rules.h"
#include "host/message.h"
#include "host/roto.h"
#include "host/table.h"
#include "host/tables/gl_tables.h"
#include "host/text.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"
#include "template/messages.h"
#include "template/view_browse.h"

namespace {

using host::tables::glFiscalSets;

enum : int32_t {
  kYear = 2,
  kCurrency = 4,
  kDesignator2 = 6,
  kYearOffset = 7,
  kPeriod = 8,
  kFirstStored = 9,  // SCURNDEC: table field 5 of GLAFS
  kLastStored = 25,  // NETPERD15
  kSelCrit = 225,
  kSelPct = 227,
  kRollup = 228,
  kFieldCount = 228,
};

// The calculated table: fields 6, 7, 8, 225, 227, 228 in this order.
constexpr host::FieldEntry kCalcFields[] = {
    {{'F', 'S', 'C', 'S', 'D', 'S', 'G', '2', ' ', ' '}, 0, 1, host::kTypeText, 0},
    {{'Y', 'R', 'O', 'F', 'F', 'S', 'E', 'T', ' ', ' '}, 1, 2, host::kTypeInt16, 0},
    {{'P', 'E', 'R', 'I', 'O', 'D', ' ', ' ', ' ', ' '}, 3, 2, host::kTypeInt16, 0},
    {{'S', 'W', 'S', 'E', 'L', 'C', 'R', 'I', 'T', ' '}, 5, 2, host::kTypeInt16, 0},
    {{'S', 'E', 'L', 'P', 'C', 'T', ' ', ' ', ' ', ' '}, 7, 2, host::kTypeInt16, 0},
    {{'S', 'W', 'R', 'O', 'L', 'L', 'U', 'P', ' ', ' '}, 9, 2, host::kTypeInt16, 0},
};
// The calculated record: no name, no keys, the fields above back to back.
constexpr host::TableSpec kCalcSpec = {
    .name = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '},
    .recordLength = static_cast<uint16_t>(kCalcFields[std::size(kCalcFields) - 1].offset +
                                          kCalcFields[std::size(kCalcFields) - 1].wLength),
    .fieldCount = static_cast<uint16_t>(std::size(kCalcFields)),
    .keyCount = 0,
    .kind = host::kTableCalculated,
    .key0Segments = 0,
    .reserved = 0,
};
constexpr int kCalcYearOffset = 1;
constexpr int kCalcSelCrit = 3;
constexpr int kCalcSelPct = 4;
constexpr int kSeverityError = 3;

// The instance's state: the amount reader (the table handles its amount
// gets keep from one get to the next, on the instance's link) and the
// selection criteria of the last browse made while field 225 was 1.
struct FiscalSetState {
  explicit FiscalSetState(host::LinkId link) : reader(link) {}
  gl0031::AmountReader reader;
  host::FilterHolder criteria;
};

void* NewState(tmpl::ViewInstance* v) { return new (std::nothrow) FiscalSetState(v->wLinkNo); }
void DeleteState(void* state) { delete static_cast<FiscalSetState*>(state); }

int16_t CalcInt16(const tmpl::ViewInstance* v, int i) {
  int16_t x = 0;
  std::memcpy(&x, v->images[1] + kCalcFields[i].offset, sizeof x);
  return x;
}

// The criteria in force: those kept while field 225 is 1, else none.
const host::Filter* Criteria(const tmpl::ViewInstance* v) {
  const auto* st = tmpl::ViewState<FiscalSetState>(v);
  if (st == nullptr || st->criteria.get() == nullptr || CalcInt16(v, kCalcSelCrit) != 1)
    return nullptr;
  return st->criteria.get();
}

// Field checks of 225 (0 or 1) and 227 (0 to 100).
host::Status CheckRange(tmpl::ViewInstance* v, int32_t field, const void* value) {
  int16_t x = 0;
  std::memcpy(&x, value, sizeof x);
  const int16_t top = field == 225 ? 1 : 100;
  if (x >= 0 && x <= top) return host::VIEW_OK;
  host::msgPostText(v->hpib, kSeverityError,
                    field == 225 ? "Selection criteria switch must be 0 or 1."
                                 : "Selection percentage must be from 0 to 100.");
  return host::VIEW_CHECK_FAILED;
}

// FSCSCURN names a currency of the system database (the rule of
// host/master_rules.h), checked when it is put with checks on and when the
// record is verified.
host::Status CheckCurrency(tmpl::ViewInstance* v, int32_t, const void* value) {
  host::LinkId system = 0;
  host::Status st = host::lnkSystem(v->hpib, &system);
  if (st != host::VIEW_OK) return st;
  const size_t size = glFiscalSets().field("FSCSCURN").wLength;
  std::string fault;
  st = host::currencyCodeFault(system, "FSCSCURN",
                               std::string(static_cast<const char*>(value), size), &fault);
  if (st != host::VIEW_OK) return st;
  return hostview::refuseFault(v, fault);
}

class FiscalSetView {
 public:
  FiscalSetView() {
    const host::tables::TableLayout& t = glFiscalSets();
    tables_[0] = {&t.spec(), t.fields().data(), t.keyWords().data(), t.keyWords().size()};
    tables_[1] = {&kCalcSpec, kCalcFields, nullptr, 0};
    attrs_.assign(kFieldCount + 1, tmpl::FieldAttr{0, -1, 0, nullptr, nullptr, 0, 0});
    for (int32_t n = 1; n <= 5; ++n) attrs_[n].tblNo = 0, attrs_[n].fieldIndex = t.viewField(n);
    for (int32_t n = kFirstStored; n <= kLastStored; ++n)
      attrs_[n].tblNo = 0, attrs_[n].fieldIndex = t.viewField(n - 3);
    const int32_t calc[] = {kDesignator2, kYearOffset, kPeriod, kSelCrit, kSelPct, kRollup};
    for (int i = 0; i < 6; ++i) attrs_[calc[i]].tblNo = 1, attrs_[calc[i]].fieldIndex = i;
    attrs_[kCurrency].check = CheckCurrency;
    attrs_[kSelCrit].check = CheckRange;
    attrs_[kSelPct].check = CheckRange;
    key_.nameText = static_cast<uint16_t>(kTextBase + 2);
    key_.segmentCount = 5;
    for (int i = 0; i < 5; ++i) key_.fields[i] = i + 1;

    std::memcpy(desc_.viewId, "GL0031", 7);
    desc_.textBase = kTextBase;
    desc_.build = tmpl::kBuild63A;
    desc_.buildDate = 20140815;
    desc_.level = tmpl::kLevel56A;
    desc_.layer = tmpl::LayerKind::kPlain;
    desc_.tables = tables_;
    desc_.tableCount = 2;
    desc_.storedTableCount = 1;
    desc_.keys = &key_;
    desc_.keyCount = 1;
    desc_.attrs = attrs_.data();
    desc_.fieldCount = kFieldCount;
    desc_.hooks = {.initNonBlankFields = tmpl::NoHook,
                   .putEtc = nullptr,
                   .processEtc = tmpl::NoHook,
                   .verifyEtc = tmpl::NoHook,
                   .afterOpen = tmpl::NoHook,
                   .afterCreate = tmpl::NoHook,
                   .newState = NewState,
                   .deleteState = DeleteState};
  }
  const tmpl::ViewDescriptor& descriptor() const { return desc_; }
  // The name of view field n (blanks removed), or its number.
  std::string name(int32_t n) const {
    const host::FieldEntry* e = nullptr;
    if (n >= 1 && n <= kFieldCount && attrs_[n].tblNo == 0)
      e = &glFiscalSets().fields()[static_cast<size_t>(attrs_[n].fieldIndex)];
    else if (n >= 1 && n <= kFieldCount && attrs_[n].tblNo == 1)
      e = &kCalcFields[attrs_[n].fieldIndex];
    if (e == nullptr) return std::to_string(n);
    return host::textFromField(e->name, sizeof e->name);
  }

 private:
  static constexpr int32_t kTextBase = 61050;
  tmpl::TableDef tables_[2];
  tmpl::ViewKey key_{};
  std::vector<tmpl::FieldAttr> attrs_;
  tmpl::ViewDescriptor desc_{};
};

const FiscalSetView& TheView() {
  static const FiscalSetView view;
  return view;
}
const tmpl::ViewDescriptor& View() { return TheView().descriptor(); }

// Whether the key in the record image (year field 2 already moved by the
// offset) meets the criteria in force: 0 yes or none in force,
// FILTER_NO_MATCH no, or the evaluation's error.
host::Status KeyMeetsCriteria(const tmpl::ViewInstance* v) {
  const host::Filter* f = Criteria(v);
  if (f == nullptr) return 0;
  const host::tables::TableLayout& t = glFiscalSets();
  const auto at = [&](const char* name) {
    return reinterpret_cast<const char*>(v->images[0] + t.field(name).offset);
  };
  return gl0031::criteriaSelect(f, {at("FSCSYR"), at("FSCSDSG"), at("FSCSCURN"), at("FSCSCURTYP")});
}

// Read and Exists under the criteria in force: a set outside them is not
// found.
int16_t KeyedLookUp(tmpl::ViewInstance* v, host::RotoRequest* r, int32_t size) {
  const host::Status m = KeyMeetsCriteria(v);
  if (m == 0) return tmpl::templateRoto(View(), r, size);
  if (m != host::FILTER_NO_MATCH) return m;
  v->located = false;
  if (r->op != host::OP_EXISTS) return host::DB_NOT_FOUND;
  if (r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int32_t none = 0;
  std::memcpy(r->lpArg1, &none, sizeof none);
  return host::VIEW_OK;
}

// A browse: while field 225 is 1 its filter becomes the criteria, when it
// names only the criteria fields; any browse first drops the criteria
// kept. A filter that does not compile is left to the browse, which
// reports it.
int16_t Browse(host::RotoRequest* r, int32_t size) {
  auto* v = static_cast<tmpl::ViewInstance*>(r->lpv);
  auto* st = v != nullptr && v->images != nullptr ? tmpl::ViewState<FiscalSetState>(v) : nullptr;
  if (st == nullptr) return tmpl::templateRoto(View(), r, size);
  st->criteria.reset(nullptr);
  if (CalcInt16(v, kCalcSelCrit) != 1) return tmpl::templateRoto(View(), r, size);
  const char* text = static_cast<const char*>(r->lpArg1);
  host::FilterHolder f;
  host::FilterError err;
  if (host::filterCompile(text, tmpl::FilterLookupField, v, f.out(), &err) == 0) {
    int32_t other = 0;
    if (!gl0031::criteriaFieldsOnly(f.get(), &other)) {
      host::msgPostText(v->hpib, kSeverityError, gl0031::criteriaRefusal(TheView().name(other)));
      return host::FILTER_NO_FIELD;
    }
  }
  const int16_t s = tmpl::templateRoto(View(), r, size);
  if (!host::isError(s)) st->criteria.reset(f.release());
  return s;
}

// Runs a read or exists on the year field 2 + field 7, then puts the
// caller's year back into field 2. A year that is not four digits, or an
// offset that leaves 1..9999, is read as it is (and so not found).
int16_t WithYearOffset(host::RotoRequest* r, int32_t size) {
  auto* v = static_cast<tmpl::ViewInstance*>(r->lpv);
  if (v == nullptr || v->images == nullptr) return tmpl::templateRoto(View(), r, size);
  int16_t offset = 0;
  std::memcpy(&offset, v->images[1] + kCalcFields[kCalcYearOffset].offset, sizeof offset);
  const host::FieldEntry& e = glFiscalSets().field("FSCSYR");
  unsigned char* year = v->images[0] + e.offset;
  char put[5] = {};
  std::memcpy(put, year, 4);
  int y = 0;
  if (offset == 0 || std::sscanf(put, "%4d", &y) != 1 || y + offset < 1 || y + offset > 9999)
    return KeyedLookUp(v, r, size);
  char shifted[5];
  std::snprintf(shifted, sizeof shifted, "%04d", y + offset);
  std::memcpy(year, shifted, 4);
  const int16_t st = KeyedLookUp(v, r, size);
  std::memcpy(v->images[0] + e.offset, put, 4);
  return st;
}

// The key block of the instance as fiscalAmount takes it.
gl0031::FiscalSetKey KeyOf(const tmpl::ViewInstance* v) {
  const host::tables::TableLayout& t = glFiscalSets();
  const unsigned char* rec = v->images[0];
  const unsigned char* calc = v->images[1];
  auto text = [&](const char* name) {
    const host::FieldEntry& e = t.field(name);
    return host::textFromField(reinterpret_cast<const char*>(rec + e.offset), e.wLength);
  };
  auto int16At = [&](int i) {
    int16_t x = 0;
    std::memcpy(&x, calc + kCalcFields[i].offset, sizeof x);
    return static_cast<int>(x);
  };
  gl0031::FiscalSetKey k;
  k.account = text("ACCTID");
  k.year = std::atoi(text("FSCSYR").c_str()) + int16At(kCalcYearOffset);
  const std::string dsg = text("FSCSDSG");
  k.designator = dsg.empty() ? ' ' : dsg[0];
  k.currency = text("FSCSCURN");
  const std::string type = text("FSCSCURTYP");
  k.currencyType = type.empty() ? ' ' : type[0];
  k.designator2 = static_cast<char>(calc[kCalcFields[0].offset]);
  k.period = int16At(2);
  return k;
}

// Get (op 8) and type (op 7) of an amount field.
int16_t AmountOp(host::RotoRequest* r) {
  auto* v = static_cast<tmpl::ViewInstance*>(r->lpv);
  if (v == nullptr || v->images == nullptr || r->lpArg1 == nullptr) return host::VIEW_BAD_SIZE;
  const int code = (r->lField - gl0031::kAmountFieldBase) / 100;
  const int n = (r->lField - gl0031::kAmountFieldBase) % 100;
  if (r->op == host::OP_TYPE) {
    const uint16_t type[4] = {host::kTypeDecimal, 10, 3, 0};
    std::memcpy(r->lpArg1, type, sizeof type);
    return host::VIEW_OK;
  }
  if (r->lParam < 10) return host::VIEW_BAD_SIZE;
  unsigned char amount[10];
  auto* state = tmpl::ViewState<FiscalSetState>(v);
  const host::Filter* criteria = Criteria(v);
  host::Status st = state != nullptr ? state->reader.amount(KeyOf(v), code, n, amount, criteria)
                                     : gl0031::fiscalAmount(v->wLinkNo, KeyOf(v), code, n, amount);
  if (st == 0 && criteria != nullptr)
    st = gl0031::scaleToPercent(amount, CalcInt16(v, kCalcSelPct));
  if (st != 0) return tmpl::dbErrorV(v, st);
  std::memcpy(r->lpArg1, amount, sizeof amount);
  return host::VIEW_OK;
}

}  // namespace

KLV_EXPORT int16_t identifyEntry(host::RotoRequest* request, int32_t size) {
  return tmpl::templateIdentify(View(), request, size);
}
KLV_EXPORT int16_t rotoEntry(host::RotoRequest* request, int32_t size) {
  if (request != nullptr && (request->op == host::OP_READ || request->op == host::OP_EXISTS ||
                             request->op == host::OP_READ_LOCK))
    return WithYearOffset(request, size);
  if (request != nullptr && request->op == host::OP_BROWSE) return Browse(request, size);
  if (request != nullptr && (request->op == host::OP_GET || request->op == host::OP_TYPE) &&
      gl0031::isAmountField(request->lField))
    return AmountOp(request);
  return tmpl::templateRoto(View(), request, size);
}
