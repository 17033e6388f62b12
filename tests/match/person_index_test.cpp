/*
 * Tests the surname index that chains the persons of a database by the sound code of their
 * surname. Each add stores, under the code in the .hsh table, the .SRT position of a new
 * eight-byte link. That link holds the person's line offset and the position of the previous link
 * with the same code, so a walk runs from the newest person to the oldest. The helpers build
 * expected link bytes and drain a walk. The tests cover misses, reopening, clearing, damaged
 * chains that end the process, and the global pointer to their index.
 */
#include "match/person_index.h"

#include <gtest/gtest.h>

#include <vector>

#include "match/name_code.h"
#include "tests/support/test_support.h"

namespace {

using test_support::Bytes;
using test_support::file_exists;
using test_support::read_bytes;
using test_support::write_bytes;

// Four little-endian bytes of the line offset, then four of the previous link's position in .SRT;
// -1, which starts a chain, becomes four 0xFF bytes through the unsigned cast.
Bytes link(std::int32_t line, std::int32_t previous) {
  Bytes bytes(8);
  for (int i = 0; i < 4; ++i) {
    bytes[i] = static_cast<unsigned char>(static_cast<std::uint32_t>(line) >> (8 * i));
    bytes[4 + i] = static_cast<unsigned char>(static_cast<std::uint32_t>(previous) >> (8 * i));
  }
  return bytes;
}

// Takes a by value so it can be extended and returned, letting expected chains be written as
// link(...) + link(...).
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Converts a surname to the code key in the form surname_index_next and the table expect.
std::int32_t code_of(const char* surname) { return static_cast<std::int32_t>(surname_code_key(surname_code(surname))); }

// Drains one walk: surname_index_next yields offsets newest first until -1, and the cap turns a
// looping chain into a failed comparison rather than a hung test.
std::vector<std::int32_t> walk(SurnameIndex& index, std::int32_t code) {
  std::vector<std::int32_t> offsets;
  for (std::int32_t offset; (offset = surname_index_next(&index, code)) != -1;) {
    offsets.push_back(offset);
    if (offsets.size() > 100) break;  // a walk that never ends
  }
  return offsets;
}

class PersonIndexTest : public test_support::TempDirTest {};

TEST_F(PersonIndexTest, LinksEachPersonToThePreviousOneOfTheSameCode) {
  SurnameIndex index("yourDB.hsh", 101, 8000);
  surname_index_add(&index, 0, "SCHMIDT");
  surname_index_add(&index, 150, "Smith");  // the same code
  // SCHMITT codes like SMITH as well, so all three persons share one chain.
  surname_index_add(&index, 420, "SCHMITT");

  const std::int32_t code = code_of("SMITH");
  unsigned char key[4] = {static_cast<unsigned char>(code), static_cast<unsigned char>(code >> 8),
                          static_cast<unsigned char>(code >> 16), 0};
  // The key is the code's low three bytes, low byte first, with a zero byte after them. The table
  // answers with the position of the newest link: three links of eight bytes put the third at 16.
  EXPECT_EQ(person_index_find(&index, key, 4), 16);
  EXPECT_EQ(walk(index, code), (std::vector<std::int32_t>{420, 150, 0}));
  // The first walk ended with -1, which resets it, so an identical second walk proves the cursor
  // does not stay at the end.
  EXPECT_EQ(walk(index, code), (std::vector<std::int32_t>{420, 150, 0}));  // a new walk starts
  // The links wait in the stream's buffer until a walk needs them, or the index is closed.
  EXPECT_EQ(read_bytes("yourDB.SRT"), link(0, -1) + link(150, 0) + link(420, 8));
  // A link added after walks joins the same chain, pointing back to 16, the position of the link
  // for 420.
  surname_index_add(&index, 600, "SMITH");
  EXPECT_EQ(walk(index, code), (std::vector<std::int32_t>{600, 420, 150, 0}));
  // Closing flushes the stream, so the fourth link is now in the file too.
  EXPECT_TRUE(index.close());
  EXPECT_EQ(read_bytes("yourDB.SRT"), link(0, -1) + link(150, 0) + link(420, 8) + link(600, 16));
  EXPECT_TRUE(take_errors().empty());
}

TEST_F(PersonIndexTest, ACodeThatIsNotThereEndsTheWalkAtOnce) {
  SurnameIndex index("yourDB.hsh", 101, 8000);
  surname_index_add(&index, 0, "SMITH");
  // A miss returns -1 on the first call and opens no walk, so the SMITH walk that follows starts
  // at its newest link.
  EXPECT_EQ(surname_index_next(&index, code_of("JONES")), -1);
  EXPECT_EQ(index.cursor, -2);  // no walk running
  EXPECT_EQ(walk(index, code_of("SMITH")), std::vector<std::int32_t>{0});
}

// The empty surname, the digits and the single letter all land in the chain walked with code 0,
// returned newest first.
TEST_F(PersonIndexTest, SurnamesWithoutALeadingLetterAreIndexedUnderZero) {
  SurnameIndex index("yourDB.hsh", 101, 8000);
  surname_index_add(&index, 0, "");
  surname_index_add(&index, 10, "123");
  surname_index_add(&index, 20, "A");  // code 000000
  EXPECT_EQ(walk(index, 0), (std::vector<std::int32_t>{20, 10, 0}));
}

// The first index is destroyed at its closing brace, which writes its link. Reopening must leave
// the table bytes and the .STD file as they are, so a second conversion extends the existing
// chain.
TEST_F(PersonIndexTest, ReopeningKeepsTheFilesAndAddingGoesOn) {
  {
    SurnameIndex index("theirDB.hsh", 101, 8000);
    surname_index_add(&index, 0, "SMITH");
  }
  write_bytes("theirDB.STD", Bytes{'x'});
  const Bytes hsh = read_bytes("theirDB.hsh");
  {
    SurnameIndex index("theirDB.hsh", 101, 8000);
    EXPECT_EQ(read_bytes("theirDB.hsh"), hsh);
    // SMYTHE shares SMITH's code, so its link points back to position 0 and the walk returns both
    // offsets.
    surname_index_add(&index, 90, "SMYTHE");  // a second conversion into the same database
    EXPECT_EQ(walk(index, code_of("SMITH")), (std::vector<std::int32_t>{90, 0}));
  }
  EXPECT_EQ(read_bytes("theirDB.SRT"), link(0, -1) + link(90, 0));
  EXPECT_TRUE(file_exists("theirDB.STD"));
}

TEST_F(PersonIndexTest, ClearLeavesAnEmptyTableAnEmptyChainAndNoLines) {
  SurnameIndex index("yourDB.hsh", 101, 8000);
  surname_index_add(&index, 0, "SMITH");
  write_bytes("yourDB.STD", Bytes{'x'});
  // Clearing rewrites the table empty, truncates the chain file and deletes the .STD lines file,
  // so a cleared database starts from nothing.
  surname_index_clear(&index);
  EXPECT_EQ(read_bytes("yourDB.hsh").size(), 305u + 617u * 101u);
  EXPECT_EQ(index.table->entry_count, 0u);
  EXPECT_EQ(read_bytes("yourDB.SRT").size(), 0u);
  EXPECT_FALSE(file_exists("yourDB.STD"));
  // No offsets come back, so the table entry for the code is gone as well as the links.
  EXPECT_EQ(walk(index, code_of("SMITH")), std::vector<std::int32_t>{});

  surname_index_add(&index, 0, "SMITH");  // and the database fills again
  EXPECT_EQ(walk(index, code_of("SMITH")), std::vector<std::int32_t>{0});
  surname_index_clear(&index);  // no .STD file to remove is no error
  EXPECT_TRUE(take_errors().empty());
}

// Unlike SurnameIndex, whose table outlives it, PersonIndex deletes its .hsh file when destroyed.
TEST_F(PersonIndexTest, ADestroyedPersonIndexRemovesItsTable) {
  { PersonIndex index("scratch.hsh", 101, 8000); }
  EXPECT_FALSE(file_exists("scratch.hsh"));
}

// The first block leaves a table that points at the link at position 8, for offset 150. Each
// damaged chain is written under that table, and a walk must end the process with code 255. Its
// message must name the file, the damage and the command that rebuilds the index.
TEST_F(PersonIndexTest, AChainThatLeavesItsFileIsReportedWithItsRepair) {
  {
    SurnameIndex index("yourDB.hsh", 101, 8000);
    surname_index_add(&index, 0, "SMITH");
    surname_index_add(&index, 150, "SMITH");
  }
  const struct {
    const char* what;
    test_support::Bytes chain;
  } kDamage[] = {
      // Followed blindly, a link that points forward to itself would never end the walk.
      {"a link points to no earlier link", link(0, -1) + link(150, 8)},
      // Cut short: the link the index points at is not there at all.
      {"a link points past its end", link(0, -1)},
  };
  for (const auto& damage : kDamage) {
    write_bytes("yourDB.SRT", damage.chain);
    // EXPECT_EXIT runs the block in a child process and matches its error output as a regular
    // expression, hence the escaped parentheses.
    EXPECT_EXIT(
        {
          SurnameIndex index("yourDB.hsh", 101, 8000);
          walk(index, code_of("SMITH"));
          std::exit(0);
        },
        testing::ExitedWithCode(255),
        std::string("yourDB.SRT is damaged \\(") + damage.what + "\\): 'kinfold-cli reindex your' repairs it")
        << damage.what;
  }
}

// their_db_next_offset walks whichever index set_their_index last installed and returns -1 while
// none is set. After the single SMITH offset its chain is exhausted, so the next call gives -1.
TEST_F(PersonIndexTest, TheirDatabaseIsReachedThroughTheirIndex) {
  EXPECT_EQ(their_db_next_offset(code_of("SMITH")), -1);  // no database open
  {
    SurnameIndex index("theirDB.hsh", 101, 8000);
    surname_index_add(&index, 33, "SMITH");
    set_their_index(&index);
    EXPECT_EQ(their_db_next_offset(code_of("SMITH")), 33);
    EXPECT_EQ(their_db_next_offset(code_of("SMITH")), -1);
  }
  // Destroying the index clears the global pointer, so no pointer to the freed index is left
  // behind.
  EXPECT_EQ(their_index(), nullptr);  // a destroyed index is no longer theirs
}

}  // namespace
