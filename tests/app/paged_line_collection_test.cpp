/*
 * Checks that VPagedLineCollection splits a report file into lines and gives back any line by
 * index. It reads the file in pages, loading one page at a time, and reports its errors through a
 * callback. Construction scans the file at once, so each test writes the file into the temporary
 * directory before constructing. expected_lines gives the reference split every case is compared
 * with, and numbered_lines builds files that span many pages. pageLoads() and pageCount() show how
 * many pages were read, and isFile() must recognise the read file under relative, absolute and
 * linked paths.
 */
#include "app/desktop/paged_line_collection.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

void write_text(const std::string& path, const std::string& text) {
  // The bytes are taken from the string unchanged, so carriage returns and Ctrl-Z reach the file
  // as written.
  test_support::write_bytes(path, test_support::Bytes(text.begin(), text.end()));
}

// The lines one read after another gives, by the viewer's rule: up to a line feed or 200
// characters, shown up to a carriage return, line feed or Ctrl-Z.
std::vector<std::string> expected_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  // Marks characters gathered since the last break. A last line without a line feed is still
  // counted, while a file ending in a line feed gets no extra empty line.
  bool pending = false;
  for (char c : text) {
    if (c == '\n') {
      lines.push_back(line);
      line.clear();
      pending = false;
      continue;
    }
    line.push_back(c);
    pending = true;
    // The cut at 200 leaves a following line feed to close an empty line: 200 'a', "\n", "next\n"
    // gives the 200 a's, "", then "next".
    if (line.size() == 200) {
      lines.push_back(line);
      line.clear();
      pending = false;
    }
  }
  if (pending) lines.push_back(line);
  // The explicit length of 3 keeps exactly these three stop characters; "shown\rhidden" is shown
  // as "shown".
  for (std::string& shown : lines) shown = shown.substr(0, shown.find_first_of(std::string("\r\n\x1A", 3)));
  return lines;
}

std::string numbered_lines(int count, const std::string& padding = "") {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + padding + "\r\n";
  return text;
}

class PagedLinesTest : public test_support::TempDirTest {
 protected:
  std::vector<std::string> errors_;
  // Every collection gets a reporter appending to errors_, so a test can compare all messages
  // reported, in order.
  VPagedLineCollection::ErrorReporter reporter() {
    return [this](const char* text) { errors_.emplace_back(text); };
  }
};

TEST_F(PagedLinesTest, EveryLineComesOnceAndInOrderDownAndUpAcrossPages) {
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string long_line(450, 'x');
  // With 430 dots a line is 6 + 430 characters plus "\r", so it splits into 200, 200 and 37
  // characters, and the last is shown as 36.
  const Case cases[] = {
      {"short report lines", numbered_lines(5000)},
      {"lines longer than 200 characters", numbered_lines(300, std::string(430, '.'))},
      {"a line of exactly 200 characters is followed by an empty one", std::string(200, 'a') + "\n" + "next\n"},
      {"no line feed at the end", numbered_lines(700) + "last"},
      {"carriage return and Ctrl-Z end what is shown", "shown\rhidden\nshown\x1Ahidden\n" + numbered_lines(400)},
  };
  for (const Case& c : cases) {
    write_text("report", c.text);
    VPagedLineCollection lines("report", 1000, reporter());
    const std::vector<std::string> expected = expected_lines(c.text);
    ASSERT_TRUE(lines.valid()) << c.name;
    ASSERT_EQ(lines.lineCount(), static_cast<std::int32_t>(expected.size())) << c.name;
    // The width is 201 in every case, whatever the lines hold.
    EXPECT_EQ(lines.maxWidth(), 201);
    for (std::int32_t i = 0; i < lines.lineCount(); ++i) {
      const char* line = lines.at(i);
      ASSERT_NE(line, nullptr) << c.name << " line " << i;
      ASSERT_EQ(std::string(line), expected[i]) << c.name << " line " << i;
    }
    // Downwards each page was read once: the first by the scan, each further one on crossing.
    EXPECT_EQ(lines.pageLoads(), lines.pageCount()) << c.name;
    // Going back up revisits pages already passed; only the text is checked here, not the loads.
    for (std::int32_t i = lines.lineCount() - 1; i >= 0; --i) ASSERT_EQ(std::string(lines.at(i)), expected[i]) << c.name;
    EXPECT_TRUE(errors_.empty());
  }
}

// An index past the end gives the last line. The scan holds page 0 and one load brings in the last
// page, so two loads suffice among more than 1000 pages.
TEST_F(PagedLinesTest, JumpingToTheEndReadsOnlyTheLastPage) {
  write_text("report", numbered_lines(100000));
  VPagedLineCollection lines("report", 1000, reporter());
  ASSERT_EQ(lines.lineCount(), 100000);
  EXPECT_GT(lines.pageCount(), 1000u);
  EXPECT_STREQ(lines.at(99999), "line 99999");
  EXPECT_STREQ(lines.at(2000000), "line 99999");  // past the end: the last line
  EXPECT_EQ(lines.pageLoads(), 2u);
}

TEST_F(PagedLinesTest, AnEmptyFileHasNoLines) {
  write_text("report", "");
  VPagedLineCollection lines("report", 1000, reporter());
  EXPECT_TRUE(lines.valid());
  EXPECT_EQ(lines.lineCount(), 0);
  // With no lines, at() gives nullptr rather than an empty string.
  EXPECT_EQ(lines.at(0), nullptr);
}

TEST_F(PagedLinesTest, FilesThatCannotBeShownAreRefusedWithTheirMessage) {
  VPagedLineCollection missing("no such report", 1000, reporter());
  EXPECT_FALSE(missing.valid());
  EXPECT_EQ(missing.maxWidth(), 0);

  write_text("report", numbered_lines(4));
  // The fourth argument caps the line count: 4 lines over a cap of 3 is refused, and exactly 3 is
  // accepted.
  VPagedLineCollection too_long("report", 1000, reporter(), 3);
  EXPECT_FALSE(too_long.valid());
  write_text("report", numbered_lines(3));
  VPagedLineCollection just_fits("report", 1000, reporter(), 3);
  EXPECT_TRUE(just_fits.valid());

  // The messages come in construction order, and the trailing blank belongs to the second one.
  EXPECT_EQ(errors_, (std::vector<std::string>{"Invalid drive or directory", "Too many lines in file "}));
}

TEST_F(PagedLinesTest, LinesTheFileLostSinceTheScanShowAsNothing) {
  write_text("report", numbered_lines(2000));
  VPagedLineCollection lines("report", 1000, reporter());
  write_text("report", numbered_lines(10));
  EXPECT_STREQ(lines.at(5), "line 5");  // page 0 is still in memory
  EXPECT_EQ(lines.at(1999), nullptr);
}

}  // namespace

// A compare rewrites its report under a viewer: the viewer must know whether a path names the
// very file it reads, whatever the path looks like.
TEST_F(PagedLinesTest, KnowsWhetherAPathNamesTheFileItReads) {
  write_text("Out.STD", numbered_lines(3));
  write_text("Other.STD", numbered_lines(3));
  // The link lives in the temporary directory; isFile must follow it to Out.STD.
  ASSERT_EQ(0, ::symlink("Out.STD", "link.STD"));
  VPagedLineCollection lines("Out.STD", VPagedLineCollection::kSmallestPage, reporter());
  EXPECT_TRUE(lines.isFile("Out.STD"));
  EXPECT_TRUE(lines.isFile(directory_ + "/Out.STD"));
  EXPECT_TRUE(lines.isFile("link.STD"));
  EXPECT_FALSE(lines.isFile("Other.STD"));
  EXPECT_FALSE(lines.isFile("missing.STD"));
  // A collection that could not open its file matches no path, not even its own name.
  VPagedLineCollection unreadable("missing.STD", VPagedLineCollection::kSmallestPage, reporter());
  EXPECT_FALSE(unreadable.isFile("missing.STD"));
}
