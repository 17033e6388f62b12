// Decoding GEDCOM text to UTF-8: checking UTF-8 (which the reader does for every value of a
// UTF-8 file) and decoding code page 1252, ANSEL and UTF-16, on about 1 MB of GEDCOM lines made
// here: plain ASCII lines, and lines where about one character in twelve is accented.
// Each text is decoded whole and, as the reader meets it, value by value (one call per line).
//
// With KINFOLD_GEDCOM naming a GEDCOM file (e.g. one written by the shared generator), the UTF-8
// check also runs on that file, whole, record by record and line by line: compare with bench_gedcom_read on the
// same file, the reader's own speed.
//
// Counter: bytes_per_second of input.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "gedlib/charset.h"

namespace {

constexpr int kPersons = 10000;

// The same person lines in one set: `accented` gives the set's bytes for ü, é, ñ and ß.
struct Spelling {
  std::string_view u_umlaut, e_acute, n_tilde, sharp_s;
};

std::string gedcom_lines(const Spelling* accented) {
  const auto pick = [&](std::string_view plain, std::string_view Spelling::*letter) {
    return std::string(accented != nullptr ? accented->*letter : plain);
  };
  const std::string u = pick("u", &Spelling::u_umlaut);
  const std::string e = pick("e", &Spelling::e_acute);
  const std::string n = pick("n", &Spelling::n_tilde);
  const std::string ss = pick("ss", &Spelling::sharp_s);
  std::string text;
  for (int i = 0; i < kPersons; ++i) {
    const std::string id = std::to_string(i);
    text += "0 @I" + id + "@ INDI\n1 NAME J" + u + "rgen Ren" + e + " /M" + u + "ller-Nu" + n + "ez/\n";
    text += "1 SEX M\n1 BIRT\n2 DATE 12 MAR 18" + id.substr(0, 2) + "\n2 PLAC Gro" + ss + "z" + u + "rich, Z" + u +
            "rich\n1 FAMS @F" + id + "@\n";
  }
  return text;
}

const std::string& text_in(Charset charset) {
  static const Spelling kUtf8{"ü", "é", "ñ", "ß"};
  static const Spelling kCp1252{"\xFC", "\xE9", "\xF1", "\xDF"};
  static const Spelling kAnsel{"\xE8u", "\xE2" "e", "\xE4n", "\xCF"};
  static const std::string ascii = gedcom_lines(nullptr);
  static const std::string utf8 = gedcom_lines(&kUtf8);
  static const std::string cp1252 = gedcom_lines(&kCp1252);
  static const std::string ansel = gedcom_lines(&kAnsel);
  static const std::string utf16le = [] {
    std::string bytes;
    for (const char c : ascii) bytes += std::string{c, '\0'};
    return bytes;
  }();
  switch (charset) {
    case Charset::ascii: return ascii;
    case Charset::cp1252: return cp1252;
    case Charset::ansel: return ansel;
    case Charset::utf16le: return utf16le;
    default: return utf8;
  }
}

// The text's records (each from a line of level 0 to the next), as a reader might check them.
std::vector<std::string_view> records_of(const std::string& text) {
  std::vector<std::string_view> records;
  std::size_t begin = 0;
  for (std::size_t next; (next = text.find("\n0 ", begin)) != std::string::npos; begin = next + 1) {
    records.push_back(std::string_view(text).substr(begin, next + 1 - begin));
  }
  records.push_back(std::string_view(text).substr(begin));
  return records;
}

std::vector<std::string_view> lines_of(const std::string& text) {
  std::vector<std::string_view> lines;
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    lines.push_back(std::string_view(text).substr(begin, end - begin));
  }
  return lines;
}

void BM_IsValidUtf8(benchmark::State& state, Charset which) {
  const std::string& text = text_in(which);
  for (auto _ : state) benchmark::DoNotOptimize(is_valid_utf8(text));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_IsValidUtf8, ascii, Charset::ascii);
BENCHMARK_CAPTURE(BM_IsValidUtf8, accented, Charset::utf8);

void BM_IsValidUtf8PerLine(benchmark::State& state, Charset which) {
  const std::string& text = text_in(which);
  const std::vector<std::string_view> lines = lines_of(text);
  for (auto _ : state) {
    for (const std::string_view line : lines) benchmark::DoNotOptimize(is_valid_utf8(line));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_IsValidUtf8PerLine, ascii, Charset::ascii);
BENCHMARK_CAPTURE(BM_IsValidUtf8PerLine, accented, Charset::utf8);

const std::string* given_file() {
  static const std::string* const text = []() -> const std::string* {
    const char* path = std::getenv("KINFOLD_GEDCOM");
    std::ifstream file(path != nullptr ? path : "", std::ios::binary);
    if (!file) return nullptr;
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return new std::string(bytes.str());
  }();
  return text;
}

enum class Pieces { whole, records, lines };

void BM_IsValidUtf8File(benchmark::State& state, Pieces pieces) {
  const std::string* text = given_file();
  if (text == nullptr) {
    state.SkipWithError("set KINFOLD_GEDCOM to a GEDCOM file");
    return;
  }
  const std::vector<std::string_view> parts = pieces == Pieces::lines     ? lines_of(*text)
                                              : pieces == Pieces::records ? records_of(*text)
                                                                          : std::vector<std::string_view>{*text};
  for (auto _ : state) {
    for (const std::string_view part : parts) benchmark::DoNotOptimize(is_valid_utf8(part));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}
BENCHMARK_CAPTURE(BM_IsValidUtf8File, whole, Pieces::whole)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IsValidUtf8File, per_record, Pieces::records)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_IsValidUtf8File, per_line, Pieces::lines)->Unit(benchmark::kMillisecond);

void BM_AppendUtf8PerLine(benchmark::State& state, Charset charset) {
  const std::string& text = text_in(charset);
  const std::vector<std::string_view> lines = lines_of(text);
  std::string out;
  for (auto _ : state) {
    for (const std::string_view line : lines) {
      out.clear();
      append_utf8(charset, line, &out);
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_AppendUtf8PerLine, utf8, Charset::utf8);
BENCHMARK_CAPTURE(BM_AppendUtf8PerLine, cp1252, Charset::cp1252);
BENCHMARK_CAPTURE(BM_AppendUtf8PerLine, ansel, Charset::ansel);

void BM_AppendUtf8Whole(benchmark::State& state, Charset charset) {
  const std::string& text = text_in(charset);
  std::string out;
  for (auto _ : state) {
    out.clear();
    append_utf8(charset, text, &out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK_CAPTURE(BM_AppendUtf8Whole, cp1252, Charset::cp1252);
BENCHMARK_CAPTURE(BM_AppendUtf8Whole, ansel, Charset::ansel);
BENCHMARK_CAPTURE(BM_AppendUtf8Whole, utf16le, Charset::utf16le);

}  // namespace

BENCHMARK_MAIN();
