// Fuzzes the rules: any bytes as the file `rules`, read as a compare reads it, then every rule
// evaluated on pairs of persons that reach most of its branches (names that sound alike and
// differ, dates before and after, missing values, marriages and children), and the compare's
// shortened weighing checked against the whole. A faulty rule ends the program through the
// message sink, as it does in a compare: that is an expected outcome.

#include <cstdint>
#include <cstdio>
#include <vector>

#include "gedlib/gedhash.h"
#include "match/rules.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr const char* kPersons[] = {
    "MILLER|1|2|Anna Maria|1|I25|F|3 MAR 1851|Linz|1920|Wels|MILLER|HUBER||GRUBER||BAUER|Josef|12 MAY 1870|Wels||BAUER|Karl|1871||Rosa|1873|1874|\r\n",
    "MUELLER|1|1|Anna Maria|2|I7|F|3 MAR 1851|Linz|||MUELLER|HUBER||||BAUER|Josef|12 MAY 1870|Wels|||Karl|1871||\r\n",
    "SCHMIDT|0|1|Johann|1|I3|M|1 JAN 1800|Ulm|||SCHMIDT|KOCH||||Georg|1830||\r\n",
    "SMITH|0|0|Johann|2|I11|M|ABT 1801|Ulm|||SMITH|KOCH||||\r\n",
    "NOWAK|0|0|Jana|2|I13|F||Praha|||NOWAK|||||\r\n",
    "|0|0||3|I1|||||||||||\r\n",
};

struct Person {
  PersonSummary summary;
  SummaryCounts counts;
};

std::vector<Person> g_persons;
GedHashTable g_keywords;

void score_every_pair(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file("rules", data, size);
  RuleSet rules;
  read_rule_file(&rules, 200, "rules");
  FUZZ_CHECK(rules.rules.size() <= kMaxRules);
  for (const Person& your : g_persons) {
    for (const Person& their : g_persons) {
      // The compare's question, whether the pair reaches the threshold, has the whole score's
      // answer, however early the weighing stops.
      const RulePerson selector = rules.selector;
      const std::int16_t whole = score_pair(&rules, &g_keywords, &your.summary, your.counts, &their.summary, their.counts);
      const RulePerson selector_left = rules.selector;
      rules.selector = selector;
      PersonRecordBuffer your_record;
      PersonRecordBuffer their_record;
      std::int16_t score = 0;
      const bool reaches = score_reaches_threshold(&rules, &g_keywords, your_record.hold(your.summary, your.counts, 0, 0),
                                                   their_record.hold(their.summary, their.counts, 0, 0), &score);
      FUZZ_CHECK(reaches == (whole >= rules.threshold));
      FUZZ_CHECK(!reaches || score == whole);
      FUZZ_CHECK(rules.selector == selector_left);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  build_keyword_table(&g_keywords);
  for (const char* line : kPersons) {
    std::FILE* in = fmemopen(const_cast<char*>(line), std::char_traits<char>::length(line), "rb");
    Person person{};
    SummarySelection selection{};
    FUZZ_CHECK(read_summary_line(in, &person.summary, &person.counts, SummaryReadMode::Sequential, &selection));
    std::fclose(in);
    g_persons.push_back(person);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { score_every_pair(data, size); });
  return 0;
}
