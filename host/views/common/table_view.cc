// Builds host-view descriptors from table layouts (table_view.h).
#include "host/views/common/table_view.h"

#include <cstring>

#include "host/message.h"
#include "template/instance.h"

namespace hostview {

namespace {

// Pseudo-fields of the template start here; they are never renumbered.
constexpr int32_t kFirstPseudoField = 999999990;

// Most fields one block get or put of a zero-based view renumbers; a
// longer block reaches the template unchanged (and fails on field 0).
constexpr intptr_t kMaxBlockFields = 256;

// True for 0 up to just below the first pseudo-field, so for example 0 and 5 are renumbered while
// -1 and 999999990 pass through as they are.
bool Renumbered(int32_t field) { return field >= 0 && field < kFirstPseudoField; }

}  // namespace

// An empty fault answers VIEW_OK and posts nothing; otherwise a period is added after the fault,
// so callers pass their words without a final period.
host::Status refuseFault(tmpl::ViewInstance* v, const std::string& fault) {
  if (fault.empty()) return host::VIEW_OK;
  constexpr int kSeverityError = 3;
  host::msgPostText(v->hpib, kSeverityError, "Invalid Input. " + fault + ".");
  return host::VIEW_CHECK_FAILED;
}

// Indexes are zero-based and view fields one-based. For example, with 2 key fields and an audit
// stamp of A fields, index 1 gives 2, indexes 2 to 1+A give 0, and index 2+A gives 3.
int32_t viewFieldOf(const host::tables::TableLayout& t, int index) {
  const int keys = t.keyFields();
  if (index < keys) return index + 1;
  if (index < keys + host::tables::kAuditFields) return 0;
  return index + 1 - host::tables::kAuditFields;
}

TableView::TableView(const TableViewSpec& spec) {
  const host::tables::TableLayout& t = *spec.table;
  tables_.push_back({&t.spec(), t.fields().data(), t.keyWords().data(), t.keyWords().size()});

  // Keys: the layout's key words are [flags, segments, field index...] per key.
  const std::vector<uint16_t>& w = t.keyWords();
  // Each group of key words is [flags, segment count, that many field indexes], and i moves on by
  // 2 plus the count. For example, [f,2,0,3, f,1,5] gives key 0 on indexes 0 and 3, then key 1 on
  // index 5; the i+1 test ensures the count word exists.
  for (size_t i = 0; i + 1 < w.size();) {
    tmpl::ViewKey k{};
    // Key names follow the description and name texts in key order: the first key gets B+2, the
    // second B+3.
    k.nameText = static_cast<uint16_t>(spec.textBase + 2 + static_cast<int32_t>(keys_.size()));
    const uint16_t segments = w[i + 1];
    k.segmentCount = segments;
    // At most kMaxViewKeySegments field numbers are copied into k.fields, while i still steps past
    // every segment word of the group.
    for (uint16_t s = 0; s < segments && s < tmpl::kMaxViewKeySegments; ++s)
      k.fields[s] = viewFieldOf(t, w[i + 2 + s]);
    keys_.push_back(k);
    i += 2 + segments;
  }

  const int n = t.viewFieldCount();
  // Entry 0 is a placeholder, so attrs_[f] is the attribute of view field f and rules can index it
  // by field number directly.
  attrs_.push_back({0, -1, 0, nullptr, nullptr, 0, 0});
  for (int f = 1; f <= n; ++f) attrs_.push_back({0, 0, t.viewField(f), nullptr, nullptr, 0, 0});
  for (size_t i = 0; i < spec.ruleCount; ++i) {
    const FieldRule& r = spec.rules[i];
    // A rule naming a field outside 1..n is ignored, and a later rule for the same field replaces
    // an earlier one.
    if (r.field >= 1 && r.field <= n) attrs_[static_cast<size_t>(r.field)].check = r.check;
  }

  // Exactly six characters are copied and then terminated, so spec.viewId must hold at least six.
  std::memcpy(desc_.viewId, spec.viewId, 6);
  desc_.viewId[6] = '\0';
  desc_.textBase = spec.textBase;
  desc_.build = tmpl::kBuild63A;
  desc_.buildDate = 20140815;
  desc_.level = tmpl::kLevel56A;
  desc_.layer = tmpl::LayerKind::kPlain;
  desc_.flags = spec.flags;
  // desc_ points into the three vectors, which never grow after this point; copying is deleted, so
  // these pointers cannot end up shared with a copy.
  desc_.tables = tables_.data();
  desc_.tableCount = 1;
  desc_.storedTableCount = 1;
  desc_.keys = keys_.data();
  desc_.keyCount = static_cast<int32_t>(keys_.size());
  desc_.attrs = attrs_.data();
  desc_.fieldCount = n;
  desc_.fieldList = nullptr;
  desc_.composites = nullptr;
  desc_.security = spec.security;
  desc_.securityCount = spec.securityCount;
  desc_.hooks = spec.hooks;
}

int16_t zeroBasedRoto(const tmpl::ViewDescriptor& d, host::RotoRequest* r, int32_t size) noexcept {
  if (r == nullptr) return tmpl::templateRoto(d, r, size);
  switch (r->op) {
    case host::OP_ATTRIBS:
    case host::OP_TYPE:
    case host::OP_GET:
    case host::OP_PUT:
    case host::OP_NAME:
    case host::OP_PRESENTATION:
    case host::OP_FIELD_NAME:
    case host::OP_FIELD_EXISTS:
      // The client's field n reaches the template as n+1, for example 0 as 1. The field is
      // restored afterwards so the caller's request comes back as it was sent.
      if (Renumbered(r->lField)) {
        const int32_t asked = r->lField;
        r->lField = asked + 1;
        const int16_t st = tmpl::templateRoto(d, r, size);
        r->lField = asked;
        return st;
      }
      return tmpl::templateRoto(d, r, size);
    // The template answers a one-based number through lpArg2. It is lowered only on success and
    // when above 0, so an answer of 3 reaches the client as 2.
    case host::OP_FIELD: {
      const int16_t st = tmpl::templateRoto(d, r, size);
      auto* number = static_cast<int32_t*>(r->lpArg2);
      if (st == 0 && number != nullptr && Renumbered(*number) && *number > 0) --*number;
      return st;
    }
    // The count sits in lpArg2 and the segment field numbers in lpArg3. Entries of 0, such as
    // audit-stamp segments from viewFieldOf, stay 0.
    case host::OP_KEY: {
      const int16_t st = tmpl::templateRoto(d, r, size);
      auto* count = static_cast<uint16_t*>(r->lpArg2);
      auto* fields = static_cast<int32_t*>(r->lpArg3);
      if (st == 0 && count != nullptr && fields != nullptr)
        for (uint16_t i = 0; i < *count; ++i)
          if (fields[i] > 0 && Renumbered(fields[i])) --fields[i];
      return st;
    }
    case host::OP_BLOCK_GET:
    case host::OP_BLOCK_PUT: {
      // lParam the count, lpArg1 the field numbers: a renumbered copy.
      auto* fields = static_cast<int32_t*>(r->lpArg1);
      if (fields == nullptr || r->lParam <= 0 || r->lParam > kMaxBlockFields)
        return tmpl::templateRoto(d, r, size);
      // The shifted copy lives on this stack frame, so the caller's array is never changed; lpArg1
      // points to the copy only for the template call and is then restored.
      int32_t shifted[kMaxBlockFields];
      for (intptr_t i = 0; i < r->lParam; ++i)
        shifted[i] = Renumbered(fields[i]) ? fields[i] + 1 : fields[i];
      r->lpArg1 = shifted;
      const int16_t st = tmpl::templateRoto(d, r, size);
      r->lpArg1 = fields;
      return st;
    }
    default: return tmpl::templateRoto(d, r, size);
  }
}

}  // namespace hostview
