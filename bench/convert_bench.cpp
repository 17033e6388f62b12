// Converting a GEDCOM file into a person database, as `kinfold-cli convert` does, in a scratch
// directory with the grammar and submission file that ship in data/. The file comes from
// KINFOLD_GEDCOM, e.g. one written by the shared GEDCOM generator:
//
//   python3 ../shared/tools/gen_gedcom.py --persons 100000 --seed 1 -o /tmp/100k.ged
//   KINFOLD_GEDCOM=/tmp/100k.ged bench_convert
//
// Counters: persons/s, and the process's peak resident set (MB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "gedcom/conversion.h"
#include "match/person_index.h"

namespace {

long count_lines(const char* path) {
  std::ifstream in(path, std::ios::binary);
  long lines = 0;
  for (std::string line; std::getline(in, line);) ++lines;
  return lines;
}

void BM_Convert(benchmark::State& state) {
  const char* gedcom = std::getenv("KINFOLD_GEDCOM");
  if (gedcom == nullptr || !std::filesystem::exists(gedcom)) {
    state.SkipWithError("set KINFOLD_GEDCOM to a GEDCOM file");
    return;
  }
  const std::string source = std::filesystem::absolute(gedcom).string();
  const std::filesystem::path scratch = std::filesystem::temp_directory_path() / "kinfold-convert-bench";
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  for (const char* name : {"km.grm", "submit"}) {
    std::filesystem::copy_file(std::filesystem::path(KINFOLD_DATA) / name, scratch / name);
  }
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(scratch);
  install_gedcom_error_handler();

  long persons = 0;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove("yourDB.STD");
    std::remove("yourDB.hsh");
    std::remove("yourDB.SRT");
    state.ResumeTiming();
    {
      SurnameIndex index("yourDB.hsh", 101, 8000);
      gedcom_to_database(source.c_str(), "yourDB.STD", &index);
    }
    state.PauseTiming();
    persons += count_lines("yourDB.STD");
    state.ResumeTiming();
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  state.counters["persons/s"] = benchmark::Counter(static_cast<double>(persons), benchmark::Counter::kIsRate);
  state.counters["peak_rss_MB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(scratch);
}
BENCHMARK(BM_Convert)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
