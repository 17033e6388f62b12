#include "gedcom/birth_names.h"

#include <cctype>
#include <cstring>

#include "gedcom/node_tree.h"

namespace {

constexpr int kBirthRank = 1;
constexpr int kPlainRank = 2;
constexpr int kLaterRank = 3;

// True when the text's first word is the word, letters compared without case.
bool first_word_is(const char* text, const char* word) {
  const std::size_t length = std::strlen(word);
  for (std::size_t i = 0; i < length; ++i) {
    if (std::tolower(static_cast<unsigned char>(text[i])) != word[i]) return false;
  }
  const unsigned char after = static_cast<unsigned char>(text[length]);
  return after == '\0' || std::isspace(after) != 0;
}

// Types of a name the person had from birth; GEDCOM's own words and the ones programs write
// ("Birth Name", "Maiden name").
constexpr const char* kBirthTypes[] = {"birth", "maiden", "geburtsname"};

// Types of a name taken later or used beside the real one. GEDCOM's own words, and the ones
// programs and researchers write ("Also known as", "Married Name", "nick").
constexpr const char* kLaterTypes[] = {"married", "marriage", "aka",       "also",     "alias",
                                       "nickname", "nick",    "immigrant", "professional",
                                       "religious", "adopted", "stage",    "formal"};

int rank_of_type(const char* type) {
  for (const char* word : kBirthTypes) {
    if (first_word_is(type, word)) return kBirthRank;
  }
  for (const char* word : kLaterTypes) {
    if (first_word_is(type, word)) return kLaterRank;
  }
  return kPlainRank;
}

// The part of the name line's value the setters would take, as they take it: the value up to
// the line end or a "|", the given part before the first "/", the surname part between the
// first two. Whether that part holds anything.
bool carries(const GedNode* name_line, NamePart part) {
  const char* value = ged_value(name_line);
  if (value == nullptr) return false;
  const std::size_t length = std::strcspn(value, "|\r\n");
  const auto* slash = static_cast<const char*>(std::memchr(value, '/', length));
  if (part == NamePart::given) return (slash != nullptr ? static_cast<std::size_t>(slash - value) : length) > 0;
  if (slash == nullptr) return false;
  const std::size_t after = static_cast<std::size_t>(slash + 1 - value);
  return after < length && value[after] != '/';
}

}  // namespace

int birth_name_rank(const GedNode* name_line) {
  for (const GedNode* line = name_line->first_child; line != nullptr; line = line->next_sibling) {
    const char* tag = ged_tag(line);
    if (tag != nullptr && (ged_same_word(tag, "TYPE") == 0 || ged_same_word(tag, "_TYPE") == 0)) {
      return rank_of_type(ged_value(line));
    }
  }
  return kPlainRank;
}

bool is_birth_name_line(const GedNode* name_line, NamePart part) {
  if (!carries(name_line, part)) return false;
  const GedNode* record = name_line->parent;
  if (record == nullptr) return true;
  // Run for every name action on every name line of every record walked: the tag is found
  // once, and most lines differ from it in their first byte. Most records have one name line:
  // then that is the one.
  const char* tag = ged_tag(name_line);
  const auto same_tag = [tag](const GedNode* line) {
    const char* line_tag = ged_tag_quick(line);
    return line_tag != nullptr && tag != nullptr && line_tag[0] == tag[0] && ged_same_word(line_tag, tag) == 0;
  };
  bool others = false;
  for (const GedNode* line = record->first_child; line != nullptr && !others; line = line->next_sibling) {
    others = line != name_line && same_tag(line);
  }
  if (!others) return true;
  const GedNode* best = nullptr;
  int best_rank = kLaterRank + 1;
  for (const GedNode* line = record->first_child; line != nullptr; line = line->next_sibling) {
    if (line != name_line && !same_tag(line)) continue;
    if (!carries(line, part)) continue;
    const int rank = birth_name_rank(line);
    if (rank < best_rank) {
      best = line;
      best_rank = rank;
      if (rank == kBirthRank) break;
    }
  }
  return best == name_line;
}
