#include "match/person_summary.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "match/name_code.h"
#include "match/person_index.h"
#include "match/their_persons.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;

using test_support::read_bytes;

void set(char* field, const char* text) { std::strcpy(field, text); }

// The example woman: one marriage, two children.
PersonSummary anna_miller() {
  PersonSummary s{};
  set(s.surname, "MILLER");
  set(s.marrNumber, "1");
  set(s.childNumber, "2");
  set(s.givenName, "Anna Maria");
  set(s.submitterNo, "17");
  set(s.xref, "I25");
  set(s.sex, "F");
  set(s.birthDate, "3 MAR 1851");
  set(s.birthPlace, "Linz");
  set(s.dadGvnName, "MILLER");
  set(s.momSurname, "HUBER");
  set(s.mothersDad, "GRUBER");
  set(s.marriages[0].spouseSurname, "BAUER");
  set(s.marriages[0].spouseGivenName, "Josef");
  set(s.marriages[0].marriageDate, "1870");
  set(s.marriages[0].marriagePlace, "Wels");
  set(s.marriages[0].dadInLaw, "BAUER");
  set(s.children[0].chGivenName, "Karl");
  set(s.children[0].chBirthDate, "1871");
  set(s.children[1].chGivenName, "Rosa");
  set(s.children[1].chBirthDate, "1873");
  set(s.children[1].chDeathDate, "1874");
  return s;
}

const char kAnnaLine[] =
    "MILLER|1|2|Anna Maria|17|I25|F|3 MAR 1851|Linz|||MILLER|HUBER||GRUBER||BAUER|Josef|1870|Wels||BAUER|"
    "Karl|1871||Rosa|1873|1874|\r\n";

std::string bytes_of(const char* path) {
  const test_support::Bytes bytes = read_bytes(path);
  return std::string(bytes.begin(), bytes.end());
}

bool is_cleared(const PersonSummary& s) {
  const PersonSummary empty{};
  return std::memcmp(&s, &empty, sizeof s) == 0;
}

class SummaryLineTest : public test_support::TempDirTest {};

TEST_F(SummaryLineTest, WritesTheLineAndClearsTheSummary) {
  PersonSummary anna = anna_miller();
  std::FILE* file = std::fopen("yourDB.STD", "ab");
  write_summary_line(file, &anna, 1, 2);
  EXPECT_TRUE(is_cleared(anna));

  PersonSummary plain{};
  set(plain.surname, "SMITH   ");  // trailing blanks go
  set(plain.givenName, "   ");     // but never the first character
  set(plain.fathersMom, "JONES");
  set(plain.marriages[0].spouseSurname, "NOT WRITTEN");  // beyond the count
  write_summary_line(file, &plain, 0, 0);
  std::fclose(file);
  EXPECT_EQ(bytes_of("yourDB.STD"), std::string(kAnnaLine) + "SMITH||| |" + std::string(11, '|') + "JONES|\r\n");
}

TEST_F(SummaryLineTest, ReadsLinesInFileOrder) {
  write_text("yourDB.STD", std::string(kAnnaLine) + "|0|0||17|I2|M" + std::string(10, '|') /* 16 fields, no CR LF at the end */);
  std::FILE* file = std::fopen("yourDB.STD", "rb");
  PersonSummary s{};
  SummaryCounts counts{};
  SummarySelection selection{};
  ASSERT_TRUE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  PersonSummary expected = anna_miller();
  EXPECT_EQ(std::memcmp(&s, &expected, sizeof s), 0);
  EXPECT_EQ(counts.marriages, 1);
  EXPECT_EQ(counts.children, 2);
  EXPECT_EQ(selection.wanted_code, static_cast<std::int32_t>(surname_code_key(surname_code("MILLER"))));
  EXPECT_EQ(selection.excluded_submitter, 17);

  ASSERT_TRUE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  EXPECT_STREQ(s.surname, "");  // an empty surname still reads, under the no-letter code
  EXPECT_STREQ(s.xref, "I2");
  EXPECT_EQ(selection.wanted_code, 0);
  EXPECT_FALSE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  std::fclose(file);
}

TEST_F(SummaryLineTest, ALineCutShortIsTheEndOfTheFile) {
  write_text("yourDB.STD", std::string(kAnnaLine) + "SMITH|0|0|John|17|I2|M|1800|");
  std::FILE* file = std::fopen("yourDB.STD", "rb");
  PersonSummary s{};
  SummaryCounts counts{};
  SummarySelection selection{};
  EXPECT_TRUE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  EXPECT_FALSE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  std::fclose(file);
}

TEST_F(SummaryLineTest, OverlongFieldsAndCountsFromAHandEditedFileStayInTheirPlace) {
  // A surname of 30 characters, a child count of 99 (read as 12), a given name of 26.
  write_text("yourDB.STD",
             "ABCDEFGHIJKLMNOPQRSTUVWXYZABCD|7|99|Johann Sebastian Friedrich|17|I1|M|1 JAN 1800|York|||||||X|" +
             std::string(3 * 6, '|') + std::string(12 * 3, '|') + "\r\n");
  std::FILE* file = std::fopen("yourDB.STD", "rb");
  PersonSummary s{};
  SummaryCounts counts{};
  SummarySelection selection{};
  ASSERT_TRUE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  EXPECT_STREQ(s.surname, "ABCDEFGHIJKLMNOPQRSTUVWX");  // 24 kept, the rest passed over
  EXPECT_EQ(counts.marriages, 3);
  EXPECT_EQ(counts.children, 12);
  EXPECT_STREQ(s.givenName, "Johann Sebastian Friedri");
  EXPECT_STREQ(s.submitterNo, "17");
  EXPECT_STREQ(s.birthPlace, "York");
  EXPECT_STREQ(s.fathersMom, "X");
  EXPECT_FALSE(read_summary_line(file, &s, &counts, SummaryReadMode::Sequential, &selection));
  std::fclose(file);
}

// Their database: lines of three submitters; keyed reads follow the index for the wanted code and
// pass over lines of the excluded submitter and lines of another code.
TEST_F(SummaryLineTest, KeyedReadsOfferOnlyTheWantedCodeFromOtherSubmitters) {
  SurnameIndex index("theirDB.hsh", 101, 8000);
  std::FILE* file = std::fopen("theirDB.STD", "w+b");
  const struct {
    const char* surname;
    const char* submitter;
    const char* xref;
  } persons[] = {{"SMITH", "3", "I1"}, {"SCHMIDT", "5", "I2"}, {"SMYTH", "5", "I3"},
                 {"JONES", "3", "I4"}, {"SMITT", "4", "I5"}};
  for (const auto& person : persons) {
    PersonSummary s{};
    set(s.surname, person.surname);
    set(s.submitterNo, person.submitter);
    set(s.xref, person.xref);
    surname_index_add(&index, static_cast<std::int32_t>(std::ftell(file)), s.surname);
    write_summary_line(file, &s, 0, 0);
  }
  std::fflush(file);
  set_their_index(&index);

  PersonSummary s{};
  SummaryCounts counts{};
  SummarySelection selection{static_cast<std::int32_t>(surname_code_key(surname_code("SMITH"))), 5};
  std::string offered;
  while (read_summary_line(file, &s, &counts, SummaryReadMode::Keyed, &selection)) offered += std::string(s.xref) + " ";
  EXPECT_EQ(offered, "I5 I1 ");  // newest first; I3 and I2 come from submitter 5
  // The walk is over, so the next code starts afresh.
  selection = {static_cast<std::int32_t>(surname_code_key(surname_code("JONES"))), 5};
  ASSERT_TRUE(read_summary_line(file, &s, &counts, SummaryReadMode::Keyed, &selection));
  EXPECT_STREQ(s.xref, "I4");
  EXPECT_FALSE(read_summary_line(file, &s, &counts, SummaryReadMode::Keyed, &selection));
  set_their_index(nullptr);
  std::fclose(file);
}

// Held in memory, their persons are offered as reads of the file offer them: lines cut short,
// and offsets of the index where no line begins, included.
TEST_F(SummaryLineTest, TheirPersonsInMemoryOfferWhatReadsOfTheFileOffer) {
  SurnameIndex index("theirDB.hsh", 101, 8000);
  std::FILE* file = std::fopen("theirDB.STD", "w+b");
  const auto add = [&](const std::string& line, const char* surname, long shift = 0) {
    surname_index_add(&index, static_cast<std::int32_t>(std::ftell(file) + shift), surname);
    std::fputs(line.c_str(), file);
  };
  add("SMITH|0|0|John|3|I1|M" + std::string(10, '|') + "\r\n", "SMITH");
  add("JONES|0|0|Mary|3|I2|F" + std::string(10, '|') + "\r\n", "JONES");  // indexed under its code
  add("JONES|0|0|Ann|3|I4|F" + std::string(10, '|') + "\r\n", "JONES", 1);  // ... where no line begins
  add("JONES|0|0|Jane|9|I5|F" + std::string(10, '|') + "\r\n", "JONES");  // the excluded submitter
  add("SMYTH|0|0|Jon|3|I3|M|1800|", "SMYTH");  // cut short by the end of the file
  std::fflush(file);
  set_their_index(&index);

  auto offered_by_file = [&](const char* surname) {
    SummarySelection selection{static_cast<std::int32_t>(surname_code_key(surname_code(surname))), 9};
    PersonSummary s{};
    SummaryCounts counts{};
    std::string xrefs;
    for (int reads = 0; reads < 3; ++reads) {
      xrefs += read_summary_line(file, &s, &counts, SummaryReadMode::Keyed, &selection) ? s.xref : "-";
      xrefs += " ";
    }
    return xrefs;
  };
  TheirPersons persons;
  persons.load(file);
  EXPECT_EQ(persons.size(), 4u);
  auto offered_from_memory = [&](const char* surname) {
    const auto code = static_cast<std::int32_t>(surname_code_key(surname_code(surname)));
    const TheirPersons::Walk& walk = persons.walk(file, code);
    std::size_t at = 0;
    std::string xrefs;
    for (int reads = 0; reads < 3; ++reads) {
      const TheirPersons::WalkStep* step = TheirPersons::next_offered(walk, &at, code, 9);
      xrefs += step != nullptr ? step->record->single(PersonRecord::kXref) : "-";
      xrefs += " ";
      if (step == nullptr) at = 0;  // the next read starts a new walk
    }
    return xrefs;
  };
  // The newest SMITH-sounding line is cut short: that ends the walk, and the next read starts a
  // new one. The JONES walk passes over the line read from its middle (it codes otherwise).
  EXPECT_EQ(offered_by_file("SMITH"), "- - - ");
  EXPECT_EQ(offered_by_file("JONES"), "I2 - I2 ");
  EXPECT_EQ(offered_from_memory("SMITH"), "- - - ");
  EXPECT_EQ(offered_from_memory("JONES"), "I2 - I2 ");
  set_their_index(nullptr);
  std::fclose(file);
}

}  // namespace
