/*
 * Writes each part's pairs raw into a temporary file of its own and merges them back through a
 * priority queue holding at most one pair per part, so memory grows with the number of parts, not
 * pairs. Parts must be begun before pairs are added, and merge closes and forgets every file.
 * Failing to make, write, flush or read a file posts a fatal message.
 */
#include "match/pair_stash.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>

#include "app/message_sink.h"

namespace {

[[noreturn]] void give_up(const char* what) {
  const std::string text = std::string(what) + " a temporary file of the compare's pairs: " + std::strerror(errno) +
                           ". Free some room in the folder for temporary files (TMPDIR) and compare again.";
  post_message(text.c_str(), mcFatal);
  std::abort();  // a fatal message does not come back
}

// Orders by where your person's line begins, then by the pair's place in the one pass; ties are
// settled by part in merge.
bool before(const StashedPair& a, const StashedPair& b) {
  return a.your_offset != b.your_offset ? a.your_offset < b.your_offset : a.order < b.order;
}

}  // namespace

PairStash::~PairStash() {
  for (std::FILE* part : parts_) std::fclose(part);
}

void PairStash::begin_part() {
  std::FILE* part = std::tmpfile();
  if (part == nullptr) give_up("cannot make");
  parts_.push_back(part);
}

void PairStash::add(const StashedPair& pair) {
  if (std::fwrite(&pair, sizeof pair, 1, parts_.back()) != 1) give_up("cannot write");
}

void PairStash::merge(const std::function<void(const StashedPair&)>& take) {
  struct Head {
    StashedPair pair;
    std::size_t part;
  };
  // The queue's top is its greatest element, so later is before reversed: the top is the earliest
  // pair, the lower part first on a tie.
  const auto later = [](const Head& a, const Head& b) {
    return before(b.pair, a.pair) || (!before(a.pair, b.pair) && b.part < a.part);
  };
  std::priority_queue<Head, std::vector<Head>, decltype(later)> heads(later);
  const auto read_next = [&](std::size_t part) {
    Head head{{}, part};
    // A read that finds the end just drops the part from the queue; only a stream error is fatal.
    if (std::fread(&head.pair, sizeof head.pair, 1, parts_[part]) == 1) {
      heads.push(head);
    } else if (std::ferror(parts_[part])) {
      give_up("cannot read");
    }
  };
  for (std::size_t part = 0; part < parts_.size(); ++part) {
    // The flush makes buffered pairs that fail to reach the file end the compare here, before the
    // part is read from its start.
    if (std::fflush(parts_[part]) != 0) give_up("cannot write");
    std::rewind(parts_[part]);
    read_next(part);
  }
  while (!heads.empty()) {
    const Head head = heads.top();
    heads.pop();
    take(head.pair);
    read_next(head.part);
  }
  for (std::FILE* part : parts_) std::fclose(part);
  parts_.clear();
}
