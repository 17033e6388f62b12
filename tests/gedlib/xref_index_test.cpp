// The cross-reference index: which lines define ids and where, the trailer, continuation
// volumes, lookups by pointer text, and the real GEDCOM files of the shared data folder.

#include "gedlib/xref_index.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/message_sink.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_node.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Bytes;
using test_support::files_starting_with;
using test_support::read_bytes;

// One error report as the handler saw it: its number and the node's text.
struct Report {
  int number;
  std::string line;  // the node's text, "" without one
  bool operator==(const Report&) const = default;
};

// Reports in the order they arrived; SetUp empties it.
std::vector<Report> g_reports;

std::int16_t capture(std::int16_t number, GedNode* node) {
  // A missing node or a node without text is recorded as "", which the expected reports spell out.
  g_reports.push_back({number, node != nullptr && node->text != nullptr ? node->text : ""});
  // Returns 1; with this handler the tests show the scan going on after a report.
  return 1;
}

// A decoded index entry: the offset of the defining line within its volume, and the volume, -1 for
// the first file and 0 for the .G00 continuation.
struct Location {
  std::int32_t offset;
  std::int16_t volume;
  bool operator==(const Location&) const = default;
};

void write_text(const std::string& path, const std::string& text) {
  test_support::write_bytes(path, Bytes(text.begin(), text.end()));
}

class XrefIndexTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    g_reports.clear();
    ged_set_error_handler(capture);
  }

  void TearDown() override {
    // Destroyed first, so that the data stream and any table file are closed before files and
    // directories are removed.
    xref_index_destroy(&index_);
    // The temporary directory is removed one level deep: what a test made below it goes first,
    // deepest first, also when the test failed half way.
    for (auto it = made_directories_.rbegin(); it != made_directories_.rend(); ++it) {
      if (DIR* dir = opendir(it->c_str())) {
        while (dirent* item = readdir(dir)) std::remove((*it + "/" + item->d_name).c_str());
        closedir(dir);
      }
      rmdir(it->c_str());
    }
    TempDirTest::TearDown();
  }

  // Only directories actually created are recorded, so TearDown removes none it did not make.
  bool make_directory(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0) return false;
    made_directories_.push_back(path);
    return true;
  }

  // As the conversion builds it: a memory table of 75 buckets and 30,000 bytes.
  XrefIndex* build(const std::string& path) { return xref_index_build(&index_, path.c_str(), nullptr, 75, 30000); }

  // The stored entry, read from the table itself (no volume is opened).
  std::optional<Location> entry(const std::string& id) {
    // Larger than the 6 bytes an id entry holds, so a longer stored value would show in length.
    unsigned char data[16];
    std::uint16_t length = 0;
    std::int16_t status = 0;
    gedhash_find(&index_, id.data(), static_cast<std::uint16_t>(id.size()), data, sizeof data, &length, &status);
    if (status != kGedHashFound) return std::nullopt;
    EXPECT_EQ(length, 6) << id;
    // Bytes 0 to 3 are the offset and bytes 4 and 5 the volume, little endian; data[3] is widened
    // to unsigned before the shift by 24 so that a high byte does not shift into the sign bit of
    // an int.
    return Location{static_cast<std::int32_t>(data[0] | data[1] << 8 | data[2] << 16 | static_cast<std::uint32_t>(data[3]) << 24),
                    static_cast<std::int16_t>(data[4] | data[5] << 8)};
  }

  // What data_file reads from its position to the next line end.
  std::string rest_of_line() {
    if (index_.data_file == nullptr) return "(no stream)";
    std::string line;
    // Stops at LF, CR or end of file, leaving the stream just behind the first line end.
    for (int c; (c = std::fgetc(index_.data_file)) != EOF && c != '\n' && c != '\r';) line += static_cast<char>(c);
    return line;
  }

  // Returns the reports and empties the list, so each check sees only what happened since the last
  // one.
  std::vector<Report> take_reports() { return std::exchange(g_reports, {}); }

  // Used directly with gedhash_find and gedhash_insert and read for table fields such as
  // entry_count, spread and file_handle.
  XrefIndex index_{};
  std::vector<std::string> made_directories_;
};

// ---------------------------------------------------------------------------------------------
// Which lines define ids

struct ScanCase {
  const char* name;
  std::string file;
  // Each id indexed (all in volume -1) and the text its line begins with.
  std::vector<std::pair<std::string, std::string>> ids;
};

// Each case rebuilds the index from its own file; the expected offset is where the given text
// first occurs in that file.
TEST_F(XrefIndexTest, IndexesTheIdsOfDefiningLinesAtTheirFirstDigit) {
  // "0 HEAD\n" is 7 bytes, "1 NOTE " 7 and the line end 1, so 105 x's make 120.
  const std::string padding = "0 HEAD\n1 NOTE " + std::string(120 - 15, 'x') + "\n";  // 120 bytes
  ASSERT_EQ(padding.size(), 120u);
  const ScanCase cases[] = {
      {"first line", "0 @I1@ INDI\n0 TRLR\n", {{"I1", "0 @I1@"}}},
      {"behind 120 bytes", padding + "0 @I1@ INDI\n0 TRLR\n", {{"I1", "0 @I1@"}}},
      {"header, source and pointer lines add nothing",
       "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 FAMC @F1@\n2 SOUR @S1@\n0 @F1@ FAM\n1 CHIL @I1@\n0 TRLR\n",
       {{"I1", "0 @I1@"}, {"F1", "0 @F1@"}}},
      {"CR LF and CR line ends", "0 @I1@ INDI\r\n1 NAME A\r\n0 @F1@ FAM\r1 HUSB @I1@\r0 TRLR\r",
       {{"I1", "0 @I1@"}, {"F1", "0 @F1@"}}},
      {"a level alone keeps its line's offset across the line end", "0 HEAD\n12\n@I1@ INDI\n0 TRLR\n",
       {{"I1", "12\n"}}},
      {"the level is not looked at, blanks and digits are passed over", "7  3 @I1@ X\n0 TRLR\n", {{"I1", "7 "}}},
      {"bytes before the level are passed over", "\xEF\xBB\xBF" "0 @I1@ INDI\n  \t0 @I2@ INDI\n0 TRLR\n",
       {{"I1", "0 @I1@"}, {"I2", "0 @I2@"}}},
      {"a tag is any word of letters", "0 _PUB\n0 T\n0 TR\n0 TRAILER\n0 @I1@ INDI\n0 TRLR\n", {{"I1", "0 @I1@"}}},
      {"ids of any byte values", "0 @I\xC3\xA9 1@ INDI\n0 TRLR\n", {{"I\xC3\xA9 1", "0 @I"}}},
      {"an unclosed id runs on to the next @", "0 @I1\n0 @I2@ INDI\n0 @I3@ INDI\n0 TRLR\n",
       {{"I1\n0 ", "0 @I1\n"}, {"I3", "0 @I3@"}}},
      {"an empty id is passed over", "0 @@ INDI\n0 @I1@ INDI\n0 TRLR\n", {{"I1", "0 @I1@"}}},
      {"a level of more than two digits defines nothing and is no trailer",
       "0 @I1@ INDI\n100 @I2@ INDI\n9999999999 @I3@ X\n4294967296 TRLR\n7 2 345 @I4@\n00 @I5@ INDI\n0 TRLR\n",
       {{"I1", "0 @I1@"}, {"I5", "00 @I5@"}}},
  };
  // The definition of the second case starts exactly at byte 120.
  EXPECT_EQ(cases[1].file.find("0 @I1@"), 120u);
  for (const ScanCase& c : cases) {
    SCOPED_TRACE(c.name);
    write_text("a.ged", c.file);
    // Each case reuses index_, so the previous one is destroyed first.
    xref_index_destroy(&index_);
    ASSERT_EQ(build("a.ged"), &index_);
    EXPECT_EQ(take_reports(), std::vector<Report>{});
    EXPECT_EQ(index_.entry_count, c.ids.size());
    for (const auto& [id, line] : c.ids) {
      EXPECT_EQ(entry(id), (Location{static_cast<std::int32_t>(c.file.find(line)), -1})) << id;
    }
  }
}

TEST_F(XrefIndexTest, StoresTheOffsetAndVolumeLittleEndian) {
  // 285 x's put the definition at byte 300.
  write_text("a.ged", "0 HEAD\n1 NOTE " + std::string(300 - 15, 'x') + "\n0 @I1@ INDI\n0 TRLR\n");
  ASSERT_EQ(build("a.ged"), &index_);
  unsigned char data[6] = {};
  std::uint16_t length = 0;
  std::int16_t status = 0;
  gedhash_find(&index_, "I1", 2, data, sizeof data, &length, &status);
  ASSERT_EQ(status, kGedHashFound);
  // 300 is 0x012C, stored 2C 01 00 00; volume -1 is FF FF.
  EXPECT_EQ(Bytes(data, data + 6), (Bytes{0x2C, 0x01, 0, 0, 0xFF, 0xFF}));  // 300, -1
}

struct TrailerCase {
  const char* name;
  std::string trailer_line;
  bool ends_the_scan;
};

TEST_F(XrefIndexTest, TheTrailerEndsTheScanJustBehindItsR) {
  // As the cases show, only upper-case TRLR as the tag of a line without an id ends the scan,
  // whatever its level or what follows it.
  const TrailerCase cases[] = {
      {"level 0", "0 TRLR", true},
      {"level 1", "1 TRLR", true},
      {"a longer tag beginning with TRLR", "0 TRLRX", true},
      {"a value behind it", "0 TRLR more", true},
      {"lower case", "0 trlr", false},
      {"mixed case", "0 TrLR", false},
      {"an id before it", "0 @T1@ TRLR", false},
  };
  for (const TrailerCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string head = "0 @I1@ INDI\n" + c.trailer_line;
    write_text("a.ged", head + "\n0 @I2@ INDI\n0 TRLR\n");
    xref_index_destroy(&index_);
    ASSERT_EQ(build("a.ged"), &index_);
    EXPECT_EQ(take_reports(), std::vector<Report>{});
    EXPECT_EQ(entry("I2").has_value(), !c.ends_the_scan);
    // When the trailer ends the scan the stream stands just behind its R; otherwise the scan runs
    // to the final trailer: head, its line end (1), "0 @I2@ INDI\n" (12) and "0 TRLR" (6) make
    // head.size() + 19.
    const long expected_position =
        c.ends_the_scan ? static_cast<long>(head.find("TRLR") + 4) : static_cast<long>(head.size() + 19);
    EXPECT_EQ(std::ftell(index_.data_file), expected_position);
  }
}

// The file is read in pieces: a definition, the line behind it and the trailer put at every
// position across the first and second piece boundaries, with each kind of line end. Every other
// line says "5 @N@" where its tag should be, so a scan that lost its place at a boundary and took
// up a line in the middle would index N.
TEST_F(XrefIndexTest, LinesAcrossReadBoundaries) {
  for (const std::string line_end : {"\n", "\r\n", "\r"}) {
    for (std::size_t boundary : {std::size_t{1} << 16, std::size_t{1} << 17}) {
      for (std::size_t before = 1; before <= 40; ++before) {
        SCOPED_TRACE(testing::Message() << "line end " << line_end.size() << ", " << before << " bytes before " << boundary);
        // The definition starts 1 to 40 bytes before the boundary, so the boundary falls inside
        // the definition, the note behind it or the trailer.
        const std::size_t start = boundary - before;
        const std::string note = "1 NOTE 5 @N@ ";
        std::string file = "0 HEAD" + line_end;
        while (file.size() + 80 < start) file += note + std::string(40, 'n') + line_end;
        file += note + std::string(start - file.size() - note.size() - line_end.size(), 'n') + line_end;
        ASSERT_EQ(file.size(), start);
        file += "0 @I1@ INDI" + line_end + note + line_end + "0 TRLR" + line_end;
        write_text("a.ged", file);
        xref_index_destroy(&index_);
        ASSERT_EQ(build("a.ged"), &index_);
        EXPECT_EQ(take_reports(), std::vector<Report>{});
        EXPECT_EQ(index_.entry_count, 1u);
        EXPECT_EQ(entry("I1"), (Location{static_cast<std::int32_t>(start), -1}));
        // The scan stops behind the trailer's R, which is the file's size less its final line end.
        EXPECT_EQ(std::ftell(index_.data_file), static_cast<long>(file.size() - line_end.size()));
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Faults in ids

TEST_F(XrefIndexTest, IdsOfTwentyCharactersAreIndexedAndTheTwentyFirstIsReported) {
  const std::string twenty = "ABCDEFGHIJ0123456789";
  // The first id has 20 characters; the second has 21 and the third 36, each to be reported once
  // and left out of the index.
  const std::string file = "0 @" + twenty + "@ INDI\n0 @" + twenty + "K@ INDI\n0 @" + twenty + "KLMNOPQRSTUVWXYZ@ INDI\n" +
                           "0 @I9@ INDI\n0 TRLR\n";
  write_text("a.ged", file);
  ASSERT_EQ(build("a.ged"), &index_);
  // One report per id, however far it runs on; it shows the id's beginning.
  EXPECT_EQ(take_reports(), (std::vector<Report>{{405, "@" + twenty + "..."}, {405, "@" + twenty + "..."}}));
  EXPECT_EQ(entry(twenty), (Location{0, -1}));
  EXPECT_EQ(index_.entry_count, 2u);  // an id too long is not indexed, and the scan goes on
  EXPECT_EQ(entry("I9"), (Location{static_cast<std::int32_t>(file.find("0 @I9@")), -1}));
}

TEST_F(XrefIndexTest, AnUnclosedIdIsReportedOnceAndShownOnOneLine) {
  // The id opened on the first line is closed only by the @ that opens I2, past the 20-character
  // limit.
  const std::string file = "0 @I1 INDI\r\n1 NAME John /Smith/\r\n0 @I2@ INDI\r\n0 @I3@ INDI\r\n0 TRLR\r\n";
  write_text("a.ged", file);
  ASSERT_EQ(build("a.ged"), &index_);
  // The id's first 20 characters, with CR and LF each shown as a blank: "I1 INDI", two blanks and
  // "1 NAME John".
  EXPECT_EQ(take_reports(), (std::vector<Report>{{405, "@I1 INDI  1 NAME John..."}}));
  EXPECT_FALSE(entry("I2").has_value());  // its line was taken in by the id before it
  EXPECT_EQ(entry("I3"), (Location{static_cast<std::int32_t>(file.find("0 @I3@")), -1}));
  EXPECT_EQ(index_.entry_count, 1u);
}

TEST_F(XrefIndexTest, ADuplicateIdIsReportedAndTheLaterDefinitionKept) {
  write_text("a.ged", "0 @I1@ INDI\n0 @I2@ INDI\n0 @I1@ FAM\n0 TRLR\n");
  ASSERT_EQ(build("a.ged"), &index_);
  EXPECT_EQ(take_reports(), (std::vector<Report>{{406, "@I1@"}}));
  // The later definition follows two 12-byte lines, hence offset 24; the count stays 2 because the
  // entry is replaced.
  EXPECT_EQ(entry("I1"), (Location{24, -1}));
  EXPECT_EQ(index_.entry_count, 2u);
}

using XrefIndexDeathTest = XrefIndexTest;

// Under the program's handler these end the program; nothing the scan holds may be reported as
// leaked (the leak checker would change the exit status).
TEST_F(XrefIndexDeathTest, WithTheProgramsHandlerFaultsAreFatal) {
  struct Row {
    const char* name;
    std::string file;
    const char* message;
  };
  const Row rows[] = {
      {"an id too long", "0 @ABCDEFGHIJ0123456789K@ INDI\n0 TRLR\n",
       "^GEDCOM ERROR:  GEDHASH Error Number 405: a cross-reference id too long to index in A.GED: "
       "@ABCDEFGHIJ0123456789\\.\\.\\.\n$"},
      {"a duplicate", "0 @I1@ INDI\n0 @I1@ INDI\n0 TRLR\n",
       "^GEDCOM ERROR:  GEDHASH Error Number 406: a cross-reference id defined twice in A.GED: @I1@\n$"},
      {"no trailer and no next volume", "0 @I1@ INDI\n",
       "^GEDCOM ERROR:  GEDHASH Error Number 410: cannot open A.G00: No such file or directory\n$"},
  };
  // Each row runs in a child process under gedcom_error_handler; the message names the file in
  // upper case, and a missing continuation shows the system's error text.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    write_text("A.GED", row.file);
    EXPECT_EXIT(
        {
          ged_set_error_handler(gedcom_error_handler);
          build("A.GED");
        },
        ::testing::ExitedWithCode(kFatalExitStatus), row.message);
  }
}

// ---------------------------------------------------------------------------------------------
// Volumes

struct VolumeCase {
  const char* first;
  const char* continuation;
  bool continued;
};

TEST_F(XrefIndexTest, AFileWithoutTrailerGoesOnInItsNextVolume) {
  // As the cases show, the upper-case .G00 name is found after every first name, and the
  // lower-case .g00 only after the all-lower-case ".ged"; the dot in a directory name is no
  // extension, so .G00 is added to the whole "my.family/tree".
  const VolumeCase cases[] = {
      {"FAMILY.GED", "FAMILY.G00", true},
      {"family.ged", "family.g00", true},
      {"family.ged", "family.G00", true},
      {"FAMILY.GED", "FAMILY.g00", false},
      {"family.Ged", "family.g00", false},
      {"family.Ged", "family.G00", true},
      {"family", "family.G00", true},
      {"my.family/tree", "my.family/tree.G00", true},
  };
  ASSERT_TRUE(make_directory("my.family"));
  for (const VolumeCase& c : cases) {
    SCOPED_TRACE(std::string(c.first) + " + " + c.continuation);
    write_text(c.first, "0 HEAD\n0 @I1@ INDI\n1 NAME A\n");
    write_text(c.continuation, "0 @I2@ INDI\n0 TRLR\n");
    xref_index_destroy(&index_);
    if (c.continued) {
      ASSERT_EQ(build(c.first), &index_);
      EXPECT_EQ(take_reports(), std::vector<Report>{});
      // The definition follows "0 HEAD\n", hence offset 7.
      EXPECT_EQ(entry("I1"), (Location{7, -1}));
      EXPECT_EQ(entry("I2"), (Location{0, 0}));
      EXPECT_EQ(index_.volume, 0);
      EXPECT_EQ(index_.data_path, c.continuation);
    } else {
      EXPECT_EQ(build(c.first), nullptr);
      // Three tries of the missing volume, each reporting 410 and then 412.
      EXPECT_EQ(take_reports(), (std::vector<Report>{{410, ""}, {412, ""}, {410, ""}, {412, ""}, {410, ""}, {412, ""}}));
      EXPECT_EQ(entry("I1"), (Location{7, -1}));
      EXPECT_EQ(index_.data_file, nullptr);
    }
    // Both files go, so a later case cannot find a continuation of an earlier one.
    std::remove(c.first);
    std::remove(c.continuation);
  }
}

TEST_F(XrefIndexTest, VolumesFollowEachOtherAndOffsetsStartAgainInEach) {
  // The NAME line runs on into A.G00, so I2 starts behind " X\n" at offset 3 of volume 0.
  write_text("A.GED", "0 @I1@ INDI\n1 NAME");
  write_text("A.G00", " X\n0 @I2@ INDI\n");
  // An empty volume is passed through to the next.
  write_text("A.G01", "");
  write_text("A.G02", "0 @I3@ INDI\n0 TR");
  // The trailer is split over two volumes, "0 TR" and "LR", and still ends the scan, so I4 is
  // never indexed and the stream stands behind the R at offset 2 of volume 3.
  write_text("A.G03", "LR\n0 @I4@ INDI\n");
  ASSERT_EQ(build("A.GED"), &index_);
  EXPECT_EQ(take_reports(), std::vector<Report>{});
  EXPECT_EQ(entry("I1"), (Location{0, -1}));
  EXPECT_EQ(entry("I2"), (Location{3, 0}));
  EXPECT_EQ(entry("I3"), (Location{0, 2}));
  EXPECT_FALSE(entry("I4").has_value());
  EXPECT_EQ(index_.volume, 3);
  EXPECT_EQ(std::ftell(index_.data_file), 2);
}

// A handler that lets the open failures pass must not keep the scan asking for a volume that is
// not there, nor for the ones behind it.
TEST_F(XrefIndexTest, AMissingVolumeEndsTheScanAfterAFewTries) {
  write_text("A.GED", "0 @I1@ INDI\n");
  EXPECT_EQ(build("A.GED"), nullptr);
  std::vector<Report> reports = take_reports();
  // Each of kXrefVolumeOpenTries tries gives two reports, one of them 412.
  EXPECT_EQ(reports.size(), static_cast<std::size_t>(2 * kXrefVolumeOpenTries));
  EXPECT_EQ(std::count(reports.begin(), reports.end(), Report{412, ""}), kXrefVolumeOpenTries);
  EXPECT_EQ(entry("I1"), (Location{0, -1}));
  EXPECT_EQ(index_.data_file, nullptr);
  // The name of the volume that could not be opened is kept.
  EXPECT_EQ(index_.data_path, "A.G00");

  // The first file itself missing: nothing to scan, nothing else asked for.
  xref_index_destroy(&index_);
  EXPECT_EQ(build("B.GED"), nullptr);
  // Without the first file only 410 is reported, and no continuation is tried.
  EXPECT_EQ(take_reports(), (std::vector<Report>{{410, ""}}));
}

// Paths are kept whole, however long, and volume names are made from the whole path.
TEST_F(XrefIndexTest, APathOfAnyLengthIsIndexedAndItsVolumesReopened) {
  std::string directory = ".";
  for (int level = 0; level < 4; ++level) {
    directory += "/" + std::string(150, static_cast<char>('a' + level));
    ASSERT_TRUE(make_directory(directory));
  }
  const std::string stem = directory + "/" + std::string(200, 'f');
  write_text(stem + ".ged", "0 @I1@ INDI\n");
  write_text(stem + ".g00", "1 NAME X\n0 @I2@ INDI\n0 TRLR\n");
  // Four 150-character directories and a 200-character name make a path of more than 800
  // characters.
  ASSERT_GT(stem.size(), 800u);

  ASSERT_EQ(build(stem + ".ged"), &index_);
  EXPECT_EQ(take_reports(), std::vector<Report>{});
  EXPECT_EQ(index_.data_path, stem + ".g00");
  // Locating I1 reopens the first file, leaves its stream at the definition and returns the
  // offset.
  EXPECT_EQ(xref_index_locate(&index_, "@I1@"), 0);
  EXPECT_EQ(index_.data_path, stem + ".ged");
  EXPECT_EQ(rest_of_line(), "0 @I1@ INDI");
  // I2 follows the 9-byte "1 NAME X\n" of the continuation.
  EXPECT_EQ(xref_index_locate(&index_, "@I2@"), 9);
  EXPECT_EQ(index_.data_path, stem + ".g00");
}

// ---------------------------------------------------------------------------------------------
// Locating

TEST_F(XrefIndexTest, LocateTakesThePointerWithOrWithoutItsAtSigns) {
  write_text("a.ged", "0 HEAD\n0 @I1@ INDI\n0 @I12@ INDI\n0 TRLR\n");
  ASSERT_EQ(build("a.ged"), &index_);
  struct Row {
    const char* pointer;
    std::int32_t offset;
  };
  const Row rows[] = {
      {"@I1@", 7}, {"I1@", 7}, {"I1", 7}, {"@I1@ trailing text", 7}, {"@I12@", 19},
      {"@I2@", -1}, {"I", -1}, {"", -1}, {"@", -1}, {"@@", -1}, {"@@I1@", -1},
  };
  for (const Row& row : rows) EXPECT_EQ(xref_index_locate(&index_, row.pointer), row.offset) << row.pointer;
  EXPECT_EQ(xref_index_locate(&index_, nullptr), -1);
  // Null pointer text or a null index gives -1 without a report.
  EXPECT_EQ(xref_index_locate(nullptr, "@I1@"), -1);
  EXPECT_EQ(take_reports(), std::vector<Report>{});
}

TEST_F(XrefIndexTest, LocatingAnEntryOfTheFirstFileWhileAContinuationIsOpenReopensIt) {
  write_text("family.ged", "0 HEAD\n0 @I1@ INDI\n");
  write_text("family.g00", "0 @F1@ FAM\n0 TRLR\n");
  ASSERT_EQ(build("family.ged"), &index_);
  ASSERT_EQ(index_.volume, 0);

  EXPECT_EQ(xref_index_locate(&index_, "@I1@"), 7);
  EXPECT_EQ(index_.volume, -1);
  EXPECT_EQ(index_.data_path, "family.ged");
  ASSERT_NE(index_.data_file, nullptr);
  ASSERT_EQ(std::fseek(index_.data_file, 7, SEEK_SET), 0);
  EXPECT_EQ(rest_of_line(), "0 @I1@ INDI");

  // The open volume stays open: the stream keeps its position.
  EXPECT_EQ(xref_index_locate(&index_, "I1"), 7);
  // After rest_of_line read the 12-byte line from offset 7, the stream stands at 19; locating in
  // the open volume leaves it there.
  EXPECT_EQ(std::ftell(index_.data_file), 19);

  EXPECT_EQ(xref_index_locate(&index_, "F1"), 0);
  EXPECT_EQ(index_.volume, 0);
  EXPECT_EQ(rest_of_line(), "0 @F1@ FAM");
  EXPECT_EQ(take_reports(), std::vector<Report>{});
}

TEST_F(XrefIndexTest, LocateFailsWhenTheVolumeIsGone) {
  write_text("A.GED", "0 @I1@ INDI\n");
  write_text("A.G00", "0 @I2@ INDI\n0 TRLR\n");
  ASSERT_EQ(build("A.GED"), &index_);
  std::remove("A.GED");
  // With A.GED gone the tries are used up and -1 returned; the stream is left closed.
  EXPECT_EQ(xref_index_locate(&index_, "I1"), -1);
  EXPECT_EQ(take_reports().size(), static_cast<std::size_t>(2 * kXrefVolumeOpenTries));
  EXPECT_EQ(index_.data_file, nullptr);
  EXPECT_EQ(xref_index_locate(&index_, "I2"), 0);  // the index is still usable
  EXPECT_EQ(rest_of_line(), "0 @I2@ INDI");
}

// The conversion keeps 4-byte keys of its own in the same table; they are not ids.
TEST_F(XrefIndexTest, LocateOnlyAnswersForIdEntries) {
  write_text("a.ged", "0 @I1@ INDI\n0 TRLR\n");
  ASSERT_EQ(build("a.ged"), &index_);
  // A 4-byte value, where an id entry holds 6 bytes.
  ASSERT_EQ(gedhash_insert(&index_, "ABCD", 4, "\1\0\0\0", 4), kGedHashInserted);
  EXPECT_EQ(xref_index_locate(&index_, "ABCD"), -1);
  EXPECT_EQ(xref_index_locate(&index_, "I1"), 0);
}

// ---------------------------------------------------------------------------------------------
// The record

TEST_F(XrefIndexTest, AttachOpensTheFileAsVolumeMinusOneAndSetsTheSpread) {
  // 1279 bytes: 1279 / 160 rounds down to the spread of 7.
  write_text("a.ged", std::string(160 * 7 + 159, '\n'));
  XrefIndex index{};
  // Any volume before attach: attach sets it to -1.
  index.volume = 4;
  ASSERT_NE(xref_index_attach(&index, "a.ged", "rb"), nullptr);
  EXPECT_EQ(index.volume, -1);
  EXPECT_EQ(index.spread, 7u);
  EXPECT_EQ(index.data_path, "a.ged");
  EXPECT_EQ(take_reports(), std::vector<Report>{});
  xref_index_destroy(&index);

  struct Row {
    XrefIndex* index;
    const char* path;
    const char* mode;
  };
  const Row rows[] = {
      {nullptr, "a.ged", "rb"}, {&index, nullptr, "rb"}, {&index, "", "rb"}, {&index, "a.ged", nullptr}, {&index, "a.ged", ""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(xref_index_attach(row.index, row.path, row.mode), nullptr);
    // Each refused attach reports 417 once.
    EXPECT_EQ(take_reports(), (std::vector<Report>{{417, ""}}));
  }
  // A null index to build reports 404.
  EXPECT_EQ(xref_index_build(nullptr, "a.ged", nullptr, 75, 30000), nullptr);
  EXPECT_EQ(take_reports(), (std::vector<Report>{{404, ""}}));
}

// Enough ids that the 30,000-byte table moves to a temporary file part way through; destroying
// the index removes that file and closes the GEDCOM stream.
TEST_F(XrefIndexTest, ManyIdsSpillToATemporaryFileThatDestroyRemoves) {
  std::string file = "0 HEAD\n";
  std::vector<std::pair<std::string, std::int32_t>> ids;
  for (int i = 1; i <= 4000; ++i) {
    // Odd numbers become individuals and even ones families; each id's offset is the file size
    // before its line is added.
    const std::string id = (i % 2 ? "I" : "F") + std::to_string(i);
    ids.emplace_back(id, static_cast<std::int32_t>(file.size()));
    file += "0 @" + id + "@ " + (i % 2 ? "INDI" : "FAM") + "\n1 NAME Some /Body/\n";
  }
  file += "0 TRLR\n";
  write_text("a.ged", file);
  ASSERT_EQ(build("a.ged"), &index_);
  EXPECT_EQ(take_reports(), std::vector<Report>{});
  EXPECT_NE(index_.file_handle, 0);
  // The spread is the GEDCOM file's size divided by 160, as attach sets it.
  EXPECT_EQ(index_.spread, file.size() / 160);
  EXPECT_EQ(index_.temporary, 1);
  EXPECT_TRUE(files_starting_with("GDH").empty());
  for (const auto& [id, offset] : ids) ASSERT_EQ(xref_index_locate(&index_, id.c_str()), offset) << id;

  // The descriptor is taken before destroy, which clears data_file.
  const int stream = fileno(index_.data_file);
  EXPECT_EQ(xref_index_destroy(&index_), 1);
  EXPECT_EQ(index_.data_file, nullptr);
  // F_GETFD fails on a closed descriptor, proving the stream was closed.
  EXPECT_EQ(fcntl(stream, F_GETFD), -1);
  EXPECT_TRUE(files_starting_with("GDH").empty());
}

TEST_F(XrefIndexTest, ObserverSeesEveryDefinitionInFileOrder) {
  // I2 at 0; "0 @@ X\n" is 7 bytes after the 12-byte I2 line, so I1 is at 19 and the second I2 at
  // 31.
  write_text("a.ged", "0 @I2@ INDI\n0 @@ X\n0 @I1@ INDI\n0 @I2@ INDI\n0 TRLR\n");
  std::vector<std::pair<std::string, Location>> seen;
  ASSERT_EQ(xref_index_build(&index_, "a.ged", nullptr, 75, 30000,
                             [&](std::string_view id, std::int32_t offset, std::int16_t volume) {
                               seen.emplace_back(std::string(id), Location{offset, volume});
                             }),
            &index_);
  // The duplicate I2 reaches the observer twice, in file order; the empty id not at all.
  EXPECT_EQ(seen, (std::vector<std::pair<std::string, Location>>{
                      {"I2", {0, -1}}, {"I1", {19, -1}}, {"I2", {31, -1}}}));
}

// ---------------------------------------------------------------------------------------------
// Real files

// The shared folder of public GEDCOM files; KINFOLD_REAL_GEDCOM_DIR points elsewhere (or nowhere,
// to see the test skip).
std::string real_files_directory() {
  // The environment variable takes precedence over the built-in folder.
  if (const char* overridden = std::getenv("KINFOLD_REAL_GEDCOM_DIR")) return overridden;
  return KINFOLD_SHARED_GEDCOM;
}

bool is_utf16(const Bytes& bytes) {
  // A byte order mark of FE FF or FF FE marks UTF-16.
  return bytes.size() >= 2 && ((bytes[0] == 0xFE && bytes[1] == 0xFF) || (bytes[0] == 0xFF && bytes[1] == 0xFE));
}

// Every "0 @ID@ TAG" line of a file, found line by line (CR, LF or CR LF ends, a UTF-8 byte
// order mark before the first line).
std::vector<std::pair<std::string, std::int32_t>> record_definitions(const Bytes& bytes) {
  std::vector<std::pair<std::string, std::int32_t>> found;
  // A UTF-8 byte order mark before the first line is skipped, so the first line is still read from
  // its level.
  std::size_t start = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  while (start < bytes.size()) {
    std::size_t end = start;
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n') ++end;
    const std::string line(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(end));
    if (line.rfind("0 @", 0) == 0) {
      const std::size_t close = line.find('@', 3);
      // Only an id closed by @ and followed by a blank counts; the offset is the start of its
      // line.
      if (close != std::string::npos && close + 1 < line.size() && line[close + 1] == ' ') {
        found.emplace_back(line.substr(3, close - 3), static_cast<std::int32_t>(start));
      }
    }
    // CR LF counts as a single line end; a lone CR or LF ends a line too.
    if (end < bytes.size() && bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n') ++end;
    start = end + 1;
  }
  return found;
}

TEST_F(XrefIndexTest, RealFilesIndexEveryRecordAtItsLine) {
  const std::string folder = real_files_directory();
  DIR* dir = opendir(folder.c_str());
  // Without the folder the test is skipped, not failed.
  if (dir == nullptr) GTEST_SKIP() << folder << " is not there";
  std::vector<std::string> names;
  while (dirent* item = readdir(dir)) {
    const std::string name = item->d_name;
    if (name.size() > 4 && (name.ends_with(".ged") || name.ends_with(".GED"))) names.push_back(name);
  }
  closedir(dir);
  // Sorted so that files are indexed in the same order on every run.
  std::sort(names.begin(), names.end());
  if (names.empty()) GTEST_SKIP() << "no GEDCOM files in " << folder;

  int indexed = 0;
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const std::string path = folder + "/" + name;
    const Bytes bytes = read_bytes(path);
    if (is_utf16(bytes)) continue;  // the scan reads bytes, not UTF-16 characters
    const auto definitions = record_definitions(bytes);
    // A file without definitions would make the comparison below prove nothing.
    ASSERT_FALSE(definitions.empty());
    xref_index_destroy(&index_);
    ASSERT_EQ(build(path), &index_);
    EXPECT_EQ(take_reports(), std::vector<Report>{});
    // The counts must agree, so the scan indexes exactly the level-0 definitions found line by
    // line and reports nothing.
    EXPECT_EQ(index_.entry_count, definitions.size());
    for (const auto& [id, offset] : definitions) {
      ASSERT_EQ(entry(id), (Location{offset, -1})) << id;
    }
    ++indexed;
  }
  EXPECT_GT(indexed, 0);
}

}  // namespace
