// kinfold-cli decisions                      lists the decisions remembered about pairs
// kinfold-cli decide DECISION YOUR_ID THEIR_ID
//                                            decides about a pair of the last compare
// and the exports of `compare --format`.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/cli/cli_commands.h"
#include "app/cli/review_commands.h"
#include "match/database_compare.h"
#include "match/pair_decisions.h"
#include "match/pair_evidence.h"
#include "match/pair_export.h"
#include "match/pair_review.h"

namespace {

// A relative path, so the evidence of the last compare is read from the current directory.
const std::string kEvidencePath = "Out.tsv";

// The decisions file is placed according to the files of the "yourDB" database.
std::string decisions_path() { return decisions_path_beside(DatabaseFiles("yourDB")); }

// Writes the text whole under a staged name and renames it into place: a failed export leaves
// the file that was there.
bool write_file(const std::string& path, const std::string& text) {
  // The text goes to path plus ".new" first. Only a complete write is renamed over path.
  const std::string staged = path + ".new";
  std::FILE* file = std::fopen(staged.c_str(), "wb");
  if (file == nullptr) {
    std::fprintf(stderr, "kinfold-cli: cannot write %s: %s\n", staged.c_str(), std::strerror(errno));
    return false;
  }
  const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
  // fclose runs first, so the file is closed even after a short write. The rename is tried only
  // when closing and writing both succeeded.
  if (std::fclose(file) != 0 || !written || std::rename(staged.c_str(), path.c_str()) != 0) {
    std::fprintf(stderr, "kinfold-cli: cannot write %s: %s\n", path.c_str(), std::strerror(errno));
    // On any failure the staged copy is removed, and the file at path stays as it was.
    std::remove(staged.c_str());
    return false;
  }
  return true;
}

}  // namespace

int export_last_pairs(ExportFormat format, const char* output) {
  std::vector<PairEvidence> pairs;
  std::string error;
  if (!read_evidence_file(kEvidencePath, &pairs, &error)) {
    std::fprintf(stderr, "kinfold-cli: %s\n", error.c_str());
    return 1;
  }
  const std::string text = export_pairs(pairs, format);
  if (output != nullptr) return write_file(output, text) ? 0 : 1;
  // Flushing makes a write error on standard output show up here, not at exit.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "kinfold-cli: cannot write the pairs to standard output: %s\n", std::strerror(errno));
    return 1;
  }
  return 0;
}

int run_decisions_command(int argc, char**) {
  if (argc != 0) return kUsageStatus;
  PairDecisions decisions;
  std::string error;
  if (!decisions.load(decisions_path(), &error)) {
    std::fprintf(stderr, "kinfold-cli decisions: %s\n", error.c_str());
    return 1;
  }
  for (const DecidedPair& pair : decisions.all()) {
    std::printf("%-8s  %s %s (%s)  =  %s %s (%s)\n", decision_label(pair.decision), pair.key.your_file.c_str(),
                pair.key.your_id.c_str(), pair.your_name.c_str(), pair.key.their_file.c_str(),
                pair.key.their_id.c_str(), pair.their_name.c_str());
  }
  // The empty message is printed after the loop, which printed nothing in that case.
  if (decisions.empty()) std::printf("no decisions in %s\n", decisions_path().c_str());
  return 0;
}

int run_decide_command(int argc, char** argv) {
  Decision decision = Decision::undecided;
  // The decision word is parsed before anything is read. A wrong argument count or an unknown word
  // gives the usage status.
  if (argc != 3 || !parse_decision(argv[0], &decision)) return kUsageStatus;
  std::vector<PairEvidence> pairs;
  std::string error;
  if (!read_evidence_file(kEvidencePath, &pairs, &error)) {
    std::fprintf(stderr, "kinfold-cli decide: %s\n", error.c_str());
    return 1;
  }
  // The pair is one the last compare reported, or one decided before: a pair decided "Not same"
  // is reported no more, and may be decided again.
  PairDecisions decisions;
  if (!decisions.load(decisions_path(), &error)) {
    std::fprintf(stderr, "kinfold-cli decide: %s\n", error.c_str());
    return 1;
  }
  std::optional<DecidedPair> found;
  // Only the two ids are compared, not the file names. The loop does not stop at a match, so if
  // several pairs share both ids, the last one is used.
  for (const PairEvidence& pair : pairs) {
    if (pair.key.your_id == argv[1] && pair.key.their_id == argv[2]) {
      found = DecidedPair{pair.key, decision, person_name(pair.your_person), person_name(pair.their_person)};
    }
  }
  // Stored decisions are searched only when the evidence had no match. The first stored match
  // wins, and it keeps its stored names.
  for (const DecidedPair& pair : decisions.all()) {
    if (!found && pair.key.your_id == argv[1] && pair.key.their_id == argv[2]) {
      found = DecidedPair{pair.key, decision, pair.your_name, pair.their_name};
    }
  }
  if (!found) {
    std::fprintf(stderr, "kinfold-cli decide: the last compare (%s) reported no pair of %s and %s\n",
                 kEvidencePath.c_str(), argv[1], argv[2]);
    return 1;
  }
  // Setting the pair changes only the loaded copy. The change lasts only if the save succeeds.
  decisions.set(*found);
  if (!decisions.save(decisions_path(), &error)) {
    std::fprintf(stderr, "kinfold-cli decide: %s\n", error.c_str());
    return 1;
  }
  const PairKey& key = found->key;
  std::printf("%s %s and %s %s: %s\n", key.your_file.c_str(), argv[1], key.their_file.c_str(), argv[2],
              decision == Decision::undecided ? "undecided" : decision_label(decision));
  return 0;
}
