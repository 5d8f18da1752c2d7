// Writing column lines nobody typed (lines_mode.h).
#include "lines_mode.h"

#include <cstdint>

#include "design/cold_fields.h"
#include "template/field_info.h"
#include "template/viewcalls.h"

namespace qxcolh {

host::Status WritingLines(const tmpl::CompositeSlot& lines,
                          const std::function<host::Status()>& write) {
  int16_t mode = 0;
  // The current mode is read first so it can be put back; if the read fails, nothing has changed
  // and its status is returned.
  host::Status s = tmpl::viewExtendedGet(lines, tmpl::kPseudoWord997, &mode, sizeof mode);
  if (host::isError(s)) return s;
  s = tmpl::viewExtendedPut(lines, tmpl::kPseudoWord997, &qxdesign::cold::kCheckModeAll,
                            sizeof qxdesign::cold::kCheckModeAll, false);
  // A failed switch to kCheckModeAll returns before `write` runs.
  if (host::isError(s)) return s;
  s = write();
  // This put runs even when `write` failed, so the instance does not stay in kCheckModeAll; an
  // error from `write` wins over one from this put.
  const host::Status back =
      tmpl::viewExtendedPut(lines, tmpl::kPseudoWord997, &mode, sizeof mode, false);
  return host::isError(s) ? s : back;
}

}  // namespace qxcolh
