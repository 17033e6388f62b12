// Building the cross-reference index of a GEDCOM file, as the conversion builds it (a memory
// table of 75 buckets and 30,000 bytes that moves to a temporary file once the ids outgrow it).
// The file comes from KINFOLD_GEDCOM, e.g. one written by the shared GEDCOM generator:
//
//   KINFOLD_GEDCOM=/tmp/100k.ged bench_xref
//
// Counters: MB/s of the file scanned (compare with `wc -l` on the same file) and ids indexed.
// The temporary tables are made in a scratch directory, removed at the end.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "gedlib/ged_error.h"
#include "gedlib/xref_index.h"

namespace {

long g_errors = 0;

std::int16_t count_error(std::int16_t, GedNode*) {
  ++g_errors;
  return 1;
}

void BM_BuildIndex(benchmark::State& state) {
  const char* given = std::getenv("KINFOLD_GEDCOM");
  char* path = given != nullptr ? realpath(given, nullptr) : nullptr;
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) {
    std::free(path);
    state.SkipWithError("set KINFOLD_GEDCOM to a GEDCOM file");
    return;
  }
  char scratch[] = "/tmp/kinfold-bench-XXXXXX";
  char previous[4096];
  if (mkdtemp(scratch) == nullptr || getcwd(previous, sizeof previous) == nullptr || chdir(scratch) != 0) {
    std::free(path);
    state.SkipWithError("no scratch directory");
    return;
  }
  g_errors = 0;
  ged_set_error_handler(count_error);
  double ids = 0;
  bool complete = true;
  for (auto _ : state) {
    XrefIndex index{};
    complete = xref_index_build(&index, path, nullptr, 75, 30000) != nullptr && complete;
    ids = index.entry_count;
    xref_index_destroy(&index);
  }
  ged_set_error_handler(nullptr);
  if (chdir(previous) != 0 || rmdir(scratch) != 0) state.SkipWithError("the scratch directory stays behind");
  std::free(path);
  if (g_errors != 0 || !complete) state.SkipWithError("the file does not index cleanly (errors, or no trailer)");

  const double bytes = static_cast<double>(state.iterations()) * static_cast<double>(status.st_size);
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(bytes / 1e6, benchmark::Counter::kIsRate);
  state.counters["ids"] = ids;
}
BENCHMARK(BM_BuildIndex)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
