#include "gedcom/record_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gedcom/node_tree.h"
#include "gedlib/ged_warning.h"
#include "gedlib/memory_pool.h"
#include "tests/support/test_support.h"

namespace {

// One line per node, "LEVEL TEXT", joined by "|".
int dump_line(int level, GedNode* node, void* out, void*) {
  auto* text = static_cast<std::string*>(out);
  if (!text->empty()) *text += "|";
  *text += std::to_string(level) + " " + (node->text != nullptr ? node->text : "(null)");
  return 1;
}

std::string dump(GedNode* root) {
  std::string text;
  if (root != nullptr) ged_traverse(root, 0, 0, dump_line, &text, nullptr);
  return text;
}

struct Read {
  std::string tree;
  int status;
};

// Reads every record of the bytes, each with its status, until status 0 or a null record. Every
// test runs twice: with the stream's usual buffer (lines read whole from it) and with a buffer of
// 7 bytes, which nearly every line runs past (lines read byte by byte).
class ReaderTest : public test_support::TempDirTest, public ::testing::WithParamInterface<std::size_t> {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    pool_ = pool_select(pool_create(20000, sizeof(GedNode)));
  }
  void TearDown() override {
    pool_select(pool_);
    pool_destroy();
    if (file_ != nullptr) std::fclose(file_);
    TempDirTest::TearDown();
  }

  void open(const std::string& bytes) {
    test_support::write_bytes("in.ged", test_support::Bytes(bytes.begin(), bytes.end()));
    if (file_ != nullptr) std::fclose(file_);
    file_ = std::fopen("in.ged", "rb");
    if (GetParam() != 0) std::setvbuf(file_, nullptr, _IOFBF, GetParam());
  }

  Read next(std::uint32_t buffer = kDataRecordBuffer) {
    std::int16_t status = -9;
    GedNode* root = ged_read_record(file_, &status, buffer);
    return {root == nullptr ? "(null)" : dump(root), status};
  }

  std::vector<std::string> all(const std::string& bytes, std::uint32_t buffer = kDataRecordBuffer) {
    open(bytes);
    std::vector<std::string> records;
    for (int guard = 0; guard < 100; ++guard) {
      const Read read = next(buffer);
      records.push_back(read.tree + " #" + std::to_string(read.status));
      if (read.status == 0 || read.status == 3 || read.tree == "(null)") break;
    }
    return records;
  }

  MemoryPool* pool_ = nullptr;
  std::FILE* file_ = nullptr;
};

TEST_P(ReaderTest, ReadsRecordsWithTheirStatus) {
  open("0 @I1@ INDI\r\n1 NAME John /Smith/ \r\n2 GIVN John\r\n1 SEX M\r\n0 TRLR\r\n");
  std::int16_t status = 0;
  GedNode* root = ged_read_record(file_, &status, kDataRecordBuffer);
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(status, kReadMore);
  EXPECT_STREQ(root->text, "@I1@ INDI");
  EXPECT_STREQ(ged_xref(root), "@I1@ INDI");
  EXPECT_STREQ(ged_tag(root), "INDI");
  EXPECT_STREQ(ged_value(root), "");
  EXPECT_STREQ(ged_value(root->first_child), "John /Smith/ ");  // the trailing blank stays
  EXPECT_EQ(dump(root), "0 @I1@ INDI|1 NAME John /Smith/ |2 GIVN John|1 SEX M");
  EXPECT_EQ(root->first_child->next_sibling->parent, root);

  EXPECT_EQ(next().tree, "0 TRLR");
  const Read end = next();
  EXPECT_EQ(end.tree, "0 ");
  EXPECT_EQ(end.status, kReadEndOfFile);
  EXPECT_TRUE(take_errors().empty());
}

TEST_P(ReaderTest, ANodesTextLengthEndsAtANulInItsTagOrId) {
  // Later records too: the first is read before the stream's buffer holds whole lines.
  const char bytes[] = "0 HEAD\n0 @I1@ INDI\n1 SEX\0\0 F\n0 @I\0@ INDI\n0 TRLR\n";
  open(std::string(bytes, sizeof bytes - 1));
  for (int record = 0; record < 3; ++record) {
    std::int16_t status = 0;
    GedNode* root = ged_read_record(file_, &status, kDataRecordBuffer);
    ASSERT_NE(root, nullptr);
    for (GedNode* node = root; node != nullptr; node = node->first_child) {
      EXPECT_EQ(node->text_length, std::strlen(node->text)) << node->text;
    }
  }
  take_errors();
}

TEST_P(ReaderTest, TheLastRecordComesWithStatus3) {
  EXPECT_EQ(all("0 HEAD\n1 CHAR UTF-8\n0 TRLR\n\n  \n"),
            (std::vector<std::string>{"0 HEAD|1 CHAR UTF-8 #2", "0 TRLR #3"}));
}

TEST_P(ReaderTest, LineEndsBlankLinesAndCtrlZReadAlike) {
  const std::vector<std::string> expected = {"0 @F1@ FAM|1 HUSB @I1@|1 CHIL @I2@ #2", "0 TRLR #3"};
  for (const char* end : {"\r\n", "\n", "\r", "\n\r"}) {
    const std::string e = end;
    const std::string file = "0 @F1@ FAM" + e + "1 HUSB @I1@" + e + e + "1 CHIL @I2@" + e + e + e + "0 TRLR" + e + "\x1A";
    EXPECT_EQ(all(file), expected) << "line end " << (e == "\r\n" ? "CR LF" : e == "\n" ? "LF" : e == "\r" ? "CR" : "LF CR");
  }
  EXPECT_TRUE(take_errors().empty());
}

TEST_P(ReaderTest, AByteOrderMarkAtTheStartIsPassedOver) {
  EXPECT_EQ(all("\xEF\xBB\xBF" "0 HEAD\r\n0 TRLR\r\n"), (std::vector<std::string>{"0 HEAD #2", "0 TRLR #3"}));
  EXPECT_TRUE(take_errors().empty());
}

TEST_P(ReaderTest, LinesTooDeepAreDropped) {
  EXPECT_EQ(all("0 A\n1 B\n3 C\n2 D\n"), std::vector<std::string>{"0 A|1 B|2 D #3"});
  EXPECT_EQ(all("0 A\n1 B\n3 C\n4 C2\n2 D\n1 E\n"), std::vector<std::string>{"0 A|1 B|2 D|1 E #3"});
}

TEST_P(ReaderTest, NoteLinesAndTheirContinuationsAreLeftOutFromTheThirdLineOn) {
  // A NOTE as the record's second line is kept with its CONT lines; later ones are left out.
  EXPECT_EQ(all("0 @I1@ INDI\n1 NOTE first\n2 CONT more\n1 NAME Ann\n1 NOTE later\n2 CONT gone\n"
                "2 CONC gone too? no: CONC is no CONT\n1 SEX F\n2 CONT kept behind SEX\n0 TRLR\n"),
            (std::vector<std::string>{"0 @I1@ INDI|1 NOTE first|2 CONT more|1 NAME Ann|2 CONC gone too? no: CONC is no CONT|"
                                      "1 SEX F|2 CONT kept behind SEX #2",
                                      "0 TRLR #3"}));
  // A level-0 NOTE without an id is swallowed by the record before it; one with an id is a record.
  EXPECT_EQ(all("0 @I1@ INDI\n1 SEX F\n0 NOTE loose\n1 CONT text\n0 @N1@ NOTE kept\n1 CONT text\n0 TRLR\n"),
            (std::vector<std::string>{"0 @I1@ INDI|1 SEX F #2", "0 @N1@ NOTE kept|1 CONT text #2", "0 TRLR #3"}));
}

TEST_P(ReaderTest, ARecordFollowedOnlyByLeftOutNotesEndsWithStatus0) {
  EXPECT_EQ(all("0 @I1@ INDI\n1 SEX F\n1 NOTE a\n2 CONT b\n"), std::vector<std::string>{"0 @I1@ INDI|1 SEX F #0"});
}

TEST_P(ReaderTest, LineSyntaxErrorsAreReportedWithTheirLineAndReadingGoesOn) {
  struct Row {
    std::string line;
    std::vector<int> errors;
  };
  const Row rows[] = {
      {"0 @" + std::string(20, 'X') + "@ INDI", {}},        // 20 characters: fine
      {"0 @" + std::string(21, 'X') + "@ INDI", {202}},     // the 21st
      {"0 @I\x80" "1@ INDI", {201}},
      {"0 @I1 INDI", {205}},                                // the line ends inside the id
      {"0 " + std::string(31, 'T'), {}},
      {"0 " + std::string(32, 'T') + " value", {204}},
      {"0 T\xC3\xA4G value \xC3\xA4", {203}},               // a value is not checked
      {"0 @I1@\xC3\xA4 INDI", {203}},                       // a tag right behind an id is
      {"0 @I1@ \xC3\xA4 INDI", {}},                         // ... and one behind a blank is not
      {"x0 HEAD", {206}},
  };
  for (const Row& row : rows) {
    const std::vector<std::string> records = all(row.line + "\n");
    EXPECT_EQ(take_errors(), row.errors) << row.line;
    EXPECT_EQ(records.size(), 1u) << row.line;
  }
}

TEST_P(ReaderTest, ALineReportsEachOfItsFaultsOnce) {
  const std::string tag(5000, '\xE9');  // every byte outside 20h..7Fh, far more than 31 of them
  const std::string id(5000, '\x01');
  EXPECT_EQ(all("0 @I1@ INDI\n1 " + tag + " x\n1 SEX F\n"), std::vector<std::string>{"0 @I1@ INDI|1 " + tag + " x|1 SEX F #3"});
  EXPECT_EQ(take_errors(), (std::vector<int>{203, 204}));
  all("0 @" + id + "@ INDI\n0 TRLR\n");
  EXPECT_EQ(take_errors(), (std::vector<int>{201, 202}));
  // Stray text before the file's first line: one 206, however many lines it takes.
  all("<p>pasted text\n<p>and more\n0 HEAD\n0 TRLR\n");
  EXPECT_EQ(take_errors(), std::vector<int>{206});
}

// Where a handler sees a report: its number, the line shown and the offset the reader gives.
struct PlacedReport {
  int number;
  std::string line;
  long offset;
  bool operator==(const PlacedReport&) const = default;
};
std::vector<PlacedReport> g_placed;

std::int16_t place_report(std::int16_t number, GedNode* node) {
  g_placed.push_back({number, node != nullptr ? node->text : "", ged_error_offset()});
  return 1;
}

TEST_P(ReaderTest, ALineWithALevelOfMoreThanTwoDigitsIsReportedAndPassedOver) {
  struct Case {
    std::string file;
    std::vector<std::string> records;
    std::vector<PlacedReport> reports;
  };
  const Case cases[] = {
      {"0 @I1@ INDI\n99 X\n1 NAME Ann\n", {"0 @I1@ INDI|1 NAME Ann #3"}, {}},  // two digits: only too deep
      {"00 HEAD\n01 CHAR UTF-8\n", {"0 HEAD|1 CHAR UTF-8 #3"}, {}},
      {"0 @I1@ INDI\n100 X\n1 NAME Ann\n", {"0 @I1@ INDI|1 NAME Ann #3"}, {{206, "100 X", 12}}},
      // Numbers that overflowed or wrapped round to level 1.
      {"0 @I1@ INDI\n1 NAME Ann\n9999999999 @I2@ INDI\n2 GIVN Ann\n",
       {"0 @I1@ INDI|1 NAME Ann|2 GIVN Ann #3"}, {{206, "9999999999 @I2@ INDI", 23}}},
      {"0 @I1@ INDI\r\n4294967297 NAME Bo\r\n65537 SEX M\r\n0 TRLR\r\n", {"0 @I1@ INDI #2", "0 TRLR #3"},
       {{206, "4294967297 NAME Bo", 13}, {206, "65537 SEX M", 33}}},
      {"000 HEAD\n0 TRLR\n", {"0 TRLR #3"}, {{206, "000 HEAD", 0}}},  // the first line
      {"0 @I1@ INDI\n1 SEX F\n123", {"0 @I1@ INDI|1 SEX F #3"}, {{206, "123", 20}}},  // the last line
      {"0 @I1@ INDI\n1 SEX F\n" + std::string(300, '7') + "\n", {"0 @I1@ INDI|1 SEX F #3"},
       {{206, std::string(200, '7'), 20}}},  // shown cut
  };
  ged_set_error_handler(place_report);
  for (const Case& c : cases) {
    g_placed.clear();
    EXPECT_EQ(all(c.file), c.records) << c.file;
    EXPECT_EQ(g_placed, c.reports) << c.file;
  }
}

// The warnings a handler sees: number, the line's text and the offset the reader gives.
std::vector<PlacedReport> g_warnings;

void place_warning(std::int16_t number, const GedNode* node) {
  g_warnings.push_back({number, node != nullptr ? node->text : "", ged_error_offset()});
}

TEST_P(ReaderTest, ALineWithoutALevelContinuesTheLineBeforeAsACont) {
  struct Case {
    std::string file;
    std::vector<std::string> records;
    std::vector<PlacedReport> warnings;
  };
  const Case cases[] = {
      // A value broken by a bare LF inside CR LF lines (as an HTML note pasted into a program).
      {"0 @I1@ INDI\r\n1 NOTE <div>a</div>\n<p>b</p>\r\n1 SEX F\r\n0 TRLR\r\n",
       {"0 @I1@ INDI|1 NOTE <div>a</div>|2 CONT <p>b</p>|1 SEX F #2", "0 TRLR #3"}, {{501, "<p>b</p>", 33}}},
      // Behind a CONT or CONC line it stands beside it; behind the level-0 line, below it.
      {"0 @N1@ NOTE a\n1 CONT b\nc\n1 CONC d\n  e \n0 @I1@ INDI\nf\n",
       {"0 @N1@ NOTE a|1 CONT b|1 CONT c|1 CONC d|1 CONT e  #2", "0 @I1@ INDI|1 CONT f #3"},
       {{501, "c", 23}, {501, "e ", 36}, {501, "f", 51}}},
      // Several in a row, and one at the end of the file without a line end.
      {"0 @I1@ INDI\n1 NAME Ann\nx\ny", {"0 @I1@ INDI|1 NAME Ann|2 CONT x|2 CONT y #3"},
       {{501, "x", 23}, {501, "y", 25}}},
      // With a left-out note or a dropped line, the continuation goes too, silently.
      {"0 @I1@ INDI\n1 SEX F\n1 NOTE gone\nalso gone\n2 CONT gone\n1 NAME Ann\n3 DEEP\nlost\n",
       {"0 @I1@ INDI|1 SEX F|1 NAME Ann #3"}, {}},
  };
  ged_set_warning_handler(place_warning);
  for (const Case& c : cases) {
    g_warnings.clear();
    EXPECT_EQ(all(c.file), c.records) << c.file;
    EXPECT_EQ(g_warnings, c.warnings) << c.file;
    EXPECT_TRUE(take_errors().empty()) << c.file;
  }
  ged_set_warning_handler(nullptr);
}

TEST_P(ReaderTest, TextBeforeTheFirstLineStaysError206) {
  ged_set_warning_handler(place_warning);
  g_warnings.clear();
  ged_set_error_handler(place_report);
  g_placed.clear();
  EXPECT_EQ(all("junk\n0 HEAD\nmore\n0 TRLR\n"), (std::vector<std::string>{"0 HEAD|1 CONT more #2", "0 TRLR #3"}));
  ASSERT_EQ(g_placed.size(), 1u);
  EXPECT_EQ(g_placed[0].number, 206);
  EXPECT_EQ(g_warnings, (std::vector<PlacedReport>{{501, "more", 12}}));
  ged_set_warning_handler(nullptr);
}

TEST_P(ReaderTest, ARecordLargerThanItsFirstBufferIsReadWhole) {
  std::string file = "0 @S1@ SOUR\n";
  for (int i = 0; i < 2000; ++i) file += "1 TEXT line " + std::to_string(i) + " of a long source\n";
  file += "0 TRLR\n";
  const std::vector<std::string> records = all(file, kPointedRecordBuffer);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_NE(records[0].find("1 TEXT line 1999 of a long source #2"), std::string::npos);
  EXPECT_TRUE(take_errors().empty());
}

TEST_P(ReaderTest, ARecordOverOneMebibyteIsError304NamingItsFirstLine) {
  std::string file = "0 @N9@ SOUR huge\n";
  while (file.size() <= kMaxRecordText) file += "1 TEXT " + std::string(100, 'x') + "\n";
  file += "0 TRLR\n";
  open(file);
  ged_set_error_handler(nullptr);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(next().tree, "(null)");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "GEDCOM ERROR:  GEDPROC Error Number 304 has occurred\nLINE: 0 @N9@ SOUR huge\n"
            "DETAIL: cannot read a record\n");
}

TEST_P(ReaderTest, AfterARecordThatDidNotFitReadingGoesOnAtTheNextLine) {
  // The record runs out of room far inside its long line, at the line's last byte, at its line end.
  const std::string start = "0 @I1@ INDI\n1 NOTE ";
  for (const std::size_t length : {std::size_t{3} << 20, kMaxRecordText - start.size(), kMaxRecordText - start.size() + 1}) {
    open(start + std::string(length, 'x') + "\n1 SEX F\n0 TRLR\n");
    EXPECT_EQ(next().tree, "(null)") << length;
    EXPECT_EQ(next().tree, "0 SEX F") << length;  // a record of its own, shown from level 0
    EXPECT_EQ(next().tree, "0 TRLR") << length;
    EXPECT_EQ(take_errors(), std::vector<int>{304}) << length;
  }
}

TEST_P(ReaderTest, WithoutACurrentPoolNothingIsRead) {
  open("0 HEAD\n");
  pool_select(nullptr);
  EXPECT_EQ(next().tree, "(null)");
  EXPECT_EQ(take_errors(), std::vector<int>{304});
}

TEST_P(ReaderTest, RecordsWriteBackAsGedcomLines) {
  open("0 @S3@ SUBM\n1 NAME Ann\n2 GIVN Ann\n");
  std::int16_t status = 0;
  GedNode* root = ged_read_record(file_, &status, kDataRecordBuffer);
  std::FILE* out = std::fopen("out.ged", "wb");
  ged_write_record(root, out, 0);
  ged_write_record(root->first_child, out, 4);
  std::fclose(out);
  const test_support::Bytes bytes = test_support::read_bytes("out.ged");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "0 @S3@ SUBM\r\n1 NAME Ann\r\n2 GIVN Ann\r\n4 NAME Ann\r\n5 GIVN Ann\r\n");
}

INSTANTIATE_TEST_SUITE_P(StreamBuffers, ReaderTest, ::testing::Values(std::size_t{0}, std::size_t{7}),
                         [](const auto& info) { return info.param == 0 ? std::string("Usual") : std::string("Tiny"); });

}  // namespace

namespace {

// Every record of a file as text, and the errors reported on the way, read through a stream with
// the given buffer size (0: the usual one).
struct FileReading {
  std::string records;
  std::vector<int> errors;
  int warnings = 0;
};

std::vector<int> g_real_errors;
int g_real_warnings = 0;

void count_real_warning(std::int16_t, const GedNode*) { ++g_real_warnings; }

std::int16_t record_real_error(std::int16_t number, GedNode*) {
  g_real_errors.push_back(number);
  return 1;
}

FileReading read_file(const std::string& path, std::size_t buffer) {
  FileReading reading;
  g_real_errors.clear();
  g_real_warnings = 0;
  ged_set_error_handler(record_real_error);
  ged_set_warning_handler(count_real_warning);
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (buffer != 0) std::setvbuf(file, nullptr, _IOFBF, buffer);
  MemoryPool* pool = pool_select(pool_create(35000, sizeof(GedNode)));
  std::int16_t status = kReadMore;
  while (status != kReadEndOfFile && status != kReadLastRecord) {
    GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
    if (record == nullptr) break;
    reading.records += dump(record) + "\n";
    pool_reset();
  }
  pool_select(pool);
  pool_destroy();
  std::fclose(file);
  ged_set_error_handler(nullptr);
  ged_set_warning_handler(nullptr);
  reading.errors = g_real_errors;
  reading.warnings = g_real_warnings;
  return reading;
}

// The public sample files read to their ends, the same whichever way their lines are read.
TEST(RealFiles, ReadToTheEndAlikeThroughEitherPath) {
  const std::string folder = KINFOLD_SHARED_GEDCOM;
  if (!test_support::file_exists(folder)) GTEST_SKIP() << folder << " is not there";
  for (const char* name : {"555SAMPLE.GED", "English+Tudor+Royal+Family.ged", "EnglishTudorRoyalFamily.ged",
                           "Queen.ged", "TGC551.ged", "TGC551LF.ged", "TGC55C.ged", "TGC55CLF.ged",
                           "USPresidentsTrees.ged", "bourbon.ged", "pres2020.ged", "royal92.ged"}) {
    const std::string path = folder + "/" + name;
    if (!test_support::file_exists(path)) continue;
    const FileReading usual = read_file(path, 0);
    const FileReading tiny = read_file(path, 7);
    EXPECT_EQ(usual.records, tiny.records) << name;
    EXPECT_NE(usual.records.find("\n0 TRLR\n"), std::string::npos) << name;  // to the end
    // Queen.ged's bare LFs inside values leave text without a level: continuations, no errors.
    EXPECT_EQ(usual.errors, std::vector<int>{}) << name;
    EXPECT_EQ(usual.warnings > 0, std::string(name) == "Queen.ged") << name;
  }
}

}  // namespace
