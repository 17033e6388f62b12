// Hash table throughput, in a temporary directory:
// - a disk table of 101 buckets (as a person index): insert, then find, 10,000 distinct 4-byte keys;
// - a memory table of 73 buckets and 30,000 bytes (as a cross-reference index) receiving 5,000
//   ids, so that it spills to a temporary file part way, then finding each of them.
// Counters: reads and writes per operation (pread/pwrite calls, one each per bucket visited or
// written), and the operations per second.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "gedlib/ged_file.h"
#include "gedlib/gedhash.h"

namespace {

// Runs the benchmarks in a fresh directory, removed at the end.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    char pattern[] = "/tmp/kinfold-bench-XXXXXX";
    path_ = mkdtemp(pattern);
    if (chdir(path_.c_str()) != 0) std::abort();
  }
  ~ScratchDirectory() {
    std::remove("bench.hsh");
    if (chdir("/") == 0) rmdir(path_.c_str());
  }

 private:
  std::string path_;
};

std::vector<std::uint32_t> distinct_keys(std::size_t count) {
  std::vector<std::uint32_t> keys(count);
  std::uint32_t value = 12345;
  for (std::uint32_t& key : keys) key = value += 2654435761u;  // distinct, scattered
  return keys;
}

// Reads and writes made while the timed operations ran, summed over all iterations.
struct IoTally {
  double reads = 0;
  double writes = 0;
  double operations = 0;

  void add(const GedIoCounters& before, double operation_count) {
    const GedIoCounters after = ged_io_counters();
    reads += static_cast<double>(after.reads - before.reads);
    writes += static_cast<double>(after.writes - before.writes);
    operations += operation_count;
  }

  void report(benchmark::State& state) const {
    state.counters["reads/op"] = reads / operations;
    state.counters["writes/op"] = writes / operations;
    state.counters["ops/s"] = benchmark::Counter(operations, benchmark::Counter::kIsRate);
  }
};

void BM_DiskTableInsert(benchmark::State& state) {
  ScratchDirectory scratch;
  const std::vector<std::uint32_t> keys = distinct_keys(10000);
  IoTally tally;
  for (auto _ : state) {
    state.PauseTiming();
    std::remove("bench.hsh");
    GedHashTable table{};
    gedhash_create(&table, "bench.hsh", 101, 8000);
    const GedIoCounters before = ged_io_counters();
    state.ResumeTiming();
    for (std::uint32_t key : keys) {
      if (gedhash_insert(&table, &key, 4, &key, 4) != kGedHashInserted) state.SkipWithError("insert failed");
    }
    state.PauseTiming();
    tally.add(before, static_cast<double>(keys.size()));
    gedhash_close(&table);
    state.ResumeTiming();
  }
  tally.report(state);
}
BENCHMARK(BM_DiskTableInsert)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DiskTableFind(benchmark::State& state) {
  ScratchDirectory scratch;
  const std::vector<std::uint32_t> keys = distinct_keys(10000);
  GedHashTable table{};
  gedhash_create(&table, "bench.hsh", 101, 8000);
  for (std::uint32_t key : keys) gedhash_insert(&table, &key, 4, &key, 4);
  IoTally tally;
  for (auto _ : state) {
    const GedIoCounters before = ged_io_counters();
    for (std::uint32_t key : keys) {
      std::uint32_t data = 0;
      std::uint16_t length = 0;
      std::int16_t status = 0;
      gedhash_find(&table, &key, 4, &data, sizeof data, &length, &status);
      if (status != kGedHashFound || data != key) state.SkipWithError("find failed");
    }
    tally.add(before, static_cast<double>(keys.size()));
  }
  tally.report(state);
  gedhash_close(&table);
}
BENCHMARK(BM_DiskTableFind)->Unit(benchmark::kMillisecond)->UseRealTime();

// 5,000 ids "I1" to "I5000" with 6 bytes of data each, as the cross-reference index stores them.
void BM_MemoryTableSpillAndFind(benchmark::State& state) {
  ScratchDirectory scratch;
  std::vector<std::string> ids;
  for (int i = 1; i <= 5000; ++i) ids.push_back("I" + std::to_string(i));
  IoTally tally;
  for (auto _ : state) {
    const GedIoCounters before = ged_io_counters();
    GedHashTable table{};
    gedhash_create(&table, nullptr, 73, 30000);
    for (const std::string& id : ids) {
      const char data[6] = {1, 2, 3, 4, 0, 0};
      if (gedhash_insert(&table, id.data(), static_cast<std::uint16_t>(id.size()), data, 6) != kGedHashInserted) {
        state.SkipWithError("insert failed");
      }
    }
    if (table.file_handle == 0) state.SkipWithError("the table did not spill");
    for (const std::string& id : ids) {
      char data[6];
      std::uint16_t length = 0;
      std::int16_t status = 0;
      gedhash_find(&table, id.data(), static_cast<std::uint16_t>(id.size()), data, sizeof data, &length, &status);
      if (status != kGedHashFound) state.SkipWithError("find failed");
    }
    tally.add(before, 2.0 * static_cast<double>(ids.size()));
    gedhash_destroy(&table);
  }
  tally.report(state);
}
BENCHMARK(BM_MemoryTableSpillAndFind)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
