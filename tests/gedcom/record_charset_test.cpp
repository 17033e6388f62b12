// What a GEDCOM file's start says of its character set, and records read from a registered
// stream reaching the nodes as UTF-8.
#include "gedcom/record_charset.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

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

}  // namespace
