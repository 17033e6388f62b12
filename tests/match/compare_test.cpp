#include "match/compare.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/message_sink.h"
#include "match/person_index.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;
using test_support::read_text;

struct Person {
  const char* surname;
  const char* givenName;
  const char* birthDate;
  const char* submitterNo;
  const char* xref;
  const char* spouse = nullptr;  // one marriage when set
};

void fill(PersonSummary& s, const Person& p) {
  std::strcpy(s.surname, p.surname);
  std::strcpy(s.givenName, p.givenName);
  std::strcpy(s.birthDate, p.birthDate);
  std::strcpy(s.submitterNo, p.submitterNo);
  std::strcpy(s.xref, p.xref);
  std::strcpy(s.birthPlace, "Wien");
  std::strcpy(s.momSurname, "HUBER");
  std::strcpy(s.marrNumber, p.spouse != nullptr ? "1" : "0");
  std::strcpy(s.childNumber, "0");
  if (p.spouse != nullptr) {
    std::strcpy(s.marriages[0].spouseSurname, p.spouse);
    std::strcpy(s.marriages[0].spouseGivenName, "Maria");
  }
}

// Writes a database's .STD file and indexes it.
void write_database(const char* base, const std::vector<Person>& persons) {
  SurnameIndex index((std::string(base) + ".hsh").c_str(), 101, 8000);
  std::FILE* file = std::fopen((std::string(base) + ".STD").c_str(), "wb");
  for (const Person& p : persons) {
    PersonSummary s{};
    fill(s, p);
    surname_index_add(&index, static_cast<std::int32_t>(std::ftell(file)), s.surname);
    write_summary_line(file, &s, p.spouse != nullptr ? 1 : 0, 0);
  }
  std::fclose(file);
}

// " 12 DEC 2026", from the clock as a person would read it.
std::string today() {
  const std::time_t now = std::time(nullptr);
  char text[32];
  std::strftime(text, sizeof text, "%d %b %Y", std::localtime(&now));
  std::string date = text[0] == '0' ? text + 1 : text;
  for (char& c : date) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return " " + date;
}

std::string centred(const std::string& text) { return std::string((73 - text.size()) / 2, ' ') + text + "\r\n"; }

const std::string kDashes = std::string(74, '-') + "\r\n";

std::string header() {
  return centred("KINMATCH?") + centred("Created By") + centred("KINFOLD (r)") + centred(today()) + " \r\n" +
         "           |   GIVEN|            |               |            \r\n"
         "    SURNAME|    NAME|  BIRTH DATE|    BIRTH PLACE|  DEATH DATE\r\n" +
         kDashes +
         "MOTHER'S| MOMS'S MOM\r\n"
         " SURNAME|    SURNAME|SPOUSE SURNAME|  SP GVN| RFN NO|SUBMITTER\r\n" +
         kDashes;
}

class CompareTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    write_text("rules", "threshhold 50\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName =\r\n");
  }

  std::string compare(CompareCounts* counts = nullptr) {
    SurnameIndex their("theirDB.hsh", 101, 8000);
    set_their_index(&their);
    EXPECT_EQ(compare_databases("Out.STD", "yourDB.STD", "theirDB.STD", 200, "rules", counts), 1);
    set_their_index(nullptr);
    EXPECT_EQ(report_file(), nullptr);
    return read_text("Out.STD");
  }
};

TEST_F(CompareTest, ReportsEachPairThatReachesTheThreshold) {
  write_database("yourDB", {{"SCHMIDT", "Johann", "1 JAN 1800", "1", "I1", "BAUER"},
                            {"JONES", "Mary", "1802", "1", "I2"},
                            {"MACGILLICUDDY", "Seamus Patrick", "1790", "1", "I3"}});
  write_database("theirDB", {{"SMITH", "John", "1800", "2", "I7"},
                             {"SMYTH", "Johann", "1801", "2", "I8"},
                             {"SCHMITT", "Johann", "1800", "1", "I9"},  // same submitter: never offered
                             {"MACGILLICUDDIE", "Seamus", "", "2", "I10"}});
  const std::string expected =
      header() +
      "               *************** (Score: 80) ***************\r\n"
      "    SCHMIDT|  Johann|  1 JAN 1800|           Wien|            \r\n"
      "   HUBER|           |         BAUER|   Maria|     I1|        1\r\n"
      " \r\n \r\n"
      "      SMYTH|  Johann|        1801|           Wien|            \r\n"
      "   HUBER|           |              |        |     I8|        2\r\n"
      "               *************** (Score: 50) ***************\r\n"
      "    SCHMIDT|  Johann|  1 JAN 1800|           Wien|            \r\n"
      "   HUBER|           |         BAUER|   Maria|     I1|        1\r\n"
      " \r\n \r\n"
      "      SMITH|    John|        1800|           Wien|            \r\n"
      "   HUBER|           |              |        |     I7|        2\r\n"
      "               *************** (Score: 50) ***************\r\n"
      "MACGILLICUD|Seamus P|        1790|           Wien|            \r\n"  // cut to the column
      "   HUBER|           |              |        |     I3|        1\r\n"
      " \r\n \r\n"
      "MACGILLICUD|  Seamus|            |           Wien|            \r\n"
      "   HUBER|           |              |        |    I10|        2\r\n" +
      kDashes;
  EXPECT_EQ(compare(), expected);
  EXPECT_TRUE(take_errors().empty());
}

// The two lines of a person written by fill(), as the report shows them.
std::string person_lines(const Person& p) {
  char text[200];
  std::snprintf(text, sizeof text, "%11.11s|%8.8s|%12.12s|%15.15s|%12.12s\r\n%8.8s|%11.11s|%14.14s|%8.8s|%7.7s|%9.9s\r\n",
                p.surname, p.givenName, p.birthDate, "Wien", "", "HUBER", "", "", "", p.xref, p.submitterNo);
  return text;
}

std::string pair_block(int score, const Person& your, const Person& their) {
  return "               *************** (Score: " + std::to_string(score) + ") ***************\r\n" +
         person_lines(your) + " \r\n \r\n" + person_lines(their);
}

const char kScoreRules[] =
    "threshhold 50\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName =\r\n20:A.birthDate B.birthDate =\r\n";

TEST_F(CompareTest, BestOnlyKeepsOnePairPerPersonHighestScoreFirst) {
  const Person y1{"SMITH", "John", "1800", "1", "Y1"}, y2{"SMITH", "John", "1801", "1", "Y2"},
      y3{"SMITH", "Mary", "1790", "1", "Y3"}, y4{"JONES", "Mary", "1790", "1", "Y4"},
      y5{"JONES", "Mary", "1790", "1", "Y5"}, y6{"BAKER", "Ann", "1800", "1", "Y6"},
      y7{"BAKER", "Ann", "1801", "1", "Y7"};
  const Person t1{"SMYTH", "John", "1801", "2", "T1"}, t2{"SMITH", "John", "1800", "2", "T2"},
      t3{"SMITH", "Anna", "1700", "2", "T3"}, t4{"JONES", "Mary", "1790", "2", "T4"},
      t5{"JONES", "Mary", "1795", "2", "T5"}, t6{"BAKER", "Ann", "1801", "2", "T6"};
  write_database("yourDB", {y1, y2, y3, y4, y5, y6, y7});
  // Their index yields a code's persons newest first: T3, T2, T1; T5, T4.
  write_database("theirDB", {t1, t2, t3, t4, t5, t6});

  write_text("rules", std::string("bestonly\r\n") + kScoreRules);
  EXPECT_EQ(compare(), header() +
                           pair_block(100, y1, t2) +  // Y1 also scores 80 with T1, and T1 goes to Y2 at 100
                           pair_block(100, y2, t1) +  // though Y2 finds T2 (80) first
                           pair_block(50, y3, t3) +   // 50 with all three: the first found; T2, T1 are taken
                           pair_block(100, y4, t4) +  // Y4 and Y5 both score 100 with T4: Y4 comes first
                           pair_block(80, y5, t5) +
                           pair_block(100, y7, t6) +  // T6 scores 80 with Y6, found first, but 100 with Y7
                           kDashes);
  EXPECT_TRUE(take_errors().empty());

  // Without the directive every pair at the threshold is there, in the order found.
  write_text("rules", kScoreRules);
  EXPECT_EQ(compare(), header() + pair_block(50, y1, t3) + pair_block(100, y1, t2) + pair_block(80, y1, t1) +
                           pair_block(50, y2, t3) + pair_block(80, y2, t2) + pair_block(100, y2, t1) +
                           pair_block(50, y3, t3) + pair_block(50, y3, t2) + pair_block(50, y3, t1) +
                           pair_block(80, y4, t5) + pair_block(100, y4, t4) + pair_block(80, y5, t5) +
                           pair_block(100, y5, t4) + pair_block(80, y6, t6) + pair_block(100, y7, t6) + kDashes);
}

TEST_F(CompareTest, BestOnlyChangesNothingWhereEveryPersonIsInOnePair) {
  write_database("yourDB", {{"SCHMIDT", "Johann", "1 JAN 1800", "1", "I1", "BAUER"},
                            {"JONES", "Mary", "1802", "1", "I2"},
                            {"MACGILLICUDDY", "Seamus Patrick", "1790", "1", "I3"}});
  write_database("theirDB", {{"SMYTH", "Johann", "1801", "2", "I8"},
                             {"JONES", "Maria", "1802", "2", "I9"},
                             {"MACGILLICUDDIE", "Seamus", "", "2", "I10"}});
  write_text("rules", kScoreRules);
  const std::string every_pair = compare();
  write_text("rules", std::string(kScoreRules) + "BestOnly\r\n");
  EXPECT_EQ(compare(), every_pair);

  // Nor where no pair reaches the threshold.
  write_text("rules", "threshhold 500\r\nbestonly\r\n50:A.surname B.surname s=\r\n");
  EXPECT_EQ(compare(), header() + " \r\n" + centred("No pair reached the threshold of 500.") + " \r\n" + kDashes);
}

TEST_F(CompareTest, WithoutAReportedPairTheReportSaysSoUnderItsHeader) {
  const std::string no_pair = header() + " \r\n" + centred("No pair reached the threshold of 50.") + " \r\n" + kDashes;
  write_database("yourDB", {});
  write_database("theirDB", {{"SMITH", "John", "1800", "2", "I7"}});
  EXPECT_EQ(compare(), no_pair);

  write_database("yourDB", {{"JONES", "Mary", "1802", "1", "I2"}});
  EXPECT_EQ(compare(), no_pair);

  write_text("rules", "50:A.surname B.surname s=\r\n");  // no threshold line: the default one
  EXPECT_EQ(compare(), header() + " \r\n" + centred("No pair reached the threshold of 200.") + " \r\n" + kDashes);
}

TEST_F(CompareTest, EveryCompareWritesItsOwnHeader) {
  write_database("yourDB", {{"SMITH", "John", "1800", "1", "I1"}});
  write_database("theirDB", {{"SMITH", "John", "1800", "2", "I7"}});
  const std::string first = compare();
  EXPECT_EQ(first.rfind(header(), 0), 0u);
  EXPECT_EQ(compare(), first);
}

TEST_F(CompareTest, ColumnsAreNeverCutInsideACharacter) {
  write_database("yourDB", {{"SMITH", "Jürgen", "1800", "1", "I1"}});
  write_database("theirDB", {{"SMITH", "Jo-Ann Öz", "1800", "2", "I7"}});
  const std::string report = compare();
  EXPECT_NE(report.find("      SMITH| Jürgen|"), std::string::npos) << report;  // 7 bytes
  // Cut to 8 bytes, "Jo-Ann Öz" would end inside the Ö: the column takes a blank instead.
  EXPECT_NE(report.find("      SMITH| Jo-Ann |"), std::string::npos) << report;
}

// Progress goes to the front end: your person's name and percentage, then the name of the last
// candidate scored for it (the candidates are scored off the front end's thread).
TEST_F(CompareTest, PostsProgress) {
  class RecordingUi : public MessageUi {
   public:
    void show_field(MessageChannel channel, const char* text) override {
      calls += std::to_string(channel) + ":" + text + ";";
    }
    std::string calls;
  } ui;
  write_database("yourDB", {{"SMITH", "John", "1800", "1", "I1"}, {"JONES", "Mary", "1802", "1", "I2"}});
  write_database("theirDB", {{"SMITH", "Jon", "1800", "2", "I7"}, {"SMYTH", "Jan", "1800", "2", "I8"}});
  install_message_ui(&ui);
  compare();
  install_message_ui(nullptr);
  // The percentage is taken behind each person's last field, before its line end.
  const long length = static_cast<long>(read_text("yourDB.STD").size());
  const long first_line = static_cast<long>(read_text("yourDB.STD").find("\r\n"));
  const long second_line = length - 2;
  EXPECT_EQ(ui.calls, "7:John SMITH;5:" + std::to_string(first_line * 100 / length) +
                          ";6:Jon SMITH;7:Mary JONES;5:" + std::to_string(second_line * 100 / length) + ";");
}

using CompareDeathTest = CompareTest;

TEST_F(CompareDeathTest, AFaultyRuleEndsTheCompareWithItsTextAsTheReportsLastLine) {
  write_database("yourDB", {{"SMITH", "John", "1800", "1", "I1"}, {"JONES", "Mary", "1802", "1", "I2"}});
  write_database("theirDB", {{"SMITH", "John", "1800", "2", "I7"}, {"JONES", "", "1802", "2", "I8"}});

  // Rule 1 leaves two values: the first pair reaches it before anything is reported.
  write_text("rules", "threshhold 50\r\n80:A.surname B.surname s=\r\n10:A.givenName B.surname = B.sex\r\n");
  EXPECT_EXIT(compare(), ::testing::ExitedWithCode(255), "^Wrong number of arguments, rule# 1\n$");
  EXPECT_EQ(read_text("Out.STD"), "Wrong number of arguments, rule# 1\r\n");

  // Rule 1 is sound for the first pair (reported), and meets an undecided value in the second.
  write_text("rules", "threshhold 50\r\n80:A.surname B.surname s=\r\n10:A.givenName B.givenName = !\r\n");
  EXPECT_EXIT(compare(), ::testing::ExitedWithCode(255), "^KM - FATAL ERROR: NOT operator on nonboolean var. Rule 1\n$");
  const std::string report = read_text("Out.STD");
  EXPECT_EQ(report.rfind(header(), 0), 0u);
  EXPECT_NE(report.find("(Score: 80)"), std::string::npos);
  const std::string last_line = "KM - FATAL ERROR: NOT operator on nonboolean var. Rule 1\r\n";
  EXPECT_EQ(report.substr(report.size() - last_line.size()), last_line);
}

// Scored on one thread or on several, the compare writes the same report, byte for byte: with
// every pair reported, with one pair per person, and with rules that must be weighed in order.
// So it does with their database held in parts.
TEST_F(CompareTest, OneThreadAndSeveralAndTheirDatabaseInPartsWriteTheSameReport) {
  // Enough persons for many blocks of your persons, few surnames and given names for many pairs.
  const char* surnames[] = {"SMITH", "SMYTH", "JONES", "NOVAK", "BAUER", "BAKER"};
  const char* given_names[] = {"John", "Jon", "Mary", "Anna", "Karl"};
  std::vector<std::string> texts;
  texts.reserve(2 * 700 * 2);
  auto persons = [&](int count, unsigned seed, const char* submitter) {
    std::vector<Person> list;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      texts.push_back(std::to_string(1800 + seed % 7));
      texts.push_back("I" + std::to_string(i));
      list.push_back({surnames[seed % 6], given_names[(seed >> 8) % 5], texts[texts.size() - 2].c_str(), submitter,
                      texts.back().c_str(), (seed >> 4) % 3 == 0 ? surnames[(seed >> 12) % 6] : nullptr});
    }
    return list;
  };
  write_database("yourDB", persons(700, 1, "1"));
  write_database("theirDB", persons(700, 2, "2"));
  const std::string comparisons =
      "threshhold 60\r\n50:A.surname B.surname s=\r\n30:A.givenName B.givenName g=\r\n"
      "20:A.birthDate B.birthDate d=\r\n-40:A.birthDate B.birthDate d!\r\n10:A.spouseSurname B.spouseSurname s=\r\n";
  for (const std::string& rules : {comparisons, "bestonly\r\n" + comparisons,
                                   comparisons + "5:A.givenName B.givenName = A.surname B.surname = |\r\n"}) {
    write_text("rules", rules);
    setenv("KINFOLD_THREADS", "1", 1);
    const std::string one = compare();
    setenv("KINFOLD_THREADS", "3", 1);
    const std::string several = compare();
    unsetenv("KINFOLD_THREADS");
    EXPECT_GT(one.size(), 100000u) << rules;  // many pairs reported
    EXPECT_TRUE(one == several) << rules;
  }

  // Their database held in memory a part at a time: the same report as held whole, with every
  // pair reported and with one pair per person, found by the selective and the wide keys.
  const std::string keyed = "selectivesearch\r\nwidesearch\r\n" + comparisons;
  for (const std::string& rules : {keyed, "bestonly\r\n" + keyed}) {
    write_text("rules", rules);
    const std::string whole = compare();
    setenv("KINFOLD_PART_BYTES", "9000", 1);
    CompareCounts counts;
    const std::string in_parts = compare(&counts);
    unsetenv("KINFOLD_PART_BYTES");
    EXPECT_GE(counts.their_parts, 5) << rules;
    EXPECT_GT(whole.size(), 20000u) << rules;
    EXPECT_TRUE(whole == in_parts) << rules;
  }

  // Their file cut short inside a line: whole or in parts, the persons before the cut are
  // compared and the rest is not.
  const std::uintmax_t length = std::filesystem::file_size("theirDB.STD");
  std::filesystem::resize_file("theirDB.STD", length * 2 / 3 + 7);
  write_text("rules", keyed);
  const std::string whole = compare();
  setenv("KINFOLD_PART_BYTES", "9000", 1);
  const std::string in_parts = compare();
  unsetenv("KINFOLD_PART_BYTES");
  EXPECT_GT(whole.size(), 10000u);
  EXPECT_TRUE(whole == in_parts);
}

}  // namespace
