/*
 * Exercises the reader of the rule file and the scorer of a pair of persons. read_rule_file fills
 * a RuleSet from the file written as "rules": rule lines, threshold and bestonly directives,
 * comments and an end mark. score_pair evaluates each rule text as a postfix stack of field values
 * and operators over two person summaries and sums the weights of the rules that hold.
 * score_reaches_threshold must agree with score_pair, and malformed rules end the process with
 * exit code 255 and a fixed message.
 */
#include "match/rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

using test_support::write_text;

// Each test writes its text to the file the reader opens, named rules, inside the temporary
// directory the base fixture provides.
class RuleFileTest : public test_support::TempDirTest {
 protected:
  // The threshold passed in is what the RuleSet keeps when no directive line sets one, so 200
  // shows up whenever the file has none.
  RuleSet read(const std::string& text, std::int16_t threshold = 200) {
    write_text("rules", text);
    RuleSet rules;
    read_rule_file(&rules, threshold);
    return rules;
  }
};

TEST_F(RuleFileTest, ClassifiesLines) {
  // Directives are case-insensitive and may carry a colon; the later one wins, so 60 then 75
  // leaves 75. Only a lowercase /end stops the reading, which is why /END is just a comment.
  const RuleSet rules = read(
      "/ a comment\r\n"
      "threshhold 60\r\n"
      "50:A.surname B.surname s=\r\n"
      "THRESHHOLD: 75\r\n"
      "/END is a comment, not the end\r\n"
      "30:A.givenName B.givenName =\n"  // a line saved by a Linux editor
      "10:A.sex B.sex =");              // and a last line without a line end
  // Stored rules lose their CR and LF, whichever line ending was used, and no directive or comment
  // line is kept among them.
  EXPECT_EQ(rules.rules, (std::vector<std::string>{"50:A.surname B.surname s=", "30:A.givenName B.givenName =",
                                                   "10:A.sex B.sex ="}));
  EXPECT_EQ(rules.threshold, 75);
}

TEST_F(RuleFileTest, ThresholdLines) {
  EXPECT_EQ(read("1:A.sex\r\n").threshold, 200);  // the default stays
  // The sign is not read: only the digits count, so -5 becomes 5.
  EXPECT_EQ(read("threshhold -5\r\n").threshold, 5);
  // The = and the spaces before the number are passed over, and text after the digits is ignored.
  EXPECT_EQ(read("ThreshHold=   12 points\r\n").threshold, 12);
  EXPECT_EQ(read("threshhold none\r\n").threshold, 200);  // no number: unchanged
  EXPECT_EQ(read("threshold 10\r\n").rules, std::vector<std::string>{"threshold 10"});  // one h: a rule
}

// bestonly is matched in any case and at any place before the end mark, even between two rules. A
// commented one or one after /end does not count.
TEST_F(RuleFileTest, BestOnlyLine) {
  struct Case {
    const char* text;
    bool best_only;
  };
  for (const Case& c : {
           Case{"threshhold 60\r\n50:A.surname B.surname s=\r\n", false},
           Case{"threshhold 60\r\nbestonly\r\n50:A.surname B.surname s=\r\n", true},
           Case{"BestOnly\r\nTHRESHHOLD 60\r\n50:A.surname B.surname s=\r\n", true},
           Case{"50:A.surname B.surname s=\r\nBESTONLY\n50:A.surname B.surname s=\r\nthreshhold 60", true},
           Case{"/ bestonly\r\nthreshhold 60\r\n50:A.surname B.surname s=\r\n", false},
           Case{"threshhold 60\r\n50:A.surname B.surname s=\r\n/end\r\nbestonly\r\n", false},
       }) {
    SCOPED_TRACE(c.text);
    const RuleSet rules = read(c.text);
    EXPECT_EQ(rules.best_only, c.best_only);
    // The fourth case puts the threshold on a last line without a line end, and it is still read
    // as 60.
    EXPECT_EQ(rules.threshold, 60);  // the directive takes no place among the rules either
    EXPECT_EQ(rules.rules.front(), "50:A.surname B.surname s=");
    // In the fourth case the directive sits between two rules, so front and back are separate
    // entries, and neither one is the directive.
    EXPECT_EQ(rules.rules.back(), "50:A.surname B.surname s=");
  }
  // A rule set read again forgets the directive of the file read before.
  RuleSet rules;
  write_text("rules", "bestonly\r\n");
  // The same RuleSet is reused, so this checks that the reader clears best_only rather than only
  // ever setting it.
  read_rule_file(&rules, 200);
  EXPECT_TRUE(rules.best_only);
  write_text("rules", "1:A.sex\r\n");
  read_rule_file(&rules, 200);
  EXPECT_FALSE(rules.best_only);
}

TEST_F(RuleFileTest, EndMarkBlankLinesAndTheLimitOf30) {
  // The end mark matches as a prefix: /endless stops the reading, and 2:A.sex is never stored.
  EXPECT_EQ(read("1:A.sex\r\n/endless\r\n2:A.sex\r\n").rules, std::vector<std::string>{"1:A.sex"});
  // A blank line is kept as an empty rule, and score_pair stops at an empty rule (see
  // RulesAddUpUntilAnEmptyRule).
  EXPECT_EQ(read("1:A.sex\r\n\r\n2:A.sex\r\n").rules, (std::vector<std::string>{"1:A.sex", "", "2:A.sex"}));
  std::string many;
  // 35 rules with a comment after each: 70 lines, of which only the first 30 rules are kept,
  // numbered 0 to 29.
  for (int i = 0; i < 35; ++i) many += std::to_string(i) + ":A.sex\r\n/ comments do not count\r\n";
  const RuleSet rules = read(many);
  ASSERT_EQ(rules.rules.size(), 30u);
  EXPECT_EQ(rules.rules.back(), "29:A.sex");
  // A 202-character rule comes back whole, so the reader does not cut long lines.
  const std::string long_rule = "1:" + std::string(200, 'x');
  EXPECT_EQ(read(long_rule + "\r\n").rules, std::vector<std::string>{long_rule});
}

TEST_F(RuleFileTest, AMissingFileIsReported) {
  RuleSet rules;
  // No rules file exists in the fresh directory; the reader records error 410 and leaves the rule
  // list empty.
  read_rule_file(&rules, 200);
  EXPECT_EQ(take_errors(), std::vector<int>{410});
  EXPECT_TRUE(rules.rules.empty());
}

// A person for scoring: a few fields, marriages (spouse surnames) and children (given names).
struct Person {
  // The texts are borrowed pointers, and every field defaults to an empty text, so {"SMITH"} sets
  // only the surname.
  Person(const char* surname = "", const char* given_name = "", const char* birth_date = "",
         std::vector<const char*> spouses = {}, std::vector<const char*> children = {})
      : surname(surname), givenName(given_name), birthDate(birth_date), spouses(std::move(spouses)),
        children(std::move(children)) {}
  const char* surname;
  const char* givenName;
  const char* birthDate;
  std::vector<const char*> spouses;
  std::vector<const char*> children;
};

// Builds a summary from a test person. Because s is zero-filled, fields not set stay empty. The
// strcpy calls need each text to fit its fixed array, and there must be no more spouses or
// children than the arrays hold. The marriage and child counts come back through counts.
PersonSummary summary_of(const Person& p, SummaryCounts* counts) {
  PersonSummary s{};
  std::strcpy(s.surname, p.surname);
  std::strcpy(s.givenName, p.givenName);
  std::strcpy(s.birthDate, p.birthDate);
  for (std::size_t i = 0; i < p.spouses.size(); ++i) std::strcpy(s.marriages[i].spouseSurname, p.spouses[i]);
  for (std::size_t i = 0; i < p.children.size(); ++i) std::strcpy(s.children[i].chGivenName, p.children[i]);
  *counts = {static_cast<int>(p.spouses.size()), static_cast<int>(p.children.size())};
  return s;
}

// Scores one pair: your person becomes summary A, theirs B. The RuleSet keeps its default
// threshold and directives, and the keyword table is built and destroyed around the single call.
std::int16_t score(const std::vector<std::string>& rule_texts, const Person& your, const Person& their) {
  GedHashTable keywords{};
  build_keyword_table(&keywords);
  RuleSet rules;
  rules.rules = rule_texts;
  SummaryCounts your_counts{};
  SummaryCounts their_counts{};
  const PersonSummary a = summary_of(your, &your_counts);
  const PersonSummary b = summary_of(their, &their_counts);
  const std::int16_t result = score_pair(&rules, &keywords, &a, your_counts, &b, their_counts);
  gedhash_destroy(&keywords);
  return result;
}

TEST(ScorePair, Operators) {
  struct Row {
    const char* rule;
    Person your;
    Person their;
    int expected;
  };
  // Each row scores one rule alone, so the expected value is either its weight or 0. An operand
  // that is empty on either side leaves a comparison undecided, giving 0 even for the negating s!
  // and d! forms.
  const Row rows[] = {
      {"50:A.surname B.surname s=", {"SCHMIDT"}, {"Smith"}, 50},
      {"50:A.surname B.surname s=", {"SMITH"}, {"JONES"}, 0},
      {"50:A.surname B.surname s=", {""}, {"SMITH"}, 0},  // undecided
      {"50:A.surname B.surname s=", {"123"}, {"123"}, 0},  // no letter sounds like nothing
      {"50:A.surname B.surname s!", {"SMITH"}, {"JONES"}, 50},
      {"50:A.surname B.surname s!", {"SMITH"}, {""}, 0},
      {"20:A.givenName B.givenName =", {"", "anna"}, {"", "ANNA"}, 20},
      {"20:A.givenName B.givenName =", {"", "Anna"}, {"", ""}, 0},
      {"20:A.givenName B.givenName !=", {"", "Anna"}, {"", "Rosa"}, 20},
      {"20:A.givenName B.givenName !=", {"", "Anna"}, {"", "aNNA"}, 0},
      // ordering reads "top op below": theirs (pushed last) against yours
      {"20:A.birthDate B.birthDate >", {"", "", "1850"}, {"", "", "1851"}, 20},
      {"20:A.birthDate B.birthDate >", {"", "", "1851"}, {"", "", "1850"}, 0},
      {"20:A.birthDate B.birthDate <", {"", "", "1851"}, {"", "", "1850"}, 20},
      {"20:A.birthDate B.birthDate >=", {"", "", "abc"}, {"", "", "ABC"}, 20},
      {"20:A.birthDate B.birthDate <=", {"", "", "ABCD"}, {"", "", "abc"}, 20},  // a prefix sorts first
      {"20:A.birthDate B.birthDate >", {"", "", ""}, {"", "", "1"}, 20},  // no test for empty texts
      // dates read as GEDCOM dates: the same day possible, more than two years apart, within N years
      {"30:A.birthDate B.birthDate d=", {"", "", "2 FEB 1867"}, {"", "", "ABT 1867"}, 30},
      {"30:A.birthDate B.birthDate d=", {"", "", "2 FEB 1867"}, {"", "", "1869"}, 0},
      {"-40:A.birthDate B.birthDate d!", {"", "", "1867"}, {"", "", "1870"}, -40},
      {"-40:A.birthDate B.birthDate d!", {"", "", "1867"}, {"", "", "1869"}, 0},
      {"-40:A.birthDate B.birthDate d!", {"", "", "1867"}, {"", "", ""}, 0},  // undecided
      {"10:A.birthDate B.birthDate d~5", {"", "", "1860"}, {"", "", "BEF 1855"}, 10},
      {"10:A.birthDate B.birthDate d~1", {"", "", "1860"}, {"", "", "BEF 1855"}, 0},
      {"10:A.birthDate B.birthDate d= !", {"", "", "1860"}, {"", "", "1870"}, 10},
      // a value on its own counts when it reads as the number 1
      {"10:A.surname", {"1"}, {"x"}, 10},
      {"10:A.surname", {" 1st"}, {"x"}, 10},
      {"10:A.surname", {"SMITH"}, {"x"}, 0},
      {"10:A.surname ~=", {"1"}, {"x"}, 10},  // ~= takes and gives nothing
      // and, or and not over the truth texts
      {"10:A.givenName B.givenName = A.surname B.surname = &", {"S", "A"}, {"S", "A"}, 10},
      {"10:A.givenName B.givenName = A.surname B.surname = &", {"S", "A"}, {"S", ""}, 0},
      {"10:A.givenName B.givenName = A.surname B.surname = |", {"S", "A"}, {"X", "A"}, 10},
      {"10:A.givenName B.givenName = A.surname B.surname = |", {"S", "A"}, {"S", ""}, 0},  // 1 or 2
      {"10:A.givenName B.givenName = A.surname B.surname = |", {"S", "A"}, {"X", "B"}, 0},
      {"10:A.givenName B.givenName = !", {"", "A"}, {"", "B"}, 10},
      {"10:A.givenName B.givenName = !", {"", "A"}, {"", "A"}, 0},
      // marriage and child fields: any of your entries against any of theirs
      {"10:A.spouseSurname B.spouseSurname =", {"", "", "", {"SMITH", "JONES"}}, {"", "", "", {"BAKER", "jones"}}, 10},
      {"10:A.spouseSurname B.spouseSurname =", {"", "", "", {"SMITH"}}, {"", "", "", {"BAKER"}}, 0},
      {"10:A.spouseSurname B.spouseSurname =", {"", "", "", {"SMITH"}}, {"", "", "", {}}, 0},  // undecided
      {"10:A.chGivenName B.chGivenName =", {"", "", "", {}, {"Karl", "Rosa"}}, {"", "", "", {}, {"Anton", "ROSA"}}, 10},
      // prefixes in either case; a leading colon is passed over; negative weights
      {"10:a.surname b.surname s=", {"SMITH"}, {"SMYTH"}, 10},
      {":10:A.surname B.surname s=", {"SMITH"}, {"SMYTH"}, 10},
      {" -20:A.surname B.surname s=", {"SMITH"}, {"SMYTH"}, -20},
  };
  // The rule text is streamed with a failure, so a failing row can be told apart from the others.
  for (const Row& row : rows) {
    EXPECT_EQ(score({row.rule}, row.your, row.their), row.expected) << row.rule;
  }
}

TEST(ScorePair, RulesAddUpUntilAnEmptyRule) {
  const Person your{"SMITH", "John", "1800"};
  const Person their{"SMYTH", "John", "1801"};
  // The surnames code alike (+50), the given names are equal (+30), and 1800 against 1801 is not
  // equal under plain = (0), for a total of 80.
  EXPECT_EQ(score({"50:A.surname B.surname s=", "30:A.givenName B.givenName =", "20:A.birthDate B.birthDate ="}, your, their), 80);
  // The ::: rule would be fatal if read (see the death test), so the 50 shows that nothing after
  // the empty rule is evaluated.
  EXPECT_EQ(score({"50:A.surname B.surname s=", "", "30:A.givenName B.givenName =", "::: never reached"}, your, their), 50);
}

TEST(ScorePair, TheRecordSelectorCarriesOverFromRuleToRule) {
  // Rule 0 selects their person; rule 1's unprefixed field then reads theirs.
  EXPECT_EQ(score({"0:B.surname", "10:givenName"}, {"", "0"}, {"", "1"}), 10);
  EXPECT_EQ(score({"0:A.surname", "10:givenName"}, {"", "0"}, {"", "1"}), 0);
  EXPECT_EQ(score({"10:givenName"}, {"", "1"}, {"", "0"}), 10);  // before any prefix: your person
  // A comparison leaves the selector on its second field's person, or on its operator's prefix.
  EXPECT_EQ(score({"0:A.sex B.sex =", "10:givenName"}, {"", "0"}, {"", "1"}), 10);
  // The second field here is your person's, so givenName reads your "0" and the rule scores
  // nothing.
  EXPECT_EQ(score({"0:B.sex A.sex =", "10:givenName"}, {"", "0"}, {"", "1"}), 0);
  // Both fields are yours, but the B. prefix on the operator moves the selector to their person.
  EXPECT_EQ(score({"0:A.sex A.sex B.=", "10:givenName"}, {"", "0"}, {"", "1"}), 10);
}

// The compare asks only whether a pair reaches the threshold: the answer, and the score of a pair
// that reaches it, are those of weighing every rule, whether the weighing stops early or not.
TEST(ScoreReachesThreshold, AnswersAsTheWholeScoreDoes) {
  // The positive weights sum to 135 (140 with the stack rule) and the negative ones to -140. So a
  // threshold of -200 is reached by every pair, while 135 needs every positive comparison to hold.
  const std::vector<std::string> comparisons = {
      "40:A.surname B.surname s=", "30:A.givenName B.givenName =", "35:A.birthDate B.birthDate d=",
      "-40:A.birthDate B.birthDate d!", "20:A.spouseSurname B.spouseSurname s=", "-100:A.surname B.givenName =",
      "10:A.chGivenName B.chGivenName ="};
  std::vector<std::string> with_stack = comparisons;
  with_stack.push_back("5:A.givenName B.givenName = A.surname B.surname = |");
  const Person people[] = {
      {"SMITH", "John", "1800", {"BAKER"}, {"Tom"}}, {"SMYTH", "John", "ABT 1801", {"BECKER"}, {"Tom", "Ann"}},
      {"SMITH", "Jon", "1830"},                      {"SMITH", "SMITH", ""},
      {"JONES", "John", "", {}, {"Tom"}},
  };
  // One keyword table serves every scoring in the loops below, so it is built once and destroyed
  // at the end.
  GedHashTable keywords{};
  build_keyword_table(&keywords);
  for (const auto& texts : {comparisons, with_stack}) {
    for (const std::int16_t threshold : {-200, 0, 60, 100, 135}) {
      for (const Person& your : people) {
        for (const Person& their : people) {
          RuleSet rules;
          rules.rules = texts;
          rules.threshold = threshold;
          SummaryCounts your_counts{};
          SummaryCounts their_counts{};
          const PersonSummary a = summary_of(your, &your_counts);
          const PersonSummary b = summary_of(their, &their_counts);
          const std::int16_t whole = score_pair(&rules, &keywords, &a, your_counts, &b, their_counts);
          // The selector left by full scoring is kept, so the early-stopping path can be checked
          // to leave the same value behind.
          const RulePerson selector_left = rules.selector;
          PersonRecordBuffer your_record;
          PersonRecordBuffer their_record;
          std::int16_t score = 0;
          // PersonRecordBuffer::hold wraps each summary and its counts in the record form that
          // score_reaches_threshold reads, with both extra arguments 0.
          const bool reaches = score_reaches_threshold(&rules, &keywords, your_record.hold(a, your_counts, 0, 0),
                                                       their_record.hold(b, their_counts, 0, 0), &score);
          const std::string pair = std::string(your.givenName) + "/" + their.givenName + " at " + std::to_string(threshold);
          EXPECT_EQ(reaches, whole >= threshold) << pair;
          if (reaches) {
            // The score is compared only when the threshold is reached, since a weighing that
            // stops early may leave a partial sum.
            EXPECT_EQ(score, whole) << pair;
          }
          EXPECT_EQ(rules.selector, selector_left) << pair;
        }
      }
    }
  }
  gedhash_destroy(&keywords);
}

using ScorePairDeathTest = ::testing::Test;

TEST_F(ScorePairDeathTest, FaultyRulesStopTheProgram) {
  struct Row {
    std::vector<std::string> rules;
    const char* message;
  };
  const Row rows[] = {
      {{":::"}, "KM - FATAL ERROR: Rule List Format Error 1"},
      {{"10:A.Surname"}, "Lookup failed."},
      {{"10:A.surname C.surname"}, "Lookup failed."},
      {{"10 A.surname"}, "Wrong number of arguments, rule# 0"},  // no colon: all weight
      {{"5:A.sex B.sex =", "10:A.surname B.surname ~="}, "Wrong number of arguments, rule# 1"},
      {{"10:A.surname s="}, "Wrong number of arguments, rule# 0"},  // one operand short
      {{"10:A.surname !"}, "KM - FATAL ERROR: NOT operator on nonboolean var. Rule 0"},
      {{"1:A.sex B.sex =", "10:A.surname B.surname = !"}, "KM - FATAL ERROR: NOT operator on nonboolean var. Rule 1"},
      {{"1:" + [] {
          // Builds 21 operands, one more than the stack holds (see TwentyValuesFitTheStack). The
          // message text is used exactly as the program prints it.
          std::string tokens;
          for (int i = 0; i < 21; ++i) tokens += "A.sex ";
          return tokens;
        }()},
       "To many rules"},
  };
  for (const Row& row : rows) {
    // The pattern is anchored at both ends, so the output must be exactly the message and one
    // newline.
    EXPECT_EXIT(score(row.rules, {"SMITH"}, {""}), ::testing::ExitedWithCode(255),
                "^" + std::string(row.message) + "\n$")
        << row.rules.back();
  }
}

TEST(ScorePairDeath, TwentyValuesFitTheStack) {
  std::string rule = "1:";
  for (int i = 0; i < 20; ++i) rule += "A.sex ";
  for (int i = 0; i < 19; ++i) rule += "~= ";
  // Twenty operands fit, and the nineteen ~= operators consume none of them. The failure is
  // therefore the count of leftover values, not an overflow.
  EXPECT_EXIT(score({rule}, {}, {}), ::testing::ExitedWithCode(255), "^Wrong number of arguments, rule# 0\n$");
}

}  // namespace
