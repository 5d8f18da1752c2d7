// The generator's state (gen_state.h).
#include "gen_state.h"

#include <new>

#include "host/message.h"
#include "template/messages.h"

namespace qxgen {

host::Status GenAfterOpen(tmpl::ViewInstance* v) {
  auto* state = new (std::nothrow) GeneratorState;
  if (state == nullptr) {
    tmpl::ErrorNoMemory(v, tmpl::TextArg::Number(tmpl::OpText(tmpl::CurrentOp(v))));
    return host::VIEW_NO_MEMORY;
  }
  v->viewState = state;
  const host::Status s = host::companyInfoRead(v->wLinkNo, &state->company);
  if (host::isError(s)) {
    host::msgPostText(v->hpib, 3, "The company profile of the session company cannot be read.");
    return s;
  }
  return host::VIEW_OK;
}

host::Status GenRelease(tmpl::ViewInstance* v) {
  delete State(v);
  v->viewState = nullptr;
  return host::VIEW_OK;
}

}  // namespace qxgen
