#include "gedlib/paged_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

PagedReader::PagedReader(int handle, std::size_t max_pages) : handle_(handle), slots_(max_pages) {}

void PagedReader::clear() {
  for (Page& slot : slots_) slot.number = UINT64_MAX;
}

const PagedReader::Page* PagedReader::page(std::uint64_t number) {
  Page& slot = slots_[number % slots_.size()];
  if (slot.number == number) return &slot;
  if (!slot.bytes) slot.bytes = std::make_unique<unsigned char[]>(kPageSize);
  const ssize_t got = ::pread(handle_, slot.bytes.get(), kPageSize, static_cast<off_t>(number * kPageSize));
  if (got < 0) {
    slot.number = UINT64_MAX;
    return nullptr;
  }
  slot.number = number;
  slot.length = static_cast<std::size_t>(got);
  return &slot;
}

ssize_t PagedReader::read_at(void* buffer, std::size_t count, std::uint64_t offset) {
  if (slots_.empty()) return ::pread(handle_, buffer, count, static_cast<off_t>(offset));
  auto* out = static_cast<unsigned char*>(buffer);
  std::size_t copied = 0;
  while (copied < count) {
    const std::uint64_t at = offset + copied;
    const Page* current = page(at / kPageSize);
    if (current == nullptr) return -1;
    const std::size_t within = at % kPageSize;
    if (within >= current->length) break;  // the end of the file
    const std::size_t take = std::min(count - copied, current->length - within);
    std::memcpy(out + copied, current->bytes.get() + within, take);
    copied += take;
    if (current->length < kPageSize) break;
  }
  return static_cast<ssize_t>(copied);
}

namespace {

// The stream's state lives in the reader itself: nothing is allocated that a process ending in
// the middle of a compare (a fatal error) would leave behind.
ssize_t stream_read(void* cookie, char* buffer, std::size_t size) {
  auto* reader = static_cast<PagedReader*>(cookie);
  const ssize_t got = reader->read_at(buffer, size, reader->stream_position);
  if (got > 0) reader->stream_position += static_cast<std::uint64_t>(got);
  return got;
}

int stream_seek(void* cookie, off64_t* offset, int whence) {
  auto* reader = static_cast<PagedReader*>(cookie);
  off64_t target = *offset;
  if (whence == SEEK_CUR) target += static_cast<off64_t>(reader->stream_position);
  if (whence == SEEK_END) return -1;  // the compare never asks for it
  if (target < 0) return -1;
  reader->stream_position = static_cast<std::uint64_t>(target);
  *offset = target;
  return 0;
}

}  // namespace

std::FILE* open_paged_stream(PagedReader* reader, std::size_t buffer_size) {
  reader->stream_position = 0;
  cookie_io_functions_t functions{stream_read, nullptr, stream_seek, nullptr};
  std::FILE* stream = fopencookie(reader, "rb", functions);
  if (stream == nullptr) return nullptr;
  // Lines are short and each read starts at a new place: a small stdio buffer copies less.
  std::setvbuf(stream, nullptr, _IOFBF, buffer_size);
  return stream;
}
