#include "app/desktop/paged_line_collection.h"

#include <sys/stat.h>

#include <algorithm>
#include <string_view>
#include <utility>

namespace {

// One read: up to a line feed (taken, not kept) or kLineChars characters. False at the end of
// the file with nothing read.
bool read_line(std::FILE* stream, std::string& line) {
  line.clear();
  int c = 0;
  while (line.size() < VPagedLineCollection::kLineChars && (c = std::getc(stream)) != EOF) {
    if (c == '\n') return true;
    line.push_back(static_cast<char>(c));
  }
  return !line.empty();
}

// What a kept line shows: up to its first carriage return, line feed or Ctrl-Z.
void cut_at_line_end(std::string& line) {
  const std::size_t end = line.find_first_of(std::string_view("\r\n\x1A", 3));
  if (end != std::string::npos) line.resize(end);
}

}  // namespace

VPagedLineCollection::VPagedLineCollection(const std::string& file_name, std::uint32_t page_size,
                                           ErrorReporter report_error, std::uint32_t most_lines)
    : file_name_(file_name),
      page_size_(std::max(page_size, kSmallestPage)),
      report_error_(std::move(report_error)) {
  scan(most_lines);
}

VPagedLineCollection::~VPagedLineCollection() {
  if (stream_ != nullptr) std::fclose(stream_);
}

void VPagedLineCollection::scan(std::uint32_t most_lines) {
  stream_ = std::fopen(file_name_.c_str(), "rb");
  // The stream's buffer is the collection's own: when the program ends on a fatal error, the
  // flush of every stream then leaves no buffer behind that nothing owns.
  if (stream_ != nullptr) std::setvbuf(stream_, stream_buffer_.data(), _IOFBF, stream_buffer_.size());
  std::FILE* scan_stream = stream_ != nullptr ? std::fopen(file_name_.c_str(), "rb") : nullptr;
  if (scan_stream == nullptr) {
    if (report_error_) report_error_("Invalid drive or directory");
    return;
  }
  page_starts_.push_back({0, 0});
  std::uint64_t last_page = 0;
  std::string line;
  bool too_many = false;
  while (read_line(scan_stream, line)) {
    if (line_count_ == most_lines) {
      too_many = true;
      break;
    }
    ++line_count_;
    // Pages are counted in the bytes the reads really took, so that an entry's offset is where
    // its first line begins.
    const long at = std::ftell(scan_stream);
    if (at < 0) break;
    const std::uint64_t page = static_cast<std::uint64_t>(at) / page_size_;
    if (page != last_page) {
      page_starts_.push_back({line_count_, static_cast<std::uint64_t>(at)});
      last_page = page;
    }
  }
  std::fclose(scan_stream);
  if (too_many) {
    if (report_error_) report_error_("Too many lines in file ");
    return;
  }
  // An entry behind the last line starts no page.
  while (page_starts_.size() > 1 && page_starts_.back().first_line >= line_count_) page_starts_.pop_back();
  valid_ = true;
  load_page(0);
  max_width_ = kMaxWidth;
}

void VPagedLineCollection::load_page(std::size_t page) {
  cur_page_ = page;
  cur_page_first_ = page_starts_[page].first_line;
  next_page_first_ = page + 1 < page_starts_.size() ? page_starts_[page + 1].first_line : 0;
  lines_.clear();
  ++page_loads_;
  if (std::fseek(stream_, static_cast<long>(page_starts_[page].offset), SEEK_SET) != 0) return;
  const std::uint32_t end = next_page_first_ != 0 ? next_page_first_ : line_count_;
  std::string line;
  for (std::uint32_t number = cur_page_first_; number < end && read_line(stream_, line); ++number) {
    cut_at_line_end(line);
    lines_.push_back(line);
  }
}

std::size_t VPagedLineCollection::page_of(std::uint32_t line_no) const {
  // The last page whose first line is at or before the line.
  const auto after = std::upper_bound(page_starts_.begin(), page_starts_.end(), line_no,
                                      [](std::uint32_t line, const PageStart& start) { return line < start.first_line; });
  return static_cast<std::size_t>(after - page_starts_.begin()) - 1;
}

const char* VPagedLineCollection::at(std::int32_t line_no) {
  if (!valid_ || line_count_ == 0) return nullptr;
  const std::uint32_t line = std::min(static_cast<std::uint32_t>(std::max(line_no, 0)), line_count_ - 1);
  if (line < cur_page_first_ || (next_page_first_ != 0 && line >= next_page_first_)) load_page(page_of(line));
  const std::uint32_t index = line - cur_page_first_;
  if (index >= lines_.size()) return nullptr;  // the file has changed since the scan
  return lines_[index].c_str();
}

bool VPagedLineCollection::isFile(const std::string& path) const {
  struct stat named{};
  struct stat open{};
  if (stream_ == nullptr || ::stat(path.c_str(), &named) != 0 || ::fstat(fileno(stream_), &open) != 0) return false;
  return named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}
