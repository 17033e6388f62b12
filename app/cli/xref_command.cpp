// kinfold-cli xref FILE.GED
// Builds the cross-reference index of a GEDCOM file the way the conversion builds it (a memory
// table of 75 buckets and 30,000 bytes, which moves to a temporary file in the current directory
// when the ids outgrow it) and lists what the index holds: one line per id, in the order of the
// definitions in the file, "ID VOLUME OFFSET". The errors are reported on standard error with
// their lines (the first hundred, then how many more) and the scan goes on; the exit status is 1
// when there was any.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/diagnostics.h"
#include "gedlib/xref_index.h"

namespace {

struct Definition {
  std::string id;
  std::int32_t offset;
  std::int16_t volume;
};

// Whether the index holds this definition of the id: a duplicate's earlier definitions were
// replaced by its last one.
bool indexed(XrefIndex* index, const Definition& definition) {
  unsigned char data[kXrefEntrySize];
  std::uint16_t length = 0;
  std::int16_t status = 0;
  gedhash_find(index, definition.id.data(), static_cast<std::uint16_t>(definition.id.size()), data, sizeof data,
               &length, &status);
  if (status != kGedHashFound || length != kXrefEntrySize) return false;
  const auto offset = static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                                static_cast<std::uint32_t>(data[2]) << 16 |
                                                static_cast<std::uint32_t>(data[3]) << 24);
  const auto volume = static_cast<std::int16_t>(static_cast<std::uint16_t>(data[4] | data[5] << 8));
  return offset == definition.offset && volume == definition.volume;
}

// An id may hold any byte but "@", line ends among them (one whose closing "@" is missing runs
// on into the next lines): control bytes and the backslash are written as \xNN, so that each id
// stays on its line and can be read back.
void print_id(const std::string& id) {
  for (unsigned char byte : id) {
    if (byte < 32 || byte == 127 || byte == '\\') {
      std::printf("\\x%02x", byte);
    } else {
      std::putchar(byte);
    }
  }
}

}  // namespace

int run_xref_command(int argc, char** argv) {
  if (argc != 1) return kUsageStatus;
  const char* path = argv[0];
  // A file that cannot be read is said plainly here rather than as the library's error 410,
  // which names no file.
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) {
    std::perror(("kinfold-cli xref: " + std::string(path)).c_str());
    return 1;
  }
  const bool utf16 = refuse_utf16(file, "xref", path);
  std::fclose(file);
  if (utf16) return 1;

  std::vector<Definition> definitions;
  CountedErrors errors;
  XrefIndex index{};
  xref_index_build(&index, path, nullptr, 75, 30000,
                   [&definitions](std::string_view id, std::int32_t offset, std::int16_t volume) {
                     definitions.push_back({std::string(id), offset, volume});
                   });
  for (const Definition& definition : definitions) {
    if (!indexed(&index, definition)) continue;
    print_id(definition.id);
    std::printf(" %d %d\n", definition.volume, definition.offset);
  }
  xref_index_destroy(&index);
  errors.print_unshown_count("xref");
  return errors.count() == 0 ? 0 : 1;
}
