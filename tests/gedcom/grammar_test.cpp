/*
 * Exercises the grammar processor, which walks each data record against the pattern lines of a
 * grammar file and runs the actions named on "-" and "+" lines. Tests register actions by name,
 * then process writes both texts into the temporary folder and hands the opened files to
 * grammar_process_file. The actions append to the shared g_log and return g_result, so a test
 * reads the order of calls from the log and steers the walk through the result. SetUp and TearDown
 * clear the action table, so no registration reaches another test.
 */
#include "gedcom/grammar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gedcom/node_tree.h"
#include "gedlib/memory_pool.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;

// Shared by every action of a test; SetUp empties it, so each expected string starts from nothing.
std::string g_log;
// Returned by log_action and let_go; 99 lets the walk go on, while tests set 150 to leave the
// record or 200 to stop the file.
std::int16_t g_result = 99;

// Every action logs its name (the first word of its text) and the data line it ran on.
std::int16_t log_action(GedNode* data, const char* text) {
  std::string name = text;
  // With no blank, find gives npos and substr keeps the whole text, so "enter" stays "enter" and
  // "expand FAMC" becomes "expand".
  name = name.substr(0, name.find(' '));
  g_log += name + "(" + (data->text != nullptr ? data->text : "") + ") ";
  return g_result;
}

std::int16_t log_whole_text(GedNode*, const char* text) {
  g_log += std::string("[") + text + "] ";
  return 99;
}

class GrammarTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    grammar_clear_actions();
    g_log.clear();
    g_result = 99;
  }
  void TearDown() override {
    grammar_clear_actions();
    TempDirTest::TearDown();
  }

  std::int16_t process(const std::string& grammar, const std::string& data) {
    write_text("km.grm", grammar);
    write_text("in.ged", data);
    std::FILE* grammar_file = std::fopen("km.grm", "rb");
    std::FILE* data_file = std::fopen("in.ged", "rb");
    const std::int16_t result = grammar_process_file(grammar_file, data_file);
    std::fclose(grammar_file);
    std::fclose(data_file);
    return result;
  }
};

TEST_F(GrammarTest, RegistrationAndLookupByFirstWord) {
  EXPECT_EQ(grammar_register_action("expand", log_action), 0);
  EXPECT_EQ(grammar_register_action(std::string(24, 'a').c_str(), log_action), 0);
  EXPECT_EQ(grammar_register_action(std::string(25, 'a').c_str(), log_action), 2);
  EXPECT_EQ(grammar_find_action("expand FAMC"), 0);
  // Lookup compares the whole first word, so "expandMore" does not match "expand"; a miss returns
  // the number registered so far, here 2.
  EXPECT_EQ(grammar_find_action("expandMore"), 2);  // not a registered name: the count
  for (int i = 2; i < kMaxGrammarActions; ++i) EXPECT_EQ(grammar_register_action("more", log_action), 0);
  // The table now holds kMaxGrammarActions entries, and one more is refused with 3.
  EXPECT_EQ(grammar_register_action("oneTooMany", log_action), 3);
  EXPECT_EQ(grammar_find_action("oneTooMany"), kMaxGrammarActions);
}

TEST_F(GrammarTest, VisitsPatternMajorAndRunsActionsAroundTheChildren) {
  for (const char* name : {"enter", "first", "second", "date", "leave", "done", "name"}) {
    grammar_register_action(name, log_action);
  }
  const std::int16_t status = process(
      "0 INDI\n1 - enter\n1 BIRT\n2 - first\n2 DATE\n3 - date\n2 - second\n2 + leave\n1 NAME\n2 - name\n1 + done\n",
      "0 @I1@ INDI\n1 BIRT\n2 DATE 1850\n1 NAME Ann\n1 BIRT\n2 DATE 1851\n0 TRLR\n");
  EXPECT_EQ(status, 3);
  // Pattern-major: both BIRT lines are walked before NAME, although NAME stands between them in
  // the data. Under each BIRT, the "-" actions first and second run before the DATE child pattern,
  // and the "+" action leave after it.
  EXPECT_EQ(g_log,
            "enter(@I1@ INDI) "
            "first(BIRT) second(BIRT) date(DATE 1850) leave(BIRT) "
            "first(BIRT) second(BIRT) date(DATE 1851) leave(BIRT) "
            "name(NAME Ann) done(@I1@ INDI) ");
  // Action lines are tried as patterns too (2 under INDI, 3 under each BIRT, 1 under each DATE and
  // under NAME), and the TRLR record matches no pattern: each is a 302.
  const std::vector<int> errors = take_errors();
  // 2 + 3 + 3 + 1 + 1 + 1, plus 1 for TRLR, gives the 12.
  EXPECT_EQ(errors.size(), 12u);
  for (int error : errors) EXPECT_EQ(error, 302);
}

TEST_F(GrammarTest, AStarLineStandsInForAMissingTagAndTheWholeValueGoesToTheAction) {
  grammar_register_action("store", log_whole_text);
  // The "*" data line is taken for the NAME pattern, and the action's text is everything after the
  // "-" marker.
  process("0 INDI\n1 NAME\n2 - store this and that\n", "0 @I1@ INDI\n1 * anything\n");
  EXPECT_EQ(g_log, "[store this and that] ");
}

TEST_F(GrammarTest, AnUnknownActionIsError303) {
  process("0 INDI\n1 - nobody\n", "0 @I1@ INDI\n1 SEX F\n");
  EXPECT_EQ(take_errors(), (std::vector<int>{303, 302}));
}

TEST_F(GrammarTest, ResultsLeaveTheRecordOrStopTheFile) {
  grammar_register_action("first", log_action);
  grammar_register_action("after", log_action);
  const char* grammar = "0 INDI\n1 - first\n1 - after\n";
  const char* data = "0 @I1@ INDI\n0 @I2@ INDI\n";  // the last walk's result is returned
  g_result = 150;  // leave the record: "after" never runs, the next record does
  EXPECT_EQ(process(grammar, data), 150);
  EXPECT_EQ(g_log, "first(@I1@ INDI) first(@I2@ INDI) ");
  g_log.clear();
  g_result = 200;  // stop the file
  EXPECT_EQ(process(grammar, data), 200);
  EXPECT_EQ(g_log, "first(@I1@ INDI) ");
}

TEST_F(GrammarTest, TheCallersPoolIsCurrentAgainAfterwards) {
  // pool_select returns the pool it makes current; whatever pool processing selects, the caller's
  // must be current on return, so pool_destroy then frees this one.
  MemoryPool* mine = pool_select(pool_create(100, 0));
  process("0 INDI\n", "0 @I1@ INDI\n");
  EXPECT_EQ(pool_current(), mine);
  pool_destroy();
}

TEST_F(GrammarTest, GrammarNotesAfterARecordsSecondLineAreLost) {
  std::FILE* file = std::fopen("km.grm", "w+b");
  std::fputs("0 INDI\n1 NOTE kept as the second line\n1 NAME\n1 NOTE lost\n2 CONT lost too\n0 FAM\n", file);
  std::rewind(file);
  pool_select(pool_create(20000, sizeof(GedNode)));
  GedNode* grammar = grammar_load(file);
  std::fclose(file);
  ASSERT_NE(grammar, nullptr);
  EXPECT_STREQ(grammar->text, "grammar");
  GedNode* indi = grammar->first_child;
  EXPECT_STREQ(indi->first_child->text, "NOTE kept as the second line");
  EXPECT_STREQ(indi->first_child->next_sibling->text, "NAME");
  EXPECT_EQ(indi->first_child->next_sibling->next_sibling, nullptr);
  EXPECT_STREQ(indi->next_sibling->text, "FAM");
  pool_destroy();
}

TEST_F(GrammarTest, AGrammarHasAPatternWhenARecordsTagIsNoActionMarker) {
  struct Case {
    const char* grammar;
    bool has_pattern;
  };
  const Case cases[] = {
      {"", false},
      {"\r\n\r\n\x1a", false},
      {"0 - setVariables\n0 + writeRecord\n1 INDI\n", false},  // action lines only, at level 0
      {"0 INDI\n", true},
      {"0 + writeRecord\n0 SUBM\n1 - storeSubm\n", true},
  };
  for (const Case& c : cases) {
    // The "x\n" prefix is read first, so the stream starts away from offset 0 and a check that
    // merely rewound would fail the ftell test.
    write_text("km.grm", std::string("x\n") + c.grammar);
    std::FILE* file = std::fopen("km.grm", "rb");
    ASSERT_EQ(std::fgetc(file), 'x');
    ASSERT_EQ(std::fgetc(file), '\n');
    EXPECT_EQ(grammar_file_has_pattern(file), c.has_pattern) << c.grammar;
    EXPECT_EQ(std::ftell(file), 2) << "the stream stands where it stood";
    std::fclose(file);
  }
}

std::int16_t let_go(GedNode* data, const char*) {
  g_log += std::string("let_go(") + data->text + ") ";
  // The release is only asked for here; the lambda runs when the walk leaves the line, and its log
  // entry shows when.
  grammar_release_when_left(data, [](GedNode* node) { g_log += std::string("released(") + node->text + ") "; });
  return g_result;
}

TEST_F(GrammarTest, ALineLetGoOfDuringItsVisitGoesWhenTheWalkLeavesIt) {
  grammar_register_action("let_go", let_go);
  grammar_register_action("name", log_action);
  grammar_register_action("after", log_action);
  // Asked twice, on entering and on leaving: released once, after the children and "+" actions.
  process("0 INDI\n1 FAMC\n2 - let_go\n2 NAME\n3 - name\n2 + let_go\n2 + after\n",
          "0 @I1@ INDI\n1 FAMC @F1@\n2 NAME x\n1 FAMC @F2@\n");
  // let_go runs on entering and on leaving FAMC, yet only one release follows, behind "after".
  EXPECT_EQ(g_log,
            "let_go(FAMC @F1@) name(NAME x) let_go(FAMC @F1@) after(FAMC @F1@) released(FAMC @F1@) "
            "let_go(FAMC @F2@) let_go(FAMC @F2@) after(FAMC @F2@) released(FAMC @F2@) ");

  // A walk that leaves the record early still lets the line go, on its way out.
  g_log.clear();
  g_result = 150;
  process("0 INDI\n1 FAMC\n2 - let_go\n2 + after\n", "0 @I1@ INDI\n1 FAMC @F1@\n");
  // With 150 the "+" actions are skipped, but the line asked for is still released as the walk
  // leaves the record.
  EXPECT_EQ(g_log, "let_go(FAMC @F1@) released(FAMC @F1@) ");

  // Outside a walk there is nothing to wait for.
  g_log.clear();
  GedNode outside{const_cast<char*>("NAME y"), nullptr, nullptr, nullptr, 6};
  grammar_release_when_left(&outside, [](GedNode* node) { g_log += std::string("released(") + node->text + ") "; });
  EXPECT_EQ(g_log, "released(NAME y) ");
}

std::int16_t end_everything(GedNode*, const char*) { return -1; }

using GrammarDeathTest = GrammarTest;

TEST_F(GrammarDeathTest, AnActionReturningMinusOneEndsTheProgram) {
  grammar_register_action("quit", end_everything);
  // An exit status of -1 is seen as 255, since only its low eight bits survive.
  EXPECT_EXIT(process("0 INDI\n1 - quit\n", "0 @I1@ INDI\n"), ::testing::ExitedWithCode(255), "");
}

}  // namespace
