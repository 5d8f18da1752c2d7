// CS0006: currency rates of the system database (1 HOMECUR, 2 RATETYPE,
// 3 SOURCECUR, 4 RATEDATE, 5 RATE, 6 RATEOPER, 7 SPREAD), each under the
// currency table (CS0005) of its home currency and rate type.
//
// A record is verified against the rate rules of host/currency.h before
// it is inserted or updated: RATE above 0, RATEOPER 1 or 2, SPREAD 0 or
// more, one message naming the field for each rule broken.
#include "host/currency.h"
#include "host/decimal.h"
#include "host/message.h"
#include "host/tables/cs_tables.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int32_t kRate = 5, kRateOper = 6, kSpread = 7;
constexpr int kRateSize = 8;
constexpr int kSeverityError = 3;

// Posts `fault` as a refusal: true when there was one.
bool Refused(tmpl::ViewInstance* v, const std::string& fault) {
  if (fault.empty()) return false;
  host::msgPostText(v->hpib, kSeverityError, "Invalid Input. " + fault + ".");
  return true;
}

// The rate or spread of the record; a value that is no packed decimal of 8
// bytes is refused as such.
bool Decimal(tmpl::ViewInstance* v, int32_t n, const char* name, int64_t* out) {
  if (host::decToScaled64(tmpl::FieldData(v, n, v->images), kRateSize, out) == 0) return true;
  Refused(v, std::string(name) + " is no number of 8 bytes with 7 decimals");
  return false;
}

// The end of verification: every rule of the rate record, each refusal in
// its own message.
host::Status VerifyRate(tmpl::ViewInstance* v) {
  bool refused = false;
  int64_t rate = 0, spread = 0;
  if (!Decimal(v, kRate, "RATE", &rate)) refused = true;
  else if (Refused(v, host::rateFieldFault(host::RateField::kRate, rate))) refused = true;
  if (Refused(v, host::rateFieldFault(host::RateField::kOper, tmpl::RecordInt16(v, kRateOper))))
    refused = true;
  if (!Decimal(v, kSpread, "SPREAD", &spread)) refused = true;
  else if (Refused(v, host::rateFieldFault(host::RateField::kSpread, spread))) refused = true;
  return refused ? host::VIEW_VERIFY_FAILED : host::VIEW_OK;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view({"CS0006",
                                         61160,
                                         &host::tables::csRates(),
                                         {.initNonBlankFields = tmpl::NoHook,
                                          .putEtc = nullptr,
                                          .processEtc = tmpl::NoHook,
                                          .verifyEtc = VerifyRate,
                                          .afterOpen = tmpl::NoHook,
                                          .afterCreate = tmpl::NoHook}});
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
