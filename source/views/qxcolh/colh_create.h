// The after-create step of QX0120: the predefined column sets with their
// columns.
#ifndef QXCOLH_COLH_CREATE_H
#define QXCOLH_COLH_CREATE_H

#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

// Inserts every predefined column set header (predefined_sets.h) through
// instance `v`, then the columns of the sets (predefined_columns.h) through
// the column lines view QX0121, opened as the instance's lookup of the
// lines (composite 2), all in the table creation's transaction.
//
// The lines table is created here, through QX0121, when the company does
// not have it yet. A lines table that exists already keeps what it holds:
// a set of which it has lines (left over from an earlier header table)
// keeps those, and gets none of the predefined ones.
//
// The first failure (a set that exists already, a line refused by
// QX0121's checks, a lines view that cannot be loaded) is returned with
// its message posted, and the creation is then rolled back as a whole: a
// company never gets half the sets, nor sets without their columns.
host::Status ColhAfterCreate(tmpl::ViewInstance* v);

// Restores the predefined column sets that are missing from the company
// (deleted by a user): each missing set is inserted with its columns, in
// one transaction per set, through the instance's second instance of this
// view (composite 1) and its lookup of the lines (composite 2), so the
// record the client holds in `v` stays as it is. A set that exists is
// passed over untouched, whatever a user has made of it; a missing set
// whose lines the lines table still holds gets its header only. The
// inserts are a user's inserts (rights and checks apply). The first
// failure is returned with its message posted; the sets restored before
// it stay.
host::Status ColhRestorePredefined(tmpl::ViewInstance* v);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_CREATE_H
