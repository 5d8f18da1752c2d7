// A stored field's value and a record's key as one line of text shows
// them, the same wherever a stored record is named: the check of stored
// design records against their views' rules, and the tables' refusal of a
// stored value that does not fit its field.
//
//   numbers      in decimal (a packed decimal with its decimals when
//                they are given, else like a date as its scaled integer,
//                the way it is stored)
//   texts        trailing blanks trimmed, quoted ("CYPYV", a blank text "")
//   other bytes  in hex (0x0A1B)
//
// A key is its fields' values blank-separated, texts without their quotes
// ("CYPYV A", "1000 2025 A USD F").
#ifndef HOST_VALUE_TEXT_H
#define HOST_VALUE_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace host {

// The value of a field of type `type` (kType*) whose `size` bytes lie at
// `raw`, as above; `decimals` are a packed decimal's (-1: not known).
// Never fails: bytes its type cannot read show in hex.
std::string fieldValueText(const unsigned char* raw, size_t size, uint16_t type, int decimals = -1);

// The same value as one part of a key: a text without its quotes.
std::string keyPartText(const unsigned char* raw, size_t size, uint16_t type);

}  // namespace host

#endif  // HOST_VALUE_TEXT_H
