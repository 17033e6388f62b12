// Fuzzes the reader of person database lines (.STD): any bytes as their database, read line by
// line as the compare reads your persons, then indexed by surname code and read again by code as
// the compare reads their candidates (from the file, and held in memory).
// Checks: a line read and written again reads back to the same line; a keyed read delivers only
// persons of the wanted code and another submitter, each one a sequential read delivered too;
// their persons held in memory are offered as the keyed reads of the file offer them.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "match/person_index.h"
#include "match/person_summary.h"
#include "match/their_persons.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// Most persons one input is read for: a line takes at least 16 bytes, so this is never reached
// within libFuzzer's usual input sizes, but it bounds the keyed reads.
constexpr int kMostPersons = 2000;

std::string line_of(const PersonSummary& summary, const SummaryCounts& counts) {
  PersonSummary copy = summary;
  char* text = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&text, &size);
  FUZZ_CHECK(out != nullptr);
  write_summary_line(out, &copy, counts.marriages, counts.children);
  std::fclose(out);
  std::string line(text, size);
  std::free(text);
  return line;
}

// A line as written reads back as itself.
void check_round_trip(const std::string& line) {
  std::FILE* in = fmemopen(const_cast<char*>(line.data()), line.size(), "rb");
  FUZZ_CHECK(in != nullptr);
  PersonSummary again{};
  SummaryCounts counts{};
  SummarySelection selection{};
  FUZZ_CHECK(read_summary_line(in, &again, &counts, SummaryReadMode::Sequential, &selection));
  std::fclose(in);
  FUZZ_CHECK(line_of(again, counts) == line);
}

struct Person {
  std::int32_t offset;
  std::int32_t code;
  std::int32_t submitter;
  std::string line;
};

void read_database(const std::uint8_t* data, std::size_t size) {
  fuzz::write_file("theirDB.STD", data, size);
  std::FILE* file = std::fopen("theirDB.STD", "rb");
  FUZZ_CHECK(file != nullptr);

  std::vector<Person> persons;
  for (int i = 0; i < kMostPersons; ++i) {
    const long offset = std::ftell(file);
    PersonSummary summary{};
    SummaryCounts counts{};
    SummarySelection selection{};
    if (!read_summary_line(file, &summary, &counts, SummaryReadMode::Sequential, &selection)) break;
    FUZZ_CHECK(counts.marriages >= 0 && counts.marriages <= kMaxMarriages);
    FUZZ_CHECK(counts.children >= 0 && counts.children <= kMaxChildren);
    const std::string line = line_of(summary, counts);
    check_round_trip(line);
    persons.push_back({static_cast<std::int32_t>(offset), selection.wanted_code, selection.excluded_submitter, line});
  }

  auto* index = new SurnameIndex("theirDB.hsh", 7, 0);
  for (const Person& person : persons) {
    // The surname is the line's first field.
    const std::string surname = person.line.substr(0, person.line.find('|'));
    surname_index_add(index, person.offset, surname.c_str());
  }
  set_their_index(index);

  TheirPersons in_memory;
  in_memory.load(file);
  std::set<std::pair<std::int32_t, std::int32_t>> asked;  // (code, excluded submitter)
  for (const Person& person : persons) {
    for (std::int32_t excluded : {person.submitter, person.submitter + 1}) {
      if (!asked.insert({person.code, excluded}).second) continue;
      // One walk through the index at a time: first as read from the file, then from memory.
      std::vector<std::string> from_file;
      SummarySelection selection{person.code, excluded};
      for (int i = 0; i <= kMostPersons; ++i) {
        FUZZ_CHECK(i < kMostPersons);
        PersonSummary summary{};
        SummaryCounts counts{};
        if (!read_summary_line(file, &summary, &counts, SummaryReadMode::Keyed, &selection)) break;
        const std::string line = line_of(summary, counts);
        bool delivered_before = false;
        for (const Person& other : persons) {
          if (other.line == line && other.code == person.code && other.submitter != excluded) delivered_before = true;
        }
        FUZZ_CHECK(delivered_before);
        from_file.push_back(line + std::to_string(selection.taken_offset));
      }
      std::vector<std::string> from_memory;
      const TheirPersons::Walk& walk = in_memory.walk(file, person.code);
      std::size_t at = 0;
      while (const TheirPersons::WalkStep* step = TheirPersons::next_offered(walk, &at, person.code, excluded)) {
        FUZZ_CHECK(from_memory.size() < from_file.size());
        auto summary = std::make_unique<PersonSummary>();
        step->record->to_summary(summary.get());
        from_memory.push_back(line_of(*summary, step->record->counts()) + std::to_string(step->offset));
      }
      FUZZ_CHECK(from_memory == from_file);
    }
  }

  set_their_index(nullptr);
  delete index;
  std::fclose(file);
  std::remove("theirDB.hsh");
  std::remove("theirDB.SRT");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::run_one_input([&] { read_database(data, size); });
  return 0;
}
