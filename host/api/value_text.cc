// Stored values and keys as text (host/value_text.h).
#include "host/value_text.h"

#include <cstring>

#include "host/decimal.h"
#include "host/table.h"

namespace host {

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
    while (end > 0 && raw[end - 1] == ' ') --end;
    return "\"" + std::string(reinterpret_cast<const char*>(raw), end) + "\"";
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
