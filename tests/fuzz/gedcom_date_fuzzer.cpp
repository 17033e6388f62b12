// Fuzzes the reading of GEDCOM dates and their shorter stored forms: any bytes, up to the first
// line end, as a date value. Checks: a date's span runs forwards and its matching span holds it;
// the stored form fits its field, and when the value reads as a date the stored form (if any)
// reads as one that holds it; the date operators answer alike with their two dates swapped.

#include <cstdint>
#include <string>

#include "match/date_fit.h"
#include "match/gedcom_date.h"
#include "match/rule_evidence.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

void check_date(const std::string& value) {
  const std::optional<GedcomDate> date = parse_gedcom_date(value);
  if (date) {
    FUZZ_CHECK(date->earliest <= date->latest);
    const DaySpan wide = matching_span(*date);
    FUZZ_CHECK(wide.earliest <= date->earliest && wide.latest >= date->latest);
  }
  const std::string stored = fit_gedcom_date(value, 11);
  FUZZ_CHECK(stored.size() <= 11);
  if (value.size() <= 11) FUZZ_CHECK(stored == value);
  if (date && value.size() > 11 && !stored.empty()) {
    const std::optional<GedcomDate> again = parse_gedcom_date(stored);
    FUZZ_CHECK(again.has_value());
    FUZZ_CHECK(again->earliest <= date->earliest && again->latest >= date->latest);
  }
  // Against a few fixed dates, and against its own stored form, in both orders.
  for (const char* other : {"3 MAR 1851", "ABT 1850", "BEF 1700", stored.c_str()}) {
    FUZZ_CHECK(dates_compatible(value.c_str(), other) == dates_compatible(other, value.c_str()));
    FUZZ_CHECK(dates_conflict(value.c_str(), other) == dates_conflict(other, value.c_str()));
    FUZZ_CHECK(dates_within_years(value.c_str(), other, 5) == dates_within_years(other, value.c_str(), 5));
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string value(reinterpret_cast<const char*>(data), size);
  value = value.substr(0, value.find_first_of(std::string("\r\n\0", 3)));
  fuzz::run_one_input([&] { check_date(value); });
  return 0;
}
