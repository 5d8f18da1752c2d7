// Selection criteria of a ledger column: a column of FUNCTION 5 to 8 adds
// up only the fiscal sets its SELCRIT selects. The criteria are put into
// force on the company's fiscal-set view GL0031 before the column's keyed
// amount reads (field 225 = 1, a browse with SELCRIT, field 227 = 100);
// GL0031 then answers each account's amount over the sets that meet them
// (host/views/README.md). Every other column puts 225 = 0 first, so that
// criteria never outlive their column.
#ifndef QXGEN_GEN_CRITERIA_H
#define QXGEN_GEN_CRITERIA_H

#include <cstdint>
#include <string>

#include "host/status.h"
#include "template/instance.h"

namespace qxgen {

// Sets the criteria of one column on GL0031 (`sets`) before its first
// account: in force for a column design/column_criteria.h's
// ColumnHasCriteria names (*inForce true),
// suspended for any other. The status of the first failing call (traced),
// else 0.
host::Status BeginColumnCriteria(const tmpl::CompositeSlot& sets, int32_t function,
                                 const std::string& selCrit, bool* inForce);

}  // namespace qxgen

#endif  // QXGEN_GEN_CRITERIA_H
