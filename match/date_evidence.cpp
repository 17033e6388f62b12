#include <cstdint>
#include <cstring>
#include <optional>

#include "match/gedcom_date.h"
#include "match/person_summary.h"
#include "match/rule_evidence.h"

namespace {

// The compare asks about the same few thousand date texts again and again (one person of yours
// against each candidate of theirs): each text is read once into a small table.
struct CachedSpan {
  char text[16];
  bool known;  // the text reads as a date
  DaySpan span;
};

constexpr std::size_t kCacheSlots = 4096;
// Dates further apart than this cannot be one person's: more than a slip of the pen.
constexpr int kConflictYears = 2;

std::optional<DaySpan> span_of(const char* text) {
  if (text == nullptr || text[0] == '\0') return std::nullopt;
  const std::size_t length = std::strlen(text);
  if (date_looks_cut({text, length}, static_cast<std::size_t>(summary_width::kDate))) return std::nullopt;
  if (length >= sizeof(CachedSpan::text)) {
    const std::optional<GedcomDate> date = parse_gedcom_date(text);
    return date ? std::optional<DaySpan>(matching_span(*date)) : std::nullopt;
  }
  // The text, padded with zeros, is its own key: two words to hash and to compare.
  char key[sizeof(CachedSpan::text)] = {};
  std::memcpy(key, text, length);
  std::uint64_t words[2];
  std::memcpy(words, key, sizeof words);
  const std::uint64_t hash = (words[0] * 0x9E3779B97F4A7C15u) ^ (words[1] * 0xC2B2AE3D27D4EB4Fu);
  thread_local CachedSpan cache[kCacheSlots] = {};  // each scoring thread keeps its own
  CachedSpan& slot = cache[(hash >> 40) % kCacheSlots];
  if (std::memcmp(slot.text, key, sizeof key) != 0) {
    const std::optional<GedcomDate> date = parse_gedcom_date(text);
    std::memcpy(slot.text, key, sizeof key);
    slot.known = date.has_value();
    if (date) slot.span = matching_span(*date);
  }
  return slot.known ? std::optional<DaySpan>(slot.span) : std::nullopt;
}

// Whether some day of one span lies at most the given number of years from some day of the other.
bool within_years(DaySpan a, DaySpan b, int years) {
  const DaySpan& early = a.earliest <= b.earliest ? a : b;
  const DaySpan& late = a.earliest <= b.earliest ? b : a;
  if (late.earliest <= early.latest) return true;
  return years > 0 && shift_years(late.earliest, -years) <= early.latest;
}

Evidence evidence(bool holds) { return holds ? Evidence::holds : Evidence::fails; }

}  // namespace

std::optional<DaySpan> date_evidence_span(const char* text) {
  if (text[0] == '\0') return std::nullopt;
  const std::string_view date(text);
  if (date_looks_cut(date, static_cast<std::size_t>(summary_width::kDate))) return std::nullopt;
  const std::optional<GedcomDate> parsed = parse_gedcom_date(date);
  return parsed ? std::optional<DaySpan>(matching_span(*parsed)) : std::nullopt;
}

Evidence dates_compatible(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b) {
  if (!a || !b) return Evidence::undecided;
  return evidence(within_years(*a, *b, 0));
}

Evidence dates_conflict(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b) {
  if (!a || !b) return Evidence::undecided;
  return evidence(!within_years(*a, *b, kConflictYears));
}

Evidence dates_within_years(const std::optional<DaySpan>& a, const std::optional<DaySpan>& b, int years) {
  if (!a || !b) return Evidence::undecided;
  return evidence(within_years(*a, *b, years < 0 ? 0 : years));
}

Evidence dates_compatible(const char* first, const char* second) {
  return dates_compatible(span_of(first), span_of(second));
}

Evidence dates_conflict(const char* first, const char* second) {
  return dates_conflict(span_of(first), span_of(second));
}

Evidence dates_within_years(const char* first, const char* second, int years) {
  return dates_within_years(span_of(first), span_of(second), years);
}
