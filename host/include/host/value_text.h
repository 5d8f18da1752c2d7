// Values as a message shows them, and a stored field's value and a
// record's key as one line of text shows them, the same wherever a stored
// record is named: the check of stored design records against their
// views' rules, and the tables' refusal of a stored value that does not fit
// its field.
//
// Map: text encoding (record images hold Latin-1 texts, programs and
// messages speak UTF-8); a value a message echoes; a stored value and a key.
//
// A stored value:
//   numbers      in decimal (a packed decimal with its decimals when
//                they are given, else like a date as its scaled integer,
//                the way it is stored)
//   texts        trailing blanks trimmed, quoted ("CYPYV", a blank text ""),
//                shown as a message echoes a value, whole up to 400
//                characters (quotedText): a control character as \xHH
//                ("A\x0AB"), a backslash doubled
//   other bytes  in hex (0x0A1B)
//
// A key is its fields' values blank-separated, texts without their quotes
// ("CYPYV A", "1000 2025 A USD F").
#ifndef HOST_VALUE_TEXT_H
#define HOST_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/status.h"

namespace host {

// --- text encoding ---------------------------------------------------------------

// Latin-1 bytes as UTF-8 text.
std::string latin1ToUtf8(const std::string& latin1);

// UTF-8 text as Latin-1 bytes. 0 and *latin1 set; HOST_BAD_ARGUMENT for a
// character above U+00FF or bytes that are no UTF-8, with *refused (may be
// nullptr) naming the first such character ("'€' (U+20AC)") or byte.
Status utf8ToLatin1(const std::string& utf8, std::string* latin1, std::string* refused);

// True when `text` is well-formed UTF-8.
bool utf8Valid(const std::string& text);

// True when `text` holds a control character: C0 (below U+0020), DEL, or
// a C1 control (U+0080..U+009F in UTF-8).
bool hasControlCharacter(const std::string& text);

// --- a value a message echoes ------------------------------------------------------

// A value as an error message echoes it: at most `most` characters, a cut
// one marked by "..." at each end that is cut. Control characters (C0,
// DEL, C1) and bytes that are no UTF-8 are shown as \xHH (a C1 control as
// its two bytes), a backslash doubled, so that a message never carries a
// raw control to the terminal. A value longer than `most` is shown from
// its start, or, when it holds such a character, as the `most` characters
// around the first one: the character a refusal is about is never cut off.
std::string shownValue(const std::string& text, size_t most = 40);

// A value as a refusal shows it around the character at byte offset `at`
// (the fault the refusal names: a separator, a ".."): the value whole when
// it has at most `most` characters, else the `most` characters around
// that one, "..." marking each end that is cut; escaped as shownValue
// does. An `at` past the end shows the value's end.
std::string shownAround(const std::string& text, size_t at, size_t most = 40);

// A value as a rule's refusal shows it: around byte `at` (shownAround), or,
// where the refusal names no place in it (`at` 0), as shownValue shows it.
std::string shownAt(const std::string& text, size_t at, size_t most = 40);

// A rule's refusal as a view posts it (host/mail_rules.h, host/file_rules.h):
// "Invalid input. " and the rule's `fault`, first letter capital, with a
// full stop ('Invalid input. E-mail address "x" holds a line break.').
std::string invalidInputWords(std::string fault);

// --- a stored value and a key ------------------------------------------------------

// How much of a stored text a line shows: a text of at most
// kStoredShownWhole characters whole; a longer one (a formula thousands of
// characters long, stored behind its view's back) cut, so that the line
// still says what is wrong with it within a message's 2,047 characters.
inline constexpr size_t kStoredShownWhole = 400;
inline constexpr size_t kStoredShownAround = 300;
inline constexpr size_t kStoredShownHead = 200;
inline constexpr size_t kStoredShownTail = 100;

// The UTF-8 text `utf8` as a line naming a stored record shows a text
// value: its trailing blanks dropped, quoted, escaped as shownValue does
// ('"A\x0AB"'); whole when it has at most kStoredShownWhole characters,
// else the kStoredShownAround characters around its first escaped
// character ("..." marking each end that is cut) or, without one, its
// first kStoredShownHead and last kStoredShownTail characters with "..."
// between them, and its length after the quotes ('"((((...))))" (10006
// characters)').
std::string quotedText(const std::string& utf8);

// The same text as one part of a key: without its quotes (and its length).
std::string keyText(const std::string& utf8);

// The value of a field of type `type` (kType*) whose `size` bytes lie at
// `raw` (a record image: a text is Latin-1, up to a NUL), as above;
// `decimals` are a packed decimal's (-1: not known). Never fails: bytes its
// type cannot read show in hex.
std::string fieldValueText(const unsigned char* raw, size_t size, uint16_t type, int decimals = -1);

// The same value as one part of a key: a text without its quotes.
std::string keyPartText(const unsigned char* raw, size_t size, uint16_t type);

}  // namespace host

#endif  // HOST_VALUE_TEXT_H
