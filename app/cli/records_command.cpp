// kinfold-cli records FILE.GED
// Reads a GEDCOM file record by record, as the conversion reads it, and prints each record's
// node count and level-0 line, then the totals. The errors found are reported on standard error
// (the first hundred, then how many more) and reading goes on; the exit status is 1 when there
// was any. Warnings (a line without a level number, read as a continuation) are reported the
// same way, marked as warnings with their line, and leave the exit status 0.

#include <cstdio>
#include <string>

#include "app/cli/cli_commands.h"
#include "app/cli/diagnostics.h"
#include "gedcom/record_charset.h"
#include "gedcom/record_reader.h"
#include "gedcom/utf16_gedcom.h"
#include "gedlib/memory_pool.h"

namespace {

long count_nodes(const GedNode* node) {
  long count = 0;
  for (; node != nullptr; node = node->next_sibling) count += 1 + count_nodes(node->first_child);
  return count;
}

}  // namespace

int run_records_command(int argc, char** argv) {
  if (argc != 1) return kUsageStatus;
  const char* path = argv[0];
  // Read as the conversion reads: a UTF-16 file through its UTF-8 copy, every record decoded from
  // the file's character set.
  const Utf16Copy readable(path);
  std::FILE* file = ged_open_gedcom(readable.path());
  if (file == nullptr) {
    std::perror(("kinfold-cli records: " + std::string(path)).c_str());
    return 1;
  }
  set_stream_charset(file, detect_gedcom_charset(readable.path()).charset);
  CountedErrors errors(path, readable.path());
  MemoryPool* pool = pool_select(pool_create(20000, sizeof(GedNode)));
  long records = 0;
  long nodes = 0;
  std::int16_t status = kReadMore;
  while (status != kReadEndOfFile && status != kReadLastRecord) {
    GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
    // A record too large to read leaves the stream inside it: reading goes on from there, so that
    // one run lists every problem of the file.
    if (record != nullptr && status != kReadEndOfFile) {
      const long count = count_nodes(record);
      std::printf("%ld %s\n", count, record->text);
      ++records;
      nodes += count;
    }
    pool_reset();
  }
  pool_select(pool);
  pool_destroy();
  forget_stream_charset(file);
  std::fclose(file);
  errors.print_unshown_count("records");
  std::printf("%ld records, %ld nodes, %ld errors", records, nodes, errors.count());
  if (errors.warnings() > 0) std::printf(", %ld warnings", errors.warnings());
  std::printf("\n");
  return errors.count() == 0 ? 0 : 1;
}
