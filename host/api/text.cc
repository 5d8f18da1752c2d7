// Byte and text helpers, and the text service. See host/text.h.
//
// Sections:
//   1. bytes and fixed-field texts
//   2. the resource file: where it is and how a line reads
//   3. the text service (one table of texts per application, loaded once)
//
// Resource file format (one file per application, named by the application
// code in lower case: resources/qx.txt for QX):
//
//   # a comment line (the first non-blank character is '#')
//   4000 = Column set headers
//   32702 = %s: field number %s is out of range.
//
// A line holds a text number, '=', and the text. Blanks around the number,
// the '=' and at both ends of the text are dropped; a '#' after the '=' is
// part of the text. Escapes inside a text: \n line break, \t tab, \s a blank
// that is kept even at an end, \\ a backslash. Blank lines are ignored. A
// number used twice, a line without '=' or a number outside 1..2147483647
// is a fault in the file: the line is skipped and traced.
#include "host/text.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "host/trace.h"

namespace host {

// --- 1. bytes and fixed-field texts -----------------------------------------

void bytesCopy(void* dst, const void* src, size_t n) {
  if (n == 0 || dst == src) return;
  std::memmove(dst, src, n);
}

void bytesFill(void* dst, unsigned char value, size_t n) {
  if (n == 0) return;
  std::memset(dst, value, n);
}

int bytesCompare(const void* a, const void* b, size_t n) {
  if (n == 0) return 0;
  return std::memcmp(a, b, n);
}

size_t textCopyBounded(char* dst, const char* src, size_t size) {
  if (dst == nullptr || size == 0) return 0;
  size_t n = src ? strnlen(src, size - 1) : 0;
  // The source may be the buffer itself or overlap it.
  if (n > 0 && dst != src) std::memmove(dst, src, n);
  dst[n] = '\0';
  return n;
}

size_t textCopyKeepingEnds(char* dst, const std::string& src, size_t size) {
  if (dst == nullptr || size == 0) return 0;
  if (src.size() < size) return textCopyBounded(dst, src.c_str(), size);
  static constexpr char kJoin[] = "...";
  constexpr size_t kJoinLength = sizeof kJoin - 1;
  if (size - 1 < 2 * kJoinLength) return textCopyBounded(dst, src.c_str(), size);
  const auto continuation = [&](size_t i) {
    return (static_cast<unsigned char>(src[i]) & 0xC0) == 0x80;
  };
  const size_t room = size - 1 - kJoinLength;
  size_t head = room / 2;
  while (head > 0 && continuation(head)) --head;
  size_t tail = src.size() - (room - room / 2);
  while (tail < src.size() && continuation(tail)) ++tail;
  std::memcpy(dst, src.data(), head);
  std::memcpy(dst + head, kJoin, kJoinLength);
  std::memcpy(dst + head + kJoinLength, src.data() + tail, src.size() - tail);
  const size_t n = head + kJoinLength + (src.size() - tail);
  dst[n] = '\0';
  return n;
}

char* textTrimLeading(char* text) {
  if (text == nullptr) return text;
  size_t skip = 0;
  while (text[skip] == ' ') ++skip;
  if (skip > 0) std::memmove(text, text + skip, std::strlen(text + skip) + 1);
  return text;
}

char* textTrimTrailing(char* text) {
  if (text == nullptr) return text;
  size_t n = std::strlen(text);
  while (n > 0 && text[n - 1] == ' ') text[--n] = '\0';
  return text;
}

void textToField(char* dst, size_t width, const std::string& src) {
  if (dst == nullptr || width == 0) return;
  size_t n = src.size() < width ? src.size() : width;
  std::memcpy(dst, src.data(), n);
  std::memset(dst + n, ' ', width - n);
}

std::string textFromField(const char* src, size_t width) {
  if (src == nullptr) return std::string();
  size_t n = strnlen(src, width);
  while (n > 0 && src[n - 1] == ' ') --n;
  return std::string(src, n);
}

// --- 2. the resource file ------------------------------------------------------
namespace {

namespace fs = std::filesystem;

// The folder of the running executable, empty when it cannot be told.
fs::path executableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::path();
  return exe.parent_path();
}

}  // namespace

// First match wins: the folder the setting names; `name` (or
// `share/klv/name`) under the install prefix, the parent of the
// executable's folder; the source tree's `name` when the build tells where
// the source tree is; `name` of the working folder.
std::string installedFolder(const char* setting, const char* name) {
  const char* env = std::getenv(setting);
  if (env && *env) return env;
  std::error_code ec;
  fs::path bin = executableFolder();
  if (!bin.empty()) {
    fs::path prefix = bin.parent_path();
    for (const fs::path& p : {prefix / name, prefix / "share/klv" / name}) {
      if (fs::is_directory(p, ec)) return p.string();
    }
  }
#ifdef KLV_SOURCE_DIR
  return (fs::path(KLV_SOURCE_DIR) / name).string();
#else
  return name;
#endif
}

namespace {

fs::path resourceFolder() { return fs::path(installedFolder("KLV_RESOURCES", "resources")); }

std::string trimBlanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Resolves the escapes of one text. An unknown escape keeps both
// characters, so a stray backslash reads as written.
std::string unescape(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\\' || i + 1 == s.size()) {
      out += s[i];
      continue;
    }
    char c = s[++i];
    switch (c) {
      case 'n': out += '\n'; break;
      case 't': out += '\t'; break;
      case 's': out += ' '; break;
      case '\\': out += '\\'; break;
      default:
        out += '\\';
        out += c;
        break;
    }
  }
  return out;
}

using TextTable = std::map<int32_t, std::string>;

// Parses the content of one resource file into `table`. Faulty lines are
// skipped and traced with the file name and line number.
void parseResource(const std::string& content, const std::string& name, TextTable* table) {
  std::istringstream in(content);
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    std::string t = trimBlanks(line);
    if (t.empty() || t[0] == '#') continue;
    size_t eq = t.find('=');
    std::string num = eq == std::string::npos ? std::string() : trimBlanks(t.substr(0, eq));
    errno = 0;
    char* end = nullptr;
    long n = num.empty() ? 0 : std::strtol(num.c_str(), &end, 10);
    if (eq == std::string::npos || num.empty() || *end != '\0' || errno != 0 || n < 1 ||
        n > INT32_MAX) {
      tracePrintf("text service: %s line %d is not 'number = text'; skipped", name.c_str(), lineNo);
      continue;
    }
    std::string text = unescape(trimBlanks(t.substr(eq + 1)));
    if (!table->emplace(static_cast<int32_t>(n), text).second) {
      tracePrintf("text service: %s line %d repeats text %ld; skipped", name.c_str(), lineNo, n);
    }
  }
}

// --- 3. the text service --------------------------------------------------------

struct AppTexts {
  bool loaded = false;
  bool readable = false;
  TextTable texts;
};

std::map<std::string, AppTexts>& appTable() {
  static std::map<std::string, AppTexts> apps;
  return apps;
}

std::string fileNameOf(const std::string& app) {
  std::string f;
  for (char c : app) f += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return f + ".txt";
}

// The texts of `app`, read from its file on first use. A file that cannot
// be read leaves the application without texts (traced once).
AppTexts& textsOf(const std::string& app) {
  AppTexts& a = appTable()[app];
  if (a.loaded) return a;
  a.loaded = true;
  a.texts.clear();
  fs::path file = resourceFolder() / fileNameOf(app);
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    tracePrintf("text service: cannot read %s", file.c_str());
    a.readable = false;
    return a;
  }
  std::ostringstream content;
  content << in.rdbuf();
  parseResource(content.str(), file.string(), &a.texts);
  a.readable = true;
  return a;
}

// Application codes are short upper-case names; anything else has no texts.
bool validApp(const char* app) {
  if (app == nullptr || *app == '\0') return false;
  for (size_t i = 0; app[i]; ++i) {
    if (i >= 8 || !std::isalnum(static_cast<unsigned char>(app[i]))) return false;
  }
  return true;
}

}  // namespace

Status textLoad(SessionId s, const char* app, int32_t number, char* buf, size_t size) {
  if (buf == nullptr && size > 0) return HOST_BAD_ARGUMENT;
  if (size > 0) buf[0] = '\0';
  if (!validApp(app)) return DB_NOT_FOUND;
  const AppTexts& a = textsOf(app);
  auto it = a.texts.find(number);
  if (it == a.texts.end()) return DB_NOT_FOUND;
  if (size > 0) textCopyBounded(buf, it->second.c_str(), size);
  return VIEW_OK;
}

std::string textGet(const char* app, int32_t number) {
  if (!validApp(app)) return std::string();
  const AppTexts& a = textsOf(app);
  auto it = a.texts.find(number);
  return it == a.texts.end() ? std::string() : it->second;
}

Status textReload() {
  appTable().clear();
  return textsOf(kAppQX).readable ? VIEW_OK : HOST_IO_ERROR;
}

}  // namespace host
