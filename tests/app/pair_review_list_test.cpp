/*
 * Checks PairReviewList, which loads pairs from an evidence file and then earlier decisions from a
 * decisions file. It keeps a shown list of pair places, filtered by a search and sorted by the
 * current order. decide() writes the decisions file at once and takes the decision only when that
 * write succeeds. A damaged decisions file blocks every decision. exportTo() writes through a
 * staged ".new" file that is gone afterwards. opened() loads pairs before decisions, as each test
 * that loads by hand also does.
 */
#include "app/desktop/pair_review_list.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::read_text;
using test_support::write_text;

// Every pair has the same two files and one rule; only the score, ids and '|'-separated person
// lines differ.
PairEvidence evidencePair(int score, const char* your_id, const char* your_line, const char* their_id,
                          const char* their_line) {
  PairEvidence pair;
  pair.score = score;
  pair.key = {"yours.ged", your_id, "theirs.ged", their_id};
  pair.rules = {"40:A.surname B.surname s="};
  pair.your_person = your_line;
  pair.their_person = their_line;
  return pair;
}

// Three pairs in the report's order, each of the three orders another: by score Müller, Maier,
// Huber; by name Huber, Maier, Müller; by birth date Huber (1825), Müller (1851), Maier (1877).
std::vector<PairEvidence> threePairs() {
  return {
      evidencePair(245, "I1", "Müller|0|0|Johann|1|I1|M|3 MAR 1851|", "P1", "Mueller|0|0|Johann|2|P1|M|1851|"),
      evidencePair(185, "I2", "Huber|0|0|Anna|1|I2|F|2 JUN 1825|", "P2", "Hueber|0|0|Anna|2|P2|F|1825|"),
      evidencePair(195, "I3", "Maier|0|0|Rosa|1|I3|F|1877|", "P3", "Mayer|0|0|Rosa|2|P3|F||"),
  };
}

void writeEvidence(const char* path, const std::vector<PairEvidence>& pairs) {
  // The header line comes first so that loadPairs accepts the file; a file without it, such as
  // Broken.tsv, is refused.
  std::string text = evidence_header_line();
  for (const PairEvidence& pair : pairs) text += evidence_line(pair);
  write_text(path, text);
}

// The your_ids of the pairs shown, in their order.
std::vector<std::string> shownIds(const PairReviewList& list) {
  std::vector<std::string> ids;
  // shown() holds places into the loaded pairs, not rows: pair(place) gives the pair and
  // rowOf(place) the row.
  for (const std::size_t place : list.shown()) ids.push_back(list.pair(place).key.your_id);
  return ids;
}

class PairReviewListTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Each test starts from the same three pairs. decisions.tsv does not exist yet, and its
    // absence still loads.
    writeEvidence("Out.tsv", threePairs());
  }

  PairReviewList opened() {
    PairReviewList list;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's ASSERT macros only work in functions returning
    // void.
    EXPECT_TRUE(list.loadPairs("Out.tsv", &error)) << error;
    EXPECT_TRUE(list.loadDecisions("decisions.tsv", &error)) << error;
    return list;
  }
};

TEST_F(PairReviewListTest, NoEvidenceFileMeansNoPairsToReviewAndADamagedOneSaysWhere) {
  PairReviewList list;
  std::string error;
  // A missing evidence file gives the fixed kNoPairsFileText, while a damaged one names the file.
  // Neither load leaves pairs behind.
  EXPECT_FALSE(list.loadPairs("Missing.tsv", &error));
  EXPECT_EQ(kNoPairsFileText, error);
  write_text("Broken.tsv", "not an evidence file\n");
  EXPECT_FALSE(list.loadPairs("Broken.tsv", &error));
  EXPECT_NE(std::string::npos, error.find("Broken.tsv")) << error;
  EXPECT_EQ(0u, list.pairCount());
  EXPECT_TRUE(list.shown().empty());
}

// Each nextOrder() moves on and wraps back to score. Scores descend 245, 195, 185. Names sort with
// ü after a, so Huber, Maier, Müller. Birth dates compare as dates, so "3 MAR 1851" falls between
// 1825 and 1877.
TEST_F(PairReviewListTest, TheOrderGoesFromScoreToNameToBirthDateAndBack) {
  PairReviewList list = opened();
  const struct {
    std::vector<std::string> ids;
    const char* heading;
  } expected[] = {
      {{"I1", "I3", "I2"}, "3 pairs by score"},
      {{"I2", "I3", "I1"}, "3 pairs by name"},
      {{"I2", "I1", "I3"}, "3 pairs by birth date"},
      {{"I1", "I3", "I2"}, "3 pairs by score"},
  };
  for (const auto& step : expected) {
    EXPECT_EQ(step.ids, shownIds(list)) << step.heading;
    EXPECT_EQ(step.heading, list.heading());
    list.nextOrder();
  }
}

TEST_F(PairReviewListTest, ASearchShowsThePairsWithTheTextInEitherNameInTheOrder) {
  PairReviewList list = opened();
  // The search ignores letter case and matches their person too; "MAYER" occurs only in P3.
  list.setSearch("MAYER");  // their person's name, in another letter case
  EXPECT_EQ(std::vector<std::string>{"I3"}, shownIds(list));
  EXPECT_EQ("1 of 3 pairs by score", list.heading());
  // Place 0 (I1) is filtered out, so it has no row.
  EXPECT_FALSE(list.rowOf(0).has_value());
  // "u" matches Müller, Huber and Hueber but neither Maier nor Mayer. By name Huber comes first,
  // so place 0 (I1) is on row 1.
  list.setSearch("u");  // Müller, Huber, Hueber
  list.nextOrder();
  EXPECT_EQ((std::vector<std::string>{"I2", "I1"}), shownIds(list));
  EXPECT_EQ(1u, list.rowOf(0));
  // An empty search shows every pair again and keeps the name order.
  list.setSearch("");
  EXPECT_EQ("3 pairs by name", list.heading());
}

// The inner scope ends the first list, so the file is read back as written by decide() alone.
// Setting undecided removes a pair's line, and names are written as given name and surname.
TEST_F(PairReviewListTest, DecisionsAreWrittenAtOnceAndReadBackByTheNextReview) {
  {
    PairReviewList list = opened();
    std::string error;
    ASSERT_TRUE(list.decide(0, Decision::same, &error)) << error;
    ASSERT_TRUE(list.decide(1, Decision::not_same, &error)) << error;
    ASSERT_TRUE(list.decide(2, Decision::unsure, &error)) << error;
    ASSERT_TRUE(list.decide(2, Decision::undecided, &error)) << error;  // cleared again
  }
  EXPECT_EQ("decision\tyour_file\tyour_id\ttheir_file\ttheir_id\tyour_name\ttheir_name\n"
            "same\tyours.ged\tI1\ttheirs.ged\tP1\tJohann Müller\tJohann Mueller\n"
            "not-same\tyours.ged\tI2\ttheirs.ged\tP2\tAnna Huber\tAnna Hueber\n",
            read_text("decisions.tsv"));
  // A fresh list reads the decisions back. A not-same pair stays shown, so it can be changed.
  const PairReviewList again = opened();
  EXPECT_EQ(Decision::same, again.pair(0).decision);
  EXPECT_EQ(Decision::not_same, again.pair(1).decision);  // still listed, so it can be changed
  EXPECT_EQ(Decision::undecided, again.pair(2).decision);
  EXPECT_EQ(3u, again.shown().size());
}

// When the decisions file cannot be read, canDecide() is false. decide() is refused with the same
// message, the pair keeps its decision and the file keeps its bytes.
TEST_F(PairReviewListTest, ADamagedDecisionsFileIsNeverWrittenOver) {
  const std::string damaged = "this is no decisions file\n";
  write_text("decisions.tsv", damaged);
  PairReviewList list;
  std::string error;
  ASSERT_TRUE(list.loadPairs("Out.tsv", &error));
  EXPECT_FALSE(list.loadDecisions("decisions.tsv", &error));
  EXPECT_NE(std::string::npos, error.find("decisions.tsv")) << error;
  EXPECT_FALSE(list.canDecide());
  std::string refused;
  EXPECT_FALSE(list.decide(0, Decision::same, &refused));
  EXPECT_EQ(error, refused);
  EXPECT_EQ(Decision::undecided, list.pair(0).decision);
  EXPECT_EQ(damaged, read_text("decisions.tsv"));
}

TEST_F(PairReviewListTest, ADecisionThatCannotBeWrittenIsNotTaken) {
  PairReviewList list;
  std::string error;
  ASSERT_TRUE(list.loadPairs("Out.tsv", &error));
  // A decisions file in a missing folder loads as empty. The write fails at the first decide(),
  // which is then not taken.
  ASSERT_TRUE(list.loadDecisions("no-such-folder/decisions.tsv", &error)) << error;  // none yet
  EXPECT_FALSE(list.decide(0, Decision::same, &error));
  EXPECT_NE(std::string::npos, error.find("no-such-folder/decisions.tsv")) << error;
  EXPECT_EQ(Decision::undecided, list.pair(0).decision);
}

TEST_F(PairReviewListTest, TheNextUndecidedPairFollowsTheRowAndGoesOnFromTheTop) {
  PairReviewList list = opened();  // rows by score: I1, I3, I2 (places 0, 2, 1)
  std::string error;
  // The search starts below the given row: from row 0 the first undecided row is row 1 (I3).
  EXPECT_EQ(1u, list.nextUndecidedRow(0));
  ASSERT_TRUE(list.decide(2, Decision::same, &error));  // I3, row 1
  EXPECT_EQ(2u, list.nextUndecidedRow(0));
  // From the last row the search goes on from the top, to row 0 (I1).
  EXPECT_EQ(0u, list.nextUndecidedRow(2));
  ASSERT_TRUE(list.decide(0, Decision::unsure, &error));  // I1, row 0
  // With rows 0 and 1 decided, the wrap comes round to row 2 itself.
  EXPECT_EQ(2u, list.nextUndecidedRow(2));                 // the row itself, when it is the last one
  ASSERT_TRUE(list.decide(1, Decision::not_same, &error));
  EXPECT_FALSE(list.nextUndecidedRow(0).has_value());
}

// An export leaves out pairs decided not same and carries the others' decisions. Each format is
// compared with export_pairs on the same list.
TEST_F(PairReviewListTest, AnExportHoldsThePairsNotDecidedNotSameWithTheirDecisions) {
  PairReviewList list = opened();
  std::string error;
  ASSERT_TRUE(list.decide(0, Decision::same, &error));
  ASSERT_TRUE(list.decide(1, Decision::not_same, &error));
  std::vector<PairEvidence> expected = threePairs();
  expected[0].decision = Decision::same;
  expected.erase(expected.begin() + 1);
  for (const char* format : {"tsv", "csv", "json", "html"}) {
    ExportFormat parsed{};
    ASSERT_TRUE(parse_export_format(format, &parsed));
    const std::string path = std::string{"Out."} + format;
    ASSERT_TRUE(list.exportTo(parsed, path, &error)) << error;
    EXPECT_EQ(export_pairs(expected, parsed), read_text(path.c_str())) << format;
  }
  // The staged file of the tsv export, which replaced Out.tsv, is gone after success.
  EXPECT_FALSE(test_support::file_exists("Out.tsv.new"));
}

TEST_F(PairReviewListTest, AFailedExportLeavesNoStagedFileAndSaysWhy) {
  PairReviewList list = opened();
  // A folder in the target's place makes the final step fail. The message names the target, and
  // the staged file is removed.
  ASSERT_EQ(0, ::mkdir("Out.csv", 0755));  // a folder where the file would go
  std::string error;
  EXPECT_FALSE(list.exportTo(ExportFormat::csv, "Out.csv", &error));
  EXPECT_NE(std::string::npos, error.find("cannot write Out.csv")) << error;
  EXPECT_FALSE(test_support::file_exists("Out.csv.new"));
  // In a missing folder the staged file itself cannot be created, so the message names
  // Out.csv.new.
  EXPECT_FALSE(list.exportTo(ExportFormat::csv, "no-such-folder/Out.csv", &error));
  EXPECT_NE(std::string::npos, error.find("no-such-folder/Out.csv.new")) << error;
}

}  // namespace
