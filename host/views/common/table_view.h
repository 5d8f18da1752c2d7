// Descriptors of the host's own views, built from the stored table layouts.
//
// Most host views are one stored table seen field by field: view field n
// is table field n with the audit stamp skipped (host/tables). A
// TableView builds the template's descriptor for such a view once, from the
// table's layout: the table definition, the keys of the table as view keys
// (key 0 first), one attribute per view field, and the view's texts at
// text base B (B+0 description, B+1 name, B+2.. key names; the fields
// carry no label texts of their own, their names are the table's).
//
// Each plug-in keeps one TableView in a function-level static and hands
// its descriptor to KLV_VIEW_ENTRY_POINTS. The layout must outlive it (the
// layouts are static too).
#ifndef HOST_VIEWS_COMMON_TABLE_VIEW_H
#define HOST_VIEWS_COMMON_TABLE_VIEW_H

#include <cstdint>
#include <string>
#include <vector>

#include "host/roto.h"
#include "host/tables/layout_def.h"
#include "template/descriptor.h"
#include "template/rights.h"

namespace hostview {

// A field check of a host view: view field `field` is checked by `check`
// on every put with checks on and when the record is verified.
struct FieldRule {
  int32_t field;
  tmpl::FieldCheck check;
};

// What a host view adds to its table's layout.
struct TableViewSpec {
  const char* viewId;  // six characters, e.g. "GL0001"
  int32_t textBase;    // B, see above
  const host::tables::TableLayout* table;
  tmpl::ViewHooks hooks = {.initNonBlankFields = tmpl::NoHook,
                           .putEtc = nullptr,
                           .processEtc = tmpl::NoHook,
                           .verifyEtc = tmpl::NoHook,
                           .afterOpen = tmpl::NoHook,
                           .afterCreate = tmpl::NoHook};
  uint32_t flags = 0;                // tmpl::kView* flags
  const FieldRule* rules = nullptr;  // the view's field checks (ruleCount of them)
  size_t ruleCount = 0;
  // The resources that grant rights on the view (securityCount of them),
  // tested when flags hold tmpl::kViewCheckRights; none: every right.
  const tmpl::SecurityEntry* security = nullptr;
  int32_t securityCount = 0;
};

// The rights of the user store's views (users, organisations): every
// signed-on user reads them (runklv reads its own user), and only a user
// who holds every right on the system database, an administrator, writes
// them. No resource grants more: a user who may print one company's
// reports must not lock out, rename or delete the installation's users.
inline constexpr tmpl::SecurityEntry kUserStoreSecurity[] = {{nullptr, tmpl::kRightRead, nullptr}};

class TableView {
 public:
  explicit TableView(const TableViewSpec& spec);
  TableView(const TableView&) = delete;
  TableView& operator=(const TableView&) = delete;

  const tmpl::ViewDescriptor& descriptor() const { return desc_; }

 private:
  std::vector<tmpl::TableDef> tables_;
  std::vector<tmpl::ViewKey> keys_;
  std::vector<tmpl::FieldAttr> attrs_;
  tmpl::ViewDescriptor desc_{};
};

// The view field number of table field index `index` of `t` (audit stamp
// skipped), or 0 for an audit-stamp field.
int32_t viewFieldOf(const host::tables::TableLayout& t, int index);

// The answer of a field check to `fault` (a host rule's words, "" when the
// value keeps the rule): VIEW_OK for none; else posts "Invalid Input.
// <fault>." (severity 3) on the instance's session and answers
// VIEW_CHECK_FAILED.
host::Status refuseFault(tmpl::ViewInstance* v, const std::string& fault);

// The entry point of a view whose clients number the fields from 0 (the
// organisations view): field numbers in requests are moved up by one
// before the template sees them, and field numbers in answers (field at a
// position, key segments) down by one; the field lists of multi-field gets
// and puts (up to 256 fields) are renumbered too. Pseudo-fields
// (999999990 and above) and negative numbers pass unchanged. Never throws.
int16_t zeroBasedRoto(const tmpl::ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept;

}  // namespace hostview

#endif  // HOST_VIEWS_COMMON_TABLE_VIEW_H
