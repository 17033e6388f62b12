/*
 * Checks wrapText(), which breaks text into lines of at most the given width at the last blank
 * that fits. It keeps the text's own line feeds and cuts a word only when it is longer than a
 * whole line, counting UTF-8 characters rather than bytes.
 */
#include "app/desktop/text_wrap.h"

#include <gtest/gtest.h>

namespace {

TEST(WrapText, BreaksAtTheLastBlankAndCutsOnlyWordsLongerThanALine) {
  struct Case {
    const char* text;
    std::size_t width;
    const char* wrapped;
  } const cases[] = {
      {"short", 10, "short"},
      {"exactly ten", 11, "exactly ten"},
      {"one two three four", 9, "one two\nthree\nfour"},
      {"abcdefghijklmnop", 5, "abcde\nfghij\nklmno\np"},
      {"error (/a/very/long/path.ged, line 5)", 12, "error\n(/a/very/lon\ng/path.ged,\nline 5)"},
      {"first\nsecond line here", 8, "first\nsecond\nline\nhere"},
      {"Müller Müller Müller", 13, "Müller Müller\nMüller"},  // counted in characters, not bytes
      {"ÄÄÄÄÄÄ", 4, "ÄÄÄÄ\nÄÄ"},                          // never cut inside a character
  };
  for (const Case& c : cases) EXPECT_EQ(c.wrapped, wrapText(c.text, c.width)) << c.text;
}

}  // namespace
