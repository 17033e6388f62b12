/*
 * Checks the file wrappers of gedlib/ged_file.h. Each open records the path under its handle, so
 * that a later failing read, write, seek or close reports a number and words naming that file and
 * the system's reason, gathered through take_error_words or take_errors. Once a handle is closed,
 * its path is forgotten, and reports fall back to a general name.
 */
#include "gedlib/ged_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using Words = std::vector<std::string>;

class GedFileTest : public test_support::TempDirTest {};

// A read-only handle makes every writing operation fail with the system's reason.
TEST_F(GedFileTest, AFailedOperationOnAHandleNamesItsFileAndTheReason) {
  // O_CREAT makes the file, but the handle is read-only, so every write fails with EBADF.
  const int handle = ged_open("data.hsh", O_RDONLY | O_CREAT, 0600);
  ASSERT_GT(handle, 0);
  EXPECT_STREQ(ged_file_path(handle), "data.hsh");

  EXPECT_EQ(ged_write(handle, "x", 1), -1);
  EXPECT_EQ(ged_write_at(handle, "x", 1, 10), -1);
  // A negative absolute offset fails with EINVAL and is reported as 401.
  EXPECT_EQ(ged_seek(handle, -5, SEEK_SET), -1);
  EXPECT_EQ(take_error_words(), (Words{"408: cannot write data.hsh: Bad file descriptor",
                                       "408: cannot write data.hsh: Bad file descriptor",
                                       "401: cannot seek in data.hsh: Invalid argument"}));

  EXPECT_EQ(ged_close(handle), 0);
  EXPECT_EQ(ged_file_path(handle), nullptr);
  char byte;
  EXPECT_EQ(ged_read(handle, &byte, 1), -1);  // closed: its path is forgotten, the reason stays
  EXPECT_EQ(ged_close(handle), -1);
  // Both reports use the general "a table file", because the path went with the close.
  EXPECT_EQ(take_error_words(), (Words{"402: cannot read a table file: Bad file descriptor",
                                       "416: cannot close a table file: Bad file descriptor"}));
}

TEST_F(GedFileTest, AFailedOpenNamesThePathItWasGiven) {
  EXPECT_EQ(ged_fopen("no-folder/rules", "rb"), nullptr);
  EXPECT_EQ(ged_open("no-folder/yourDB.hsh", O_RDWR | O_CREAT, 0600), -1);
  // The template is reported as it was given when the folder is missing.
  char name[] = "no-folder/GDHXXXXXX";
  EXPECT_EQ(ged_open_unique(name), -1);
  EXPECT_EQ(take_error_words(), (Words{"410: cannot open no-folder/rules: No such file or directory",
                                       "409: cannot open no-folder/yourDB.hsh: No such file or directory",
                                       "409: cannot open no-folder/GDHXXXXXX: No such file or directory"}));
}

TEST_F(GedFileTest, AUniqueFileIsNamedByTheNameItGot) {
  char name[] = "GDHXXXXXX";
  const int handle = ged_open_unique(name);
  ASSERT_GT(handle, 0);
  // The recorded path is the buffer's text after the call, which is the name the file actually
  // got.
  EXPECT_STREQ(ged_file_path(handle), name);
  EXPECT_EQ(ged_close(handle), 0);
  // A successful open and close report nothing.
  EXPECT_TRUE(take_errors().empty());
}

}  // namespace
