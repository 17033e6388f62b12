// The lines of a text file for the result viewer, without holding the file: one scan numbers the
// lines and notes where each page of about pageSize bytes begins; afterwards only the lines of one
// page are in memory, and another page is loaded from the file when a line outside it is asked
// for.
//
// A line is what one read takes: characters up to a line feed (dropped) or 200 characters,
// whichever comes first, so a longer line is read as several and a line of exactly 200 characters
// is followed by an empty one. The file is read as bytes: a carriage return before the line feed
// belongs to the line as read. A line kept in memory is cut at its first carriage return, line
// feed or Ctrl-Z.
//
// Each page entry holds the number of the page's first line and the byte offset where that line
// begins, so a page load starts exactly where the scan saw the page begin, whatever the lengths
// of the lines. Line numbers are 32-bit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

class VPagedLineCollection {
 public:
  static constexpr std::size_t kLineChars = 200;      // the most one read takes
  static constexpr std::int32_t kMaxWidth = 201;      // columns the viewer scrolls through
  static constexpr std::uint32_t kSmallestPage = 402;
  static constexpr std::uint32_t kMostLines = 2147483645;  // line numbers stay ints

  // Shows an error text to the user (the desktop gives a message box); may be empty.
  using ErrorReporter = std::function<void(const char* text)>;

  // Scans the file. An unreadable file reports "Invalid drive or directory", one of more than
  // most_lines lines "Too many lines in file "; valid() is then false.
  VPagedLineCollection(const std::string& file_name, std::uint32_t page_size, ErrorReporter report_error = {},
                       std::uint32_t most_lines = kMostLines);
  ~VPagedLineCollection();
  VPagedLineCollection(const VPagedLineCollection&) = delete;
  VPagedLineCollection& operator=(const VPagedLineCollection&) = delete;

  bool valid() const { return valid_; }
  // True when path names the very file the collection reads (the same file under another name
  // too), so that a caller about to rewrite that file knows the collection's lines go stale.
  bool isFile(const std::string& path) const;
  std::int32_t lineCount() const { return static_cast<std::int32_t>(line_count_); }
  std::int32_t maxWidth() const { return max_width_; }

  // The text of line line_no (a number at or past the end means the last line), loading its page
  // first when needed; null when there are no lines, or when the file has lost the line since the
  // scan (the viewer shows an empty row).
  const char* at(std::int32_t line_no);

  // Pages read from the file since the scan (the scan's own first page included).
  std::uint64_t pageLoads() const { return page_loads_; }
  std::size_t pageCount() const { return page_starts_.size(); }

 private:
  struct PageStart {
    std::uint32_t first_line;
    std::uint64_t offset;
  };

  void scan(std::uint32_t most_lines);
  void load_page(std::size_t page);
  std::size_t page_of(std::uint32_t line_no) const;

  std::string file_name_;
  std::uint32_t page_size_;
  ErrorReporter report_error_;
  std::vector<char> stream_buffer_ = std::vector<char>(BUFSIZ);
  std::FILE* stream_ = nullptr;  // stays open for page loads
  std::vector<PageStart> page_starts_;
  std::vector<std::string> lines_;  // the lines of the page now loaded
  std::size_t cur_page_ = 0;
  std::uint32_t cur_page_first_ = 0;
  std::uint32_t next_page_first_ = 0;  // 0: no next page
  std::uint32_t line_count_ = 0;
  std::int32_t max_width_ = 0;
  bool valid_ = false;
  std::uint64_t page_loads_ = 0;
};
