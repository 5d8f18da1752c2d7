// The shared lookup check VerifyLookup (init_verify.h): does a code name an
// existing, active record of another view? The views' own field checks call
// it with the lookup composite and the texts that name the code.
#include <cstdio>
#include <cstring>
#include <string>

#include "composites.h"
#include "host/message.h"
#include "host/text.h"
#include "init_verify.h"
#include "messages.h"
#include "viewcalls.h"

namespace tmpl {
namespace {

inline constexpr int32_t kLookupCodeMax = 255;

void PostLookup(ViewInstance* v, const char* format, const char* name, const char* code) {
  char text[2 * kLookupCodeMax + 128];
  std::snprintf(text, sizeof text, format, name != nullptr ? name : "", code);
  host::msgPostText(v->hpib, kSeverityError, text);
}

// Leaves an error the caller must hear about in eValidation (a kept error
// stays) and answers "invalid".
int Fail(ViewInstance* v, host::Status s) {
  if (!host::isError(v->call.eValidation)) v->call.eValidation = s;
  return 0;
}

}  // namespace

int VerifyLookup(ViewInstance* v, const LookupSpec& spec) {
  // Step 1: the code, trimmed, in a work area that always ends with a NUL.
  if (spec.codeLength < 0 || spec.codeLength > kLookupCodeMax ||
      (spec.code == nullptr && spec.codeLength > 0))
    return Fail(v, host::VIEW_BAD_SIZE);
  char code[kLookupCodeMax + 1] = {};
  if (spec.codeLength > 0) std::memcpy(code, spec.code, static_cast<size_t>(spec.codeLength));
  host::textTrimTrailing(host::textTrimLeading(code));

  // Steps 2 and 3: blank codes.
  if (spec.required && code[0] == '\0') {
    PostLookup(v, kLookupBlank, spec.displayName, "");
    return 0;
  }
  if (!spec.checkExists || IsBlank(spec.code, spec.codeLength)) return 1;

  // Step 4: the lookup view, and the code into its key field. A refused put
  // was reported by the lookup view.
  const int32_t c = spec.composite;
  if (c < 0 || c >= CompositeCount(*v->desc)) return Fail(v, host::HOST_BAD_ARGUMENT);
  host::Status s = OpenComposite(v, c);
  if (host::isError(s)) return Fail(v, s);
  const CompositeSlot& slot = v->composites[c];
  s = viewExtendedPut(slot, spec.keyField, code, spec.codeLength, true);
  if (host::isError(s)) return 0;

  // Step 5: the record.
  s = viewExtendedRead(slot);
  if (host::isError(s)) {
    PostLookup(v, kLookupMissing, spec.displayName, code);
    return 0;
  }

  // Steps 6 to 8: the status field.
  if (spec.activeTest || spec.inactiveTest) {
    int16_t status = 0;
    s = viewExtendedGet(slot, spec.statusField, &status, sizeof status);
    if (host::isError(s)) return Fail(v, s);
    if ((spec.activeTest && status == 0) || (spec.inactiveTest && status == 1)) {
      PostLookup(v, kLookupInactive, spec.displayName, code);
      return 0;
    }
  }
  return 1;
}

}  // namespace tmpl
