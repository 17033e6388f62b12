// The character sets a GEDCOM file may be written in, and their decoding to UTF-8.
//
// Everything the engine hands on is UTF-8. A file declares its set on the header's CHAR line
// (charset_named), or shows it by a byte-order mark (charset_of_byte_order_mark); its text is
// then decoded value by value (append_utf8), or, for UTF-16, as a stream of whole buffers
// (utf16_to_utf8) before the lines are split.
//
// Choices made here, for every caller:
// - A file whose bytes are not what it declares is read by one fallback: valid UTF-8 as UTF-8,
//   else code page 1252 (the usual set of 8-bit files written on Windows). ASCII files take
//   the same road for their bytes of 0x80 and above.
// - The code pages are plain 128-entry tables (checked against glibc's iconv by the tests): no
//   locale or gconv modules needed at run time, and a byte costs one table lookup.
// - Bytes a set leaves undefined (code page 1252's 81, 8D, 8F, 90, 9D; ANSEL's gaps) become
//   U+FFFD, visible in the output, rather than C1 controls that a terminal might act upon.
// - ANSEL's combining marks precede their letter; in UTF-8 they follow it, composed to the
//   precomposed letter where Unicode has one (NFC). A mark whose following character is a blank
//   follows the blank (Unicode's own way of showing a mark alone); a mark at the end of a text
//   or before a line end (or another control character) stays a lone combining character.
//   Decode a value only after its CONC pieces are joined, so that a mark split from its letter
//   by a CONC still finds it.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

enum class Charset { utf8, ascii, ansel, cp1252, cp437, cp850, utf16le, utf16be };

// The set a GEDCOM header's CHAR value names, in any letter case with blanks around it trimmed:
// "ANSEL"; "ANSI", "IBM WINDOWS", "WINDOWS-1252" (cp1252); "IBMPC", "IBM PC" (cp437);
// "IBM DOS" (cp850); "ASCII", "ANSI X3.4"; "UTF-8", "UTF8", "UNICODE" (utf8). nullopt for a name
// it does not know. "UNICODE" is utf8: a UTF-16 file is known by its byte-order mark before its
// CHAR line can be read, so a header readable byte by byte that says UNICODE is 8-bit text, and
// the programs that write it so mean UTF-8.
std::optional<Charset> charset_named(std::string_view char_value);

// The set a file's first bytes show by a byte-order mark (UTF-8 EF BB BF, UTF-16 LE FF FE,
// UTF-16 BE FE FF), and the mark's length in bytes; nullopt without one.
std::optional<std::pair<Charset, std::size_t>> charset_of_byte_order_mark(std::string_view first_bytes);

// Whether the text is valid UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no
// sequence cut short. Runs of ASCII are checked 8 bytes at a time, so checking every value of a
// UTF-8 file costs little.
bool is_valid_utf8(std::string_view text);

// Appends the text, written in the given set, to out as UTF-8.
// - utf8: appended as is when valid, else the whole text is decoded as cp1252.
// - ascii: bytes of 0x80 and above are decoded as cp1252.
// - ansel, cp1252, cp437, cp850: by the set's table (see above for marks and undefined bytes).
// - utf16le, utf16be: as utf16_to_utf8, with an odd last byte or a lone high surrogate at the
//   end becoming U+FFFD.
void append_utf8(Charset charset, std::string_view text, std::string* out);

// Decodes UTF-16 (utf16le; any other set is read as big-endian) to UTF-8 appended to out, for a
// reader that converts a file buffer by buffer: decodes as far as whole code units allow and
// returns the number of bytes of `in` consumed. An odd last byte, or a high surrogate whose
// low half is not in `in` yet, is left for the next call (at the end of the file, the caller
// turns what is left into U+FFFD). Unpaired surrogates become U+FFFD.
std::size_t utf16_to_utf8(Charset utf16le_or_be, std::string_view in, std::string* out);
