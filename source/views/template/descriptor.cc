// The check of a view's definition data (descriptor.h).
#include "descriptor.h"

namespace tmpl {
namespace {

// Checks that every table has a spec and that each field fits in its record: offset 90 with length
// 20 ends at 110, which fails a record length of 100.
bool TablesSound(const ViewDescriptor& d) {
  if (d.tableCount < 0 || d.storedTableCount < 0 || d.storedTableCount > d.tableCount) return false;
  if (d.tableCount > 0 && d.tables == nullptr) return false;
  for (int32_t t = 0; t < d.tableCount; ++t) {
    const TableDef& td = d.tables[t];
    if (td.spec == nullptr) return false;
    if (td.spec->fieldCount > 0 && td.fields == nullptr) return false;
    for (uint16_t f = 0; f < td.spec->fieldCount; ++f) {
      const host::FieldEntry& e = td.fields[f];
      if (static_cast<uint32_t>(e.offset) + e.wLength > td.spec->recordLength) return false;
    }
  }
  return true;
}

bool FieldsSound(const ViewDescriptor& d) {
  // Field attributes are numbered from 1, so attrs holds fieldCount + 1 entries, and entry 0 must
  // carry table number -1.
  if (d.fieldCount < 0 || d.attrs == nullptr || d.attrs[0].tblNo != -1) return false;
  for (int32_t n = 1; n <= d.fieldCount; ++n) {
    const FieldAttr& a = d.attrs[n];
    if (a.tblNo < 0) continue;  // a field without a table answers as invalid
    if (a.tblNo >= d.tableCount) return false;
    // This reads the spec of a table that TablesSound has already checked, which is why
    // DescriptorCheck runs TablesSound first.
    if (a.fieldIndex < 0 || a.fieldIndex >= d.tables[a.tblNo].spec->fieldCount) return false;
  }
  // When a field list is given, each of its positions 1 to fieldCount must name a field from 1 to
  // fieldCount.
  if (d.fieldList != nullptr) {
    for (int32_t pos = 1; pos <= d.fieldCount; ++pos)
      if (d.fieldList[pos] < 1 || d.fieldList[pos] > d.fieldCount) return false;
  }
  return true;
}

bool KeysSound(const ViewDescriptor& d) {
  if (d.keyCount < 0 || (d.keyCount > 0 && d.keys == nullptr)) return false;
  for (int32_t k = 0; k < d.keyCount; ++k) {
    const ViewKey& key = d.keys[k];
    // A key may have at most kMaxViewKeySegments segments, and each of its fields must pass
    // FieldValid.
    if (key.segmentCount > kMaxViewKeySegments) return false;
    for (int i = 0; i < key.segmentCount; ++i)
      if (!FieldValid(d, key.fields[i])) return false;
  }
  return true;
}

}  // namespace

host::Status NoHook(ViewInstance* v) {
  (void)v;
  return host::VIEW_OK;
}

host::Status DescriptorCheck(const ViewDescriptor& d) {
  if (host::viewIdFromText(d.viewId) == 0) return host::HOST_BAD_ARGUMENT;
  // The order matters: FieldsSound dereferences table specs that only TablesSound has checked for
  // null.
  if (!TablesSound(d) || !FieldsSound(d) || !KeysSound(d)) return host::HOST_BAD_ARGUMENT;
  if (d.headerComposites < 0 || d.detailComposites < 0 || d.hierarchyComposites < 0 ||
      d.onDemandComposites < 0)
    return host::HOST_BAD_ARGUMENT;
  if (CompositeCount(d) > 0 && d.composites == nullptr) return host::HOST_BAD_ARGUMENT;
  // The state hooks must come as a pair: both given or both absent.
  if ((d.hooks.newState == nullptr) != (d.hooks.deleteState == nullptr))
    return host::HOST_BAD_ARGUMENT;
  if (d.securityCount < 0 || (d.securityCount > 0 && d.security == nullptr))
    return host::HOST_BAD_ARGUMENT;
  return host::VIEW_OK;
}

}  // namespace tmpl
