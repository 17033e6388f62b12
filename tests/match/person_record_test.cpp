/*
 * Tests PersonRecord, the form in which PersonRecordBuffer keeps a parsed summary line. A line
 * parsed, held, turned back into a PersonSummary and written out must give the same bytes.
 * Marriage and child indexes past the line's counts read as empty text. The sound codes and date
 * spans the record works out must equal what surname_code and date_evidence_span give for the same
 * text.
 */
#include "match/person_record.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "match/name_code.h"
#include "match/rule_evidence.h"

namespace {

// A line parsed, held as a record and written back from it.
std::string round_trip(const char* line, PersonRecordBuffer* buffer, const PersonRecord** record) {
  // fmemopen reads the literal in place, and in read mode it does not write, so casting away const
  // only satisfies its signature.
  std::FILE* in = fmemopen(const_cast<char*>(line), std::strlen(line), "rb");
  ParsedSummaryLine parsed;
  parse_summary_line(in, &parsed);
  std::fclose(in);
  *record = &buffer->hold(parsed.summary, parsed.counts, parsed.code, parsed.submitter);
  PersonSummary again{};
  (*record)->to_summary(&again);
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  // The counts come from the record, because write_summary_line writes as many marriages and
  // children as it is told.
  write_summary_line(out, &again, (*record)->counts().marriages, (*record)->counts().children);
  std::fclose(out);
  // open_memstream sets text and size when the stream is closed, so the string is built only after
  // fclose and the buffer is then freed.
  std::string written(text, size);
  std::free(text);
  return written;
}

TEST(PersonRecord, HoldsEveryFieldOfTheLine) {
  // The three lines have one marriage and two children, none of either, and three marriages with
  // no children.
  const char* lines[] = {
      "MILLER|1|2|Anna Maria|17|I25|F|3 MAR 1851|Linz|||MILLER|HUBER||GRUBER||BAUER|Josef|1870|Wels||BAUER|"
      "Karl|1871||Rosa|1873|1874|\r\n",
      "SMITH|0|0|John|3|I1|M||||||||||\r\n",
      "NOVAK|3|0|Jana|2|I9|F||||||||||A|a|1|x|y|z|B|b|2|x|y|z|C|c|3|x|y|z|\r\n",
  };
  for (const char* line : lines) {
    PersonRecordBuffer buffer;
    const PersonRecord* record = nullptr;
    // The comparison includes the final \r\n, so neither content nor line ending may change on the
    // way through.
    EXPECT_EQ(round_trip(line, &buffer, &record), line);
  }
}

// The rules read a person's first marriage and child even when the line has none.
TEST(PersonRecord, EntriesPastTheLinesAreEmpty) {
  PersonRecordBuffer buffer;
  const PersonRecord* record = nullptr;
  round_trip("MILLER|1|1|Anna|17|I25|F||||||||||BAUER|Josef|1870|Wels|||Karl|1871||\r\n", &buffer, &record);
  EXPECT_STREQ(record->marriage(0, 0), "BAUER");
  EXPECT_STREQ(record->child(0, 1), "1871");
  // Asks for a second marriage of a line that has one, and below for child 11 of a line with two;
  // both give empty text rather than failing.
  EXPECT_STREQ(record->marriage(1, 0), "");
  EXPECT_STREQ(record->child(11, 2), "");

  // The same buffer takes a second record, and record now points at that one.
  round_trip("SMITH|0|0|John|3|I1|M||||||||||\r\n", &buffer, &record);
  EXPECT_EQ(record->counts().marriages, 0);
  EXPECT_STREQ(record->marriage(0, 0), "");
  EXPECT_STREQ(record->child(0, 0), "");
}

// What the record works out once is what the operators make of the texts.
TEST(PersonRecord, SoundCodesAndDateSpansAsTheOperatorsReadThem) {
  struct Row {
    const char* name;
    const char* date;
  } rows[] = {{"Schmidt", "ABT 1850"}, {"", ""}, {"123", "3 Sep 1"}, {"Østergaard", "BET 1801 AND 1803"}, {"A", "nonsense"}};
  for (const Row& row : rows) {
    PersonSummary summary{};
    std::strcpy(summary.momSurname, row.name);
    std::strcpy(summary.deathDate, row.date);
    PersonRecordBuffer buffer;
    const PersonRecord& record = buffer.hold(summary, {0, 0}, 0, 0);
    const SurnameCode code = surname_code(row.name);
    // A surname beginning with a letter is stored as its key plus one, anything else as 0. A
    // letter surname whose key is 0 thus stores 1 and stays distinct from no code; "" and "123"
    // give 0.
    const std::uint32_t expected = code.begins_with_letter() ? surname_code_key(code) + 1 : 0;
    EXPECT_EQ(record.sound(PersonRecord::sound_slot(PersonRecord::kMomSurname)), expected) << row.name;

    const std::optional<DaySpan> span = record.span(PersonRecord::date_slot(PersonRecord::kDeathDate));
    const std::optional<DaySpan> wanted = date_evidence_span(row.date);
    // Whether a date parses must agree on both sides, and a parsed span must match at both ends.
    ASSERT_EQ(span.has_value(), wanted.has_value()) << row.date;
    if (span) {
      EXPECT_EQ(span->earliest, wanted->earliest);
      EXPECT_EQ(span->latest, wanted->latest);
    }
  }
  // -1 marks a field without a slot: the birth place has no sound code and the surname no date
  // span.
  EXPECT_EQ(PersonRecord::sound_slot(PersonRecord::kBirthPlace), -1);
  EXPECT_EQ(PersonRecord::date_slot(PersonRecord::kSurname), -1);
}

}  // namespace
