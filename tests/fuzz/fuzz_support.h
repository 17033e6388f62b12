// What every fuzz harness shares: a private working directory, a message sink whose fatal end
// unwinds back into the harness instead of ending the process, and the clean-up that makes the
// next input start from the same state as the first.
//
// The engine reports a fatal condition by ending the program. For a harness that is an ordinary
// outcome of a bad input, not a crash: the installed MessageUi throws ProgramEnded from
// end_process, run_one_input catches it, and then closes the streams and descriptors and
// destroys the memory pools the unwound code left behind (they are tracked through linker
// wrappers, see fuzz_support.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace fuzz {

// Thrown by the harnesses' MessageUi where the program would end.
struct ProgramEnded {
  int status;
};

// Once per process: creates a private temporary directory (removed at exit), installs the throwing MessageUi and a quiet library error handler, and sends standard output
// to /dev/null (the engine's listings would only slow the fuzzer down).
void set_up_process();

// Runs one input's work in the private directory (the current directory while it runs, so the
// files the engine reads by name are found there). A ProgramEnded is caught; afterwards every stream, descriptor and pool
// the work opened and did not give back is released, and no pool is current.
// True when the work ran to its end, false when it ended the program.
bool run_one_input(const std::function<void()>& work);

// Writes the bytes into a file of the current directory (replacing it); inside the work only.
void write_file(const char* name, const std::uint8_t* data, std::size_t size);
void write_file(const char* name, const std::string& text);

// The library error numbers reported during the current input.
int errors_reported();

// Fails loudly (abort, so the fuzzer keeps the input) when a harness's own check does not hold.
#define FUZZ_CHECK(condition) ::fuzz::check((condition), #condition, __FILE__, __LINE__)
void check(bool holds, const char* what, const char* file, int line);

}  // namespace fuzz
