#include "gedcom/conversion.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/message_sink.h"
#include "gedcom/birth_names.h"
#include "gedcom/conversion_warnings.h"
#include "gedcom/grammar.h"
#include "gedcom/line_locator.h"
#include "gedcom/node_tree.h"
#include "gedcom/pointed_record_cache.h"
#include "gedcom/record_charset.h"
#include "gedcom/record_reader.h"
#include "gedcom/submission.h"
#include "gedcom/utf16_gedcom.h"
#include "gedlib/data_files.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"
#include "gedlib/ged_warning.h"
#include "gedlib/memory_pool.h"
#include "gedlib/paged_reader.h"
#include "gedlib/xref_index.h"
#include "match/date_fit.h"
#include "match/person_index.h"
#include "match/person_summary.h"

namespace sw = summary_width;

namespace {

constexpr std::int16_t kGoOn = 99;
constexpr std::uint16_t kRecordPoolBlock = 2000;
// Bytes of parsed records named by pointers kept between persons, and pools of let-go records
// kept for the next ones.
constexpr std::size_t kPointedRecordCacheBytes = std::size_t{8} << 20;
constexpr std::size_t kSparePools = 64;
// The records the cache has not got are scattered over the file and mostly read once: each is
// read straight from the file, in one system call for most records.
constexpr std::size_t kPointedRecordRead = 2048;
constexpr std::uint32_t kIndexBuckets = 75;
constexpr std::uint32_t kIndexMemory = 30000;
constexpr char kGrammarFile[] = "km.grm";  // the current folder's, else the installed one

std::string grammar_path() { return data_file_path(kGrammarFile); }

// The conversion's state: one for the program, as the grammar's actions take no context.
struct Conversion {
  PersonSummary summary;
  int marriages = 0;  // the current marriage entry, 1-based
  int children = 0;   // the current child entry, 1-based
  std::FILE* summary_file = nullptr;
  long summary_length = 0;  // the .STD file's length: where the next line begins
  const char* summary_path = nullptr;
  SurnameIndex* person_index = nullptr;
  XrefIndex index;
  // Records attached by expand and expand_spouse, each with the pool it lives in. Kept apart from
  // the cross-reference table, so that no entry of theirs can ever be taken for an id.
  std::unordered_map<GedNode*, MemoryPool*> attached;
  std::vector<MemoryPool*> spare_pools;  // emptied pools of records let go, for the next ones
  std::unique_ptr<PointedRecordCache> pointed_records;  // for the file being converted
  // Records named by pointers are read from anywhere in the file: through a stream that seeks
  // without a system call and reads each record in one, while the index's stream is the file's
  // first volume. The same ones come again and again (a family for each of its members), and
  // most are then copied from the records kept.
  std::unique_ptr<PagedReader> pages;
  std::FILE* paged_stream = nullptr;
  std::FILE* paged_file = nullptr;  // the index's stream the cache reads
  // The file being walked, for the place a fatal error names, and the file its bytes are read
  // from: the same, or the UTF-8 copy of a UTF-16 file (utf16_gedcom.h), whose lines are the same.
  const char* gedcom_path = nullptr;
  const char* read_path = nullptr;
  std::FILE* data = nullptr;
  std::FILE* grammar = nullptr;
  std::string grammar_path;  // where the grammar being walked was found
  std::FILE* submitter_scan = nullptr;  // the look for the file's submitter record
  std::uint64_t persons = 0;            // written by this conversion
  ConversionWarnings* warnings = nullptr;  // where the walk's warnings go, if anywhere
  std::unique_ptr<LineCounter> warning_lines;  // the lines they name
};


// Never destroyed: a fatal error can end the program in the middle of a walk, and what the state
// holds then (the records attached, their pools) stays as it is while the program ends.
Conversion& state() {
  static Conversion& conversion = *new Conversion;
  return conversion;
}

// The stream to read a record from once the index has located it.
std::FILE* record_stream() {
  Conversion& c = state();
  if (c.paged_stream != nullptr && c.index.data_file == c.paged_file) return c.paged_stream;
  return c.index.data_file;
}

// ---------------------------------------------------------------------------------------------
// Field setters.

// Copies at most width bytes of text (length bytes available), not cutting a UTF-8 character.
void store(char* field, int width, const char* text, std::size_t length) {
  if (length == 0) return;  // an empty source never clears a field
  std::size_t take = std::min<std::size_t>(length, static_cast<std::size_t>(width));
  if (take < length) {
    while (take > 0 && (static_cast<unsigned char>(text[take]) & 0xC0) == 0x80) --take;
  }
  std::memcpy(field, text, take);
  field[take] = '\0';
}

// The line end or NUL, "|" and other bytes the line format cannot carry are never stored: a value
// with a "|" ends there.
std::size_t usable_length(const char* text) { return std::strcspn(text, "|\r\n"); }

}  // namespace

void set_from_value(char* field, int width, const char* value) {
  if (value != nullptr) store(field, width, value, usable_length(value));
}

void set_from_given_part(char* field, int width, const char* value) {
  if (value == nullptr) return;
  std::size_t length = usable_length(value);
  if (const void* slash = std::memchr(value, '/', length)) length = static_cast<std::size_t>(static_cast<const char*>(slash) - value);
  store(field, width, value, length);
}

void set_from_surname_part(char* field, int width, const char* value) {
  if (value == nullptr) return;
  const std::size_t length = usable_length(value);
  const auto* slash = static_cast<const char*>(std::memchr(value, '/', length));
  if (slash == nullptr) return;
  const char* surname = slash + 1;
  std::size_t rest = length - static_cast<std::size_t>(surname - value);
  if (const void* end = std::memchr(surname, '/', rest)) rest = static_cast<std::size_t>(static_cast<const char*>(end) - surname);
  store(field, width, surname, rest);
}

namespace {

// ---------------------------------------------------------------------------------------------
// Attached records.

// The record a pointer of the file names, read into the current pool; null when there is none.
GedNode* read_record_at_pointer(const char* pointer) {
  Conversion& c = state();
  const std::int32_t offset = xref_index_locate(&c.index, pointer);
  std::FILE* stream = record_stream();
  if (offset < 0 || stream == nullptr || std::fseek(stream, offset, SEEK_SET) != 0) return nullptr;
  std::int16_t status = 0;
  GedNode* root = ged_read_record(stream, &status, kPointedRecordBuffer);
  return status == kReadEndOfFile ? nullptr : root;
}

// A pool for a record named by a pointer: an emptied one when there is one.
MemoryPool* take_record_pool() {
  Conversion& c = state();
  if (c.spare_pools.empty()) return pool_create(kRecordPoolBlock, sizeof(GedNode));
  MemoryPool* pool = c.spare_pools.back();
  c.spare_pools.pop_back();
  return pool;
}

// Empties a record's pool and keeps it for the next record; the current pool is left as it was
// unless it was this one.
void give_back_record_pool(MemoryPool* pool) {
  Conversion& c = state();
  MemoryPool* saved = pool_current();
  pool_select(pool);
  if (c.spare_pools.size() < kSparePools) {
    pool_reset();
    c.spare_pools.push_back(pool);
  } else {
    pool_destroy();
  }
  pool_select(saved == pool ? nullptr : saved);
}

void destroy_spare_pools() {
  Conversion& c = state();
  MemoryPool* saved = pool_current();
  for (MemoryPool* pool : c.spare_pools) {
    pool_select(pool);
    pool_destroy();
  }
  c.spare_pools.clear();
  pool_select(saved);
}

// Reads the record a pointer names into a pool of its own: its root, or null (the pool is then
// given back). A record read without a report is kept parsed for the next person who names it;
// one that reported something is read again each time, so that each time reports it.
GedNode* read_pointed_record(const char* pointer, MemoryPool** pool_out) {
  Conversion& c = state();
  MemoryPool* saved = pool_current();
  MemoryPool* pool = pool_select(take_record_pool());
  GedNode* root = nullptr;
  if (pool != nullptr) {
    const std::string_view key = pointer != nullptr ? std::string_view(pointer) : std::string_view();
    root = c.pointed_records != nullptr ? c.pointed_records->copy(key) : nullptr;
    if (root == nullptr) {
      const std::uint64_t reports = ged_error_reports();
      root = read_record_at_pointer(pointer);
      if (root != nullptr && c.pointed_records != nullptr && ged_error_reports() == reports) {
        c.pointed_records->keep(key, root);
      }
    }
  }
  pool_select(saved);
  if (root == nullptr && pool != nullptr) {
    give_back_record_pool(pool);
    pool = nullptr;
  }
  *pool_out = pool;
  return root;
}

// Releases the records still attached when a record's walk is over: ones no pattern matched, so
// that shrink never ran on them (a FAMC pointer naming a person, say). They hang in the walked
// record's tree, which goes with its pool.
void release_attached() {
  Conversion& c = state();
  if (c.attached.empty()) return;
  for (auto& [root, record_pool] : c.attached) give_back_record_pool(record_pool);
  c.attached.clear();
}

void attach(GedNode* parent, GedNode* root, MemoryPool* pool) {
  state().attached.emplace(root, pool);
  ged_add_child(parent, root, 1);
}

// ---------------------------------------------------------------------------------------------
// The actions. Each takes the data line the grammar runs it on.

// Reads the record the pointer line names and hangs it under `under`. A pointer to nothing
// happens in real files: reported (413) at the pointer line, and nothing is attached.
void attach_pointed_record(GedNode* under, GedNode* pointer_line) {
  MemoryPool* pool = nullptr;
  GedNode* root = read_pointed_record(ged_value(pointer_line), &pool);
  if (root == nullptr) {
    ged_error(GED_ERR_POINTER_UNRESOLVED, pointer_line);
    return;
  }
  attach(under, root, pool);
}

std::int16_t expand(GedNode* line, const char*) {
  attach_pointed_record(line, line);
  return kGoOn;
}

// Gives back an attached record's pool; nothing when it went already.
void release_record(GedNode* root) {
  Conversion& c = state();
  const auto found = c.attached.find(root);
  if (found == c.attached.end()) return;
  MemoryPool* pool = found->second;
  c.attached.erase(found);
  ged_detach(root);
  give_back_record_pool(pool);
}

// The record goes once the walk has left it: a grammar may shrink a record on entering it.
std::int16_t shrink(GedNode* root, const char*) {
  if (!state().attached.contains(root)) post_message("Error in shrink().", mcFatal);
  grammar_release_when_left(root, release_record);
  return kGoOn;
}

// True when the pointer value names the person whose record root is given.
bool names(const char* value, const GedNode* person) {
  const char* id = ged_xref(person);
  if (value == nullptr || id == nullptr) return false;
  const std::size_t length = std::strlen(value);
  return std::strncmp(value, id, length) == 0;
}

std::int16_t expand_spouse(GedNode* family, const char*) {
  if (family == nullptr || family->parent == nullptr || family->parent->parent == nullptr) {
    post_message("Error in expand_spouse().", mcFatal);
  }
  const GedNode* person = family->parent->parent;
  GedNode* spouse = ged_find(family, "HUSB", 1);
  if (spouse == nullptr || names(ged_value(spouse), person)) {
    spouse = ged_find(family, "WIFE", 1);
    if (spouse == nullptr || names(ged_value(spouse), person)) return kGoOn;
  }
  // A partner the file does not hold is reported, and the person is converted without the
  // partner's data.
  attach_pointed_record(family, spouse);
  return kGoOn;
}

std::int16_t setVariables(GedNode*, const char*) {
  state().marriages = 0;
  state().children = 0;
  return kGoOn;
}

// A count as decimal text, for the number fields; written for every person, so not by printf.
void count_text(char (&text)[8], int count) {
  *std::to_chars(text, text + sizeof text - 1, count).ptr = '\0';
}

std::int16_t storeMarrNumber(GedNode*, const char*) {
  char text[8];
  count_text(text, state().marriages);
  set_from_value(state().summary.marrNumber, sw::kMarrNumber, text);
  return kGoOn;
}

std::int16_t storeChildNumber(GedNode*, const char*) {
  char text[8];
  count_text(text, state().children);
  set_from_value(state().summary.childNumber, sw::kChildNumber, text);
  return kGoOn;
}

// The entry the marriage and child actions fill; before the grammar counted one, the first.
MarriageEntry& marriage() { return state().summary.marriages[std::max(state().marriages, 1) - 1]; }
ChildEntry& child() { return state().summary.children[std::max(state().children, 1) - 1]; }

PersonSummary& person() { return state().summary; }

#define KINFOLD_FIELD_ACTION(name, setter, field, width)  \
  std::int16_t name(GedNode* line, const char*) {         \
    setter(field, width, ged_value(line));                \
    return kGoOn;                                         \
  }

KINFOLD_FIELD_ACTION(surName, set_from_surname_part, person().surname, sw::kSurname)
KINFOLD_FIELD_ACTION(givenName, set_from_given_part, person().givenName, sw::kGivenName)
KINFOLD_FIELD_ACTION(sex, set_from_value, person().sex, sw::kSex)
KINFOLD_FIELD_ACTION(birthDate, set_from_value, person().birthDate, sw::kDate)
KINFOLD_FIELD_ACTION(birthPlace, set_from_value, person().birthPlace, sw::kPlace)
KINFOLD_FIELD_ACTION(deathDate, set_from_value, person().deathDate, sw::kDate)
KINFOLD_FIELD_ACTION(deaththPlace, set_from_value, person().deathPlace, sw::kPlace)
KINFOLD_FIELD_ACTION(dadGvnName, set_from_surname_part, person().dadGvnName, sw::kName)
KINFOLD_FIELD_ACTION(fathersMom, set_from_surname_part, person().fathersMom, sw::kName)
KINFOLD_FIELD_ACTION(momSurname, set_from_surname_part, person().momSurname, sw::kName)
KINFOLD_FIELD_ACTION(mothersDad, set_from_surname_part, person().mothersDad, sw::kName)
KINFOLD_FIELD_ACTION(mothersMom, set_from_surname_part, person().mothersMom, sw::kName)
KINFOLD_FIELD_ACTION(marriageDate, set_from_value, marriage().marriageDate, sw::kDate)
KINFOLD_FIELD_ACTION(marriagePlace, set_from_value, marriage().marriagePlace, sw::kPlace)
KINFOLD_FIELD_ACTION(spouseSurname, set_from_surname_part, marriage().spouseSurname, sw::kName)
KINFOLD_FIELD_ACTION(spouseGivenName, set_from_given_part, marriage().spouseGivenName, sw::kName)
KINFOLD_FIELD_ACTION(dadInLaw, set_from_surname_part, marriage().dadInLaw, sw::kName)
KINFOLD_FIELD_ACTION(momInLaw, set_from_surname_part, marriage().momInLaw, sw::kName)
KINFOLD_FIELD_ACTION(childGivenName, set_from_given_part, child().chGivenName, sw::kName)
KINFOLD_FIELD_ACTION(childBirtDate, set_from_value, child().chBirthDate, sw::kDate)
KINFOLD_FIELD_ACTION(childDeatDate, set_from_value, child().chDeathDate, sw::kDate)

// A date too long for its field keeps its meaning in a shorter form instead of losing its end.
void set_fitted_date(char* field, int width, const char* value) {
  if (value == nullptr) return;
  const std::string text = fit_gedcom_date(std::string_view(value, usable_length(value)), static_cast<std::size_t>(width));
  store(field, width, text.data(), text.size());
}

KINFOLD_FIELD_ACTION(birthDateFit, set_fitted_date, person().birthDate, sw::kDate)
KINFOLD_FIELD_ACTION(deathDateFit, set_fitted_date, person().deathDate, sw::kDate)
KINFOLD_FIELD_ACTION(marriageDateFit, set_fitted_date, marriage().marriageDate, sw::kDate)
KINFOLD_FIELD_ACTION(childBirthDateFit, set_fitted_date, child().chBirthDate, sw::kDate)
KINFOLD_FIELD_ACTION(childDeathDateFit, set_fitted_date, child().chDeathDate, sw::kDate)

#undef KINFOLD_FIELD_ACTION

std::int16_t incChildNo(GedNode*, const char*) {
  if (state().children < kMaxChildren) ++state().children;
  return kGoOn;
}

std::int16_t incMarrNo(GedNode*, const char*) {
  if (state().marriages < kMaxMarriages) ++state().marriages;
  return kGoOn;
}

std::int16_t writeRecord(GedNode*, const char*) {
  Conversion& c = state();
  progress_update();
  ++c.persons;
  surname_index_add(c.person_index, static_cast<std::int32_t>(c.summary_length), c.summary.surname);
  set_from_value(c.summary.submitterNo, sw::kSubmitterNo, current_submitter_number());
  c.summary_length += static_cast<long>(write_summary_line(c.summary_file, &c.summary, c.marriages, c.children));
  // A full disk ends the conversion at the first line it refuses, not after the whole file.
  if (std::ferror(c.summary_file)) ged_error_at(GED_ERR_WRITE_LINE, c.summary_path);
  return kGoOn;
}

// The file's one submitter number was handed out before the walk (store_file_submitter): the
// submitter records the walk meets get no further number.
std::int16_t storeSubmOnce(GedNode*, const char*) { return kGoOn; }

std::int16_t storexref(GedNode* record, const char*) {
  const char* id = ged_xref(record);
  if (id == nullptr) return kGoOn;  // a record without an id keeps the field as it was
  const char* closing = std::strchr(id + 1, '@');
  const std::size_t length = closing != nullptr ? static_cast<std::size_t>(closing - id - 1) : std::strlen(id + 1);
  store(person().xref, sw::kXref, id + 1, length);
  return kGoOn;
}

// The actions that take a part of a name line, for birthName.
struct NameAction {
  const char* name;
  GrammarAction action;
  NamePart part;
};

constexpr NameAction kNameActions[] = {
    {"surName", surName, NamePart::surname},
    {"givenName", givenName, NamePart::given},
    {"dadGvnName", dadGvnName, NamePart::surname},
    {"fathersMom", fathersMom, NamePart::surname},
    {"momSurname", momSurname, NamePart::surname},
    {"mothersDad", mothersDad, NamePart::surname},
    {"mothersMom", mothersMom, NamePart::surname},
    {"spouseSurname", spouseSurname, NamePart::surname},
    {"spouseGivenName", spouseGivenName, NamePart::given},
    {"dadInLaw", dadInLaw, NamePart::surname},
    {"momInLaw", momInLaw, NamePart::surname},
    {"childGivenName", childGivenName, NamePart::given},
};

// "birthName surName" runs surName on the record's birth name only (gedcom/birth_names.h), so
// that a later married name or alias does not replace it. One action with the name action as
// its argument, rather than a twin of each: the walker's table has room for few more.
std::int16_t birthName(GedNode* line, const char* action_text) {
  const char* wrapped = action_text + std::strcspn(action_text, " \t");
  wrapped += std::strspn(wrapped, " \t");
  for (const NameAction& action : kNameActions) {
    if (action.name[0] != wrapped[0] || ged_same_word(wrapped, action.name) != 0) continue;
    return is_birth_name_line(line, action.part) ? action.action(line, action_text) : kGoOn;
  }
  return ged_error(GED_ERR_UNKNOWN_ACTION, line);
}

struct NamedAction {
  const char* name;
  GrammarAction action;
};

// In registration order.
constexpr NamedAction kActions[] = {
    {"expand", expand},
    {"shrink", shrink},
    {"expand_spouse", expand_spouse},
    {"setVariables", setVariables},
    {"storeMarrNumber", storeMarrNumber},
    {"storeChildNumber", storeChildNumber},
    {"surName", surName},
    {"givenName", givenName},
    {"sex", sex},
    {"birthDate", birthDate},
    {"birthPlace", birthPlace},
    {"deathDate", deathDate},
    {"deaththPlace", deaththPlace},
    {"dadGvnName", dadGvnName},
    {"fathersMom", fathersMom},
    {"momSurname", momSurname},
    {"mothersDad", mothersDad},
    {"mothersMom", mothersMom},
    {"marriageDate", marriageDate},
    {"marriagePlace", marriagePlace},
    {"spouseSurname", spouseSurname},
    {"spouseGivenName", spouseGivenName},
    {"dadInLaw", dadInLaw},
    {"momInLaw", momInLaw},
    {"incChildNo", incChildNo},
    {"childGivenName", childGivenName},
    {"childBirtDate", childBirtDate},
    {"childDeatDate", childDeatDate},
    {"incMarrNo", incMarrNo},
    {"writeRecord", writeRecord},
    {"storeSubm", storeSubmOnce},
    {"storexref", storexref},
    {"birthDateFit", birthDateFit},
    {"deathDateFit", deathDateFit},
    {"marriageDateFit", marriageDateFit},
    {"childBirthDateFit", childBirthDateFit},
    {"childDeathDateFit", childDeathDateFit},
    {"birthName", birthName},
};
static_assert(std::size(kActions) <= kMaxGrammarActions);

// ---------------------------------------------------------------------------------------------
// The file's submitter, stored before the walk.

bool is_tag(const GedNode* node, const char* tag) { return node != nullptr && ged_same_word(ged_tag(node), tag) == 0; }

// The id of the file's submitter record: the one its header's SUBM line names, else the first
// SUBM record with an id; empty when there is none. The records passed over are read into a
// scratch pool, emptied record by record, so that looking costs no memory however far it goes.
std::string find_submitter_id(const char* read_path, Charset charset) {
  std::FILE* file = ged_open_gedcom(read_path);
  if (file == nullptr) return {};
  set_stream_charset(file, charset);
  state().submitter_scan = file;
  MemoryPool* saved = pool_current();
  MemoryPool* scratch = pool_select(pool_create(kRecordPoolBlock, sizeof(GedNode)));
  std::string id;
  std::int16_t status = kReadMore;
  for (bool first = true; scratch != nullptr && id.empty() && status == kReadMore; first = false) {
    pool_reset();
    GedNode* record = ged_read_record(file, &status, kDataRecordBuffer);
    if (record == nullptr || status == kReadEndOfFile) break;
    const char* found = nullptr;
    if (first && is_tag(record, "HEAD")) {
      if (GedNode* pointer = ged_find(record, "SUBM", 1)) found = ged_value(pointer);
      if (found != nullptr && xref_index_locate(&state().index, found) < 0) found = nullptr;
    } else if (is_tag(record, "SUBM")) {
      found = ged_xref(record);
    }
    if (found != nullptr && found[0] == '@') {
      const char* closing = std::strchr(found + 1, '@');
      if (closing != nullptr) id.assign(found, static_cast<std::size_t>(closing - found + 1));
    }
  }
  if (scratch != nullptr) pool_destroy();
  pool_select(saved);
  state().submitter_scan = nullptr;
  forget_stream_charset(file);
  std::fclose(file);
  return id;
}

// Gives the file its one submitter number before any person is written: its submitter record,
// or a minimal one that names the file when it has none.
void store_file_submitter(const char* read_path, const char* gedcom_path, Charset charset) {
  const std::string id = find_submitter_id(read_path, charset);
  GedNode* record = id.empty() ? nullptr : read_record_at_pointer(id.c_str());
  if (record == nullptr) {
    std::string name = std::string("NAME ") + gedcom_path;
    record = ged_new_node_copy("@SUBMITTER@ SUBM", ged_new_node_copy(name.c_str(), nullptr, nullptr), nullptr);
  }
  if (record != nullptr) storeSubm(record, "storeSubm");
}

void conversion_warning(const std::string& text) {
  Conversion& c = state();
  if (c.warnings != nullptr) c.warnings->add(text);
}

// Says once, after the walk, when the file's text was read by the fallback: its header names no
// character set Kinfold knows, or its bytes are not what the header says.
void note_charset_fallback(const char* gedcom_path, const GedcomCharset& charset, std::size_t fallback_texts) {
  // fallback_texts counts a record named by pointers at each reading: only whether there were any
  // is said.
  std::string why;
  if (charset.byte_order_mark > 0 && fallback_texts == 0) {
    return;  // a byte-order mark names the set as well as a CHAR line
  } else if (!charset.known && charset.declared.empty()) {
    why = "no CHAR line in the header";
  } else if (!charset.known) {
    why = "CHAR " + charset.declared + " is no character set Kinfold knows";
  } else if (fallback_texts > 0) {
    why = "not all of the text is " + charset.declared;
  } else {
    return;
  }
  conversion_warning(warning_line(gedcom_path, 0, GED_WARN_CHARSET_FALLBACK) + " (" + why + ")");
}

// The file and the line the reader stands at, so that the user can find the line to mend: the
// record being read (the walk's, one named by a pointer, the grammar's), else the walk's place.
void conversion_place(char* text, std::size_t size) {
  const Conversion& c = state();
  if (c.gedcom_path == nullptr) return;
  std::FILE* stream = ged_stream_being_read();
  if (stream == nullptr) stream = c.data;
  const char* path = c.gedcom_path;
  if (stream == nullptr) {
    // Not reading yet: the file alone.
  } else if (stream == c.index.data_file && c.index.data_path != c.read_path) {
    path = c.index.data_path.c_str();  // the volume that holds the record
  } else if (stream == c.grammar) {
    path = c.grammar_path.c_str();
  } else if (stream != c.data && stream != c.paged_stream && stream != c.submitter_scan) {
    stream = nullptr;  // a stream of no known file: its offset would name a wrong line
  }
  long offset = -1;
  if (stream != nullptr) offset = ged_error_offset() >= 0 ? ged_error_offset() : std::ftell(stream);
  if (offset < 0) {
    format_text(text, size, "%s", path);
  } else {
    const char* counted = path == c.gedcom_path && c.read_path != nullptr ? c.read_path : path;
    format_text(text, size, "%s, line %u", path, static_cast<unsigned>(line_number_at(counted, offset)));
  }
}

// A warning of the reader names the GEDCOM file and the line it read past. Only the walk's are
// taken: it reads every record once, where a record named by pointers (a family, for each of its
// members) is read again and again.
void collect_warning(std::int16_t number, const GedNode*) {
  Conversion& c = state();
  if (c.warnings == nullptr || c.data == nullptr || ged_stream_being_read() != c.data) return;
  const long offset = ged_error_offset();
  const std::uint32_t line = offset >= 0 && c.warning_lines != nullptr ? c.warning_lines->line_at(offset) : 0;
  c.warnings->add(warning_line(c.gedcom_path, line, number));
}

// The line of km.grm the pattern check stands at, for a reader error met there.
std::FILE* g_grammar_checked = nullptr;

void grammar_check_place(char* text, std::size_t size) {
  if (g_grammar_checked == nullptr) return;
  const long offset = ged_error_offset() >= 0 ? ged_error_offset() : std::ftell(g_grammar_checked);
  const std::string path = grammar_path();
  if (offset < 0) {
    format_text(text, size, "%s", path.c_str());
  } else {
    format_text(text, size, "%s, line %u", path.c_str(), static_cast<unsigned>(line_number_at(path.c_str(), offset)));
  }
}

}  // namespace

void install_gedcom_error_handler() { ged_set_error_handler(gedcom_error_handler); }

void refuse_grammar_without_pattern() {
  std::FILE* grammar = ged_fopen(grammar_path().c_str(), "rb");
  if (grammar == nullptr) return;  // reported (410)
  ged_set_error_place(grammar_check_place);
  g_grammar_checked = grammar;
  const bool has_pattern = grammar_file_has_pattern(grammar);
  g_grammar_checked = nullptr;
  ged_set_error_place(nullptr);
  std::fclose(grammar);
  if (!has_pattern) {
    post_message("km.grm holds no grammar pattern: it needs at least one level-0 record, such as 0 INDI, "
                 "that says what to take from a GEDCOM file.",
                 mcFatal);
  }
}

std::uint64_t gedcom_to_database(const char* gedcom_path, const char* summary_path, SurnameIndex* index,
                                 ConversionWarnings* warnings) {
  Conversion& c = state();
  refuse_grammar_without_pattern();
  const Utf16Copy readable(gedcom_path);
  const char* read_path = readable.path();
  const GedcomCharset charset = detect_gedcom_charset(read_path);
  c.gedcom_path = gedcom_path;
  c.read_path = read_path;
  c.persons = 0;
  c.warnings = warnings;
  c.warning_lines = std::make_unique<LineCounter>(read_path);
  ged_set_warning_handler(collect_warning);
  ged_set_error_place(conversion_place);
  c.summary_file = ged_fopen(summary_path, "ab");
  c.summary_path = summary_path;
  if (c.summary_file == nullptr) return 0;  // reported (410)
  std::setvbuf(c.summary_file, nullptr, _IOFBF, std::size_t{1} << 16);
  // Where each line begins is counted, not asked of the file: a seek would write the stream's
  // buffer out line by line.
  if (std::fseek(c.summary_file, 0, SEEK_END) != 0) post_message("Seek Error", mcFatal);
  c.summary_length = std::ftell(c.summary_file);
  c.person_index = index;
  clear_summary(&c.summary);

  MemoryPool* saved = pool_current();
  MemoryPool* pool = pool_select(pool_create(kRecordPoolBlock, sizeof(GedNode)));
  c.pointed_records = std::make_unique<PointedRecordCache>(kPointedRecordCacheBytes);
  c.index = XrefIndex{};
  xref_index_build(&c.index, read_path, nullptr, kIndexBuckets, kIndexMemory);
  if (c.index.data_file != nullptr) set_stream_charset(c.index.data_file, charset.charset);
  if (c.index.data_file != nullptr && c.index.volume == -1) {
    c.pages = std::make_unique<PagedReader>(fileno(c.index.data_file), 0);
    c.paged_stream = open_paged_stream(c.pages.get(), kPointedRecordRead);
    if (c.paged_stream != nullptr) set_stream_charset(c.paged_stream, charset.charset);
    c.paged_file = c.index.data_file;
  }
  c.grammar_path = grammar_path();
  std::FILE* grammar = ged_fopen(c.grammar_path.c_str(), "rb");
  std::FILE* data = ged_open_gedcom(read_path);
  if (data != nullptr) set_stream_charset(data, charset.charset);
  c.data = data;
  c.grammar = grammar;
  take_fallback_texts();
  if (grammar != nullptr && data != nullptr) {
    for (const NamedAction& action : kActions) grammar_register_action(action.name, action.action);
    store_file_submitter(read_path, gedcom_path, charset.charset);
    pool_reset();
    grammar_set_record_done(release_attached);
    progress_window_open(data);
    grammar_process_file(grammar, data);
    progress_window_close();
    grammar_set_record_done(nullptr);
  }
  note_charset_fallback(gedcom_path, charset, take_fallback_texts());

  release_attached();
  destroy_spare_pools();
  c.pointed_records.reset();
  if (c.paged_stream != nullptr) forget_stream_charset(c.paged_stream);
  if (c.paged_stream != nullptr) std::fclose(c.paged_stream);
  c.paged_stream = nullptr;
  c.paged_file = nullptr;
  c.pages.reset();
  if (c.index.data_file != nullptr) forget_stream_charset(c.index.data_file);
  xref_index_destroy(&c.index);
  pool_select(pool);
  pool_destroy();
  if (grammar != nullptr) std::fclose(grammar);
  if (data != nullptr) forget_stream_charset(data);
  if (data != nullptr) std::fclose(data);
  c.data = nullptr;
  c.grammar = nullptr;
  c.gedcom_path = nullptr;
  c.read_path = nullptr;
  ged_set_error_place(nullptr);
  ged_set_warning_handler(nullptr);
  c.warnings = nullptr;
  c.warning_lines.reset();
  // The last lines leave the buffer here: a failure now means persons missing from the database.
  const bool lines_written = !std::ferror(c.summary_file);
  if (std::fclose(c.summary_file) != 0 || !lines_written) {
    ged_error_at(GED_ERR_WRITE_LINE, summary_path, lines_written ? errno : 0);
  }
  c.summary_file = nullptr;
  pool_select(saved);
  return c.persons;
}
