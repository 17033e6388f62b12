/*
 * Holds the help text of every kinfold-cli command as constant tables and prints it. Each
 * command's arguments, files and statuses are arrays of term/text pairs, gathered by span into one
 * kCommandHelps entry, whose order is the order of the command list. The printers wrap text at 79
 * columns, counting UTF-8 characters rather than bytes: print_wrapped does the filling, and the
 * paragraph, item and status printers lay out indents around it. find_command_help looks an entry
 * up by name for the per-command help and for the usage-error lines.
 */
#include "app/cli/command_help.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/cli/cli_commands.h"
#include "gedlib/data_files.h"

namespace {

// Lines end by column 79; print_wrapped only breaks between words, so a single word longer than
// that still overruns it.
constexpr std::size_t kWidth = 79;

// ---- the commands ----------------------------------------------------------------------------

constexpr HelpItem kCodeArguments[] = {
    {"NAME...", "the names to code; each prints its code on a line of its own"},
    {"-", "read the names from standard input instead, one a line (CR LF line ends are read as LF)"},
};
// Status tables list only codes other than 0 and 2: print_command_help adds those two itself and
// sorts these around the 2.
constexpr HelpItem kCodeStatuses[] = {
    {"1", "standard input could not be read"},
};

constexpr HelpItem kTableArguments[] = {
    {"FILE", "a table file: a person index (yourDB.hsh, theirDB.hsh) or a spilled temporary table"},
};
constexpr HelpItem kTableFiles[] = {
    {"FILE", "read only, never changed"},
};
constexpr HelpItem kTableStatuses[] = {
    {"1", "the file cannot be opened, is not a table, is shorter than its header says or has a damaged "
          "chain (the damage is named on standard error)"},
};

// Shared by xref and records, which take the same single argument.
constexpr HelpItem kGedcomArgument[] = {
    {"FILE.GED", "the GEDCOM file"},
};
constexpr HelpItem kXrefFiles[] = {
    {"FILE.GED", "read, with its continuation volumes FILE.G00, FILE.G01, ..."},
    {"GDHxxxxxx", "a temporary table in the current directory while the ids outgrow memory; removed"},
};
constexpr HelpItem kReaderStatuses[] = {
    {"1", "the file cannot be opened or is UTF-16, or there were errors in it"},
};
constexpr HelpItem kRecordsStatuses[] = {
    {"1", "the file cannot be opened, or there were errors in it (warnings alone leave 0)"},
};
constexpr HelpItem kRecordsFiles[] = {
    {"FILE.GED", "read only"},
};

// Shared by reindex and check.
constexpr HelpItem kSideArgument[] = {
    {"your|their", "the database: yourDB or theirDB"},
};
constexpr HelpItem kReindexFiles[] = {
    {"yourDB.STD", "read (theirDB.STD for their)"},
    {"yourDB.hsh, yourDB.SRT", "written anew beside the old ones, which they replace when complete"},
    {"yourDB.jnl, yourDB.lock", "the change's journal and the database's lock"},
};
constexpr HelpItem kReindexStatuses[] = {
    {"1", "the database's .STD file does not exist"},
    {"255", "the database is in use, or its index cannot be written (the message names the file and the "
            "reason); nothing is changed"},
};
constexpr HelpItem kCheckFiles[] = {
    {"yourDB.STD, yourDB.hsh, yourDB.SRT", "read (theirDB's for their)"},
    {"yourDB.jnl", "the journal of a stopped change: finished or undone, then removed"},
};
constexpr HelpItem kCheckStatuses[] = {
    {"255", "the database is damaged or missing: the message names the file and the repair (kinfold-cli "
            "reindex your, or their)"},
};

// Each term is printed on a line of its own, so an option and its value are written as one term,
// as the usage shows them.
constexpr HelpItem kCompareArguments[] = {
    {"--threshold N",
     "the least score a pair needs to be reported, from -32768 to 32767 (default 200); a \"threshhold\" line "
     "of rules replaces it"},
    {"--format tsv|csv|json|html",
     "also write the reported pairs with their evidence in that format to standard output (html: one "
     "self-contained page, sortable by score)"},
    {"--output FILE",
     "write the --format output to FILE instead of standard output (written whole, then renamed into place); "
     "needs --format"},
};
constexpr HelpItem kCompareFiles[] = {
    {"yourDB.STD", "your persons, read in turn"},
    {"theirDB.STD, theirDB.hsh, theirDB.SRT", "their persons, found by the sound of the surname"},
    {"yourDB.src, theirDB.src", "the GEDCOM file each database's persons came from"},
    {"decisions.tsv", "the decisions remembered about pairs (kinfold-cli decide)"},
    {"rules", "the weighted rules and the search directives (else the installed rules)"},
    {"given-names", "the variants of given names that g= consults, when a rule uses it (else the installed ones)"},
    {"Out.STD", "the report, written as Out.STD.new and renamed when complete"},
    {"Out.tsv",
     "every reported pair with its evidence: the rules that fired with their weights, both persons' fields "
     "and the GEDCOM file each came from, and the pair's decision"},
};
constexpr HelpItem kCompareStatuses[] = {
    {"1", "yourDB.STD or theirDB.STD does not exist, or the --format output cannot be written"},
    {"255", "a fatal error (a faulty rule, a damaged database, a full disk): its text on standard error; the "
            "previous Out.STD stays as it was"},
};

constexpr HelpItem kDecideArguments[] = {
    {"same|not-same|unsure", "the decision to remember for the pair"},
    {"undecided", "forget the pair's decision"},
    {"YOUR_ID THEIR_ID",
     "the persons' GEDCOM ids, as Out.tsv shows them for a pair of the last compare (or as decisions lists a pair "
     "decided before)"},
};
constexpr HelpItem kDecisionFiles[] = {
    {"decisions.tsv",
     "the remembered decisions: Same, Not same or Unsure, keyed by the two GEDCOM files' names and the "
     "persons' ids"},
};
constexpr HelpItem kDecideFiles[] = {
    {"Out.tsv", "the pairs of the last compare, where the pair is looked up"},
    {"decisions.tsv", "the remembered decisions, changed"},
};
constexpr HelpItem kDecisionsStatuses[] = {
    {"1", "decisions.tsv is damaged: it is reported, never emptied"},
};
constexpr HelpItem kDecideStatuses[] = {
    {"1", "the pair is neither among the last compare's pairs nor decided before, or Out.tsv or decisions.tsv "
          "cannot be read or written, or decisions.tsv is damaged"},
};

constexpr HelpItem kConvertArguments[] = {
    {"your|their", "the database to convert into: yourDB or theirDB"},
    {"FILE.GED", "the GEDCOM file"},
    {"--add", "the database exists: add the file's persons to it"},
    {"--new", "the database exists: begin a new one with the file's persons only"},
};
constexpr HelpItem kConversionFiles[] = {
    {"km.grm", "the grammar: what to take from each GEDCOM record (else the installed km.grm)"},
    {"submit", "collects every converted file's submitter; copied from the installed one when missing"},
    {"FILE.GED", "read, with its continuation volumes FILE.G00, FILE.G01, ..."},
    {"yourDB.STD, yourDB.hsh, yourDB.SRT", "written (theirDB's for their)"},
    {"yourDB.jnl, yourDB.lock, submit.lock", "the change's journal and the locks"},
};
constexpr HelpItem kConvertStatuses[] = {
    {"1", "FILE.GED does not exist, or the database exists and neither --add nor --new was given"},
    {"255", "km.grm or submit is missing, or the conversion failed (a malformed line, a database "
            "in use, a full disk): the message names the file and the line; the database stays as it was"},
};

constexpr HelpItem kMatchArguments[] = {
    {"YOUR.GED", "your GEDCOM file, converted into yourDB"},
    {"THEIR.GED", "their GEDCOM file, converted into theirDB"},
};
constexpr HelpItem kMatchFiles[] = {
    {"km.grm, submit", "as for convert"},
    {"rules, given-names", "as for compare"},
    {"yourDB.*, theirDB.*", "both databases, begun anew"},
    {"Out.STD", "the report, also printed on standard output"},
};
constexpr HelpItem kMatchStatuses[] = {
    {"1", "one of the GEDCOM files does not exist"},
    {"255", "km.grm, rules or submit is missing, or a conversion or the compare failed: the message on "
            "standard error"},
};

// The order here is the order of the list in kinfold-cli --help. Each name is matched exactly by
// find_command_help; a "\n" in the description separates paragraphs, an empty synopsis, as for
// decisions, prints no space after the name, and an empty span ({}) prints no section.
constexpr CommandHelp kCommandHelps[] = {
    {"code", "NAME... | -", "print the six-digit phonetic code of each name ('-': names from standard input)",
     "Prints the six-digit phonetic code of each name, one a line, as the databases index surnames. Names that "
     "sound alike share a code: Schmidt and Smith give 463000, Černá and Cerna 596000.",
     kCodeArguments, {}, kCodeStatuses},
    {"table", "FILE", "show the header and every bucket chain of a GED_HASH_TAB 1 table file (.hsh)",
     "Shows what is inside a table file: the header's fields, then bucket by bucket each chain as a lookup "
     "walks it (live entries with key and data in hex, free slots, continuations), then the number of empty "
     "buckets and of live entries.",
     kTableArguments, kTableFiles, kTableStatuses},
    {"xref", "FILE.GED",
     "index the record ids of a GEDCOM file as the conversion does and list them: ID VOLUME OFFSET",
     "Indexes the record ids of a GEDCOM file as the conversion does and lists what the index holds, one line "
     "per id in the order of the definitions: the id without its @ signs, the volume and the offset of its "
     "line. An id defined twice is listed at its last definition; control bytes and the backslash in an id "
     "are written as \\xNN.\n"
     "Errors are reported on standard error with their number and line, each line's at most once, the first "
     "100 of them and then the count of the rest; the listing goes on.",
     kGedcomArgument, kXrefFiles, kReaderStatuses},
    {"records", "FILE.GED",
     "read a GEDCOM file record by record: each record's node count and level-0 line, every error",
     "Reads a GEDCOM file record by record, as the conversion reads it, and prints each record's node count "
     "and level-0 line, then the numbers of records, nodes and errors (and warnings, when there were any).\n"
     "Errors are reported on standard error with their number and line, each line's at most once, the first "
     "100 of them and then the count of the rest; reading goes on. Warnings (a line without a level number "
     "inside a record, read as a continuation of the line before) are reported the same way, marked as "
     "warnings, with the file's line.",
     kGedcomArgument, kRecordsFiles, kRecordsStatuses},
    {"convert", "your|their FILE.GED [--add|--new]",
     "convert a GEDCOM file into yourDB (theirDB): --add adds to an existing database, --new begins anew",
     "Converts one GEDCOM file into that side's person database in the current directory (yourDB.STD, .hsh, "
     ".SRT, or theirDB's), taking from each record what km.grm says, and adds the file's submitter to submit. "
     "When the database exists, --add or --new says what to do with it.\n"
     "Standard error ends with a summary, \"FILE: N persons converted (M warnings)\", the first 10 warnings and "
     "how many more there were; every warning is a line of yourDB.log (theirDB.log), which a new database "
     "begins anew and --add appends to.\n"
     "The change completes or leaves every file as it was, whatever stops it; a second program that would "
     "write the same database at the same time is refused.",
     kConvertArguments, kConversionFiles, kConvertStatuses},
    {"match", "YOUR.GED THEIR.GED",
     "the whole road: new databases for both files, both conversions, the compare; prints Out.STD",
     "The whole road in the current directory: new databases for both files, both conversions, the compare at "
     "the default threshold, and the report Out.STD printed on standard output.",
     kMatchArguments, kMatchFiles, kMatchStatuses},
    {"compare", "[--threshold N] [--format tsv|csv|json|html] [--output FILE]",
     "compare yourDB with theirDB under rules into Out.STD and Out.tsv (default threshold 200)",
     "Compares yourDB with theirDB under rules into Out.STD (the report) and Out.tsv (every reported pair with "
     "its evidence), as the desktop's Start Compare does, and says how many pairs it scored. --format also "
     "writes those pairs in that format to standard output (the count then goes to standard error), or to "
     "FILE with --output. Pairs decided \"Not same\" are left out; pairs decided \"Same\" are marked.\n"
     "The pairs are scored on every core (KINFOLD_THREADS=N sets how many threads); a large theirDB.STD may be "
     "held in memory a part at a time (KINFOLD_PART_BYTES=N sets the part's size). The report is the same "
     "either way. Progress shows on standard error when that is a terminal.",
     kCompareArguments, kCompareFiles, kCompareStatuses},
    {"decisions", "", "list the decisions remembered in decisions.tsv",
     "Lists the decisions remembered in decisions.tsv (Same, Not same or Unsure), keyed by the two GEDCOM "
     "files' names and the persons' ids.",
     {}, kDecisionFiles, kDecisionsStatuses},
    {"decide", "same|not-same|unsure|undecided YOUR_ID THEIR_ID",
     "remember (or with undecided forget) a decision for a pair of the last compare",
     "Records a decision for a pair of the last compare (found in Out.tsv) in decisions.tsv, or with undecided "
     "forgets it. The next compare leaves out the pairs decided \"Not same\" and marks those decided \"Same\".",
     kDecideArguments, kDecideFiles, kDecideStatuses},
    {"reindex", "your|their",
     "rebuild yourDB.hsh/.SRT (or theirDB's) from yourDB.STD (theirDB.STD), line by line",
     "Rebuilds yourDB.hsh and yourDB.SRT (or theirDB's) from yourDB.STD, line by line, as a conversion indexes "
     "them: the repair for a hand-edited or damaged database. The new index is written beside the old one and "
     "replaces it when complete; in a directory Kinfold may not write in, it is refused and nothing changes.",
     kSideArgument, kReindexFiles, kReindexStatuses},
    {"check", "your|their",
     "check yourDB (theirDB): finish or undo a change a stopped run left, and check that its index reaches every "
     "person once",
     "Finishes or undoes a change that a stopped run left half made, then checks that the database's index is "
     "sound and reaches every person of its .STD file exactly once.",
     kSideArgument, kCheckFiles, kCheckStatuses},
};

// ---- printing --------------------------------------------------------------------------------

// Fills lines of at most kWidth columns (counting characters, not bytes), each begun with indent;
// the first one goes on from column when the caller has begun it.
void print_wrapped(std::FILE* out, std::string_view text, std::size_t indent, std::size_t column = 0) {
  // Whether this line already holds a word: it decides both whether a space goes before the next
  // word and whether the line may be broken there.
  bool line_has_words = false;
  std::size_t at = 0;
  while (at < text.size()) {
    // find gives npos for the last word, which min turns into the text's end.
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string_view word = text.substr(at, end - at);
    std::size_t width = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), one per character: Černá
    // is 7 bytes but 5 columns.
    for (unsigned char byte : word) width += (byte & 0xC0) != 0x80;
    // Break when the space and the word would pass kWidth: at column 75 a 4-column word needs 80
    // and goes to the next line, while a 3-column word ends exactly at 79. The first word of a
    // line is never moved, so an overlong word overruns instead of looping.
    if (line_has_words && column + 1 + width > kWidth) {
      std::fputc('\n', out);
      column = 0;
      line_has_words = false;
    }
    if (line_has_words) {
      std::fputc(' ', out);
      ++column;
    } else if (column < indent) {
      // %*s with an empty string prints exactly indent - column spaces.
      std::fprintf(out, "%*s", static_cast<int>(indent - column), "");
      column = indent;
    }
    std::fwrite(word.data(), 1, word.size(), out);
    column += width;
    line_has_words = true;
    // Skips the one space after the word; after the last word this passes the end and stops the
    // loop. Two spaces in a row give an empty word, printed as one extra space.
    at = end + 1;
  }
  // Every call ends its last line, so an empty text prints just a newline.
  std::fputc('\n', out);
}

// "  TERM TEXT", the text wrapped under itself.
void print_status(std::FILE* out, const char* status, std::string_view text) {
  // %-4s pads the status to four columns, so with the two leading spaces the line stands at column
  // 6 for 0, 1 and 255 alike.
  std::fprintf(out, "  %-4s", status);
  print_wrapped(out, text, 7, 6);
}

void print_paragraphs(std::FILE* out, std::string_view text, std::size_t indent) {
  // at <= size makes an empty text, or one ending in "\n", still print its last, empty paragraph;
  // "A\nB" prints A, a blank line and B.
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    // A blank line goes between paragraphs, not before the first.
    if (at != 0) std::fputc('\n', out);
    print_wrapped(out, text.substr(at, end - at), indent);
    at = end + 1;
  }
}

void print_items(std::FILE* out, const char* heading, std::span<const HelpItem> items) {
  // An empty span, as for the decisions command's arguments, prints neither heading nor entries.
  if (items.empty()) return;
  // Each section is set off by a blank line before its heading.
  std::fprintf(out, "\n%s:\n", heading);
  for (const HelpItem& item : items) {
    // Each term sits on its own line at column 2, its text wrapped below it from column 6.
    std::fprintf(out, "  %s\n", item.term);
    print_wrapped(out, item.text, 6);
  }
}

void print_usage_line(const CommandHelp& command, std::FILE* out) {
  // The space before the synopsis is left out when the synopsis is empty, so decisions prints
  // "kinfold-cli decisions" with no trailing space.
  std::fprintf(out, "usage: kinfold-cli %s%s%s\n", command.name, command.synopsis[0] != '\0' ? " " : "",
               command.synopsis);
}

}  // namespace

// A span over the static table, so it and the entries it holds stay valid for the whole run.
std::span<const CommandHelp> command_helps() { return kCommandHelps; }

const CommandHelp* find_command_help(std::string_view name) {
  // A linear, exact and case-sensitive comparison over the eleven entries: "Code" or a prefix such
  // as "comp" yields null.
  for (const CommandHelp& command : kCommandHelps) {
    if (name == command.name) return &command;
  }
  return nullptr;
}

void print_program_help(std::FILE* out) {
  std::fputs("usage: kinfold-cli COMMAND [ARGUMENTS]\n"
             "       kinfold-cli COMMAND --help\n"
             "       kinfold-cli --help | --version\n"
             "\n",
             out);
  // The introduction is wrapped from column 0, unlike the indented sections below it.
  print_wrapped(out,
                "Kinfold's engine from the shell: it converts GEDCOM files into person databases and compares "
                "them, in the current directory. 'kinfold-cli COMMAND --help' tells what a command does, its "
                "arguments, the files it reads and writes and its exit statuses.",
                0);
  std::fputs("\ncommands:\n", out);
  // Each command prints its name and synopsis at column 2 and its summary wrapped from column 6,
  // in the table's order.
  for (const CommandHelp& command : kCommandHelps) {
    std::fprintf(out, "  %s%s%s\n", command.name, command.synopsis[0] != '\0' ? " " : "", command.synopsis);
    print_wrapped(out, command.summary, 6);
  }
  // An empty result means no installed folder was found, which the text then says as "(none
  // found)".
  const std::string installed = installed_data_dir();
  std::fputs("\ndata files:\n", out);
  // The concatenated std::string is a temporary that lives until print_wrapped returns, so the
  // string_view it becomes stays valid.
  print_wrapped(out,
                "km.grm, rules, given-names and submit are read from the current directory, else from the "
                "installed ones " +
                    (installed.empty() ? std::string("(none found)") : "in " + installed) +
                    ". A conversion first copies the installed submit into the current directory, as it adds "
                    "to the file.",
                2);
  // These lines are printed as they stand, not wrapped, so their layout is kept by hand.
  std::fputs("\n"
             "environment:\n"
             "  KINFOLD_THREADS=N     threads the compare scores on (default: every core)\n"
             "  KINFOLD_PART_BYTES=N  bytes of theirDB.STD held in memory at once (default 64 MiB)\n"
             "  KINFOLD_DATA_DIR=DIR  the folder of the installed data files\n"
             "\n"
             "exit status:\n",
             out);
  // The program-wide statuses are fixed here; a command's own codes appear only in its own help.
  print_status(out, "0", "success");
  print_status(out, "1", "failure: the message on standard error");
  print_status(out, "2", "usage error: an unknown command, or arguments not of the command's form");
  print_status(out, "255",
               "fatal error of the engine (a faulty rule or line, a database in use or damaged, a full disk): "
               "the message on standard error; the files stay as they were");
}

void print_command_help(const CommandHelp& command, std::FILE* out) {
  // Usage line, blank line, description paragraphs, then the arguments and files sections when
  // non-empty, then the statuses.
  print_usage_line(command, out);
  std::fputc('\n', out);
  print_paragraphs(out, command.description, 0);
  print_items(out, "arguments", command.arguments);
  print_items(out, "files", command.files);
  // The statuses always begin with 0 and include 2, whatever the command's table holds.
  std::fputs("\nexit status:\n", out);
  print_status(out, "0", "success");
  // The command's own statuses, in the order of their numbers around the usage error's 2.
  for (const HelpItem& status : command.statuses) {
    // atoi turns the term into its number, so "1" prints before the 2 and "255" after it; within
    // each side the table's order is kept. With kCodeStatuses this gives 0, 1, 2.
    if (std::atoi(status.term) < kUsageStatus) print_status(out, status.term, status.text);
  }
  print_status(out, "2", "usage error: the arguments are not of the command's form (usage on standard error)");
  // Second pass for codes above 2, such as 255 for reindex, check, convert, match and compare.
  for (const HelpItem& status : command.statuses) {
    if (std::atoi(status.term) > kUsageStatus) print_status(out, status.term, status.text);
  }
}

void print_usage_error(const CommandHelp& command, std::FILE* out) {
  // Only the usage line and a pointer to the command's --help, never the full text; the caller
  // picks the stream.
  print_usage_line(command, out);
  std::fprintf(out, "'kinfold-cli %s --help' tells more\n", command.name);
}
