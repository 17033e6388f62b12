#include "match/name_code.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

struct Row {
  const char* name;
  const char* code;
};

std::string lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string coded(std::string_view name) { return std::string(surname_code(name).view()); }

// The coder's reference results; upper and lower case must code alike.
TEST(SurnameCode, ReferenceTable) {
  const Row rows[] = {
      {"MOSKOWITZ", "645740"}, {"AUERBACH", "097500"}, {"SCHWARZ", "479400"},
      {"KLEINMANN", "586660"}, {"STRAUSS", "294000"},  {"ANNA", "060000"},
      {"MNICH", "665000"},     {"XAVIER", "579000"},   {"MAXIM", "654600"},
      {"HAJDU", "553000"},     {"CSZAR", "449000"},    {"SCHS", "440000"},
      {"ZHUK", "450000"},      {"van Dyke", "763500"}, {"O'Brien", "079600"},
      {"A", "000000"},         {"", "------"},         {"123", "------"},
      {"-ABC", "------"},      {"smith", "463000"},    {"SMITH", "463000"},
      {"SCHMIDT", "463000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(coded(row.name), row.code) << row.name;
    EXPECT_EQ(coded(lower(row.name)), row.code) << lower(row.name);
  }
}

// One row per kind of rule: where a group stands, how digits merge, which groups win.
TEST(SurnameCode, GroupRules) {
  const Row rows[] = {
      // blanks anywhere are dropped before coding; a leading blank is no reason for "------"
      {"  Mos ko witz ", "645740"},
      {"VAN DER BERG", "763979"},
      // start, before a vowel, elsewhere
      {"AIKEN", "056000"},      // AI at the start: 0
      {"BAIER", "719000"},      // AI before a vowel: 1
      {"MAIK", "650000"},       // AI elsewhere: the A passes, I codes nothing
      {"HAUER", "579000"},      // AU before a vowel: 7
      {"EULER", "189000"},      // EU at the start: 1
      {"IAKOB", "157000"},      // IA at the start: 1
      {"HEINRICH", "569500"},   // H at the start: 5
      {"JOHN", "560000"},       // H after a vowel and before a consonant: nothing
      {"YOUNG", "165000"},      // Y at the start: 1
      {"STEIN", "260000"},      // ST at the start: 2; EI before N: nothing
      {"ERNST", "096430"},      // ST elsewhere: 4 3
      {"SCHTSCHUK", "250000"},  // the longest group at the start
      {"KOSCHTSCHUK", "545000"},
      {"SHCH", "200000"},
      {"KRAUSZ", "594000"},     // SZ: 4
      {"ZDZISLAW", "248700"},   // ZDZ at the start: 2
      {"DRZEWIECKI", "475000"},
      {"TTSCHAK", "450000"},
      {"TSAR", "349000"},       // TS is no group: T 3 then S 4
      {"IOAN", "060000"},       // IO is no group either
      {"CHSIN", "560000"},      // CHS at the start: 5
      {"BACHS", "754000"},      // CHS elsewhere: 5 4
      {"KSENIA", "560000"},     // KS at the start: 5
      {"FUKS", "754000"},       // KS elsewhere: 5 4
      {"RZEPKA", "947500"},     // RZ: 9 4
      {"FBER", "790000"},
      // merging of neighbouring equal digits
      {"LLOYD", "830000"},      // LL: one 8
      {"LAMMNN", "866000"},     // M then N both stay; N then N merge
      {"NMN", "666000"},        // N M, then M N: all three stay
      {"DT", "300000"},         // DT is one group
      {"TD", "300000"},         // T 3, D 3: neighbours merge
      {"T'D", "330000"},        // an apostrophe's empty slot keeps both
      // X: an extra slot for its 4, so a following S (4) is its neighbour and merges
      {"XS", "540000"},
      {"AXS", "054000"},
      {"MAXX", "654540"},
      {"AX", "054000"},         // X as the last character
      // non-letters keep their slot and code nothing
      {"O-CONNOR", "056900"},
      {"D'ARTAGNAN", "393566"},
  };
  for (const Row& row : rows) EXPECT_EQ(coded(row.name), row.code) << row.name;
}

// UTF-8 letters of U+00C0..U+017F are folded to their base letters before coding.
TEST(SurnameCode, AccentedLatinLettersCodeAsTheirBaseLetters) {
  const Row rows[] = {
      {"Černá", "596000"},      {"Cerna", "596000"},      {"Straßburg", "294795"},
      {"Müller", "689000"},     {"Mueller", "689000"},    {"Łukasiewicz", "854740"},
      {"Lukasiewicz", "854740"}, {"Ørsted", "094330"},    {"Orsted", "094330"},
      {"Émile", "068000"},      {"Æbelø", "078000"},      {"Þórðarson", "393946"},
      {"ÿ", "100000"},          {"Ĳssel", "054800"},      {"Œhler", "089000"},
      {"Ŀlorenç", "896500"},    {"ŉ", "600000"},          {"Đorđević", "393750"},
      {"ĸ", "500000"},          {"Ħ", "500000"},          {"Ŧ", "300000"},
      {"ſ", "400000"},          {"ı", "000000"},          {"Ŋ", "600000"},
  };
  for (const Row& row : rows) EXPECT_EQ(coded(row.name), row.code) << row.name;
}

TEST(SurnameCode, OtherBytesAreNotLetters) {
  const Row rows[] = {
      {"×Smith", "------"},     // × and ÷ are not letters
      {"S÷S", "440000"},        // ... and keep their slots, which part the two equal digits
      {"\xC3", "------"},       // a lead byte with nothing behind it
      {"\xC3Smith", "------"},
      {"S\xC3", "400000"},
      {"Ωmega", "------"},      // Greek is outside the folded range
      {"Σmith", "------"},
      {"ŞŞ", "400000"},         // two folded letters are neighbours and merge
      {"\xC4\x20", "------"},   // a lead byte followed by no continuation byte
  };
  for (const Row& row : rows) EXPECT_EQ(coded(row.name), row.code) << row.name;
}

TEST(SurnameCode, ANulByteEndsTheName) {
  EXPECT_EQ(coded(std::string_view("SMITH\0JONES", 11)), "463000");
  EXPECT_EQ(coded(std::string_view("\0JONES", 6)), "------");
}

// Names far longer than any field are coded whole, with groups and look-ahead working across
// every point where the coder's window moves on.
TEST(SurnameCode, LongNamesAreCodedExactly) {
  // "A", a long run of one character, then a tail (built with append: GCC 12 warns falsely on
  // chains of operator+ at -O3).
  auto name = [](char filler, int length, const char* tail) {
    std::string text = "A";
    text.append(static_cast<std::size_t>(length), filler);
    text.append(tail);
    return coded(text);
  };
  for (int length = 40; length <= 140; ++length) {
    SCOPED_TRACE(length);
    EXPECT_EQ(name('E', length, "SCHTSCHB"), "047000");
    EXPECT_EQ(name('E', length, "XM"), "054600");
    EXPECT_EQ(name('E', length, "AUE"), "070000");
    EXPECT_EQ(name('E', length, "AUB"), "070000");  // AU before B: A passes, U codes nothing
    EXPECT_EQ(name('E', length, "ßB"), "047000");
    EXPECT_EQ(name('E', length, "MN"), "066000");
    EXPECT_EQ(name(' ', length, "B"), "070000");
    EXPECT_EQ(name('\'', length, "B"), "070000");
  }
  EXPECT_EQ(coded(std::string(100000, 'B')), "700000");
  std::string letters_then_vowels = "ABCDFGKLMNPRT";
  letters_then_vowels.append(5000, 'A');
  EXPECT_EQ(coded(letters_then_vowels), "075375");
}

TEST(SurnameCodeCompare, SoundAlikeIsZeroAndTextsWithoutALetterSoundLikeNothing) {
  EXPECT_EQ(surname_code_compare("Schmidt", "SMITH"), 0);
  EXPECT_EQ(surname_code_compare("Černá", "Cerna"), 0);
  EXPECT_EQ(surname_code_compare("123", "123"), 1);
  EXPECT_EQ(surname_code_compare("", ""), 1);
  EXPECT_LT(surname_code_compare("ANNA", "SMITH"), 0);   // 060000 before 463000
  EXPECT_GT(surname_code_compare("SMITH", "ANNA"), 0);
  EXPECT_GT(surname_code_compare("A", "123"), 0);        // "000000" against "------"
}

TEST(SurnameCodeKey, TheSixDigitsAsANumber) {
  EXPECT_EQ(surname_code_key(surname_code("MOSKOWITZ")), 645740u);
  EXPECT_EQ(surname_code_key(surname_code("O'Brien")), 79600u);
  EXPECT_EQ(surname_code_key(surname_code("A")), 0u);
  EXPECT_EQ(surname_code_key(surname_code("123")), 0u);  // the same key as "000000"
  EXPECT_EQ(surname_code_key(surname_code("SCHTSCHUK")), 250000u);
}

}  // namespace
