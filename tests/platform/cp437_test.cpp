/*
 * Checks the mapping between code page 437 bytes and Unicode in both directions, first on chosen
 * glyphs, then over the upper half, and last the conversion of whole strings to UTF-8. A character
 * without a byte gives nullopt.
 */
#include "platform/cp437.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(Cp437, GlyphsBothWays) {
  struct Case {
    std::uint8_t byte;
    char32_t glyph;
  };
  const Case cases[] = {{1, U'\u263A'},   {7, U'\u2022'},   {31, U'\u25BC'},  {65, U'A'},
                        {127, U'\u2302'}, {128, U'\u00C7'}, {177, U'\u2592'}, {178, U'\u2593'},
                        {220, U'\u2584'}, {223, U'\u2580'}, {249, U'\u2219'}, {254, U'\u25A0'}};
  for (const Case& c : cases) {
    EXPECT_EQ(Cp437ToUnicode(c.byte), c.glyph) << int(c.byte);
    // Below 32 this table checks only the way from byte to glyph.
    if (c.byte >= 32) {
      EXPECT_EQ(UnicodeToCp437(c.glyph), c.byte) << int(c.byte);
    }
  }
}

TEST(Cp437, EveryByteFromAboveControlRoundTrips) {
  for (int b = 128; b < 255; ++b) {
    EXPECT_EQ(UnicodeToCp437(Cp437ToUnicode(static_cast<std::uint8_t>(b))), b);
  }
}

TEST(Cp437, KeyboardControlsStayAndForeignCharactersHaveNoForm) {
  EXPECT_EQ(UnicodeToCp437(U'\r'), 13);
  EXPECT_EQ(UnicodeToCp437(U'\u263A'), 1);
  EXPECT_EQ(UnicodeToCp437(U'\u20AC'), std::nullopt);  // euro sign
  EXPECT_EQ(UnicodeToCp437(U'\u4E00'), std::nullopt);
}

TEST(Cp437, FileNamesInUtf8) {
  // Byte 0x82 is U+00E9, two bytes in UTF-8; byte 1 becomes its glyph U+263A, three bytes, not a
  // control character.
  EXPECT_EQ(Cp437NameToUtf8("caf\x82"), "caf\xC3\xA9");
  EXPECT_EQ(Cp437ToUtf8("\x01"), "\xE2\x98\xBA");
}

}  // namespace
}  // namespace platform
