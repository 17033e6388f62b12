// The cross-reference index: the scan of a GEDCOM file, its volumes, and lookups.

#include "gedlib/xref_index.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cstring>
#include <utility>
#include <vector>

#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"
#include "gedlib/ged_node.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Large enough that reading costs little next to scanning, small enough for the stack: a process
// that a fatal error ends mid-scan leaves nothing behind on the heap.
constexpr std::size_t kBlockSize = 64 * 1024;

// A level number has at most two digits: a line with a longer one is no line of a record (the
// record reader passes it over), so it defines no id and is no trailer.
constexpr int kLongestLevel = 2;

constexpr char kTrailer[] = "TRLR";
constexpr std::size_t kTrailerLength = 4;

bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(unsigned char byte) { return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z'); }
bool is_line_end(unsigned char byte) { return byte == '\n' || byte == '\r'; }

void put_entry(unsigned char* data, std::int32_t offset, std::int16_t volume) {
  const auto o = static_cast<std::uint32_t>(offset);
  const auto v = static_cast<std::uint16_t>(volume);
  data[0] = static_cast<unsigned char>(o);
  data[1] = static_cast<unsigned char>(o >> 8);
  data[2] = static_cast<unsigned char>(o >> 16);
  data[3] = static_cast<unsigned char>(o >> 24);
  data[4] = static_cast<unsigned char>(v);
  data[5] = static_cast<unsigned char>(v >> 8);
}

std::int32_t entry_offset(const unsigned char* data) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                   static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24);
}

std::int16_t entry_volume(const unsigned char* data) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(data[4] | data[5] << 8));
}

// The line an error report shows for an id: "@ID@", or "@" and the first characters and "..."
// for one too long to keep. An id whose closing "@" is missing may have taken in line ends;
// those are shown as blanks so that the report stays one line.
class IdLine {
 public:
  IdLine(const unsigned char* id, std::size_t length, bool cut) {
    std::size_t n = 0;
    text_[n++] = '@';
    for (std::size_t i = 0; i < length; ++i) text_[n++] = id[i] < 32 ? ' ' : static_cast<char>(id[i]);
    if (cut) {
      for (int i = 0; i < 3; ++i) text_[n++] = '.';
    } else {
      text_[n++] = '@';
    }
    text_[n] = '\0';
    node_ = GedNode{text_, nullptr, nullptr, nullptr, static_cast<std::int16_t>(n)};
  }

  GedNode* node() { return &node_; }

 private:
  char text_[1 + kXrefIdLimit + 3 + 1];
  GedNode node_;
};

// The byte scanner. Its state carries over from one block to the next and from one volume to the
// next, so a line may be split anywhere.
class Scanner {
 public:
  Scanner(XrefIndex* index, const XrefDefinitionObserver& observer) : index_(index), observer_(observer) {}

  // Scans a block of at most kBlockSize bytes of a volume, the first of them at block_offset.
  // The position of the trailer's final "R" within the block, or kNotFound.
  static constexpr std::size_t kNotFound = static_cast<std::size_t>(-1);
  std::size_t feed(const unsigned char* bytes, std::size_t count, std::int64_t block_offset, std::int16_t volume);

 private:
  enum class State : std::uint8_t { LineStart, Level, InXref, SkipLine, Trailer };

  // Most of a file is the rest of lines that define nothing, so finding the next line end is
  // what the scan mostly does. One pass over the block marks every CR and LF in a bit map (as
  // fast as counting lines); each search is then a look at a word or two of it.
  void map_line_ends();

  // The position of the first line end at or behind `from`, or the block's length.
  std::size_t line_end_from(std::size_t from) const {
    if (from >= count_) return count_;
    std::size_t word = from / 64;
    std::uint64_t bits = line_ends_[word] & (~std::uint64_t{0} << (from % 64));
    while (bits == 0) {
      if (++word >= words_) return count_;
      bits = line_ends_[word];
    }
    return word * 64 + static_cast<std::size_t>(std::countr_zero(bits));
  }

  void take_id_byte(unsigned char byte) {
    if (id_length_ < kXrefIdLimit) id_[id_length_] = byte;
    ++id_length_;
    if (id_length_ == kXrefIdLimit + 1) {
      IdLine line(id_, kXrefIdLimit, true);
      report_in_volume(GED_ERR_INDEX_ID_TOO_LONG, line.node());
    }
  }

  void close_id() {
    const std::size_t length = id_length_;
    id_length_ = 0;
    // An empty id names nothing, and one too long was reported when it outgrew the buffer.
    if (length == 0 || length > kXrefIdLimit) return;
    if (observer_) observer_(std::string_view(reinterpret_cast<const char*>(id_), length), line_offset_, line_volume_);
    unsigned char data[kXrefEntrySize];
    put_entry(data, line_offset_, line_volume_);
    if (gedhash_insert(index_, id_, static_cast<std::uint16_t>(length), data, kXrefEntrySize) != kGedHashInserted) {
      IdLine line(id_, length, false);
      report_in_volume(GED_ERR_INDEX_DUPLICATE, line.node());
    }
  }

  // A fault in the volume being scanned, which the report names.
  void report_in_volume(std::int16_t number, GedNode* line) {
    GedErrorContext context;
    context.path = index_->data_path.c_str();
    ged_error_with(number, line, context);
  }

  std::size_t block_end(State state) {
    state_ = state;
    return kNotFound;
  }

  XrefIndex* index_;
  const XrefDefinitionObserver& observer_;
  State state_ = State::LineStart;
  unsigned char id_[kXrefIdLimit];
  std::size_t id_length_ = 0;  // characters taken in, stored or not
  std::size_t trailer_matched_ = 0;
  int digits_in_a_row_ = 0;  // of the level being scanned
  // Where the line being scanned began: offsets are 32-bit in the entries.
  std::int32_t line_offset_ = 0;
  std::int16_t line_volume_ = -1;

  const unsigned char* block_ = nullptr;
  std::size_t count_ = 0;
  std::size_t words_ = 0;
  std::uint64_t line_ends_[kBlockSize / 64];  // bit i of word w: byte 64 w + i is CR or LF
};

void Scanner::map_line_ends() {
  words_ = (count_ + 63) / 64;
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  for (; i + 64 <= count_; i += 64) {
    std::uint64_t bits = 0;
    for (int part = 0; part < 4; ++part) {
      const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block_ + i + 16 * part));
      const __m128i ends = _mm_or_si128(_mm_cmpeq_epi8(bytes, lf), _mm_cmpeq_epi8(bytes, cr));
      bits |= static_cast<std::uint64_t>(static_cast<std::uint16_t>(_mm_movemask_epi8(ends))) << (16 * part);
    }
    line_ends_[i / 64] = bits;
  }
#endif
  for (; i < count_; i += 64) {
    std::uint64_t bits = 0;
    const std::size_t end = std::min(i + 64, count_);
    for (std::size_t j = i; j < end; ++j) bits |= static_cast<std::uint64_t>(is_line_end(block_[j])) << (j - i);
    line_ends_[i / 64] = bits;
  }
}

// Each state is a loop of its own that jumps straight to the next state, and the state is written
// down only where a block ends: the usual line (level, blank, tag, rest of the line) then costs a
// few predictable branches and one look at the map of line ends, not a dispatch per byte.
std::size_t Scanner::feed(const unsigned char* bytes, std::size_t count, std::int64_t block_offset,
                          std::int16_t volume) {
  block_ = bytes;
  count_ = count;
  map_line_ends();
  std::size_t i = 0;
  unsigned char byte = 0;
  switch (state_) {
    case State::LineStart: goto line_start;
    case State::Level: goto level;
    case State::InXref: goto in_xref;
    case State::SkipLine: goto skip_line;
    case State::Trailer: goto trailer;
  }

line_start:
  while (i < count && !is_digit(bytes[i])) ++i;
  if (i == count) return block_end(State::LineStart);
  line_offset_ = static_cast<std::int32_t>(block_offset + static_cast<std::int64_t>(i));
  line_volume_ = volume;
  ++i;
  digits_in_a_row_ = 1;

level:
  // Digits, blanks and line ends keep the state; "@" or a letter ends it, more than two digits
  // in a row end the line.
  do {
    if (i == count) return block_end(State::Level);
    byte = bytes[i++];
    digits_in_a_row_ = is_digit(byte) ? digits_in_a_row_ + 1 : 0;
    if (digits_in_a_row_ > kLongestLevel) goto skip_line;
  } while (byte != '@' && !is_letter(byte));
  if (byte == '@') goto in_xref;
  if (byte != static_cast<unsigned char>(kTrailer[0])) goto skip_line;
  trailer_matched_ = 1;

trailer:
  for (;;) {
    if (i == count) return block_end(State::Trailer);
    byte = bytes[i];
    if (is_line_end(byte)) {
      trailer_matched_ = 0;
      ++i;
      goto line_start;
    }
    if (byte != static_cast<unsigned char>(kTrailer[trailer_matched_])) {
      trailer_matched_ = 0;
      goto skip_line;
    }
    if (++trailer_matched_ == kTrailerLength) return i;
    ++i;
  }

in_xref:
  for (;;) {
    if (i == count) return block_end(State::InXref);
    byte = bytes[i++];
    if (byte == '@') break;
    take_id_byte(byte);
  }
  close_id();
  // The rest of the line is passed over as the rest of a tag's line is.

skip_line:
  i = line_end_from(i);
  if (i == count) return block_end(State::SkipLine);
  ++i;
  goto line_start;
}

std::int64_t file_length(std::FILE* stream) {
  struct stat status;
  if (fstat(fileno(stream), &status) != 0) return 0;
  return status.st_size;
}

bool exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// The file names volume v may have: NAME.Gvv, and name.gvv first when the first file's
// extension is written in lower case. Volume -1 is the first file itself.
std::vector<std::string> volume_paths(const std::string& first_path, std::int16_t volume) {
  if (volume == -1) return {first_path};
  const std::size_t name_start = first_path.find_last_of('/') + 1;  // 0 without a directory
  const std::size_t dot = first_path.find_last_of('.');
  const bool has_extension = dot != std::string::npos && dot >= name_start;
  const std::string stem = has_extension ? first_path.substr(0, dot) : first_path;
  const std::string extension = has_extension ? first_path.substr(dot + 1) : std::string();
  const bool lower_case = std::any_of(extension.begin(), extension.end(), [](char c) { return c >= 'a' && c <= 'z'; }) &&
                          std::none_of(extension.begin(), extension.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
  char number[8];
  std::snprintf(number, sizeof number, "%02d", static_cast<int>(volume));
  std::vector<std::string> paths;
  if (lower_case) paths.push_back(stem + ".g" + number);
  paths.push_back(stem + ".G" + number);
  return paths;
}

}  // namespace

std::FILE* xref_index_attach(XrefIndex* index, const char* path, const char* mode) {
  if (index == nullptr || path == nullptr || path[0] == '\0' || mode == nullptr || mode[0] == '\0') {
    ged_error(GED_ERR_ATTACH, nullptr);
    return nullptr;
  }
  index->volume = -1;
  index->first_path = path;
  index->data_path = path;
  index->data_file = ged_fopen(path, mode);
  index->spread = 0;
  if (index->data_file != nullptr) {
    const std::int64_t records = file_length(index->data_file) / 160;
    index->spread = static_cast<std::uint32_t>(std::min<std::int64_t>(records, UINT32_MAX));
  }
  return index->data_file;
}

std::FILE* xref_index_open_volume(XrefIndex* index, std::int16_t volume) {
  if (index == nullptr) return nullptr;
  if (volume == index->volume && index->data_file != nullptr) return index->data_file;
  if (index->data_file != nullptr) std::fclose(index->data_file);
  index->data_file = nullptr;
  index->volume = volume;
  const std::vector<std::string> paths =
      volume_paths(index->first_path.empty() ? index->data_path : index->first_path, volume);
  for (int attempt = 0; attempt < kXrefVolumeOpenTries; ++attempt) {
    // Whichever spelling is there; the first one when none is, so that data_path shows what
    // was looked for.
    const auto present = std::find_if(paths.begin(), paths.end(), exists);
    index->data_path = present != paths.end() ? *present : paths.front();
    index->data_file = ged_fopen(index->data_path.c_str(), "rb");
    if (index->data_file != nullptr) return index->data_file;
    ged_error_at(GED_ERR_VOLUME_OPEN, index->data_path.c_str());  // errno of the open; reporting keeps it
  }
  return nullptr;
}

XrefIndex* xref_index_build(XrefIndex* index_out, const char* gedcom_path, const char* hash_file_name,
                            std::uint32_t bucket_count, std::uint32_t memory_limit,
                            const XrefDefinitionObserver& observer) {
  if (index_out == nullptr) {
    ged_error_at(GED_ERR_INDEX_CREATE, gedcom_path, 0);
    return nullptr;
  }
  XrefIndex work;
  if (gedhash_create(&work, hash_file_name, bucket_count, memory_limit) == nullptr) {
    ged_error_at(GED_ERR_INDEX_CREATE, gedcom_path, 0);  // the table's own failure came first
    return nullptr;
  }
  std::FILE* stream = xref_index_attach(&work, gedcom_path, "rb");
  Scanner scanner(&work, observer);
  unsigned char block[kBlockSize];
  std::int16_t volume = -1;
  std::int64_t offset = 0;
  bool trailer_found = false;
  while (stream != nullptr && !trailer_found) {
    errno = 0;
    const std::size_t got = std::fread(block, 1, sizeof block, stream);
    const int read_error = errno;  // the scan may change errno before a failed read is reported
    const std::size_t at = scanner.feed(block, got, offset, volume);
    if (at != Scanner::kNotFound) {
      // Leave the stream where a byte-at-a-time reader would have stopped.
      trailer_found = fseeko(stream, static_cast<off_t>(offset + static_cast<std::int64_t>(at) + 1), SEEK_SET) == 0;
      if (!trailer_found) ged_error_at(GED_ERR_SEEK, work.data_path.c_str());
      break;
    }
    offset += static_cast<std::int64_t>(got);
    if (got == sizeof block) continue;
    if (std::ferror(stream)) {
      ged_error_at(GED_ERR_READ, work.data_path.c_str(), read_error);
      break;
    }
    // The volume ends without a trailer: the file goes on in the next one.
    ++volume;
    offset = 0;
    stream = xref_index_open_volume(&work, volume);
  }
  *index_out = std::move(work);
  return trailer_found ? index_out : nullptr;
}

std::int32_t xref_index_locate(XrefIndex* index, const char* pointer_text) {
  if (index == nullptr || pointer_text == nullptr) return -1;
  const char* id = pointer_text[0] == '@' ? pointer_text + 1 : pointer_text;
  const std::size_t length = std::strcspn(id, "@");
  if (length == 0 || length > kXrefIdLimit) return -1;
  unsigned char data[kXrefEntrySize];
  std::uint16_t data_length = 0;
  std::int16_t status = 0;
  gedhash_find(index, id, static_cast<std::uint16_t>(length), data, sizeof data, &data_length, &status);
  // The table also holds the conversion's own keys; only an id's entry has this size.
  if (status != kGedHashFound || data_length != kXrefEntrySize) return -1;
  if (xref_index_open_volume(index, entry_volume(data)) == nullptr) return -1;
  return entry_offset(data);
}

std::int16_t xref_index_destroy(XrefIndex* index) {
  if (index == nullptr) return 0;
  const std::int16_t destroyed = gedhash_destroy(index);
  if (index->data_file != nullptr) std::fclose(index->data_file);
  index->data_file = nullptr;
  return destroyed == 1 ? 1 : 0;
}
