/*
 * Tests GEDCOM error reporting. ged_error and its variants pass a number, an optional node and a
 * GedErrorContext to the installed handler, and ged_error_words builds a condition's sentence from
 * that context. The default handler, which comes back when nullptr is passed to
 * ged_set_error_handler, prints a class line, the node's text and the words to standard error and
 * returns 1. A handler can see the context through ged_error_context only while its report is
 * being made. gedcom_error_handler passes 301, 302 and 413 silently, returns 201 for numbers
 * outside the classes, and ends the program with a fatal message for the rest.
 */
#include "gedlib/ged_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/message_sink.h"
#include "gedlib/ged_node.h"

namespace {

class DefaultHandlerTest : public ::testing::Test {
 protected:
  // Puts back the default handler, so that a handler left by another test cannot change what is
  // printed.
  void SetUp() override { ged_set_error_handler(nullptr); }

  // What the default handler prints on standard error for a number, and its result.
  std::string reported(std::int16_t number, GedNode* node, std::int16_t* result) {
    ::testing::internal::CaptureStderr();
    *result = ged_error(number, node);
    return ::testing::internal::GetCapturedStderr();
  }
};

// The class line keeps its old form; the words follow on a line of their own, for the numbers
// that have any.
TEST_F(DefaultHandlerTest, PrintsTheClassLineOfEachNumberAndItsWords) {
  struct Row {
    std::int16_t number;
    const char* line;
  };
  // The class comes from the number's range: negative and below 100 Memory, the 100s IO, the 200s
  // Bad GEDCOM, the 300s GEDPROC, 400 to 499 GEDHASH. From 500 on nothing is printed, and a number
  // without words, such as -5 or 499, gets the class line alone.
  const Row rows[] = {
      {-5, "GEDCOM ERROR:  Memory Error Number -5 has occurred\n"},
      {3, "GEDCOM ERROR:  Memory Error Number 3 has occurred\nDETAIL: out of memory for a further memory pool block\n"},
      {107, "GEDCOM ERROR:  IO Error Number 107 has occurred\n"
            "DETAIL: cannot read the rest of a line in the GEDCOM file\n"},
      {206, "GEDCOM ERROR:  Bad GEDCOM Error Number 206 has occurred\n"
            "DETAIL: a line that does not begin with a level number\n"},
      {302, "GEDCOM ERROR:  GEDPROC Error Number 302 has occurred\nDETAIL: no grammar pattern matches a line\n"},
      {412, "GEDCOM ERROR:  GEDHASH Error Number 412 has occurred\n"
            "DETAIL: cannot open the next volume of the GEDCOM file\n"},
      {499, "GEDCOM ERROR:  GEDHASH Error Number 499 has occurred\n"},
      {500, ""},
      {12000, ""},
  };
  for (const Row& row : rows) {
    std::int16_t result = 0;
    EXPECT_EQ(reported(row.number, nullptr, &result), row.line) << row.number;
    // The default result is 1 even when nothing is printed.
    EXPECT_EQ(result, 1) << row.number;
  }
}

TEST_F(DefaultHandlerTest, AddsTheLineOfANodeThatHasText) {
  char text[] = "@I1@ INDI";
  // The last field is the text's length, 9 characters for "@I1@ INDI".
  GedNode node{text, nullptr, nullptr, nullptr, 9};
  std::int16_t result = 0;
  EXPECT_EQ(reported(406, &node, &result),
            "GEDCOM ERROR:  GEDHASH Error Number 406 has occurred\nLINE: @I1@ INDI\n"
            "DETAIL: a cross-reference id defined twice in the GEDCOM file\n");

  GedNode no_text{nullptr, nullptr, nullptr, nullptr, 0};
  // A node without text adds no LINE line.
  EXPECT_EQ(reported(406, &no_text, &result),
            "GEDCOM ERROR:  GEDHASH Error Number 406 has occurred\n"
            "DETAIL: a cross-reference id defined twice in the GEDCOM file\n");
  // A number of 500 or more prints nothing, even with a node that has text.
  EXPECT_EQ(reported(500, &node, &result), "");
}

TEST_F(DefaultHandlerTest, NamesTheFileAndTheSystemsReason) {
  ::testing::internal::CaptureStderr();
  // The system error is given as an argument here, and its words are the standard strerror text
  // for ENOENT.
  EXPECT_EQ(ged_error_at(410, "family.ged", ENOENT), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "GEDCOM ERROR:  GEDHASH Error Number 410 has occurred\n"
            "DETAIL: cannot open family.ged: No such file or directory\n");
}

// ---------------------------------------------------------------------------------------------
// The words of a report

TEST(ErrorWords, SayWhatFailedOnWhichFileAndWhy) {
  struct Row {
    std::int16_t number;
    GedErrorContext context;
    const char* words;
  };
  // Each row shows one rule: an empty context gives the general "a file", a path without one gives
  // "a table file", a detail follows the system's words after a colon, and a condition that
  // concerns no file gets " in" and the path. Numbers outside the table give an empty string
  // whatever the context.
  const Row rows[] = {
      {410, {"rules", ENOENT, nullptr}, "cannot open rules: No such file or directory"},
      {410, {}, "cannot open a file"},
      {409, {nullptr, EACCES, nullptr}, "cannot open a table file: Permission denied"},
      {402, {"yourDB.hsh", 0, "the file ends inside a bucket"},
       "cannot read yourDB.hsh: the file ends inside a bucket"},
      {408, {"yourDB.hsh", ENOSPC, "its header stays out of date"},
       "cannot write yourDB.hsh: No space left on device: its header stays out of date"},
      {412, {"LAST.G00", ENOENT, nullptr}, "cannot open the next volume LAST.G00: No such file or directory"},
      {412, {}, "cannot open the next volume of the GEDCOM file"},
      // A condition that concerns no file in general is placed in one when it is known.
      {206, {"a.ged", 0, nullptr}, "a line that does not begin with a level number in a.ged"},
      {2, {}, "out of memory for a new memory pool"},
      {500, {"rules", ENOENT, nullptr}, ""},
      {-1, {}, ""},
  };
  for (const Row& row : rows) {
    char words[300];
    // 300 bytes hold any of these sentences whole.
    ged_error_words(row.number, row.context, words, sizeof words);
    EXPECT_STREQ(words, row.words) << row.number;
  }
}

TEST(ErrorWords, AreCutToTheBufferAndStayTerminated) {
  char words[16];
  std::memset(words, 'x', sizeof words);
  ged_error_words(410, {"a-long-file-name.ged", ENOENT, nullptr}, words, sizeof words);
  // With 16 bytes, 15 characters fit: "cannot open " is 12 of them, "a-l" the other 3, and the
  // last byte is the terminator.
  EXPECT_STREQ(words, "cannot open a-l");
  char one[1] = {'x'};
  ged_error_words(410, {}, one, sizeof one);
  // A one-byte buffer gets only the terminator.
  EXPECT_EQ(one[0], '\0');
}

// ---------------------------------------------------------------------------------------------
// The context a handler sees

std::string g_seen_path;
int g_seen_errno;
const char* g_seen_detail;

// Records what the context shows during the report; the result 7 differs from the default 1, so
// the tests can see that the handler's result is passed back.
std::int16_t look_at_context(std::int16_t /*number*/, GedNode* /*node*/) {
  const GedErrorContext& context = ged_error_context();
  g_seen_path = context.path != nullptr ? context.path : "(none)";
  g_seen_errno = context.system_error;
  g_seen_detail = context.detail;
  errno = EBADF;  // a handler's own work may set errno; the caller must not see that
  return 7;
}

class ErrorContextTest : public ::testing::Test {
 protected:
  void SetUp() override { ged_set_error_handler(look_at_context); }
  void TearDown() override { ged_set_error_handler(nullptr); }
};

TEST_F(ErrorContextTest, ReportAtTakesErrnoAsTheCallerLeftIt) {
  errno = ENOENT;
  // Without an errno argument, ged_error_at reads errno as it stands at the call.
  EXPECT_EQ(ged_error_at(410, "rules"), 7);
  EXPECT_EQ(g_seen_path, "rules");
  EXPECT_EQ(g_seen_errno, ENOENT);
  EXPECT_EQ(errno, ENOENT);  // so that a second report can still pass it on
}

TEST_F(ErrorContextTest, HoldsOnlyWhileItsReportIsMade) {
  char detail[] = "the file ends inside a bucket";
  GedNode node{};
  GedErrorContext context;
  context.path = "a.hsh";
  context.detail = detail;
  EXPECT_EQ(ged_error_with(402, &node, context), 7);
  EXPECT_EQ(g_seen_path, "a.hsh");
  // EXPECT_EQ compares the two pointers, so the handler saw the caller's own detail buffer.
  EXPECT_EQ(g_seen_detail, detail);

  errno = EACCES;
  // Plain ged_error carries no context, so errno is not taken up even though it is set.
  EXPECT_EQ(ged_error(402, nullptr), 7);  // a report without context shows none, errno or not
  EXPECT_EQ(g_seen_path, "(none)");
  EXPECT_EQ(g_seen_errno, 0);
  // Once a report is made, its context is cleared.
  EXPECT_EQ(ged_error_context().path, nullptr);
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
  // This test uses no fixture, so it puts back the default handler itself before checking it.
  ged_set_error_handler(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ged_error(304, &node), 1);  // the default handler is back
  EXPECT_NE(::testing::internal::GetCapturedStderr(), "");
}

TEST(ErrorTable, HasWordsForEveryRaisedNumberAndNoOther) {
  for (int number : {1, 2, 3, 100, 109, 201, 206, 302, 303, 304, 401, 410, 413, 417}) {
    // Each of these numbers has a condition sentence.
    EXPECT_NE(ged_error_condition(number), nullptr) << number;
  }
  for (int number : {0, 106, 301, 400, 407, 411, 414, 500}) {
    // These have none, so a report for them prints only the class line.
    EXPECT_EQ(ged_error_condition(number), nullptr) << number;
  }
}

// The program's handler lets the expected conditions pass and stops on everything else.
TEST(ProgramHandler, ExpectedConditionsPassSilently) {
  GedNode node{};
  for (std::int16_t number : {301, 302, 413}) {
    ::testing::internal::CaptureStderr();
    // The expected conditions give 1 and print nothing.
    EXPECT_EQ(gedcom_error_handler(number, &node), 1) << number;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << number;
  }
  // Numbers outside every class give 201 without ending the program.
  EXPECT_EQ(gedcom_error_handler(500, &node), 201);
  EXPECT_EQ(gedcom_error_handler(9999, nullptr), 201);
}

using ProgramHandlerDeathTest = ::testing::Test;

// A place function writes the file and line into the caller's buffer; its text goes in parentheses
// after the words.
void place_in_test_file(char* text, std::size_t size) { std::snprintf(text, size, "test.ged, line 5"); }

// The DeathTest suffix makes googletest run these tests before the others. Each child installs the
// program's handler itself, so the parent's handler stays as it was.
TEST_F(ProgramHandlerDeathTest, EveryOtherNumberIsAFatalMessageWithItsWords) {
  char record[] = "0 @N9@ SOUR huge";
  char id[] = "@I1@";
  // Each length matches its text: 16, 4 and 6 characters.
  GedNode record_line{record, nullptr, nullptr, nullptr, 16};
  GedNode id_line{id, nullptr, nullptr, nullptr, 4};
  char header_line[] = "0 HEAD";
  GedNode other_line{header_line, nullptr, nullptr, nullptr, 6};
  struct Row {
    std::int16_t number;
    GedErrorContext context;
    GedNode* node;
    GedErrorPlace place;
    // The rows are regular expressions, so the parentheses around the place are escaped.
    const char* text;  // a regular expression
  };
  // For 204, the place replaces other_line's text; for 304 and 406, the node's text follows the
  // words after a colon, and for 406 it comes after the "in a.ged" taken from the context; 300 has
  // no words and keeps the "has occurred" form.
  const Row rows[] = {
      {1, {}, nullptr, nullptr,
       "^GEDCOM ERROR:  Memory Error Number 1: the bookkeeping of a memory pool is damaged\n$"},
      {101, {}, nullptr, nullptr,
       "^GEDCOM ERROR:  IO Error Number 101: cannot read on to the next level number in the GEDCOM file\n$"},
      // The place names file and line; the line the reader held would only mislead.
      {204, {}, &other_line, place_in_test_file,
       "^GEDCOM ERROR:  Bad GEDCOM Error Number 204: a tag of 32 characters or more \\(test.ged, line 5\\)\n$"},
      {300, {}, nullptr, nullptr, "^GEDCOM ERROR:  GEDPROC Error Number 300 has occurred\n$"},  // never raised
      {304, {}, &record_line, nullptr,
       "^GEDCOM ERROR:  GEDPROC Error Number 304: cannot read a record: 0 @N9@ SOUR huge\n$"},
      {406, {"a.ged", 0, nullptr}, &id_line, nullptr,
       "^GEDCOM ERROR:  GEDHASH Error Number 406: a cross-reference id defined twice in a.ged: @I1@\n$"},
      {410, {}, nullptr, nullptr, "^GEDCOM ERROR:  GEDHASH Error Number 410: cannot open a file\n$"},
      {410, {"rules", ENOENT, nullptr}, nullptr, nullptr,
       "^GEDCOM ERROR:  GEDHASH Error Number 410: cannot open rules: No such file or directory\n$"},
  };
  for (const Row& row : rows) {
    EXPECT_EXIT(
        {
          ged_set_error_handler(gedcom_error_handler);
          ged_set_error_place(row.place);
          ged_error_with(row.number, row.node, row.context);
        },
        ::testing::ExitedWithCode(kFatalExitStatus), row.text)
        << row.number;
  }
}

}  // namespace
