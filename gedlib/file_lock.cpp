/*
 * Holds at most one flock on one lock file per object. take opens the file once and keeps the
 * handle, so a later take on the same path converts the lock; release closes the handle.
 */
#include "gedlib/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

LockResult FileLock::take(const std::string& lock_path, LockKind kind) {
  // A different path drops the lock held before.
  if (handle_ >= 0 && lock_path != path_) release();
  if (handle_ < 0) {
    handle_ = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // A reader in a folder it may not write in still finds an existing lock file.
    if (handle_ < 0 && kind == LockKind::shared) handle_ = ::open(lock_path.c_str(), O_RDONLY | O_CLOEXEC);
    if (handle_ < 0) return LockResult::unavailable;
    path_ = lock_path;
  }
  // LOCK_NB makes take fail instead of waiting.
  const int operation = (kind == LockKind::exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
  while (::flock(handle_, operation) != 0) {
    if (errno == EINTR) continue;
    const int reason = errno;
    // A failed conversion also drops the lock held before it.
    release();
    errno = reason;
    return reason == EWOULDBLOCK ? LockResult::busy : LockResult::unavailable;
  }
  return LockResult::taken;
}

void FileLock::release() {
  if (handle_ < 0) return;
  ::close(handle_);  // drops the lock
  handle_ = -1;
  path_.clear();
}

std::string lock_path_for(const std::string& base) { return base + ".lock"; }
