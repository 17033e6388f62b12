// Real-looking surnames for benchmarks: real names of several European traditions, compounds of
// common stems and suffixes, and the spelling variants other researchers write (Schmidt/Schmitt,
// Meyer/Maier), drawn with a Zipf-like skew and a fixed seed, so every run sees the same list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::vector<std::string> generate_surnames(std::size_t count, unsigned seed = 1);

// The names generate_surnames draws from, the most frequent first.
const std::vector<std::string>& surname_pool();

// How another researcher might spell the name: the variant numbered `which` (taken modulo
// spelling_variant_count()) applied to its first place in the name; the name unchanged when the
// variant has no place in it. A variant need not keep the name's phonetic code.
std::size_t spelling_variant_count();
std::string spelling_variant(const std::string& name, std::size_t which);

// The names of a file, one a line (CR LF or LF); empty when the file cannot be read.
std::vector<std::string> read_surnames(const char* path);
