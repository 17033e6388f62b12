// Character sets: the CHAR names, byte-order marks, UTF-8 validation, the code pages (checked
// byte by byte against glibc's iconv), ANSEL's marks and special letters, UTF-16 split across
// buffers, the fixture files of every set, and the ANSEL test file of the shared data folder.

#include "gedlib/charset.h"

#include <iconv.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/test_support.h"

namespace {

std::string decoded(Charset charset, std::string_view text) {
  std::string out;
  append_utf8(charset, text, &out);
  return out;
}

// The text as UTF-16 code units, for building UTF-16 input from readable UTF-8 literals.
std::u16string utf16_of(std::string_view utf8) {
  std::u16string units;
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0xFF >> (length + 1));
    for (int k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += static_cast<std::size_t>(length);
    if (code >= 0x10000) {
      units.push_back(static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
  }
  return units;
}

std::string bytes_of(const std::u16string& units, Charset order) {
  std::string bytes;
  for (const char16_t unit : units) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    bytes += order == Charset::utf16le ? std::string{low, high} : std::string{high, low};
  }
  return bytes;
}

TEST(CharsetNamed, KnowsTheNamesGedcomFilesUse) {
  const struct {
    std::string_view value;
    std::optional<Charset> charset;
  } cases[] = {
      {"ANSEL", Charset::ansel},          {"ansel", Charset::ansel},
      {"  ANSEL \r", Charset::ansel},     {"ANSI", Charset::cp1252},
      {"IBM WINDOWS", Charset::cp1252},   {"ibm windows", Charset::cp1252},
      {"WINDOWS-1252", Charset::cp1252},  {"IBMPC", Charset::cp437},
      {"IBM PC", Charset::cp437},         {"IBM DOS", Charset::cp850},
      {"ASCII", Charset::ascii},          {"ANSI X3.4", Charset::ascii},
      {"UTF-8", Charset::utf8},           {"utf8", Charset::utf8},
      {"UNICODE", Charset::utf8},         {"Unicode", Charset::utf8},
      {"", std::nullopt},                 {"LATIN1", std::nullopt},
      {"IBMPC2", std::nullopt},           {"UTF-16", std::nullopt},
      {"IBM  WINDOWS", std::nullopt},     {"ANS", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(charset_named(c.value), c.charset) << "'" << c.value << "'";
}

TEST(CharsetOfByteOrderMark, TellsTheSetAndTheMarkLength) {
  using Found = std::optional<std::pair<Charset, std::size_t>>;
  const struct {
    std::string_view first_bytes;
    Found found;
  } cases[] = {
      {"\xEF\xBB\xBF" "0 HEAD", Found{{Charset::utf8, 3}}},
      {"\xFF\xFE" "0\0", Found{{Charset::utf16le, 2}}},
      {"\xFE\xFF" "\0" "0", Found{{Charset::utf16be, 2}}},
      {"\xEF\xBB", std::nullopt},
      {"0 HEAD", std::nullopt},
      {"", std::nullopt},
      {"\xFF", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(charset_of_byte_order_mark(c.first_bytes), c.found);
}

TEST(IsValidUtf8, AcceptsWellFormedTextAndRejectsEveryMalformedSequence) {
  const std::string long_ascii = "0 @I1@ INDI 1 NAME ";  // longer than the 8-byte fast path
  const struct {
    std::string text;
    bool valid;
  } cases[] = {
      {"", true},
      {long_ascii, true},
      {"Müller, Ærø, Señora, Ñuñez", true},
      {long_ascii + "Müller" + long_ascii, true},
      {"\xF0\x9D\x84\x9E", true},                     // U+1D11E, four bytes
      {"\xED\x9F\xBF", true},                         // U+D7FF, last before the surrogates
      {"\xEE\x80\x80", true},                         // U+E000, first after them
      {"\xF4\x8F\xBF\xBF", true},                     // U+10FFFF
      {"\xC2\x80", true},                             // U+0080, the smallest 2-byte form
      {"\xE0\xA0\x80", true},                         // U+0800, the smallest 3-byte form
      {"\xF0\x90\x80\x80", true},                     // U+10000, the smallest 4-byte form
      {"\xC0\xAF", false},                            // overlong "/"
      {"\xC1\xBF", false},                            // overlong
      {"\xE0\x9F\xBF", false},                        // overlong U+07FF
      {"\xF0\x8F\xBF\xBF", false},                    // overlong U+FFFF
      {"\xED\xA0\x80", false},                        // U+D800, a surrogate
      {"\xED\xBF\xBF", false},                        // U+DFFF
      {"\xF4\x90\x80\x80", false},                    // U+110000
      {"\xF5\x80\x80\x80", false},
      {"\xFF", false},
      {"\x80", false},                                // a continuation byte alone
      {"M\xFCller", false},                           // code page 1252 text
      {"M\xC3", false},                               // cut short at the end
      {"\xE2\x82", false},
      {"\xF0\x9D\x84", false},
      {"\xC3(", false},                               // a lead without its continuation
      {"\xE2\x28\xA1", false},
      {long_ascii + "\xE9" + long_ascii, false},      // behind a run the fast path skips
      {long_ascii + long_ascii + "\xC3", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_valid_utf8(c.text), c.valid) << "'" << c.text << "'";
}

TEST(AppendUtf8, DecodesAccentedNamesInEachCodePage) {
  const struct {
    Charset charset;
    std::string_view text;
    std::string_view utf8;
  } cases[] = {
      {Charset::cp1252, "M\xFCller", "Müller"},
      {Charset::cp1252, "\xC6r\xF8", "Ærø"},
      {Charset::cp1252, "Se\xF1ora \xD1u\xF1" "ez", "Señora Ñuñez"},
      {Charset::cp1252, "\x80 \x8A\x9A \x93x\x94", "€ Šš “x”"},
      {Charset::cp1252, "\x81\x8D\x8F\x90\x9D", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {Charset::cp437, "M\x81ller", "Müller"},
      {Charset::cp437, "\x91 \x92 \x86 \x8F", "æ Æ å Å"},
      {Charset::cp437, "Se\xA4ora \xA5u\xA4" "ez", "Señora Ñuñez"},
      {Charset::cp437, "\xC9\xCD\xBB \xE1 \xF8", "╔═╗ ß °"},
      {Charset::cp850, "M\x81ller", "Müller"},
      {Charset::cp850, "\x92r\x9B", "Ærø"},
      {Charset::cp850, "Se\xA4ora \xA5u\xA4" "ez", "Señora Ñuñez"},
      {Charset::cp850, "\xD5 \xB5 \xE5", "ı Á Õ"},
      {Charset::ascii, "Plain text", "Plain text"},
      {Charset::ascii, "M\xFCller", "Müller"},         // bytes beyond ASCII read as cp1252
      {Charset::utf8, "Müller", "Müller"},
      {Charset::utf8, "M\xFCller \xC3", "Müller Ã"},  // not UTF-8 at all: the whole text as cp1252
      {Charset::utf8, "\xC3\xA9 \xE9", "Ã© é"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(decoded(c.charset, c.text), c.utf8) << static_cast<int>(c.charset) << " '" << c.text << "'";
  }
}

// Every upper-half byte of each code page decodes as glibc's iconv decodes it; the bytes iconv
// refuses (cp1252's undefined ones) become U+FFFD.
TEST(AppendUtf8, CodePagesAgreeWithIconvOnEveryByte) {
  const struct {
    Charset charset;
    const char* iconv_name;
  } sets[] = {{Charset::cp1252, "CP1252"}, {Charset::cp437, "CP437"}, {Charset::cp850, "CP850"}};
  for (const auto& set : sets) {
    const iconv_t converter = iconv_open("UTF-8", set.iconv_name);
    if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "iconv has no " << set.iconv_name;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
      char in[1] = {static_cast<char>(byte)};
      char result[8];
      char* in_at = in;
      char* out_at = result;
      std::size_t in_left = 1;
      std::size_t out_left = sizeof result;
      iconv(converter, nullptr, nullptr, nullptr, nullptr);
      const bool converted = iconv(converter, &in_at, &in_left, &out_at, &out_left) != static_cast<std::size_t>(-1);
      const std::string expected = converted ? std::string(result, out_at) : "\uFFFD";
      EXPECT_EQ(decoded(set.charset, std::string_view(in, 1)), expected) << set.iconv_name << " byte " << byte;
    }
    iconv_close(converter);
  }
}

TEST(AppendUtf8, EveryEightBitSetPassesAsciiOnUnchanged) {
  std::string ascii;
  for (int byte = 0; byte < 0x80; ++byte) ascii.push_back(static_cast<char>(byte));
  for (const Charset charset :
       {Charset::utf8, Charset::ascii, Charset::ansel, Charset::cp1252, Charset::cp437, Charset::cp850}) {
    EXPECT_EQ(decoded(charset, ascii), ascii) << static_cast<int>(charset);
  }
}

TEST(AppendUtf8, AppendsToWhatIsThere) {
  std::string out = "1 NAME ";
  append_utf8(Charset::cp1252, "J\xFCrgen", &out);
  append_utf8(Charset::ansel, " /M\xE8uller/", &out);
  EXPECT_EQ(out, "1 NAME Jürgen /Müller/");
}

TEST(AppendUtf8, AnselMovesEachMarkBehindItsLetterAndComposesIt) {
  const struct {
    std::string_view ansel;
    std::string_view utf8;
  } cases[] = {
      {"M\xE8uller", "Müller"},
      {"\xE2" "e", "é"},
      {"\xE9" "C", "Č"},
      {"\xE1" "a\xE3o\xE4n\xE5" "a\xE6g\xE7z\xEA" "a\xEEo\xF0" "c\xF1" "e\xF2" "d", "àôñāğżåőçęḍ"},
      {"\xE0" "a \xF7s \xF3u \xF4" "a \xF9h", "ả ș ṳ ḁ ḫ"},
      {"\xE4N\xE2u\xE4n" "ez", "Ñúñez"},
      // Two marks: composed in canonical order, whichever order ANSEL gives them in.
      {"\xE3\xF2" "e", "ệ"},
      {"\xF2\xE3" "e", "ệ"},
      // Two marks of the same class: their order matters, and only a letter Unicode has is made.
      {"\xE8\xE2u", "ǘ"},
      {"\xE2\xE8u", "ú\u0308"},
      // A mark Unicode has no letter for stays a combining character after the letter.
      {"\xEF" "a", "a\u0310"},
      {"\xF5" "x", "x\u0333"},
      {"\xED\xE2" "e", "é\u0315"},
      {"\xE9" "B", "B\u030C"},
      // On a special letter, on a blank, at the end, before a line end, before an undefined byte.
      {"\xE2\xB2", "ǿ"},
      {"\xE2\xA5", "Ǽ"},
      {"a\xE2 b", "a \u0301b"},
      {"name\xE2", "name\u0301"},
      {"name\xE8\xE2", "name\u0308\u0301"},
      {"\xE2\n", "\u0301\n"},
      {"\xE2\xAF", "\uFFFD\u0301"},
      // More marks than a letter ever carries: kept as they come, uncomposed.
      {"\xE2\xE2\xE2\xE2\xE2\xE2\xE2\xE2\xE2" "e", "e\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301\u0301"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(Charset::ansel, c.ansel), c.utf8) << "'" << c.ansel << "'";
}

TEST(AppendUtf8, AnselSpecialLettersAndUndefinedBytes) {
  const struct {
    std::string_view ansel;
    std::string_view utf8;
  } cases[] = {
      {"\xA1\xA2\xA3\xA4\xA5\xA6", "ŁØĐÞÆŒ"},
      {"\xA7\xA8\xA9\xAA\xAB\xAC\xAD\xAE", "ʹ·♭®±ƠƯʼ"},
      {"\xB0\xB1\xB2\xB3\xB4\xB5\xB6", "ʻłøđþæœ"},
      {"\xB7\xB8\xB9\xBA\xBC\xBD", "ʺı£ðơư"},
      {"\xC0\xC1\xC2\xC3\xC4\xC5\xC6\xC7\xC8", "°ℓ℗©♯¿¡ß€"},
      {"\xBE\xBF\xCD\xCE\xCF", "□■eoß"},  // the GEDCOM additions
      {"\xA1ukasz B\xB5r", "Łukasz Bær"},
      {"\x80\xA0\xAF\xBB\xC9\xCC\xD0\xDF\xFD\xFF", "\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
  };
  for (const auto& c : cases) EXPECT_EQ(decoded(Charset::ansel, c.ansel), c.utf8) << "'" << c.ansel << "'";
}

TEST(Utf16ToUtf8, DecodesBothByteOrdersWithSurrogatePairs) {
  const struct {
    std::u16string units;
    std::string_view utf8;
  } cases[] = {
      {utf16_of("0 HEAD"), "0 HEAD"},
      {utf16_of("Müller Ærø Ñuñez"), "Müller Ærø Ñuñez"},
      {utf16_of("Ł € 漢"), "Ł € 漢"},
      {utf16_of("𝄞 and 😀"), "𝄞 and 😀"},
      {u"\xD834" "A", "\uFFFD" "A"},  // a high surrogate without its low half
      {u"A\xDD1E", "A\uFFFD"},       // a low surrogate alone
      {u"\xDD1E\xD834" "B", "\uFFFD\uFFFD" "B"},
      {u"\xD834\xD834\xDD1E", "\uFFFD𝄞"},
  };
  for (const Charset order : {Charset::utf16le, Charset::utf16be}) {
    for (const auto& c : cases) {
      const std::string in = bytes_of(c.units, order);
      std::string out;
      EXPECT_EQ(utf16_to_utf8(order, in, &out), in.size());
      EXPECT_EQ(out, c.utf8) << (order == Charset::utf16le ? "LE " : "BE ") << c.utf8;
    }
  }
}

// A reader converts a file buffer by buffer: wherever a buffer ends (inside a code unit or
// between the halves of a surrogate pair), the text comes out the same as in one piece.
TEST(Utf16ToUtf8, GivesTheSameTextWhereverTheInputIsSplit) {
  const std::u16string units = utf16_of("1 NAME Jürgen /Müller/ 𝄞😀 Łódź");
  for (const Charset order : {Charset::utf16le, Charset::utf16be}) {
    const std::string in = bytes_of(units, order);
    for (std::size_t split = 0; split <= in.size(); ++split) {
      std::string out;
      const std::string first = in.substr(0, split);
      const std::size_t used = utf16_to_utf8(order, first, &out);
      EXPECT_LE(first.size() - used, 3U) << "at most an odd byte and a high surrogate are left";
      const std::string rest = first.substr(used) + in.substr(split);
      EXPECT_EQ(utf16_to_utf8(order, rest, &out), rest.size());
      EXPECT_EQ(out, "1 NAME Jürgen /Müller/ 𝄞😀 Łódź") << "split at " << split;
    }
  }
}

TEST(Utf16ToUtf8, LeavesAnOddByteAndAnUnpairedHighSurrogateAtTheEnd) {
  std::string out;
  EXPECT_EQ(utf16_to_utf8(Charset::utf16le, std::string_view("A\0B", 3), &out), 2U);
  EXPECT_EQ(out, "A");
  out.clear();
  EXPECT_EQ(utf16_to_utf8(Charset::utf16be, std::string_view("\0A\xD8\x34", 4), &out), 2U);
  EXPECT_EQ(out, "A");
  out.clear();
  EXPECT_EQ(utf16_to_utf8(Charset::utf16be, std::string_view("\0A\xD8\x34\xDD", 5), &out), 2U);
  // The last call of a file: what cannot be completed any more becomes U+FFFD.
  EXPECT_EQ(decoded(Charset::utf16le, std::string_view("A\0B", 3)), "A\uFFFD");
  EXPECT_EQ(decoded(Charset::utf16be, std::string_view("\0A\xD8\x34", 4)), "A\uFFFD");
}

std::optional<std::string> file_text(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The whole file as UTF-8, the way the reader picks its set: a byte-order mark first, then the
// CHAR line, else the fallback (valid UTF-8 as UTF-8, else code page 1252).
std::string whole_file_as_utf8(const std::string& bytes) {
  std::string out;
  if (const auto mark = charset_of_byte_order_mark(bytes)) {
    append_utf8(mark->first, std::string_view(bytes).substr(mark->second), &out);
    return out;
  }
  std::optional<Charset> charset;
  const std::size_t char_line = bytes.find("1 CHAR ");
  if (char_line != std::string::npos) {
    const std::size_t value = char_line + 7;
    charset = charset_named(std::string_view(bytes).substr(value, bytes.find('\n', value) - value));
  }
  append_utf8(charset.value_or(is_valid_utf8(bytes) ? Charset::utf8 : Charset::cp1252), bytes, &out);
  return out;
}

TEST(CharsetFixtures, EveryFileHoldsTheSamePersons) {
  const char* files[] = {"ansel.ged",   "ansi.ged",          "ibmpc.ged",         "ibm-dos.ged",
                         "ascii.ged",   "utf8-bom.ged",      "utf8-no-char.ged",  "utf8-not-utf8.ged",
                         "utf16le.ged", "utf16be.ged"};
  for (const char* name : files) {
    const auto bytes = file_text(std::string(KINFOLD_CHARSET_FIXTURES) + "/" + name);
    ASSERT_TRUE(bytes) << name;
    const std::string text = whole_file_as_utf8(*bytes);
    EXPECT_NE(text.find("1 NAME Jürgen /Müller/"), std::string::npos) << name << ":\n" << text;
    EXPECT_NE(text.find("1 NAME Inés /Núñez/"), std::string::npos) << name << ":\n" << text;
    EXPECT_NE(text.find("0 TRLR"), std::string::npos) << name;
    EXPECT_TRUE(is_valid_utf8(text)) << name;
  }
}

// The GEDCOM 5.5 test file that writes every ANSEL mark on every letter and every special
// character; the decoded rows were checked against Python's NFC normalization.
TEST(AppendUtf8, DecodesTheAnselTestFile) {
  const auto bytes = file_text(std::string(KINFOLD_SHARED_GEDCOM) + "/TGC55CLF.ged");
  if (!bytes) GTEST_SKIP() << "no shared GEDCOM files here";
  const std::string text = decoded(Charset::ansel, *bytes);
  EXPECT_TRUE(is_valid_utf8(text));
  EXPECT_EQ(text.find("\uFFFD"), std::string::npos);
  for (const std::string_view row : {
           "1 CONT      ÄB̈C̈D̈ËF̈G̈ḦÏJ̈K̈L̈M̈\r\n",
           "1 CONT      ǍB̌ČĎĚF̌ǦȞǏJ̌ǨĽM̌\r\n",
           "1 CONT      A̧B̧ÇḐȨF̧ĢḨI̧J̧ĶĻM̧\r\n",
           "1 CONT A1 slash l - uppercase (Ł)\r\n",
           "1 CONT BO right half ring (ʻ)\r\n",
           "1 CONT CF es zet (ß)\r\n",
       }) {
    EXPECT_NE(text.find(row), std::string::npos) << row;
  }
}

}  // namespace
