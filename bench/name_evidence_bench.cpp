// Cost of one g= and one p= decision, as the compare asks them pair after pair: most candidate
// pairs are different persons of one surname, so most answers are "fails" after the variant
// table has been asked. The shipped data/given-names is loaded.
//
//   bench_name_evidence

#include <benchmark/benchmark.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "match/given_name_table.h"
#include "match/rule_evidence.h"

namespace {

const char* const kGivenNames[] = {
    "Johann",         "Maria",        "Anna Maria",   "Josef",       "Franz Xaver", "Theresia",  "Johann Georg",
    "Katharina",      "Michael",      "Elisabeth",    "Joh. Georg",  "Margaretha", "Wm.",       "William",
    "Mary Ann",       "John",         "Giuseppe",     "Giu.",        "J.",          "Hans",      "Maria Anna Theresia",
    "Christopher",    "Peggy",        "Barbara",      "Jürgen",      "Jean-Pierre", "Magdalena", "Sebastian",
    "Anna",           "Karl",         "Wilhelmine",   "Xyzzy",
};
const char* const kPlaces[] = {
    "Linz",
    "Linz, Oberösterreich, Austria",
    "Wels, Austria",
    "Ulm, Württemberg",
    "Ulm",
    "Boston, Suffolk, Massachusetts, USA",
    "Boston, Massachusetts",
    "Sankt Georgen an der Gusen im Mühl",
    "München, Bayern, Deutschland",
    "Wien",
    "York, Yorkshire, England",
    "Bad Ischl",
};

template <std::size_t N>
std::vector<std::pair<const char*, const char*>> every_pair(const char* const (&texts)[N]) {
  std::vector<std::pair<const char*, const char*>> pairs;
  for (const char* a : texts) {
    for (const char* b : texts) pairs.emplace_back(a, b);
  }
  return pairs;
}

void load_table() {
  GivenNameTable table;
  table.load(KINFOLD_DATA "/given-names");
  use_given_name_variants(std::move(table));
}

void BM_GivenNamesAgree(benchmark::State& state) {
  load_table();
  const auto pairs = every_pair(kGivenNames);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(given_names_agree(pairs[next].first, pairs[next].second));
    if (++next == pairs.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GivenNamesAgree);

// Every text new to the cache: the cost of folding both and looking their names up.
void BM_GivenNamesAgreeUnseen(benchmark::State& state) {
  load_table();
  std::vector<std::string> texts;
  for (int i = 0; i < 100'000; ++i) texts.push_back(std::string(kGivenNames[i % std::size(kGivenNames)]) + " " + std::to_string(i));
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(given_names_agree(texts[next].c_str(), texts[texts.size() - 1 - next].c_str()));
    if (++next == texts.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GivenNamesAgreeUnseen);

void BM_PlacesAgree(benchmark::State& state) {
  const auto pairs = every_pair(kPlaces);
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(places_agree(pairs[next].first, pairs[next].second));
    if (++next == pairs.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_PlacesAgree);

}  // namespace

BENCHMARK_MAIN();
