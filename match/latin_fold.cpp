#include "match/latin_fold.h"

namespace {

constexpr unsigned kFirst = 0xC0;  // À
constexpr unsigned kLast = 0x17F;  // ſ

// Base letters of U+00C0 to U+017F, eight a row. An empty entry is not a letter.
constexpr const char* kBaseLetters[kLast - kFirst + 1] = {
    "A",  "A",  "A",  "A",  "A",  "A",  "AE", "C",   // U+00C0 ÀÁÂÃÄÅÆÇ
    "E",  "E",  "E",  "E",  "I",  "I",  "I",  "I",   // U+00C8 ÈÉÊËÌÍÎÏ
    "D",  "N",  "O",  "O",  "O",  "O",  "O",  "",    // U+00D0 ÐÑÒÓÔÕÖ×
    "O",  "U",  "U",  "U",  "U",  "Y",  "TH", "SS",  // U+00D8 ØÙÚÛÜÝÞß
    "A",  "A",  "A",  "A",  "A",  "A",  "AE", "C",   // U+00E0 àáâãäåæç
    "E",  "E",  "E",  "E",  "I",  "I",  "I",  "I",   // U+00E8 èéêëìíîï
    "D",  "N",  "O",  "O",  "O",  "O",  "O",  "",    // U+00F0 ðñòóôõö÷
    "O",  "U",  "U",  "U",  "U",  "Y",  "TH", "Y",   // U+00F8 øùúûüýþÿ
    "A",  "A",  "A",  "A",  "A",  "A",  "C",  "C",   // U+0100 ĀāĂăĄąĆć
    "C",  "C",  "C",  "C",  "C",  "C",  "D",  "D",   // U+0108 ĈĉĊċČčĎď
    "D",  "D",  "E",  "E",  "E",  "E",  "E",  "E",   // U+0110 ĐđĒēĔĕĖė
    "E",  "E",  "E",  "E",  "G",  "G",  "G",  "G",   // U+0118 ĘęĚěĜĝĞğ
    "G",  "G",  "G",  "G",  "H",  "H",  "H",  "H",   // U+0120 ĠġĢģĤĥĦħ
    "I",  "I",  "I",  "I",  "I",  "I",  "I",  "I",   // U+0128 ĨĩĪīĬĭĮį
    "I",  "I",  "IJ", "IJ", "J",  "J",  "K",  "K",   // U+0130 İıĲĳĴĵĶķ
    "K",  "L",  "L",  "L",  "L",  "L",  "L",  "L",   // U+0138 ĸĹĺĻļĽľĿ
    "L",  "L",  "L",  "N",  "N",  "N",  "N",  "N",   // U+0140 ŀŁłŃńŅņŇ
    "N",  "N",  "N",  "N",  "O",  "O",  "O",  "O",   // U+0148 ňŉŊŋŌōŎŏ
    "O",  "O",  "OE", "OE", "R",  "R",  "R",  "R",   // U+0150 ŐőŒœŔŕŖŗ
    "R",  "R",  "S",  "S",  "S",  "S",  "S",  "S",   // U+0158 ŘřŚśŜŝŞş
    "S",  "S",  "T",  "T",  "T",  "T",  "T",  "T",   // U+0160 ŠšŢţŤťŦŧ
    "U",  "U",  "U",  "U",  "U",  "U",  "U",  "U",   // U+0168 ŨũŪūŬŭŮů
    "U",  "U",  "U",  "U",  "W",  "W",  "Y",  "Y",   // U+0170 ŰűŲųŴŵŶŷ
    "Y",  "Z",  "Z",  "Z",  "Z",  "Z",  "Z",  "S",   // U+0178 ŸŹźŻżŽžſ
};

}  // namespace

const char* latin_base_letters(unsigned char lead, unsigned char next) {
  // U+00C0..U+017F are exactly the two-byte sequences with lead byte C3, C4 or C5.
  if (lead < 0xC3 || lead > 0xC5 || (next & 0xC0) != 0x80) return nullptr;
  const unsigned code_point = ((lead & 0x1Fu) << 6) | (next & 0x3Fu);
  const char* letters = kBaseLetters[code_point - kFirst];
  return letters[0] != '\0' ? letters : nullptr;
}
