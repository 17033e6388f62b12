/*
 * Gives tests byte and text file helpers, a listing of the current directory, and a fixture that
 * runs each test inside a new directory under /tmp. SetUp saves the working directory, creates and
 * enters the temporary one, clears both error lists and installs record_error as the library's
 * error handler. TearDown undoes these steps in reverse order. Each take method drains one list
 * and clears the other, so the two lists stay in step.
 */
#include "tests/support/test_support.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace test_support {

void write_text(const char* path, const std::string& text) { write_bytes(path, Bytes(text.begin(), text.end())); }

std::string read_text(const char* path) {
  const Bytes bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

namespace {

std::vector<int> g_errors;
std::vector<std::string> g_error_words;

// Adds each report to both lists in the same order, so the same index in each list describes the
// same report.
std::int16_t record_error(std::int16_t number, GedNode*) {
  g_errors.push_back(number);
  char words[600];
  ged_error_words(number, ged_error_context(), words, sizeof words);
  g_error_words.push_back(std::to_string(number) + ": " + words);
  return 1;
}

void remove_tree(const std::string& path) {
  std::error_code ignored;
  // Errors are ignored so that failed cleanup never fails a test.
  std::filesystem::remove_all(path, ignored);
}

}  // namespace

Bytes read_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_bytes(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

bool file_exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

std::vector<std::string> files_starting_with(const std::string& prefix) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(".")) {
    while (dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      // rfind from position 0 only matches at the start, so it tests for a prefix; an empty prefix
      // also matches "." and "..".
      if (name.rfind(prefix, 0) == 0) names.push_back(name);
    }
    closedir(dir);
  }
  return names;
}

void TempDirTest::SetUp() {
  char cwd[4096];
  // Falls back to "/" when getcwd fails, for example when the path does not fit in 4096 bytes.
  previous_directory_ = getcwd(cwd, sizeof cwd) != nullptr ? cwd : "/";
  char pattern[] = "/tmp/kinfold-test-XXXXXX";
  directory_ = mkdtemp(pattern);
  ASSERT_EQ(chdir(directory_.c_str()), 0);
  g_errors.clear();
  g_error_words.clear();
  ged_set_error_handler(record_error);
}

void TempDirTest::TearDown() {
  ged_set_error_handler(nullptr);
  // If the return fails, the tree is kept rather than deleted while it is still the current
  // directory.
  if (chdir(previous_directory_.c_str()) != 0) return;
  remove_tree(directory_);
}

std::vector<int> TempDirTest::take_errors() {
  std::vector<int> errors;
  errors.swap(g_errors);
  g_error_words.clear();
  return errors;
}

std::vector<std::string> TempDirTest::take_error_words() {
  std::vector<std::string> words;
  words.swap(g_error_words);
  g_errors.clear();
  return words;
}

}  // namespace test_support
