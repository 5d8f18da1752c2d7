// Byte and text helpers, and the text service that serves the QX texts.
//
// Texts of the system are single-byte, fixed-length and blank-padded; a NUL
// ends one early. The text service reads the texts of an application from
// its own file, named by the application code in lower case (qx.txt for
// QX), once, on first use. The file is looked for in the folder named by
// KLV_RESOURCES, else in `resources` or `share/klv/resources` under the
// install prefix (the parent of the executable's folder), else in the
// source tree's `resources` when the build names it (KLV_SOURCE_DIR), else
// in `resources` of the working folder. The file format is described at the
// top of host/api/text.cc and in resources/qx.txt.
#ifndef HOST_TEXT_H
#define HOST_TEXT_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "host/session.h"
#include "host/status.h"

namespace host {

// --- bytes -----------------------------------------------------------------
void bytesCopy(void* dst, const void* src, size_t n);  // overlapping allowed
void bytesFill(void* dst, unsigned char value, size_t n);
int bytesCompare(const void* a, const void* b, size_t n);  // <0, 0, >0

// Copies at most size-1 characters of the NUL-terminated `src` into `dst`
// and always terminates it (nothing is written when size is 0). Returns the
// number of characters copied.
size_t textCopyBounded(char* dst, const char* src, size_t size);

// Copies `src` into `dst` of `size` bytes, always terminated. A text that
// does not fit keeps its beginning and its end, joined by "...", each cut at
// a character boundary (UTF-8): a message's closing words, often its cause,
// outlive a long path in its middle. Returns the number of bytes written
// before the terminator.
size_t textCopyKeepingEnds(char* dst, const std::string& src, size_t size);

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
// An application code that is not 1-8 letters or digits has no texts.
// HOST_BAD_ARGUMENT when buf is nullptr with a size above 0.
Status textLoad(SessionId s, const char* app, int32_t number, char* buf, size_t size);

// The same as a std::string; empty when missing.
std::string textGet(const char* app, int32_t number);

// The folder of files installed with the programs, such as the resource
// files ("KLV_RESOURCES", "resources") and the report layouts
// ("KLV_LAYOUTS", "layouts"): the folder the setting names when it is set;
// else `name` or `share/klv/name` under the install prefix (the parent of
// the executable's folder) when it exists; else the source tree's `name`
// when the build names the source tree (KLV_SOURCE_DIR); else `name` of the
// working folder. The folder need not exist.
std::string installedFolder(const char* setting, const char* name);

// Reloads the resource file (tests point KLV_RESOURCES elsewhere first).
// Returns 0 or HOST_IO_ERROR when the file cannot be read.
Status textReload();

}  // namespace host

#endif  // HOST_TEXT_H
