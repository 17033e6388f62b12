// A person database as a whole: its files, the lock that keeps a second writer out, the journal
// that makes every change all-or-nothing, and the checks it gets before it is read or added to.
//
// The files of the database with the base path BASE (yourDB, theirDB), all in one folder:
//   BASE.STD  BASE.hsh  BASE.SRT   the summary lines, the surname index and its chain file
//   BASE.lock                      the lock file (flock): one writer, or any number of readers
//   BASE.jnl                       the journal of a change under way (file_transaction.h)
//   BASE.STD.new BASE.hsh.new BASE.SRT.new
//                                  new versions being written, renamed into place on commit
#pragma once

#include <string>

#include "gedlib/file_lock.h"

struct DatabaseFiles {
  explicit DatabaseFiles(std::string base);

  std::string base;
  std::string summary;  // .STD
  std::string table;    // .hsh
  std::string chain;    // .SRT
  std::string sources;  // .src: the GEDCOM file each person came from (database_sources.h)
  std::string lock;
  std::string journal;

  std::string name() const;  // the base's file name, for messages ("yourDB")
};

// Where a new version of a file is written before it replaces the file.
std::string staged_path(const std::string& path);

// Ends the program with a message about the database (through the message sink's fatal channel).
[[noreturn]] void database_fatal(const std::string& text);

// Takes the database's lock (exclusive to change it, shared to read it) and finishes or undoes a
// change that a stopped run left half made. A database locked by another program is refused:
// "yourDB is in use by another Kinfold program". A reader in a folder it cannot write in goes on
// without a lock file when there is none.
void lock_database(FileLock& lock, const DatabaseFiles& files, LockKind kind);

// Checks an existing database's index before it is read or added to: the .hsh file is a sound
// table of the database's shape whose heads point into the .SRT file, and the .SRT file holds whole
// link records. Damage or a missing file is fatal, naming the file and the repair
// ("'kinfold-cli reindex your' repairs it"); nothing is changed.
void check_database_index(const DatabaseFiles& files);

// Rebuilds the database's .hsh and .SRT files from its .STD file, line by line, as a conversion
// indexes them: new files written beside the old ones and put in their place when complete. Works
// on a damaged or missing index; every failure is fatal and changes nothing. Returns the number of
// persons indexed.
long reindex_database(const DatabaseFiles& files);

// Checks a whole database, after finishing or undoing a change that a stopped run left half made:
// its index is sound (as check_database_index), and every line of its .STD file is reached through
// the index under its surname's code, each once. Damage is fatal, naming the file and the repair.
// Returns the number of persons.
long check_database(const DatabaseFiles& files);
