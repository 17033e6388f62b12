/*
 * Checks how a data file's name is resolved. A regular file of that name in the current folder
 * comes first, then the folder named by KINFOLD_DATA_DIR, and otherwise the bare name is returned.
 * The fixture builds a fresh current folder "here" beside an "installed" folder, points the
 * variable at the latter and puts back its earlier value afterwards. The copy tests cover
 * provide_local_copy, which copies an installed file into the current folder only when none is
 * there and reports present, copied, unavailable or failed.
 */
#include "gedlib/data_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::file_exists;
using test_support::read_text;
using test_support::write_text;

// A current folder (the test's directory) beside an installed data folder of its own.
class DataFilesTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    const char* before = std::getenv("KINFOLD_DATA_DIR");
    // Keeping an optional rather than a string tells an unset variable from one set to empty, so
    // TearDown can unset it again instead of leaving it empty.
    saved_ = before != nullptr ? std::optional<std::string>(before) : std::nullopt;
    installed_ = directory_ + "/installed";
    ASSERT_EQ(::mkdir(installed_.c_str(), 0755), 0);
    // "here" is made relative to the folder the base SetUp leaves current, which is directory_;
    // the later path directory_ + "/here/gone" relies on that.
    ASSERT_EQ(::mkdir("here", 0755), 0);
    ASSERT_EQ(::chdir("here"), 0);
    ::setenv("KINFOLD_DATA_DIR", installed_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_) {
      ::setenv("KINFOLD_DATA_DIR", saved_->c_str(), 1);
    } else {
      ::unsetenv("KINFOLD_DATA_DIR");
    }
    TempDirTest::TearDown();
  }
  // Writes by full path into the installed folder, so it works whatever the current folder is.
  void install(const char* name, const std::string& text) { write_text((installed_ + "/" + name).c_str(), text); }

  std::string installed_;
  std::optional<std::string> saved_;
};

TEST_F(DataFilesTest, TheCurrentFoldersFileWinsOverTheInstalledOne) {
  install("rules", "installed");
  write_text("rules", "own");
  // A file found in the current folder comes back as the relative name, not as a full path.
  EXPECT_EQ(data_file_path("rules"), "rules");
  ::unlink("rules");
  EXPECT_EQ(data_file_path("rules"), installed_ + "/rules");
  EXPECT_TRUE(data_file_available("rules"));
  // Found nowhere: the bare name, so that the failure to open it names the file as ever.
  EXPECT_EQ(data_file_path("km.grm"), "km.grm");
  EXPECT_FALSE(data_file_available("km.grm"));
}

TEST_F(DataFilesTest, AFolderOfTheNameIsNoFile) {
  install("rules", "installed");
  ASSERT_EQ(::mkdir("rules", 0755), 0);
  // The folder named "rules" is passed over, so the installed file is found.
  EXPECT_EQ(data_file_path("rules"), installed_ + "/rules");
}

TEST_F(DataFilesTest, TheEnvironmentNamesTheInstalledFolderEvenWhenItDoesNotExist) {
  ::setenv("KINFOLD_DATA_DIR", (installed_ + "/missing").c_str(), 1);
  // The variable's value is returned as given, without checking that the folder exists.
  EXPECT_EQ(installed_data_dir(), installed_ + "/missing");
  install("rules", "installed");
  // The file went into installed_, not into the missing folder the variable names, so it is found
  // nowhere and the bare name comes back.
  EXPECT_EQ(data_file_path("rules"), "rules");
}

TEST_F(DataFilesTest, TheInstalledTemplateIsCopiedByteForByteWhenTheFolderHasNone) {
  std::string text = "0 HEAD\r\n";
  for (int i = 0; i < 3000; ++i) text += "1 NOTE line " + std::to_string(i) + "\r\n";  // several reads' worth
  // A NUL byte, a 0x1A byte and a last line ending in a bare "\n" after the "\r\n" lines: a copy
  // that stopped at either byte or rewrote line endings would differ.
  text += std::string("\0\x1a", 2) + "0 TRLR\n";
  install("submit", text);
  std::string source;
  EXPECT_EQ(provide_local_copy("submit", &source), LocalCopy::copied);
  EXPECT_EQ(source, installed_ + "/submit");
  EXPECT_EQ(read_text("submit"), text);
  EXPECT_EQ(test_support::files_starting_with("submit."), std::vector<std::string>{});  // no staged copy left
}

TEST_F(DataFilesTest, AFoldersOwnFileIsNeverReplaced) {
  install("submit", "installed");
  write_text("submit", "own, with its submitters");
  // A null pointer for the source is accepted when the caller does not want it.
  EXPECT_EQ(provide_local_copy("submit", nullptr), LocalCopy::present);
  EXPECT_EQ(read_text("submit"), "own, with its submitters");
}

TEST_F(DataFilesTest, NothingToCopyWhenNothingIsInstalled) {
  EXPECT_EQ(provide_local_copy("submit", nullptr), LocalCopy::unavailable);
  EXPECT_FALSE(file_exists("submit"));
}

TEST_F(DataFilesTest, ACopyThatCannotBeMadeSaysWhy) {
  install("submit", "installed");
  // A current folder that was removed takes no file, whoever runs the test.
  ASSERT_EQ(::mkdir("gone", 0755), 0);
  ASSERT_EQ(::chdir("gone"), 0);
  // Creating a file in a removed folder fails with ENOENT even for a user whose permissions would
  // allow any write.
  ASSERT_EQ(::rmdir((directory_ + "/here/gone").c_str()), 0);
  std::string source;
  EXPECT_EQ(provide_local_copy("submit", &source), LocalCopy::failed);
  EXPECT_EQ(errno, ENOENT);
  // The source is filled in even when the copy fails, so the caller can name it.
  EXPECT_EQ(source, installed_ + "/submit");
  // Leaves the removed folder so that the base TearDown runs from a folder that exists.
  ASSERT_EQ(::chdir(directory_.c_str()), 0);
}

}  // namespace
