// The definition data of QX0190 (qxrept_view.h): the attribute entries over
// the design library's field tables (design/rept_fields.h) with the view's
// field checks; the composites.
#include "qxrept_view.h"

#include <array>
#include <iterator>

#include "design/mail_checks.h"
#include "design/rept_fields.h"
#include "design/setup_view.h"
#include "rept_checks.h"
#include "rept_create.h"
#include "rept_hooks.h"
#include "template/rights.h"
#include "template/stamps.h"

namespace qxrept {
namespace {

// The view's QXREPT table: the design library's with the view's checks.
constexpr qxdesign::rept::MainChecks kChecks = {
    .rowSet = ReptCheckRowSet,
    .colSet = ReptCheckColSet,
    .dataSet = ReptCheckDataSet,
    .currency = ReptCheckCurrency,
    .rateType = ReptCheckRateType,
    .reportFile = ReptCheckReportFile,
    .emailMessage = ReptCheckEmailMessage,
    .recipient = ReptCheckRecipient,
    .recGroup = ReptCheckRecGroup,
    .fileName = qxdesign::CheckFileNamePattern,
};
constexpr auto kMain = qxdesign::rept::BuildMain(kChecks);

constexpr const qxdesign::BuiltField* kBuilt[] = {kMain.fields.data(),
                                                  qxdesign::rept::kLines.fields.data()};
constexpr auto kAttrs =
    qxdesign::BuildAttrs<kFieldCount>(qxdesign::rept::Places(), kBuilt, kTextBase + 3);

constexpr uint32_t kLookup = 0x40;
constexpr tmpl::CompositeEntry kComposites[] = {
    {"QX0110", kLookup, 0, 0},  // 0 row set check
    {"QX0120", kLookup, 0, 0},  // 1 column set check
    {"QX0130", kLookup, 0, 0},  // 2 data definition check
    {"CS0004", kLookup, 1, 0},  // 3 rate type check (system database)
    {"CS0005", kLookup, 1, 0},  // 4 currency table check (system database)
    {"QX0040", kLookup, 0, 0},  // 5 recipient group check
    {"QX0030", kLookup, 0, 0},  // 6 e-mail message check
    {"QX0035", kLookup, 0, 0},  // 7 recipient check
    {"QX0001", kLookup, 0, 0},  // 8 options: the measuring unit
    {"CS0001", kLookup, 1, 0},  // 9 company profile (system database)
    {"QX0111", kLookup, 0, 0},  // 10 row set details
    {"QX0121", kLookup, 0, 0},  // 11 column details
};

// The design views' list: QXDESIGNER for every right, QXCOMMINQ to read.
constexpr auto& kSecurity = tmpl::kDesignerSecurity;

}  // namespace

const tmpl::ViewDescriptor kView = qxdesign::SetupDescriptor({
    .viewId = "QX0190",
    .textBase = kTextBase,
    .layer = tmpl::LayerKind::kTwoTable,
    .tables = qxdesign::rept::kTables,
    .storedTables = 2,
    .keys = qxdesign::rept::kKeys,
    .attrs = kAttrs,
    .composites = kComposites,
    .security = kSecurity,
    .hooks = {.initNonBlankFields = ReptInitNonBlankFields,
              .putEtc = ReptPutEtc,
              .verifyEtc = ReptVerifyEtc,
              .afterCreate = ReptAfterCreate},
    .postTraceName = "rept",
});

}  // namespace qxrept
