/*
 * Tests PagedReader, which reads a file descriptor through a cache with a given number of page
 * slots, and a stdio stream that open_paged_stream builds on top of a reader. The fixture writes a
 * file of three and a half pages whose bytes follow from their offsets, so every result is
 * compared with a substring of content_. Reads cross page boundaries and the end of the file; the
 * stream is driven by fseek and fread; and clear is checked against a file changed behind the
 * cache.
 */
#include "gedlib/paged_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/support/test_support.h"

namespace {

class PagedReaderTest : public test_support::TempDirTest {
 protected:
  // A file of 3.5 pages whose every byte tells its offset.
  void SetUp() override {
    TempDirTest::SetUp();
    test_support::Bytes bytes(PagedReader::kPageSize * 7 / 2);
    // i / 256 shifts the pattern in every 256-byte run, so a read from a wrong offset gives
    // different bytes even a multiple of 256 away.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 7 + i / 256);
    content_ = std::string(bytes.begin(), bytes.end());
    test_support::write_bytes("f", bytes);
    // One read-only descriptor shared by all readers of a test; TearDown closes it.
    handle_ = ::open("f", O_RDONLY);
  }
  void TearDown() override {
    ::close(handle_);
    TempDirTest::TearDown();
  }

  std::string read(PagedReader& reader, std::size_t count, std::uint64_t offset) {
    std::string out(count, '\0');
    const ssize_t got = reader.read_at(out.data(), count, offset);
    // A negative result from read_at is taken as nothing read, so a failure compares as an empty
    // string.
    out.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
    return out;
  }

  std::string content_;
  int handle_ = -1;
};

TEST_F(PagedReaderTest, ReadsAcrossPagesUpToTheEndOfTheFile) {
  const std::size_t page = PagedReader::kPageSize;
  for (std::size_t slots : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{64}}) {  // 0: no cache
    PagedReader reader(handle_, slots);
    EXPECT_EQ(read(reader, 10, 0), content_.substr(0, 10)) << slots;
    // Crosses the boundary between the first and second page.
    EXPECT_EQ(read(reader, 300, page - 100), content_.substr(page - 100, 300)) << slots;
    EXPECT_EQ(read(reader, 3 * page, 50), content_.substr(50, 3 * page)) << slots;
    // Asks for 5000 bytes where only 20 remain: exactly those 20 come back.
    EXPECT_EQ(read(reader, 5000, content_.size() - 20), content_.substr(content_.size() - 20)) << slots;
    EXPECT_EQ(read(reader, 10, content_.size()), "") << slots;
    // At or beyond the end nothing is read, and no error shows as data.
    EXPECT_EQ(read(reader, 10, content_.size() + 5 * page), "") << slots;
    // Page 0 again after later pages; with one or two slots it has been evicted and must be read
    // anew.
    EXPECT_EQ(read(reader, 10, 0), content_.substr(0, 10)) << slots;
  }
}

TEST_F(PagedReaderTest, AStreamSeeksAndReadsThroughTheCache) {
  struct Case {
    std::size_t slots;
    std::size_t stream_buffer;
  };
  for (const Case c : {Case{4, 256}, Case{0, 2048}}) {
    PagedReader reader(handle_, c.slots);
    std::FILE* stream = open_paged_stream(&reader, c.stream_buffer);
    ASSERT_NE(stream, nullptr);
    char buffer[40];
    // Seeks go backward as well as forward, and the last one reads the final 40 bytes.
    for (long offset : {5000L, 17L, 4090L, static_cast<long>(content_.size()) - 40}) {
      ASSERT_EQ(std::fseek(stream, offset, SEEK_SET), 0);
      ASSERT_EQ(std::fread(buffer, 1, sizeof buffer, stream), sizeof buffer) << offset;
      EXPECT_EQ(std::string(buffer, sizeof buffer), content_.substr(static_cast<std::size_t>(offset), 40))
          << offset << " " << c.slots;
    }
    EXPECT_EQ(std::fgetc(stream), EOF);
    // A negative position is refused.
    EXPECT_NE(std::fseek(stream, -1, SEEK_SET), 0);
    std::fclose(stream);
  }
}

TEST_F(PagedReaderTest, ClearForgetsWhatTheFileHeldBefore) {
  PagedReader reader(handle_, 8);
  EXPECT_EQ(read(reader, 4, 0), content_.substr(0, 4));
  const int writer = ::open("f", O_WRONLY);
  ASSERT_EQ(::pwrite(writer, "ABCD", 4, 0), 4);
  ::close(writer);
  // The file changed through a second descriptor, but the reader still serves its cached copy of
  // page 0.
  EXPECT_EQ(read(reader, 4, 0), content_.substr(0, 4));  // still the cached page
  reader.clear();
  EXPECT_EQ(read(reader, 4, 0), "ABCD");
}

}  // namespace
