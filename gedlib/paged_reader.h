// Reads a file through a bounded cache of its pages.
//
// A reader that goes back again and again to lines near each other (by an index's offsets, say)
// reads each page of the file from the system once while it stays cached, instead of once per
// line; the cache never holds more than its page budget, however large the file. Through a
// stdio stream over the reader, fseek costs no system call.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

class PagedReader {
 public:
  static constexpr std::size_t kPageSize = 4096;

  // Reads the file behind handle (which stays the caller's) with at most max_pages cached pages;
  // with none, every read goes to the system (reads scattered over a large file gain nothing
  // from pages kept, and each would read a whole page for a few bytes).
  explicit PagedReader(int handle, std::size_t max_pages = 4096);

  // Copies up to count bytes from offset into buffer: the bytes copied (fewer at the end of the
  // file, 0 behind it), or -1 when the system cannot read the file.
  ssize_t read_at(void* buffer, std::size_t count, std::uint64_t offset);

  // Forgets every cached page (after the file was written).
  void clear();

  // Where the stream made by open_paged_stream reads next.
  std::uint64_t stream_position = 0;

 private:
  struct Page {
    std::uint64_t number = UINT64_MAX;  // which page of the file the slot holds
    std::size_t length = 0;             // bytes of the file in it (less than a page at the end)
    std::unique_ptr<unsigned char[]> bytes;
  };

  const Page* page(std::uint64_t number);

  int handle_;
  std::vector<Page> slots_;  // direct-mapped: page n lives in slot n mod the slot count
};

// A read-only stdio stream over a PagedReader: fseek costs no system call and reads are served
// from the cache. The reader must outlive the stream and serves one stream at a time. Null when
// the stream cannot be made. buffer_size: the stream's own buffer, what one read asks for.
std::FILE* open_paged_stream(PagedReader* reader, std::size_t buffer_size = 256);
