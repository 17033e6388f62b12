#include "gedlib/ged_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <string>

#include "gedlib/ged_error.h"

namespace {

GedIoCounters g_counters{};

// The path behind each open handle, so that a failed read or write can name its file.
std::map<int, std::string>& handle_paths() {
  static std::map<int, std::string> paths;
  return paths;
}

// A table record takes handle 0 for "no file". Where standard input is closed, the system may
// hand out 0 for a new file: move such a handle to another number.
int never_zero(int handle) {
  if (handle != 0) return handle;
  const int moved = fcntl(handle, F_DUPFD, 1);
  ::close(handle);
  return moved;
}

// An opened handle, made never 0 and remembered with its path; -1 stays -1.
int remember(int handle, const char* path) {
  handle = never_zero(handle);
  if (handle >= 0) handle_paths().insert_or_assign(handle, path);
  return handle;
}

// Each operation below takes errno right after the system call that failed: anything run before
// the report (the path lookup, say) may change it.
void report(std::int16_t number, int handle, int system_error) {
  ged_error_at(number, ged_file_path(handle), system_error);
}

}  // namespace

int ged_seek(int handle, std::int32_t offset, int origin) {
  if (::lseek(handle, offset, origin) == static_cast<off_t>(-1)) {
    report(GED_ERR_SEEK, handle, errno);
    return -1;
  }
  return 1;
}

ssize_t ged_read(int handle, void* buffer, std::size_t count) {
  ++g_counters.reads;
  const ssize_t result = ::read(handle, buffer, count);
  if (result < 0) report(GED_ERR_READ, handle, errno);
  return result;
}

ssize_t ged_write(int handle, const void* buffer, std::size_t count) {
  ++g_counters.writes;
  const ssize_t result = ::write(handle, buffer, count);
  if (result < 0) report(GED_ERR_WRITE, handle, errno);
  return result;
}

ssize_t ged_read_at(int handle, void* buffer, std::size_t count, std::uint32_t offset) {
  ++g_counters.reads;
  const ssize_t result = ::pread(handle, buffer, count, static_cast<off_t>(offset));
  if (result < 0) report(GED_ERR_READ, handle, errno);
  return result;
}

ssize_t ged_write_at(int handle, const void* buffer, std::size_t count, std::uint32_t offset) {
  ++g_counters.writes;
  const ssize_t result = ::pwrite(handle, buffer, count, static_cast<off_t>(offset));
  if (result < 0) report(GED_ERR_WRITE, handle, errno);
  return result;
}

std::int64_t ged_file_length(int handle) {
  const off_t length = ::lseek(handle, 0, SEEK_END);
  if (length == static_cast<off_t>(-1)) {
    report(GED_ERR_SEEK, handle, errno);
    return -1;
  }
  return length;
}

int ged_set_length(int handle, std::uint32_t length) {
  if (::ftruncate(handle, static_cast<off_t>(length)) != 0) {
    report(GED_ERR_WRITE, handle, errno);
    return -1;
  }
  return 1;
}

int ged_open(const char* path, int flags, int permissions) {
  const int handle = ::open(path, flags, permissions);
  if (handle < 0) {
    ged_error_at(GED_ERR_OPEN, path, errno);
    return -1;
  }
  return remember(handle, path);
}

int ged_open_unique(char* name_template) {
  const std::string wanted = name_template;  // what the name was to look like, should it fail
  const int handle = ::mkstemp(name_template);
  if (handle < 0) {
    ged_error_at(GED_ERR_OPEN, wanted.c_str(), errno);
    return -1;
  }
  return remember(handle, name_template);
}

std::FILE* ged_fopen(const char* path, const char* mode) {
  std::FILE* stream = std::fopen(path, mode);
  if (stream == nullptr) ged_error_at(GED_ERR_FOPEN, path, errno);
  return stream;
}

int ged_close(int handle) {
  const int result = ::close(handle);
  const int system_error = errno;
  if (result != 0) report(GED_ERR_CLOSE, handle, system_error);
  handle_paths().erase(handle);  // closed even when close failed: the number may come back
  return result != 0 ? -1 : 0;
}

const char* ged_file_path(int handle) {
  const auto found = handle_paths().find(handle);
  return found == handle_paths().end() ? nullptr : found->second.c_str();
}

GedIoCounters ged_io_counters() { return g_counters; }
