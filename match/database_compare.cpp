#include "match/database_compare.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "gedlib/data_files.h"
#include "gedlib/file_lock.h"
#include "gedlib/file_transaction.h"
#include "match/compare.h"
#include "match/compare_review.h"
#include "match/pair_evidence.h"
#include "match/person_database.h"
#include "match/person_index.h"

namespace {

// The report is written under a staged name and renamed over the old one when it is complete,
// so a compare that fails leaves the previous report as it was; two compares at once would share
// the staged file, so one waits its turn.
void lock_report(FileLock& lock, const std::string& report) {
  switch (lock.take(lock_path_for(report), LockKind::exclusive)) {
    case LockResult::taken:
      return;
    case LockResult::busy:
      database_fatal(report + " is being written by another Kinfold program: try again when it is done.");
    case LockResult::unavailable:
      database_fatal("cannot lock " + lock_path_for(report) + ": " + std::strerror(errno) +
                     " (the report's folder must be writable)");
  }
}

}  // namespace

std::string decisions_path_beside(const DatabaseFiles& files) {
  const std::size_t slash = files.base.rfind('/');
  return (slash == std::string::npos ? std::string() : files.base.substr(0, slash + 1)) + kDecisionsPath;
}

void compare_database_files(const char* report_path, const char* your_base, const char* their_base,
                            std::int16_t default_threshold, CompareCounts* counts) {
  const DatabaseFiles yours(your_base);
  const DatabaseFiles theirs(their_base);
  const std::string report = report_path;
  FileLock report_lock;
  lock_report(report_lock, report);
  FileLock your_lock;
  FileLock their_lock;
  lock_database(your_lock, yours, LockKind::shared);
  lock_database(their_lock, theirs, LockKind::shared);
  check_database_index(theirs);

  // The user's decisions apply to the compare: a damaged file stops it rather than bring back the
  // pairs it says are not the same.
  CompareReview review;
  std::string error;
  if (!review.decisions.load(decisions_path_beside(yours), &error)) database_fatal(error);
  review.your_sources = DatabaseSources(yours);
  review.their_sources = DatabaseSources(theirs);

  FileTransaction change(report + ".jnl");
  recover_file_transaction(report + ".jnl");  // a staged report of a killed compare
  const std::string staged = staged_path(report);
  const std::string evidence = evidence_path_for(report);
  review.evidence_path = staged_path(evidence);
  change.replace(report, staged);
  change.replace(evidence, review.evidence_path);
  if (!change.begin()) {
    database_fatal("cannot write " + change.failed_path() + ": " + std::strerror(errno));
  }
  {
    SurnameIndex their_database(theirs.table, theirs.chain, kPersonIndexBuckets, kPersonIndexMemoryLimit,
                                IndexAccess::read_only);
    set_their_index(&their_database);
    compare_databases(staged.c_str(), yours.summary.c_str(), theirs.summary.c_str(), default_threshold,
                      data_file_path("rules").c_str(), counts, &review);
    set_their_index(nullptr);
  }
  if (!change.commit()) {
    database_fatal("cannot complete " + report + ": writing " + change.failed_path() + ": " + std::strerror(errno));
  }
}
