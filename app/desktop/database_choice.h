// The two questions the compare dialog asks before a conversion: which GEDCOM file, and, when
// the side's database exists already, whether to add to it or begin it anew.
#pragma once

#include <final/final.h>

#include <optional>
#include <string>

// The "Open a File" dialog listing the GEDCOM files (*.GED in any letter case) of the current
// directory; the chosen file's whole path, or nothing when the user cancels.
std::optional<std::string> choose_gedcom_file(finalcut::FWidget* parent);

enum class DatabaseOption : int { addMoreRecords = 0, beginNewDatabase = 1 };

// Asks "Option To Add More Records" about the side's existing database: add the file's persons
// to it, or begin it anew. Nothing when the user cancels (Esc, Cancel, the close icon): then
// nothing is to be converted.
std::optional<DatabaseOption> ask_database_option(finalcut::FWidget* parent);

// Asks whether to go on although "your" and "their" GEDCOM files are the same file; true for Yes.
bool confirm_same_file(finalcut::FWidget* parent);
inline constexpr const char kSameFileQuestion[] =
    "Your file and their file are the same file: compare it with itself?";
