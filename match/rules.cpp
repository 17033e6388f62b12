/*
 * Turns the weighted rules of a rules file into compiled tokens and weighs them on a pair of
 * person records, summing the weights of the rules that hold. read_rule_file fills the rule texts
 * and options, and build_keyword_table maps each keyword text to its number. prepare_rules then
 * compiles the texts at the first pair scored and, where it can, orders the rules for a weighing
 * that may stop early. Comparison rules ("X.field Y.field op") are answered directly, sometimes
 * from values the records worked out in advance; other rules run on a per-thread stack of operand
 * texts. RuleSet::selector is shared state: it carries across rules and across pairs, so the order
 * in which rules are weighed matters to rules with unprefixed fields.
 */
#include "match/rules.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/message_sink.h"
#include "gedlib/ged_file.h"
#include "match/name_code.h"
#include "match/name_code_cache.h"
#include "match/rule_evidence.h"

// The keyword texts in number order: build_keyword_table stores each with its index, so this order
// must match RuleKeyword, and moving an entry renumbers that keyword.
const char* const kRuleKeywords[kKeywordCount] = {
    "surname",       "givenName",       "sex",          "birthDate",     "birthPlace",  "deathDate",
    "deathPlace",    "dadGvnName",      "momSurname",   "mothersMom",    "mothersDad",  "fathersMom",
    "spouseSurname", "spouseGivenName", "marriageDate", "marriagePlace", "momInLaw",    "dadInLaw",
    "chGivenName",   "chBirthDate",     "chDeathDate",  "s=",            "s!",          "=",
    "!=",            ">=",              "<=",           ">",             "<",           "~=",
    "&",             "|",               "!",            "d=",            "d!",          "d~",
    "g=",            "p=",
};

namespace {

// Operators look only at the first byte of these texts; '2' sorts above '1', so any test of ">
// '0'" must rule out '2' separately, as and does.
const char kFalse[] = "0";
const char kTrue[] = "1";
const char kUndecided[] = "2";
// What rule_pop gives on underflow; is_empty holds for it, so s=, s!, = and != answer undecided on
// it.
const char kEmpty[] = "";

// ---------------------------------------------------------------------------------------------
// The stack. Popping an empty stack gives an empty text and is remembered: the rule then fails
// the end-of-rule check instead of reading outside the stack.

struct RuleStack {
  // Pointers to texts the stack does not own: field texts inside the pair's records or the static
  // truth texts. They stay valid only while the pair's records do.
  const char* entries[kRuleStackDepth];
  int depth = 0;
  bool underflow = false;
};

// rule_push and rule_pop work on the calling thread's copy.
thread_local RuleStack g_stack;  // each scoring thread weighs with its own

// The [[noreturn]] promise rests on post_message not returning on mcFatal.
[[noreturn]] void fatal(const char* text) {
  post_message(text, mcFatal);
  __builtin_unreachable();
}

// rule_number is the rule's place among those in use, counted from 0, as the callers pass it.
[[noreturn]] void fatal_for_rule(const char* format, int rule_number) {
  char text[100];
  format_text(text, format, rule_number);
  fatal(text);
}

const char* truth(bool value) { return value ? kTrue : kFalse; }

const char* evidence_truth(Evidence evidence) {
  switch (evidence) {
    case Evidence::holds: return kTrue;
    case Evidence::fails: return kFalse;
    default: return kUndecided;
  }
}

bool is_empty(const char* text) { return text[0] == '\0'; }

// Only a-z are folded: other bytes, including every byte of a multi-byte UTF-8 letter, compare as
// they are.
int folded(unsigned char c) { return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c; }

// Ordering of two texts ignoring the case of a-z; other bytes by their unsigned value; a prefix
// sorts first.
int compare_ignoring_case(const char* a, const char* b) {
  // Returns the difference of the first folded bytes that differ: "abc" against "ABD" gives 'C' -
  // 'D' = -1. "AB" against "ABC" gives 0 - 'C', so the prefix sorts first. The loop ends at the
  // shared terminator when the texts are equal.
  for (;; ++a, ++b) {
    const int x = folded(static_cast<unsigned char>(*a));
    const int y = folded(static_cast<unsigned char>(*b));
    if (x != y || x == 0) return x - y;
  }
}

bool equal_ignoring_case(const char* a, const char* b) { return compare_ignoring_case(a, b) == 0; }

// Leading blanks, one sign, digits up to the first other character; no digits give 0. The value
// is held within 16 bits, as the rule language's numbers are.
std::int16_t read_number(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  // The sign is read before any digit, so "  +12abc" gives 12 and "-" alone gives 0.
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    value = value * 10 + (*text - '0');
    // Capping at 32768 while reading keeps long from overflowing on long digit runs, and leaves
    // room for -32768 to read exactly.
    if (value > std::numeric_limits<std::int16_t>::max() + 1L) value = std::numeric_limits<std::int16_t>::max() + 1L;
  }
  // "-40000" is capped to 32768 and negated to -32768; "40000" is capped and then clamped here to
  // 32767.
  if (negative) value = -value;
  if (value > std::numeric_limits<std::int16_t>::max()) value = std::numeric_limits<std::int16_t>::max();
  return static_cast<std::int16_t>(value);
}

// The record's place of each single-field keyword (0-11).
constexpr std::uint8_t kSingleFieldOf[] = {
    PersonRecord::kSurname,    PersonRecord::kGivenName,  PersonRecord::kSex,        PersonRecord::kBirthDate,
    PersonRecord::kBirthPlace, PersonRecord::kDeathDate,  PersonRecord::kDeathPlace, PersonRecord::kDadGvnName,
    PersonRecord::kMomSurname, PersonRecord::kMothersMom, PersonRecord::kMothersDad, PersonRecord::kFathersMom,
};
// kwFathersMom is 11, so this demands exactly one entry for each of the twelve single-field
// keywords.
static_assert(sizeof kSingleFieldOf == kwFathersMom + 1);

// Called only for comparisons, so tokens 0-2 exist. Only single fields (0-11) qualify, with s=, s!
// or a date operator; g=, p= and the text operators keep no shortcut.
void choose_shortcut(CompiledRule* rule) {
  const int first = rule->tokens[0].keyword;
  const int second = rule->tokens[1].keyword;
  if (first > kwFathersMom || second > kwFathersMom) return;
  switch (rule->tokens[2].keyword) {
    case kwSoundsAlike:
    case kwSoundsDifferent:
      rule->first_slot = static_cast<std::int8_t>(PersonRecord::sound_slot(kSingleFieldOf[first]));
      rule->second_slot = static_cast<std::int8_t>(PersonRecord::sound_slot(kSingleFieldOf[second]));
      rule->shortcut = CompiledRule::Shortcut::sounds;
      break;
    case kwDatesCompatible:
    case kwDatesConflict:
    case kwDatesWithin:
      rule->first_slot = static_cast<std::int8_t>(PersonRecord::date_slot(kSingleFieldOf[first]));
      rule->second_slot = static_cast<std::int8_t>(PersonRecord::date_slot(kSingleFieldOf[second]));
      rule->shortcut = CompiledRule::Shortcut::dates;
      break;
    default:
      return;
  }
  // A negative slot means the record keeps no worked-out value for that field, so the rule falls
  // back to binary_result on the texts.
  if (rule->first_slot < 0 || rule->second_slot < 0) rule->shortcut = CompiledRule::Shortcut::none;
}

// ---------------------------------------------------------------------------------------------
// Tokenising. A rule is cut as strtok cuts it: the weight is the first run of characters that are
// not colons; the tokens are the runs of non-blank characters behind the colon that ends it.

CompiledRule compile(const std::string& text, GedHashTable* keywords) {
  // Value-initialised: weight 0, no_weight false, no tokens.
  CompiledRule rule{};
  // Leading colons are skipped. A text of colons only, or an empty text, has no weight; the rule
  // is fatal when a pair reaches it.
  std::size_t start = text.find_first_not_of(':');
  if (start == std::string::npos) {
    rule.no_weight = true;
    return rule;
  }
  // "50:A.surname B.surname s=" gives weight 50 and tokens from "A.". With no colon the whole text
  // is the weight and the rule has no tokens, which fails the end-of-rule check.
  const std::size_t colon = text.find(':', start);
  rule.weight = read_number(text.substr(start, colon - start).c_str());
  if (colon == std::string::npos) return rule;

  std::size_t at = colon + 1;
  for (;;) {
    // Only the space separates tokens: a tab stays inside a token, which then does not look up.
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    std::string token = text.substr(at, end - at);
    at = end;

    CompiledRule::Token compiled{-1, -1, 0};
    // "a." or "A." selects your person and "b." or "B." theirs, and the prefix is removed. Any
    // other letter and dot stays in the token, so the lookup fails. Operators may carry a prefix
    // too.
    if (token.size() >= 2 && token[1] == '.') {
      const char prefix = static_cast<char>(std::toupper(static_cast<unsigned char>(token[0])));
      if (prefix == 'A' || prefix == 'B') {
        compiled.select = static_cast<std::int8_t>(prefix == 'A' ? RulePerson::Your : RulePerson::Their);
        token.erase(0, 2);
      }
    }
    unsigned char number[2] = {};
    std::uint16_t length = 0;
    std::int16_t status = 0;
    // "d~N" (dates within N years) is the keyword "d~" with its number.
    if (token.size() > 2 && token.compare(0, 2, "d~") == 0 &&
        token.find_first_not_of("0123456789", 2) == std::string::npos) {
      compiled.years = read_number(token.c_str() + 2);
      token.resize(2);
    }
    // A failed lookup leaves keyword -1; the fault is raised only when a pair reaches the rule
    // ("Lookup failed.").
    gedhash_find(keywords, token.c_str(), 0, number, sizeof number, &length, &status);
    // Two bytes, low byte first, as build_keyword_table stores them.
    if (status == kGedHashFound) compiled.keyword = static_cast<std::int16_t>(number[0] | number[1] << 8);
    rule.tokens.push_back(compiled);
  }
  // The common shape "X.field Y.field operator" is evaluated without the stack.
  auto is_field = [](const CompiledRule::Token& t) { return t.select >= 0 && t.keyword >= 0 && t.keyword <= kwChDeathDate; };
  // s= through | (21-31) except ~= (29), plus the evidence operators (33-37). ! (32) takes one
  // operand and is left out, as is -1.
  auto is_binary = [](const CompiledRule::Token& t) {
    return (t.keyword >= kwSoundsAlike && t.keyword <= kwOr && t.keyword != kwNoOperation) || t.keyword > kwNot;
  };
  rule.comparison = rule.tokens.size() == 3 && is_field(rule.tokens[0]) && is_field(rule.tokens[1]) && is_binary(rule.tokens[2]);
  if (rule.comparison) choose_shortcut(&rule);
  return rule;
}

// ---------------------------------------------------------------------------------------------
// Evaluation.

struct Pair {
  const PersonRecord* your;
  SummaryCounts your_counts;
  const PersonRecord* their;
  SummaryCounts their_counts;
};

const char* single_field(const PersonRecord& s, int keyword) { return s.single(kSingleFieldOf[keyword]); }

// A field of entry i of a person's marriages (12-17) or children (18-20).
const char* entry_field(const PersonRecord& s, int keyword, int i) {
  // Marriage fields 12-17 give entry field 0-5; child fields 18-20 give 0-2.
  return keyword <= kwDadInLaw ? s.marriage(i, keyword - kwSpouseSurname) : s.child(i, keyword - kwChGivenName);
}

// An entry field compares the two persons' entries first: the text that any of your entries
// shares (ignoring case) with any of theirs, else the selected person's first entry.
const char* matched_entry_field(const Pair& pair, int keyword, RulePerson selector) {
  const bool marriage = keyword <= kwDadInLaw;
  const int yours = marriage ? pair.your_counts.marriages : pair.your_counts.children;
  const int theirs = marriage ? pair.their_counts.marriages : pair.their_counts.children;
  if (yours > 0 && theirs > 0) {
    const char* their_texts[kMaxChildren];
    for (int j = 0; j < theirs; ++j) their_texts[j] = entry_field(*pair.their, keyword, j);
    for (int i = 0; i < yours; ++i) {
      const char* mine = entry_field(*pair.your, keyword, i);
      const int first = folded(static_cast<unsigned char>(mine[0]));
      for (int j = 0; j < theirs; ++j) {
        if (folded(static_cast<unsigned char>(their_texts[j][0])) == first && equal_ignoring_case(mine, their_texts[j])) {
          return mine;
        }
      }
    }
  }
  return entry_field(selector == RulePerson::Your ? *pair.your : *pair.their, keyword, 0);
}

// surname_code_compare (top, below) == 0, with the codes taken from the shared cache: a text
// without a leading letter sounds like nothing.
bool sound_alike(const char* top, const char* below) {
  SurnameCodeCache& cache = shared_code_cache();
  const SurnameCode first = cache.code_of(top);
  if (!first.begins_with_letter()) return false;
  return first == cache.code_of(below);
}

// The truth text of a two-operand operator. below is the operand pushed first (A. in
// "A.birthDate B.birthDate d="), top the one pushed last.
const char* binary_result(int keyword, const char* top, const char* below, int years = 0) {
  const bool either_empty = is_empty(top) || is_empty(below);
  switch (keyword) {
    case kwDatesCompatible: return evidence_truth(dates_compatible(below, top));
    case kwDatesConflict: return evidence_truth(dates_conflict(below, top));
    case kwDatesWithin: return evidence_truth(dates_within_years(below, top, years));
    case kwGivenNamesAgree: return evidence_truth(given_names_agree(below, top));
    case kwPlacesAgree: return evidence_truth(places_agree(below, top));
    case kwSoundsAlike: return either_empty ? kUndecided : truth(sound_alike(top, below));
    case kwSoundsDifferent: return either_empty ? kUndecided : truth(!sound_alike(top, below));
    case kwEqual: return either_empty ? kUndecided : truth(equal_ignoring_case(top, below));
    case kwNotEqual: return either_empty ? kUndecided : truth(!equal_ignoring_case(top, below));
    case kwAtOrAfter: return truth(compare_ignoring_case(top, below) >= 0);
    case kwAtOrBefore: return truth(compare_ignoring_case(top, below) <= 0);
    case kwAfter: return truth(compare_ignoring_case(top, below) > 0);
    case kwBefore: return truth(compare_ignoring_case(top, below) < 0);
    // True only when both first bytes lie above '0' and neither is '2': "1" and "2" give "0", and
    // an empty text gives "0".
    case kwAnd: {
      const unsigned char a = static_cast<unsigned char>(top[0]);
      const unsigned char b = static_cast<unsigned char>(below[0]);
      return truth(a > '0' && b > '0' && a != '2' && b != '2');
    }
    // Both at or below '0' give "0"; otherwise the result is "1" unless either is '2': "1" | "0"
    // gives "1", "1" | "2" gives "0".
    default: {  // or
      const unsigned char a = static_cast<unsigned char>(top[0]);
      const unsigned char b = static_cast<unsigned char>(below[0]);
      if (a <= '0' && b <= '0') return kFalse;
      return truth(a != '2' && b != '2');
    }
  }
}

void apply_operator(int keyword, int rule_number, int years) {
  // ~= leaves the stack as it is.
  if (keyword == kwNoOperation) return;
  if (keyword == kwNot) {
    const char* operand = rule_pop();
    // Only "1" and "0" may be negated; "2" (undecided) or a field text is fatal.
    if (operand[0] == '1') return rule_push(kFalse);
    if (operand[0] == '0') return rule_push(kTrue);
    fatal_for_rule("KM - FATAL ERROR: NOT operator on nonboolean var. Rule %d", rule_number);
  }
  // An underflow here yields empty texts; it is caught by the depth check at the end of the rule.
  const char* top = rule_pop();
  const char* below = rule_pop();
  rule_push(binary_result(keyword, top, below, years));
}

// The text a field keyword pushes.
const char* field_value(int keyword, RulePerson selector, const Pair& pair) {
  if (keyword <= kwFathersMom) return single_field(selector == RulePerson::Your ? *pair.your : *pair.their, keyword);
  return matched_entry_field(pair, keyword, selector);
}

const PersonRecord& person_of(const Pair& pair, std::int8_t select) {
  return static_cast<RulePerson>(select) == RulePerson::Your ? *pair.your : *pair.their;
}

// A comparison answered from what the records worked out when they were made: the same truth as
// binary_result gives on the two fields' texts.
bool shortcut_holds(const CompiledRule& rule, const Pair& pair) {
  const CompiledRule::Token* tokens = rule.tokens.data();
  const PersonRecord& first = person_of(pair, tokens[0].select);
  const PersonRecord& second = person_of(pair, tokens[1].select);
  if (rule.shortcut == CompiledRule::Shortcut::sounds) {
    if (is_empty(single_field(first, tokens[0].keyword)) || is_empty(single_field(second, tokens[1].keyword))) return false;
    // The last operand pushed is the one that must begin with a letter.
    const std::uint32_t top = second.sound(rule.second_slot);
    // A zero sound value plays the part of the letter test in sound_alike, and it is checked on
    // the last-pushed field only.
    const bool alike = top != 0 && top == first.sound(rule.first_slot);
    return tokens[2].keyword == kwSoundsAlike ? alike : !alike;
  }
  // below is the first field and top the second, as the stack would pass them; undecided counts as
  // not holding.
  const std::optional<DaySpan> below = first.span(rule.first_slot);
  const std::optional<DaySpan> top = second.span(rule.second_slot);
  switch (tokens[2].keyword) {
    case kwDatesCompatible: return dates_compatible(below, top) == Evidence::holds;
    case kwDatesConflict: return dates_conflict(below, top) == Evidence::holds;
    default: return dates_within_years(below, top, tokens[2].years) == Evidence::holds;
  }
}

// Evaluates one rule: true when it holds.
bool rule_holds(const CompiledRule& rule, int rule_number, RuleSet* rules, const Pair& pair) {
  if (rule.comparison) {
    // Two prefixed fields and an operator: the same result as the stack gives, without it.
    const CompiledRule::Token* tokens = rule.tokens.data();
    // The selector the stack would leave: the last prefix among the three tokens. Later rules with
    // unprefixed fields depend on it.
    rules->selector = static_cast<RulePerson>(tokens[2].select >= 0 ? tokens[2].select : tokens[1].select);
    if (rule.shortcut != CompiledRule::Shortcut::none) return shortcut_holds(rule, pair);
    const char* below = field_value(tokens[0].keyword, static_cast<RulePerson>(tokens[0].select), pair);
    const char* top = field_value(tokens[1].keyword, static_cast<RulePerson>(tokens[1].select), pair);
    return binary_result(tokens[2].keyword, top, below, tokens[2].years) == kTrue;
  }
  // The depth and underflow flag are reset for every rule; the selector is not.
  g_stack.depth = 0;
  g_stack.underflow = false;
  if (rule.no_weight) fatal("KM - FATAL ERROR: Rule List Format Error 1");
  for (const CompiledRule::Token& token : rule.tokens) {
    if (token.select >= 0) rules->selector = static_cast<RulePerson>(token.select);
    // A keyword of -1 is only detected here, so a bad rule passes silently until a pair reaches
    // it.
    if (token.keyword < 0) fatal("Lookup failed.");
    if (token.keyword <= kwChDeathDate) {
      rule_push(field_value(token.keyword, rules->selector, pair));
    } else {
      apply_operator(token.keyword, rule_number, token.years);
    }
  }
  if (g_stack.depth != 1 || g_stack.underflow) fatal_for_rule("Wrong number of arguments, rule# %d", rule_number);
  // The final text is read as a number: "0" and "2" do not hold, and a lone field whose text reads
  // as 1 would.
  return read_number(rule_pop()) == 1;
}

}  // namespace

void rule_push(const char* text) {
  // kRuleStackDepth (20) entries; the message spelling is kept as it stands.
  if (g_stack.depth == kRuleStackDepth) fatal("To many rules");
  g_stack.entries[g_stack.depth++] = text;
}

const char* rule_pop() {
  if (g_stack.depth == 0) {
    g_stack.underflow = true;
    return kEmpty;
  }
  return g_stack.entries[--g_stack.depth];
}

// Clears the compiled rules too, so the next prepare_rules compiles afresh.
void read_rule_file(RuleSet* rules, std::int16_t threshold, const char* path) {
  rules->rules.clear();
  rules->compiled.clear();
  rules->in_use = 0;
  rules->shortest_order.clear();
  rules->gain_after.clear();
  rules->selector = RulePerson::Your;
  rules->threshold = threshold;
  rules->best_only = false;
  rules->wide_search = false;
  rules->selective_search = false;
  std::FILE* file = ged_fopen(path, "rb");
  if (file == nullptr) return;  // reported (410)

  char* line = nullptr;
  std::size_t capacity = 0;
  ssize_t length;
  // Rule lines stop at kMaxRules (30), and option lines after the thirtieth rule are never read.
  // getline grows line as needed, and it is freed below.
  while (static_cast<int>(rules->rules.size()) < kMaxRules && (length = getline(&line, &capacity, file)) >= 0) {
    // Only the line end goes: CR LF, or LF alone, or nothing on a last line without one.
    if (length > 0 && line[length - 1] == '\n') line[--length] = '\0';
    if (length > 0 && line[length - 1] == '\r') line[--length] = '\0';
    // Prefix match in any case. The number is taken from the first digit on, so a minus sign is
    // lost: "THRESHHOLD = -5" gives 5.
    if (strncasecmp(line, "threshhold", 10) == 0) {
      const char* digit = line + 10;
      while (*digit != '\0' && (*digit < '0' || *digit > '9')) ++digit;
      if (*digit != '\0') rules->threshold = read_number(digit);  // no number: the threshold stays
      continue;
    }
    // A prefix only, so "bestonlyx" also counts; widesearch and selectivesearch must be followed
    // by the end or a blank.
    if (strncasecmp(line, "bestonly", 8) == 0) {
      rules->best_only = true;
      continue;
    }
    if (strncasecmp(line, "widesearch", 10) == 0 && (line[10] == '\0' || line[10] == ' ')) {
      rules->wide_search = true;
      continue;
    }
    if (strncasecmp(line, "selectivesearch", 15) == 0 && (line[15] == '\0' || line[15] == ' ')) {
      rules->selective_search = true;
      continue;
    }
    // Case-sensitive prefix: "/endless" also stops reading.
    if (std::strncmp(line, "/end", 4) == 0) break;
    if (line[0] == '/') continue;
    // Empty lines are kept; the first one ends the rules in use.
    rules->rules.emplace_back(line, static_cast<std::size_t>(length));
  }
  std::free(line);
  std::fclose(file);
}

void build_keyword_table(GedHashTable* table) {
  // kKeywordCount buckets and 5000 bytes; failure shows as neither a file handle nor buckets.
  gedhash_create(table, nullptr, kKeywordCount, 5000);
  if (table->file_handle == 0 && table->buckets == nullptr) fatal("Could not create a hash table!!");
  for (std::int16_t number = 0; number < kKeywordCount; ++number) {
    const unsigned char value[2] = {static_cast<unsigned char>(number), static_cast<unsigned char>(number >> 8)};
    if (gedhash_insert(table, kRuleKeywords[number], 0, value, 2) != kGedHashInserted) {
      fatal("Could not insert value to hash table!!");
    }
  }
}

// Compiles the rules at the first pair, and when every rule in use is a comparison (no fault
// can lie in them and none reads what an earlier one left) and no sum of weights can leave 16
// bits, orders them for a compare that stops at the first rule after which the pair cannot
// reach the threshold: the penalties first, then the heaviest gains.
void prepare_rules(RuleSet* rules, GedHashTable* keywords) {
  // Compiles only when the counts differ; read_rule_file clears both vectors, so a freshly read
  // file is compiled again.
  if (rules->compiled.size() == rules->rules.size()) return;
  rules->compiled.clear();
  for (const std::string& text : rules->rules) rules->compiled.push_back(compile(text, keywords));
  rules->in_use = 0;
  while (rules->in_use < rules->rules.size() && !rules->rules[rules->in_use].empty()) ++rules->in_use;

  rules->shortest_order.clear();
  rules->gain_after.clear();
  // Weights 50, -30 and 20 give a magnitude of 100. Any non-comparison, no rule in use, or a
  // magnitude above 32767 leaves shortest_order empty, and score_reaches_threshold then weighs
  // every rule in file order.
  int magnitude = 0;
  for (std::size_t i = 0; i < rules->in_use; ++i) {
    if (!rules->compiled[i].comparison) return;
    magnitude += std::abs(static_cast<int>(rules->compiled[i].weight));
  }
  if (rules->in_use == 0 || magnitude > std::numeric_limits<std::int16_t>::max()) return;
  // The selector a full weighing in file order would leave, restored after an early stop so that
  // later pairs see the same selector.
  const CompiledRule::Token& last_operator = rules->compiled[rules->in_use - 1].tokens[2];
  const CompiledRule::Token& last_field = rules->compiled[rules->in_use - 1].tokens[1];
  rules->last_selector = static_cast<RulePerson>(last_operator.select >= 0 ? last_operator.select : last_field.select);
  for (std::size_t i = 0; i < rules->in_use; ++i) rules->shortest_order.push_back(i);
  // Penalties first, then larger magnitudes first, with file order kept on ties: weights 50, -30,
  // 20 and -10 give the order -30, -10, 50, 20.
  std::stable_sort(rules->shortest_order.begin(), rules->shortest_order.end(), [&](std::size_t a, std::size_t b) {
    const int x = rules->compiled[a].weight;
    const int y = rules->compiled[b].weight;
    if ((x < 0) != (y < 0)) return x < 0;
    return std::abs(x) > std::abs(y);
  });
  // gain_after[k] is the sum of the positive weights ordered after place k: for the order -30,
  // -10, 50, 20 it is 70, 70, 20, 0.
  rules->gain_after.assign(rules->in_use, 0);
  int gain = 0;
  for (std::size_t k = rules->in_use; k-- > 0;) {
    rules->gain_after[k] = gain;
    gain += std::max(0, static_cast<int>(rules->compiled[rules->shortest_order[k]].weight));
  }
}

bool rules_weigh_apart(const RuleSet& rules) { return !rules.shortest_order.empty(); }

// Weighs every rule in use in file order. The 16-bit sum wraps on overflow. Bit i belongs to rule
// i; kMaxRules keeps i below 32.
std::int16_t score_pair(RuleSet* rules, GedHashTable* keywords, const PersonRecord& your, const PersonRecord& their,
                        std::uint32_t* held) {
  prepare_rules(rules, keywords);
  const Pair pair{&your, your.counts(), &their, their.counts()};
  std::int16_t score = 0;
  std::uint32_t holding = 0;
  for (std::size_t i = 0; i < rules->in_use; ++i) {
    if (rule_holds(rules->compiled[i], static_cast<int>(i), rules, pair)) {
      score = static_cast<std::int16_t>(score + rules->compiled[i].weight);
      holding |= std::uint32_t{1} << i;
    }
  }
  if (held != nullptr) *held = holding;
  return score;
}

bool score_reaches_threshold(RuleSet* rules, GedHashTable* keywords, const PersonRecord& your,
                             const PersonRecord& their, std::int16_t* score, std::uint32_t* held) {
  prepare_rules(rules, keywords);
  if (rules->shortest_order.empty()) {
    *score = score_pair(rules, keywords, your, their, held);
    return *score >= rules->threshold;
  }
  const Pair pair{&your, your.counts(), &their, their.counts()};
  int sum = 0;
  std::uint32_t holding = 0;
  const std::size_t count = rules->shortest_order.size();
  for (std::size_t k = 0; k < count; ++k) {
    const std::size_t i = rules->shortest_order[k];
    if (rule_holds(rules->compiled[i], static_cast<int>(i), rules, pair)) {
      sum += rules->compiled[i].weight;
      holding |= std::uint32_t{1} << i;
    }
    // With threshold 60 and the order -30, -10, 50, 20, if both penalties hold, the sum after k=1
    // is -40 and -40 + 70 = 30 < 60, so weighing stops there and the score is -40.
    if (sum + rules->gain_after[k] < rules->threshold) break;
  }
  rules->selector = rules->last_selector;
  *score = static_cast<std::int16_t>(sum);
  if (held != nullptr) *held = holding;
  return sum >= rules->threshold;
}

std::int16_t score_pair(RuleSet* rules, GedHashTable* keywords, const PersonSummary* your,
                        const SummaryCounts& your_counts, const PersonSummary* their,
                        const SummaryCounts& their_counts) {
  // The records live only for this call; the scoring does not keep pointers to them.
  PersonRecordBuffer your_record;
  PersonRecordBuffer their_record;
  return score_pair(rules, keywords, your_record.hold(*your, your_counts, 0, 0), their_record.hold(*their, their_counts, 0, 0));
}
