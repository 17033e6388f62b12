// The files Kinfold ships beside its programs (km.grm, rules, given-names, KINFOLD.HLP and the
// template of submit) are read from the current folder, where the user may keep copies of their
// own; a folder without its own copy reads the installed one, so that an installed program works
// in any folder.
#pragma once

#include <string>

// The folder the shipped files were installed to: $KINFOLD_DATA_DIR when it is set (whether or
// not it exists), else share/kinfold beside the running program's bin/ folder when there is one
// (an install under another prefix than the one built for), else the folder chosen at build
// time when it exists; empty when there is none.
std::string installed_data_dir();

// Where a shipped file is read from: its name when the current folder holds it, else its
// installed copy, else its name again (so that a failure to open it names the file as ever).
std::string data_file_path(const char* name);

// Whether data_file_path finds the file, in the current folder or installed.
bool data_file_available(const char* name);

enum class LocalCopy {
  present,      // the current folder holds the file: nothing was done
  copied,       // the installed template was copied into the current folder
  unavailable,  // neither the current folder nor the installed files hold it
  failed        // the copy could not be made (errno tells why); the folder is unchanged
};

// A shipped file that the programs change (submit collects every converted file's submitter)
// lives in the current folder: when the folder has none, the installed template is copied
// there. *source receives the installed file's path when there is one. Two programs doing this
// at once make one copy: the file appears whole, and an existing one is never replaced.
LocalCopy provide_local_copy(const char* name, std::string* source);
