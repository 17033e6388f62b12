// The character set of a GEDCOM file, so that every record's text reaches the actions as UTF-8.
//
// A file names its set in its header ("1 CHAR ANSEL") or by a byte-order mark. The streams that
// read a file are registered with its set; the reader then hands each record it reads here, and
// every line's text is decoded to UTF-8 in the record's own pool. Ids and tags are ASCII in every
// set, so only values change; the offsets of lines in the file stay as they are on disk.
//
// The fallback, for a file without a CHAR line, with a name no one knows, or whose bytes are not
// what it declares (invalid UTF-8 in a "UTF-8" file, 8-bit bytes in an "ASCII" one): a text that
// is valid UTF-8 is taken as UTF-8, any other as code page 1252. The conversion warns once.
//
// UTF-16 files (by their byte-order mark) are read through a UTF-8 copy (utf16_gedcom.h).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>

#include "gedlib/charset.h"

struct GedNode;

struct GedcomCharset {
  Charset charset = Charset::utf8;  // what the records are decoded from
  std::string declared;             // the CHAR line's value as written; "" without one
  bool known = true;                // false: no CHAR line, or a name no set answers to
  std::size_t byte_order_mark = 0;  // its length in bytes, 0 without one
};

// Reads the start of the file for its byte-order mark and its header's CHAR line.
GedcomCharset detect_gedcom_charset(const char* path);

// The records read from the stream are decoded from the set until it is forgotten. Streams
// never registered (the grammar file) are read as they are.
void set_stream_charset(std::FILE* stream, Charset charset);
void forget_stream_charset(std::FILE* stream);

// What the reader found out about a record's bytes as it read them: all below 0x80; valid UTF-8
// (with some at 0x80 or above); or not known (not looked at, or not UTF-8).
enum class RecordBytes { ascii, utf8, unknown };

// Decodes the text of every line of the record, read from the stream, to UTF-8. record_text: all
// the record's text as the reader gathered it, which the lines' texts lie in; `known`, what the
// reader already knows of it. A record that needs nothing done (as nearly every record of a
// UTF-8 file) is passed without a look at its text when the reader knows, with one look else.
void decode_record_text(std::FILE* stream, GedNode* root, std::string_view record_text, RecordBytes known);

// How many texts of the streams' records, since the last call, were not what their set says and
// were read by the fallback (code page 1252); the count starts again at 0.
std::size_t take_fallback_texts();
