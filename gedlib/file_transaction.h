// A change to several files that completes or leaves them all as they were, whatever stops it:
// a fatal error, a full disk, or kill -9 at any moment.
//
// Two kinds of change are journalled:
// - a file that only grows (a .STD or .SRT file an --add appends to): its length before the
//   change is noted, and undoing cuts it back (or removes it when it did not exist);
// - a file replaced whole (a .hsh file, `submit`, a database begun anew): the new content is
//   written under a staged name beside it, and committing renames it over the old one.
//
// The journal (a text file beside the files, e.g. yourDB.jnl) is written and flushed to disk
// before anything changes, so that a run stopped half-way is finished or undone by the next one:
//
//   KINFOLD JOURNAL 1
//   state prepare                      ("prepare": undo everything; "commit": finish the renames)
//   length 81234 yourDB.STD            (the length the file had; undo cuts it back)
//   absent yourDB.SRT                  (the file did not exist; undo removes it)
//   replace yourDB.hsh.new yourDB.hsh  (staged name, then the name it replaces)
//
// Every line ends in a line feed; a path is the rest of its line. The journal only ever changes by
// a whole new version renamed over it (JOURNAL.new first), so it is never seen half written.
// Committing flushes every changed file to disk (fsync) before the journal says "commit".
#pragma once

#include <string>
#include <vector>

class FileTransaction {
 public:
  explicit FileTransaction(std::string journal_path);
  // Undoes the change unless it was committed.
  ~FileTransaction();
  FileTransaction(const FileTransaction&) = delete;
  FileTransaction& operator=(const FileTransaction&) = delete;

  // Before begin: path will only be appended to.
  void append_to(const std::string& path);
  // Before begin: path will be replaced by the file written under staged_path.
  void replace(const std::string& path, const std::string& staged_path);

  // Notes the appended files' lengths, removes stale staged files and writes the journal.
  // False (errno set, the failing path in failed_path()) when the journal cannot be written.
  bool begin();
  // Flushes every file to disk, marks the journal committed and renames the staged files into
  // place. False (errno set, failed_path()) when that fails: the change is then undone when it
  // failed before the journal said "commit", and finished by the next run otherwise.
  bool commit();
  // Undoes the change now (also done by the destructor and when the program ends half-way).
  void roll_back();

  const std::string& failed_path() const { return failed_path_; }

 private:
  struct Appended {
    std::string path;
    long long length;  // -1: the file did not exist
  };
  struct Replaced {
    std::string staged;
    std::string path;
  };

  bool write_journal(const char* state);
  static void abandon(void* self);

  std::string journal_;
  std::vector<Appended> appended_;
  std::vector<Replaced> replaced_;
  bool active_ = false;
  std::string failed_path_;
};

// What became of a journal left by a run that was stopped.
enum class RecoveryResult {
  nothing,   // there was no journal
  undone,    // the change was undone: the files are as before it
  finished,  // the change had been committed: its renames were finished
  failed     // the journal could not be carried out (errno set); it is left for a later try
};

// Finishes or undoes the change the journal describes, then removes the journal. The caller holds
// the lock that guards the files.
RecoveryResult recover_file_transaction(const std::string& journal_path);

// Copies a file whole (a staged copy to be changed). False with errno set when it cannot; a part
// written is removed again.
bool copy_file(const std::string& from, const std::string& to);

// Where a test can stop the program as kill -9 would, to show that every moment of a change is
// safe: when the environment variable KINFOLD_KILL_AT names the point, the process kills itself
// there. The points: "journal-written" (before the first change), "files-synced" (all written, not
// yet committed), "journal-committed" (committed, nothing renamed), "renamed" (renamed, journal
// still there).
void kill_point(const char* name);

// Flushes a file's content to disk (fsync). False with errno set when it cannot.
bool sync_file(const std::string& path);
// Flushes the entries of the folder that holds path (after a rename or a new file).
bool sync_folder_of(const std::string& path);
