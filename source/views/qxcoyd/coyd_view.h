// QX0011, company group lines (deliverable QXCOYD): the member companies
// of a company group, one line each, the detail view of QX0010 (its
// composite 0). Each line names a company (a database of the
// installation) and the rate type that translates its amounts; the
// calculated fields show facts read live from the member's own database.
//
//   view field  name      type        size  notes
//   1           GROUPID   text        12    key 0 segment 1 (the header's key), mask
//   2           SEQNO     32-bit int  4     key 0 segment 2 (line number)
//   3           ORGID     text        6     member company, mask, checked
//   4           RATETYPE  text        2     rate type, mask, checked
//   5           DESC      text        60    calculated: the company's name
//   6           HOMECUR   text        3     calculated: its home currency, mask
//   7           PERDFSC   16-bit int  2     calculated: fiscal periods, list 0, 12, 13
//   8           QTR4PERD  16-bit int  2     calculated: quarter with four periods, list 0..4
//   9           BGNDATE1  date        5     calculated: start of its latest fiscal year
// The audit stamp follows SEQNO in the table and is not a view field.
//
// Composites: 0 QX0010 (header); on demand AS0020 (organisations),
// CS0001 (company profile), CS0002 (fiscal calendar), CS0004 (rate types)
// and CS0005 (currency tables). The organisations, rate types and
// currency tables live in the system database and are opened on the
// session's system link; CS0001 and CS0002 are opened on a link to the
// member company for each calculation.
#ifndef QXCOYD_COYD_VIEW_H
#define QXCOYD_COYD_VIEW_H

#include "qxcoyd_fields.h"
#include "template/descriptor.h"

namespace qxcoyd {

// The names the view's modules share are in qxcoyd_fields.h.

extern const tmpl::ViewDescriptor kView;

}  // namespace qxcoyd

#endif  // QXCOYD_COYD_VIEW_H
