// Header and line texts marked up as HTML or rich text, read into runs of
// one font each (interpretText, document.h). Only the markup listed at
// each reader is honoured; any other tag, entity or control word is text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "document.h"

namespace host::report {
namespace {

// --- marked-up texts ---------------------------------------------------------------

// `text` in `font` after *runs: joined to the last run when it has the
// same font.
void Append(std::vector<TextRun>* runs, const std::string& text, const FontSpec& font) {
  // An empty text adds nothing, so no run is ever empty and the other readers can look at
  // runs->back().text.back() safely. Joining keeps the run count low: two appends in one font give
  // one run holding both texts.
  if (text.empty()) return;
  if (!runs->empty() && runs->back().font == font) runs->back().text += text;
  else runs->push_back(TextRun{text, font});
}

// Code point `cp` in UTF-8; "" for no character (0, a surrogate, beyond
// U+10FFFF).
std::string Utf8(uint32_t cp) {
  std::string s;
  // Each case returns "", which Entity and Utf16Unit read as "no character": a numeric entity of 0
  // or a lone surrogate then stays out of the text.
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return s;
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    // Two bytes cover U+0080 to U+07FF. For example, 0xE9 gives 0xC0|3 = 0xC3, then 0x80|0x29 =
    // 0xA9.
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | (cp >> 18));
    s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return s;
}

// The character of byte `b` in the code page 1252 of an RTF text (\'hh):
// Latin-1 but for 0x80 to 0x9F, which hold the euro sign, quotes, dashes
// and a few letters (the five the code page leaves free stay as they are).
uint32_t Cp1252(unsigned b) {
  static constexpr uint16_t kHigh[32] = {
      0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
      0x2039, 0x0152, 0x8D,   0x017D, 0x8F,   0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
      0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
  // Only the 32 bytes 0x80 to 0x9F go through the table, at index b - 0x80. Every other byte is
  // its own code point, as in Latin-1.
  return b >= 0x80 && b <= 0x9F ? kHigh[b - 0x80] : b;
}

// The character of the UTF-16 unit `param` of an RTF text's \uN (signed
// 16-bit). A character beyond U+FFFF is two units, its surrogates: the
// first is kept in *high and answers "", the second answers the character
// (a surrogate alone is no character).
std::string Utf16Unit(long param, uint32_t* high) {
  const uint32_t unit = static_cast<uint32_t>(param < 0 ? param + 65536 : param) & 0xFFFF;
  const uint32_t first = *high;
  *high = unit >= 0xD800 && unit <= 0xDBFF ? unit : 0;
  // The pair is joined only when the unit right before was a high surrogate. Pairing 0xD83D with
  // 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A high surrogate alone, or a low one
  // with nothing before it, falls to Utf8, which answers "".
  if (unit >= 0xDC00 && unit <= 0xDFFF && first != 0)
    return Utf8(0x10000 + ((first - 0xD800) << 10) + (unit - 0xDC00));
  return Utf8(unit);
}

std::string LowerAscii(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

std::string Trimmed(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  // A string of only blanks trims to "". Otherwise both the leading and the trailing spaces, tabs
  // and line ends are dropped.
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A colour as HTML writes it: #rgb, #rrggbb, rgb(r, g, b) or a basic name.
bool HtmlColour(const std::string& value, Rgb* out) {
  const std::string v = LowerAscii(Trimmed(value));
  const auto hex = [](char c) {
    return IsDigit(c) ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
  };
  // Only #rgb and #rrggbb are read as hex. A short digit is repeated, so "#a0f" becomes 170, 0,
  // 255 through d * 17.
  if (!v.empty() && v[0] == '#' && (v.size() == 4 || v.size() == 7)) {
    int d[6] = {0};
    const size_t n = v.size() - 1;
    for (size_t i = 0; i < n; ++i)
      if ((d[i] = hex(v[i + 1])) < 0) return false;
    if (n == 3) *out = Rgb{d[0] * 17, d[1] * 17, d[2] * 17};
    else *out = Rgb{d[0] * 16 + d[1], d[2] * 16 + d[3], d[4] * 16 + d[5]};
    return true;
  }
  int r = 0, g = 0, b = 0;
  char end = 0;
  // The spaces in the format accept any blanks before the commas and the closing parenthesis.
  // Anything after the ')' is not looked at. A component outside 0 to 255 fails the whole colour.
  if (std::sscanf(v.c_str(), "rgb(%d ,%d ,%d %c", &r, &g, &b, &end) == 4 && end == ')' && r >= 0 &&
      r <= 255 && g >= 0 && g <= 255 && b >= 0 && b <= 255) {
    *out = Rgb{r, g, b};
    return true;
  }
  static const std::pair<const char*, Rgb> kNames[] = {
      {"black", {0, 0, 0}},       {"white", {255, 255, 255}},  {"red", {255, 0, 0}},
      {"lime", {0, 255, 0}},      {"green", {0, 128, 0}},      {"blue", {0, 0, 255}},
      {"yellow", {255, 255, 0}},  {"aqua", {0, 255, 255}},     {"cyan", {0, 255, 255}},
      {"fuchsia", {255, 0, 255}}, {"magenta", {255, 0, 255}},  {"maroon", {128, 0, 0}},
      {"navy", {0, 0, 128}},      {"olive", {128, 128, 0}},    {"purple", {128, 0, 128}},
      {"teal", {0, 128, 128}},    {"silver", {192, 192, 192}}, {"gray", {128, 128, 128}},
      {"grey", {128, 128, 128}},  {"orange", {255, 165, 0}}};
  // On a failed match *out is left as it was. SpanStyle and Html ignore the answer, so an unknown
  // colour keeps the colour the font already had.
  for (const auto& [name, rgb] : kNames) {
    if (v == name) {
      *out = rgb;
      return true;
    }
  }
  return false;
}

// A tag between < and >: its name (lower case), whether it closes, and
// its attributes. False for what is no tag.
struct Tag {
  std::string name;
  bool closing = false;
  std::map<std::string, std::string> attributes;
};

bool ParseTag(const std::string& body, Tag* t) {
  size_t i = 0;
  // A leading '/' marks a closing tag, such as "/b".
  if (i < body.size() && body[i] == '/') {
    t->closing = true;
    ++i;
  }
  const size_t start = i;
  while (i < body.size() && (IsAlpha(body[i]) || (i > start && IsDigit(body[i])))) ++i;
  // A tag name starts with a letter and may continue with letters or digits, as in "h1". A body
  // starting with anything else, such as "!--" or " b", is no tag, and the '<' then prints as
  // text.
  if (i == start) return false;
  t->name = LowerAscii(body.substr(start, i - start));
  for (;;) {
    while (i < body.size() && (body[i] == ' ' || body[i] == '\t' || body[i] == '\n')) ++i;
    if (i >= body.size()) return true;
    // A '/' as the last character closes an empty tag, such as "br/". "/br/" is refused.
    if (body[i] == '/' && i + 1 == body.size()) return !t->closing;
    const size_t n = i;
    while (i < body.size() && (IsAlpha(body[i]) || IsDigit(body[i]) || body[i] == '-')) ++i;
    // A closing tag with attributes, or an attribute that starts with a character outside letters,
    // digits and '-', makes the whole body no tag.
    if (i == n || t->closing) return false;
    const std::string name = LowerAscii(body.substr(n, i - n));
    std::string value;
    if (i < body.size() && body[i] == '=') {
      ++i;
      // A quoted value runs to the next quote of the same kind, so it may hold blanks and the
      // other quote. A quote with no partner refuses the tag.
      if (i < body.size() && (body[i] == '"' || body[i] == '\'')) {
        const size_t close = body.find(body[i], i + 1);
        if (close == std::string::npos) return false;
        value = body.substr(i + 1, close - i - 1);
        i = close + 1;
      } else {
        // An unquoted value stops at a space or a tab, but not at a line break.
        const size_t v = i;
        while (i < body.size() && body[i] != ' ' && body[i] != '\t') ++i;
        value = body.substr(v, i - v);
      }
    }
    // An attribute given twice keeps its last value. An attribute without '=' is stored with an
    // empty value.
    t->attributes[name] = value;
  }
}

// The character of entity `name` (between & and ;); false for none.
bool Entity(const std::string& name, std::string* out) {
  static const std::pair<const char*, const char*> kNamed[] = {
      {"amp", "&"}, {"lt", "<"}, {"gt", ">"}, {"quot", "\""}, {"apos", "'"}, {"nbsp", "\xC2\xA0"}};
  for (const auto& [n, c] : kNamed) {
    if (name == n) {
      *out = c;
      return true;
    }
  }
  // Numeric entities are "#" plus decimal digits or "#x" plus hex digits. For example, "#233" and
  // "#xE9" both give U+00E9.
  if (name.size() < 2 || name[0] != '#') return false;
  const bool hexadecimal = name[1] == 'x' || name[1] == 'X';
  const std::string digits = name.substr(hexadecimal ? 2 : 1);
  // At most seven digits are read, so strtoul never overflows an unsigned long. Utf8 then refuses
  // anything past U+10FFFF.
  if (digits.empty() || digits.size() > 7) return false;
  for (const char ch : digits)
    if (!(hexadecimal ? std::isxdigit(static_cast<unsigned char>(ch)) != 0 : IsDigit(ch)))
      return false;
  *out = Utf8(static_cast<uint32_t>(std::strtoul(digits.c_str(), nullptr, hexadecimal ? 16 : 10)));
  // An entity of code point 0, a surrogate or one beyond U+10FFFF is refused. Html then keeps
  // "&...;" as literal text.
  return !out->empty();
}

// The font of a <span>'s style: colour, weight, style and decoration.
void SpanStyle(const std::string& style, FontSpec* f) {
  size_t at = 0;
  // Declarations are separated by ';' and read in order, so a later one overrides an earlier one:
  // "font-weight: bold; font-weight: normal" leaves the weight normal.
  while (at < style.size()) {
    size_t semi = style.find(';', at);
    if (semi == std::string::npos) semi = style.size();
    const std::string item = style.substr(at, semi - at);
    at = semi + 1;
    const size_t colon = item.find(':');
    // An item without a colon, such as an empty one after a trailing ';', is passed over.
    if (colon == std::string::npos) continue;
    const std::string key = LowerAscii(Trimmed(item.substr(0, colon)));
    const std::string value = LowerAscii(Trimmed(item.substr(colon + 1)));
    if (key == "color") {
      HtmlColour(value, &f->color);
    } else if (key == "font-weight") {
      if (value == "bold" || value == "bolder" || value == "700" || value == "800" ||
          value == "900")
        f->bold = true;
      if (value == "normal" || value == "lighter" || value == "400") f->bold = false;
    } else if (key == "font-style") {
      if (value == "italic" || value == "oblique") f->italic = true;
      if (value == "normal") f->italic = false;
    } else if (key == "text-decoration" || key == "text-decoration-line") {
      if (value.find("underline") != std::string::npos) f->underline = true;
      if (value.find("line-through") != std::string::npos) f->strike = true;
      // Any other value, such as "overline", leaves underline and strike as they were.
      if (value == "none") f->underline = f->strike = false;
    }
  }
}

// A text the markup broke ends without its last line break.
void TrimBreaks(std::vector<TextRun>* runs) {
  // The last run loses its trailing '\n' characters, and a run made empty by this is dropped. So
  // "<p>x</p><br>" ends at "x", even when the breaks are in a separate run.
  while (!runs->empty()) {
    std::string& t = runs->back().text;
    while (!t.empty() && t.back() == '\n') t.pop_back();
    if (!t.empty()) return;
    runs->pop_back();
  }
}

std::vector<TextRun> Html(const std::string& s, const FontSpec& base) {
  std::vector<TextRun> runs;
  // Each open tag records the font it replaced, so closing it restores that font exactly, whatever
  // the tag had set.
  std::vector<std::pair<std::string, FontSpec>> open;  // an open tag and the font before it
  FontSpec font = base;
  std::string pending;  // text in `font`
  const auto flush = [&] {
    Append(&runs, pending, font);
    pending.clear();
  };
  // At the very start there is no run and no pending text, so this counts as a line start: a
  // leading <p> adds no empty first line.
  const auto atLineStart = [&] {
    if (!pending.empty()) return pending.back() == '\n';
    return runs.empty() || runs.back().text.back() == '\n';
  };
  static const std::set<std::string> kFonts = {"b", "strong", "i",   "em",   "u",   "ins",
                                               "s", "strike", "del", "font", "span"};
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    if (c == '<') {
      const size_t gt = s.find('>', i);
      Tag t;
      // A tag outside kFonts, br, p and div falls through. Its '<' is added as text, and the rest
      // of the tag then prints character by character.
      if (gt != std::string::npos && ParseTag(s.substr(i + 1, gt - i - 1), &t) &&
          (kFonts.count(t.name) != 0 || t.name == "br" || t.name == "p" || t.name == "div")) {
        i = gt + 1;
        if (t.name == "br") {
          pending += '\n';
        } else if (t.name == "p" || t.name == "div") {
          // An opening <p> or <div> breaks only when the text is not already at a line start. A
          // closing one always breaks.
          if (t.closing || !atLineStart()) pending += '\n';
        } else if (t.closing) {
          // The search runs from the innermost open tag outward. For "<b>x<i>y</b>z" the </b>
          // restores the font before <b>, drops the still-open <i>, and "z" prints plain. A
          // closing tag that matches nothing is consumed with no effect.
          for (size_t k = open.size(); k-- > 0;) {
            if (open[k].first != t.name) continue;
            flush();
            font = open[k].second;
            open.resize(k);
            break;
          }
        } else {
          flush();
          // Pending text is flushed in the old font before the font changes, so each run keeps one
          // font.
          open.emplace_back(t.name, font);
          const std::string& n = t.name;
          if (n == "b" || n == "strong") font.bold = true;
          if (n == "i" || n == "em") font.italic = true;
          if (n == "u" || n == "ins") font.underline = true;
          if (n == "s" || n == "strike" || n == "del") font.strike = true;
          if (n == "font" && t.attributes.count("color") != 0)
            HtmlColour(t.attributes["color"], &font.color);
          if (n == "span" && t.attributes.count("style") != 0)
            SpanStyle(t.attributes["style"], &font);
        }
        continue;
      }
    } else if (c == '&') {
      // The entity name may be at most nine characters long. A '&' with no ';' close enough, or
      // with an unknown name, prints as itself.
      const size_t semi = s.find(';', i);
      std::string ch;
      if (semi != std::string::npos && semi - i <= 10 &&
          Entity(s.substr(i + 1, semi - i - 1), &ch)) {
        pending += ch;
        i = semi + 1;
        continue;
      }
    }
    // Raw line ends and tabs are blanks here; only <br>, <p> and <div> break a line.
    pending += c == '\n' || c == '\r' || c == '\t' ? ' ' : c;
    ++i;
  }
  flush();
  // Runs may still be joined after this, since Append merges equal fonts. Only the trailing breaks
  // are removed.
  TrimBreaks(&runs);
  return runs;
}

std::vector<TextRun> RichText(const std::string& s, const FontSpec& base) {
  struct State {
    FontSpec font;
    bool skip = false;     // a group whose text does not print
    bool colours = false;  // the colour table
    int uc = 1;            // characters that stand for a \uN
  };
  std::vector<TextRun> runs;
  std::vector<State> stack;
  State st{base};
  std::vector<Rgb> table;  // the colour table; entry 0 the cell's colour
  Rgb entry = base.color;
  bool entryOpen = false;
  std::string pending;
  FontSpec pendingFont = base;
  int skipChars = 0;           // the characters after a \uN that stand for it
  uint32_t highSurrogate = 0;  // the first half of a character beyond U+FFFF
  bool groupStart = false;
  const auto emit = [&](const std::string& t) {
    if (skipChars > 0) {
      --skipChars;
      return;
    }
    if (st.skip || t.empty()) return;
    if (!(st.font == pendingFont)) {
      Append(&runs, pending, pendingFont);
      pending.clear();
      pendingFont = st.font;
    }
    pending += t;
  };
  // Words that set what the cell gives (fonts, sizes, paragraphs) or that
  // head a document: passed over.
  static const std::set<std::string> kPassed = {
      "rtf",     "ansi",      "mac",       "pc",      "pca",      "ansicpg",     "deff",
      "deflang", "deflangfe", "pard",      "f",       "fs",       "lang",        "langfe",
      "langnp",  "loch",      "hich",      "dbch",    "viewkind", "nowidctlpar", "widowctrl",
      "ql",      "qr",        "qc",        "qj",      "sa",       "sb",          "sl",
      "slmult",  "fi",        "li",        "ri",      "ltrpar",   "ltrch",       "rtlch",
      "noproof", "cb",        "highlight", "kerning", "expnd",    "expndtw"};
  // Groups whose text never prints.
  static const std::set<std::string> kDestinations = {"fonttbl",
                                                      "stylesheet",
                                                      "info",
                                                      "pict",
                                                      "header",
                                                      "footer",
                                                      "generator",
                                                      "listtable",
                                                      "listoverridetable",
                                                      "rsidtbl",
                                                      "xmlnstbl",
                                                      "filetbl",
                                                      "themedata",
                                                      "colorschememapping",
                                                      "latentstyles",
                                                      "datastore"};
  for (size_t i = 0; i < s.size();) {
    const char c = s[i];
    // The flag holds only for the token right after '{'. A destination word or \* therefore counts
    // only at the start of a group.
    const bool first = groupStart;
    groupStart = false;
    if (c == '{') {
      stack.push_back(st);
      groupStart = true;
      ++i;
      continue;
    }
    if (c == '}') {
      ++i;
      // A '}' with no open group prints as text and does not end the input.
      if (stack.empty()) {
        emit("}");
        continue;
      }
      // A last colour-table entry that is closed by '}' and not by ';' is still added. entryOpen
      // is cleared on every group end.
      if (st.colours && entryOpen) table.push_back(entry);
      entryOpen = false;
      st = stack.back();
      stack.pop_back();
      continue;
    }
    if (c == '\r' || c == '\n') {
      ++i;
      continue;
    }
    if (c != '\\') {
      if (st.colours) {
        if (c == ';') {
          // In the colour table, each ';' ends one entry. An entry with no \red, \green or \blue
          // takes the cell's colour, which is how the leading ";" makes entry 0 the default.
          table.push_back(entryOpen ? entry : base.color);
          entryOpen = false;
          entry = base.color;
        }
        ++i;
        continue;
      }
      size_t n = 1;  // a UTF-8 character whole
      while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80) ++n;
      emit(s.substr(i, n));
      i += n;
      continue;
    }
    // A control symbol or word.
    if (i + 1 >= s.size()) {
      // A backslash at the very end of the text prints as itself.
      emit("\\");
      ++i;
      continue;
    }
    const char next = s[i + 1];
    // Control symbols: \\, \{ and \} print the character itself; \~ gives a no-break space; \_
    // gives '-'; and \- (an optional hyphen) is dropped. An unknown symbol prints as written.
    if (!IsAlpha(next)) {
      i += 2;
      if (next == '\\' || next == '{' || next == '}') emit(std::string(1, next));
      else if (next == '~') emit("\xC2\xA0");
      else if (next == '_') emit("-");
      else if (next == '-') continue;
      else if (next == '*' && first) st.skip = true;
      else if (next == '\n' || next == '\r') emit("\n");
      else if (next == '\'' && i + 2 <= s.size() &&
               std::isxdigit(static_cast<unsigned char>(s[i])) &&
               std::isxdigit(static_cast<unsigned char>(s[i + 1]))) {
        // i already points past "\'". Both hex digits must be present, and they are read as a code
        // page 1252 byte.
        emit(Utf8(Cp1252(static_cast<unsigned>(std::stoul(s.substr(i, 2), nullptr, 16)))));
        i += 2;
      } else {
        emit(std::string("\\") + next);
      }
      continue;
    }
    // A control word is its letters, then an optional '-' and digits. A '-' with no digit after it
    // is not a parameter, and it stays as text.
    size_t j = i + 1;
    while (j < s.size() && IsAlpha(s[j])) ++j;
    const std::string word = s.substr(i + 1, j - i - 1);
    size_t k = j;
    if (k < s.size() && s[k] == '-') ++k;
    while (k < s.size() && IsDigit(s[k])) ++k;
    // With no parameter the value is 1, so \b turns bold on and \b0 turns it off.
    const bool hasParam = k > j && IsDigit(s[k - 1]);
    if (!hasParam) k = j;
    const long param = hasParam ? std::strtol(s.substr(j, k - j).c_str(), nullptr, 10) : 1;
    const bool space = k < s.size() && s[k] == ' ';
    // One space after a control word only ends the word and is consumed. written keeps it, so an
    // unknown word prints exactly as it stood.
    const std::string written = s.substr(i, k - i) + (space ? " " : "");
    i = k + (space ? 1 : 0);
    // The destination group is skipped as a whole. Its font is restored when its '}' pops the
    // stack.
    if (first && kDestinations.count(word) != 0) {
      st.skip = true;
      continue;
    }
    // The colour table restarts at each \colortbl, and any entry not yet finished is dropped.
    if (first && word == "colortbl") {
      st.skip = st.colours = true;
      table.clear();
      entry = base.color;
      entryOpen = false;
      continue;
    }
    // Inside the colour table only \red, \green and \blue count, clamped to 0 to 255. Every other
    // word in it is ignored.
    if (st.colours) {
      const int v = static_cast<int>(std::clamp<long>(param, 0, 255));
      if (word == "red") entry.r = v, entryOpen = true;
      if (word == "green") entry.g = v, entryOpen = true;
      if (word == "blue") entry.b = v, entryOpen = true;
      continue;
    }
    // These words change the font of the current group only. Leaving the group restores the font
    // from the stack.
    if (word == "b") st.font.bold = param != 0;
    else if (word == "i") st.font.italic = param != 0;
    else if (word == "ul") st.font.underline = param != 0;
    else if (word == "ulnone") st.font.underline = false;
    else if (word == "strike") st.font.strike = param != 0;
    else if (word == "plain") st.font = base;
    else if (word == "cf") {
      // \cf0 is the cell's own colour. An index past the end of the table is ignored, and the
      // colour stays as it was.
      if (param == 0) st.font.color = base.color;
      else if (param > 0 && static_cast<size_t>(param) < table.size())
        st.font.color = table[static_cast<size_t>(param)];
    } else if (word == "par" || word == "line") {
      emit("\n");
    } else if (word == "tab") {
      emit(" ");
    } else if (word == "uc") {
      st.uc = static_cast<int>(std::clamp<long>(param, 0, 8));
    } else if (word == "u" && hasParam) {
      emit(Utf16Unit(param, &highSurrogate));
      skipChars = st.uc;
    } else if (kPassed.count(word) == 0) {
      emit(written);
    }
  }
  // Text still pending in the last font is added as the final run.
  Append(&runs, pending, pendingFont);
  TrimBreaks(&runs);
  return runs;
}

}  // namespace

std::vector<TextRun> interpretText(const std::string& text, TextKind kind, const FontSpec& base) {
  std::vector<TextRun> runs;
  // A text field is blank-padded: the padding is no text.
  const std::string t = text.substr(0, text.find_last_not_of(' ') + 1);
  // HTML and rich text go to their readers with the trailing blanks removed.
  if (kind == TextKind::kHtml) return Html(t, base);
  if (kind == TextKind::kRichText) return RichText(t, base);
  // Plain text is read with no markup and becomes one run in the base font. An empty text gives no
  // run.
  Append(&runs, text, base);
  return runs;
}

}  // namespace host::report
