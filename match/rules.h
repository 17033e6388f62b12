// The rules file and rule evaluation.
//
// The user's file `rules` holds weighted tests in reverse Polish notation over the fields of two
// person summaries: A. names your person, B. their candidate. Every rule that comes out true adds
// its weight to the pair's score. Lines (CR LF or LF, the last one may have none):
//   threshhold N      the score a pair needs (any letter case; the first number after it)
//   bestonly          each person of either file goes into at most one reported pair: the pair
//                     with the highest score, ties going to the pair found first (any letter case)
//   widesearch        the compare also finds their persons under other keys (other_keys.h)
//   selectivesearch   of their persons whose surnames code like yours, the compare scores only
//                     those the selective keys find (selective_keys.h)
//   /end              reading stops here
//   / ...             a comment
//   WEIGHT:TOKENS     a rule; tokens separated by blanks. An empty line ends the rules in use.
// Example: 50:A.surname B.surname s=
//
// Operators produce the truth texts "0" false, "1" true and "2" undecided (a value is missing).
// Every error in a rule is fatal (the message sink's fatal channel), and comes to light at the
// first pair of persons that reaches the rule.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gedlib/gedhash.h"
#include "match/person_record.h"
#include "match/person_summary.h"

inline constexpr int kMaxRules = 30;  // at most 32: a bit for each in the rules that held
inline constexpr int kRuleStackDepth = 20;
inline constexpr int kKeywordCount = 38;

// Keyword numbers: 0-11 single fields, 12-17 marriage fields, 18-20 child fields, 21-32 the
// original operators, 33 on the operators that weigh evidence (dates, given names, places).
enum RuleKeyword : std::int16_t {
  kwSurname, kwGivenName, kwSex, kwBirthDate, kwBirthPlace, kwDeathDate, kwDeathPlace, kwDadGvnName,
  kwMomSurname, kwMothersMom, kwMothersDad, kwFathersMom,
  kwSpouseSurname, kwSpouseGivenName, kwMarriageDate, kwMarriagePlace, kwMomInLaw, kwDadInLaw,
  kwChGivenName, kwChBirthDate, kwChDeathDate,
  kwSoundsAlike, kwSoundsDifferent, kwEqual, kwNotEqual, kwAtOrAfter, kwAtOrBefore, kwAfter, kwBefore,
  kwNoOperation, kwAnd, kwOr, kwNot,
  kwDatesCompatible, kwDatesConflict, kwDatesWithin, kwGivenNamesAgree, kwPlacesAgree,
};

// The keywords, indexed by their numbers.
extern const char* const kRuleKeywords[kKeywordCount];

enum class RulePerson : std::int8_t { Your, Their };

// A rule as evaluated: tokenised once per compare. Faults are kept, not raised, so that they stop
// the program only when a pair reaches them.
struct CompiledRule {
  bool no_weight;   // the rule holds nothing but colons
  bool comparison;  // two prefixed fields and a two-operand operator
  // A comparison that the records answer from what they worked out when they were made: s= or
  // s! on two name fields whose sound codes they hold, or a date operator on two date fields
  // whose spans they hold. The slots are the two fields' places among those (PersonRecord).
  enum class Shortcut : std::uint8_t { none, sounds, dates } shortcut = Shortcut::none;
  std::int8_t first_slot = -1;
  std::int8_t second_slot = -1;
  std::int16_t weight;
  struct Token {
    std::int8_t select;    // -1 no prefix; else the RulePerson an A. or B. prefix selects
    std::int16_t keyword;  // -1: not a keyword
    std::int16_t years = 0;  // d~N: the N
  };
  std::vector<Token> tokens;
};

struct RuleSet {
  std::vector<std::string> rules;  // at most 30, in file order; an empty one ends those in use
  std::int16_t threshold = 0;
  bool best_only = false;  // a bestonly line: one pair per person (see choose_best_pairs)
  bool wide_search = false;  // a widesearch line
  bool selective_search = false;  // a selectivesearch line
  // Evaluation state of one compare.
  RulePerson selector = RulePerson::Your;  // whom an unprefixed field names; kept across rules
  std::vector<CompiledRule> compiled;      // made at the first pair scored
  std::size_t in_use = 0;                  // the rules before the first empty one
  // When the rules allow it (see score_reaches_threshold): the order to weigh them in, the most
  // a pair can still gain behind each, and the selector the last rule in use leaves.
  std::vector<std::size_t> shortest_order;
  std::vector<int> gain_after;
  RulePerson last_selector = RulePerson::Your;
};

// Fills the rule set from the rules file (default "rules" in the current directory, opened with
// ged_fopen); the threshold starts as the given default and only a threshold line changes it.
void read_rule_file(RuleSet* rules, std::int16_t threshold, const char* path = "rules");

// Makes the keyword table: an in-memory table of 33 buckets and 5000 bytes mapping each keyword
// to its number (2 bytes).
void build_keyword_table(GedHashTable* table);

// Compiles the rules (once; the first pair scored does it otherwise), and when every rule in use
// is a comparison of two prefixed fields and no sum of weights can leave 16 bits, orders them
// for score_reaches_threshold.
void prepare_rules(RuleSet* rules, GedHashTable* keywords);
// Whether the prepared rules weigh each pair apart: no rule can fail or reads what weighing an
// earlier pair left behind, so pairs may be weighed in any order, on any thread, each with its
// own copy of the rules.
bool rules_weigh_apart(const RuleSet& rules);

// The sum of the weights of the rules that hold for your person (A.) and their person (B.);
// *held, when given, gets a bit for each rule that held (bit i: the rule on place i in use).
std::int16_t score_pair(RuleSet* rules, GedHashTable* keywords, const PersonRecord& your, const PersonRecord& their,
                        std::uint32_t* held = nullptr);
// The same for two summaries (their entries up to the counts, and the first entry whatever the
// counts say).
std::int16_t score_pair(RuleSet* rules, GedHashTable* keywords, const PersonSummary* your,
                        const SummaryCounts& your_counts, const PersonSummary* their,
                        const SummaryCounts& their_counts);

// Whether the pair reaches the rules' threshold, with *score its score when it does. When every
// rule in use compares two prefixed fields, the rules are weighed penalties first and the
// weighing stops once the pair can no longer reach the threshold; *score is then below it. *held
// as for score_pair: for a pair that reaches the threshold every rule was weighed.
bool score_reaches_threshold(RuleSet* rules, GedHashTable* keywords, const PersonRecord& your,
                             const PersonRecord& their, std::int16_t* score, std::uint32_t* held = nullptr);

// The evaluation stack (20 entries, emptied at the start of every rule).
void rule_push(const char* text);
const char* rule_pop();
