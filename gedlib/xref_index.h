// The cross-reference index: where in a GEDCOM file each record's id is defined.
//
// One pass over the file (ending at the trailer line) records, for every line that begins with
// a level number followed by "@ID@", the id's volume and the offset of the line's first digit in
// that volume. A level of more than two digits makes a line that defines nothing. A pointer met later ("@I12@" in a FAMC value) is then resolved with one table
// lookup and one seek instead of a search through the file.
//
// The index is a hash table (gedhash.h) that also keeps the GEDCOM file open: data_path is the
// path of the open volume, data_file its stream, volume its number (-1 for the file the caller
// named, 0 for NAME.G00, 1 for NAME.G01, ...), and spread the first file's length / 160, the
// number of records to expect, so that ids spread over the buckets by their numbers. The table
// takes other keys besides the ids (the conversion keeps its own bookkeeping in it) and is used
// through the gedhash functions like any table.
//
// Entry of an id: key = the characters between the "@" signs (1 to kXrefIdLimit of them), data =
// 6 bytes: the offset (32-bit signed, little-endian), then the volume (16-bit signed,
// little-endian). A volume must therefore stay below 2 GiB; a file as large as that is split
// into volumes.
//
// A file that ends without a trailer line continues in its next volume: NAME.G00 after
// NAME.GED, with the extension in lower case (name.g00) also accepted when the first file's
// extension is written in lower case.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "gedlib/gedhash.h"

struct XrefIndex : GedHashTable {
  // The path the caller gave: the volumes' names are made from it, and volume -1 is reopened
  // under it exactly.
  std::string first_path;
};

// Longest id the index takes; the next character is reported as 405.
inline constexpr std::size_t kXrefIdLimit = 20;

// Size of an id entry's data.
inline constexpr std::uint16_t kXrefEntrySize = 6;

// How many times a volume that will not open is tried before the index gives up on it.
inline constexpr int kXrefVolumeOpenTries = 3;

// Called for each id definition the scan hands to the table, in file order, whatever the
// table's answer (a duplicate replaces the earlier definition and is reported as 406).
using XrefDefinitionObserver = std::function<void(std::string_view id, std::int32_t offset, std::int16_t volume)>;

// Scans the GEDCOM file at gedcom_path (and its continuation volumes) into a new index made by
// gedhash_create (hash_file_name null: a memory table; bucket_count and memory_limit as there),
// copies the index into *index_out and returns index_out, with data_file positioned just behind
// the trailer's final "R". Errors: 404 the table cannot be made, 405 an id of more than
// kXrefIdLimit characters (not indexed), 406 an id that the table already holds (the later
// definition replaces it) or could not take. When the scan ends without a trailer because the
// file or a volume cannot be opened (410, 412), the result is null, but *index_out still holds
// the index and must be destroyed. A null index_out: 404, null.
XrefIndex* xref_index_build(XrefIndex* index_out, const char* gedcom_path, const char* hash_file_name,
                            std::uint32_t bucket_count, std::uint32_t memory_limit,
                            const XrefDefinitionObserver& observer = {});

// Makes path the index's open file, volume -1: opens it with mode (ged_fopen, which reports
// 410), stores the stream in data_file and sets spread from the file's length. Does not close a
// stream the index held before. A null index, a null or empty path or mode: 417, null.
std::FILE* xref_index_attach(XrefIndex* index, const char* path, const char* mode);

// Makes volume the open one: closes data_file and opens the volume's file in its place. When the
// volume is already open, it stays as it is. A volume that cannot be opened is reported (410,
// then 412) and tried again, kXrefVolumeOpenTries times in all; then data_file is null and the
// result is null.
std::FILE* xref_index_open_volume(XrefIndex* index, std::int16_t volume);

// The offset of the line that defines the id a pointer names, with that line's volume opened
// (data_file, not yet positioned), or -1 when the index does not hold the id or the volume cannot
// be opened. The pointer text may begin with "@"; the id runs up to the next "@" or the end.
std::int32_t xref_index_locate(XrefIndex* index, const char* pointer_text);

// Destroys the table (gedhash_destroy) and closes data_file. 1 done, 0 a null index or a table
// that could not be destroyed cleanly (the stream is closed all the same).
std::int16_t xref_index_destroy(XrefIndex* index);
