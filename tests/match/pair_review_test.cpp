// The pieces the review of pairs is made of: cells that survive any text, the decisions file and
// how it refuses damage, a person's fields by name, the side-by-side verdicts and the orders.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "match/pair_decisions.h"
#include "match/pair_evidence.h"
#include "match/pair_review.h"
#include "match/tsv_cells.h"
#include "tests/support/test_support.h"

namespace {

using test_support::read_text;
using test_support::write_text;

TEST(TsvCellsTest, AnyTextSurvivesTheRoundTripAndForeignEscapesAreRefused) {
  const std::vector<std::string> cells = {"plain", "tab\there", "two\nlines", "back\\slash\\t", "", "cr\r"};
  std::string line;
  append_tsv_line(&line, cells);
  ASSERT_EQ(line.back(), '\n');
  EXPECT_EQ(line.find('\n'), line.size() - 1) << "a cell's line feed must not end the line";
  std::vector<std::string> read;
  ASSERT_TRUE(split_tsv_line(std::string_view(line).substr(0, line.size() - 1), &read));
  EXPECT_EQ(read, cells);
  for (const char* foreign : {"a\\x", "ends\\"}) EXPECT_FALSE(split_tsv_line(foreign, &read)) << foreign;
}

class PairDecisionsTest : public test_support::TempDirTest {};

const PairKey kKey{"mine.ged", "I1", "yours.ged", "P7"};

TEST_F(PairDecisionsTest, DecisionsSurviveASaveAndAreFoundEitherWayRound) {
  PairDecisions decisions;
  std::string error;
  ASSERT_TRUE(decisions.load("decisions.tsv", &error)) << "a missing file holds no decisions";
  EXPECT_TRUE(decisions.empty());
  decisions.set({kKey, Decision::not_same, "Anna Huber", "Anna Hueber"});
  decisions.set({{"mine.ged", "I2", "yours.ged", "P8"}, Decision::same, "Tab\tName", ""});
  ASSERT_TRUE(decisions.save("decisions.tsv", &error)) << error;
  EXPECT_EQ(read_text("decisions.tsv"),
            "decision\tyour_file\tyour_id\ttheir_file\ttheir_id\tyour_name\ttheir_name\n"
            "not-same\tmine.ged\tI1\tyours.ged\tP7\tAnna Huber\tAnna Hueber\n"
            "same\tmine.ged\tI2\tyours.ged\tP8\tTab\\tName\t\n");

  PairDecisions again;
  ASSERT_TRUE(again.load("decisions.tsv", &error)) << error;
  EXPECT_EQ(again.find(kKey), Decision::not_same);
  EXPECT_EQ(again.find(kKey.swapped()), Decision::not_same) << "the files compared the other way round";
  EXPECT_EQ(again.find({"mine.ged", "I2", "yours.ged", "P8"}), Decision::same);
  EXPECT_EQ(again.find({"other.ged", "I1", "yours.ged", "P7"}), Decision::undecided);

  // A decision made the other way round replaces the first; undecided forgets it.
  again.set({kKey.swapped(), Decision::unsure, "", ""});
  EXPECT_EQ(again.find(kKey), Decision::unsure);
  EXPECT_EQ(again.all().size(), 2u);
  again.set({kKey, Decision::undecided, "", ""});
  EXPECT_EQ(again.find(kKey), Decision::undecided);
  EXPECT_EQ(again.all().size(), 1u);
}

TEST_F(PairDecisionsTest, ADamagedFileIsReportedWithItsLineAndNeverWrittenOver) {
  const std::string header = "decision\tyour_file\tyour_id\ttheir_file\ttheir_id\tyour_name\ttheir_name\n";
  const struct {
    const char* name;
    std::string text;
    const char* says;
  } cases[] = {
      {"empty", "", "line 1: the file is empty"},
      {"another header", "decision\tfile\n", "line 1: it is not the line naming the columns"},
      {"a cell missing", header + "same\ta.ged\tI1\tb.ged\tP1\tname\n", "line 2: 6 cells where there must be 7"},
      {"an unknown decision", header + "maybe\ta.ged\tI1\tb.ged\tP1\t\t\n", "line 2: \"maybe\" is not"},
      {"an empty id", header + "same\ta.ged\tI1\tb.ged\t\t\t\n", "line 2: a file or an id is empty"},
      {"a foreign escape", header + "same\ta.ged\tI\\q\tb.ged\tP1\t\t\n", "line 2: a backslash"},
  };
  for (const auto& c : cases) {
    write_text("decisions.tsv", c.text);
    PairDecisions decisions;
    std::string error;
    EXPECT_FALSE(decisions.load("decisions.tsv", &error)) << c.name;
    EXPECT_NE(error.find("decisions.tsv is damaged at " + std::string(c.says)), std::string::npos)
        << c.name << ": " << error;
    decisions.set({kKey, Decision::same, "", ""});
    EXPECT_FALSE(decisions.save("decisions.tsv", &error)) << c.name;
    EXPECT_EQ(read_text("decisions.tsv"), c.text) << c.name << ": the damaged file must stay as it was";
  }
}

TEST(PersonFieldsTest, NamesEveryFieldOfALineWithItsMarriagesAndChildren) {
  const auto fields = person_fields(
      "MILLER|1|2|Anna Maria|17|I25|F|3 MAR 1851|Linz|||MILLER|HUBER||GRUBER||BAUER|Josef|1870|Wels||BAUER|Karl|1871||"
      "Rosa|1873|1874|");
  ASSERT_EQ(fields.size(), 14u + 6u + 2u * 3u);
  EXPECT_EQ(fields[0], (std::pair<std::string, std::string>{"Surname", "MILLER"}));
  EXPECT_EQ(fields[1], (std::pair<std::string, std::string>{"Given name", "Anna Maria"}));
  EXPECT_EQ(fields[3], (std::pair<std::string, std::string>{"Id", "I25"}));
  EXPECT_EQ(fields[11], (std::pair<std::string, std::string>{"Mother's mother", ""}));
  EXPECT_EQ(fields[12], (std::pair<std::string, std::string>{"Mother's father", "GRUBER"}));
  EXPECT_EQ(fields[14], (std::pair<std::string, std::string>{"Spouse 1 surname", "BAUER"}));
  EXPECT_EQ(fields[16], (std::pair<std::string, std::string>{"Marriage 1 date", "1870"}));
  EXPECT_EQ(fields[19], (std::pair<std::string, std::string>{"Spouse 1 father", "BAUER"}));
  EXPECT_EQ(fields[23], (std::pair<std::string, std::string>{"Child 2 given name", "Rosa"}));
  EXPECT_EQ(fields[25], (std::pair<std::string, std::string>{"Child 2 death date", "1874"}));
}

PairEvidence pair_of(int score, const std::string& your, const std::string& their) {
  PairEvidence pair;
  pair.score = score;
  pair.your_person = your;
  pair.their_person = their;
  return pair;
}

TEST(SideBySideTest, MarksWhatAgreesAndWhatConflictsAsTheOperatorsWeighIt) {
  const PairEvidence pair = pair_of(200,
                                    "Müller|1|0|Johann|1|I1|M|3 MAR 1851|Linz, Oberösterreich|1920|Wels|Müller|Huber|||"
                                    "|Koch|Theresia|1874|Wels|||",
                                    "Mueller|0|0|Hans|2|P1|M|ABT 1851|Linz|1930||Mueller|Gruber||||");
  std::map<std::string, FieldVerdict> verdicts;
  for (const SideBySideRow& row : side_by_side(pair)) verdicts[row.label] = row.verdict;
  EXPECT_EQ(verdicts["Surname"], FieldVerdict::agree) << "Müller and Mueller sound alike";
  EXPECT_EQ(verdicts["Birth date"], FieldVerdict::agree) << "ABT 1851 holds 3 MAR 1851";
  EXPECT_EQ(verdicts["Birth place"], FieldVerdict::agree) << "Linz is part of Linz, Oberösterreich";
  EXPECT_EQ(verdicts["Death date"], FieldVerdict::conflict);
  EXPECT_EQ(verdicts["Mother's surname"], FieldVerdict::conflict);
  EXPECT_EQ(verdicts["Death place"], FieldVerdict::neither) << "one side has none";
  EXPECT_EQ(verdicts["Id"], FieldVerdict::neither) << "ids are not weighed";
  ASSERT_TRUE(verdicts.contains("Spouse 1 surname")) << "a marriage only one side has still shows";
}

TEST(PairOrderTest, ScoreHighestFirstNameAndBirthDateWithUndatedLastTiesInReportOrder) {
  const std::vector<PairEvidence> pairs = {
      pair_of(150, "Weber|0|0|Anna|1|I1|F|1850||||||||", ""),
      pair_of(220, "Adler|0|0|Karl|1|I2|M|||||||||", ""),
      pair_of(150, "adler|0|0|Berta|1|I3|F|ABT 1820||||||||", ""),
  };
  EXPECT_EQ(pairs_in_order(pairs, PairOrder::by_score), (std::vector<std::size_t>{1, 0, 2}));
  EXPECT_EQ(pairs_in_order(pairs, PairOrder::by_name), (std::vector<std::size_t>{2, 1, 0})) << "in any letter case";
  EXPECT_EQ(pairs_in_order(pairs, PairOrder::by_birth_date), (std::vector<std::size_t>{2, 0, 1}));
  EXPECT_TRUE(pair_names_hold(pairs[2], "BERTA AD"));
  EXPECT_FALSE(pair_names_hold(pairs[2], "Weber"));
}

}  // namespace
