#include <gtest/gtest.h>

#include <cstdint>

#include "app/desktop/progress_windows.h"

namespace {

// The conversion window's percentage: whole numbers from 0 to 100, truncated, for files far
// beyond what position x 100 fits in 32 bits (21 MB).
TEST(ConversionPercent, IsTheTruncatedShareOfTheFileForAnySize) {
  struct Case {
    std::int64_t position, length;
    std::int32_t percent;
  } const cases[] = {
      {0, 1000, 0},
      {9, 1000, 0},
      {10, 1000, 1},
      {999, 1000, 99},
      {1000, 1000, 100},
      {30'000'000, 40'000'000, 75},               // position x 100 overflows 32 bits
      {3'000'000'000, 4'000'000'000, 75},         // a file of more than 2 GB
      {4'000'000'000 - 1, 4'000'000'000, 99},
      {5, 0, 0},                                  // an empty file
      {-1, 1000, 0},                              // a position the stream could not tell
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.percent, VFileProgressText::percentOf(c.position, c.length)) << c.position << " of " << c.length;
  }
}

}  // namespace
