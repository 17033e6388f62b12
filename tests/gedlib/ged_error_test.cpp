#include "gedlib/ged_error.h"

#include <gtest/gtest.h>

#include <string>

#include "app/message_sink.h"
#include "gedlib/ged_node.h"

namespace {

class DefaultHandlerTest : public ::testing::Test {
 protected:
  void SetUp() override { ged_set_error_handler(nullptr); }

  // What the default handler prints on standard error for a number, and its result.
  std::string reported(std::int16_t number, GedNode* node, std::int16_t* result) {
    ::testing::internal::CaptureStderr();
    *result = ged_error(number, node);
    return ::testing::internal::GetCapturedStderr();
  }
};

TEST_F(DefaultHandlerTest, PrintsTheClassLineOfEachNumber) {
  struct Row {
    std::int16_t number;
    const char* line;
  };
  const Row rows[] = {
      {-5, "GEDCOM ERROR:  Memory Error Number -5 has occurred\n"},
      {3, "GEDCOM ERROR:  Memory Error Number 3 has occurred\n"},
      {107, "GEDCOM ERROR:  IO Error Number 107 has occurred\n"},
      {206, "GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred\n"},
      {302, "GEDCOM ERROR:  GEDPROC Error Number 302 has occurred\n"},
      {412, "GEDCOM ERROR:  GEDHASH Error Number 412 has occurred\n"},
      {499, "GEDCOM ERROR:  GEDHASH Error Number 499 has occurred\n"},
      {500, ""},
      {12000, ""},
  };
  for (const Row& row : rows) {
    std::int16_t result = 0;
    EXPECT_EQ(reported(row.number, nullptr, &result), row.line) << row.number;
    EXPECT_EQ(result, 1) << row.number;
  }
}

TEST_F(DefaultHandlerTest, AddsTheLineOfANodeThatHasText) {
  char text[] = "@I1@ INDI";
  GedNode node{text, nullptr, nullptr, nullptr, 9};
  std::int16_t result = 0;
  EXPECT_EQ(reported(412, &node, &result),
            "GEDCOM ERROR:  GEDHASH Error Number 412 has occurred\nLINE: @I1@ INDI\n");

  GedNode no_text{nullptr, nullptr, nullptr, nullptr, 0};
  EXPECT_EQ(reported(412, &no_text, &result), "GEDCOM ERROR:  GEDHASH Error Number 412 has occurred\n");
  EXPECT_EQ(reported(500, &node, &result), "");
}

std::int16_t g_last_number;
GedNode* g_last_node;

std::int16_t remember(std::int16_t number, GedNode* node) {
  g_last_number = number;
  g_last_node = node;
  return 150;
}

TEST(ErrorHandler, AnInstalledHandlerGetsNumberAndNodeAndGivesTheResult) {
  GedNode node{};
  ged_set_error_handler(remember);
  EXPECT_EQ(ged_error(304, &node), 150);
  EXPECT_EQ(g_last_number, 304);
  EXPECT_EQ(g_last_node, &node);
  ged_set_error_handler(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ged_error(304, &node), 1);  // the default handler is back
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST(ErrorTable, NamesEveryRaisedNumberAndNoOther) {
  for (int number : {1, 2, 3, 100, 109, 201, 206, 302, 303, 304, 401, 410, 413, 417}) {
    EXPECT_NE(ged_error_condition(number), nullptr) << number;
  }
  for (int number : {0, 106, 301, 400, 407, 411, 414, 500}) {
    EXPECT_EQ(ged_error_condition(number), nullptr) << number;
  }
}

// The program's handler lets the expected conditions pass and stops on everything else.
TEST(ProgramHandler, ExpectedConditionsPassSilently) {
  GedNode node{};
  for (std::int16_t number : {301, 302, 413}) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(gedcom_error_handler(number, &node), 1) << number;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << number;
  }
  EXPECT_EQ(gedcom_error_handler(500, &node), 201);
  EXPECT_EQ(gedcom_error_handler(9999, nullptr), 201);
}

using ProgramHandlerDeathTest = ::testing::Test;

TEST_F(ProgramHandlerDeathTest, EveryOtherNumberIsAFatalMessage) {
  struct Row {
    std::int16_t number;
    const char* text;
  };
  // Regular expressions: the two blanks before "occurred" in the IO and GEDPROC texts matter.
  const Row rows[] = {
      {1, "^GEDCOM ERROR:  Memory Error Number 1 has occurred\n$"},
      {101, "^GEDCOM ERROR:  IO Error Number 101 has  occurred\n$"},
      {204, "^GEDCOM ERROR:  Bad GEDCOM Error Number 204 has occurred\n$"},
      {300, "^GEDCOM ERROR:  GEDPROC Error Number 300 has  occurred\n$"},
      {304, "^GEDCOM ERROR:  GEDPROC Error Number 304 has  occurred\n$"},
      {410, "^GEDCOM ERROR:  GEDHASH Error Number 410 has occurred\n$"},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          ged_set_error_handler(gedcom_error_handler);
          ged_error(row.number, nullptr);
        },
        ::testing::ExitedWithCode(kFatalExitStatus), row.text)
        << row.number;
  }
}

}  // namespace
