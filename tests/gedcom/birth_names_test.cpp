// The birth-name choice, seen through the conversion: the shipped grammar takes every name from
// a record's birth name, and the same grammar without "birthName" (the original actions alone)
// still lets the last name win, byte for byte as before.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gedcom/conversion.h"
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

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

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

class BirthNameTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    shipped_ = read_text(std::string(KINFOLD_DATA) + "/km.grm");
    submit_ = read_text(std::string(KINFOLD_DATA) + "/submit");
    install_gedcom_error_handler();
  }

  // The grammar of the original actions: the shipped one with every name action unwrapped.
  std::string original_grammar() const { return replaced(shipped_, "- birthName ", "- "); }

  // The database's first line for the GEDCOM text, converted afresh with the grammar.
  std::string first_line(const std::string& grammar, const std::string& gedcom) {
    write_text("km.grm", grammar);
    write_text("submit", submit_);
    write_text("in.ged", gedcom);
    std::remove("yourDB.STD");
    std::remove("yourDB.hsh");
    std::remove("yourDB.SRT");
    {
      SurnameIndex index("yourDB.hsh", 101, 8000);
      gedcom_to_database("in.ged", "yourDB.STD", &index);
    }
    const std::string text = read_text("yourDB.STD");
    return text.substr(0, text.find("\r\n"));
  }

  std::string shipped_;
  std::string submit_;
};

TEST_F(BirthNameTest, APersonsOwnNamesComeFromTheBirthName) {
  ASSERT_NE(original_grammar(), shipped_) << "the shipped grammar takes names through birthName";
  struct Case {
    const char* what;
    const char* names;  // the person's NAME lines
    const char* surname;
    const char* given;
    const char* last_surname;  // with the original actions: the last name that has the part
    const char* last_given;
  };
  const Case cases[] = {
      {"a married name after the birth name", "1 NAME Mary /Baker/\n1 NAME Mary /Smith/\n2 TYPE married\n", "Baker",
       "Mary", "Smith", "Mary"},
      {"TYPE birth after an untyped name", "1 NAME Mary /Smith/\n1 NAME Mary /Baker/\n2 TYPE birth\n1 NAME Polly /Jones/\n",
       "Baker", "Mary", "Jones", "Polly"},
      {"several untyped names: the first", "1 NAME Johann /Müller/\n1 NAME John /Miller/\n", "Müller", "Johann",
       "Miller", "John"},
      {"_MARNM under the birth name, an alias after it",
       "1 NAME Mary /Baker/\n2 _MARNM Smith\n1 NAME Mary /Smith/\n2 TYPE Also known as\n", "Baker", "Mary", "Smith",
       "Mary"},
      {"maiden, as some programs write it", "1 NAME Mary /Smith/\n2 _TYPE Married Name\n1 NAME Mary /Baker/\n2 TYPE Maiden Name\n"
       "1 NAME May /Baker/\n", "Baker", "Mary", "Baker", "May"},
      {"only later names: the first of them", "1 NAME Mary /Smith/\n2 TYPE married\n1 NAME Mary /Jones/\n2 TYPE MARRIED\n",
       "Smith", "Mary", "Jones", "Mary"},
      {"no slashes: the surname from the name that has one", "1 NAME Mary Ann\n1 NAME Polly /Baker/\n2 TYPE nickname\n",
       "Baker", "Mary Ann", "Baker", "Polly"},
      {"a birth name without a given name", "1 NAME /Baker/\n2 TYPE BIRTH\n1 NAME Mary /Smith/\n", "Baker", "Mary",
       "Smith", "Mary"},
      {"one name without slashes", "1 NAME Victoria\n", "", "Victoria", "", "Victoria"},
  };
  for (const Case& c : cases) {
    const std::string gedcom = std::string("0 @I1@ INDI\n") + c.names + "1 SEX F\n0 TRLR\n";
    const std::vector<std::string> birth = fields_of(first_line(shipped_, gedcom));
    ASSERT_EQ(birth.size(), 16u) << c.what;
    EXPECT_EQ(birth[0], c.surname) << c.what;
    EXPECT_EQ(birth[3], c.given) << c.what;
    const std::vector<std::string> last = fields_of(first_line(original_grammar(), gedcom));
    ASSERT_EQ(last.size(), 16u) << c.what;
    EXPECT_EQ(last[0], c.last_surname) << c.what;
    EXPECT_EQ(last[3], c.last_given) << c.what;
  }
}

// Johann Müller's relatives each have a birth name and another one after it in the file.
const char kFamily[] =
    "0 @I1@ INDI\n1 NAME Johann /Müller/\n1 SEX M\n1 FAMC @F1@\n1 FAMS @F2@\n"
    "0 @I2@ INDI\n1 NAME Josef /Müller/\n1 NAME Joseph /Miller/\n2 TYPE aka\n1 FAMC @F3@\n1 FAMS @F1@\n"
    "0 @I3@ INDI\n1 NAME Anna /Huber/\n2 TYPE birth\n1 NAME Anna /Müller/\n2 TYPE married\n1 FAMC @F4@\n1 FAMS @F1@\n"
    "0 @I4@ INDI\n1 NAME Maria /Gruber/\n2 _MARNM Müller\n1 NAME Maria /Müller/\n2 TYPE married\n1 FAMS @F3@\n"
    "0 @I5@ INDI\n1 NAME Karl /Huber/\n1 FAMS @F4@\n"
    "0 @I6@ INDI\n1 NAME Rosa /Bauer/\n2 TYPE maiden\n1 NAME Rosa /Huber/\n1 FAMS @F4@\n"
    "0 @I7@ INDI\n1 NAME Theresia /Koch/\n1 NAME Resi /Müller/\n2 TYPE married\n1 FAMC @F5@\n1 FAMS @F2@\n"
    "0 @I8@ INDI\n1 NAME Franz\n1 NAME Franz /Koch/\n2 TYPE aka\n1 FAMS @F5@\n"
    "0 @I9@ INDI\n1 NAME Eva /Wolf/\n2 TYPE birth\n1 NAME Eva /Koch/\n1 FAMS @F5@\n"
    "0 @I10@ INDI\n1 NAME Karl /Müller/\n1 NAME Charles /Miller/\n2 TYPE immigrant\n1 FAMC @F2@\n"
    "0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I3@\n1 CHIL @I1@\n"
    "0 @F2@ FAM\n1 HUSB @I1@\n1 WIFE @I7@\n1 CHIL @I10@\n"
    "0 @F3@ FAM\n1 WIFE @I4@\n"
    "0 @F4@ FAM\n1 HUSB @I5@\n1 WIFE @I6@\n"
    "0 @F5@ FAM\n1 HUSB @I8@\n1 WIFE @I9@\n"
    "0 TRLR\n";

TEST_F(BirthNameTest, ParentsGrandparentsSpousesAndChildrenAreNamedByTheirBirthNames) {
  // father, mother, mother's mother, mother's father, father's mother; the wife, her parents; the son
  EXPECT_EQ(first_line(shipped_, kFamily),
            "Müller|1|1|Johann|1|I1|M|||||Müller|Huber|Bauer|Huber|Gruber|Koch|Theresia|||Wolf|Koch|Karl|||");
  EXPECT_EQ(first_line(original_grammar(), kFamily),
            "Müller|1|1|Johann|1|I1|M|||||Miller|Müller|Huber|Huber|Müller|Müller|Resi|||Koch|Koch|Charles|||");
}

// A name action birthName cannot take a name part for is a fault of the grammar, reported as an
// unknown action would be, not a field silently left empty.
TEST_F(BirthNameTest, BirthNameOfAnActionThatTakesNoNameIsAnUnknownAction) {
  const std::string grammar = replaced(shipped_, "- birthName surName", "- birthName sex");
  write_text("km.grm", grammar);
  write_text("submit", submit_);
  write_text("in.ged", "0 @I1@ INDI\n1 NAME Ann /Smith/\n0 TRLR\n");
  EXPECT_EXIT(
      {
        SurnameIndex index("yourDB.hsh", 101, 8000);
        gedcom_to_database("in.ged", "yourDB.STD", &index);
      },
      ::testing::ExitedWithCode(255), "303");
}

}  // namespace
