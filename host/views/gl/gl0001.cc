// GL0001: accounts over the SQL table GLAMF. GL0110, the account
// view clients open, is served by this module until the account extension
// takes it over (field 1 ACCTID ... 34 ACCTGRPSCD, gl_tables.h).
//
// ACSEGVAL01..ACSEGVAL10 (fields 23..32) hold the account's value of
// segments 000001..000010 and are held to the segment's SEGLENGTH, as the
// segment values of GL0021 are (the rule of host/master_rules.h), when
// they are put with checks on and when the record is verified.
#include <array>
#include <string>

#include "host/master_rules.h"
#include "host/tables/gl_tables.h"
#include "host/views/common/table_view.h"
#include "template/instance.h"

namespace {

constexpr int32_t kFirstSegVal = 23;  // ACSEGVAL01
constexpr int kSegments = host::tables::kMaxSegments;

host::Status CheckSegmentValue(tmpl::ViewInstance* v, int32_t field, const void* value) {
  const int n = field - kFirstSegVal + 1;
  const std::string name = host::tables::familyName("ACSEGVAL", n, 2);
  const std::string number = std::to_string(n);
  const std::string segment = std::string(6 - number.size(), '0') + number;
  const std::string text(static_cast<const char*>(value), host::tables::kSegmentValueSize);
  std::string fault;
  const host::Status st = host::segmentValueCheck(v->wLinkNo, segment, text, name, &fault);
  if (st != host::VIEW_OK) return st;
  return hostview::refuseFault(v, fault);
}

constexpr std::array<hostview::FieldRule, kSegments> Rules() {
  std::array<hostview::FieldRule, kSegments> rules{};
  for (int n = 0; n < kSegments; ++n) rules[n] = {kFirstSegVal + n, CheckSegmentValue};
  return rules;
}

constexpr std::array<hostview::FieldRule, kSegments> kRules = Rules();

hostview::TableViewSpec Spec() {
  hostview::TableViewSpec spec{"GL0001", 61000, &host::tables::glAccounts()};
  spec.rules = kRules.data();
  spec.ruleCount = kRules.size();
  return spec;
}

const tmpl::ViewDescriptor& View() {
  static const hostview::TableView view(Spec());
  return view.descriptor();
}

}  // namespace

KLV_VIEW_ENTRY_POINTS(View())
