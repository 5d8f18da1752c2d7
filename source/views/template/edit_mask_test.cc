// Tests of the edit-mask routine: what fits, the masked form, refusals.
#include "edit_mask.h"

#include <gtest/gtest.h>

#include <string>

namespace tmpl {
namespace {

// Each row runs through EditMask with a field as long as its value, covering every class, both
// alignments, blank and NUL tails, refusals and mask texts outside the grammar.
TEST(EditMaskTest, TableOfMasksAndValues) {
  const struct {
    const char* mask;
    std::string value;  // the field's bytes
    // The expected answer bits; for example "bs1" under %-8N gives kMaskChanged, because
    // lower-case letters are stored as capitals.
    int bits;
    // Checked only when the bits lack kMaskNoFit, so refused rows leave it empty and expect the
    // value back instead.
    std::string out;  // the masked form when it fits
  } cases[] = {
      {"%-8N", "BS      ", 0, "BS      "},
      {"%-8N", "bs1     ", kMaskChanged, "BS1     "},
      {"%-8N", "  BS    ", kMaskChanged, "BS      "},
      {"%-8N", std::string("AB\0\0\0\0\0\0", 8), kMaskChanged, "AB      "},
      {"%-8N", "        ", 0, "        "},
      {"%-8N", "A B     ", kMaskNoFit, ""},
      {"%-8N", "AB-1    ", kMaskNoFit, ""},
      {"%-8N", "A\"B     ", kMaskNoFit, ""},
      {"%-4N", "ABCDE   ", kMaskNoFit, ""},
      {"%-4N", "ABCD    ", 0, "ABCD    "},
      {"%4N", "AB      ", kMaskChanged, "  AB    "},
      {"%-6D", "12a   ", kMaskNoFit, ""},
      {"%-6D", "123   ", 0, "123   "},
      {"%-6A", "ab    ", kMaskChanged, "AB    "},
      {"%-6A", "a1    ", kMaskNoFit, ""},
      {"%-6X", "a-b.c ", 0, "a-b.c "},
      {"%-6X", "a\"b   ", kMaskNoFit, ""},
      {"%-12N", "ABC", 0, "ABC"},  // width beyond the field: the field's size
      {"", "any thing", 0, "any thing"},
      {"   ", "any thing", 0, "any thing"},
      {"%-0N", "AB  ", kMaskNoFit | kMaskBadText, ""},
      {"%-8Q", "AB  ", kMaskNoFit | kMaskBadText, ""},
      {"-8N", "AB  ", kMaskNoFit | kMaskBadText, ""},
      {"%-8N%-2N", "AB  ", kMaskNoFit | kMaskBadText, ""},
      {"%-999N", "AB  ", kMaskNoFit | kMaskBadText, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mask) + " | " + c.value);
    // Filled with '?' so that any byte EditMask leaves unwritten shows up in the comparison.
    std::string out(c.value.size(), '?');
    // The value's own length is the field size, so "%-12N" on "ABC" is held to width 3.
    const int bits = EditMask(c.mask, reinterpret_cast<const unsigned char*>(c.value.data()),
                              reinterpret_cast<unsigned char*>(out.data()), c.value.size());
    EXPECT_EQ(bits, c.bits);
    // A refused value is handed back unchanged.
    EXPECT_EQ(out, (bits & kMaskNoFit) ? c.value : c.out);
  }
}

}  // namespace
}  // namespace tmpl
