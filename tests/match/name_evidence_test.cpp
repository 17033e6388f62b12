/*
 * Tests the operators given_names_agree and places_agree, which return holds, fails or undecided
 * for two texts and are checked in both orders. It also tests GivenNameTable, which reads groups
 * of given-name variants from a text file. Most given-name tests install the shipped table from
 * KINFOLD_DATA through a fixture, whose TearDown installs an empty table so later tests do not see
 * it. The table-file tests write their own file through a temporary-folder fixture and inspect
 * groups_of, group_count and name_count directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "match/given_name_table.h"
#include "match/rule_evidence.h"
#include "tests/support/test_support.h"

namespace {

// One pair of texts and the answer expected from the operator in either order.
struct Case {
  const char* first;
  const char* second;
  Evidence expected;
};

// Maps an Evidence to a word so a failure prints which answer came back; any value other than
// holds or fails prints as undecided.
const char* name_of(Evidence evidence) {
  switch (evidence) {
    case Evidence::holds: return "holds";
    case Evidence::fails: return "fails";
    default: return "undecided";
  }
}

// Each case both ways round: the operators do not care which person is which.
void expect_cases(Evidence (*op)(const char*, const char*), std::initializer_list<Case> cases) {
  // The second check swaps the texts, and each message quotes the pair in the order it was passed.
  for (const Case& c : cases) {
    EXPECT_STREQ(name_of(op(c.first, c.second)), name_of(c.expected)) << '"' << c.first << "\" / \"" << c.second << '"';
    EXPECT_STREQ(name_of(op(c.second, c.first)), name_of(c.expected)) << '"' << c.second << "\" / \"" << c.first << '"';
  }
}

constexpr Evidence holds = Evidence::holds;
constexpr Evidence fails = Evidence::fails;
constexpr Evidence undecided = Evidence::undecided;

// ---------------------------------------------------------------------------------------------
// g= with the shipped table.

class GivenNamesTest : public ::testing::Test {
 protected:
  // Loads the shipped table before each test and moves it into use_given_name_variants; a file
  // that does not load stops the test.
  void SetUp() override {
    GivenNameTable table;
    ASSERT_TRUE(table.load(KINFOLD_DATA "/given-names"));
    use_given_name_variants(std::move(table));
  }
  // An empty GivenNameTable replaces the shipped one, so tests after this fixture start with no
  // variants.
  void TearDown() override { use_given_name_variants(GivenNameTable()); }
};

// Case, accents, apostrophes and outer blanks are folded away before comparing; two names in no
// table still agree when they fold alike.
TEST_F(GivenNamesTest, EqualAfterFolding) {
  expect_cases(given_names_agree, {
                                      {"Johann", "JOHANN", holds},
                                      {"Jürgen", "Jurgen", holds},
                                      {"José María", "JOSE MARIA", holds},
                                      {"Łukasz", "Lukasz", holds},
                                      {"D'Arcy", "Darcy", holds},
                                      {"  Anna  ", "Anna", holds},
                                      {"Xyzzy", "xyzzy", holds},  // in no table
                                      {"Johann", "Michael", fails},
                                      {"Xyzzy", "Plugh", fails},
                                  });
}

// Per the rows, a dotted abbreviation agrees with a full name holding its letters in order from
// the first, so Giu. fails against Giovanni and Wm. against Walter. Jno. and Thos agree only
// through the table, and Walb without a dot is a name of its own. Initials, run together or
// spaced, must match the names in turn.
TEST_F(GivenNamesTest, InitialsAndAbbreviations) {
  expect_cases(given_names_agree, {
                                      {"J.", "Johann", holds},
                                      {"J", "Josef", holds},
                                      {"N.", "Nikolaus", holds},
                                      {"Wm.", "William", holds},
                                      {"Wm.", "Wilhelm", holds},
                                      {"Giu.", "Giuseppe", holds},
                                      {"Chas.", "Charles", holds},
                                      {"Jas.", "James", holds},
                                      {"Thos", "Thomas", holds},   // the table knows it without a dot
                                      {"Jno.", "John", holds},     // not in order: the table knows it
                                      {"Joh. Georg", "Johann Georg", holds},
                                      {"J.G.", "Johann Georg", holds},
                                      {"J. G.", "Johann Georg", holds},
                                      {"J.", "Michael", fails},
                                      {"Giu.", "Giovanni", fails},  // no U after the I
                                      {"Wm.", "Walter", fails},
                                      {"Walb", "Walburga", fails},  // no dot: a name of its own
                                      {"J. G.", "Johann Michael", fails},
                                  });
}

// A single name agrees with a list containing it, lists agree in any order, and hyphenated or
// run-together names agree with the two names. Each name is matched once, so Johann Johann fails
// against Johann Georg.
TEST_F(GivenNamesTest, CallNamesAndSeveralNames) {
  expect_cases(given_names_agree, {
                                      {"Anna", "Maria Anna", holds},
                                      {"Christopher", "Christopher Kennedy", holds},
                                      {"Georg Johann", "Johann Georg", holds},
                                      {"Mary Ann", "Maria Anna", holds},
                                      {"Johann \"Hans\"", "Hans", holds},
                                      {"Hans-Peter", "Hanspeter", holds},
                                      {"Marianne", "Maria Anna", holds},
                                      {"Hans Peter", "Peter", holds},
                                      {"Johann Georg", "Johann Michael", fails},  // brothers are named so
                                      {"Maria Anna", "Anna Katharina", fails},
                                      {"Johann Johann", "Johann Georg", fails},   // one Johann is not two
                                  });
}

// Names of different spelling agree only through a shared table group; Albert and Robert fail
// although each shares a group with Bert.
TEST_F(GivenNamesTest, VariantsAcrossLanguages) {
  expect_cases(given_names_agree, {
                                      {"Jan", "Johannes", holds},
                                      {"Hans", "Johann", holds},
                                      {"Giovanni", "John", holds},
                                      {"João", "Juan", holds},
                                      {"Jean", "Johann", holds},
                                      {"Ivan", "Hans", holds},
                                      {"Bill", "Wilhelm", holds},
                                      {"Guillaume", "Guglielmo", holds},
                                      {"Mary", "Maria", holds},
                                      {"Mareike", "Marie", holds},
                                      {"Peggy", "Margarethe", holds},
                                      {"Greta", "Marguerite", holds},
                                      {"Jiří", "Georg", holds},
                                      {"István", "Stephan", holds},
                                      {"Wojciech", "Adalbert", holds},
                                      {"Sepp", "Josef", holds},
                                      {"Bob", "Robert", holds},
                                      {"Liesl", "Elisabeth", holds},
                                      {"Johann", "Johanna", fails},  // a man and a woman
                                      {"Paul", "Paula", fails},
                                      {"Karl", "Karla", fails},
                                      {"Albert", "Robert", fails},  // both are Bert; that makes them no one name
                                      {"Anna", "Anton", fails},
                                  });
}

TEST_F(GivenNamesTest, AFullFieldsLastNameMayBeCut) {
  // A given-name field holds 24 bytes.
  const std::string stored = std::string("Maria Anna Theresia Walburga").substr(0, 24);
  // The stored text is exactly 24 bytes, so its last name counts as cut and is matched as a
  // prefix; "Maria Theresia Walb" is 19 bytes, so its Walb is whole and fails.
  ASSERT_EQ(stored, "Maria Anna Theresia Walb");
  expect_cases(given_names_agree, {
                                      {stored.c_str(), "Maria Anna Theresia Walburga", holds},
                                      {stored.c_str(), "Maria Anna Theresia Wilhelmine", fails},
                                      {"Maria Theresia Walb", "Maria Theresia Walburga", fails},  // not full
                                  });
  // Cut inside a two-byte letter: the half letter goes.
  const std::string half = std::string("Johann Georg Friedri. Jörg").substr(0, 24);
  // The 24th byte is the lead byte of ö; once it is dropped, J is a cut prefix of Jörg, and
  // Friedri. is an abbreviation of Friedrich.
  ASSERT_EQ(half, "Johann Georg Friedri. J\xC3");
  expect_cases(given_names_agree, {
                                      {half.c_str(), "Johann Georg Friedrich Jörg", holds},
                                      {half.c_str(), "Johann Georg Friedrich Karl", fails},
                                  });
}

TEST_F(GivenNamesTest, UnknownOrEmptyIsUndecided) {
  // Empty text, punctuation and placeholders such as NN, N.N., Unknown and unbekannt give
  // undecided, even when both sides say Unknown.
  expect_cases(given_names_agree, {
                                      {"", "Johann", undecided},
                                      {"", "", undecided},
                                      {"?", "Johann", undecided},
                                      {"--", "Anna", undecided},
                                      {"NN", "Johann", undecided},
                                      {"N.N.", "Maria", undecided},
                                      {"Unknown", "Unknown", undecided},
                                      {"unbekannt", "Anna", undecided},
                                  });
}

TEST(GivenNamesWithoutTable, KnowNoVariants) {
  // Sets an empty table itself, so variants across names fail while the abbreviation and
  // contained-name rows, which need no table, still hold.
  use_given_name_variants(GivenNameTable());
  expect_cases(given_names_agree, {
                                      {"Jan", "Johannes", fails},
                                      {"Wm.", "William", holds},
                                      {"Anna", "Maria Anna", holds},
                                  });
}

// ---------------------------------------------------------------------------------------------
// The table's file.

bool variants(const GivenNameTable& table, const char* a, const char* b) {
  // True when some group id of a is also a group id of b; names must be passed in folded
  // upper-case form.
  for (const std::uint32_t g : table.groups_of(a)) {
    for (const std::uint32_t h : table.groups_of(b)) {
      if (g == h) return true;
    }
  }
  return false;
}

class GivenNameTableFile : public test_support::TempDirTest {
 protected:
  static void write(const std::string& text) {
    // Writes the text as the file given-names, the relative path that load reads in these tests.
    test_support::write_bytes("given-names", test_support::Bytes(text.begin(), text.end()));
  }
};

TEST_F(GivenNameTableFile, ReadsGroupsAndSkipsComments) {
  // Covers CRLF and LF ends, a full-line and an indented comment, a blank line, commas with or
  // without blanks, a name repeated on one line, a one-name line, hyphenated names and a last line
  // without an end.
  write("# variants\r\n"
        "Johannes Johann Hans, Jan,João\r\n"
        "   # an indented comment Peter Pierre\n"
        "\n"
        "Albert Bert\n"
        "Robert Bert Bob Robert\n"
        "Solitary\n"
        "Marie-Louise Marieluise Maria-Luisa\n"
        "Wm. William");  // no line end
  GivenNameTable table;
  ASSERT_TRUE(table.load("given-names"));
  // Five groups come from the Johannes, Albert, Robert, Marie-Louise and Wm. lines; the Solitary
  // line adds none.
  EXPECT_EQ(table.group_count(), 5);
  // JOHANNES JOHANN HANS JAN JOAO ALBERT BERT ROBERT BOB MARIELOUISE MARIELUISE MARIALUISA WM
  // WILLIAM
  EXPECT_EQ(table.name_count(), 14u);
  EXPECT_TRUE(variants(table, "JOAO", "HANS"));
  EXPECT_TRUE(variants(table, "JAN", "JOHANNES"));
  EXPECT_TRUE(variants(table, "WM", "WILLIAM"));
  EXPECT_TRUE(variants(table, "MARIALUISA", "MARIELOUISE"));  // a hyphen joins
  EXPECT_TRUE(variants(table, "BERT", "ROBERT"));
  EXPECT_FALSE(variants(table, "ALBERT", "ROBERT"));
  // BERT sits in both the Albert group and the Robert group, yet ALBERT and ROBERT share none.
  EXPECT_EQ(table.groups_of("BERT").size(), 2u);
  EXPECT_TRUE(table.groups_of("PETER").empty());     // a comment
  EXPECT_TRUE(table.groups_of("SOLITARY").empty());  // a group of one is none
  EXPECT_TRUE(table.groups_of("Johann").empty());    // asked for in folded form only
}

TEST_F(GivenNameTableFile, AMissingFileMeansNoVariants) {
  GivenNameTable table;
  // load returns false and leaves the table empty, so lookups find no group.
  EXPECT_FALSE(table.load("given-names"));
  EXPECT_EQ(table.group_count(), 0);
  EXPECT_EQ(table.name_count(), 0u);
  EXPECT_TRUE(table.groups_of("JOHANN").empty());
}

TEST(ShippedGivenNameTable, EveryLineIsAGroup) {
  // A line whose names all fold to one name ("Hans-Peter Hanspeter") would add nothing.
  std::ifstream file(KINFOLD_DATA "/given-names");
  ASSERT_TRUE(file);
  int line_number = 0;
  for (std::string line; std::getline(file, line);) {
    ++line_number;
    // Blank lines and lines starting with # are skipped; every other line is loaded alone into a
    // fresh table, which must form exactly one group.
    if (line.empty() || line[0] == '#') continue;
    GivenNameTable table;
    table.add_line(line);
    EXPECT_EQ(table.group_count(), 1) << "line " << line_number << ": " << line;
  }
}

TEST(ShippedGivenNameTable, NoManIsAWoman) {
  GivenNameTable table;
  // Loaded from the shipped file; no couple below may share a group.
  ASSERT_TRUE(table.load(KINFOLD_DATA "/given-names"));
  // Pairs a careless group would join: a man's name and its woman's form.
  static const char* const kCouples[][2] = {
      {"JOHANN", "JOHANNA"}, {"PAUL", "PAULA"},         {"KARL", "KAROLINA"}, {"JOSEF", "JOSEFA"},
      {"ANTON", "ANTONIA"},  {"FRIEDRICH", "FRIEDERIKE"}, {"WILHELM", "WILHELMINE"}, {"FRANZ", "FRANZISKA"},
      {"CHRISTIAN", "CHRISTINA"}, {"MICHAEL", "MICHAELA"}, {"JAKOB", "JAKOBINA"}, {"HENRY", "HENRIETTA"},
  };
  for (const auto& couple : kCouples) {
    EXPECT_FALSE(variants(table, couple[0], couple[1])) << couple[0] << " / " << couple[1];
  }
}

// ---------------------------------------------------------------------------------------------
// p=

TEST(PlacesAgree, TownsAgainstTheirRegions) {
  // Per the rows, München and MUNCHEN agree after folding, and a short place agrees with a longer
  // one whose parts it shares. Ulm and Ulmen fail because a part must match whole. Two towns with
  // only a region in common are undecided.
  expect_cases(places_agree, {
                                 {"Linz", "linz", holds},
                                 {"München", "MUNCHEN", holds},
                                 {"St. Georgen", "St Georgen", holds},
                                 {"Linz", "Linz, Oberösterreich, Austria", holds},
                                 {"Ulm, Württemberg", "Ulm", holds},
                                 {"Linz, Austria", "Linz, Oberösterreich, Austria", holds},
                                 {"Ulm, Württemberg", "Ulm, Baden-Württemberg, Germany", holds},
                                 {"Boston, Suffolk, Massachusetts, USA", "Boston, Massachusetts", holds},
                                 {", , Bavaria, Germany", "Bavaria", holds},
                                 {"Linz", "Wels", fails},
                                 {"Linz, Austria", "Wels", fails},
                                 {"Ulm", "Ulmen", fails},
                                 {"Linz, Austria", "Wels, Austria", undecided},  // one region, two towns
                                 {"", "Linz", undecided},
                                 {"?", "Linz", undecided},
                             });
}

TEST(PlacesAgree, AFullFieldsLastPartMayBeCut) {
  // A place field holds 35 bytes.
  const std::string town = std::string("Sankt Georgen an der Gusen im Mühlkreis").substr(0, 35);
  // The 35 bytes end inside Mühlkreis, so the last part is a cut prefix; a place without any such
  // part fails.
  ASSERT_EQ(town, "Sankt Georgen an der Gusen im Mühl");
  // Cut inside the ä of Kärnten.
  const std::string region = std::string("Bad Sankt Leonhard im Lavanttal, Kärnten").substr(0, 35);
  // The 35th byte is the lead byte of ä; dropping it leaves the part K, which Kärnten and
  // Kirchdorf both start with. The last row is shorter than 35 bytes, so its "im" is whole and
  // fails.
  ASSERT_EQ(region, "Bad Sankt Leonhard im Lavanttal, K\xC3");
  expect_cases(places_agree, {
                                 {town.c_str(), "Sankt Georgen an der Gusen im Mühlkreis, Austria", holds},
                                 {town.c_str(), "Sankt Georgen an der Gusen", fails},
                                 {region.c_str(), "Kärnten", holds},
                                 {region.c_str(), "Kirchdorf", holds},  // all a cut K. can say
                                 {"Sankt Georgen an der Gusen im", "Sankt Georgen an der Gusen im Mühlkreis", fails},
                             });
}

}  // namespace
