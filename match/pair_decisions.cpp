/*
 * Keeps the decisions taken on pairs of persons, keyed by both files and ids, and reads and writes
 * them as a tab-separated file with a fixed header line. load reads the whole file; on any bad
 * line it clears what it read and marks the store damaged, and save then refuses to write, so that
 * file is left untouched. save writes the full text to the path with ".new" appended, syncs it,
 * then renames it over the file. find and set treat a key and its swapped form as one pair.
 */
#include "match/pair_decisions.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "match/tsv_cells.h"

namespace {

const std::vector<std::string> kColumns = {"decision", "your_file", "your_id", "their_file",
                                           "their_id", "your_name", "their_name"};

// decision_token and decision_label index this by the Decision's value, so entry i must be the
// decision whose value is i.
constexpr struct {
  Decision decision;
  const char* token;
  const char* label;
} kDecisions[] = {
    {Decision::undecided, "undecided", ""},
    {Decision::same, "same", "Same"},
    {Decision::not_same, "not-same", "Not same"},
    {Decision::unsure, "unsure", "Unsure"},
};

std::string system_error(const std::string& what, const std::string& path) {
  return "cannot " + what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

const char* decision_token(Decision decision) { return kDecisions[static_cast<int>(decision)].token; }
const char* decision_label(Decision decision) { return kDecisions[static_cast<int>(decision)].label; }

// "undecided" parses too, so load rejects it on its own.
bool parse_decision(std::string_view token, Decision* decision) {
  for (const auto& known : kDecisions) {
    if (token == known.token) {
      *decision = known.decision;
      return true;
    }
  }
  return false;
}

bool PairDecisions::load(const std::string& path, std::string* error) {
  pairs_.clear();
  damaged_ = false;
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    // A missing file is an empty store, not an error, and leaves damaged_ unset.
    if (errno == ENOENT) return true;
    damaged_ = true;
    *error = system_error("read", path);
    return false;
  }
  // Emptying pairs_ keeps no part of a half-read file.
  const auto damaged = [&](int line_number, const std::string& why) {
    pairs_.clear();
    damaged_ = true;
    *error = path + " is damaged at line " + std::to_string(line_number) + ": " + why +
             ". Kinfold leaves it as it is: mend the line or move the file away.";
    return false;
  };
  std::string line;
  std::vector<std::string> cells;
  int line_number = 0;
  while (std::getline(in, line)) {
    ++line_number;
    if (!split_tsv_line(line, &cells)) return damaged(line_number, "a backslash that stands for nothing");
    if (line_number == 1) {
      if (cells != kColumns) return damaged(line_number, "it is not the line naming the columns");
      continue;
    }
    if (cells.size() != kColumns.size()) {
      return damaged(line_number, std::to_string(cells.size()) + " cells where there must be " +
                                      std::to_string(kColumns.size()));
    }
    // Cells 1 to 4 make the key; cell 0 is parsed into the decision just below.
    DecidedPair pair{{cells[1], cells[2], cells[3], cells[4]}, Decision::undecided, cells[5], cells[6]};
    if (!parse_decision(cells[0], &pair.decision) || pair.decision == Decision::undecided) {
      return damaged(line_number, "\"" + cells[0] + "\" is not same, not-same or unsure");
    }
    for (const std::string* cell : {&cells[1], &cells[2], &cells[3], &cells[4]}) {
      if (cell->empty()) return damaged(line_number, "a file or an id is empty");
    }
    // A later line with the same key replaces the earlier one.
    pairs_[pair.key] = pair;
  }
  if (in.bad()) {
    damaged_ = true;
    *error = system_error("read", path);
    return false;
  }
  // Kinfold never writes an empty file: one is a file cut short or made by another hand, and the
  // decisions it once held may be worth saving.
  if (line_number == 0) return damaged(1, "the file is empty");
  return true;
}

Decision PairDecisions::find(const PairKey& key) const {
  if (const auto at = pairs_.find(key); at != pairs_.end()) return at->second.decision;
  // A pair stored from the other side's view counts as the same pair.
  if (const auto at = pairs_.find(key.swapped()); at != pairs_.end()) return at->second.decision;
  return Decision::undecided;
}

std::vector<DecidedPair> PairDecisions::all() const {
  std::vector<DecidedPair> pairs;
  for (const auto& [key, pair] : pairs_) pairs.push_back(pair);
  return pairs;
}

void PairDecisions::set(const DecidedPair& pair) {
  // Erasing the swapped key first keeps at most one entry per pair; undecided removes both forms.
  pairs_.erase(pair.key.swapped());
  if (pair.decision == Decision::undecided) {
    pairs_.erase(pair.key);
  } else {
    pairs_[pair.key] = pair;
  }
}

bool PairDecisions::save(const std::string& path, std::string* error) const {
  if (damaged_) {
    *error = path + " is damaged: Kinfold does not write over it. Mend it or move it away.";
    return false;
  }
  std::string text;
  append_tsv_line(&text, kColumns);
  for (const auto& [key, pair] : pairs_) {
    append_tsv_line(&text, {decision_token(pair.decision), key.your_file, key.your_id, key.their_file, key.their_id,
                            pair.your_name, pair.their_name});
  }
  const std::string staged = path + ".new";
  // O_TRUNC overwrites a ".new" file left from an earlier save.
  const int fd = ::open(staged.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    *error = system_error("write", staged);
    return false;
  }
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    // An interrupted write is retried; zero or another error stops the loop with written short.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  const bool whole = written == text.size() && ::fsync(fd) == 0;
  // close may change errno, so the error from write or fsync is kept for the message.
  const int saved_errno = errno;
  ::close(fd);
  if (!whole || std::rename(staged.c_str(), path.c_str()) != 0) {
    // When everything was written, the rename failed and its errno still stands.
    errno = whole ? errno : saved_errno;
    *error = system_error("write", whole ? path : staged);
    // The original file is left as it was; only the staged copy goes.
    std::remove(staged.c_str());
    return false;
  }
  return true;
}
