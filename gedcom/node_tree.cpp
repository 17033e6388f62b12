/*
 * Builds, links, edits and searches trees of GedNode lines whose nodes and copied texts come from
 * pool_alloc; nothing here frees memory. Nodes are joined by parent, first-child and next-sibling
 * pointers, and the insertion functions set the parent pointer of each node they hang in. The
 * accessors split a node's text into an optional @id@, a tag and a value by scanning white space.
 * ged_find and ged_traverse walk the tree through those accessors, and ged_write_record prints a
 * subtree through ged_traverse with a visitor that writes one line per node.
 */
#include "gedcom/node_tree.h"

#include <cstring>

#include "gedlib/ged_error.h"
#include "gedlib/memory_pool.h"

namespace {

bool is_white(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

const char* skip_white(const char* text) {
  while (is_white(*text)) ++text;
  return text;
}

const char* skip_word(const char* text) {
  while (*text != '\0' && !is_white(*text)) ++text;
  return text;
}

std::int16_t length_of(const char* text) {
  const std::size_t length = std::strlen(text);
  // Clamped to what the int16 length field holds: a 40000-byte text is recorded as 32767.
  return static_cast<std::int16_t>(length > 32767 ? 32767 : length);
}

// Every node of a sibling chain carries its own parent pointer, so hanging a chain anywhere means
// walking all of it.
void adopt(GedNode* parent, GedNode* chain) {
  for (GedNode* node = chain; node != nullptr; node = node->next_sibling) node->parent = parent;
}

}  // namespace

GedNode* ged_new_node(char* text, GedNode* children, GedNode* next) {
  auto* node = static_cast<GedNode*>(pool_alloc(sizeof(GedNode)));
  if (node == nullptr) return nullptr;
  node->text = text;
  node->parent = nullptr;
  node->first_child = children;
  node->next_sibling = next;
  // A null text gives length 0.
  node->text_length = text != nullptr ? length_of(text) : 0;
  adopt(node, children);
  return node;
}

GedNode* ged_new_node_copy(const char* text, GedNode* children, GedNode* next) {
  char* copy = nullptr;
  if (text != nullptr) {
    const std::size_t size = std::strlen(text) + 1;
    // The size counts the NUL: the text "NAME Jo" takes 8 bytes.
    copy = static_cast<char*>(pool_alloc(static_cast<std::uint32_t>(size)));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text, size);
  }
  return ged_new_node(copy, children, next);
}

GedNode* ged_add_child(GedNode* parent, GedNode* nodes, int position) {
  if (parent == nullptr) return nullptr;
  // A parent without children takes the chain as its child list, whatever the position.
  if (parent->first_child == nullptr) {
    parent->first_child = nodes;
  } else if (position == 1) {
    if (nodes == nullptr) {
      parent->first_child = nullptr;  // the children are cut off
    } else {
      // The chain's end is joined to the old first child, so the old children follow the chain.
      GedNode* last = ged_last_sibling(nodes);
      last->next_sibling = parent->first_child;
      parent->first_child = nodes;
    }
  } else {
    // Position 2 inserts behind the first child, because ged_add_sibling counts the anchor itself
    // as 1. Positions 0 and -1 become -1 and -2, which mean the end.
    ged_add_sibling(parent->first_child, nodes, position - 1);
  }
  // The walk runs from the chain to the end of the sibling list, so it also passes over the old
  // children, which already have this parent.
  adopt(parent, nodes);
  return nodes;
}

GedNode* ged_add_sibling(GedNode* node, GedNode* nodes, int position) {
  if (node == nullptr) return nodes;
  GedNode* anchor = node;
  // Position 3 moves the anchor twice, to the third sibling. Position 0 or less stops only at the
  // last sibling.
  for (int i = 1; (position <= 0 || i < position) && anchor->next_sibling != nullptr; ++i) {
    anchor = anchor->next_sibling;
  }
  if (nodes == nullptr) {
    anchor->next_sibling = nullptr;  // the siblings behind the anchor are cut off
    return nullptr;
  }
  GedNode* last = ged_last_sibling(nodes);
  last->next_sibling = anchor->next_sibling;
  anchor->next_sibling = nodes;
  // Only the inserted nodes, up to last, get the anchor's parent; the siblings that now follow
  // them keep theirs.
  for (GedNode* inserted = nodes;; inserted = inserted->next_sibling) {
    inserted->parent = anchor->parent;
    if (inserted == last) break;
  }
  return last;
}

GedNode* ged_detach(GedNode* node) {
  // A node without a parent is left as it is, and null is returned.
  if (node == nullptr || node->parent == nullptr || node->parent->first_child == nullptr) return nullptr;
  GedNode* parent = node->parent;
  if (parent->first_child == node) {
    parent->first_child = node->next_sibling;
  } else {
    GedNode* before = parent->first_child;
    while (before->next_sibling != nullptr && before->next_sibling != node) before = before->next_sibling;
    if (before->next_sibling == node) before->next_sibling = node->next_sibling;
  }
  node->parent = nullptr;
  node->next_sibling = nullptr;
  // The root is found by climbing from the old parent, since the detached node no longer leads
  // there.
  GedNode* root = parent;
  while (root->parent != nullptr) root = root->parent;
  return root;
}

char* ged_set_xref(GedNode* node, const char* id) {
  char* tag = ged_tag(node);
  if (tag == nullptr || *tag == '\0') return nullptr;
  const std::size_t id_length = std::strlen(id);
  const char* old_id = ged_xref(node);
  // The old length covers the id and the white space up to the tag. In "@I1@ INDI" the tag starts
  // at 5, so a 4-byte id plus its blank fits in place, and a 5-byte "@I22@" gets a new 11-byte
  // text.
  const std::size_t old_length = old_id != nullptr ? static_cast<std::size_t>(tag - old_id) : 0;
  if (old_id != nullptr && old_length >= id_length + 1) {
    // The new id fits where the old one stood: write it there and move the tag up behind it.
    char* at = const_cast<char*>(old_id);
    std::memcpy(at, id, id_length);
    at[id_length] = ' ';
    // The regions overlap when the tag moves toward the front, which is why memmove is used.
    std::memmove(at + id_length + 1, tag, std::strlen(tag) + 1);
  } else {
    const std::size_t rest = std::strlen(tag);
    char* text = static_cast<char*>(pool_alloc(static_cast<std::uint32_t>(rest + id_length + 2)));
    if (text == nullptr) return nullptr;
    std::memcpy(text, id, id_length);
    text[id_length] = ' ';
    std::memcpy(text + id_length + 1, tag, rest + 1);
    node->text = text;
  }
  // The length is recomputed on both paths, since the text changed size.
  node->text_length = length_of(node->text);
  return node->text;
}

char* ged_text(const GedNode* node) { return node != nullptr ? node->text : nullptr; }
GedNode* ged_parent(const GedNode* node) { return node != nullptr ? node->parent : nullptr; }
GedNode* ged_first_child(const GedNode* node) { return node != nullptr ? node->first_child : nullptr; }
GedNode* ged_next_sibling(const GedNode* node) { return node != nullptr ? node->next_sibling : nullptr; }

GedNode* ged_last_sibling(GedNode* node) {
  if (node == nullptr) return nullptr;
  while (node->next_sibling != nullptr) node = node->next_sibling;
  return node;
}

char* ged_xref(const GedNode* node) {
  if (node == nullptr || node->text == nullptr) return nullptr;
  char* at = const_cast<char*>(skip_white(node->text));
  return *at == '@' ? at : nullptr;
}

char* ged_tag(const GedNode* node) {
  if (node == nullptr || node->text == nullptr) return nullptr;
  const char first = node->text[0];
  if (first != '@' && !is_white(first)) return node->text;  // the usual line: the tag comes first
  const char* at = skip_white(node->text);
  if (*at == '@') {
    const char* closing = std::strchr(at + 1, '@');
    // For "@I1@ INDI" this gives "INDI". An id without a closing @ leaves the tag as the empty
    // string at the end of the text.
    at = closing != nullptr ? skip_white(closing + 1) : at + std::strlen(at);
  }
  return const_cast<char*>(at);
}

char* ged_value(const GedNode* node) {
  char* tag = ged_tag(node);
  if (tag == nullptr) return nullptr;
  // "NAME Jo" gives "Jo". A line with only a tag gives its terminating NUL.
  return const_cast<char*>(skip_white(skip_word(tag)));
}

GedNode* ged_find(GedNode* node, const char* path, int occurrence) {
  // A null path means the node itself, but only for the first occurrence.
  if (path == nullptr) return occurrence < 2 ? node : nullptr;
  path = skip_white(path);
  if (node == nullptr || *path == '\0' || node->first_child == nullptr) return nullptr;
  const char* next_word = skip_white(skip_word(path));
  const bool last_word = *next_word == '\0';
  int seen = 0;
  for (GedNode* child = node->first_child; child != nullptr; child = child->next_sibling) {
    if (ged_same_word(ged_tag(child), path) != 0) continue;
    if (!last_word) {
      // Each earlier word recurses into every matching child in turn, so the occurrence count
      // starts again under each of them. With "BIRT DATE" and occurrence 2, a BIRT holding one
      // DATE is passed over for the next BIRT.
      if (GedNode* found = ged_find(child, next_word, occurrence)) return found;
      continue;
    }
    // Occurrence 0 or less counts as 1.
    if (++seen >= (occurrence < 1 ? 1 : occurrence)) return child;
  }
  return nullptr;
}

int ged_same_word(const char* a, const char* b) {
  if (a == nullptr || b == nullptr) return 1;
  for (;; ++a, ++b) {
    const bool a_ended = *a == '\0' || is_white(*a);
    const bool b_ended = *b == '\0' || is_white(*b);
    // Equal only when both words end at the same step: "NAME Jo" against "NAME" gives 0, and "NAM"
    // against "NAME" gives 1.
    if (a_ended || b_ended) return a_ended && b_ended ? 0 : 1;
    if (*a != *b) return 1;
  }
}

int ged_same_tag(const GedNode* a, const GedNode* b) { return ged_same_word(ged_tag(a), ged_tag(b)); }

// Writes the NUL into the text itself, in place.
void ged_cut_word(char* text) {
  if (text == nullptr) return;
  while (*text != '\0' && !is_white(*text)) ++text;
  *text = '\0';
}

GedNode* ged_traverse(GedNode* node, int level, int follow_siblings, GedVisitor visitor, void* data1, void* data2) {
  for (; node != nullptr; node = node->next_sibling) {
    if (visitor(level, node, data1, data2) == 0) return node;
    // Children are always walked together with their siblings, one level deeper. Only the top call
    // may stop after its own node.
    if (GedNode* stopped = ged_traverse(node->first_child, level + 1, 1, visitor, data1, data2)) return stopped;
    if (follow_siblings == 0) break;
  }
  return nullptr;
}

namespace {

int write_line(int level, GedNode* node, void* file, void*) {
  // A node without text prints nothing, but returning 1 still lets the walk visit its children.
  if (node->text == nullptr) return 1;
  auto* stream = static_cast<std::FILE*>(file);
  std::fprintf(stream, "%d %s\r\n", level, node->text);
  std::fflush(stream);
  // The error is passed to ged_error, and the walk goes on.
  if (std::ferror(stream)) ged_error(GED_ERR_WRITE_LINE, nullptr);
  return 1;
}

}  // namespace

void ged_write_record(GedNode* node, std::FILE* file, int level) {
  // follow_siblings is 0, so the node's following siblings are not written.
  ged_traverse(node, level, 0, write_line, file, nullptr);
}
