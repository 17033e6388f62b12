/*
 * Finds the files Kinfold ships and, for a file the programs change, puts a copy in the current
 * folder. A lookup tries the current folder first, then installed_data_dir, which tries the
 * environment variable, then a folder found from the running program's own path through
 * /proc/self/exe, then the folder fixed at build time. provide_local_copy uses data_file_path to
 * find the installed copy and copy_without_replacing to stage it and link it in. Nothing is
 * cached, so every call runs stat again.
 */
#include "gedlib/data_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

// stat follows symbolic links, so a link to a folder counts as one; a missing path or a failed
// stat gives false.
bool is_directory(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

bool is_regular_file(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// share/kinfold as seen from the folder the running program lies in (bin/ of an install).
std::string data_dir_beside_program() {
  char buffer[4096];
  // readlink does not end the buffer with a null and cuts a long path short without saying so, so
  // only `length` bytes are used. Without /proc the call fails and the result is empty.
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return {};
  std::string program(buffer, static_cast<std::size_t>(length));
  const std::size_t slash = program.rfind('/');
  if (slash == std::string::npos) return {};
  // Named without the "bin/.." that leads there, as the user would name it.
  char* folder = ::realpath((program.substr(0, slash + 1) + KINFOLD_DATA_FROM_BIN).c_str(), nullptr);
  if (folder == nullptr) return {};
  std::string resolved = folder;
  std::free(folder);
  return resolved;
}

// Writes all of the bytes, however many calls it takes.
bool write_all(int handle, const char* bytes, std::size_t count) {
  while (count > 0) {
    // A write may take fewer bytes than asked. The loop moves on by what was written, and it
    // retries a call that a signal interrupted.
    const ssize_t written = ::write(handle, bytes, count);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies source to a new file beside target, then links it in under target's name: link, unlike
// rename, never replaces a target that another program made meanwhile (that one is kept).
LocalCopy copy_without_replacing(const std::string& source, const std::string& target) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return LocalCopy::failed;
  // The process id in the staged name means two programs copying at once write different files.
  // They both link to the same target, and one of them gets EEXIST.
  const std::string staged = target + "." + std::to_string(::getpid()) + ".copy";
  const int out = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (out < 0) {
    // close may change errno, so the reason open failed is kept for the caller.
    const int reason = errno;
    ::close(in);
    errno = reason;
    return LocalCopy::failed;
  }
  bool written = true;
  char chunk[8192];
  for (;;) {
    const ssize_t got = ::read(in, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got == 0) break;
    if (got < 0 || !write_all(out, chunk, static_cast<std::size_t>(got))) {
      written = false;
      break;
    }
  }
  // Flushing before the link means target's name only ever points at content that is already on
  // disk.
  written = written && ::fsync(out) == 0;
  int reason = errno;
  // A failure of close replaces the reason only when nothing failed before it, so the first error
  // is the one reported.
  if (::close(out) != 0 && written) {
    written = false;
    reason = errno;
  }
  ::close(in);
  LocalCopy result = LocalCopy::failed;
  if (written) {
    if (::link(staged.c_str(), target.c_str()) == 0) {
      result = LocalCopy::copied;
    } else if (errno == EEXIST) {
      result = LocalCopy::present;
    } else {
      reason = errno;
    }
  }
  ::unlink(staged.c_str());
  // errno is set again after unlink so that it holds the failure's reason and not unlink's.
  errno = reason;
  return result;
}

}  // namespace

std::string installed_data_dir() {
  // An empty value counts as unset. A set value is returned without checking that the folder
  // exists.
  if (const char* chosen = std::getenv("KINFOLD_DATA_DIR"); chosen != nullptr && chosen[0] != '\0') return chosen;
  // realpath also succeeds for a plain file, so the result must still be checked to be a folder.
  if (std::string beside = data_dir_beside_program(); !beside.empty() && is_directory(beside)) return beside;
  if (is_directory(KINFOLD_INSTALLED_DATA_DIR)) return KINFOLD_INSTALLED_DATA_DIR;
  return {};
}

std::string data_file_path(const char* name) {
  // A relative name is looked up in the current folder, so the user's own copy is chosen over the
  // installed one.
  if (is_regular_file(name)) return name;
  const std::string folder = installed_data_dir();
  if (!folder.empty()) {
    std::string installed = folder + "/" + name;
    if (is_regular_file(installed)) return installed;
  }
  return name;
}

bool data_file_available(const char* name) { return is_regular_file(data_file_path(name)); }

LocalCopy provide_local_copy(const char* name, std::string* source) {
  if (is_regular_file(name)) return LocalCopy::present;
  const std::string installed = data_file_path(name);
  // data_file_path gives back the bare name only when neither place holds the file, so an equal
  // result means not found.
  if (installed == name) return LocalCopy::unavailable;
  if (source != nullptr) *source = installed;
  return copy_without_replacing(installed, name);
}
