// Fuzzes the id scanner that builds the cross-reference index: any bytes as a GEDCOM file (a
// line "~~" splits them into the file and its continuation volume NAME.G00). Every definition the
// scan reports must then be found again by a lookup, at a line that begins with a digit in the
// volume it names. The table's budget is small, so that larger inputs move it onto disk.

#include <dirent.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "gedlib/xref_index.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::string_view kVolumeBreak = "\n~~\n";

struct Definition {
  std::int32_t offset;
  std::int16_t volume;
};

bool temporary_table_left() {
  bool found = false;
  if (DIR* dir = opendir(".")) {
    while (const dirent* entry = readdir(dir)) found = found || std::strncmp(entry->d_name, "GDH", 3) == 0;
    closedir(dir);
  }
  return found;
}

void scan(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find(kVolumeBreak);
  const std::string first(input.substr(0, split));
  const std::string second = split == std::string_view::npos ? std::string() : std::string(input.substr(split + kVolumeBreak.size()));
  const std::string volumes[2] = {first, second};
  fuzz::write_file("input.GED", first);
  std::remove("input.G00");
  if (split != std::string_view::npos) fuzz::write_file("input.G00", second);

  std::map<std::string, Definition> definitions;
  XrefIndex index;
  XrefIndex* built = xref_index_build(&index, "input.GED", nullptr, 101, 3000,
                                      [&](std::string_view id, std::int32_t offset, std::int16_t volume) {
                                        definitions[std::string(id)] = {offset, volume};
                                      });
  if (built != nullptr) {
    for (const auto& [id, where] : definitions) {
      FUZZ_CHECK(!id.empty() && id.size() <= kXrefIdLimit);
      FUZZ_CHECK(where.volume == -1 || (where.volume == 0 && split != std::string_view::npos));
      const std::string& bytes = volumes[where.volume + 1];
      FUZZ_CHECK(where.offset >= 0 && static_cast<std::size_t>(where.offset) < bytes.size());
      FUZZ_CHECK(bytes[where.offset] >= '0' && bytes[where.offset] <= '9');
      // An id with a NUL or an "@" cannot be named by a pointer's text.
      if (id.find('\0') != std::string::npos || id.find('@') != std::string::npos) continue;
      const std::string pointer = "@" + id + "@";
      FUZZ_CHECK(xref_index_locate(&index, pointer.c_str()) == where.offset);
      FUZZ_CHECK(index.volume == where.volume && index.data_file != nullptr);
    }
  }
  xref_index_destroy(&index);
  FUZZ_CHECK(!temporary_table_left());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { scan(data, size); });
  return 0;
}
