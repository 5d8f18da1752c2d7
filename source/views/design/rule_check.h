// What the field checks that hold a value to one of the host's rules share
// (design/mail_checks.h, design/file_checks.h): the field's text as the
// rule reads it and the refusal in the rule's words.
//
// A rule answers what is wrong with a value ("" when nothing is), its
// words starting in lower case ('e-mail address "x" holds a line break').
// The view posts them as "Invalid input. " and the words, first letter
// capital, with a full stop (host::invalidInputWords), so that the
// integrity check and a run name a stored value in those words, and a
// program that applies the rule to a value of its own (runklv) gives them
// too.
#ifndef DESIGN_RULE_CHECK_H
#define DESIGN_RULE_CHECK_H

#include <cstdint>
#include <string>

#include "host/status.h"
#include "template/instance.h"

namespace qxdesign {

// The text field `field` holding `value` as UTF-8, its trailing blanks
// (and anything after a NUL) dropped.
std::string RuleFieldText(tmpl::ViewInstance* v, int32_t field, const void* value);

// Posts host::invalidInputWords of `fault` (severity 3) and answers
// VIEW_CHECK_FAILED; 0 for an empty fault.
host::Status RefuseByRule(tmpl::ViewInstance* v, const std::string& fault);

}  // namespace qxdesign

#endif  // DESIGN_RULE_CHECK_H
