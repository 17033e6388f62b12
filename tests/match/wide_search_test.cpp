// The wide search: with a widesearch line in the rules the compare also scores their persons
// found under a woman's husbands' surnames and under the first given name and birth year; each
// pair once, and none of the same conversion run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "match/compare.h"
#include "match/other_keys.h"
#include "match/person_index.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;
using test_support::read_text;

struct Person {
  const char* xref;
  const char* submitter;
  const char* surname;
  const char* given;
  const char* sex;
  const char* born;
  const char* husband = nullptr;  // one marriage when set
};

void write_database(const char* base, const std::vector<Person>& persons) {
  SurnameIndex index((std::string(base) + ".hsh").c_str(), 101, 8000);
  std::FILE* file = std::fopen((std::string(base) + ".STD").c_str(), "wb");
  for (const Person& p : persons) {
    PersonSummary s{};
    std::strcpy(s.xref, p.xref);
    std::strcpy(s.submitterNo, p.submitter);
    std::strcpy(s.surname, p.surname);
    std::strcpy(s.givenName, p.given);
    std::strcpy(s.sex, p.sex);
    std::strcpy(s.birthDate, p.born);
    std::strcpy(s.marrNumber, p.husband != nullptr ? "1" : "0");
    std::strcpy(s.childNumber, "0");
    if (p.husband != nullptr) std::strcpy(s.marriages[0].spouseSurname, p.husband);
    surname_index_add(&index, static_cast<std::int32_t>(std::ftell(file)), s.surname);
    write_summary_line(file, &s, p.husband != nullptr ? 1 : 0, 0);
  }
  std::fclose(file);
}

std::vector<std::string> report_lines() {
  const std::string text = read_text("Out.STD");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    lines.push_back(text.substr(at, end - at));
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return lines;
}

std::string xref_column(const std::string& line) {
  std::size_t at = 0;
  for (int bar = 0; bar < 4; ++bar) at = line.find('|', at) + 1;
  const std::string column = line.substr(at, line.find('|', at) - at);
  return column.substr(column.find_first_not_of(' '));
}

// The reported pairs as (your xref, their xref), in report order.
std::vector<std::pair<std::string, std::string>> compare(const char* rules) {
  write_text("rules", rules);
  SurnameIndex their("theirDB.hsh", 101, 8000);
  set_their_index(&their);
  EXPECT_EQ(compare_databases("Out.STD", "yourDB.STD", "theirDB.STD", 200), 1);
  set_their_index(nullptr);
  const std::vector<std::string> lines = report_lines();
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 6 < lines.size(); ++i) {
    if (lines[i].find("(Score: ") != std::string::npos) pairs.emplace_back(xref_column(lines[i + 2]), xref_column(lines[i + 6]));
  }
  return pairs;
}

using WideSearchTest = test_support::TempDirTest;

TEST_F(WideSearchTest, FindsPersonsWithoutASharedSurnameCodeAndScoresEachPairOnce) {
  write_database("yourDB", {
                               {"Y1", "1", "", "Victoria", "F", "24 MAY 1819"},  // no surname
                               {"Y2", "1", "BAKER", "Mary", "F", "1850", "SMITH"},
                               {"Y3", "1", "SCHMIDT", "Johann", "M", "1800"},
                               {"Y4", "1", "WEBER", "Anna", "F", "ABT 1870"},
                           });
  write_database("theirDB", {
                                {"T1", "2", "HANOVER", "Victoria Alexandrina", "F", "1820"},  // a year on
                                {"T2", "2", "COBURG", "Victoria", "F", "1822"},               // three years on
                                {"T3", "2", "SMITH", "Maria", "F", "1851"},  // under her husband's name
                                {"T8", "2", "SMITH", "Ellen", "F", "1850"},  // the same, but another woman
                                {"T4", "2", "SMYTH", "Johann", "M", "1801"},  // surname and given name + year
                                {"T5", "1", "WINDSOR", "Victoria", "F", "1819"},  // your own conversion run
                                {"T6", "2", "SMITH", "John", "M", "1850"},  // a man: not under her husband's name
                                {"T7", "2", "MEYER", "Anna", "F", "1871", "WEBER"},  // her husband is a Weber
                            });
  const char kEveryCandidate[] = "threshhold 0\r\n1:A.sex B.sex =\r\n";
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  // Schmidt, Smith and Smyth code alike.
  const Pairs by_surname = {{"Y3", "T6"}, {"Y3", "T4"}, {"Y3", "T8"}, {"Y3", "T3"}};
  EXPECT_EQ(compare(kEveryCandidate), by_surname);
  // The surname index's candidates first, in its order; then the others, in file order. Johann
  // Smyth, found by his surname and by given name and year, and Anna Meyer, by her husband's
  // surname and by given name and year, are scored once. A woman is found under a husband's
  // surname only with a first given name that codes like hers (Maria, not Ellen).
  EXPECT_EQ(compare((std::string("widesearch\r\n") + kEveryCandidate).c_str()),
            (Pairs{{"Y1", "T1"}, {"Y2", "T3"}, {"Y3", "T6"}, {"Y3", "T4"}, {"Y3", "T8"}, {"Y3", "T3"}, {"Y4", "T7"}}));
  // With bestonly the pairs the wide search finds take part in the choice: Mary Baker keeps Maria
  // Smith, whom Johann Schmidt's surname also reaches (at a lower score, the sexes differing).
  EXPECT_EQ(compare((std::string("widesearch\r\nbestonly\r\n") + kEveryCandidate).c_str()),
            (Pairs{{"Y1", "T1"}, {"Y2", "T3"}, {"Y3", "T6"}, {"Y4", "T7"}}));
}

// With selectivesearch, a woman found under a married name meets only where her dates would let
// the selective keys find her: births within two years, or no birth year to weigh.
TEST_F(WideSearchTest, WithSelectiveKeysAMarriedNameMeetsWhereTheDatesMayMeet) {
  write_database("yourDB", {
                               {"Y2", "1", "BAKER", "Mary", "F", "1850", "SMITH"},
                               {"Y4", "1", "WEBER", "Anna", "F", "ABT 1870"},
                           });
  write_database("theirDB", {
                                {"T3", "2", "SMITH", "Maria", "F", "1851"},
                                {"T9", "2", "SMITH", "Maria", "F", "1880"},  // thirty years on
                                {"T10", "2", "SMITH", "Mary", "F", ""},      // no birth to weigh
                                {"T7", "2", "MEYER", "Anna", "F", "1871", "WEBER"},
                                {"T11", "2", "MEYER", "Anna", "F", "1900", "WEBER"},
                            });
  const std::string every_candidate = "widesearch\r\nthreshhold 0\r\n1:A.sex B.sex =\r\n";
  using Pairs = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(compare(every_candidate.c_str()),
            (Pairs{{"Y2", "T3"}, {"Y2", "T9"}, {"Y2", "T10"}, {"Y4", "T7"}, {"Y4", "T11"}}));
  EXPECT_EQ(compare(("selectivesearch\r\n" + every_candidate).c_str()), (Pairs{{"Y2", "T3"}, {"Y2", "T10"}, {"Y4", "T7"}}));
}

TEST(KeyYear, IsTheFirstNumberOfThreeOrFourDigits) {
  const std::pair<const char*, int> cases[] = {
      {"3 MAR 1851", 1851}, {"ABT 1867", 1867},   {"1750/51", 1750}, {"12.3.1851", 1851}, {"1851-03-12", 1851},
      {"BET 1850 AND 1852", 1850}, {"5 AUG 901", 901}, {"MAR", 0},    {"", 0},             {"12 12", 0},
  };
  for (const auto& [date, year] : cases) EXPECT_EQ(key_year(date), year) << date;
}

}  // namespace
