// The compare, end to end: two generated databases of 100,000 persons each (a tenth of their
// persons re-entering yours), compared with the default rules into Out.STD, as `kinfold-cli
// compare` does. The databases are made once, in a temporary directory, before the timing.
//
// Counters: persons/s (your persons compared per second), pairs (the pairs scored: their persons
// whose surname codes like your person's, and with a widesearch line those its keys find
// besides), pairs/s, reported (the pairs that reached the threshold), and peak_rss_MB (the process's peak resident set: the compare's, with
// the benchmark library's; the databases are made in a child process).
//
//   bench_compare
//   KINFOLD_BENCH_PERSONS=20000 bench_compare     smaller databases
//   KINFOLD_BENCH_RULES=data/rules bench_compare  another rules file (read before the timing)
//   KINFOLD_THREADS=1 bench_compare               on one core

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/std_generator.h"
#include "gedlib/ged_error.h"
#include "match/compare.h"
#include "match/person_index.h"

namespace {

constexpr std::size_t kDefaultPersons = 100000;

// The rules file KINFOLD_BENCH_RULES names, as an absolute path (the benchmark changes its
// directory); empty for the default rules.
std::string rules_wanted() {
  const char* text = std::getenv("KINFOLD_BENCH_RULES");
  if (text == nullptr || *text == '\0') return "";
  return std::filesystem::absolute(text).string();
}

// The rules file wanted, copied to path, or else the default rules.
bool write_rules(const char* path, const std::string& wanted) {
  if (wanted.empty()) return write_default_rules(path);
  std::error_code error;
  std::filesystem::copy_file(wanted, path, std::filesystem::copy_options::overwrite_existing, error);
  if (error) std::fprintf(stderr, "bench_compare: cannot copy %s: %s\n", wanted.c_str(), error.message().c_str());
  // The given-name variants that g= consults ship beside the rules.
  const auto variants = std::filesystem::path(wanted).parent_path() / "given-names";
  std::error_code ignored;
  if (std::filesystem::exists(variants, ignored)) {
    std::filesystem::copy_file(variants, "given-names", std::filesystem::copy_options::overwrite_existing, ignored);
  }
  return !error;
}

std::size_t persons_wanted() {
  const char* text = std::getenv("KINFOLD_BENCH_PERSONS");
  if (text == nullptr || *text == '\0') return kDefaultPersons;
  char* end = nullptr;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || value == 0) {
    std::fprintf(stderr, "KINFOLD_BENCH_PERSONS must be a positive number, not \"%s\"\n", text);
    std::exit(2);
  }
  return static_cast<std::size_t>(value);
}

// The databases, in a directory of their own that is the current directory while they exist
// (the compare reads "rules" and writes Out.STD there, and a table's temporary files go there too).
class Workspace {
 public:
  Workspace() {
    const std::size_t persons = persons_wanted();
    const std::string rules = rules_wanted();
    char pattern[] = "/tmp/kinfold-compare-XXXXXX";
    if (mkdtemp(pattern) == nullptr || chdir(pattern) != 0) fail("scratch directory");
    path_ = pattern;
    // Made in a child process, so that the generator's memory stays out of this process's
    // peak resident set, which is to tell what the compare needs.
    int channel[2];
    if (pipe(channel) != 0) fail("pipe");
    const pid_t child = fork();
    if (child < 0) fail("fork");
    if (child == 0) {
      close(channel[0]);
      DatabasePairOptions options;
      options.persons = persons;
      const DatabasePairResult made = write_database_pair(".", options);
      const bool ok = made.your_persons == options.persons && made.their_persons == options.persons &&
                      write_rules("rules", rules) &&
                      write(channel[1], &made, sizeof made) == static_cast<ssize_t>(sizeof made);
      _exit(ok ? 0 : 1);
    }
    close(channel[1]);
    DatabasePairResult made;
    const bool received = read(channel[0], &made, sizeof made) == static_cast<ssize_t>(sizeof made);
    close(channel[0]);
    result_ = made;
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0 || !received) {
      std::fprintf(stderr, "bench_compare: the databases could not be written in %s\n", path_.c_str());
      remove_directory();
      std::exit(1);
    }
  }

  ~Workspace() { remove_directory(); }

  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  const DatabasePairResult& result() const { return result_; }

 private:
  void remove_directory() {
    if (chdir("/") != 0) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  [[noreturn]] static void fail(const char* what) {
    std::perror((std::string("bench_compare: ") + what).c_str());
    std::exit(1);
  }

  std::string path_;
  DatabasePairResult result_;
};

std::unique_ptr<Workspace> g_workspace;


// Report banners: one per pair that reached the threshold.
double count_reported_pairs(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return 0;
  double banners = 0;
  char line[512];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    if (std::strstr(line, "(Score: ") != nullptr) ++banners;
  }
  std::fclose(file);
  return banners;
}

double peak_rss_megabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;  // Linux gives kilobytes
}

void BM_CompareDatabases(benchmark::State& state) {
  if (!g_workspace) g_workspace = std::make_unique<Workspace>();
  const DatabasePairResult& databases = g_workspace->result();

  SurnameIndex their_index("theirDB.hsh", 101, 8000);
  set_their_index(&their_index);
  double pairs = 0;
  for (auto _ : state) {
    CompareCounts counts;
    if (compare_databases("Out.STD", "yourDB.STD", "theirDB.STD", 200, "rules", &counts) != 1) {
      state.SkipWithError("the compare could not open its files");
      break;
    }
    pairs += static_cast<double>(counts.pairs_scored);
  }
  set_their_index(nullptr);

  const auto iterations = static_cast<double>(state.iterations());
  state.counters["persons/s"] =
      benchmark::Counter(static_cast<double>(databases.your_persons) * iterations, benchmark::Counter::kIsRate);
  state.counters["pairs/s"] = benchmark::Counter(pairs, benchmark::Counter::kIsRate);
  state.counters["pairs"] = pairs / iterations;
  state.counters["reported"] = count_reported_pairs("Out.STD");
  state.counters["peak_rss_MB"] = peak_rss_megabytes();
}
BENCHMARK(BM_CompareDatabases)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // A database or rules file that cannot be read ends the run with the library's message
  // instead of timing a compare of nothing.
  ged_set_error_handler(gedcom_error_handler);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  g_workspace.reset();
  return 0;
}
