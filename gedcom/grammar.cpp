#include "gedcom/grammar.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "app/message_sink.h"
#include "gedcom/node_tree.h"
#include "gedcom/record_reader.h"
#include "gedlib/ged_error.h"
#include "gedlib/memory_pool.h"

namespace {

constexpr std::int16_t kGoOn = 99;
constexpr std::int16_t kLeaveRecord = 100;
constexpr std::int16_t kStopFile = 200;
constexpr std::int16_t kEndProgram = -1;

constexpr std::uint16_t kGrammarPoolBlock = 20000;
constexpr std::uint16_t kRecordPoolBlock = 35000;

struct Action {
  char name[kMaxActionName + 1];
  GrammarAction handler;
};

Action g_actions[kMaxGrammarActions];
int g_action_count = 0;
void (*g_record_done)() = nullptr;

// The data lines the walk stands on, outermost first, and the releases waiting for the walk to
// leave one of them.
struct Release {
  GedNode* node;
  void (*release)(GedNode*);
};
std::vector<GedNode*> g_walk_path;
std::vector<Release> g_waiting_releases;

// The walk's stay on one data line: from before its "-" actions to after its "+" actions. What
// was let go of meanwhile goes when the stay ends, whichever way the walk leaves.
class Visit {
 public:
  explicit Visit(GedNode* node) : node_(node) { g_walk_path.push_back(node); }
  ~Visit() {
    g_walk_path.pop_back();
    if (!g_waiting_releases.empty()) run_releases();
  }
  Visit(const Visit&) = delete;
  Visit& operator=(const Visit&) = delete;

 private:
  void run_releases() {
    if (std::none_of(g_waiting_releases.begin(), g_waiting_releases.end(),
                     [this](const Release& waiting) { return waiting.node == node_; })) {
      return;
    }
    std::vector<Release> due;
    std::erase_if(g_waiting_releases, [&](const Release& waiting) {
      if (waiting.node != node_) return false;
      due.push_back(waiting);
      return true;
    });
    for (const Release& release : due) release.release(release.node);
  }

  GedNode* node_;
};

bool is_action_line(const char* tag) { return tag != nullptr && (tag[0] == '-' || tag[0] == '+'); }

// The first child of the data node tagged as the pattern, else the first tagged "*", else null:
// both looked for in one pass over the children.
GedNode* first_child_tagged_or_star(GedNode* data, const char* tag) {
  GedNode* star = nullptr;
  for (GedNode* child = ged_first_child(data); child != nullptr; child = child->next_sibling) {
    const char* child_tag = ged_tag_quick(child);
    if (child_tag == nullptr) continue;
    if (tag != nullptr && child_tag[0] == tag[0] && ged_same_word(child_tag, tag) == 0) return child;
    if (star == nullptr && child_tag[0] == '*' && ged_same_word(child_tag, "*") == 0) star = child;
  }
  return star;
}

// A pattern line made ready for the walk: its tag, and its action lines resolved to the
// actions once, rather than their names looked up at every data line.
struct ReadyAction {
  int index;         // into g_actions; g_action_count when no action has the name
  const char* text;  // the action line's whole value, handed to the action
};

struct ReadyPattern {
  const char* tag = nullptr;
  bool has_lines = false;  // the pattern line has lines of its own (patterns or actions)
  std::vector<ReadyAction> on_enter;  // "-" lines, in grammar order
  std::vector<ReadyAction> on_leave;  // "+" lines
  std::vector<ReadyPattern> lines;    // every line below it, action lines too: each is matched
};

std::vector<ReadyPattern> make_ready(GedNode* first_pattern);

ReadyPattern make_ready_line(GedNode* pattern) {
  ReadyPattern ready;
  ready.tag = ged_tag_quick(pattern);
  ready.has_lines = pattern->first_child != nullptr;
  for (GedNode* line = pattern->first_child; line != nullptr; line = line->next_sibling) {
    const char* tag = ged_tag_quick(line);
    if (!is_action_line(tag)) continue;
    const char* text = ged_value(line);
    (tag[0] == '-' ? ready.on_enter : ready.on_leave).push_back({grammar_find_action(text), text});
  }
  ready.lines = make_ready(pattern->first_child);
  return ready;
}

std::vector<ReadyPattern> make_ready(GedNode* first_pattern) {
  std::vector<ReadyPattern> patterns;
  for (GedNode* pattern = first_pattern; pattern != nullptr; pattern = pattern->next_sibling) {
    patterns.push_back(make_ready_line(pattern));
  }
  return patterns;
}

std::int16_t run_ready_actions(const std::vector<ReadyAction>& actions, GedNode* data) {
  std::int16_t result = kGoOn;
  for (const ReadyAction& action : actions) {
    if (action.index < g_action_count) {
      result = g_actions[action.index].handler(data, action.text);
      if (result == kEndProgram) end_program(kFatalExitStatus);
    } else {
      result = ged_error(GED_ERR_UNKNOWN_ACTION, data);
    }
    if (result >= kLeaveRecord) return result;
  }
  return result;
}

// Under one data line, every child matching the first pattern is visited in data order, then
// every child matching the second, and so on.
std::int16_t walk_ready(GedNode* data, const std::vector<ReadyPattern>& patterns) {
  std::int16_t result = kGoOn;
  for (const ReadyPattern& pattern : patterns) {
    const char* tag = pattern.tag;
    GedNode* child = first_child_tagged_or_star(data, tag);
    if (child == nullptr) {
      result = ged_error(GED_ERR_NO_PATTERN_MATCH, data);
      if (result >= kLeaveRecord) return result;
      continue;
    }
    if (!pattern.has_lines) continue;
    for (GedNode* visited = child; visited != nullptr;) {
      GedNode* next = nullptr;
      {
        const Visit visit(visited);
        result = run_ready_actions(pattern.on_enter, visited);
        if (result >= kLeaveRecord) return result;
        result = walk_ready(visited, pattern.lines);
        if (result >= kLeaveRecord) return result;
        next = visited->next_sibling;
        while (next != nullptr) {
          const char* next_tag = ged_tag_quick(next);
          if (next_tag != nullptr && next_tag[0] == tag[0] && ged_same_word(next_tag, tag) == 0) break;
          next = next->next_sibling;
        }
        result = run_ready_actions(pattern.on_leave, visited);
        if (result >= kLeaveRecord) return result;
      }  // a line let go of during the visit goes now; the next one was found while it was there
      visited = next;
    }
  }
  return result;
}

}  // namespace

int grammar_register_action(const char* name, GrammarAction handler) {
  if (std::strlen(name) > kMaxActionName) return 2;
  if (g_action_count == kMaxGrammarActions) return 3;
  Action& action = g_actions[g_action_count++];
  std::strcpy(action.name, name);
  action.handler = handler;
  return 0;
}

int grammar_find_action(const char* text) {
  // Run for every action line met on every data line: the first two bytes rule out nearly every
  // name before the words are compared.
  for (int i = 0; i < g_action_count; ++i) {
    const char* name = g_actions[i].name;
    if (name[0] != text[0] || (name[0] != '\0' && name[1] != '\0' && name[1] != text[1])) continue;
    if (ged_same_word(name, text) == 0) return i;
  }
  return g_action_count;
}

void grammar_clear_actions() { g_action_count = 0; }

GedNode* grammar_load(std::FILE* grammar_file) {
  GedNode* root = ged_new_node_copy("grammar", nullptr, nullptr);
  if (root == nullptr) return nullptr;
  std::int16_t status = kReadMore;
  while (status == kReadMore) {
    GedNode* record = ged_read_record(grammar_file, &status, kGrammarRecordBuffer);
    if (record == nullptr || status == kReadEndOfFile) break;
    ged_add_child(root, record, -1);
  }
  return root;
}

bool grammar_file_has_pattern(std::FILE* grammar_file) {
  const long start = std::ftell(grammar_file);
  MemoryPool* callers_pool = pool_current();
  MemoryPool* scratch = pool_select(pool_create(kGrammarPoolBlock, sizeof(GedNode)));
  bool found = false;
  if (scratch != nullptr) {
    const GedNode* grammar = grammar_load(grammar_file);
    for (const GedNode* record = ged_first_child(grammar); record != nullptr && !found; record = record->next_sibling) {
      const char* tag = ged_tag(record);
      found = tag != nullptr && tag[0] != '\0' && !is_action_line(tag);
    }
    pool_destroy();
  }
  pool_select(callers_pool);
  std::clearerr(grammar_file);
  if (start >= 0) std::fseek(grammar_file, start, SEEK_SET);
  return found;
}

void grammar_set_record_done(void (*hook)()) { g_record_done = hook; }

void grammar_release_when_left(GedNode* node, void (*release)(GedNode* node)) {
  if (std::find(g_walk_path.begin(), g_walk_path.end(), node) == g_walk_path.end()) {
    release(node);
    return;
  }
  const bool waiting = std::any_of(g_waiting_releases.begin(), g_waiting_releases.end(), [&](const Release& r) {
    return r.node == node && r.release == release;
  });
  if (!waiting) g_waiting_releases.push_back({node, release});
}

std::int16_t grammar_process_file(std::FILE* grammar_file, std::FILE* data_file) {
  MemoryPool* callers_pool = pool_current();
  MemoryPool* grammar_pool = pool_select(pool_create(kGrammarPoolBlock, sizeof(GedNode)));
  GedNode* grammar = grammar_pool != nullptr ? grammar_load(grammar_file) : nullptr;
  MemoryPool* record_pool = pool_select(pool_create(kRecordPoolBlock, sizeof(GedNode)));

  const std::vector<ReadyPattern> patterns = grammar != nullptr ? make_ready(ged_first_child(grammar)) : std::vector<ReadyPattern>();
  std::int16_t status = kReadMore;
  std::int16_t result = kGoOn;
  while (grammar != nullptr && record_pool != nullptr && status != kReadLastRecord) {
    GedNode* record = ged_read_record(data_file, &status, kDataRecordBuffer);
    if (record == nullptr || status == kReadEndOfFile) break;
    GedNode* top = ged_new_node_copy("TOP", record, nullptr);
    result = top != nullptr ? walk_ready(top, patterns) : kGoOn;
    if (g_record_done != nullptr) g_record_done();
    if (result >= kStopFile) break;
    pool_reset();  // the record, its TOP node and whatever the actions took from the pool
  }

  if (record_pool != nullptr) {
    pool_select(record_pool);
    pool_destroy();
  }
  if (grammar_pool != nullptr) {
    pool_select(grammar_pool);
    pool_destroy();
  }
  pool_select(callers_pool);
  return result >= kLeaveRecord ? result : status;
}
