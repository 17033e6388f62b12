#include "match/selective_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "match/given_name_table.h"
#include "match/key_lists.h"
#include "match/name_code.h"
#include "tests/support/test_support.h"

namespace {

TEST(KeyLists, GivesEachKeysValuesInTheOrderFiled) {
  // Enough keys for the table to grow while they are counted.
  std::vector<std::pair<std::uint64_t, std::uint32_t>> filed = {{7, 3}, {9, 1}, {7, 1}, {7, 1}, {7, 5}, {1ull << 63, 2}};
  for (std::uint32_t i = 0; i < 100; ++i) filed.push_back({1000 + i, i});
  KeyLists lists;
  lists.build([&](const auto& add) {
    for (const auto& [key, value] : filed) add(key, value);
  });
  const auto values = [&](std::uint64_t key) {
    const std::span<const std::uint32_t> found = lists.find(key);
    return std::vector<std::uint32_t>(found.begin(), found.end());
  };
  EXPECT_EQ(values(7), (std::vector<std::uint32_t>{3, 1, 5}));  // a value filed twice in a row counts once
  EXPECT_EQ(values(9), std::vector<std::uint32_t>{1});
  EXPECT_EQ(values(1ull << 63), std::vector<std::uint32_t>{2});
  EXPECT_TRUE(values(8).empty());
  for (std::uint32_t i = 0; i < 100; ++i) EXPECT_EQ(values(1000 + i), std::vector<std::uint32_t>{i});
  EXPECT_TRUE(KeyLists().find(7).empty());
}

struct Person {
  const char* xref;
  const char* given;
  const char* born;
  const char* died;
};

PersonSummary summary_of(const Person& p) {
  PersonSummary s{};
  std::strcpy(s.surname, "SMITH");
  std::strcpy(s.xref, p.xref);
  std::strcpy(s.submitterNo, "2");
  std::strcpy(s.givenName, p.given);
  std::strcpy(s.birthDate, p.born);
  std::strcpy(s.deathDate, p.died);
  std::strcpy(s.marrNumber, "0");
  std::strcpy(s.childNumber, "0");
  return s;
}

class SelectiveKeysTest : public test_support::TempDirTest {};

// Of their persons whose surnames code alike, the keys offer those whose birth or death can lie
// within two years of yours with a given name alike, and by given name alone where a birth year
// is missing (a vague birth that conflicts, or a death more than ten years away, rules one out);
// a person without a known given name meets everyone of its years.
TEST_F(SelectiveKeysTest, OffersThePersonsThatMayBeYours) {
  GivenNameTable variants;
  test_support::write_text("given-names", "Karl Carl Charles\n");
  ASSERT_TRUE(variants.load("given-names"));
  use_given_name_variants(std::move(variants));

  const std::vector<Person> theirs = {
      {"T1", "John", "1850", ""},         {"T2", "Karl", "ABT 1850", ""}, {"T3", "John", "1860", ""},
      {"T4", "John", "", ""},             {"T5", "_____", "1851", ""},    {"T6", "Mary", "", "1901"},
      {"T7", "Jon Thomas", "BEF 1900", ""}, {"T8", "Karl", "1870", "3 MAR 1900"},
      {"T9", "John", "", "1950"},         {"T10", "John", "BEF 1700", ""},
  };
  std::FILE* file = std::fopen("theirDB.STD", "w+b");
  for (const Person& p : theirs) {
    PersonSummary s = summary_of(p);
    write_summary_line(file, &s, 0, 0);
  }
  std::fflush(file);
  TheirPersons persons;
  persons.load(file);
  std::fclose(file);
  SelectiveKeyIndex keys;
  keys.build(persons);

  const struct {
    Person your;
    const char* offered;  // newest first
  } rows[] = {
      {{"Y", "John", "1852", ""}, "T9 T7 T5 T4 T1"},      // T3 ten years on, T2 another name, T10 born before
      {{"Y", "J.", "1850", ""}, "T9 T7 T5 T4 T1"},        // an initial
      {{"Y", "Charles", "1849", ""}, "T5 T2"},             // a variant, ABT widening Karl's year
      {{"Y", "Thomas", "", ""}, "T7 T5"},                 // no year: every Thomas, and the nameless
      {{"Y", "Carl", "1800", "1899"}, "T8"},               // the death within two years
      {{"Y", "? (unnamed)", "1851", ""}, "T9 T7 T6 T5 T4 T2 T1"},  // no name: everyone of those years
      {{"Y", "John", "BEF 1853", ""}, "T9 T7 T5 T4 T1"},  // a century says no year, but not 1860
      {{"Y", "John", "", "1900"}, "T10 T7 T5 T4 T3 T1"},  // no birth: deaths ten years apart at most
  };
  for (const auto& row : rows) {
    PersonSummary summary = summary_of(row.your);
    PersonRecordBuffer buffer;
    const auto code = static_cast<std::int32_t>(surname_code_key(surname_code("SMITH")));
    std::string offered;
    for (const std::uint32_t line : keys.candidates(buffer.hold(summary, {0, 0}, code, 1), code)) {
      offered += std::string(offered.empty() ? "" : " ") + persons.record(line).single(PersonRecord::kXref);
    }
    EXPECT_EQ(offered, row.offered) << row.your.given << " " << row.your.born;
  }
  use_given_name_variants(GivenNameTable());
}

}  // namespace
