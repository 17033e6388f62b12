// Character-set names, byte-order marks, UTF-8 validation, the code-page tables and UTF-16.
// ANSEL has a file of its own (charset_ansel.cpp).

#include "gedlib/charset.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#include "gedlib/charset_internal.h"

using charset_internal::append_code_point;
using charset_internal::ascii_prefix_length;
using charset_internal::kReplacement;

namespace {

char ascii_upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_upper(a[i]) != b[i]) return false;
  }
  return true;
}

std::string_view trim_blanks(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

struct NamedCharset {
  std::string_view name;  // in capitals
  Charset charset;
};

constexpr NamedCharset kCharsetNames[] = {
    {"ANSEL", Charset::ansel},        {"ANSI", Charset::cp1252},       {"IBM WINDOWS", Charset::cp1252},
    {"WINDOWS-1252", Charset::cp1252}, {"IBMPC", Charset::cp437},       {"IBM PC", Charset::cp437},
    {"IBM DOS", Charset::cp850},      {"ASCII", Charset::ascii},       {"ANSI X3.4", Charset::ascii},
    {"UTF-8", Charset::utf8},         {"UTF8", Charset::utf8},         {"UNICODE", Charset::utf8},
};

// The upper halves of the code pages, as the Unicode mapping tables give them (the lower
// halves are ASCII).
using HighHalfCodes = std::array<char16_t, 128>;

constexpr HighHalfCodes kCp1252 = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD,  // 88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,  // 98
    0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7,  // A0
    0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF,  // A8
    0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF,  // B8
    0x00C0, 0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7,  // C0
    0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD, 0x00CE, 0x00CF,  // C8
    0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,  // D0
    0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF,  // D8
    0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,  // E0
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF,  // E8
    0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7,  // F0
    0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,  // F8
};

constexpr HighHalfCodes kCp437 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

constexpr HighHalfCodes kCp850 = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// A character of an upper half already in UTF-8 (2 or 3 bytes, all below U+10000), so that
// decoding a byte is one lookup and one short append.
struct EncodedChar {
  char bytes[3];
  std::uint8_t length;
};
using EncodedHighHalf = std::array<EncodedChar, 128>;

constexpr EncodedHighHalf encode_high_half(const HighHalfCodes& codes) {
  EncodedHighHalf encoded{};
  for (std::size_t i = 0; i < codes.size(); ++i) {
    const char16_t code = codes[i];
    if (code < 0x800) {
      encoded[i] = {{static_cast<char>(0xC0 | (code >> 6)), static_cast<char>(0x80 | (code & 0x3F)), 0}, 2};
    } else {
      encoded[i] = {{static_cast<char>(0xE0 | (code >> 12)), static_cast<char>(0x80 | ((code >> 6) & 0x3F)),
                     static_cast<char>(0x80 | (code & 0x3F))},
                    3};
    }
  }
  return encoded;
}

constexpr EncodedHighHalf kCp1252Encoded = encode_high_half(kCp1252);
constexpr EncodedHighHalf kCp437Encoded = encode_high_half(kCp437);
constexpr EncodedHighHalf kCp850Encoded = encode_high_half(kCp850);

void append_code_page(const EncodedHighHalf& table, std::string_view text, std::string* out) {
  while (!text.empty()) {
    const std::size_t ascii = ascii_prefix_length(text);
    out->append(text.data(), ascii);
    text.remove_prefix(ascii);
    while (!text.empty() && static_cast<unsigned char>(text.front()) >= 0x80) {
      const EncodedChar& encoded = table[static_cast<unsigned char>(text.front()) - 0x80];
      out->append(encoded.bytes, encoded.length);
      text.remove_prefix(1);
    }
  }
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;

std::uint64_t load_word(const unsigned char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// The index, in memory order, of the first byte of a word whose high bit is set in `high` (the
// word masked with kHighBits, not 0).
std::size_t first_byte_with_high_bit(std::uint64_t high) {
  const int bits = std::endian::native == std::endian::little ? std::countr_zero(high) : std::countl_zero(high);
  return static_cast<std::size_t>(bits) / 8;
}

// Whether none of the bytes in [begin, end) has its high bit set, for a range of at most 16 bytes
// (two word reads that may overlap, or byte by byte below 8).
bool short_range_is_ascii(const unsigned char* begin, const unsigned char* end) {
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (size >= 8) return ((load_word(begin) | load_word(end - 8)) & kHighBits) == 0;
  unsigned char any = 0;
  for (const unsigned char* p = begin; p < end; ++p) any |= *p;
  return any < 0x80;
}

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// A run of text whose characters are ASCII or two bytes long (Latin letters with their marks,
// Greek, Cyrillic: nearly every accented name), checked a word at a time with no branch for each
// character, to the text's end (its last few bytes read as the end of a word, which the text's
// start, `begin`, allows when it holds 8 bytes: short values, most of those a file's lines hold,
// need no byte-by-byte tail). Returns where the careful path goes on: at the first word that
// holds a longer character's lead (or a byte that can only be a fault), at a character's start;
// null when the run is not UTF-8.
const unsigned char* skip_two_byte_run(const unsigned char* begin, const unsigned char* p, const unsigned char* end) {
  if constexpr (std::endian::native != std::endian::little) return p;
  constexpr std::uint64_t kLowBits = 0x1E1E1E1E1E1E1E1Eull;
  constexpr std::uint64_t kBelowHigh = 0x7F7F7F7F7F7F7F7Full;
  std::uint64_t lead_pending = 0;  // 0x80 when the last byte read was a lead
  while (p < end) {
    std::uint64_t word;
    std::size_t taken = 8;
    if (end - p >= 8) {
      word = load_word(p);
    } else if (end - begin >= 8) {
      // The last bytes: the word that ends with them, the bytes before p shifted out (zeros,
      // ASCII, come in behind: a lead in the last byte then misses its continuation).
      taken = static_cast<std::size_t>(end - p);
      word = load_word(end - 8) >> (8 * (8 - taken));
    } else {
      break;
    }
    const std::uint64_t top = word & kHighBits;
    const std::uint64_t second = (word << 1) & kHighBits;  // each byte's 0x40 bit, moved to 0x80
    const std::uint64_t third = (word << 2) & kHighBits;   // its 0x20 bit
    const std::uint64_t continuations = top & ~second;     // 10xxxxxx
    const std::uint64_t leads = top & second;              // 11xxxxxx
    if ((leads & third) != 0) break;                       // E0 and above
    // C0 and C1 would be overlong: their bits 1 to 4 are all 0.
    const std::uint64_t low_zero = ~((word & kLowBits) + kBelowHigh) & kHighBits;
    if ((leads & low_zero) != 0) return nullptr;
    // Every continuation follows a lead, and every lead is followed by one.
    if (continuations != ((leads << 8) | lead_pending)) return nullptr;
    lead_pending = leads >> 56;
    p += taken;
  }
  return lead_pending != 0 ? p - 1 : p;
}

}  // namespace

std::size_t charset_internal::ascii_prefix_length(std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    const std::uint64_t high = load_word(bytes + i) & kHighBits;
    if (high != 0) return i + first_byte_with_high_bit(high);
  }
  while (i < text.size() && bytes[i] < 0x80) ++i;
  return i;
}

std::optional<Charset> charset_named(std::string_view char_value) {
  const std::string_view name = trim_blanks(char_value);
  for (const NamedCharset& known : kCharsetNames) {
    if (equal_ignoring_case(name, known.name)) return known.charset;
  }
  return std::nullopt;
}

std::optional<std::pair<Charset, std::size_t>> charset_of_byte_order_mark(std::string_view first_bytes) {
  if (first_bytes.starts_with("\xEF\xBB\xBF")) return std::pair{Charset::utf8, std::size_t{3}};
  if (first_bytes.starts_with("\xFF\xFE")) return std::pair{Charset::utf16le, std::size_t{2}};
  if (first_bytes.starts_with("\xFE\xFF")) return std::pair{Charset::utf16be, std::size_t{2}};
  return std::nullopt;
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* const begin = p;
  const auto* const end = p + text.size();
  while (p < end) {
    // Most values are all ASCII, and most of a file's bytes are: 16 bytes at a time, the last
    // few with one test, and past the ASCII before a sequence in one step.
    if (end - p >= 16) {
      std::uint64_t high = load_word(p) & kHighBits;
      if (high == 0) {
        high = load_word(p + 8) & kHighBits;
        if (high == 0) {
          p += 16;
          continue;
        }
        p += 8;
      }
      p += first_byte_with_high_bit(high);
    } else {
      if (short_range_is_ascii(p, end)) return true;
      while (*p < 0x80) ++p;
    }
    // p is at a byte of 0x80 or more.
    if (*p < 0xE0) {
      const unsigned char* resumed = skip_two_byte_run(begin, p, end);
      if (resumed == nullptr) return false;
      if (resumed != p) {
        p = resumed;
        continue;
      }
    }
    const unsigned char lead = *p;
    const std::size_t left = static_cast<std::size_t>(end - p);
    if (lead < 0xC2) {  // a continuation byte, or the lead of an overlong 2-byte form
      return false;
    } else if (lead < 0xE0) {
      if (left < 2 || !is_continuation(p[1])) return false;
      p += 2;
    } else if (lead < 0xF0) {
      // E0 followed by 80-9F would be overlong; ED followed by A0-BF a surrogate.
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      if (left < 3 || p[1] < low || p[1] > high || !is_continuation(p[2])) return false;
      p += 3;
    } else if (lead < 0xF5) {
      // F0 followed by 80-8F would be overlong; F4 followed by 90-BF above U+10FFFF.
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      if (left < 4 || p[1] < low || p[1] > high || !is_continuation(p[2]) || !is_continuation(p[3])) return false;
      p += 4;
    } else {
      return false;
    }
  }
  return true;
}

void append_utf8(Charset charset, std::string_view text, std::string* out) {
  switch (charset) {
    case Charset::utf8:
      if (is_valid_utf8(text)) {
        out->append(text);
      } else {
        append_code_page(kCp1252Encoded, text, out);
      }
      return;
    case Charset::ascii:
    case Charset::cp1252:
      append_code_page(kCp1252Encoded, text, out);
      return;
    case Charset::cp437:
      append_code_page(kCp437Encoded, text, out);
      return;
    case Charset::cp850:
      append_code_page(kCp850Encoded, text, out);
      return;
    case Charset::ansel:
      charset_internal::append_ansel_utf8(text, out);
      return;
    case Charset::utf16le:
    case Charset::utf16be:
      if (utf16_to_utf8(charset, text, out) < text.size()) append_code_point(kReplacement, out);
      return;
  }
}

std::size_t utf16_to_utf8(Charset utf16le_or_be, std::string_view in, std::string* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  const bool little_endian = utf16le_or_be == Charset::utf16le;
  const auto unit_at = [&](std::size_t at) -> char32_t {
    return little_endian ? bytes[at] | (bytes[at + 1] << 8) : (bytes[at] << 8) | bytes[at + 1];
  };
  const auto is_high_surrogate = [](char32_t unit) { return unit >= 0xD800 && unit < 0xDC00; };
  const auto is_low_surrogate = [](char32_t unit) { return unit >= 0xDC00 && unit < 0xE000; };
  std::size_t at = 0;
  while (at + 2 <= in.size()) {
    const char32_t unit = unit_at(at);
    if (is_high_surrogate(unit)) {
      if (at + 4 > in.size()) break;  // its low half comes with the next buffer
      const char32_t next = unit_at(at + 2);
      if (is_low_surrogate(next)) {
        append_code_point(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00), out);
        at += 4;
        continue;
      }
      append_code_point(kReplacement, out);
    } else if (is_low_surrogate(unit)) {
      append_code_point(kReplacement, out);
    } else {
      append_code_point(unit, out);
    }
    at += 2;
  }
  return at;
}
