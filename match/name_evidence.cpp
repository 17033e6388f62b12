#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "match/folded_text_cache.h"
#include "match/given_name_table.h"
#include "match/name_fold.h"
#include "match/person_summary.h"
#include "match/rule_evidence.h"

namespace {

// Every given-name field of a summary holds 24 bytes, every place 35.
static_assert(summary_width::kGivenName == summary_width::kName);
constexpr int kNameWidth = summary_width::kGivenName;
constexpr int kPlaceWidth = summary_width::kPlace;

// ---------------------------------------------------------------------------------------------
// Given names.

// A field's names with their variant groups.
struct NameList {
  FoldedNames folded;
  std::span<const std::uint32_t> groups[FoldedNames::kMostNames];
  std::span<const std::uint32_t> joined_groups;  // of the names run together
  bool unknown = false;                          // "NN", "Unknown": nobody knew the name

  std::string_view name(int i) const { return folded.name(i); }
  bool abbreviated(int i) const { return folded.names[i].abbreviated; }
  bool cut(int i) const { return folded.last_cut && i == folded.count - 1; }
  // The names run together ("HANSPETER" for "Hans-Peter"): the folded names lie one after the
  // other, with nothing between them.
  std::string_view joined() const {
    const FoldedNames::Name& first = folded.names[0];
    const FoldedNames::Name& last = folded.names[folded.count - 1];
    return {folded.letters + first.start, static_cast<std::size_t>(last.start + last.length - first.start)};
  }
};

// Words that stand for a name nobody knew ("NN", "N.N.", "Unknown" ...): no evidence either way.
bool names_unknown(const NameList& list) {
  static constexpr std::string_view kUnknown[] = {
      "NN", "UNKNOWN", "UNK", "UNBEKANNT", "INCONNU", "INCONNUE", "ONBEKEND", "IGNOTO", "IGNOTA",
      "SCONOSCIUTO", "DESCONOCIDO", "DESCONHECIDO", "NIEZNANY", "NEZNAMY", "ISMERETLEN", "OKAND",
  };
  bool only_n = true;  // "N." alone may be an initial; "N. N." is not
  for (int i = 0; i < list.folded.count; ++i) {
    const std::string_view name = list.name(i);
    if (name == "N") continue;
    only_n = false;
    if (std::find(std::begin(kUnknown), std::end(kUnknown), name) == std::end(kUnknown)) return false;
  }
  return !only_n || list.folded.count >= 2;
}

bool share_a_group(std::span<const std::uint32_t> a, std::span<const std::uint32_t> b) {
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() && j < b.size()) {
    if (a[i] == b[j]) return true;
    if (a[i] < b[j]) {
      ++i;
    } else {
      ++j;
    }
  }
  return false;
}

// "WM" abbreviates WILLIAM, "GIU" GIUSEPPE, "CHAS" CHARLES: the same first letter, the others
// in the same order within the longer name.
bool abbreviates(std::string_view abbreviation, std::string_view name) {
  if (abbreviation.size() >= name.size() || abbreviation[0] != name[0]) return false;
  std::size_t at = 1;
  for (std::size_t i = 1; i < abbreviation.size(); ++i) {
    at = name.find(abbreviation[i], at);
    if (at == std::string_view::npos) return false;
    ++at;
  }
  return true;
}

bool names_agree(const NameList& x, int i, const NameList& y, int j) {
  const std::string_view a = x.name(i);
  const std::string_view b = y.name(j);
  if (a == b) return true;
  if (a.size() == 1 || b.size() == 1) return a[0] == b[0];  // an initial
  if (x.abbreviated(i) && abbreviates(a, b)) return true;
  if (y.abbreviated(j) && abbreviates(b, a)) return true;
  if (x.cut(i) && b.starts_with(a)) return true;
  if (y.cut(j) && a.starts_with(b)) return true;
  return share_a_group(x.groups[i], y.groups[j]);
}

// Kuhn's augmenting path on the agreement masks: can row take a column, moving earlier rows?
bool augment(int row, const std::uint16_t* masks, int* owner, std::uint16_t* seen) {
  for (int column = 0; column < FoldedNames::kMostNames; ++column) {
    const std::uint16_t bit = static_cast<std::uint16_t>(1u << column);
    if (!(masks[row] & bit) || (*seen & bit)) continue;
    *seen |= bit;
    if (owner[column] < 0 || augment(owner[column], masks, owner, seen)) {
      owner[column] = row;
      return true;
    }
  }
  return false;
}

// Every name of the shorter list agrees with a name of the longer one, each with a different
// one: "Anna" and "Maria Anna", "J. Georg" and "Johann Georg", but not "Johann Georg" and
// "Johann Michael" (brothers are often named so).
bool lists_agree(const NameList& fewer, const NameList& more) {
  std::uint16_t masks[FoldedNames::kMostNames] = {};
  for (int i = 0; i < fewer.folded.count; ++i) {
    for (int j = 0; j < more.folded.count; ++j) {
      if (names_agree(fewer, i, more, j)) masks[i] |= static_cast<std::uint16_t>(1u << j);
    }
    if (masks[i] == 0) return false;
  }
  int owner[FoldedNames::kMostNames];
  std::fill(std::begin(owner), std::end(owner), -1);
  for (int i = 0; i < fewer.folded.count; ++i) {
    std::uint16_t seen = 0;
    if (!augment(i, masks, owner, &seen)) return false;
  }
  return true;
}

// One name written as two ("Hans-Peter" and "Hanspeter", "Maria Anna" and "Marianne"): the
// names run together compare as one.
bool joined_agree(const NameList& x, const NameList& y) {
  return x.joined() == y.joined() || share_a_group(x.joined_groups, y.joined_groups);
}

void fold_name_list(std::string_view text, NameList* list) {
  fold_given_names(text, kNameWidth, &list->folded);
  list->unknown = false;
  if (list->folded.count == 0) return;
  const GivenNameTable& table = given_name_variants();
  for (int i = 0; i < list->folded.count; ++i) list->groups[i] = table.groups_of(list->name(i));
  list->joined_groups = list->folded.count > 1 ? table.groups_of(list->joined()) : list->groups[0];
  list->unknown = names_unknown(*list);
}

FoldedTextCache<NameList>& name_cache() {
  // Each scoring thread keeps its own; the table of variants is loaded before they start.
  thread_local FoldedTextCache<NameList> cache(&fold_name_list);
  thread_local int version = given_name_variants_version();
  if (version != given_name_variants_version()) {  // the groups looked up are gone
    cache.clear();
    version = given_name_variants_version();
  }
  return cache;
}

// ---------------------------------------------------------------------------------------------
// Places.

// Part i of x and part j of y name the same place; a part cut short by the field's end stands
// for every part it begins.
bool parts_agree(const FoldedPlace& x, int i, const FoldedPlace& y, int j) {
  const std::string_view a = x.part(i);
  const std::string_view b = y.part(j);
  if (a == b) return true;
  if (x.last_cut && i == x.count - 1 && b.starts_with(a)) return true;
  return y.last_cut && j == y.count - 1 && a.starts_with(b);
}

// The parts of fewer stand in more, in the same order ("Linz, Austria" in "Linz,
// Oberösterreich, Austria").
bool parts_within(const FoldedPlace& fewer, const FoldedPlace& more) {
  int j = 0;
  for (int i = 0; i < fewer.count; ++i, ++j) {
    while (j < more.count && !parts_agree(fewer, i, more, j)) ++j;
    if (j == more.count) return false;
  }
  return true;
}

// The most specific part of x is one of y's parts ("Ulm, Württemberg" and "Ulm, Baden-
// Württemberg, Germany").
bool first_part_within(const FoldedPlace& x, const FoldedPlace& y) {
  for (int j = 0; j < y.count; ++j) {
    if (parts_agree(x, 0, y, j)) return true;
  }
  return false;
}

bool some_part_shared(const FoldedPlace& x, const FoldedPlace& y) {
  for (int i = 0; i < x.count; ++i) {
    for (int j = 0; j < y.count; ++j) {
      if (parts_agree(x, i, y, j)) return true;
    }
  }
  return false;
}

void fold_place_field(std::string_view text, FoldedPlace* place) { fold_place(text, kPlaceWidth, place); }

FoldedTextCache<FoldedPlace>& place_cache() {
  thread_local FoldedTextCache<FoldedPlace> cache(&fold_place_field);
  return cache;
}

}  // namespace

Evidence given_names_agree(const char* first, const char* second) {
  if (first[0] == '\0' || second[0] == '\0') return Evidence::undecided;
  const NameList* x;
  const NameList* y;
  name_cache().fold_pair(first, second, &x, &y);
  if (x->folded.count == 0 || y->folded.count == 0 || x->unknown || y->unknown) return Evidence::undecided;
  const bool agree = x->folded.count <= y->folded.count ? lists_agree(*x, *y) : lists_agree(*y, *x);
  if (agree || ((x->folded.count > 1 || y->folded.count > 1) && joined_agree(*x, *y))) return Evidence::holds;
  return Evidence::fails;
}

Evidence places_agree(const char* first, const char* second) {
  if (first[0] == '\0' || second[0] == '\0') return Evidence::undecided;
  const FoldedPlace* folded_first;
  const FoldedPlace* folded_second;
  place_cache().fold_pair(first, second, &folded_first, &folded_second);
  const FoldedPlace& x = *folded_first;
  const FoldedPlace& y = *folded_second;
  if (x.count == 0 || y.count == 0) return Evidence::undecided;
  const FoldedPlace& fewer = x.count <= y.count ? x : y;
  const FoldedPlace& more = x.count <= y.count ? y : x;
  if (parts_within(fewer, more) || first_part_within(x, y) || first_part_within(y, x)) return Evidence::holds;
  // The same region but another (or no) town: a baptism in the parish town and a birth in one
  // of its villages read so; neither for nor against.
  return some_part_shared(x, y) ? Evidence::undecided : Evidence::fails;
}
