/*
 * Tests HelpFile::parse, topic lookup and load_help_file, then checks the help file shipped in the
 * data directory. The table cases pair a text and a context with the title and body expected; a
 * parameterized suite runs each as its own named test. The load tests write files into a temporary
 * directory the fixture provides.
 */
#include "app/desktop/help_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using Lines = std::vector<std::string>;

struct LookupCase {
  const char* name;
  const char* text;
  int context;
  const char* title;
  Lines body;
};

// In body_kept_as_written the blank line after the heading and the final tab-only line are
// dropped, while the inner blank line and the spaces around "indented" stay. A bad heading such as
// ".topic x" or ".topic 3x" makes no topic, and its lines join neither it nor the topic before.
const LookupCase kLookupCases[] = {
    {"own_topic_among_others", ".topic 2 Two\ntwo\n.topic 12 Twelve\ntwelve\n.topic default Any\nany\n", 12,
     "Twelve", {"twelve"}},
    {"fallback_for_context_without_topic", ".topic 2 Two\ntwo\n.topic default Any\nany\n", 3, "Any", {"any"}},
    {"fallback_before_numbered_topics", ".topic default Any\nany\n.topic 2 Two\ntwo\n", 2, "Two", {"two"}},
    {"builtin_notice_without_fallback", ".topic 2 Two\ntwo\n", 5, "Help", {"No help is available for this item."}},
    {"comments_dropped_everywhere", "; head\n.topic 1 One\n; inside\nfirst\n;\nsecond\n; tail\n", 1, "One",
     {"first", "second"}},
    {"body_kept_as_written", ".topic 1 One\n\n  indented  \n\nafter blank\n\t\n", 1, "One",
     {"  indented  ", "", "after blank"}},
    {"semicolon_inside_line_is_text", ".topic 1 One\nkeys; more keys\n", 1, "One", {"keys; more keys"}},
    {"crlf_line_ends", ".topic 1 One\r\nfirst\r\nsecond\r\n", 1, "One", {"first", "second"}},
    {"last_line_without_line_feed", ".topic 1 One\nfirst", 1, "One", {"first"}},
    {"title_of_several_words_trimmed", ".topic   7\t DOS  Shell  \nbody\n", 7, "DOS  Shell", {"body"}},
    {"heading_without_title", ".topic 4\nbody\n", 4, "", {"body"}},
    {"later_duplicate_replaces", ".topic 1 Old\nold\n.topic 1 New\nnew\n", 1, "New", {"new"}},
    {"dotted_word_is_body_text", ".topic 1 One\n.topics are listed\n.topic\n", 1, "One", {".topics are listed"}},
    {"bad_heading_body_not_in_previous_topic", ".topic 1 One\none\n.topic x Bad\nbad\n.topic 2 Two\ntwo\n", 1, "One",
     {"one"}},
    {"bad_heading_is_no_topic", ".topic default Any\nany\n.topic 3x Bad\nbad\n", 3, "Any", {"any"}},
    {"negative_context_is_no_topic", ".topic default Any\nany\n.topic -1 Bad\nbad\n", -1, "Any", {"any"}},
    {"lines_before_first_topic_ignored", "stray\n.topic 1 One\none\n", 1, "One", {"one"}},
};

class HelpLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(HelpLookup, GivesTheTopicAsWritten) {
  const LookupCase& c = GetParam();
  const HelpFile file = HelpFile::parse(c.text);
  const HelpTopic& topic = file.topic(c.context);
  EXPECT_EQ(topic.title, c.title);
  EXPECT_EQ(topic.body, c.body);
}

INSTANTIATE_TEST_SUITE_P(Cases, HelpLookup, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return std::string{info.param.name}; });

TEST(HelpFileTest, FallbackIsNoTopicOfItsOwn) {
  const HelpFile file = HelpFile::parse(".topic default Any\nany\n.topic 0 Zero\nzero\n.topic x Bad\nbad\n");
  // Context 1 has no topic of its own, yet topic(1) still gives the fallback: has_topic is false
  // for contexts that reach the default.
  EXPECT_TRUE(file.has_topic(0));
  EXPECT_FALSE(file.has_topic(1));
  EXPECT_EQ(file.topic(1).title, "Any");
}

class HelpFileLoadTest : public test_support::TempDirTest {};

TEST_F(HelpFileLoadTest, ReadsTheFileAtThePath) {
  // Binary mode writes the CR LF ends as given on every platform, so the parser, not the stream,
  // has to deal with them.
  std::ofstream{"HELP.HLP", std::ios::binary} << ".topic 9 Windows\r\nwindows\r\n.topic default Any\r\nany\r\n";
  const auto file = load_help_file("HELP.HLP");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->topic(9).body, Lines{"windows"});
  EXPECT_EQ(file->topic(10).title, "Any");
}

TEST_F(HelpFileLoadTest, NothingWhenTheFileCannotBeOpened) {
  EXPECT_FALSE(load_help_file("MISSING.HLP").has_value());
  // A path that names a directory gives nothing as well.
  EXPECT_FALSE(load_help_file(directory_).has_value());
}

TEST_F(HelpFileLoadTest, EmptyFileGivesTheBuiltinNotice) {
  // The unnamed stream creates an empty file and closes it at the end of the statement.
  std::ofstream{"EMPTY.HLP"};
  const auto file = load_help_file("EMPTY.HLP");
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(file->topic(0).title, "Help");
}

// The help window shows about 54 columns without scrolling sideways.
constexpr std::size_t kShippedLineWidth = 54;

// For every listed context the topic must have a title, five to fifteen body lines, and no line
// longer than the window shows without scrolling.
TEST(ShippedHelpFile, HasAShortTopicForEveryHelpContext) {
  const auto file = load_help_file(KINFOLD_DATA "/KINFOLD.HLP");
  ASSERT_TRUE(file.has_value());
  for (int context : {0, 2, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 19, 20, 29, 30, 31, 33, 34, 35, 36, 37}) {
    SCOPED_TRACE("context " + std::to_string(context));
    ASSERT_TRUE(file->has_topic(context));
    const HelpTopic& topic = file->topic(context);
    EXPECT_FALSE(topic.title.empty());
    EXPECT_GE(topic.body.size(), 5u);
    EXPECT_LE(topic.body.size(), 15u);
    for (const std::string& line : topic.body) EXPECT_LE(line.size(), kShippedLineWidth) << line;
  }
}

TEST(ShippedHelpFile, DesktopTopicIsTheFallback) {
  const auto file = load_help_file(KINFOLD_DATA "/KINFOLD.HLP");
  ASSERT_TRUE(file.has_value());
  ASSERT_FALSE(file->has_topic(1));
  // With no topic of its own, context 1 gets the fallback, which must be the same topic as context
  // 0.
  EXPECT_EQ(file->topic(1).title, file->topic(0).title);
  EXPECT_EQ(file->topic(1).body, file->topic(0).body);
}

}  // namespace
