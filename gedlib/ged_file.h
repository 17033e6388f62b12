// The library's checked file operations.
//
// Each one does what its POSIX or stdio counterpart does and, when that fails, reports its error
// number through ged_error_at with the file's path and the system's reason: a seek 401, a read
// 402, a write 408, an open 409, a stream open 410, a close 416. The caller then fails its own
// operation. The operations on a handle know its path from the open that made it.
//
// ged_fopen is the system's one way to open a stream: the grammar, the GEDCOM files, the
// submission file, the chain files, the rules and the person files are all opened through it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Positions a file handle (origin SEEK_SET, SEEK_CUR or SEEK_END): 1, or -1 (error 401).
int ged_seek(int handle, std::int32_t offset, int origin);

// Reads up to count bytes at the handle's position: the bytes read, or -1 (error 402).
ssize_t ged_read(int handle, void* buffer, std::size_t count);

// Writes count bytes at the handle's position: the bytes written, or -1 (error 408).
ssize_t ged_write(int handle, const void* buffer, std::size_t count);

// Reads or writes count bytes at an offset without moving the position, in one system call
// (pread/pwrite): the table files' bucket transfers. Errors as ged_read and ged_write.
ssize_t ged_read_at(int handle, void* buffer, std::size_t count, std::uint32_t offset);
ssize_t ged_write_at(int handle, const void* buffer, std::size_t count, std::uint32_t offset);

// The length of the file behind a handle, or -1 (error 401: it is found by seeking to the end).
std::int64_t ged_file_length(int handle);

// Sets the length of the file behind a handle, cutting it or extending it with zero bytes:
// 1, or -1 (error 408).
int ged_set_length(int handle, std::uint32_t length);

// Opens a file handle (open(2) flags and permissions): the handle, or -1 (error 409). The handle
// is never 0, which the table record reserves for "no file".
int ged_open(const char* path, int flags, int permissions);

// Makes and opens a new file from a template ending in six X characters, replaced so that no
// existing file has the name (mkstemp): the handle, or -1 (error 409). Never 0, as ged_open.
int ged_open_unique(char* name_template);

// Opens a buffered stream: the stream, or null (error 410).
std::FILE* ged_fopen(const char* path, const char* mode);

// Closes a handle: 0, or -1 (error 416).
int ged_close(int handle);

// The path a handle was opened with by ged_open or ged_open_unique, until ged_close; null for any
// other handle. For reports about the file that the operations above cannot make themselves
// (a file that ends inside a record, say).
const char* ged_file_path(int handle);

// How many reads and writes the operations above have made: for benchmarks and for tests of
// the table files' cost (one read per bucket visited, one write per bucket modified).
struct GedIoCounters {
  std::uint64_t reads;
  std::uint64_t writes;
};
GedIoCounters ged_io_counters();
