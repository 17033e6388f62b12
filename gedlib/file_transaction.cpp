/*
 * Carries out a change to several files that either completes or is undone, kept on disk as a
 * journal. The caller first lists the files to append to and the files to replace. begin notes
 * their lengths and writes a "prepare" journal. commit flushes the files, rewrites the journal as
 * "commit", renames the staged files into place and removes the journal. roll_back, and
 * recover_file_transaction on a later run, build the same Journal struct and share undo and finish
 * with each other. The journal is only ever replaced by a flushed draft renamed over it.
 */
#include "gedlib/file_transaction.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app/message_sink.h"

namespace {

constexpr const char kJournalMagic[] = "KINFOLD JOURNAL 1";

// Examples: "a/b" gives "a", "/x" gives "/", and "x" gives ".".
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// -1 for a path stat cannot read. begin stores that as "absent", and undo then removes the file.
long long length_of(const std::string& path) {
  struct stat status{};
  if (::stat(path.c_str(), &status) != 0) return -1;
  return static_cast<long long>(status.st_size);
}

bool exists(const std::string& path) {
  struct stat status{};
  return ::lstat(path.c_str(), &status) == 0;
}

// Writes the whole text into path and flushes it to disk.
bool write_synced(const std::string& path, const std::string& text) {
  // O_TRUNC lets a draft left by a killed run be overwritten.
  const int handle = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (handle < 0) return false;
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(handle, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      const int reason = errno;
      ::close(handle);
      errno = reason;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  // The content is flushed before the caller renames the draft, so the journal's name never points
  // at unflushed text.
  if (::fsync(handle) != 0) {
    const int reason = errno;
    ::close(handle);
    errno = reason;
    return false;
  }
  return ::close(handle) == 0;
}

// The journal in memory. read_journal fills it from disk; roll_back and commit fill it from their
// own lists.
struct Journal {
  std::string state;
  std::vector<std::pair<std::string, long long>> lengths;  // path, old length (-1: absent)
  std::vector<std::pair<std::string, std::string>> replaced;  // staged, path
};

// Parses a journal; false when it is not one (a journal cut by a full disk cannot happen: it is
// only ever renamed into place whole).
bool read_journal(const std::string& path, Journal& journal) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  if (!in || !std::getline(in, line) || line != kJournalMagic) return false;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string word;
    // A blank line leaves word empty, and the last branch then passes over it.
    words >> word;
    if (word == "state") {
      words >> journal.state;
    } else if (word == "length" || word == "absent") {
      long long length = -1;
      // "absent" has no number, so its length stays -1. For example, "length 81234 yourDB.STD"
      // gives 81234 and the path "yourDB.STD".
      if (word == "length" && !(words >> length)) return false;
      words.get();  // the blank before the path
      std::string rest;
      std::getline(words, rest);
      journal.lengths.emplace_back(rest, length);
    } else if (word == "replace") {
      // A staged name holds no blank: the first word is it, the rest of the line the path it replaces.
      std::string staged;
      words >> staged;
      words.get();
      std::string rest;
      std::getline(words, rest);
      journal.replaced.emplace_back(staged, rest);
    } else if (!word.empty()) {
      return false;
    }
  }
  // A journal with no state line, or with another state, is rejected.
  return journal.state == "prepare" || journal.state == "commit";
}

// Cuts each appended file back to its old length and removes the staged files.
bool undo(const Journal& journal) {
  bool all = true;
  for (const auto& [path, length] : journal.lengths) {
    if (length < 0) {
      // ENOENT counts as done, so undo can run again after a stop part-way through.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) all = false;
    } else if (length_of(path) > length) {
      if (::truncate(path.c_str(), static_cast<off_t>(length)) != 0) all = false;
    }
  }
  // Before commit the real files were never renamed over, so removing the staged copies is enough.
  for (const auto& [staged, path] : journal.replaced) {
    if (::unlink(staged.c_str()) != 0 && errno != ENOENT) all = false;
  }
  return all;
}

// Renames the staged files that are still there into place (a rename already done left none).
bool finish(const Journal& journal) {
  bool all = true;
  for (const auto& [staged, path] : journal.replaced) {
    // A staged file that is gone was already renamed, so running finish again after a stop does no
    // harm.
    if (exists(staged) && ::rename(staged.c_str(), path.c_str()) != 0) all = false;
  }
  return all;
}

}  // namespace

bool copy_file(const std::string& from, const std::string& to) {
  const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (source < 0) return false;
  const int target = ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (target < 0) {
    const int reason = errno;
    ::close(source);
    errno = reason;
    return false;
  }
  char chunk[1 << 16];
  bool copied = true;
  for (;;) {
    const ssize_t got = ::read(source, chunk, sizeof chunk);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      copied = false;
      break;
    }
    ssize_t done = 0;
    // A short write is finished by the loop, and EINTR is retried.
    while (copied && done < got) {
      const ssize_t wrote = ::write(target, chunk + done, static_cast<std::size_t>(got - done));
      if (wrote < 0 && errno != EINTR) copied = false;
      if (wrote > 0) done += wrote;
    }
    if (!copied) break;
  }
  // errno is saved before the close calls can change it.
  int reason = errno;
  ::close(source);
  if (::close(target) != 0 && copied) {
    copied = false;  // a full disk may show only now
    reason = errno;
  }
  if (!copied) {
    ::unlink(to.c_str());
    errno = reason;
  }
  return copied;
}

void kill_point(const char* name) {
  const char* wanted = std::getenv("KINFOLD_KILL_AT");
  // SIGKILL cannot be caught, so no destructor or abandon handler runs, just as with kill -9.
  if (wanted != nullptr && std::strcmp(wanted, name) == 0) ::kill(::getpid(), SIGKILL);
}

bool sync_file(const std::string& path) {
  const int handle = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (handle < 0) return false;
  const bool synced = ::fsync(handle) == 0;
  const int reason = errno;
  ::close(handle);
  errno = reason;
  return synced;
}

bool sync_folder_of(const std::string& path) {
  const int handle = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (handle < 0) return false;
  // Some file systems cannot flush a folder (EINVAL): its entries are then as safe as they get.
  const bool synced = ::fsync(handle) == 0 || errno == EINVAL;
  ::close(handle);
  return synced;
}

FileTransaction::FileTransaction(std::string journal_path) : journal_(std::move(journal_path)) {}

FileTransaction::~FileTransaction() { roll_back(); }

// The length -1 is filled in by begin.
void FileTransaction::append_to(const std::string& path) { appended_.push_back({path, -1}); }

void FileTransaction::replace(const std::string& path, const std::string& staged_path) {
  replaced_.push_back({staged_path, path});
}

// Each call writes the whole journal again from the current lists.
bool FileTransaction::write_journal(const char* state) {
  std::string text = std::string(kJournalMagic) + "\nstate " + state + "\n";
  for (const Appended& file : appended_) {
    text += file.length < 0 ? "absent " + file.path + "\n"
                            : "length " + std::to_string(file.length) + " " + file.path + "\n";
  }
  for (const Replaced& file : replaced_) text += "replace " + file.staged + " " + file.path + "\n";
  const std::string draft = journal_ + ".new";
  if (!write_synced(draft, text)) {
    failed_path_ = draft;
    const int reason = errno;
    ::unlink(draft.c_str());
    errno = reason;
    return false;
  }
  // rename swaps the journal whole; syncing the folder makes the swap survive a crash. A draft
  // left behind is removed by recover_file_transaction.
  if (::rename(draft.c_str(), journal_.c_str()) != 0 || !sync_folder_of(journal_)) {
    failed_path_ = journal_;
    return false;
  }
  return true;
}

bool FileTransaction::begin() {
  for (Appended& file : appended_) file.length = length_of(file.path);
  // This runs before the journal is written, so the caller writes the staged files after begin.
  for (const Replaced& file : replaced_) ::unlink(file.staged.c_str());  // a killed run's leftovers
  // active_ is still false here, so a failed begin leaves nothing for the destructor to undo.
  if (!write_journal("prepare")) return false;
  kill_point("journal-written");
  active_ = true;
  // The handler stays registered only while active_ is true; commit and roll_back pop it.
  push_abandon_handler(&FileTransaction::abandon, this);
  return true;
}

bool FileTransaction::commit() {
  if (!active_) return false;
  // roll_back may change errno, so the lambda keeps the first reason.
  auto fail = [this](const std::string& path) {
    failed_path_ = path;
    const int reason = errno;
    roll_back();
    errno = reason;
    return false;
  };
  for (const Appended& file : appended_) {
    // An appended file that was never made is not flushed.
    if (exists(file.path) && !sync_file(file.path)) return fail(file.path);
  }
  for (const Replaced& file : replaced_) {
    if (!sync_file(file.staged)) return fail(file.staged);
  }
  kill_point("files-synced");
  // write_journal has already set failed_path_, so the same path is passed on.
  if (!write_journal("commit")) return fail(failed_path_);
  kill_point("journal-committed");
  // From here on the change counts as made: whatever stops it now, the next run finishes it.
  active_ = false;
  pop_abandon_handler(this);
  Journal journal;
  for (const Replaced& file : replaced_) journal.replaced.emplace_back(file.staged, file.path);
  // On failure the journal on disk still says "commit", so the next recovery finishes the renames.
  if (!finish(journal) || !sync_folder_of(journal_)) {
    failed_path_ = journal_;
    return false;
  }
  kill_point("renamed");
  ::unlink(journal_.c_str());
  sync_folder_of(journal_);
  return true;
}

void FileTransaction::roll_back() {
  if (!active_) return;
  active_ = false;
  pop_abandon_handler(this);
  Journal journal;
  // These are the lengths noted by begin.
  for (const Appended& file : appended_) journal.lengths.emplace_back(file.path, file.length);
  for (const Replaced& file : replaced_) journal.replaced.emplace_back(file.staged, file.path);
  // Left in place when something cannot be undone now, so that the next run tries again.
  if (undo(journal)) ::unlink(journal_.c_str());
}

// A static member so it fits the handler's void* callback.
void FileTransaction::abandon(void* self) { static_cast<FileTransaction*>(self)->roll_back(); }

RecoveryResult recover_file_transaction(const std::string& journal_path) {
  ::unlink((journal_path + ".new").c_str());  // a journal never renamed into place counts for nothing
  if (!exists(journal_path)) return RecoveryResult::nothing;
  Journal journal;
  // A journal that cannot be read is left in place, with errno set to EINVAL.
  if (!read_journal(journal_path, journal)) {
    errno = EINVAL;
    return RecoveryResult::failed;
  }
  const bool committed = journal.state == "commit";
  // "commit" finishes the renames; "prepare" undoes everything.
  if (!(committed ? finish(journal) : undo(journal))) return RecoveryResult::failed;
  // The undone or finished entries are flushed before the journal goes, so they are not lost while
  // the journal is gone.
  if (!sync_folder_of(journal_path) || ::unlink(journal_path.c_str()) != 0) return RecoveryResult::failed;
  sync_folder_of(journal_path);
  return committed ? RecoveryResult::finished : RecoveryResult::undone;
}
