// All-or-nothing changes: whatever moment a change is stopped at, the files end up as they were
// before it or as it left them when complete, once the next run has recovered the journal.

#include "gedlib/file_transaction.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/message_sink.h"
#include "gedlib/file_lock.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Bytes;
using test_support::file_exists;
using test_support::read_bytes;
using test_support::write_bytes;

// Turns a string into the byte vector the test_support helpers read and write.
Bytes text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class FileTransactionTest : public test_support::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    // Every case starts from two existing files, with "made" absent.
    write_bytes("grows", text("old lines\n"));
    write_bytes("whole", text("old index"));
  }

  // The change every case makes: one file appended to, one made anew, one replaced.
  static void change(FileTransaction& transaction) {
    // All three files are named before begin(), which writes the journal; the changes to them are
    // made only after it.
    transaction.append_to("grows");
    transaction.append_to("made");
    transaction.replace("whole", "whole.new");
    // An ASSERT inside a helper leaves only this helper, so a failed begin() still lets the
    // caller's checks run.
    ASSERT_TRUE(transaction.begin());
    write_bytes("grows", text("old lines\nnew line\n"));
    write_bytes("made", text("new file"));
    write_bytes("whole.new", text("new index"));
  }

  void expect_before() {
    EXPECT_EQ(read_bytes("grows"), text("old lines\n"));
    EXPECT_FALSE(file_exists("made"));
    EXPECT_EQ(read_bytes("whole"), text("old index"));
    expect_no_leftovers();
  }

  void expect_after() {
    EXPECT_EQ(read_bytes("grows"), text("old lines\nnew line\n"));
    EXPECT_EQ(read_bytes("made"), text("new file"));
    EXPECT_EQ(read_bytes("whole"), text("new index"));
    expect_no_leftovers();
  }

  // whole.new is the staged replacement and must be renamed or removed; neither the journal nor
  // its own staged copy may remain.
  void expect_no_leftovers() {
    EXPECT_FALSE(file_exists("whole.new"));
    EXPECT_FALSE(file_exists("change.jnl"));
    EXPECT_FALSE(file_exists("change.jnl.new"));
  }
};

TEST_F(FileTransactionTest, ACommittedChangeStandsAndAnUncommittedOneIsUndone) {
  {
    FileTransaction transaction("change.jnl");
    change(transaction);
    EXPECT_TRUE(file_exists("change.jnl"));
    EXPECT_TRUE(transaction.commit());
  }
  expect_after();
  // Once a commit has finished, recovery finds nothing left to do.
  EXPECT_EQ(recover_file_transaction("change.jnl"), RecoveryResult::nothing);

  // These lines put the files back into the before state for the uncommitted half.
  write_bytes("grows", text("old lines\n"));
  write_bytes("whole", text("old index"));
  std::remove("made");
  {
    FileTransaction transaction("change.jnl");
    change(transaction);
  }  // never committed
  expect_before();
}

// Each kill point is chosen through KINFOLD_KILL_AT; the two points before the journal is marked
// committed must be undone, and the two from then on must be finished by recovery.
TEST_F(FileTransactionTest, KilledAtAnyMomentTheNextRunFindsBeforeOrAfter) {
  const struct {
    const char* point;
    RecoveryResult recovery;
  } kMoments[] = {
      {"journal-written", RecoveryResult::undone},
      {"files-synced", RecoveryResult::undone},
      {"journal-committed", RecoveryResult::finished},
      {"renamed", RecoveryResult::finished},
  };
  for (const auto& moment : kMoments) {
    SCOPED_TRACE(moment.point);
    write_bytes("grows", text("old lines\n"));
    write_bytes("whole", text("old index"));
    std::remove("made");
    // The block runs in a child process; it must die by SIGKILL at the chosen point, because
    // reaching std::exit(0) would fail the expectation.
    EXPECT_EXIT(
        {
          setenv("KINFOLD_KILL_AT", moment.point, 1);
          FileTransaction transaction("change.jnl");
          change(transaction);
          transaction.commit();
          std::exit(0);
        },
        testing::KilledBySignal(SIGKILL), "");
    // Recovery runs in the parent on whatever files the killed child left.
    EXPECT_EQ(recover_file_transaction("change.jnl"), moment.recovery);
    if (moment.recovery == RecoveryResult::undone) {
      expect_before();
    } else {
      expect_after();
    }
  }
}

// The process must end inside post_message, so the transaction's destructor never runs; the undo
// has to come from the fatal path itself.
TEST_F(FileTransactionTest, AFatalMessageHalfWayUndoesTheChangeBeforeTheProgramEnds) {
  EXPECT_EXIT(
      {
        FileTransaction transaction("change.jnl");
        change(transaction);
        post_message("something failed", mcFatal);
      },
      testing::ExitedWithCode(kFatalExitStatus), "something failed");
  expect_before();
}

TEST_F(FileTransactionTest, AJournalThatIsNotOneIsLeftForTheUserAndReported) {
  // The journal starts like one but holds a state recovery cannot read; recovery reports failure,
  // keeps the journal and touches none of the files.
  write_bytes("change.jnl", text("KINFOLD JOURNAL 1\nstate maybe\n"));
  EXPECT_EQ(recover_file_transaction("change.jnl"), RecoveryResult::failed);
  EXPECT_TRUE(file_exists("change.jnl"));
  EXPECT_EQ(read_bytes("whole"), text("old index"));
}

TEST_F(FileTransactionTest, CopyFileCopiesEveryByte) {
  Bytes big(200000);
  // i * 7 cut to a byte gives a varied pattern over 200000 bytes, so a dropped, repeated or
  // misplaced block would show.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<unsigned char>(i * 7);
  write_bytes("big", big);
  ASSERT_TRUE(copy_file("big", "copy"));
  EXPECT_EQ(read_bytes("copy"), big);
  // A missing source fails without creating the destination.
  EXPECT_FALSE(copy_file("not there", "copy2"));
  EXPECT_FALSE(file_exists("copy2"));
}

// While one lock is exclusive, both kinds are refused; once it is released, two shared locks may
// be held together and an exclusive one is refused again.
TEST_F(FileTransactionTest, OneWriterOrManyReaders) {
  FileLock writer;
  ASSERT_EQ(writer.take("db.lock", LockKind::exclusive), LockResult::taken);
  FileLock other;
  EXPECT_EQ(other.take("db.lock", LockKind::exclusive), LockResult::busy);
  EXPECT_EQ(other.take("db.lock", LockKind::shared), LockResult::busy);
  writer.release();
  FileLock reader;
  ASSERT_EQ(reader.take("db.lock", LockKind::shared), LockResult::taken);
  // The earlier refusals leave "other" free to take the lock later.
  EXPECT_EQ(other.take("db.lock", LockKind::shared), LockResult::taken);
  FileLock third;
  EXPECT_EQ(third.take("db.lock", LockKind::exclusive), LockResult::busy);
}

}  // namespace
