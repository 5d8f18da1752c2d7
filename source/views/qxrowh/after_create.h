// The after-create hook of QX0110: a company's row set tables start with
// the predefined sets BS, IS and SCF (predefined.h), headers and lines.
//
// The hook runs inside the transaction the table creation opened on the
// instance's link, so the headers, the lines table (when it has to be
// created) and the lines are all committed with the header table or not
// at all.
#ifndef QXROWH_AFTER_CREATE_H
#define QXROWH_AFTER_CREATE_H

#include "host/status.h"
#include "template/instance.h"

namespace qxrowh {

// Writes the three predefined headers into QXROWH through the instance's
// own table insert (no record check; each header gets the new-record
// defaults, its ID and description and the seven custom colours). Then the
// lines: when QXROWD does not exist on the link it is created here and
// every predefined line is written into it as a raw record image (the
// line defaults of QX0111 plus the row's values, SEQNO as listed, no
// renumbering); a lines table that already exists is left as it is
// (its lines belong to whoever created it). Returns 0, or the first
// failure (reported); the caller rolls the transaction back and drops the
// header table then.
host::Status rowhInsertPredefinedSets(tmpl::ViewInstance* v);

}  // namespace qxrowh

#endif  // QXROWH_AFTER_CREATE_H
