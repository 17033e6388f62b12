// Fuzzes the GEDCOM record reader: any bytes as a GEDCOM file, read record by record into node
// trees as the conversion reads them. Each record is then written back as GEDCOM lines and read
// again: a tree the reader built must come back line for line. Half the inputs are read as a
// UTF-8 file is: then every text must come out as UTF-8, however the reader came by the line
// (straight from the stream's buffer or byte by byte), since what it found out about the bytes
// decides whether a text is decoded.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "gedcom/node_tree.h"
#include "gedcom/record_charset.h"
#include "gedcom/record_reader.h"
#include "gedlib/charset.h"
#include "gedlib/memory_pool.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

MemoryPool* g_pool = nullptr;
MemoryPool* g_reread_pool = nullptr;

struct Line {
  int level;
  std::string text;
};

// Texts this long may not fit once decoded, and stay as they were read.
constexpr std::int16_t kLongestDecodedText = 10000;

bool g_read_as_utf8 = false;

int collect(int level, GedNode* node, void* lines, void* strict) {
  FUZZ_CHECK(node->text != nullptr);
  // Lines the reader complained about (a NUL inside a tag, say) may keep a length that counts
  // past the end of their text; clean lines may not.
  if (strict != nullptr) FUZZ_CHECK(static_cast<std::size_t>(node->text_length) == std::strlen(node->text));
  if (g_read_as_utf8 && node->text_length < kLongestDecodedText) {
    FUZZ_CHECK(is_valid_utf8(std::string_view(node->text, static_cast<std::size_t>(node->text_length))));
  }
  static_cast<std::vector<Line>*>(lines)->push_back({level, node->text});
  // Every accessor must stay inside the text.
  ged_tag(node);
  ged_value(node);
  ged_xref(node);
  return 1;
}

std::vector<Line> lines_of(GedNode* root, bool strict) {
  std::vector<Line> lines;
  bool flag = true;
  ged_traverse(root, 0, 0, collect, &lines, strict ? &flag : nullptr);
  return lines;
}

// Writes the record and reads it back: the same lines at the same levels. Both in memory, so
// that the round trip costs no file operations.
void check_round_trip(GedNode* root, const std::vector<Line>& lines) {
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  FUZZ_CHECK(out != nullptr);
  ged_write_record(root, out, 0);
  std::fclose(out);

  MemoryPool* saved = pool_select(g_reread_pool);
  const bool read_as_utf8 = std::exchange(g_read_as_utf8, false);  // read back as it was written
  std::FILE* in = fmemopen(text, size, "rb");
  FUZZ_CHECK(in != nullptr);
  forget_stream_charset(in);
  std::int16_t status = 0;
  GedNode* again = ged_read_record(in, &status, kDataRecordBuffer);
  std::fclose(in);
  std::free(text);
  FUZZ_CHECK(again != nullptr);
  const std::vector<Line> reread = lines_of(again, true);
  pool_reset();
  pool_select(saved);
  g_read_as_utf8 = read_as_utf8;

  FUZZ_CHECK(reread.size() == lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    FUZZ_CHECK(reread[i].level == lines[i].level);
    FUZZ_CHECK(reread[i].text == lines[i].text);
  }
}

// Whether every line's level is followed by a space. A line such as "1NOTE a note" has "a" for
// the word after its first space, so it is no NOTE line to the reader; written back, it is
// "1 NOTE a note", which is. Such input keeps its records but cannot promise the round trip.
bool every_level_followed_by_a_space(const std::uint8_t* data, std::size_t size) {
  bool line_start = true;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t c = data[i];
    if (c == '\r' || c == '\n') {
      line_start = true;
    } else if (line_start && c >= '0' && c <= '9') {
      while (i + 1 < size && data[i + 1] >= '0' && data[i + 1] <= '9') ++i;
      if (i + 1 < size && data[i + 1] != ' ' && data[i + 1] != '\r' && data[i + 1] != '\n') {
        return false;
      }
      line_start = false;
    } else if (c != ' ' && c != '\t') {
      line_start = false;
    }
  }
  return true;
}

void read_every_record(const std::uint8_t* data, std::size_t size) {
  const bool round_trips = every_level_followed_by_a_space(data, size);
  fuzz::write_file("input.ged", data, size);
  pool_select(g_pool);
  std::FILE* file = ged_open_gedcom("input.ged");
  FUZZ_CHECK(file != nullptr);
  g_read_as_utf8 = size / 2 % 2 == 1;
  // An input that ended the run early leaves its stream registered, and a new stream may have
  // the same address.
  if (g_read_as_utf8) {
    set_stream_charset(file, Charset::utf8);
  } else {
    forget_stream_charset(file);
  }
  // Odd-sized inputs start from the smallest buffer, so that growing it is exercised too.
  const std::uint32_t buffer = size % 2 == 1 ? kPointedRecordBuffer : kDataRecordBuffer;
  std::int16_t status = kReadMore;
  int errors_before = 0;
  while (status == kReadMore) {
    GedNode* root = ged_read_record(file, &status, buffer);
    if (root == nullptr || status == kReadEndOfFile) break;
    // Only a record read without complaint is promised to be whole and to survive writing.
    const bool clean = fuzz::errors_reported() == errors_before;
    const std::vector<Line> lines = lines_of(root, clean);
    if (round_trips && clean && !lines.empty() && lines.front().text[0] != '\0') check_round_trip(root, lines);
    errors_before = fuzz::errors_reported();
    pool_reset();
  }
  forget_stream_charset(file);
  std::fclose(file);
  pool_reset();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  g_pool = pool_create(20000, sizeof(GedNode));
  g_reread_pool = pool_create(20000, sizeof(GedNode));
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { read_every_record(data, size); });
  return 0;
}
