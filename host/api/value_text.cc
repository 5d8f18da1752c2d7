// Values as a message shows them, stored values and keys as text
// (host/value_text.h).
//
// Map: text encoding; a value a message echoes; a stored value and a key.
#include "host/value_text.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <vector>

#include "host/decimal.h"
#include "host/table.h"

namespace host {

// --- text encoding ---------------------------------------------------------------

std::string latin1ToUtf8(const std::string& latin1) {
  std::string out;
  out.reserve(latin1.size());
  for (const char ch : latin1) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x80) {
      out += ch;
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

namespace {

// Decodes the UTF-8 sequence at text[*i], advancing *i past it; false for
// a malformed, overlong or surrogate sequence (*i then past its first byte).
bool NextCodePoint(const std::string& text, size_t* i, uint32_t* cp) {
  const unsigned char c = static_cast<unsigned char>(text[(*i)++]);
  int more = 0;
  uint32_t v = 0, least = 0;
  if (c < 0x80) {
    *cp = c;
    return true;
  } else if ((c & 0xE0) == 0xC0) {
    more = 1, v = c & 0x1F, least = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    more = 2, v = c & 0x0F, least = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    more = 3, v = c & 0x07, least = 0x10000;
  } else {
    return false;
  }
  for (int k = 0; k < more; ++k) {
    if (*i >= text.size()) return false;
    const unsigned char d = static_cast<unsigned char>(text[*i]);
    if ((d & 0xC0) != 0x80) return false;
    v = (v << 6) | (d & 0x3F);
    ++*i;
  }
  if (v < least || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  *cp = v;
  return true;
}

}  // namespace

Status utf8ToLatin1(const std::string& utf8, std::string* latin1, std::string* refused) {
  std::string out;
  out.reserve(utf8.size());
  for (size_t i = 0; i < utf8.size();) {
    const size_t from = i;
    uint32_t cp = 0;
    if (!NextCodePoint(utf8, &i, &cp)) {
      if (refused != nullptr) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(utf8[from]));
        *refused = std::string("byte ") + hex + " (no UTF-8 text)";
      }
      return HOST_BAD_ARGUMENT;
    }
    if (cp > 0xFF) {
      if (refused != nullptr) {
        char code[16];
        std::snprintf(code, sizeof code, " (U+%04X)", static_cast<unsigned>(cp));
        *refused = "'" + utf8.substr(from, i - from) + "'" + code;
      }
      return HOST_BAD_ARGUMENT;
    }
    out += static_cast<char>(cp);
  }
  if (latin1 != nullptr) *latin1 = std::move(out);
  return 0;
}

bool utf8Valid(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    uint32_t cp = 0;
    if (!NextCodePoint(text, &i, &cp)) return false;
  }
  return true;
}

bool hasControlCharacter(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c < 0x20 || c == 0x7F) return true;
    // U+0080..U+009F are C2 80..C2 9F; a C2 byte is never a continuation.
    if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
        static_cast<unsigned char>(text[i + 1]) <= 0x9F)
      return true;
  }
  return false;
}

namespace {

// One character of a text as a message shows it: where it starts (byte
// offset) and its shown form.
struct ShownChar {
  size_t at;
  std::string shown;
  bool escaped;  // a control character or a byte that is no UTF-8
};

// The characters of `text` (UTF-8 sequences, or single bytes that are none)
// in their shown forms: controls (C0, DEL, C1) and bytes that are no UTF-8
// as \xHH (a C1 control as its two bytes), a backslash doubled.
std::vector<ShownChar> ShownChars(const std::string& text) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::vector<ShownChar> out;
  for (size_t i = 0; i < text.size();) {
    const size_t from = i;
    uint32_t cp = 0;
    ShownChar c{from, "", true};
    const bool valid = NextCodePoint(text, &i, &cp);
    if (!valid) i = from + 1;
    if (!valid || cp < 0x20 || (cp >= 0x7F && cp <= 0x9F)) {
      for (size_t k = from; k < i; ++k) {
        const unsigned char b = static_cast<unsigned char>(text[k]);
        c.shown += {'\\', 'x', kDigits[b >> 4], kDigits[b & 0xF]};
      }
    } else {
      c.escaped = false;
      c.shown = cp == '\\' ? "\\\\" : text.substr(from, i - from);
    }
    out.push_back(std::move(c));
  }
  return out;
}

// The `most` characters of `chars` around the one that holds byte `at`,
// "..." marking each end that is cut.
std::string Window(const std::vector<ShownChar>& chars, size_t at, size_t most) {
  size_t first = 0;
  if (chars.size() > most) {
    size_t k = 0;
    while (k + 1 < chars.size() && chars[k + 1].at <= at) ++k;
    first = k > most / 2 ? k - most / 2 : 0;
    first = std::min(first, chars.size() - most);
  }
  const size_t end = chars.size() - first > most ? first + most : chars.size();
  std::string out = first > 0 ? "..." : "";
  for (size_t k = first; k < end; ++k) out += chars[k].shown;
  return end < chars.size() ? out + "..." : out;
}

}  // namespace

// --- a value a message echoes ------------------------------------------------------

std::string shownAround(const std::string& text, size_t at, size_t most) {
  return Window(ShownChars(text), at, most);
}

std::string shownValue(const std::string& text, size_t most) {
  // A value cut short still shows its first escaped character: a message
  // about a control character must show it however far in it lies.
  const std::vector<ShownChar> chars = ShownChars(text);
  size_t at = 0;
  for (const ShownChar& c : chars)
    if (c.escaped) {
      at = c.at;
      break;
    }
  return Window(chars, at, most);
}

std::string shownAt(const std::string& text, size_t at, size_t most) {
  return at == 0 ? shownValue(text, most) : shownAround(text, at, most);
}

std::string invalidInputWords(std::string fault) {
  if (!fault.empty())
    fault[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(fault[0])));
  return "Invalid input. " + fault + ".";
}

// --- a stored value and a key ------------------------------------------------------

namespace {

// The characters of `utf8` without its trailing blanks.
std::vector<ShownChar> StoredChars(const std::string& utf8) {
  size_t end = utf8.size();
  while (end > 0 && utf8[end - 1] == ' ') --end;
  return ShownChars(utf8.substr(0, end));
}

// A stored text as a line shows it: whole up to kStoredShownWhole
// characters; a longer one as the kStoredShownAround characters around its
// first escaped character, or else its first kStoredShownHead and last
// kStoredShownTail characters with "..." between them.
std::string StoredShown(const std::vector<ShownChar>& chars) {
  if (chars.size() <= kStoredShownWhole) return Window(chars, 0, chars.size());
  for (const ShownChar& c : chars)
    if (c.escaped) return Window(chars, c.at, kStoredShownAround);
  std::string out;
  for (size_t k = 0; k < kStoredShownHead; ++k) out += chars[k].shown;
  out += "...";
  for (size_t k = chars.size() - kStoredShownTail; k < chars.size(); ++k) out += chars[k].shown;
  return out;
}

}  // namespace

std::string keyText(const std::string& utf8) { return StoredShown(StoredChars(utf8)); }

std::string quotedText(const std::string& utf8) {
  const std::vector<ShownChar> chars = StoredChars(utf8);
  std::string out = "\"" + StoredShown(chars) + "\"";
  if (chars.size() > kStoredShownWhole) out += " (" + std::to_string(chars.size()) + " characters)";
  return out;
}

std::string fieldValueText(const unsigned char* raw, size_t size, uint16_t type, int decimals) {
  if ((type == kTypeInt16 || type == kTypeBool) && size == 2) {
    int16_t x = 0;
    std::memcpy(&x, raw, 2);
    return std::to_string(x);
  }
  if (type == kTypeInt32 && size == 4) {
    int32_t x = 0;
    std::memcpy(&x, raw, 4);
    return std::to_string(x);
  }
  if (type == kTypeText) {
    size_t end = 0;
    while (end < size && raw[end] != 0) ++end;
    return quotedText(latin1ToUtf8(std::string(reinterpret_cast<const char*>(raw), end)));
  }
  // A decimal with its decimals ("99999999.000") when they are known.
  if (type == kTypeDecimal && decimals >= 0 && decValid(raw, static_cast<int>(size)))
    return decToText(raw, static_cast<int>(size), decimals);
  int64_t scaled = 0;
  if ((type == kTypeDecimal || type == kTypeDate) &&
      decToScaled64(raw, static_cast<int>(size), &scaled) == 0)
    return std::to_string(scaled);
  static const char kHex[] = "0123456789ABCDEF";
  std::string hex = "0x";
  for (size_t i = 0; i < size; ++i) {
    hex += kHex[raw[i] >> 4];
    hex += kHex[raw[i] & 15];
  }
  return hex;
}

std::string keyPartText(const unsigned char* raw, size_t size, uint16_t type) {
  std::string text = fieldValueText(raw, size, type);
  if (type == kTypeText) text = text.substr(1, text.size() - 2);
  return text;
}

}  // namespace host
