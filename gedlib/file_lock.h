// Advisory locks between Kinfold programs (kinfold, kinfold-cli) on the files of one folder.
//
// A lock is an flock(2) on a small lock file beside what it guards (yourDB.lock beside yourDB's
// files, submit.lock beside `submit`). The lock file itself is never removed: removing it would let
// two programs lock two different files of the same name. The system drops a lock when its holder
// ends, however it ends, so a killed program leaves nothing locked.
#pragma once

#include <string>

enum class LockKind { shared, exclusive };

enum class LockResult {
  taken,
  busy,       // another program holds a lock that excludes this one
  unavailable // the lock file cannot be opened or made (errno tells why)
};

class FileLock {
 public:
  FileLock() = default;
  ~FileLock() { release(); }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Takes the lock on lock_path without waiting; a lock already held by this object is first
  // converted (a shared one made exclusive, say) when the path is the same.
  LockResult take(const std::string& lock_path, LockKind kind);
  void release();
  bool held() const { return handle_ >= 0; }

 private:
  int handle_ = -1;
  std::string path_;
};

// The lock file that guards the files of a person database (BASE.lock) or another file.
std::string lock_path_for(const std::string& base);
