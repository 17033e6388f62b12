/*
 * Gives each fuzz harness a private working directory, a message sink whose program end throws,
 * and a per-input run that releases whatever the input left open. set_up_process must run first,
 * since run_one_input changes into the directory it made and back to the descriptor it saved.
 * While an input runs, g_tracking is on and the __wrap_ functions record each stream and pool
 * opened into g_streams and g_pools. Closing a stream or destroying a pool removes it again.
 * Whatever is still recorded afterwards, plus any descriptor new since the input began, is
 * released, and it counts as a failure when the work finished normally.
 */
#include "tests/fuzz/fuzz_support.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <vector>

#include "app/message_sink.h"
#include "gedlib/ged_error.h"
#include "gedlib/memory_pool.h"

// The harness links with -Wl,--wrap for these, so every call the engine makes reaches the
// __wrap_ functions below, which keep a list of what is open while an input runs.
extern "C" {
// With --wrap, each __real_ name reaches the unwrapped original, so calls through it are never
// recorded.
std::FILE* __real_fopen(const char* path, const char* mode);
int __real_fclose(std::FILE* stream);
std::FILE* __real_fopencookie(void* cookie, const char* mode, cookie_io_functions_t functions);
// The pool functions are C++ functions: their wrappers go by the mangled names.
MemoryPool* __real__Z11pool_creatett(std::uint16_t block_size, std::uint16_t item_size);
void __real__Z12pool_destroyv();
}

namespace fuzz {
namespace {

// Set only around the work itself, so that the harness's own files and its clean-up stay out of
// the sets.
bool g_tracking = false;
std::set<std::FILE*> g_streams;
std::set<MemoryPool*> g_pools;
int g_errors = 0;

class ThrowingUi : public MessageUi {
 public:
  void show_fatal(const char* /*text*/) override {}
  // Throwing instead of returning unwinds the engine's stack up to the catch in run_one_input.
  void end_process(int status) override { throw ProgramEnded{status}; }
};
ThrowingUi g_ui;

std::int16_t quiet_error_handler(std::int16_t /*number*/, GedNode* /*node*/) {
  ++g_errors;
  return 1;
}

// The directory stream opened here holds its own descriptor, which is left out. Otherwise it would
// look like a descriptor the input opened. Without /proc the set is empty, and no descriptor is
// ever reported.
std::set<int> open_descriptors() {
  std::set<int> result;
  DIR* dir = opendir("/proc/self/fd");
  if (dir == nullptr) return result;
  const int own = dirfd(dir);
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] == '.') continue;
    const int fd = std::atoi(entry->d_name);
    if (fd != own) result.insert(fd);
  }
  closedir(dir);
  return result;
}

void remove_tree(const std::string& path) {
  // Only the flat working directory is ever made: no recursion needed.
  if (DIR* dir = opendir(path.c_str())) {
    while (const dirent* entry = readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") unlink((path + "/" + name).c_str());
    }
    closedir(dir);
  }
  rmdir(path.c_str());
}

std::string g_directory;
// The fuzzer's own paths (corpus, artifacts) are relative to the directory it started in, so
// only the inputs run in the working directory.
int g_start_directory = -1;

// Registered with atexit, and g_directory stays empty if set_up_process fails before naming it.
void remove_directory() {
  if (!g_directory.empty()) remove_tree(g_directory);
}

}  // namespace

void check(bool holds, const char* what, const char* file, int line) {
  if (holds) return;
  std::fprintf(stderr, "%s:%d: harness check failed: %s\n", file, line, what);
  std::abort();
}

void set_up_process() {
  const char* tmp = std::getenv("TMPDIR");
  // With TMPDIR unset or empty, the pattern is "/tmp/kinfold-fuzz-XXXXXX". mkdtemp rewrites the
  // X's in place, which is why a writable NUL-terminated copy is made below.
  std::string pattern = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/kinfold-fuzz-XXXXXX";
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  g_start_directory = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (mkdtemp(name.data()) == nullptr || g_start_directory < 0) {
    std::perror("kinfold fuzz: working directory");
    std::abort();
  }
  g_directory = name.data();
  std::atexit(remove_directory);

  install_message_ui(&g_ui);
  ged_set_error_handler(quiet_error_handler);
  const int null_fd = open("/dev/null", O_WRONLY);
  if (null_fd >= 0) {
    // Flushing first sends text already buffered to the old standard output before it is replaced.
    std::fflush(stdout);
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
}

bool run_one_input(const std::function<void()>& work) {
  // Taken before the work runs, so only descriptors opened since then count as left behind.
  const std::set<int> descriptors_before = open_descriptors();
  g_errors = 0;
  FUZZ_CHECK(chdir(g_directory.c_str()) == 0);
  g_tracking = true;
  bool completed = true;
  try {
    work();
  } catch (const ProgramEnded&) {
    completed = false;
  }
  g_tracking = false;
  // Reached after a ProgramEnded too, so the next input starts in the start directory.
  FUZZ_CHECK(fchdir(g_start_directory) == 0);

  // Computed before the loops below empty the sets.
  const bool left_open = !g_streams.empty() || !g_pools.empty();
  for (std::FILE* stream : g_streams) __real_fclose(stream);
  g_streams.clear();
  for (MemoryPool* pool : g_pools) {
    // pool_destroy acts on the current pool, so each pool is selected first. The __real_ call
    // avoids the wrapper's erase, which would break this loop's iteration.
    pool_select(pool);
    __real__Z12pool_destroyv();
  }
  g_pools.clear();
  pool_select(nullptr);
  set_report_file(nullptr);
  ged_set_error_place(nullptr);
  bool descriptors_left = false;
  for (int fd : open_descriptors()) {
    if (descriptors_before.count(fd) == 0) {
      descriptors_left = true;
      close(fd);
    }
  }
  // Unwinding from a fatal end may leave anything behind; a run that finished must not.
  if (completed) {
    FUZZ_CHECK(!left_open && "a stream or pool opened during the input is still open");
    FUZZ_CHECK(!descriptors_left && "a file descriptor opened during the input is still open");
  }
  return completed;
}

void write_file(const char* name, const std::uint8_t* data, std::size_t size) {
  // The unwrapped fopen and fclose keep this file out of g_streams, even during tracked work.
  std::FILE* file = __real_fopen(name, "wb");
  FUZZ_CHECK(file != nullptr);
  if (size > 0) FUZZ_CHECK(std::fwrite(data, 1, size, file) == size);
  FUZZ_CHECK(__real_fclose(file) == 0);
}

void write_file(const char* name, const std::string& text) {
  write_file(name, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

int errors_reported() { return g_errors; }

}  // namespace fuzz

extern "C" {

std::FILE* __wrap_fopen(const char* path, const char* mode) {
  std::FILE* stream = __real_fopen(path, mode);
  if (stream != nullptr && fuzz::g_tracking) fuzz::g_streams.insert(stream);
  return stream;
}

std::FILE* __wrap_fopencookie(void* cookie, const char* mode, cookie_io_functions_t functions) {
  std::FILE* stream = __real_fopencookie(cookie, mode, functions);
  if (stream != nullptr && fuzz::g_tracking) fuzz::g_streams.insert(stream);
  return stream;
}

int __wrap_fclose(std::FILE* stream) {
  // Erasing a stream that was never recorded does nothing.
  fuzz::g_streams.erase(stream);
  return __real_fclose(stream);
}

MemoryPool* __wrap__Z11pool_creatett(std::uint16_t block_size, std::uint16_t item_size) {
  MemoryPool* pool = __real__Z11pool_creatett(block_size, item_size);
  if (pool != nullptr && fuzz::g_tracking) fuzz::g_pools.insert(pool);
  return pool;
}

void __wrap__Z12pool_destroyv() {
  // Must run before the real destroy, while the pool is still current.
  fuzz::g_pools.erase(pool_current());
  __real__Z12pool_destroyv();
}

}  // extern "C"
