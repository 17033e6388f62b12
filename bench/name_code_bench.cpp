// Name coding throughput: surname_code over a large list of real-looking surnames.
// Goal: at least 10 million names per second on one core.
//
//   bench_name_code                              names from the built-in generator
//   KINFOLD_SURNAMES=FILE bench_name_code        names from FILE, one a line

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench/surname_generator.h"
#include "match/name_code.h"

namespace {

const std::vector<std::string>& surnames() {
  static const std::vector<std::string> names = [] {
    const char* path = std::getenv("KINFOLD_SURNAMES");
    std::vector<std::string> from_file = path != nullptr ? read_surnames(path) : std::vector<std::string>{};
    return from_file.empty() ? generate_surnames(1'000'000) : from_file;
  }();
  return names;
}

void BM_SurnameCode(benchmark::State& state) {
  const std::vector<std::string>& names = surnames();
  std::size_t next = 0;
  for (auto _ : state) {
    SurnameCode code = surname_code(names[next]);
    benchmark::DoNotOptimize(code);
    if (++next == names.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SurnameCode);

void BM_SurnameCodeKey(benchmark::State& state) {
  const std::vector<std::string>& names = surnames();
  std::size_t next = 0;
  for (auto _ : state) {
    std::uint32_t key = surname_code_key(surname_code(names[next]));
    benchmark::DoNotOptimize(key);
    if (++next == names.size()) next = 0;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_SurnameCodeKey);

}  // namespace

BENCHMARK_MAIN();
