// The person summary: the flat picture of one individual that the matching side works on, and
// its line in a person database file (.STD).
//
// A .STD file is a sequence of lines, one per person, with no header and no trailer. Each line
// holds sixteen single fields (surname, marrNumber, childNumber, givenName, submitterNo, xref,
// sex, birthDate, birthPlace, deathDate, deathPlace, dadGvnName, momSurname, mothersMom,
// mothersDad, fathersMom), then six fields for each marriage and three for each child, then
// CR LF. Every field is its text followed by "|" (a terminator: the last field has one too), with
// trailing blanks removed but never its first character. There is no quoting: no field may hold
// "|", CR, LF or NUL. Example, a woman with one marriage and two children:
//
//   MILLER|1|2|Anna Maria|17|I25|F|3 MAR 1851|Linz|||MILLER|HUBER||GRUBER||BAUER|Josef|1870|Wels||BAUER|Karl|1871||Rosa|1873|1874|
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// Most characters each field holds (its array has room for the terminator besides).
namespace summary_width {
inline constexpr int kSurname = 24;
inline constexpr int kMarrNumber = 1;
inline constexpr int kChildNumber = 2;
inline constexpr int kGivenName = 24;
inline constexpr int kSubmitterNo = 6;
inline constexpr int kXref = 15;
inline constexpr int kSex = 1;
inline constexpr int kDate = 11;
inline constexpr int kPlace = 35;
inline constexpr int kName = 24;  // every other name field
}  // namespace summary_width

inline constexpr int kMaxMarriages = 3;
inline constexpr int kMaxChildren = 12;

struct MarriageEntry {
  char spouseSurname[summary_width::kName + 1];
  char spouseGivenName[summary_width::kName + 1];
  char marriageDate[summary_width::kDate + 1];
  char marriagePlace[summary_width::kPlace + 1];
  char momInLaw[summary_width::kName + 1];  // surname of the spouse's mother
  char dadInLaw[summary_width::kName + 1];  // surname of the spouse's father
};

struct ChildEntry {
  char chGivenName[summary_width::kName + 1];
  char chBirthDate[summary_width::kDate + 1];
  char chDeathDate[summary_width::kDate + 1];
};

struct PersonSummary {
  char surname[summary_width::kSurname + 1];
  char marrNumber[summary_width::kMarrNumber + 1];    // the marriage count, as text
  char childNumber[summary_width::kChildNumber + 1];  // the child count, as text
  char givenName[summary_width::kGivenName + 1];
  char submitterNo[summary_width::kSubmitterNo + 1];  // conversion run that produced the line
  char xref[summary_width::kXref + 1];                // the individual's id, without "@"
  char sex[summary_width::kSex + 1];
  char birthDate[summary_width::kDate + 1];
  char birthPlace[summary_width::kPlace + 1];
  char deathDate[summary_width::kDate + 1];
  char deathPlace[summary_width::kPlace + 1];
  MarriageEntry marriages[kMaxMarriages];
  char dadGvnName[summary_width::kName + 1];  // the father's surname
  char momSurname[summary_width::kName + 1];
  char mothersMom[summary_width::kName + 1];
  char mothersDad[summary_width::kName + 1];
  char fathersMom[summary_width::kName + 1];
  ChildEntry children[kMaxChildren];
};

// Empties every field.
void clear_summary(PersonSummary* summary);

// Appends the summary's line (with this many marriage and child groups, at most 3 and 12) to the
// file, then clears the summary, and returns the line's length in bytes. The counts are the
// caller's and are left alone.
std::size_t write_summary_line(std::FILE* file, PersonSummary* summary, int marriage_count, int child_count);
// The same line as text, without its CR LF.
std::string summary_line_text(const PersonSummary& summary, int marriage_count, int child_count);

// Reads one field into text (room for max_length + 1 bytes): true, or false at end of file.
// CR, LF and NUL bytes are skipped wherever they stand. A field longer than max_length keeps its
// first max_length characters; the rest, up to its "|", is passed over.
bool read_summary_field(std::FILE* file, char* text, int max_length);

enum class SummaryReadMode { Sequential, Keyed };

// Shared by the reads of one compare: a sequential read (your person) sets both from its line; a
// keyed read (their persons) takes only lines with the wanted code and another submitter, and
// tells where the line it took begins.
struct SummarySelection {
  std::int32_t wanted_code;
  std::int32_t excluded_submitter;
  std::int32_t taken_offset = -1;
};

// The counts that come with a summary read.
struct SummaryCounts {
  int marriages;
  int children;
};

// One line as read, with how far the file let it be read.
struct ParsedSummaryLine {
  enum Stage : std::uint8_t {
    kNothing,    // the file ended before the surname
    kSurname,    // ... before the submitter number
    kSubmitter,  // ... before the end of the line
    kWhole,
  };
  Stage stage = kNothing;
  std::int32_t code = 0;       // the surname's code as a number
  std::int32_t submitter = 0;  // submitterNo as a number
  SummaryCounts counts{};
  PersonSummary summary{};
};

// Reads the line at the file's position into *line, as far as the file lets it.
void parse_summary_line(std::FILE* file, ParsedSummaryLine* line);

// Skips the line end (and stray NUL bytes) in front of the next summary line: false at the end of
// the file. A reader that indexes lines by where they begin calls it before taking the position.
bool at_next_summary_line(std::FILE* file);

// Reads the next person: in file order (sequential), or the next line their database's index
// holds under the wanted code whose submitter is not the excluded one (keyed). False at the end,
// or when the line is cut short by the end of the file.
bool read_summary_line(std::FILE* file, PersonSummary* summary, SummaryCounts* counts,
                       SummaryReadMode mode, SummarySelection* selection);
