/*
 * Writes and reads the .STD summary lines. On the write side, summary_line_text joins the fields
 * through append_field, and write_summary_line adds CR LF and empties the summary. On the read
 * side, read_summary_field takes one field byte by byte, and parse_summary_line builds a
 * ParsedSummaryLine, noting how far the file let it get. judge then decides whether a read takes,
 * skips or ends at that line. read_summary_line loops over these steps, and in keyed mode it seeks
 * to each offset their index gives.
 */
#include "match/person_summary.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/message_sink.h"
#include "match/name_code.h"
#include "match/name_code_cache.h"
#include "match/person_index.h"

namespace sw = summary_width;

namespace {

// Appends one field to a line: its text without trailing blanks (but never without its first
// character), then the terminating "|".
void append_field(std::string& line, const char* text) {
  // Blanks are stripped only while more than one character is left: "AB  " becomes "AB", a lone "
  // " is kept, and an empty field stays empty.
  std::size_t length = std::strlen(text);
  while (length > 1 && text[length - 1] == ' ') --length;
  line.append(text, length);
  line.push_back('|');
}

int clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// atoi of a field: leading white space, one sign, digits up to the first other character.
int field_number(const char* text) {
  while (*text == ' ' || (*text >= '\t' && *text <= '\r')) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  long value = 0;
  // Digits stop being taken once the value reaches 100000000, so at most nine digits add up and
  // the result fits an int: "12x" gives 12, "" gives 0.
  for (; *text >= '0' && *text <= '9' && value < 100000000; ++text) value = value * 10 + (*text - '0');
  return static_cast<int>(negative ? -value : value);
}

// Reads the fields of a line behind surname, marrNumber, childNumber, givenName and
// submitterNo: false at the end of the file.
bool read_rest_of_line(std::FILE* file, PersonSummary* s, const SummaryCounts& counts) {
  if (!read_summary_field(file, s->xref, sw::kXref) || !read_summary_field(file, s->sex, sw::kSex) ||
      !read_summary_field(file, s->birthDate, sw::kDate) || !read_summary_field(file, s->birthPlace, sw::kPlace) ||
      !read_summary_field(file, s->deathDate, sw::kDate) || !read_summary_field(file, s->deathPlace, sw::kPlace) ||
      !read_summary_field(file, s->dadGvnName, sw::kName) || !read_summary_field(file, s->momSurname, sw::kName) ||
      !read_summary_field(file, s->mothersMom, sw::kName) || !read_summary_field(file, s->mothersDad, sw::kName) ||
      !read_summary_field(file, s->fathersMom, sw::kName)) {
    return false;
  }
  // Only as many groups are read as the counts say; each || chain stops at the field where the
  // file ends, leaving later fields as parse_summary_line cleared them.
  for (int i = 0; i < counts.marriages; ++i) {
    MarriageEntry& m = s->marriages[i];
    if (!read_summary_field(file, m.spouseSurname, sw::kName) || !read_summary_field(file, m.spouseGivenName, sw::kName) ||
        !read_summary_field(file, m.marriageDate, sw::kDate) || !read_summary_field(file, m.marriagePlace, sw::kPlace) ||
        !read_summary_field(file, m.momInLaw, sw::kName) || !read_summary_field(file, m.dadInLaw, sw::kName)) {
      return false;
    }
  }
  for (int i = 0; i < counts.children; ++i) {
    ChildEntry& c = s->children[i];
    if (!read_summary_field(file, c.chGivenName, sw::kName) || !read_summary_field(file, c.chBirthDate, sw::kDate) ||
        !read_summary_field(file, c.chDeathDate, sw::kDate)) {
      return false;
    }
  }
  return true;
}

enum class Verdict { End, Skip, Take };

// What a read makes of a parsed line: a sequential read takes the wanted code and the excluded
// submitter from it; a keyed read passes over another code or the excluded submitter. A line cut
// short by the end of the file ends the read, unless it was passed over before the cut.
Verdict judge(const ParsedSummaryLine& line, SummaryReadMode mode, SummarySelection* selection) {
  const bool keyed = mode == SummaryReadMode::Keyed;
  if (line.stage == ParsedSummaryLine::kNothing) return Verdict::End;
  if (!keyed) {
    // A sequential read sets the code that the following keyed reads must match.
    selection->wanted_code = line.code;
  } else if (line.code != selection->wanted_code) {
    // This is checked before the stage, so a line of another code that is cut short after its
    // surname is skipped rather than ending the read.
    return Verdict::Skip;
  }
  if (line.stage == ParsedSummaryLine::kSurname) return Verdict::End;
  if (!keyed) {
    selection->excluded_submitter = line.submitter;
  } else if (line.submitter == selection->excluded_submitter) {
    return Verdict::Skip;  // a person from the same conversion run is never offered
  }
  // A line with the right code and another submitter that the file cut off before its end ends the
  // read.
  return line.stage == ParsedSummaryLine::kWhole ? Verdict::Take : Verdict::End;
}

}  // namespace

void clear_summary(PersonSummary* summary) { std::memset(summary, 0, sizeof *summary); }

std::string summary_line_text(const PersonSummary& summary, int marriage_count, int child_count) {
  const PersonSummary* s = &summary;
  // Clamped to the array sizes; the caller's counts are passed by value and left unchanged.
  marriage_count = clamp(marriage_count, 0, kMaxMarriages);
  child_count = clamp(child_count, 0, kMaxChildren);
  std::string line;
  line.reserve(512);
  for (const char* field : {s->surname, s->marrNumber, s->childNumber, s->givenName, s->submitterNo, s->xref,
                            s->sex, s->birthDate, s->birthPlace, s->deathDate, s->deathPlace, s->dadGvnName,
                            s->momSurname, s->mothersMom, s->mothersDad, s->fathersMom}) {
    append_field(line, field);
  }
  for (int i = 0; i < marriage_count; ++i) {
    const MarriageEntry& m = s->marriages[i];
    for (const char* field : {m.spouseSurname, m.spouseGivenName, m.marriageDate, m.marriagePlace, m.momInLaw, m.dadInLaw}) {
      append_field(line, field);
    }
  }
  for (int i = 0; i < child_count; ++i) {
    const ChildEntry& c = s->children[i];
    for (const char* field : {c.chGivenName, c.chBirthDate, c.chDeathDate}) append_field(line, field);
  }
  return line;
}

std::size_t write_summary_line(std::FILE* file, PersonSummary* s, int marriage_count, int child_count) {
  std::string line = summary_line_text(*s, marriage_count, child_count);
  line += "\r\n";
  std::fwrite(line.data(), 1, line.size(), file);
  // Cleared after writing, so the caller fills the next person from empty fields.
  clear_summary(s);
  return line.size();
}

bool read_summary_field(std::FILE* file, char* text, int max_length) {
  int length = 0;
  for (;;) {
    const int c = getc_unlocked(file);
    if (c == EOF) {
      // At end of file, what was read so far is still terminated, so the field holds a usable
      // string.
      text[length] = '\0';
      return false;
    }
    if (c == '|') break;
    // These bytes are skipped rather than treated as separators, so reading a line's first field
    // passes over the previous line's CR LF.
    if (c == '\r' || c == '\n' || c == '\0') continue;
    // Characters past max_length are dropped, but reading goes on to the "|" so the next field
    // starts in the right place.
    if (length < max_length) text[length++] = static_cast<char>(c);
  }
  text[length] = '\0';
  return true;
}

void parse_summary_line(std::FILE* file, ParsedSummaryLine* line) {
  PersonSummary* s = &line->summary;
  clear_summary(s);
  line->counts = {0, 0};
  line->stage = ParsedSummaryLine::kNothing;
  if (!read_summary_field(file, s->surname, sw::kSurname)) return;
  // The code is taken as soon as the surname is in, so judge can pass over a line of another code
  // even if the file ends right after it.
  line->code = static_cast<std::int32_t>(surname_code_key(shared_code_cache().code_of(s->surname)));
  line->stage = ParsedSummaryLine::kSurname;
  if (!read_summary_field(file, s->marrNumber, sw::kMarrNumber) ||
      !read_summary_field(file, s->childNumber, sw::kChildNumber) ||
      !read_summary_field(file, s->givenName, sw::kGivenName) ||
      !read_summary_field(file, s->submitterNo, sw::kSubmitterNo)) {
    return;
  }
  // A marrNumber of "5" gives 3 groups; the counts are clamped before read_rest_of_line uses them
  // as array bounds.
  line->counts.marriages = clamp(field_number(s->marrNumber), 0, kMaxMarriages);
  line->counts.children = clamp(field_number(s->childNumber), 0, kMaxChildren);
  line->submitter = field_number(s->submitterNo);
  line->stage = ParsedSummaryLine::kSubmitter;
  if (read_rest_of_line(file, s, line->counts)) line->stage = ParsedSummaryLine::kWhole;
}

bool read_summary_line(std::FILE* file, PersonSummary* summary, SummaryCounts* counts, SummaryReadMode mode,
                       SummarySelection* selection) {
  static ParsedSummaryLine parsed;  // the engine runs on one thread
  const ParsedSummaryLine* line = &parsed;
  for (;;) {
    // Stays -1 in sequential mode, where the file is read from its current position.
    std::int32_t offset = -1;
    if (mode == SummaryReadMode::Keyed) {
      offset = their_db_next_offset(selection->wanted_code);
      if (offset == -1) {
        clear_summary(summary);
        *counts = {0, 0};
        return false;
      }
      if (std::fseek(file, offset, SEEK_SET) != 0) post_message("Seek Error", mcFatal);
    }
    parse_summary_line(file, &parsed);
    switch (judge(*line, mode, selection)) {
      case Verdict::Take:
        // Sequential reads leave taken_offset alone.
        if (mode == SummaryReadMode::Keyed) selection->taken_offset = offset;
        std::memcpy(summary, &line->summary, sizeof *summary);
        *counts = line->counts;
        return true;
      case Verdict::Skip:
        // Only keyed reads are ever skipped, and each skip asks the index for its next offset.
        continue;
      case Verdict::End:
        clear_summary(summary);
        *counts = {0, 0};
        // The walk through their index stops here too, so that the next wanted code starts afresh.
        if (mode == SummaryReadMode::Keyed) their_db_end_walk();
        return false;
    }
  }
}

// Consumes CR, LF and NUL bytes and puts the first other byte back, so the file position is left
// at the start of the next line.
bool at_next_summary_line(std::FILE* file) {
  for (;;) {
    const int c = std::getc(file);
    if (c == EOF) return false;
    if (c != '\r' && c != '\n' && c != '\0') {
      std::ungetc(c, file);
      return true;
    }
  }
}
