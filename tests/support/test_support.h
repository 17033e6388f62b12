// Helpers shared by the engine's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "gedlib/ged_error.h"

namespace test_support {

using Bytes = std::vector<unsigned char>;

Bytes read_bytes(const std::string& path);
void write_bytes(const std::string& path, const Bytes& bytes);
bool file_exists(const std::string& path);

// The same, for text.
void write_text(const char* path, const std::string& text);
std::string read_text(const char* path);

// The names in the current directory that start with a prefix.
std::vector<std::string> files_starting_with(const std::string& prefix);

// Runs a test in a fresh temporary directory (the current directory while it runs) and records
// the library's error reports instead of printing them.
class TempDirTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The error numbers reported since the test began (or since the last take), and clears them.
  std::vector<int> take_errors();

  // The same reports as "number: words" (ged_error_words with each report's context), and
  // clears them.
  std::vector<std::string> take_error_words();

  std::string directory_;

 private:
  std::string previous_directory_;
};

}  // namespace test_support
