// The result viewer on a report of a million lines: the one scan that opens it, and paging from
// top to bottom as PgDn does (23 rows a step), counting the pages read from disk against the
// pages crossed. Counters: lines/s of the scan; page_loads and pages (equal when every page is
// read once); peak resident set (MB).

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "app/desktop/paged_line_collection.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kRowsPerPage = 23;

const std::string& report_path() {
  static const std::string path = [] {
    std::string name = "/tmp/kinfold-viewer-bench-" + std::to_string(::getpid()) + ".STD";
    std::FILE* file = std::fopen(name.c_str(), "wb");
    for (int i = 0; i < kLines; ++i) {
      std::fprintf(file, "%10s|%8s|%14s|%14s|%10d|%6d\r\n", "Mueller", "Johann", "3 MAR 1851", "Linz", i, i % 97);
    }
    std::fclose(file);
    return name;
  }();
  return path;
}

double peak_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

void BM_ScanAndPageDown(benchmark::State& state) {
  const std::string& path = report_path();
  std::uint64_t loads = 0;
  std::size_t pages = 0;
  for (auto _ : state) {
    VPagedLineCollection lines(path, 1000);
    for (int top = 0; top < lines.lineCount(); top += kRowsPerPage) {
      for (int row = 0; row < kRowsPerPage; ++row) benchmark::DoNotOptimize(lines.at(top + row));
    }
    loads = lines.pageLoads();
    pages = lines.pageCount();
  }
  state.counters["lines/s"] = benchmark::Counter(static_cast<double>(kLines), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["page_loads"] = static_cast<double>(loads);
  state.counters["pages"] = static_cast<double>(pages);
  state.counters["peak_MB"] = peak_megabytes();
}
BENCHMARK(BM_ScanAndPageDown)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  std::remove(report_path().c_str());
  return 0;
}
