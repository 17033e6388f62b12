// Real-looking surnames for benchmarks: real names of several European traditions, compounds of
// common stems and suffixes, and the spelling variants other researchers write (Schmidt/Schmitt,
// Meyer/Maier), drawn with a Zipf-like skew and a fixed seed, so every run sees the same list.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::vector<std::string> generate_surnames(std::size_t count, unsigned seed = 1);

// The names of a file, one a line (CR LF or LF); empty when the file cannot be read.
std::vector<std::string> read_surnames(const char* path);
