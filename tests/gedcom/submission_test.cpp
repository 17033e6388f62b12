/*
 * Tests the submit-file routines. The submit template keeps the last submitter number left-aligned
 * in a 20-byte field that starts at byte 534. next_submitter_number rewrites that field in place.
 * storeSubm renames a submitter record to @S<n>@ and writes it just before the closing 0 TRLR
 * line. Each test builds its file in a temporary directory, and file problems exit the process
 * with code 255.
 */
#include "gedcom/submission.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gedcom/node_tree.h"
#include "gedlib/memory_pool.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;
using test_support::read_text;

// A submit file: 534 bytes of header, the counter field, and a trailer line.
std::string template_with(const std::string& counter) {
  // The run of x is sized so the header is exactly 534 bytes: 15 for "0 HEAD\r\n1 NOTE ", 2 for
  // its line end and 9 for "1 _COUNT ". The counter is then padded with blanks to 20 bytes.
  std::string text = "0 HEAD\r\n1 NOTE " + std::string(534 - 15 - 2 - 9, 'x') + "\r\n1 _COUNT ";
  EXPECT_EQ(text.size(), 534u);
  text += counter + std::string(20 - counter.size(), ' ') + "\r\n0 TRLR\n";
  return text;
}

std::string counter_field(const std::string& file) { return file.substr(534, 20); }

class SubmissionTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Each test gets its own pool of 2000 GedNode-sized slots, selected before any node is made.
    // TearDown destroys it, so no node built here outlives its test.
    pool_select(pool_create(2000, sizeof(GedNode)));
  }
  void TearDown() override {
    pool_destroy();
    TempDirTest::TearDown();
  }

  // A submitter record as the reader would give it.
  GedNode* submitter(const char* id) {
    GedNode* root = ged_new_node_copy((std::string(id) + " SUBM").c_str(), nullptr, nullptr);
    ged_add_child(root, ged_new_node_copy("NAME Ann Smith", nullptr, nullptr), -1);
    return root;
  }
};

TEST_F(SubmissionTest, TheRecordIsAppendedUnderANewNumber) {
  write_text("submit", template_with("41"));
  EXPECT_EQ(storeSubm(submitter("@U1@"), "storeSubm"), 99);
  EXPECT_STREQ(current_submitter_number(), "42");
  const std::string file = read_text("submit");
  EXPECT_EQ(counter_field(file), "42" + std::string(18, ' '));
  // The record goes after the last line before the trailer, and the trailer stays last; "0 TRLR\n"
  // is 7 bytes.
  const std::string tail = "\r\n0 @S42@ SUBM\r\n1 NAME Ann Smith\r\n0 TRLR\n";
  EXPECT_EQ(file.substr(file.size() - tail.size()), tail);

  // A second conversion's record follows with the next number; an old id longer than the new one
  // is replaced, the rest of its line kept.
  GedNode* second = submitter("@SUBMITTER1@");
  storeSubm(second, "storeSubm");
  EXPECT_STREQ(second->text, "@S43@ SUBM");
  const std::string again = read_text("submit");
  EXPECT_NE(again.find("0 @S42@ SUBM\r\n1 NAME Ann Smith\r\n0 @S43@ SUBM\r\n1 NAME Ann Smith\r\n0 TRLR\n"),
            std::string::npos);
  EXPECT_EQ(again.find("0 TRLR"), again.size() - 7);  // one trailer, at the end
}

TEST_F(SubmissionTest, ALongerNumberTakesTheFirstBlank) {
  write_text("submit", template_with("9"));
  char number[8];
  // Going from 9 to 10 makes the number one digit longer, so it takes the blank after the old
  // digit. With 1 the counter steps back to 9, and the freed byte becomes a blank again.
  EXPECT_STREQ(next_submitter_number(number, 0), "10");
  EXPECT_EQ(counter_field(read_text("submit")), "10" + std::string(18, ' '));
  EXPECT_STREQ(next_submitter_number(number, 1), "9");
  EXPECT_EQ(counter_field(read_text("submit")), "9" + std::string(19, ' '));
}

using SubmissionDeathTest = SubmissionTest;

TEST_F(SubmissionDeathTest, ProblemsWithTheFileAreFatalAndChangeNothing) {
  char number[8];
  // Without a submit file the process exits with 255 and creates no file.
  EXPECT_EXIT(next_submitter_number(number, 0), ::testing::ExitedWithCode(255), "^Error in opening submit file.\n$");
  EXPECT_FALSE(test_support::file_exists("submit"));  // not made empty and left behind

  write_text("submit", "0 HEAD\n");
  // A 7-byte file cannot hold the counter field at bytes 534 to 553.
  EXPECT_EXIT(next_submitter_number(number, 0), ::testing::ExitedWithCode(255), "^Error in reading submit file.\n$");

  const std::string full = template_with("999999");
  write_text("submit", full);
  // At 999999 the counter cannot grow, and the exit leaves every byte of the file as it was.
  EXPECT_EXIT(next_submitter_number(number, 0), ::testing::ExitedWithCode(255), "last number \\(999999\\)");
  EXPECT_EQ(read_text("submit"), full);

  std::string no_trailer = template_with("5");
  no_trailer.erase(no_trailer.size() - 7);
  for (char& c : no_trailer) {
    if (c == '0') c = 'O';  // no "0" anywhere: the search for the trailer reaches the start
  }
  no_trailer.replace(534, 1, "5");
  write_text("submit", no_trailer);
  EXPECT_EXIT(storeSubm(submitter("@U1@"), "storeSubm"), ::testing::ExitedWithCode(255),
              "^The submit file has no trailer line.\n$");
}

TEST(SubmitTemplate, ShipsWithTheCounterAtZeroAndATrailer) {
  const std::string file = read_text(KINFOLD_DATA "/submit");
  ASSERT_GT(file.size(), 560u);
  EXPECT_EQ(file.substr(534, 2), "0 ");
  // The last '0' in the shipped file must be the trailer's, since the trailer is found by
  // searching backward for a '0'.
  EXPECT_EQ(file.rfind('0'), file.size() - 7);
  EXPECT_EQ(file.substr(file.size() - 7), "0 TRLR\n");
}

}  // namespace
