// The two questions the compare dialog asks before a conversion: which GEDCOM file, and, when
// the side's database exists already, whether to add to it or begin it anew.
#pragma once

#include <final/final.h>

#include <optional>
#include <string>

class SurnameIndex;

// The "Open a File" dialog listing the GEDCOM files (*.GED in any letter case) of the current
// directory; the chosen file's whole path, or nothing when the user cancels.
std::optional<std::string> choose_gedcom_file(finalcut::FWidget* parent);

enum class DatabaseOption : int { addMoreRecords = 0, beginNewDatabase = 1 };

// Asks "Option To Add More Records" about the side's existing database. On "~B~egin New
// Database" the index is cleared (its .STD file deleted), so the conversion that follows starts
// a new database; "~A~dd More Records" and a cancelled dialog leave the database as it is.
void ask_database_option(finalcut::FWidget* parent, SurnameIndex* index);
