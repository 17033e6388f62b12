#include "gedlib/ged_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "gedlib/ged_error.h"

namespace {

GedIoCounters g_counters{};

// A table record takes handle 0 for "no file". Where standard input is closed, the system may
// hand out 0 for a new file: move such a handle to another number.
int never_zero(int handle) {
  if (handle != 0) return handle;
  const int moved = fcntl(handle, F_DUPFD, 1);
  ::close(handle);
  return moved;
}

}  // namespace

int ged_seek(int handle, std::int32_t offset, int origin) {
  if (::lseek(handle, offset, origin) == static_cast<off_t>(-1)) {
    ged_error(GED_ERR_SEEK, nullptr);
    return -1;
  }
  return 1;
}

ssize_t ged_read(int handle, void* buffer, std::size_t count) {
  ++g_counters.reads;
  const ssize_t result = ::read(handle, buffer, count);
  if (result < 0) ged_error(GED_ERR_READ, nullptr);
  return result;
}

ssize_t ged_write(int handle, const void* buffer, std::size_t count) {
  ++g_counters.writes;
  const ssize_t result = ::write(handle, buffer, count);
  if (result < 0) ged_error(GED_ERR_WRITE, nullptr);
  return result;
}

ssize_t ged_read_at(int handle, void* buffer, std::size_t count, std::uint32_t offset) {
  ++g_counters.reads;
  const ssize_t result = ::pread(handle, buffer, count, static_cast<off_t>(offset));
  if (result < 0) ged_error(GED_ERR_READ, nullptr);
  return result;
}

ssize_t ged_write_at(int handle, const void* buffer, std::size_t count, std::uint32_t offset) {
  ++g_counters.writes;
  const ssize_t result = ::pwrite(handle, buffer, count, static_cast<off_t>(offset));
  if (result < 0) ged_error(GED_ERR_WRITE, nullptr);
  return result;
}

std::int64_t ged_file_length(int handle) {
  const off_t length = ::lseek(handle, 0, SEEK_END);
  if (length == static_cast<off_t>(-1)) {
    ged_error(GED_ERR_SEEK, nullptr);
    return -1;
  }
  return length;
}

int ged_set_length(int handle, std::uint32_t length) {
  if (::ftruncate(handle, static_cast<off_t>(length)) != 0) {
    ged_error(GED_ERR_WRITE, nullptr);
    return -1;
  }
  return 1;
}

int ged_open(const char* path, int flags, int permissions) {
  const int handle = ::open(path, flags, permissions);
  if (handle < 0) {
    ged_error(GED_ERR_OPEN, nullptr);
    return -1;
  }
  return never_zero(handle);
}

int ged_open_unique(char* name_template) {
  const int handle = ::mkstemp(name_template);
  if (handle < 0) {
    ged_error(GED_ERR_OPEN, nullptr);
    return -1;
  }
  return never_zero(handle);
}

std::FILE* ged_fopen(const char* path, const char* mode) {
  std::FILE* stream = std::fopen(path, mode);
  if (stream == nullptr) ged_error(GED_ERR_FOPEN, nullptr);
  return stream;
}

int ged_close(int handle) {
  if (::close(handle) != 0) {
    ged_error(GED_ERR_CLOSE, nullptr);
    return -1;
  }
  return 0;
}

GedIoCounters ged_io_counters() { return g_counters; }
