// The number of the line at a byte offset of a GEDCOM file, for messages that send the user to
// the line to mend.
#pragma once

#include <cstdint>

// The 1-based number of the line that holds byte `offset` of the file at `path`. Every line end
// the reader accepts counts once: CR LF, LF CR, LF and CR. Zero when the file cannot be read.
std::uint32_t line_number_at(const char* path, long offset);
