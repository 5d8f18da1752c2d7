// The generator's state (gen_state.h).
#include "gen_state.h"

#include <cstring>
#include <new>

#include "host/message.h"

namespace qxgen {

// Uses nothrow new, so a failed allocation answers nullptr instead of throwing.
void* GenNewState(tmpl::ViewInstance*) { return new (std::nothrow) GeneratorState; }

void GenDeleteState(void* state) { delete static_cast<GeneratorState*>(state); }

// The profile is read into the state in place; if the read fails, the open gets the read's own
// status after a severity-3 message.
host::Status GenAfterOpen(tmpl::ViewInstance* v) {
  const host::Status s = host::companyInfoRead(v->wLinkNo, &State(v)->company);
  if (host::isError(s)) {
    host::msgPostText(v->hpib, 3, "The company profile of the session company cannot be read.");
    return s;
  }
  return host::VIEW_OK;
}

}  // namespace qxgen
