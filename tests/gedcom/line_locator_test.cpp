/*
 * Checks line_number_at, which gives the 1-based line a byte offset falls on. It counts CR LF, LF,
 * CR and LF CR as one line end each, and blank lines as lines; an unreadable file gives 0.
 */
#include "gedcom/line_locator.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

class LineLocatorTest : public test_support::TempDirTest {};

TEST_F(LineLocatorTest, EveryLineEndTheReaderAcceptsCountsOnce) {
  struct Case {
    const char* name;
    std::string text;
    long offset;
    std::uint32_t line;
  };
  const Case cases[] = {
      {"the first byte", "0 HEAD\r\n1 SOUR X\r\n", 0, 1},
      {"CR LF: after the pair", "0 HEAD\r\n1 SOUR X\r\n", 8, 2},
      {"CR LF: between its bytes", "0 HEAD\r\n1 SOUR X\r\n", 7, 2},
      {"LF", "0 HEAD\n1 SOUR X\n0 TRLR\n", 16, 3},
      {"CR", "0 HEAD\r1 SOUR X\r0 TRLR\r", 16, 3},
      {"LF CR", "0 HEAD\n\r1 SOUR X\n\r0 TRLR\n\r", 18, 3},
      {"blank lines count", "0 HEAD\r\n\r\n\r\n1 SOUR X\r\n", 12, 4},
      {"blank LF lines count", "0 HEAD\n\n\n1 SOUR X\n", 9, 4},
      {"an offset past the end stops there", "0 HEAD\n1 SOUR X\n", 1000, 3},
  };
  for (const Case& c : cases) {
    test_support::write_bytes("file.ged", test_support::Bytes(c.text.begin(), c.text.end()));
    EXPECT_EQ(line_number_at("file.ged", c.offset), c.line) << c.name;
  }
}

TEST_F(LineLocatorTest, AFileThatCannotBeReadHasNoLine) { EXPECT_EQ(line_number_at("missing.ged", 10), 0u); }

}  // namespace
