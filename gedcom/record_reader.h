// Reads a GEDCOM file one level-0 record at a time into a node tree (node_tree.h).
//
// A record's lines are gathered as text into one buffer from the current pool, then parsed into
// nodes that point into it; the record goes when its pool is reset. Rules of the line syntax:
// - before a level number, white space, CR, LF and Ctrl-Z are skipped silently; so CR LF, LF, CR
//   and LF CR line ends, blank lines and a final Ctrl-Z read alike, and a UTF-8 byte-order mark
//   at the very start of the file is passed over;
// - inside a record (behind its level-0 line), a line that does not begin with a level number
//   continues the line before as a new line of its text: it becomes a "CONT" line with the
//   line's text (from its first byte that is not white space), one level below the line before
//   or beside it where that is a CONT or CONC line, so that every reader of CONT lines sees it;
//   warning 501 (ged_warning.h) names it. Where the line before was left out or dropped, the
//   continuation goes with it, silently. Before a record's first line such text is error 206;
// - an id ("@I1@") holds at most 20 characters, each 20h..7Fh (errors 202, 201), and must close
//   on its line (205); a tag on a line without an id holds at most 31 characters, each 20h..7Fh
//   (errors 204, 203);
// - a line more than one level deeper than the last kept line is dropped;
// - every "NOTE" line, with the "CONT" lines right behind it, is left out, except as the second
//   line of a record (the look-ahead that drops them runs from the second line on).
// Errors are reported with the line concerned and reading goes on; the handler decides the rest.
// A record of more than 1 MiB of text, or one whose levels cannot be parsed, is error 304.
#pragma once

#include <cstdint>
#include <cstdio>

#include "gedlib/ged_node.h"

// Reader status values.
inline constexpr std::int16_t kReadEndOfFile = 0;    // no further line: nothing was read
inline constexpr std::int16_t kReadTooLarge = 1;     // the record did not fit
inline constexpr std::int16_t kReadMore = 2;         // a record was read and another line follows
inline constexpr std::int16_t kReadLastRecord = 3;   // a record was read and the input ended

// Most text one record may have.
inline constexpr std::uint32_t kMaxRecordText = std::uint32_t{1} << 20;

// Buffer sizes the callers start with (a larger record grows its buffer up to kMaxRecordText).
inline constexpr std::uint32_t kDataRecordBuffer = 20000;
inline constexpr std::uint32_t kGrammarRecordBuffer = 6666;
inline constexpr std::uint32_t kPointedRecordBuffer = 2000;

// Opens a GEDCOM file for reading records (ged_fopen, mode "rb": error 410 and null when it
// cannot be opened), with a stream buffer large enough that lines seldom straddle its end.
std::FILE* ged_open_gedcom(const char* path);

// Reads the next record of a stream opened in binary mode. At the end of the input: a root with
// empty text and status 0. Null (and error 304) when the record cannot be read. The texts of a
// stream registered with its character set (record_charset.h) come out decoded to UTF-8.
GedNode* ged_read_record(std::FILE* file, std::int16_t* status, std::uint32_t buffer_size);

// The stream a record is being read from while ged_read_record runs (so that an error handler
// can tell where the reader stands); null otherwise.
std::FILE* ged_stream_being_read();

// While the reader reports an error or a warning of a line: the offset, in the stream being read, of a byte
// of the line concerned; -1 otherwise (and when the line was read from bytes given back).
long ged_error_offset();
