// Reading a GEDCOM file record by record, as the conversion reads it (each record into a pool
// that is reset after it). The file comes from KINFOLD_GEDCOM, e.g. one written by the shared
// GEDCOM generator:
//
//   KINFOLD_GEDCOM=/tmp/100k.ged bench_gedcom_read
//
// Counter: MB/s of the file read. Compare with `wc -l` on the same file.

#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

#include "gedcom/record_reader.h"
#include "gedlib/ged_error.h"
#include "gedlib/memory_pool.h"

namespace {

void BM_ReadRecords(benchmark::State& state) {
  const char* path = std::getenv("KINFOLD_GEDCOM");
  struct stat status;
  if (path == nullptr || stat(path, &status) != 0) {
    state.SkipWithError("set KINFOLD_GEDCOM to a GEDCOM file");
    return;
  }
  ged_set_error_handler(gedcom_error_handler);  // a file that does not read cleanly stops the run
  std::int64_t records = 0;
  for (auto _ : state) {
    std::FILE* file = ged_open_gedcom(path);
    MemoryPool* pool = pool_select(pool_create(35000, sizeof(GedNode)));
    std::int16_t read_status = kReadMore;
    while (read_status != kReadEndOfFile && read_status != kReadLastRecord) {
      GedNode* record = ged_read_record(file, &read_status, kDataRecordBuffer);
      if (record == nullptr) break;
      benchmark::DoNotOptimize(record);
      ++records;
      pool_reset();
    }
    pool_select(pool);
    pool_destroy();
    std::fclose(file);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * status.st_size);
  state.counters["records"] = static_cast<double>(records) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReadRecords)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
