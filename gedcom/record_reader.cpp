#include "gedcom/record_reader.h"

#include <algorithm>
#include <cstring>

#include "gedcom/node_tree.h"
#include "gedlib/ged_error.h"
#include "gedlib/memory_pool.h"

namespace {

constexpr int kCtrlZ = 26;
constexpr std::size_t kLookAheadLine = 500;
constexpr int kLongestId = 20;
constexpr int kLongestTag = 31;
constexpr std::size_t kShownLine = 200;  // how much of a line an error report shows

bool is_digit(int c) { return c >= '0' && c <= '9'; }
bool is_white(int c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_line_end(int c) { return c == '\r' || c == '\n'; }
bool in_id_range(int c) { return c >= 0x20 && c <= 0x7F; }

// Where the characters of a line go: the record's buffer, which grows from the caller's size up
// to kMaxRecordText, or the look-ahead's scratch line, which keeps its first 499 characters.
class TextSink {
 public:
  virtual ~TextSink() = default;
  virtual bool put(char c) = 0;  // false when the record no longer fits
  virtual std::size_t size() const = 0;
  virtual const char* data() const = 0;
  virtual void truncate(std::size_t size) = 0;
};

class RecordBuffer : public TextSink {
 public:
  explicit RecordBuffer(std::uint32_t capacity)
      : capacity_(std::clamp<std::uint32_t>(capacity, 16, kMaxRecordText)),
        text_(static_cast<char*>(pool_alloc(capacity_ + 1))) {}

  bool ok() const { return text_ != nullptr; }
  bool full() const { return full_; }
  char* text() { return text_; }

  bool put(char c) override {
    if (used_ == capacity_ && !grow()) return false;
    text_[used_++] = c;
    return true;
  }
  std::size_t size() const override { return used_; }
  const char* data() const override { return text_; }
  void truncate(std::size_t size) override { used_ = static_cast<std::uint32_t>(size); }
  void terminate() { text_[used_] = '\0'; }

 private:
  // A record larger than its first buffer moves into one twice the size, until the limit.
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

class ScratchLine : public TextSink {
 public:
  bool put(char c) override {
    if (used_ + 1 < kLookAheadLine) text_[used_++] = c;
    return true;
  }
  std::size_t size() const override { return used_; }
  const char* data() const override { return text_; }
  void truncate(std::size_t size) override { used_ = size; }
  const char* text() {
    text_[used_] = '\0';
    return text_;
  }

 private:
  char text_[kLookAheadLine];
  std::size_t used_ = 0;
};

struct Level {
  bool found;  // false: no digits before the end of the input
  int value;
};

// Reads lines from the stream into a sink, keeping count of its position in the file so that it
// can set the stream back to the start of a line. Errors found while a line is read are held
// and reported with that line once it is complete.
class LineReader {
 public:
  LineReader(std::FILE* file, long position) : file_(file), position_(position) {}

  long position() const { return position_; }
  std::int16_t status() const { return status_; }
  void set_status(std::int16_t status) { status_ = status; }
  void set_reporting(bool reporting) { reporting_ = reporting; }

  bool set_back(long position) {
    position_ = position;
    if (std::fseek(file_, position, SEEK_SET) != 0 || std::ferror(file_)) {
      report_now(GED_ERR_READ_RESTORE);
      return false;
    }
    return true;
  }

  // A level number; bounded by nothing, it only says where the line's digits are.
  Level read_level(TextSink& sink) {
    if (std::ferror(file_)) report_now(GED_ERR_READ_LEVEL);
    int c = next();
    while (c != EOF && !is_digit(c)) {
      if (!is_white(c) && c != kCtrlZ) hold(GED_ERR_LEVEL_EXPECTED);
      c = next();
    }
    if (std::ferror(file_)) report_now(GED_ERR_READ_SKIP);
    if (c == EOF) {
      status_ = kReadEndOfFile;
      return {false, 0};
    }
    level_start_ = sink.size();
    std::int16_t value = 0;
    while (is_digit(c)) {
      if (!sink.put(static_cast<char>(c))) {
        status_ = kReadTooLarge;
        return {true, value};
      }
      value = static_cast<std::int16_t>(value * 10 + (c - '0'));
      c = next();
    }
    if (std::ferror(file_)) report_now(GED_ERR_READ_LEVEL_DIGITS);
    if (c == EOF) {
      sink.put('\0');
      status_ = kReadLastRecord;
    } else {
      back(c);
      status_ = kReadMore;
    }
    return {true, value};
  }

  // The rest of a line behind its level, its line end, and what stands before the next level.
  void read_rest(TextSink& sink) {
    int c = next();
    if (std::ferror(file_)) report_now(GED_ERR_READ_AFTER_LEVEL);
    while (c == ' ' || c == '\t') {
      if (!put(sink, c)) return;
      c = next();
    }
    if (std::ferror(file_)) report_now(GED_ERR_READ_BLANKS);
    bool line_ended = false;
    if (c == '@') {
      if (!put(sink, c)) return;
      if (std::ferror(file_)) report_now(GED_ERR_READ_XREF);
      int length = 0;
      for (;;) {
        c = next();
        if (c == EOF || is_line_end(c)) {
          hold(GED_ERR_XREF_UNCLOSED);
          line_ended = true;
          break;
        }
        if (!put(sink, c)) return;
        if (c == '@') break;
        if (!in_id_range(c)) hold(GED_ERR_XREF_CHARACTER);
        if (++length == kLongestId + 1) hold(GED_ERR_XREF_TOO_LONG);
      }
      if (!line_ended) c = next();
    }
    if (!line_ended) {
      // The tag: checked up to the first white space.
      int length = 0;
      while (c != EOF && !is_white(c)) {
        if (!put(sink, c)) return;
        if (!in_id_range(c)) hold(GED_ERR_TAG_CHARACTER);
        if (++length == kLongestTag + 1) hold(GED_ERR_TAG_TOO_LONG);
        c = next();
      }
      while (c != EOF && !is_line_end(c)) {
        if (!put(sink, c)) return;
        c = next();
      }
      if (std::ferror(file_)) report_now(GED_ERR_READ_LINE);
    }
    if (c != EOF && !put(sink, static_cast<char>(c))) return;  // the line end, the text's end later
    line_end_ = sink.size();

    // Up to the next level number.
    c = c == EOF ? EOF : next();
    while (c != EOF && !is_digit(c)) {
      if (!is_white(c) && c != kCtrlZ && c != '\0') hold(GED_ERR_LEVEL_EXPECTED);
      c = next();
    }
    if (c == EOF) {
      status_ = kReadLastRecord;
    } else {
      back(c);
      status_ = kReadMore;
    }
    report_held_with(sink.data() + level_start_, line_end_ - level_start_);
  }

  // Errors held for a line are reported with its text.
  void report_held_with(const char* text, std::size_t length) {
    if (held_count_ == 0) return;
    char shown[kShownLine + 1];
    length = std::min(length, kShownLine);
    if (text != nullptr) std::memcpy(shown, text, length);
    shown[length] = '\0';
    for (char& c : shown) {
      if (c == '\r' || c == '\n') c = '\0';
    }
    GedNode line{shown, nullptr, nullptr, nullptr, static_cast<std::int16_t>(std::strlen(shown))};
    const int count = held_count_;
    held_count_ = 0;
    if (!reporting_) return;
    for (int i = 0; i < count; ++i) ged_error(held_[i], text != nullptr ? &line : nullptr);
  }


 private:
  int next() {
    const int c = getc_unlocked(file_);
    if (c != EOF) ++position_;
    return c;
  }
  void back(int c) {
    std::ungetc(c, file_);
    --position_;
  }
  bool put(TextSink& sink, int c) {
    if (sink.put(static_cast<char>(c))) return true;
    status_ = kReadTooLarge;
    held_count_ = 0;
    return false;
  }
  void hold(std::int16_t number) {
    if (held_count_ < kHeld) {
      held_[held_count_++] = number;
    } else if (reporting_) {
      ged_error(number, nullptr);
    }
  }
  void report_now(std::int16_t number) {
    if (reporting_) ged_error(number, nullptr);
  }

  static constexpr int kHeld = 32;
  std::FILE* file_;
  long position_;
  std::int16_t status_ = kReadMore;
  bool reporting_ = true;
  std::int16_t held_[kHeld];
  int held_count_ = 0;
  std::size_t level_start_ = 0;
  std::size_t line_end_ = 0;
};

// ---------------------------------------------------------------------------------------------
// Parsing the gathered text into nodes.

struct ParsedLine {
  int level;
  char* text;
};

// The next line of the text at *at: its level (0 when there is none) and its text, ended.
ParsedLine next_line(char*& at) {
  while (*at != '\0' && !is_digit(static_cast<unsigned char>(*at))) ++at;
  std::int16_t level = 0;  // 16 bits, as the reader counted it
  const bool any = is_digit(static_cast<unsigned char>(*at));
  while (is_digit(static_cast<unsigned char>(*at))) level = static_cast<std::int16_t>(level * 10 + (*at++ - '0'));
  while (*at == ' ' || *at == '\t') ++at;
  char* text = at;
  while (*at != '\0' && !is_line_end(*at)) ++at;
  if (*at != '\0') *at++ = '\0';
  return {any ? level : 0, text};
}

GedNode* parse(char* buffer) {
  char* at = buffer;
  const ParsedLine first = next_line(at);
  GedNode* root = ged_new_node(first.text, nullptr, nullptr);
  if (root == nullptr) return nullptr;
  GedNode* current = root;
  int current_level = first.level;
  for (;;) {
    const ParsedLine line = next_line(at);
    if (line.level <= first.level) return root;
    GedNode* node = ged_new_node(line.text, nullptr, nullptr);
    if (node == nullptr) return nullptr;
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
}

// The word that decides the look-ahead: the first word after the line's first space.
bool first_word_after_space_is(const char* line, const char* word) {
  const char* space = std::strchr(line, ' ');
  if (space == nullptr) return word[0] == '\0';
  const char* at = space;
  while (is_white(static_cast<unsigned char>(*at))) ++at;
  return ged_same_word(at, word) == 0 && *at != '\0';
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
void skip_byte_order_mark(std::FILE* file, long* position) {
  if (*position != 0) return;
  unsigned char mark[3];
  const std::size_t got = std::fread(mark, 1, 3, file);
  if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
    *position = 3;
    return;
  }
  std::fseek(file, 0, SEEK_SET);
}

}  // namespace

GedNode* ged_read_record(std::FILE* file, std::int16_t* status, std::uint32_t buffer_size) {
  if (pool_current() == nullptr) {
    *status = kReadTooLarge;
    return unreadable(nullptr);
  }
  RecordBuffer buffer(buffer_size);
  if (!buffer.ok()) {
    *status = kReadTooLarge;
    return unreadable(nullptr);
  }
  long start = std::ftell(file);
  if (start < 0) start = 0;
  skip_byte_order_mark(file, &start);
  LineReader reader(file, start);

  // The first line: its level bounds the record.
  const Level first = reader.read_level(buffer);
  if (!first.found) {
    reader.report_held_with(nullptr, 0);
    *status = kReadEndOfFile;
    buffer.truncate(0);
    buffer.terminate();
    return ged_new_node(buffer.text(), nullptr, nullptr);
  }
  if (reader.status() != kReadTooLarge) reader.read_rest(buffer);
  const int first_level = first.value;
  int last_kept = first_level;
  bool dropping_notes = false;

  while (reader.status() != kReadTooLarge && reader.status() != kReadLastRecord) {
    const long line_start = reader.position();
    const std::size_t mark = buffer.size();
    const Level level = reader.read_level(buffer);
    if (!level.found) break;  // the end of the input ends the record
    if (reader.status() == kReadTooLarge) break;
    if (level.value <= first_level) {
      buffer.truncate(mark);  // that line starts the next record
      reader.set_back(line_start);
      reader.set_status(kReadMore);
      break;
    }
    reader.read_rest(buffer);
    if (reader.status() == kReadTooLarge) break;
    if (level.value > last_kept + 1) {
      buffer.truncate(mark);  // a level jump: the line is dropped
    } else {
      last_kept = level.value;
    }

    // The look-ahead leaves out NOTE lines and the CONT lines behind them. It reads on its own
    // account: the record's status is not its business, and a line it gives back is read
    // (and its errors reported) again.
    while (reader.status() == kReadMore) {
      const long remembered = reader.position();
      ScratchLine scratch;
      reader.set_reporting(false);
      const Level next = reader.read_level(scratch);
      if (next.found) reader.read_rest(scratch);
      reader.set_reporting(true);
      const char* line = scratch.text();
      if (!first_word_after_space_is(line, "CONT")) dropping_notes = first_word_after_space_is(line, "NOTE");
      if (!dropping_notes || !next.found) {
        reader.set_back(remembered);
        reader.set_status(kReadMore);
        break;
      }
      reader.set_status(kReadMore);  // dropped: on to the line behind it
    }
  }
  reader.report_held_with(nullptr, 0);  // what stood behind the last line, if anything

  *status = reader.status();
  if (buffer.full()) *status = kReadTooLarge;
  buffer.terminate();
  if (*status == kReadTooLarge) return unreadable(buffer.text());
  GedNode* root = parse(buffer.text());
  if (root == nullptr) return unreadable(buffer.text());
  return root;
}
