#include "gedcom/database_conversion.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gedcom/conversion.h"
#include "gedcom/conversion_warnings.h"
#include "gedcom/submission.h"
#include "gedlib/file_lock.h"
#include "gedlib/file_transaction.h"
#include "match/database_sources.h"
#include "match/person_database.h"
#include "match/person_index.h"

namespace {

constexpr const char* kSubmitPath = "submit";

bool summary_exists(const DatabaseFiles& files) {
  struct stat status{};
  return ::stat(files.summary.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

[[noreturn]] void cannot(const std::string& what, const std::string& path) {
  database_fatal("cannot " + what + " " + path + ": " + std::strerror(errno));
}

// Every conversion hands out a submitter number from `submit`: two at once would hand out the
// same one, so a conversion has `submit` to itself for as long as it runs.
void lock_submission(FileLock& lock) {
  switch (lock.take(lock_path_for(kSubmitPath), LockKind::exclusive)) {
    case LockResult::taken:
      return;
    case LockResult::busy:
      database_fatal("submit is in use by another Kinfold program (a conversion): try again when it is done.");
    case LockResult::unavailable:
      cannot("lock", lock_path_for(kSubmitPath));
  }
}

// Points the submitter actions at a staged copy of `submit` for as long as it lives.
class StagedSubmission {
 public:
  explicit StagedSubmission(const std::string& path) { set_submission_path(path.c_str()); }
  ~StagedSubmission() { set_submission_path(nullptr); }
  StagedSubmission(const StagedSubmission&) = delete;
  StagedSubmission& operator=(const StagedSubmission&) = delete;
};

long long file_length(const std::string& path) {
  struct stat status{};
  return ::stat(path.c_str(), &status) == 0 ? static_cast<long long>(status.st_size) : 0;
}

// Notes in the database's .src file that the persons from this offset on come from the GEDCOM
// file (the file begun with its first line when it is new or empty).
bool note_source(const std::string& path, long long offset, const char* gedcom_path) {
  std::FILE* file = std::fopen(path.c_str(), "ab");
  if (file == nullptr) return false;
  std::string text;
  if (std::fseek(file, 0, SEEK_END) == 0 && std::ftell(file) == 0) text = kSourcesHeader;
  text += source_line(offset, gedcom_path);
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  return std::fclose(file) == 0 && written;
}

}  // namespace

std::vector<std::string> conversion_summary_lines(const char* gedcom_path, const ConversionSummary& summary,
                                                  std::size_t shown) {
  const auto counted = [](std::uint64_t count, const char* word) {
    return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
  };
  std::vector<std::string> lines;
  lines.push_back(std::string(gedcom_path) + ": " + counted(summary.persons, "person") + " converted (" +
                  counted(summary.warnings, "warning") + ")");
  const std::size_t listed = std::min<std::size_t>(shown, summary.first_warnings.size());
  lines.insert(lines.end(), summary.first_warnings.begin(), summary.first_warnings.begin() + static_cast<long>(listed));
  if (summary.warnings > listed) {
    lines.push_back("... and " + std::to_string(summary.warnings - listed) + " more in " + summary.log_path);
  }
  return lines;
}

ConversionSummary convert_into_database(const char* gedcom_path, const char* base, bool begin_new) {
  refuse_grammar_without_pattern();
  const DatabaseFiles files(base);
  FileLock database_lock;
  lock_database(database_lock, files, LockKind::exclusive);
  FileLock submission_lock;
  lock_submission(submission_lock);

  // An --add appends to the .STD and .SRT files (undone by cutting them back) and changes a copy
  // of the small .hsh file; a new database is written whole beside the old one, which it replaces
  // only once it is complete.
  const bool adding = !begin_new && summary_exists(files);
  if (adding) check_database_index(files);
  const std::string staged_submit = std::string(kSubmitPath) + "." + files.name() + ".new";
  const std::string summary = adding ? files.summary : staged_path(files.summary);
  const std::string chain = adding ? files.chain : staged_path(files.chain);
  const std::string table = staged_path(files.table);
  const std::string sources = adding ? files.sources : staged_path(files.sources);
  const std::string log_path = std::string(base) + ".log";
  const std::string log = adding ? log_path : staged_path(log_path);

  FileTransaction change(files.journal);
  change.replace(kSubmitPath, staged_submit);
  change.replace(files.table, table);
  if (adding) {
    change.append_to(files.summary);
    change.append_to(files.chain);
    change.append_to(files.sources);
    change.append_to(log_path);
  } else {
    change.replace(files.summary, summary);
    change.replace(files.chain, chain);
    change.replace(files.sources, sources);
    change.replace(log_path, log);
  }
  if (!change.begin()) cannot("write the journal", change.failed_path());
  if (!copy_file(kSubmitPath, staged_submit)) cannot("copy submit to", staged_submit);
  if (adding && !copy_file(files.table, table)) cannot("copy " + files.table + " to", table);
  if (!note_source(sources, adding ? file_length(files.summary) : 0, gedcom_path)) cannot("write", sources);

  std::FILE* log_file = std::fopen(log.c_str(), "ab");
  if (log_file == nullptr) cannot("write", log);
  ConversionSummary result;
  result.log_path = log_path;
  {
    ConversionWarnings warnings(log_file);
    const StagedSubmission submission(staged_submit);
    SurnameIndex index(table, chain, kPersonIndexBuckets, kPersonIndexMemoryLimit, IndexAccess::update);
    result.persons = gedcom_to_database(gedcom_path, summary.c_str(), &index, &warnings);
    index.table->file_name = files.table;  // the header names the file the table becomes
    if (!index.close()) cannot("write", table);
    const bool logged = warnings.logged() && !std::ferror(log_file);
    if (std::fclose(log_file) != 0 || !logged) cannot("write", log);
    result.warnings = warnings.count();
    result.first_warnings = warnings.first();
  }
  if (!change.commit()) cannot("complete the change of " + files.name() + ": writing", change.failed_path());
  return result;
}
