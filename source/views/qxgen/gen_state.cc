// The generator's state (gen_state.h).
#include "gen_state.h"

#include <cstring>
#include <new>

#include "host/message.h"

namespace qxgen {

const std::vector<unsigned char>* DefinitionRecord::Raw(int32_t n) const {
  if (n < 1 || static_cast<size_t>(n) > fields.size()) return nullptr;
  return &fields[static_cast<size_t>(n) - 1];
}

std::string DefinitionRecord::Text(int32_t n) const {
  const std::vector<unsigned char>* f = Raw(n);
  if (f == nullptr) return {};
  std::string s(f->begin(), f->end());
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

int32_t DefinitionRecord::Int(int32_t n) const {
  const std::vector<unsigned char>* f = Raw(n);
  if (f == nullptr) return 0;
  if (f->size() == 2) {
    int16_t x;
    std::memcpy(&x, f->data(), 2);
    return x;
  }
  if (f->size() == 4) {
    int32_t x;
    std::memcpy(&x, f->data(), 4);
    return x;
  }
  return 0;
}

void* GenNewState(tmpl::ViewInstance*) { return new (std::nothrow) GeneratorState; }

void GenDeleteState(void* state) { delete static_cast<GeneratorState*>(state); }

host::Status GenAfterOpen(tmpl::ViewInstance* v) {
  const host::Status s = host::companyInfoRead(v->wLinkNo, &State(v)->company);
  if (host::isError(s)) {
    host::msgPostText(v->hpib, 3, "The company profile of the session company cannot be read.");
    return s;
  }
  return host::VIEW_OK;
}

}  // namespace qxgen
