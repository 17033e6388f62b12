/*
 * Names a database's files, takes its lock and finishes or undoes a stopped change, checks the
 * surname index against the chain and summary files, and rebuilds that index. The checks run in
 * order: both index files exist and the chain holds whole records, the table walks cleanly into an
 * IndexCheck, then check_database follows every chain and matches each link to exactly one .STD
 * line. check_database and reindex_database take the lock themselves. reindex_database writes new
 * .hsh and .SRT files beside the old ones under a FileTransaction journal and commits only after
 * both are written.
 */
#include "match/person_database.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <utility>
#include <vector>

#include "app/message_sink.h"
#include "gedlib/file_transaction.h"
#include "gedlib/hash_file_walk.h"
#include "match/name_code.h"
#include "match/person_index.h"
#include "match/person_summary.h"

namespace {

// Only a regular file counts, so a folder with that name is taken as missing; length gets its size
// in bytes when asked for.
bool file_exists(const std::string& path, long long* length = nullptr) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (length != nullptr) *length = static_cast<long long>(status.st_size);
  return true;
}

// Collects what the check needs of a person index: every entry must be a 4-byte code with a
// 4-byte chain offset, and every offset a link record of the chain file.
class IndexCheck final : public TableVisitor {
 public:
  explicit IndexCheck(long long chain_length) : chain_length_(chain_length) {}

  // Kept whole for problem(), which checks it only after the walk is over.
  void header(const hash_file::Record& record) override { record_ = record; }
  void live(std::uint64_t, const unsigned char* key, std::uint16_t key_length, const unsigned char* data,
            std::uint16_t data_length, std::uint32_t) override {
    // Counted for every live entry, while only the first problem found is kept.
    ++entries_;
    if (!problem_.empty()) return;
    if (key_length != 4 || data_length != 4) {
      problem_ = "an entry is not a surname code with a chain offset";
      return;
    }
    const auto head = static_cast<std::int32_t>(hash_file::get32(data));
    heads_.emplace_back(hash_file::get32(key), head);
    // A head must begin a whole record inside the chain: with a chain three records long, only 0
    // and one or two record sizes pass.
    if (head < 0 || head % static_cast<std::int32_t>(kLinkRecordSize) != 0 || head >= chain_length_) {
      problem_ = "an entry points past the end of the chain file";
    }
  }

  const std::vector<std::pair<std::uint32_t, std::int32_t>>& heads() const { return heads_; }

  // What is wrong with the header or the entries; empty when nothing.
  std::string problem() const {
    // A wrong bucket count or any of these fields set means some other table, whatever its entries
    // hold.
    if (record_.bucket_count != static_cast<std::uint32_t>(kPersonIndexBuckets)) {
      return "its header gives " + std::to_string(record_.bucket_count) + " buckets, not " +
             std::to_string(kPersonIndexBuckets);
    }
    if (record_.temporary != 0 || record_.spread != 0 || record_.pool != 0 || record_.buckets != 0 ||
        record_.iteration_entry != 0 || record_.data_file != 0 || record_.data_path[0] != '\0') {
      return "its header is not that of a person index";
    }
    if (!problem_.empty()) return problem_;
    // A header counting 120 codes over buckets holding 119 reports both numbers.
    if (record_.entry_count != entries_) {
      return "its header counts " + std::to_string(record_.entry_count) + " surname codes, its buckets hold " +
             std::to_string(entries_);
    }
    return {};
  }

 private:
  long long chain_length_;
  hash_file::Record record_{};
  std::uint32_t entries_ = 0;
  std::string problem_;
  std::vector<std::pair<std::uint32_t, std::int32_t>> heads_;  // code, newest link
};

// The whole file is read into memory at once; a file that cannot be opened is fatal.
std::vector<unsigned char> read_whole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) database_fatal("cannot read " + path + ": " + std::strerror(errno));
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every damage message names the file, then the reindex command for this database.
[[noreturn]] void damaged(const DatabaseFiles& files, const std::string& path, const std::string& why) {
  database_fatal(path + " " + why + ": " + reindex_advice(files.base));
}

}  // namespace

DatabaseFiles::DatabaseFiles(std::string base_path)
    : base(std::move(base_path)),
      summary(base + ".STD"),
      table(base + ".hsh"),
      chain(base + ".SRT"),
      sources(base + ".src"),
      lock(lock_path_for(base)),
      journal(base + ".jnl") {}

// With no slash, rfind gives npos and npos + 1 wraps to 0, so "yourDB" gives itself and
// "data/yourDB" gives "yourDB".
std::string DatabaseFiles::name() const { return base.substr(base.rfind('/') + 1); }

std::string staged_path(const std::string& path) { return path + ".new"; }

void database_fatal(const std::string& text) {
  post_message(text.c_str(), mcFatal);
  std::abort();  // not reached: the fatal channel ends the program
}

void lock_database(FileLock& lock, const DatabaseFiles& files, LockKind kind) {
  // A journal beside the database means a run stopped partway through a change.
  const bool stopped_change = file_exists(files.journal);
  // Finishing or undoing a stopped change writes: it needs the database to itself.
  const LockKind first = stopped_change ? LockKind::exclusive : kind;
  switch (lock.take(files.lock, first)) {
    case LockResult::taken:
      break;
    case LockResult::busy:
      database_fatal(files.name() + " is in use by another Kinfold program: try again when it is done.");
    case LockResult::unavailable:
      // A reader that cannot make a lock file goes on unlocked only when no journal waits; a
      // writer or a recovery is refused.
      if (kind == LockKind::shared && !stopped_change) return;  // a folder it may only read
      database_fatal("cannot lock " + files.lock + ": " + std::strerror(errno) +
                     " (the folder of the database must be writable)");
  }
  if (stopped_change) {
    // errno is kept so that a recovery that fails without setting errno reports EIO, not an
    // earlier error.
    const int before = errno;
    if (recover_file_transaction(files.journal) == RecoveryResult::failed) {
      database_fatal("cannot finish or undo the change left half made in " + files.name() + " (journal " +
                     files.journal + "): " + std::strerror(errno != before ? errno : EIO));
    }
    // After recovering under the exclusive lock, a reader asks again for the shared lock it
    // wanted.
    if (kind == LockKind::shared && lock.take(files.lock, LockKind::shared) != LockResult::taken) {
      database_fatal("cannot lock " + files.lock + ": " + std::strerror(errno));
    }
  }
}

namespace {

// The chain's length must be known and a whole number of records before the walk, since IndexCheck
// bounds every head by it.
IndexCheck checked_index(const DatabaseFiles& files) {
  long long chain_length = 0;
  if (!file_exists(files.table)) damaged(files, files.table, "is missing beside " + files.summary);
  if (!file_exists(files.chain, &chain_length)) damaged(files, files.chain, "is missing beside " + files.summary);
  if (chain_length % static_cast<long long>(kLinkRecordSize) != 0) {
    damaged(files, files.chain, "is damaged (it ends inside a link record)");
  }
  IndexCheck check(chain_length);
  const TableWalk walk = walk_table_file(read_whole(files.table), check);
  if (!walk.damage.empty()) damaged(files, files.table, "is damaged (" + walk.damage + ")");
  const std::string problem = check.problem();
  if (!problem.empty()) damaged(files, files.table, "is damaged (" + problem + ")");
  return check;
}

}  // namespace

// The heads collected are dropped: only the fatal checks matter here.
void check_database_index(const DatabaseFiles& files) { checked_index(files); }

long check_database(const DatabaseFiles& files) {
  FileLock lock;
  lock_database(lock, files, LockKind::shared);
  if (!file_exists(files.summary)) database_fatal(files.summary + " does not exist");
  const IndexCheck index = checked_index(files);

  // Every chain from its head back to its first link: the lines each code reaches.
  const std::vector<unsigned char> chain = read_whole(files.chain);
  std::set<std::pair<std::uint32_t, std::int32_t>> reached;  // code, .STD offset
  std::size_t links = 0;
  for (const auto& [code, head] : index.heads()) {
    // Each chain runs from its head back to -1; links counts every link visited over all chains.
    for (std::int32_t at = head; at != -1; ++links) {
      const auto line = static_cast<std::int32_t>(hash_file::get32(chain.data() + at));
      const auto previous = static_cast<std::int32_t>(hash_file::get32(chain.data() + at + 4));
      // Each previous link must be an earlier whole record, so every walk strictly descends, ends,
      // and reads only inside the chain.
      if (previous != -1 && (previous < 0 || previous >= at || previous % static_cast<std::int32_t>(kLinkRecordSize) != 0)) {
        damaged(files, files.chain, "is damaged (a link points to no earlier link)");
      }
      // A line linked twice under the same code is damage.
      if (!reached.emplace(code, line).second) damaged(files, files.chain, "is damaged (a line is linked twice)");
      at = previous;
    }
  }
  // The links reached must account for the whole file: 10 records reached in a 12-record chain
  // leaves 2 that no code owns.
  if (links * kLinkRecordSize != chain.size()) {
    damaged(files, files.chain, "is damaged (some of its links belong to no surname code)");
  }

  std::FILE* lines = std::fopen(files.summary.c_str(), "rb");
  if (lines == nullptr) database_fatal("cannot open " + files.summary + ": " + std::strerror(errno));
  PersonSummary summary{};
  SummaryCounts counts{};
  SummarySelection selection{};
  long persons = 0;
  while (at_next_summary_line(lines)) {
    // The offset is taken before the read, where the line begins, as the index stores it.
    const long offset = std::ftell(lines);
    // A line that cannot be read ends the scan, as it does in reindex_database.
    if (!read_summary_line(lines, &summary, &counts, SummaryReadMode::Sequential, &selection)) break;
    const std::uint32_t code = surname_code_key(surname_code(summary.surname));
    // Erasing the pair makes each line count once; whatever stays in reached points at no line
    // start.
    if (reached.erase({code, static_cast<std::int32_t>(offset)}) == 0) {
      std::fclose(lines);
      damaged(files, files.table, "does not index the line at offset " + std::to_string(offset) + " of " + files.summary);
    }
    ++persons;
  }
  std::fclose(lines);
  if (!reached.empty()) {
    damaged(files, files.chain, "is damaged (it links " + std::to_string(reached.size()) + " lines that " +
                                    files.summary + " does not begin there)");
  }
  return persons;
}

long reindex_database(const DatabaseFiles& files) {
  FileLock lock;
  // Rebuilding writes both index files, so no reader may hold the database meanwhile.
  lock_database(lock, files, LockKind::exclusive);
  std::FILE* lines = std::fopen(files.summary.c_str(), "rb");
  if (lines == nullptr) database_fatal("cannot open " + files.summary + ": " + std::strerror(errno));

  // Both new files are named in the journal before begin, so a run stopped after this is finished
  // or undone by the next lock_database.
  FileTransaction change(files.journal);
  const std::string table = staged_path(files.table);
  const std::string chain = staged_path(files.chain);
  change.replace(files.table, table);
  change.replace(files.chain, chain);
  if (!change.begin()) {
    database_fatal("cannot write " + change.failed_path() + ": " + std::strerror(errno) +
                   " (the index is rebuilt beside the database: its folder must be writable)");
  }
  long persons = 0;
  {
    // Update access opens the chain for appending and keeps the table's buckets in memory until
    // close.
    SurnameIndex index(table, chain, kPersonIndexBuckets, kPersonIndexMemoryLimit, IndexAccess::update);
    // Each line is indexed at the offset where it begins, under its surname, in file order: as the
    // conversion indexed it when it wrote the line.
    PersonSummary summary{};
    SummaryCounts counts{};
    SummarySelection selection{};
    while (at_next_summary_line(lines)) {
      const long offset = std::ftell(lines);
      if (!read_summary_line(lines, &summary, &counts, SummaryReadMode::Sequential, &selection)) break;
      // The offset is narrowed to 32 bits, the width of a link's line field.
      surname_index_add(&index, static_cast<std::int32_t>(offset), summary.surname);
      ++persons;
    }
    index.table->file_name = files.table;  // the header names the file the table becomes
    // Closing writes the chain and the table; if that fails the program stops before commit.
    if (!index.close()) database_fatal("cannot write " + table + ": " + std::strerror(errno));
  }
  std::fclose(lines);
  // Only after both files are complete are they put in place of the old index.
  if (!change.commit()) {
    database_fatal("cannot complete the new index of " + files.name() + ": writing " + change.failed_path() + ": " +
                   std::strerror(errno));
  }
  return persons;
}
