// Byte and text helpers, and the text service that serves the QX texts.
//
// Texts of the system are single-byte, fixed-length and blank-padded; a NUL
// ends one early. The text service reads resources/qx.txt (or the file named
// by KLV_RESOURCES/qx.txt) once, on first use.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"

namespace host {

// --- bytes -----------------------------------------------------------------
void bytesCopy(void* dst, const void* src, size_t n);     // overlapping allowed
void bytesFill(void* dst, unsigned char value, size_t n);
int bytesCompare(const void* a, const void* b, size_t n);  // <0, 0, >0

// Copies at most size-1 characters of the NUL-terminated `src` into `dst`
// and always terminates it (nothing is written when size is 0). Returns the
// number of characters copied.
size_t textCopyBounded(char* dst, const char* src, size_t size);

// Removes leading blanks by moving the text left; returns `text`.
char* textTrimLeading(char* text);
// Removes trailing blanks by writing NULs over them; returns `text`.
char* textTrimTrailing(char* text);

// Copies `src` into the fixed field `dst` of `width` bytes, blank-padded and
// cut to width. No terminator is written.
void textToField(char* dst, size_t width, const std::string& src);
// The field's text with trailing blanks and NULs removed.
std::string textFromField(const char* src, size_t width);

// --- text service ------------------------------------------------------------
// Application code of the product's texts.
inline constexpr const char* kAppQX = "QX";

// Loads text `number` of application `app` into `buf` (at most size-1
// characters, always NUL-terminated when size > 0). Returns 0, or
// DB_NOT_FOUND (buf set to "") when the text does not exist. The session is
// kept for a per-user language; every session reads the same file today.
Status textLoad(SessionId s, const char* app, int32_t number, char* buf, size_t size);

// The same as a std::string; empty when missing.
std::string textGet(const char* app, int32_t number);

// Reloads the resource file (tests point KLV_RESOURCES elsewhere first).
// Returns 0 or HOST_IO_ERROR when the file cannot be read.
Status textReload();

}  // namespace host

#endif  // HOST_TEXT_H
