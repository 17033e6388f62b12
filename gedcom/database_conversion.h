// A GEDCOM file converted into a person database (BASE.STD, BASE.hsh, BASE.SRT), all or nothing.
#pragma once

// Converts the GEDCOM file into the database with the base path (yourDB, theirDB): its persons
// are added to the database, or, with begin_new, replace what it held. Every failure is fatal
// (through the message sink), and leaves the database and `submit` as they were.
void convert_into_database(const char* gedcom_path, const char* base, bool begin_new);
