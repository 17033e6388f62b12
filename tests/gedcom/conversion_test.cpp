#include "gedcom/conversion.h"
#include "gedcom/conversion_warnings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gedcom/submission.h"
#include "gedlib/ged_error.h"
#include "match/person_index.h"
#include "tests/support/test_support.h"

namespace {

std::string read_text(const std::string& path) {
  const test_support::Bytes bytes = test_support::read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

void write_text(const std::string& path, const std::string& text) {
  test_support::write_bytes(path, test_support::Bytes(text.begin(), text.end()));
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

// Johann Müller with his parents and three grandparents, his wife and her parents, and a son.
// The submitter record comes last, as some programs write it.
const char kFamily[] =
    "0 HEAD\n1 SUBM @U1@\n1 CHAR UTF-8\n"
    "0 @I1@ INDI\n1 NAME Johann /Müller/\n1 SEX M\n1 BIRT\n2 DATE 3 MAR 1851\n2 PLAC Linz\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @I2@ INDI\n1 NAME Josef /Müller/\n1 FAMC @F3@\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Anna /Huber/\n1 FAMC @F4@\n1 FAMS @F1@\n"
    "0 @I4@ INDI\n1 NAME Maria /Gruber/\n1 FAMS @F3@\n"
    "0 @I5@ INDI\n1 NAME Karl /Huber/\n1 FAMS @F4@\n"
    "0 @I6@ INDI\n1 NAME Rosa /Bauer/\n1 FAMS @F4@\n"
    "0 @I7@ INDI\n1 NAME Theresia /Koch/\n1 FAMC @F5@\n1 FAMS @F2@\n"
    "0 @I8@ INDI\n1 NAME Franz /Koch/\n1 FAMS @F5@\n"
    "0 @I9@ INDI\n1 NAME Eva /Wolf/\n1 FAMS @F5@\n"
    "0 @I10@ INDI\n1 NAME Karl /Müller/\n1 BIRT\n2 DATE 1875\n1 FAMC @F2@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n"
    "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I7@\n1 MARR\n2 DATE 1874\n2 PLAC Wels\n1 CHIL @I10@\n"
    "0 @F3@ FAM\n1 WIFE @I4@\n"
    "0 @F4@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n"
    "0 @F5@ FAM\n1 HUSB @I8@\n1 WIFE @I9@\n"
    "0 @U1@ SUBM\n1 NAME Ann Researcher\n"
    "0 TRLR\n";

class ConversionTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    for (const char* name : {"km.grm", "submit"}) write_text(name, read_text(std::string(KINFOLD_DATA) + "/" + name));
    install_gedcom_error_handler();
  }

  std::vector<std::string> convert(const std::string& gedcom) {
    write_text("in.ged", gedcom);
    SurnameIndex index("yourDB.hsh", 101, 8000);
    gedcom_to_database("in.ged", "yourDB.STD", &index);
    return lines_of(read_text("yourDB.STD"));
  }
};

TEST_F(ConversionTest, APersonCarriesParentsGrandparentsSpouseInLawsAndChildren) {
  const std::vector<std::string> lines = convert(kFamily);
  ASSERT_EQ(lines.size(), 10u);  // one line a person
  EXPECT_EQ(lines[0], "Müller|1|1|Johann|1|I1|M|3 MAR 1851|Linz|||Müller|Huber|Bauer|Huber|Gruber|"
                      "Koch|Theresia|1874|Wels|Wolf|Koch|Karl|1875||");
  // The submitter record comes last in the file, and still every person carries its number.
  for (const std::string& line : lines) EXPECT_NE(line.find("|1|I"), std::string::npos) << line;
  const std::string submit = read_text("submit");
  EXPECT_NE(submit.find("0 @S1@ SUBM\r\n1 NAME Ann Researcher\r\n0 TRLR\n"), std::string::npos);
  EXPECT_EQ(submit.find("@S2@"), std::string::npos);  // one number for the file
}

TEST_F(ConversionTest, AFileWithoutASubmitterGetsANumberAndARecordNamingIt) {
  const std::vector<std::string> lines = convert("0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 19), "Smith|0|0|Ann|1|I1|");
  EXPECT_NE(read_text("submit").find("0 @S1@ SUBM\r\n1 NAME in.ged\r\n0 TRLR\n"), std::string::npos);
  convert("0 HEAD\n0 @I1@ INDI\n1 NAME Bo /Jones/\n0 TRLR\n");
  EXPECT_NE(read_text("submit").find("0 @S2@ SUBM"), std::string::npos);  // the next file, the next number
}

TEST_F(ConversionTest, AFileGetsOneNumberWhateverItsSubmitterRecordsLookLike) {
  struct Case {
    const char* name;
    const char* records;        // between the header's first line and the person
    const char* submitter_name;  // the NAME stored under @S1@
  };
  const Case cases[] = {
      {"the header names the second of two", "1 SUBM @U2@\n0 @U1@ SUBM\n1 NAME One\n0 @U2@ SUBM\n1 NAME Two\n",
       "Two"},
      {"no header pointer: the first of two", "0 @U1@ SUBM\n1 NAME One\n0 @U2@ SUBM\n1 NAME Two\n", "One"},
      {"the header names one the file lacks", "1 SUBM @U9@\n0 @U1@ SUBM\n1 NAME One\n", "One"},
      {"a submitter record without an id", "0 SUBM\n1 NAME Nobody\n", "in.ged"},
  };
  for (const Case& c : cases) {
    write_text("submit", read_text(std::string(KINFOLD_DATA) + "/submit"));
    std::remove("yourDB.STD");
    const std::vector<std::string> lines =
        convert(std::string("0 HEAD\n") + c.records + "0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
    ASSERT_EQ(lines.size(), 1u) << c.name;
    EXPECT_EQ(lines[0].substr(0, 19), "Smith|0|0|Ann|1|I1|") << c.name;
    const std::string submit = read_text("submit");
    EXPECT_NE(submit.find(std::string("0 @S1@ SUBM\r\n1 NAME ") + c.submitter_name + "\r\n0 TRLR\n"),
              std::string::npos)
        << c.name << "\n" << submit;
    EXPECT_EQ(submit.find("@S2@"), std::string::npos) << c.name;
  }
}

TEST_F(ConversionTest, PointersToMissingOrUnexpectedRecordsLeaveThePersonWithoutThatData) {
  // A partner the file lacks, and a parents' family pointer that names a person instead.
  const std::vector<std::string> lines = convert(
      "0 HEAD\n0 @I1@ INDI\n1 NAME Ann /Smith/\n1 FAMS @F1@\n1 FAMC @I2@\n"
      "0 @I2@ INDI\n1 NAME Bo /Smith/\n"
      "0 @F1@ FAM\n1 HUSB @I99@\n1 WIFE @I1@\n1 MARR\n2 DATE 1900\n0 TRLR\n");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(0, 19), "Smith|1|0|Ann|1|I1|");
  EXPECT_NE(lines[0].find("|1900|"), std::string::npos) << lines[0];  // the marriage is still there
}

// A record named by pointers is read once for all the persons who name it, unless reading it
// reported a fault: then each reading reports it, as the file holds it each time.
TEST_F(ConversionTest, AFaultyRecordNamedByPointersIsReportedEachTimeItIsRead) {
  static int faults = 0;
  faults = 0;
  ged_set_error_handler([](std::int16_t number, GedNode*) -> std::int16_t {
    if (number == GED_ERR_TAG_CHARACTER) ++faults;
    return 1;
  });
  const std::string family = "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 MARR\n2 D\x01TE 1900\n";
  const std::vector<std::string> lines = convert(
      "0 HEAD\n0 @I1@ INDI\n1 NAME Al /Smith/\n1 FAMS @F1@\n0 @I2@ INDI\n1 NAME Bea /Jones/\n1 FAMS @F1@\n" + family +
      "0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @I4@\n0 @I3@ INDI\n1 NAME Cy /Brown/\n1 FAMS @F2@\n"
      "0 @I4@ INDI\n1 NAME Di /Green/\n1 FAMS @F2@\n0 TRLR\n");
  install_gedcom_error_handler();
  ASSERT_EQ(lines.size(), 4u);
  // Read for each of the two persons who name it, by the look for a submitter record and by the
  // walk of the file.
  EXPECT_EQ(faults, 4);
  EXPECT_EQ(lines[0].substr(0, 18), "Smith|1|0|Al|1|I1|");
  EXPECT_NE(lines[0].find("|Jones|Bea|"), std::string::npos) << lines[0];
  EXPECT_NE(lines[2].find("|Green|Di|"), std::string::npos) << lines[2];
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A grammar may release an attached record on entering it ("- shrink") instead of on leaving it:
// the record is walked all the same and goes when the walk leaves it.
TEST_F(ConversionTest, ARecordShrunkOnEnteringItIsWalkedAndReleasedOnLeavingIt) {
  const std::string submit = read_text("submit");
  const std::vector<std::string> shipped = convert(kFamily);
  const std::string grammar = read_text("km.grm");
  ASSERT_NE(grammar.find("+ shrink"), std::string::npos);
  write_text("km.grm", replaced(grammar, "+ shrink", "- shrink"));
  write_text("submit", submit);  // the same submitter number again
  std::remove("yourDB.STD");
  EXPECT_EQ(convert(kFamily), shipped);

  // The smallest such grammar: a family shrunk on entering it, then walked for its husband.
  write_text("km.grm", "0 INDI\n1 FAMC\n2 - expand\n2 FAM\n3 - shrink\n3 HUSB\n4 - expand\n");
  std::remove("yourDB.STD");
  convert("0 @I1@ INDI\n1 FAMC @F1@\n0 @F1@ FAM\n1 HUSB @I1@\n0 TRLR\n");
  EXPECT_EQ(read_text("yourDB.STD"), "");
}

// Dates too long for their field: the shipped grammar's date actions store a shorter form with
// the same meaning; a grammar with the older date actions keeps their first 11 bytes, as ever.
TEST_F(ConversionTest, LongDatesKeepTheirMeaningUnderTheShippedGrammarAndTheirFirstBytesUnderTheOlder) {
  const std::string family =
      "0 HEAD\n0 @I1@ INDI\n1 NAME Jan /Novak/\n"
      "1 BIRT\n2 DATE ABT 3 Sep 1571\n1 DEAT\n2 DATE BET MAY 1979 AND AUG 1979\n1 FAMS @F1@\n"
      "0 @I2@ INDI\n1 NAME Eva /Novak/\n1 BIRT\n2 DATE 12 FEB 1699/00\n1 DEAT\n2 DATE 12 MAR 1701\n"
      "0 @F1@ FAM\n1 HUSB @I1@\n1 MARR\n2 DATE FROM 12 MAR 1850 TO 3 APR 1851\n1 CHIL @I2@\n0 TRLR\n";
  const std::string submit = read_text("submit");
  const std::vector<std::string> fitted = convert(family);
  ASSERT_EQ(fitted.size(), 2u);
  EXPECT_EQ(fitted[0], "Novak|1|1|Jan|1|I1||ABT 1571||1979|||||||||1850-1851||||Eva|1699-1700|12 MAR 1701|");
  EXPECT_EQ(fitted[1], "Novak|0|0|Eva|1|I2||1699-1700||12 MAR 1701|||||||");

  std::string older = read_text("km.grm");
  for (const char* action : {"birthDate", "deathDate", "marriageDate"}) {
    older = replaced(older, std::string("- ") + action + "Fit\r\n", std::string("- ") + action + "\r\n");
  }
  older = replaced(older, "- childBirthDateFit\r\n", "- childBirtDate\r\n");
  older = replaced(older, "- childDeathDateFit\r\n", "- childDeatDate\r\n");
  ASSERT_EQ(older.find("DateFit\r\n"), std::string::npos);
  write_text("km.grm", older);
  write_text("submit", submit);
  std::remove("yourDB.STD");
  const std::vector<std::string> cut = convert(family);
  ASSERT_EQ(cut.size(), 2u);
  EXPECT_EQ(cut[0], "Novak|1|1|Jan|1|I1||ABT 3 Sep 1||BET MAY 197|||||||||FROM 12 MAR||||Eva|12 FEB 1699|12 MAR 1701|");
  EXPECT_EQ(cut[1], "Novak|0|0|Eva|1|I2||12 FEB 1699||12 MAR 1701|||||||");
}

TEST(FieldSetters, TakeTheirPartCutToWidthAndNeverClear) {
  struct Row {
    void (*setter)(char*, int, const char*);
    const char* before;
    const char* value;
    int width;
    const char* after;
  };
  const Row rows[] = {
      {set_from_value, "", "3 MAR 1851 or so", 11, "3 MAR 1851 "},
      {set_from_value, "kept", "", 11, "kept"},
      {set_from_value, "", "Wien|Austria", 35, "Wien"},  // the line format cannot carry a "|"
      {set_from_given_part, "", "Johann Sebastian /Bach/", 24, "Johann Sebastian "},
      {set_from_given_part, "", "Anna", 24, "Anna"},
      {set_from_surname_part, "", "Johann /Bach/", 24, "Bach"},
      {set_from_surname_part, "", "Johann /Bach", 24, "Bach"},
      {set_from_surname_part, "kept", "Johann", 24, "kept"},  // no "/": unchanged
      {set_from_surname_part, "kept", "Johann //", 24, "kept"},
      {set_from_value, "", "Müller", 2, "M"},  // never cut inside a character
  };
  for (const Row& row : rows) {
    char field[40];
    std::strcpy(field, row.before);
    row.setter(field, row.width, row.value);
    EXPECT_STREQ(field, row.after) << row.value;
  }
}

using ConversionDeathTest = ConversionTest;

TEST_F(ConversionDeathTest, AGrammarWithoutAPatternIsRefusedBeforeAnythingIsWritten) {
  write_text("in.ged", "0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
  const std::string submit = read_text("submit");
  for (const char* grammar : {"", "\r\n\r\n", "0 + writeRecord\n"}) {
    write_text("km.grm", grammar);
    EXPECT_EXIT(
        {
          SurnameIndex index("yourDB.hsh", 101, 8000);
          gedcom_to_database("in.ged", "yourDB.STD", &index);
        },
        ::testing::ExitedWithCode(255), "km.grm holds no grammar pattern: ")
        << grammar;
    EXPECT_FALSE(test_support::file_exists("yourDB.STD"));
    EXPECT_EQ(read_text("submit"), submit);
  }
}

}  // namespace

namespace {

std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> fields;
  for (std::size_t at = 0; at < line.size();) {
    const std::size_t bar = line.find('|', at);
    if (bar == std::string::npos) break;
    fields.push_back(line.substr(at, bar - at));
    at = bar + 1;
  }
  return fields;
}

// The royal file of 1992: one line for each of its 3,010 individuals, and Queen Victoria's with
// her father's surname, her marriage to Albert and the first of her nine children.
TEST_F(ConversionTest, TheRoyalFileGivesEveryPersonWithTheirFamily) {
  const std::string royal = std::string(KINFOLD_SHARED_GEDCOM) + "/royal92.ged";
  if (!test_support::file_exists(royal)) GTEST_SKIP() << royal << " is not there";
  SurnameIndex index("yourDB.hsh", 101, 8000);
  gedcom_to_database(royal.c_str(), "yourDB.STD", &index);
  const std::vector<std::string> lines = lines_of(read_text("yourDB.STD"));
  EXPECT_EQ(lines.size(), 3010u);
  const std::vector<std::string> victoria = fields_of(lines[0]);
  ASSERT_EQ(victoria.size(), 16u + 6u + 9u * 3u);
  const std::vector<std::string> expected_start = {
      "Hanover", "1", "9", "Victoria", "1", "I1", "F", "24 MAY 1819", "Kensington,Palace,London,England",
      "22 JAN 1901", "Osborne House,Isle of Wight,England", "Hanover"};
  EXPECT_EQ(std::vector<std::string>(victoria.begin(), victoria.begin() + 12), expected_start);
  EXPECT_EQ(victoria[17], "Albert Augustus Charles");  // the spouse's given names
  EXPECT_EQ(victoria[18], "10 FEB 1840");
  EXPECT_EQ(victoria[22], "Victoria Adelaide Mary");  // the first child, born and died
  EXPECT_EQ(victoria[23], "21 NOV 1840");
  EXPECT_EQ(victoria[24], "5 AUG 1901");
  EXPECT_TRUE(take_errors().empty());
}

// Queen.ged has bare line feeds inside CR LF text values: the text behind each has no level. It
// is read as a continuation, with a warning naming the line, and every person is converted.
TEST_F(ConversionTest, QueenWithLinesWithoutALevelGivesEveryPersonAndWarnings) {
  const std::string queen = std::string(KINFOLD_SHARED_GEDCOM) + "/Queen.ged";
  if (!test_support::file_exists(queen)) GTEST_SKIP() << queen << " is not there";
  SurnameIndex index("yourDB.hsh", 101, 8000);
  std::FILE* log = std::fopen("yourDB.log", "wb");
  ConversionWarnings warnings(log);
  EXPECT_EQ(gedcom_to_database(queen.c_str(), "yourDB.STD", &index, &warnings), 4683u);
  std::fclose(log);
  EXPECT_EQ(lines_of(read_text("yourDB.STD")).size(), 4683u);
  // Four more stand inside NOTE lines, which are left out with them.
  const std::string words = ": warning 501: a line without a level number, read as a continuation of the line before";
  const std::vector<std::string> expected = {queen + ", line 15909" + words, queen + ", line 15911" + words,
                                             queen + ", line 60360" + words};
  EXPECT_EQ(warnings.count(), 3u);
  EXPECT_EQ(warnings.first(), expected);
  // The log is plain text, one warning a line ending in a line feed.
  EXPECT_EQ(read_text("yourDB.log"), expected[0] + "\n" + expected[1] + "\n" + expected[2] + "\n");
  EXPECT_TRUE(take_errors().empty());
}

}  // namespace
