// The record hooks of QX0120: new-record defaults and the after-put rule.
#ifndef QXCOLH_COLH_HOOKS_H
#define QXCOLH_COLH_HOOKS_H

#include <cstdint>

#include "host/status.h"
#include "template/instance.h"

namespace qxcolh {

// New-record defaults: the maintenance stamp and SWACTV 1, four heading
// lines, and for every heading line: centred (HZALIGN 2), suppressed when
// blank, may grow, font "<Default>" of 8 points, white background and
// border background (palette index 15 with components 255). Always 0.
host::Status ColhInitNonBlankFields(tmpl::ViewInstance* v);

// After a put that changed the value: the palette rule for the four
// colour families of the heading lines, then the maintenance stamp (and
// DATEINAC when SWACTV went to 0). Always 0.
host::Status ColhPutEtc(tmpl::ViewInstance* v, int32_t field, const void* value, uint16_t size);

}  // namespace qxcolh

#endif  // QXCOLH_COLH_HOOKS_H
