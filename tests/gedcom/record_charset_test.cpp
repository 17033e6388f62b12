// What a GEDCOM file's start says of its character set, and records read from a registered
// stream reaching the nodes as UTF-8.
#include "gedcom/record_charset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "gedcom/node_tree.h"
#include "gedcom/record_reader.h"
#include "gedlib/ged_node.h"
#include "gedlib/memory_pool.h"
#include "tests/support/test_support.h"

namespace {

using test_support::write_text;

class RecordCharsetTest : public test_support::TempDirTest {};

TEST_F(RecordCharsetTest, TheHeadersCharLineOrAByteOrderMarkNamesTheSet) {
  const struct {
    const char* name;
    std::string start;
    Charset charset;
    const char* declared;
    bool known;
  } cases[] = {
      {"ANSEL", "0 HEAD\r\n1 SOUR X\r\n1 CHAR ANSEL\r\n2 VERS 1\r\n0 TRLR\r\n", Charset::ansel, "ANSEL", true},
      {"any case, blanks", "0 HEAD\n1   char   ibm windows  \n0 TRLR\n", Charset::cp1252, "ibm windows", true},
      {"a BOM and UTF-8", "\xEF\xBB\xBF" "0 HEAD\n1 CHAR UTF-8\n", Charset::utf8, "UTF-8", true},
      {"no CHAR line", "0 HEAD\n1 SOUR X\n0 @I1@ INDI\n1 CHAR ANSEL\n", Charset::utf8, "", false},
      {"a name no set has", "0 HEAD\n1 CHAR MACINTOSH\n", Charset::utf8, "MACINTOSH", false},
      {"a CHAR line deeper than 1", "0 HEAD\n2 CHAR ANSEL\n", Charset::utf8, "", false},
      {"UTF-16 by its mark", std::string("\xFF\xFE" "0\0 \0H\0", 8), Charset::utf16le, "", true},
  };
  for (const auto& c : cases) {
    write_text("in.ged", c.start);
    const GedcomCharset found = detect_gedcom_charset("in.ged");
    EXPECT_EQ(found.charset, c.charset) << c.name;
    EXPECT_EQ(found.declared, c.declared) << c.name;
    EXPECT_EQ(found.known, c.known) << c.name;
  }
}

TEST_F(RecordCharsetTest, ARegisteredStreamsRecordsReachTheNodesAsUtf8AndOthersAsTheyAre) {
  write_text("in.ged", "0 @I1@ INDI\n1 NAME J\xFCrgen /M\xFCller/\n0 TRLR\n");
  MemoryPool* pool = pool_select(pool_create(4096, sizeof(GedNode)));
  ASSERT_NE(pool, nullptr);
  for (const bool registered : {true, false}) {
    std::FILE* file = ged_open_gedcom("in.ged");
    ASSERT_NE(file, nullptr);
    if (registered) set_stream_charset(file, Charset::cp1252);
    take_fallback_texts();
    std::int16_t status = 0;
    const GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->first_child, nullptr);
    const std::string name(record->first_child->text, static_cast<std::size_t>(record->first_child->text_length));
    EXPECT_EQ(name, registered ? "NAME Jürgen /Müller/" : "NAME J\xFCrgen /M\xFCller/");
    EXPECT_EQ(take_fallback_texts(), 0u) << "a declared code page is no fallback";
    forget_stream_charset(file);
    std::fclose(file);
    pool_reset();
  }
  pool_destroy();
}

TEST_F(RecordCharsetTest, TextThatIsNotTheUtf8ItClaimsIsReadAsCodePage1252AndCounted) {
  write_text("in.ged", "0 @I1@ INDI\n1 NAME Ren\xE9 /Caf\xC3\xA9/\n1 SEX M\n0 TRLR\n");
  MemoryPool* pool = pool_select(pool_create(4096, sizeof(GedNode)));
  ASSERT_NE(pool, nullptr);
  std::FILE* file = ged_open_gedcom("in.ged");
  set_stream_charset(file, Charset::utf8);
  take_fallback_texts();
  std::int16_t status = 0;
  const GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
  ASSERT_NE(record, nullptr);
  const std::string name(record->first_child->text, static_cast<std::size_t>(record->first_child->text_length));
  // The line as a whole is not UTF-8, so all of it is code page 1252, the valid pair too.
  EXPECT_EQ(name, "NAME René /CafÃ©/");
  EXPECT_EQ(take_fallback_texts(), 1u) << "only the line that is not UTF-8";
  forget_stream_charset(file);
  std::fclose(file);
  pool_destroy();
}

int collect_text(int /*level*/, GedNode* node, void* texts, void* /*unused*/) {
  static_cast<std::vector<std::string>*>(texts)->emplace_back(node->text, static_cast<std::size_t>(node->text_length));
  return 1;
}

// Every line's text of every record of the file, read as a UTF-8 file is.
std::vector<std::string> texts_read_as_utf8(const char* path) {
  std::vector<std::string> texts;
  std::FILE* file = ged_open_gedcom(path);
  if (file == nullptr) return texts;
  set_stream_charset(file, Charset::utf8);
  std::int16_t status = kReadMore;
  while (status == kReadMore) {
    GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
    if (record == nullptr || status == kReadEndOfFile) break;
    ged_traverse(record, 0, 0, collect_text, &texts, nullptr);
    pool_reset();
  }
  forget_stream_charset(file);
  std::fclose(file);
  return texts;
}

// The reader notes what a line's bytes are as it reads them, by whichever of its ways it reads
// the line; a line that is not UTF-8 must reach the fallback however it was read.
TEST_F(RecordCharsetTest, ALineThatIsNotUtf8IsReadByTheFallbackWhereverTheReaderMeetsIt) {
  // A header ahead of the record, so that the record's lines are read straight from the stream's
  // buffer (the file's first line is read byte by byte, before the buffer is filled); or enough
  // lines that the line looked at stands across the end of the first buffer (64 KiB), and is
  // read byte by byte.
  const std::string header = "0 HEAD\n1 CHAR UTF-8\n";
  std::string to_buffer_end = "0 HEAD\n";
  const std::string pad = "1 _PAD " + std::string(60, 'x') + "\n";
  while (to_buffer_end.size() + pad.size() < 65536 - 100) to_buffer_end += pad;
  to_buffer_end += "1 _PAD " + std::string(65536 - 12 - 5 - to_buffer_end.size() - 8, 'x') + "\n";
  const struct {
    const char* where;
    std::string before;  // lines ahead of the record
    std::string record;  // its lines behind "0 @I1@ INDI"
    std::string expected;
    std::size_t fallbacks;
  } cases[] = {
      {"a plain line", header, "1 NAME Ren\xE9 /Roux/\n", "NAME René /Roux/", 1},
      {"two-byte and three-byte characters", header, "1 NAME Jos\xC3\xA9 \xE2\x82\xAC /Roux/\n", "NAME José € /Roux/", 0},
      {"a lead as the value's last byte", header, "1 NAME Ana /Sou\xC3\n", "NAME Ana /SouÃ", 1},
      {"a lead before ASCII", header, "1 NAME A\xC3" "B /Roux/\n", "NAME AÃB /Roux/", 1},
      {"an overlong form", header, "1 NAME \xC0\xAF /Roux/\n", "NAME À¯ /Roux/", 1},
      {"a surrogate", header, "1 NAME \xED\xA0\x80 /Roux/\n", "NAME í\xC2\xA0€ /Roux/", 1},
      {"the record's first line", header, "1 SEX M\n", "@I1@ INDI Ren\xC3\xA9", 1},
      {"a tag", header, "1 N\xC9ME Roux\n", "NÉME Roux", 1},
      {"an id", header, "1 @X\xE9@ _TAG x\n", "@Xé@ _TAG x", 1},
      {"a line without a level", header, "1 TITL Count\nof Mar\xE9\n", "CONT of Maré", 1},
      {"a line across the stream's buffer", to_buffer_end, "1 NAME Ren\xE9 /Roux/\n", "NAME René /Roux/", 1},
  };
  MemoryPool* pool = pool_select(pool_create(4096, sizeof(GedNode)));
  ASSERT_NE(pool, nullptr);
  for (const auto& c : cases) {
    const std::string first_line = c.expected.starts_with("@I1@") ? "0 @I1@ INDI Ren\xE9\n" : "0 @I1@ INDI\n";
    write_text("in.ged", c.before + first_line + c.record + "0 TRLR\n");
    take_fallback_texts();
    const std::vector<std::string> texts = texts_read_as_utf8("in.ged");
    EXPECT_NE(std::find(texts.begin(), texts.end(), c.expected), texts.end()) << c.where;
    EXPECT_EQ(take_fallback_texts(), c.fallbacks) << c.where;
  }
  pool_destroy();
}

}  // namespace
