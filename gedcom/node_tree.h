// The GEDCOM node tree: one GedNode per line of a record, held together by parent, first-child
// and next-sibling pointers, all taken from the current MemoryPool (nothing here frees memory; a
// tree goes with its pool). A node's text is the line without its level number: an optional
// cross-reference id ("@I1@"), the tag, and an optional value.
//
// White space here is space, tab, line feed, vertical tab, form feed and carriage return. Words
// end at white space or at the end of the text. Comparisons are byte-exact and case-sensitive.
#pragma once

#include <cstdio>

#include "gedlib/ged_node.h"

// A node for the text (stored, not copied), over the children's sibling chain, before next.
// Null when the pool gives no memory.
GedNode* ged_new_node(char* text, GedNode* children, GedNode* next);

// As ged_new_node, with the text copied into the pool first.
GedNode* ged_new_node_copy(const char* text, GedNode* children, GedNode* next);

// Hangs the sibling chain under the parent: position 1 in front of its children, any other
// position as ged_add_sibling on the first child with position - 1 (-1: at the end). Returns the
// chain; null for a null parent.
GedNode* ged_add_child(GedNode* parent, GedNode* nodes, int position);

// Inserts the chain behind the position-th sibling of node (the node itself is the first; 0 or
// less, or past the last, means the last). Returns the chain's last node.
GedNode* ged_add_sibling(GedNode* node, GedNode* nodes, int position);

// Unlinks the node (and its subtree) from its parent; returns the root of the tree it was in.
GedNode* ged_detach(GedNode* node);

// Puts the id (with its "@" signs) in front of the node's tag, replacing an id already there.
// The new text, or null when the node has no tag or memory runs out.
char* ged_set_xref(GedNode* node, const char* id);

char* ged_text(const GedNode* node);
GedNode* ged_parent(const GedNode* node);
GedNode* ged_first_child(const GedNode* node);
GedNode* ged_next_sibling(const GedNode* node);
GedNode* ged_last_sibling(GedNode* node);
char* ged_xref(const GedNode* node);   // the "@" that opens the id, or null
char* ged_tag(const GedNode* node);    // the tag (the rest of the text follows it)

// ged_tag, with the usual line (no id, the tag first) inline: for loops over many lines.
inline const char* ged_tag_quick(const GedNode* node) {
  const char* text = node->text;
  if (text != nullptr && static_cast<unsigned char>(text[0]) > ' ' && text[0] != '@') return text;
  return ged_tag(node);
}
char* ged_value(const GedNode* node);  // the value; "" when there is none

// The occurrence-th node along the path of tags (separated by blanks) below the node.
GedNode* ged_find(GedNode* node, const char* path, int occurrence);

// 0 when the first words of a and b are equal, else 1 (also for a null pointer).
int ged_same_word(const char* a, const char* b);
int ged_same_tag(const GedNode* a, const GedNode* b);

// Ends the string at its first white space.
void ged_cut_word(char* text);

using GedVisitor = int (*)(int level, GedNode* node, void* data1, void* data2);

// Visits the node and its subtree in pre-order (and, with follow_siblings, its following
// siblings and theirs). The visitor returns nonzero to go on. Null when the walk completed, else
// the node where the visitor stopped it.
GedNode* ged_traverse(GedNode* node, int level, int follow_siblings, GedVisitor visitor, void* data1, void* data2);

// Writes the node's subtree as GEDCOM lines "LEVEL TEXT" with CR LF, from the given level,
// flushing after each line (error 109 when the stream then reports an error).
void ged_write_record(GedNode* node, std::FILE* file, int level);
