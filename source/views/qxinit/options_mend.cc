// The options record as activation writes it (activation.h EnsureOptions).
#include "activation.h"
#include "host/roto.h"

namespace qxinit {
namespace {

constexpr int kEntryOptions = 0;  // QX0001 in the subview table
// The options view's instance word (pseudo-field 999999997) an activation
// writes with.
constexpr int32_t kPseudoInstanceWord = 999999997;
constexpr int16_t kOptionsInstanceWord = 5;

}  // namespace

host::Status EnsureOptions(ActivationRun& run) {
  host::RvHandle rvh = 0;
  host::ViewHandle view = 0;
  host::Status s = run.views->Open(kEntryOptions, &rvh, &view);
  if (host::isError(s)) return s;
  s = host::viewInit(rvh, view);
  if (!host::isError(s)) {
    const int16_t word = kOptionsInstanceWord;
    s = host::mergeStatus(s,
                          host::viewPut(rvh, view, kPseudoInstanceWord, &word, sizeof word, false));
  }
  int32_t exists = 0;
  if (!host::isError(s)) s = host::mergeStatus(s, host::viewExists(rvh, view, &exists));
  if (!host::isError(s) && exists == 0) s = host::mergeStatus(s, host::viewInsert(rvh, view));
  run.views->Close(kEntryOptions);
  return s;
}

}  // namespace qxinit
