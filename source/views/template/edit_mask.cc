// Edit masks (edit_mask.h).
#include "edit_mask.h"

#include <cstring>

namespace tmpl {
namespace {

struct Mask {
  bool left = false;
  size_t width = 0;
  char cls = 0;
};

// Parses the mask grammar; false when the text is not a mask.
bool ParseMask(const char* text, Mask* m) {
  const char* p = text;
  while (*p == ' ') ++p;
  if (*p++ != '%') return false;
  if (*p == '-') {
    m->left = true;
    ++p;
  }
  if (*p < '0' || *p > '9') return false;
  while (*p >= '0' && *p <= '9') {
    m->width = m->width * 10 + static_cast<size_t>(*p - '0');
    if (m->width > 255) return false;
    ++p;
  }
  if (m->width == 0) return false;
  m->cls = *p++;
  if (m->cls != 'N' && m->cls != 'A' && m->cls != 'D' && m->cls != 'X') return false;
  while (*p == ' ') ++p;
  return *p == '\0';
}

bool IsUpper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool IsLower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

// The character as the class stores it, or 0 when the class refuses it.
unsigned char Accept(char cls, unsigned char c) {
  const unsigned char upper = IsLower(c) ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  switch (cls) {
    case 'N': return IsUpper(upper) || IsDigit(upper) ? upper : 0;
    case 'A': return IsUpper(upper) ? upper : 0;
    case 'D': return IsDigit(c) ? c : 0;
    default:  // 'X'
      return c >= 0x20 && c != 0x7F && c != '"' ? c : 0;
  }
}

bool BlankText(const char* text) {
  for (; *text != '\0'; ++text)
    if (*text != ' ') return false;
  return true;
}

}  // namespace

int EditMask(const char* mask, const unsigned char* value, unsigned char* out, size_t size) {
  std::memcpy(out, value, size);
  if (mask == nullptr || BlankText(mask)) return 0;
  Mask m;
  if (!ParseMask(mask, &m)) return kMaskNoFit | kMaskBadText;

  // The value: leading blanks dropped, ended by a blank or a NUL; nothing
  // but blanks and NULs may follow.
  size_t start = 0;
  while (start < size && value[start] == ' ') ++start;
  size_t end = start;
  while (end < size && value[end] != ' ' && value[end] != '\0') ++end;
  for (size_t i = end; i < size; ++i)
    if (value[i] != ' ' && value[i] != '\0') return kMaskNoFit;
  const size_t length = end - start;
  const size_t width = m.width < size ? m.width : size;
  if (length > width) return kMaskNoFit;

  std::memset(out, ' ', size);
  const size_t at = m.left ? 0 : width - length;
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = Accept(m.cls, value[start + i]);
    if (c == 0) {
      std::memcpy(out, value, size);
      return kMaskNoFit;
    }
    out[at + i] = c;
  }
  return std::memcmp(out, value, size) == 0 ? 0 : kMaskChanged;
}

}  // namespace tmpl
