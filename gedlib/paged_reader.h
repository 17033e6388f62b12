// Reads a file through a bounded cache of its pages.
//
// The compare reads their database line by line from wherever the surname index points, and the
// same lines again for every one of your persons with that surname code. Through this cache each
// page of the file is read from the system once while it stays cached, instead of once per line;
// the cache never holds more than its page budget, however large the file.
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

  // Reads the file behind handle (which stays the caller's) with at most max_pages cached pages.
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
// the stream cannot be made.
std::FILE* open_paged_stream(PagedReader* reader);
