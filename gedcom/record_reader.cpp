#include "gedcom/record_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "gedcom/node_tree.h"
#include "gedcom/record_charset.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"
#include "gedlib/ged_warning.h"
#include "gedlib/memory_pool.h"

namespace {

constexpr int kCtrlZ = 26;
constexpr int kLongestLevel = 2;  // digits; a line with a longer level number is skipped
constexpr int kLongestId = 20;
constexpr int kLongestTag = 31;
constexpr std::size_t kShownLine = 200;  // how much of a line an error report shows

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_line_end(int c) { return c == '\r' || c == '\n'; }
bool in_id_range(int c) { return c >= 0x20 && c <= 0x7F; }

// What a byte is in a tag: part of it (20h..7Fh, not white), the white space that ends it, or
// neither (a byte the tag check reports).
constexpr struct TagBytes {
  enum Kind : unsigned char { kTag, kWhite, kOther };
  Kind kind[256] = {};
  constexpr TagBytes() {
    for (int c = 0; c < 256; ++c) {
      const bool white = c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
      kind[c] = white ? kWhite : (c >= 0x20 && c <= 0x7F) ? kTag : kOther;
    }
  }
} kTagBytes;

constexpr std::uint64_t kHighs = 0x8080808080808080ull;

// The first CR, LF or NUL in [at, end), or end. Values are most of a GEDCOM file: they are looked
// at eight bytes at a time (a byte equal to b shows as a zero byte of word ^ b; the lowest flagged
// byte of the classic zero-byte test is exact). The bytes looked at are ORed into `seen`, so that
// a byte of 0x80 or above shows in it (it may also show one of the next line's bytes).
[[gnu::always_inline]] inline const char* find_stop(const char* at, const char* end, std::uint64_t* seen) {
  static_assert(std::endian::native == std::endian::little, "the lowest flagged byte comes first in memory");
  constexpr std::uint64_t kOnes = 0x0101010101010101ull;
  auto zero_bytes = [](std::uint64_t v) { return (v - kOnes) & ~v & kHighs; };
  while (end - at >= 8) {
    std::uint64_t word;
    std::memcpy(&word, at, 8);
    *seen |= word;
    const std::uint64_t flags = zero_bytes(word ^ (kOnes * '\r')) | zero_bytes(word ^ (kOnes * '\n')) | zero_bytes(word);
    if (flags != 0) return at + (__builtin_ctzll(flags) >> 3);
    at += 8;
  }
  while (at < end && *at != '\r' && *at != '\n' && *at != '\0') *seen |= static_cast<unsigned char>(*at++);
  return at;
}


// The record's text: one buffer from the current pool, which grows from the caller's size up to
// kMaxRecordText (the smaller buffers abandoned in the pool go with it when it is reset).
class RecordBuffer {
 public:
  explicit RecordBuffer(std::uint32_t capacity)
      : capacity_(std::clamp<std::uint32_t>(capacity, 16, kMaxRecordText)),
        text_(static_cast<char*>(pool_alloc(capacity_ + 1))) {}

  bool ok() const { return text_ != nullptr; }
  bool full() const { return full_; }
  char* text() { return text_; }
  std::uint32_t size() const { return used_; }
  void truncate(std::uint32_t size) { used_ = size; }
  void terminate() { text_[used_] = '\0'; }

  bool put(char c) {
    if (used_ == capacity_ && !grow()) return false;
    text_[used_++] = c;
    return true;
  }

  // Appends bytes; false (with as many stored as fit) when the record no longer fits.
  bool append(const char* bytes, std::uint32_t count) {
    while (capacity_ - used_ < count) {
      const std::uint32_t room = capacity_ - used_;
      std::memcpy(text_ + used_, bytes, room);
      used_ += room;
      bytes += room;
      count -= room;
      if (!grow()) return false;
    }
    std::memcpy(text_ + used_, bytes, count);
    used_ += count;
    return true;
  }

 private:
  bool grow() {
    if (capacity_ >= kMaxRecordText) {
      full_ = true;
      return false;
    }
    const std::uint32_t larger = std::min(capacity_ * 2, kMaxRecordText);
    char* moved = static_cast<char*>(pool_alloc(larger + 1));
    if (moved == nullptr) {
      full_ = true;
      return false;
    }
    std::memcpy(moved, text_, used_);
    text_ = moved;
    capacity_ = larger;
    return true;
  }

  std::uint32_t capacity_;
  char* text_;
  std::uint32_t used_ = 0;
  bool full_ = false;
};

// A kept line of a record: its level and where its text lies in the buffer, noted as it is
// read, so that the text is not scanned a second time when the nodes are made.
struct KeptLine {
  std::int32_t level;
  std::uint32_t text;  // offset of the text (behind the level and its blanks) in the buffer
  std::uint32_t end;   // offset of its line end, or of the buffer's end
};

struct Level {
  bool found;  // false: no digits before the end of the input
  std::int16_t value;
  bool continues = false;  // a line without a level, read as a continuation (value unused)
};

std::FILE* g_stream_being_read = nullptr;
long g_error_offset = -1;

// Names the stream as the one being read while a record is read from it.
class ReadingStream {
 public:
  explicit ReadingStream(std::FILE* file) : saved_(g_stream_being_read) { g_stream_being_read = file; }
  ~ReadingStream() { g_stream_being_read = saved_; }
  ReadingStream(const ReadingStream&) = delete;
  ReadingStream& operator=(const ReadingStream&) = delete;

 private:
  std::FILE* saved_;
};

// Gives the offset of an error's byte to the handlers while the error is reported.
class ErrorAt {
 public:
  explicit ErrorAt(long offset) : saved_(g_error_offset) { g_error_offset = offset; }
  ~ErrorAt() { g_error_offset = saved_; }
  ErrorAt(const ErrorAt&) = delete;
  ErrorAt& operator=(const ErrorAt&) = delete;

 private:
  long saved_;
};

// Reads the lines of one record into its buffer, each byte once.
//
// A line read too far can be given back (the line that begins the next record): its text is
// read again before the stream's bytes, and whatever is left over when the record is done goes
// back into the stream. Errors found in a line are held until it is clear whether the line is
// kept: they are reported with its text, or dropped with a line that is given back or left out.
class LineReader {
 public:
  LineReader(std::FILE* file, RecordBuffer& buffer) : file_(file), buffer_(buffer) {}

  std::int16_t status() const { return status_; }
  void set_status(std::int16_t status) { status_ = status; }

  // A level number (white space, CR, LF and Ctrl-Z before it are skipped; other bytes are error
  // 206), its digits stored. A line whose level has more than two digits is no line of a record:
  // it is reported (206, with its text) and passed over, and the level of the next line is read.
  // Once continuations are allowed, a line that begins with another byte is read whole as a
  // continuation instead (see read_continuation).
  Level read_level() {
    bool passed_over_a_line = false;
    int c;
    for (;;) {
      line_start_ = buffer_.size();
      c = next();
      while (c != EOF && !is_digit(c)) {
        if (!is_white(c) && c != kCtrlZ) {
          // The text behind a line passed over belongs to that line: it goes with it.
          if (continuations_ && !passed_over_a_line) return read_continuation(c);
          hold(GED_ERR_LEVEL_EXPECTED);
        }
        c = next();
      }
      if (c == EOF) {
        if (std::ferror(file_)) report_now(GED_ERR_READ_SKIP);
        // Behind a line passed over, the record read so far is complete, and the last one.
        status_ = passed_over_a_line ? kReadLastRecord : kReadEndOfFile;
        return {false, 0};
      }
      line_start_ = buffer_.size();
      int digits = 0;
      while (is_digit(c) && digits < kLongestLevel) {
        if (!put(c)) return {true, level_of(line_start_)};
        ++digits;
        c = next();
      }
      if (!is_digit(c)) break;
      pass_over_long_level_line(c);
      passed_over_a_line = true;
    }
    const std::int16_t value = level_of(line_start_);
    if (c == EOF) {
      if (std::ferror(file_)) report_now(GED_ERR_READ_LEVEL_DIGITS);
      put('\0');
      status_ = kReadLastRecord;
    } else {
      back(c);
      status_ = kReadMore;
    }
    return {true, value};
  }

  // Lines without a level number are read as continuations from now on (inside a record, once
  // its first line is read); before, they are error 206.
  void allow_continuations() { continuations_ = true; }

  // A line without a level number, its first byte in c: stored as "CONT " and the line's text
  // (from its first byte that is not white space), so that it reads as the CONT line it stands
  // for. Its level is for the caller to give.
  Level read_continuation(int c) {
    continuation_offset_ = last_from_replay_ ? -1 : std::ftell(file_) - 1;
    line_start_ = buffer_.size();
    const Level level{true, 0, true};
    for (const char* tag = "CONT "; *tag != '\0'; ++tag) {
      if (!put(*tag)) return level;
    }
    if (!put(c)) return level;
    c = copy_to_line_end();
    if (status_ == kReadTooLarge) return level;
    if (c == EOF && std::ferror(file_)) report_now(GED_ERR_READ_LINE);
    if (c != EOF && !buffer_.put(static_cast<char>(c))) {
      status_ = kReadTooLarge;
      held_count_ = 0;
      return level;
    }
    line_end_ = buffer_.size();
    if (c != EOF) skip_to_level();
    else status_ = kReadLastRecord;
    return level;
  }

  // Reports the continuation just read (warning 501), with its text and where it begins.
  void warn_continuation() {
    constexpr std::size_t kTag = 5;  // "CONT "
    const std::uint32_t text = line_start_ + kTag;
    std::size_t length = std::min<std::size_t>(line_end_ > text ? line_end_ - text : 0, kShownLine);
    char shown[kShownLine + 1];
    std::memcpy(shown, buffer_.text() + text, length);
    while (length > 0 && is_line_end(shown[length - 1])) --length;
    shown[length] = '\0';
    length = strnlen(shown, length);
    GedNode line{shown, nullptr, nullptr, nullptr, static_cast<std::int16_t>(length)};
    const ErrorAt at(continuation_offset_);
    ged_warning(GED_WARN_LINE_WITHOUT_LEVEL, &line);
  }

  // The rest of a line behind its level, its line end, and what stands before the next level.
  void read_rest() {
    int c = next();
    while (c == ' ' || c == '\t') {
      if (!put(c)) return;
      c = next();
    }
    bool line_ended = false;
    if (c == '@') {
      if (!put(c)) return;
      int length = 0;
      for (;;) {
        c = next();
        if (c == EOF || is_line_end(c)) {
          hold(GED_ERR_XREF_UNCLOSED, c == EOF ? 0 : 1);  // the line end read belongs to the line
          line_ended = true;
          break;
        }
        if (!put(c)) return;
        if (c == '@') break;
        if (!in_id_range(c)) hold(GED_ERR_XREF_CHARACTER);
        if (++length == kLongestId + 1) hold(GED_ERR_XREF_TOO_LONG);
      }
      if (!line_ended) c = next();
    }
    if (!line_ended) {
      // The tag is checked up to the first white space; the value is stored as it stands.
      int length = 0;
      while (c != EOF && !is_white(c)) {
        if (!put(c)) return;
        if (!in_id_range(c)) hold(GED_ERR_TAG_CHARACTER);
        if (++length == kLongestTag + 1) hold(GED_ERR_TAG_TOO_LONG);
        c = next();
      }
      if (c != EOF && !is_line_end(c)) {
        if (!put(c)) return;
        c = copy_to_line_end();
        if (status_ == kReadTooLarge) return;
      }
    }
    if (c == EOF && std::ferror(file_)) report_now(GED_ERR_READ_LINE);
    if (c != EOF && !buffer_.put(static_cast<char>(c))) {  // the line end: the text's end when parsing
      status_ = kReadTooLarge;  // with the line read to its end
      held_count_ = 0;
      return;
    }
    line_end_ = buffer_.size();
    if (c != EOF) skip_to_level();
    else status_ = kReadLastRecord;
  }

  // A whole line, its level first: the common case straight from the stream's buffer, anything
  // unusual (a line that runs past the buffer, bytes before the level, bytes given back) byte by
  // byte.
  Level read_line() {
    Level level;
    if (read_line_in_buffer(&level)) {
      if (status_ != kReadTooLarge && !skip_to_level_in_buffer()) skip_to_level();
      return level;
    }
    level = read_level();
    if (level.found && !level.continues && status_ != kReadTooLarge) read_rest();
    bytes_unchecked_ = true;
    text_start_ = kUnknown;
    word_after_space_ = kUnknown;
    text_has_nul_ = true;  // not looked for byte by byte: ask when making the nodes
    return level;
  }

  // What stands before the next line: white space, CR, LF, Ctrl-Z and NUL are passed over. The
  // status tells whether a line follows: one with a level, or one without (which read_level then
  // reads as a continuation, or reports).
  void skip_to_level() {
    int c = next();
    while (c != EOF && !is_digit(c) && (is_white(c) || c == kCtrlZ || c == '\0')) c = next();
    if (c == EOF) {
      status_ = kReadLastRecord;
    } else {
      back(c);
      status_ = kReadMore;
    }
  }

  // skip_to_level where the next level stands in the stream's buffer behind nothing but line ends
  // and white space; false, with nothing read, otherwise.
  bool skip_to_level_in_buffer() {
    if (replay_at_ < replay_.size()) return false;
    const char* at = file_->_IO_read_ptr;
    const char* const end = file_->_IO_read_end;
    while (at < end && (*at == '\r' || *at == '\n' || *at == ' ' || *at == '\t')) ++at;
    if (at == end || !is_digit(*at)) return false;
    file_->_IO_read_ptr = const_cast<char*>(at);
    status_ = kReadMore;
    return true;
  }

  // The line at the stream's position, when all of it stands in the stream's buffer (glibc keeps
  // the buffer's bounds in the FILE): the same checks as read_level and read_rest make, without a
  // call per byte. False, with nothing read, when the line does not stand there whole.
  bool read_line_in_buffer(Level* level) {
    if (replay_at_ < replay_.size()) return false;
    const char* at = file_->_IO_read_ptr;
    const char* const end = file_->_IO_read_end;
    if (at == end || !is_digit(*at)) return false;
    const char* const start = at;
    const int held_before = held_count_;
    std::int16_t value = 0;
    while (at < end && is_digit(*at) && at - start < kLongestLevel) {
      value = static_cast<std::int16_t>(value * 10 + (*at++ - '0'));
    }
    if (at < end && is_digit(*at)) return false;  // a level too long: the line is passed over
    const bool space_after_level = at < end && *at == ' ';
    while (at < end && (*at == ' ' || *at == '\t')) ++at;
    const char* const text = at;
    std::uint64_t seen = 0;  // the line's bytes ORed together, as far as they are looked at
    bool line_ended = false;
    if (at < end && *at == '@') {
      int length = 0;
      for (++at;; ++at) {
        if (at == end) break;
        const auto c = static_cast<unsigned char>(*at);
        if (is_line_end(c)) {
          hold(GED_ERR_XREF_UNCLOSED);
          line_ended = true;
          break;
        }
        if (c == '@') {
          ++at;
          break;
        }
        if (!in_id_range(c)) {
          hold(GED_ERR_XREF_CHARACTER);
          seen |= c;
        }
        if (c == '\0') text_has_nul_ = true;  // the node's text ends there
        if (++length == kLongestId + 1) hold(GED_ERR_XREF_TOO_LONG);
      }
    }
    if (!line_ended) {
      int length = 0;
      for (; at < end && !is_white(static_cast<unsigned char>(*at)); ++at) {
        if (!in_id_range(static_cast<unsigned char>(*at))) {
          hold(GED_ERR_TAG_CHARACTER);
          seen |= static_cast<unsigned char>(*at);
        }
        if (*at == '\0') text_has_nul_ = true;
        if (++length == kLongestTag + 1) hold(GED_ERR_TAG_TOO_LONG);
      }
      // The value: up to the first CR or LF; a NUL on the way is noted.
      for (;;) {
        at = find_stop(at, end, &seen);
        if (at == end || *at != '\0') break;
        text_has_nul_ = true;
        ++at;
      }
    }
    if (at == end) {
      held_count_ = held_before;  // read again, byte by byte
      return false;
    }
    note_bytes(start, at, seen);
    ++at;  // the line end: the text's end when parsing
    line_start_ = buffer_.size();
    text_start_ = line_start_ + static_cast<std::uint32_t>(text - start);
    word_after_space_ = space_after_level ? text_start_ : kUnknown;
    if (!buffer_.append(start, static_cast<std::uint32_t>(at - start))) {
      status_ = kReadTooLarge;
      held_count_ = 0;
    }
    line_end_ = buffer_.size();
    file_->_IO_read_ptr = const_cast<char*>(at);
    line_in_stream_buffer_ = start;
    *level = {true, value};
    return true;
  }

  // Keeps, straight from the stream's buffer, the run of lines that need nothing but keeping:
  // whole in the buffer, free of errors, deeper than the record's first line, at most one level
  // deeper than the last kept line, no NOTE line and no CONT line of a left-out note, each
  // followed by the next level in the buffer. Stops before the first line that needs more, which
  // the caller reads the usual way; returns how many lines it kept.
  int keep_plain_lines(std::vector<KeptLine>& kept, int first_level, int* last_kept, bool* leaving_out_notes,
                       bool check_notes);

  // The line just read, from its level on (nothing when the record ran out of room).
  const char* line() const { return buffer_.text() + line_start_; }
  std::uint32_t line_start() const { return line_start_; }
  std::uint32_t line_end() const { return line_end_; }
  std::uint32_t text_start() const { return text_start_; }
  std::uint32_t word_after_space() const { return word_after_space_; }
  bool text_has_nul() const { return text_has_nul_; }
  static bool known(std::uint32_t offset) { return offset != kUnknown; }

  // Reports the errors held for the line just read, with its text.
  void report_held() {
    if (held_count_ == 0) return;
    char shown[kShownLine + 1];
    std::size_t length = std::min<std::size_t>(line_end_ > line_start_ ? line_end_ - line_start_ : 0, kShownLine);
    std::memcpy(shown, buffer_.text() + line_start_, length);
    while (length > 0 && is_line_end(shown[length - 1])) --length;
    shown[length] = '\0';
    GedNode line{shown, nullptr, nullptr, nullptr, static_cast<std::int16_t>(length)};
    const ErrorAt at(held_offset_);
    for (int i = 0; i < held_count_; ++i) ged_error(held_[i], length > 0 ? &line : nullptr);
    held_count_ = 0;
  }

  void drop_held() { held_count_ = 0; }

  // What the lines read so far are known to hold, for decoding the record's text.
  RecordBytes record_bytes() const {
    if (bytes_unchecked_ || not_utf8_) return RecordBytes::unknown;
    return high_bytes_ ? RecordBytes::utf8 : RecordBytes::ascii;
  }

  // Once a record did not fit: the rest of the line the reader stopped in is passed over, so that
  // the next read begins at a line, and a line of many megabytes costs one report (the record's),
  // not one for every stretch of it read as a record of its own.
  void pass_rest_of_line() {
    if (!stopped_inside_line_) return;
    stopped_inside_line_ = false;
    int c = next();
    while (c != EOF && !is_line_end(c)) c = next();
  }

  // The line just read is read again (by the next record), and leaves the buffer.
  void give_back_line() {
    if (line_in_stream_buffer_ != nullptr) {
      // Its bytes still stand in the stream's buffer: the stream simply reads them again.
      file_->_IO_read_ptr = const_cast<char*>(line_in_stream_buffer_);
      buffer_.truncate(line_start_);
      held_count_ = 0;
      return;
    }
    std::string text(buffer_.text() + line_start_, line_end_ - line_start_);
    replay_.erase(0, replay_at_);
    replay_.insert(0, text);
    replay_at_ = 0;
    buffer_.truncate(line_start_);
    held_count_ = 0;
  }

  // Puts what was read but not used back into the stream, last byte first.
  void give_back_to_stream() {
    for (std::size_t i = replay_.size(); i > replay_at_; --i) {
      if (std::ungetc(static_cast<unsigned char>(replay_[i - 1]), file_) == EOF) {
        report_now(GED_ERR_READ_RESTORE);
        break;
      }
    }
    replay_.clear();
    replay_at_ = 0;
  }

 private:
  // The value of the (at most two) digits stored from offset `at` on.
  std::int16_t level_of(std::uint32_t at) const {
    std::int16_t value = 0;
    for (; at < buffer_.size() && is_digit(static_cast<unsigned char>(buffer_.text()[at])); ++at) {
      value = static_cast<std::int16_t>(value * 10 + (buffer_.text()[at] - '0'));
    }
    return value;
  }

  // Reads the rest of a line whose level has too many digits (the digits read so far stored, the
  // next one in c) up to its line end, takes it out of the buffer and reports it with its text.
  // Such a line never comes from bytes given back, which begin with a level of their own.
  void pass_over_long_level_line(int c) {
    const long line_offset = last_from_replay_ ? -1 : std::ftell(file_) - (kLongestLevel + 1);
    std::string shown(buffer_.text() + line_start_, buffer_.size() - line_start_);
    buffer_.truncate(line_start_);
    while (c != EOF && !is_line_end(c)) {
      if (shown.size() < kShownLine) shown += static_cast<char>(c);
      c = next();
    }
    if (c == EOF && std::ferror(file_)) report_now(GED_ERR_READ_LINE);
    shown.resize(strnlen(shown.c_str(), shown.size()));  // a NUL inside ends the text shown
    GedNode line{shown.data(), nullptr, nullptr, nullptr, static_cast<std::int16_t>(shown.size())};
    const ErrorAt at(line_offset);
    ged_error(GED_ERR_LEVEL_EXPECTED, &line);
  }

  // A line read from the stream's buffer, `seen` its bytes ORed together (or more): a line with a
  // byte of 0x80 or above is checked for UTF-8 here, while it is in the cache, so that a record
  // of a UTF-8 file needs no second look.
  void note_bytes(const char* from, const char* to, std::uint64_t seen) {
    if ((seen & kHighs) == 0) return;
    high_bytes_ = true;
    if (!not_utf8_ && !is_valid_utf8(std::string_view(from, static_cast<std::size_t>(to - from)))) not_utf8_ = true;
  }

  int next() {
    line_in_stream_buffer_ = nullptr;  // the stream may move on to new bytes
    last_from_replay_ = replay_at_ < replay_.size();
    if (last_from_replay_) return static_cast<unsigned char>(replay_[replay_at_++]);
    return getc_unlocked(file_);
  }

  // Copies the rest of a line up to its line end, which it reads and returns (EOF at the end of
  // the input). The value is most of a GEDCOM file: it is copied in runs straight from the
  // stream's buffer (glibc keeps the buffer's bounds in the FILE), not a call per byte.
  int copy_to_line_end() {
    for (;;) {
      if (replay_at_ < replay_.size()) {
        const int c = next();
        if (is_line_end(c)) return c;
        if (!put(c)) return EOF;
        continue;
      }
      const char* from = file_->_IO_read_ptr;
      const char* end = file_->_IO_read_end;
      const char* at = from;
      while (at < end && *at != '\r' && *at != '\n') ++at;
      if (at > from && !buffer_.append(from, static_cast<std::uint32_t>(at - from))) {
        status_ = kReadTooLarge;
        held_count_ = 0;
        stopped_inside_line_ = true;
        return EOF;
      }
      file_->_IO_read_ptr = const_cast<char*>(at);
      if (at < end) return next();  // the line end
      const int c = next();         // the buffer is used up: refill it
      if (c == EOF || is_line_end(c)) return c;
      if (!put(c)) return EOF;
    }
  }

  // The character just read is read again next.
  void back(int c) {
    if (last_from_replay_) {
      --replay_at_;
    } else {
      std::ungetc(c, file_);
    }
  }

  // Stores a byte of a line; false when the record no longer fits (the reader then stands inside
  // the line).
  bool put(int c) {
    if (buffer_.put(static_cast<char>(c))) return true;
    status_ = kReadTooLarge;
    held_count_ = 0;
    stopped_inside_line_ = true;
    return false;
  }

  // `read_past` is how many bytes of the next line were read before the error was seen. A line
  // reports each of its faults once, however many of its bytes show it (a tag of a million
  // non-ASCII bytes is one error 203, the stray text between two lines one error 206).
  void hold(std::int16_t number, long read_past = 0) {
    if (std::find(held_, held_ + held_count_, number) != held_ + held_count_) return;
    if (held_count_ == 0) held_offset_ = last_from_replay_ ? -1 : std::ftell(file_) - read_past;
    if (held_count_ < kHeld) {
      held_[held_count_++] = number;
    } else {
      report_now(number);
    }
  }

  void report_now(std::int16_t number) {
    const ErrorAt at(last_from_replay_ ? -1 : std::ftell(file_));
    ged_error(number, nullptr);
  }

  static constexpr int kHeld = 32;
  static constexpr std::uint32_t kUnknown = UINT32_MAX;
  std::FILE* file_;
  RecordBuffer& buffer_;
  std::int16_t status_ = kReadMore;
  std::string replay_;  // bytes given back, read before the stream's
  std::size_t replay_at_ = 0;
  bool last_from_replay_ = false;
  std::int16_t held_[kHeld];
  int held_count_ = 0;
  long held_offset_ = -1;  // where the first held error was seen
  std::uint32_t line_start_ = 0;
  std::uint32_t line_end_ = 0;
  std::uint32_t text_start_ = kUnknown;        // where the line's text begins, when known
  std::uint32_t word_after_space_ = kUnknown;  // where the word after its first space begins
  bool text_has_nul_ = false;                  // a NUL byte stands inside some line's text
  bool stopped_inside_line_ = false;           // the record ran out of room inside a line
  bool continuations_ = false;                 // a line without a level continues the line before
  long continuation_offset_ = -1;              // where the last continuation read begins
  const char* line_in_stream_buffer_ = nullptr;  // the last line's start, while the buffer holds it
  bool high_bytes_ = false;       // a line read holds a byte of 0x80 or above
  bool not_utf8_ = false;         // such a line is not valid UTF-8
  bool bytes_unchecked_ = false;  // a line was read byte by byte, its bytes not looked at
};

// ---------------------------------------------------------------------------------------------
// Making the nodes. Each kept line is noted (its level and where its text lies in the buffer)
// as it is read, so that the text is not scanned a second time.

[[gnu::always_inline]] inline KeptLine note_line(const char* buffer, const LineReader& reader, std::int16_t level) {
  const std::uint32_t line_end = reader.line_end();
  std::uint32_t text = reader.text_start();
  if (!LineReader::known(text)) {
    text = reader.line_start();
    while (text < line_end && is_digit(static_cast<unsigned char>(buffer[text]))) ++text;
    while (text < line_end && (buffer[text] == ' ' || buffer[text] == '\t')) ++text;
  }
  std::uint32_t end = line_end;
  if (end > text && is_line_end(buffer[end - 1])) --end;
  return {level, text, end};
}

// A continuation read as the CONT line it stands for: one level below the line before, or beside
// it where that is itself a CONT or CONC line, as a CONT line of the same text would stand.
KeptLine continuation_of(const char* buffer, const KeptLine& before, const LineReader& reader) {
  const char* tag = buffer + before.text;
  const auto is_tag = [&](const char (&word)[5]) {
    return before.end - before.text >= 4 && std::memcmp(tag, word, 4) == 0 &&
           (before.end - before.text == 4 || is_white(static_cast<unsigned char>(tag[4])));
  };
  const std::int32_t level = is_tag("CONT") || is_tag("CONC") ? before.level : before.level + 1;
  return note_line(buffer, reader, static_cast<std::int16_t>(level));
}

void fill_node(GedNode* node, char* buffer, const KeptLine& line, bool maybe_nul) {
  char* text = buffer + line.text;
  buffer[line.end] = '\0';
  std::size_t length = line.end - line.text;
  if (maybe_nul) length = strnlen(text, length);  // a NUL inside ends the text
  *node = GedNode{text, nullptr, nullptr, nullptr, static_cast<std::int16_t>(std::min<std::size_t>(length, 32767))};
}

// "NOTE" and "CONT" as the four bytes of a tag, read as one number.
constexpr std::uint32_t four_bytes(const char (&word)[5]) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(word[0])) |
         static_cast<std::uint32_t>(static_cast<unsigned char>(word[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(word[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(word[3])) << 24;
}
constexpr std::uint32_t kNote = four_bytes("NOTE");
constexpr std::uint32_t kCont = four_bytes("CONT");

int LineReader::keep_plain_lines(std::vector<KeptLine>& kept, int first_level, int* last_kept,
                                 bool* leaving_out_notes, bool check_notes) {
  if (replay_at_ < replay_.size() || status_ != kReadMore) return 0;
  int count = 0;
  const char* at = file_->_IO_read_ptr;
  const char* const end = file_->_IO_read_end;
  // The lines kept here stand one behind the other in the stream's buffer: they are copied into
  // the record's buffer as one run at the end (the line ends and blanks between them with them).
  const char* const run = at;
  const char* kept_until = at;  // behind the last line kept, where the next one begins
  const std::uint32_t base = buffer_.size();
  for (;; at = kept_until) {
    // The level, then a blank, then the tag: anything else goes the usual way.
    const char* const start = at;
    int value = 0;
    while (at < end && is_digit(*at) && at - start < kLongestLevel) value = value * 10 + (*at++ - '0');
    if (at == start || at == end || *at != ' ' || value <= first_level || value > *last_kept + 1) break;
    const char* const text = ++at;
    if (at == end || *at == '@' || is_white(static_cast<unsigned char>(*at))) break;
    const char* tag_end = at;
    while (tag_end < end && kTagBytes.kind[static_cast<unsigned char>(*tag_end)] == TagBytes::kTag) ++tag_end;
    // A tag ends at white space; any other byte is one the usual way reports.
    if (tag_end == end || kTagBytes.kind[static_cast<unsigned char>(*tag_end)] != TagBytes::kWhite ||
        tag_end - text > kLongestTag) {
      break;
    }
    if (check_notes) {
      std::uint32_t word = 0;
      if (tag_end - text == 4) std::memcpy(&word, text, 4);
      const bool cont = word == kCont;
      if (word == kNote || (cont && *leaving_out_notes)) break;
      if (!cont) *leaving_out_notes = false;
    }
    std::uint64_t seen = 0;
    const char* line_end = find_stop(tag_end, end, &seen);
    if (line_end == end || *line_end == '\0') break;
    const char* next = line_end + 1;
    while (next < end && (*next == '\r' || *next == '\n' || *next == ' ' || *next == '\t')) ++next;
    if (next == end || !is_digit(*next)) break;
    note_bytes(text, line_end, seen);

    kept.push_back({value, base + static_cast<std::uint32_t>(text - run), base + static_cast<std::uint32_t>(line_end - run)});
    *last_kept = value;
    ++count;
    kept_until = next;
    check_notes = true;  // every line after the record's second is looked at for notes
  }
  if (count == 0) return 0;
  if (!buffer_.append(run, static_cast<std::uint32_t>(kept_until - run))) status_ = kReadTooLarge;
  file_->_IO_read_ptr = const_cast<char*>(kept_until);
  line_in_stream_buffer_ = nullptr;  // what the reader gives back now comes from elsewhere
  return count;
}

GedNode* make_tree(char* buffer, const std::vector<KeptLine>& lines, bool maybe_nul) {
  // The record's nodes, taken from the pool in one piece: their number is known.
  auto* nodes = static_cast<GedNode*>(pool_alloc(static_cast<std::uint32_t>(sizeof(GedNode) * lines.size())));
  if (nodes == nullptr) return nullptr;
  GedNode* root = &nodes[0];
  fill_node(root, buffer, lines[0], maybe_nul);
  GedNode* current = root;
  int current_level = lines[0].level;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const KeptLine& line = lines[i];
    GedNode* node = &nodes[i];
    fill_node(node, buffer, line, maybe_nul);
    if (line.level > current_level) {
      if (line.level != current_level + 1) return nullptr;
      current->first_child = node;
      node->parent = current;
    } else {
      for (int up = current_level - line.level; up > 0; --up) current = current->parent;
      current->next_sibling = node;
      node->parent = current->parent;
    }
    current = node;
    current_level = line.level;
  }
  return root;
}

// The word that decides whether a line is left out: the first word after the line's first
// space (white space skipped).
const char* word_after_first_space(const char* line) {
  const char* at = line;
  while (*at != '\0' && *at != ' ' && !is_line_end(*at)) ++at;
  if (*at != ' ') return nullptr;
  while (*at == ' ' || *at == '\t') ++at;
  return at;
}

bool is_word(const char* at, const char (&word)[5]) {
  // Character by character: the comparison stops at the text's end.
  return at != nullptr && at[0] == word[0] && at[1] == word[1] && at[2] == word[2] && at[3] == word[3] &&
         (at[4] == '\0' || is_white(static_cast<unsigned char>(at[4])));
}

// Reports 304 with the record's first line, so that the message names the record.
GedNode* unreadable(const char* first_line) {
  char shown[kShownLine + 1] = {};
  if (first_line != nullptr) {
    std::size_t length = 0;
    while (length < kShownLine && first_line[length] != '\0' && !is_line_end(first_line[length])) ++length;
    std::memcpy(shown, first_line, length);
  }
  GedNode line{shown, nullptr, nullptr, nullptr, static_cast<std::int16_t>(std::strlen(shown))};
  ged_error(GED_ERR_RECORD_UNREADABLE, shown[0] != '\0' ? &line : nullptr);
  return nullptr;
}

// A UTF-8 byte-order mark is allowed at the start of a GEDCOM file; it is no level.
void skip_byte_order_mark(std::FILE* file) {
  // Only a stream whose next byte may begin the mark is asked where it stands.
  if (file->_IO_read_ptr < file->_IO_read_end && static_cast<unsigned char>(*file->_IO_read_ptr) != 0xEF) return;
  if (std::ftell(file) != 0) return;
  unsigned char mark[3];
  const std::size_t got = std::fread(mark, 1, 3, file);
  if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) return;
  std::fseek(file, 0, SEEK_SET);
}

}  // namespace

std::FILE* ged_open_gedcom(const char* path) {
  std::FILE* file = ged_fopen(path, "rb");
  if (file != nullptr) std::setvbuf(file, nullptr, _IOFBF, std::size_t{1} << 16);
  return file;
}

std::FILE* ged_stream_being_read() { return g_stream_being_read; }

long ged_error_offset() { return g_error_offset; }

GedNode* ged_read_record(std::FILE* file, std::int16_t* status, std::uint32_t buffer_size) {
  const ReadingStream reading(file);
  if (pool_current() == nullptr) {
    *status = kReadTooLarge;
    return unreadable(nullptr);
  }
  RecordBuffer buffer(buffer_size);
  if (!buffer.ok()) {
    *status = kReadTooLarge;
    return unreadable(nullptr);
  }
  skip_byte_order_mark(file);
  LineReader reader(file, buffer);

  // The first line: its level bounds the record.
  const Level first = reader.read_line();
  if (!first.found) {
    reader.report_held();
    *status = kReadEndOfFile;
    buffer.truncate(0);
    buffer.terminate();
    return ged_new_node(buffer.text(), nullptr, nullptr);
  }
  reader.report_held();
  // The kept lines of the record (one table for the program's run: records are read one at a time).
  static std::vector<KeptLine> kept;
  kept.clear();
  if (kept.capacity() < 1024) kept.reserve(1024);
  if (reader.status() != kReadTooLarge) {
    kept.push_back(note_line(buffer.text(), reader, first.value));
  }
  int last_kept = first.value;
  bool leaving_out_notes = false;
  bool line_before_kept = reader.status() != kReadTooLarge;
  reader.allow_continuations();

  // Every further line, each read once. A line without a level number continues the line before:
  // kept as a CONT line where that line was kept, and left out with it otherwise. From the third
  // line on, a NOTE line and the CONT lines behind it are left out, also where such a line would
  // begin the next record; then a line of the first line's level or less begins the next record;
  // then a line more than one level deeper than the last kept line is dropped.
  for (int line_number = 2; reader.status() == kReadMore; ++line_number) {
    const int plain = reader.keep_plain_lines(kept, first.value, &last_kept, &leaving_out_notes, line_number >= 3);
    line_number += plain;
    if (plain > 0) line_before_kept = true;
    if (reader.status() != kReadMore) break;
    const Level level = reader.read_line();
    if (!level.found) break;  // the end of the input ends the record
    if (reader.status() == kReadTooLarge) break;

    if (level.continues) {
      if (line_before_kept) {
        kept.push_back(continuation_of(buffer.text(), kept.back(), reader));
        last_kept = kept.back().level;
        reader.warn_continuation();
      } else {
        buffer.truncate(reader.line_start());
      }
      continue;
    }

    if (line_number >= 3) {
      const char* word = LineReader::known(reader.word_after_space()) ? buffer.text() + reader.word_after_space()
                                                                        : word_after_first_space(reader.line());
      if (!is_word(word, "CONT")) leaving_out_notes = is_word(word, "NOTE");
      if (leaving_out_notes) {
        reader.drop_held();
        buffer.truncate(reader.line_start());
        line_before_kept = false;
        if (reader.status() == kReadLastRecord) reader.set_status(kReadMore);  // the next read finds no level
        continue;
      }
    }
    if (level.value <= first.value) {
      reader.give_back_line();  // that line begins the next record
      reader.set_status(kReadMore);
      break;
    }
    reader.report_held();
    line_before_kept = level.value <= last_kept + 1;
    if (!line_before_kept) {
      buffer.truncate(reader.line_start());  // a level jump: the line is dropped
    } else {
      last_kept = level.value;
      kept.push_back(note_line(buffer.text(), reader, level.value));
    }
  }
  if (reader.status() == kReadTooLarge) reader.pass_rest_of_line();
  reader.give_back_to_stream();

  *status = reader.status();
  if (buffer.full()) *status = kReadTooLarge;
  buffer.terminate();
  if (*status == kReadTooLarge || kept.empty()) return unreadable(buffer.text());
  GedNode* root = make_tree(buffer.text(), kept, reader.text_has_nul());
  if (root == nullptr) return unreadable(buffer.text());
  decode_record_text(file, root, std::string_view(buffer.text(), buffer.size()), reader.record_bytes());
  return root;
}
