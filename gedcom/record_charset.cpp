#include "gedcom/record_charset.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "gedlib/ged_node.h"
#include "gedlib/memory_pool.h"

namespace {

// The header lies at the start of the file; a CHAR line further on than this is not looked for.
constexpr std::size_t kHeaderBytes = std::size_t{64} << 10;

// The streams registered: a few at most (a conversion reads one file through four), so a short
// list is quicker to look through for every record than a hash table.
std::vector<std::pair<std::FILE*, Charset>> g_stream_sets;
std::size_t g_fallback_texts = 0;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

bool all_ascii(std::string_view text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; });
}

bool same_word(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The value of the header's "1 CHAR" line; nullopt when the header has none.
std::optional<std::string> char_line_value(std::string_view start) {
  bool first_line = true;
  while (!start.empty()) {
    std::size_t end = start.find_first_of("\r\n");
    if (end == std::string_view::npos) end = start.size();
    std::string_view line = trimmed(start.substr(0, end));
    start.remove_prefix(std::min(start.size(), end + 1));
    if (line.empty()) continue;
    if (!first_line && line.starts_with("0 ")) break;  // the header ends
    first_line = false;
    if (!line.starts_with("1 ")) continue;
    line.remove_prefix(2);
    line = trimmed(line);
    const std::size_t blank = line.find(' ');
    if (same_word(line.substr(0, blank), "CHAR")) {
      return std::string(blank == std::string_view::npos ? std::string_view() : trimmed(line.substr(blank)));
    }
  }
  return std::nullopt;
}

}  // namespace

GedcomCharset detect_gedcom_charset(const char* path) {
  GedcomCharset found;
  std::FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return found;  // the reader reports what it cannot open
  std::string start(kHeaderBytes, '\0');
  start.resize(std::fread(start.data(), 1, start.size(), file));
  std::fclose(file);
  if (const auto mark = charset_of_byte_order_mark(start)) {
    found.charset = mark->first;
    found.byte_order_mark = mark->second;
    if (found.charset != Charset::utf8) return found;
    start.erase(0, mark->second);
  }
  const std::optional<std::string> declared = char_line_value(start);
  if (!declared) {
    found.known = false;
    return found;
  }
  found.declared = *declared;
  const std::optional<Charset> named = charset_named(*declared);
  // A mark outweighs the header's word; "UNICODE" without a mark is read as UTF-8 text.
  if (found.byte_order_mark == 0 && named && *named != Charset::utf16le && *named != Charset::utf16be) {
    found.charset = *named;
  }
  found.known = named.has_value();
  return found;
}

void set_stream_charset(std::FILE* stream, Charset charset) {
  forget_stream_charset(stream);
  g_stream_sets.emplace_back(stream, charset);
}

void forget_stream_charset(std::FILE* stream) {
  std::erase_if(g_stream_sets, [&](const auto& registered) { return registered.first == stream; });
}

void decode_record_text(std::FILE* stream, GedNode* root, std::string_view record_text, RecordBytes known) {
  if (known == RecordBytes::ascii) return;  // ASCII is the same in every set read this way
  const auto registered = std::find_if(g_stream_sets.begin(), g_stream_sets.end(),
                                      [&](const auto& entry) { return entry.first == stream; });
  if (registered == g_stream_sets.end()) return;
  const Charset charset = registered->second;
  if (charset == Charset::utf8 && known == RecordBytes::utf8) return;
  if (known == RecordBytes::unknown && (charset == Charset::utf8 ? is_valid_utf8(record_text) : all_ascii(record_text))) {
    return;
  }
  std::string decoded;
  for (GedNode* node = root; node != nullptr;) {
    const std::string_view text(node->text, static_cast<std::size_t>(node->text_length));
    const bool as_it_is = charset == Charset::utf8 ? is_valid_utf8(text) : all_ascii(text);
    if (!as_it_is) {
      if (charset == Charset::utf8 || charset == Charset::ascii) ++g_fallback_texts;
      decoded.clear();
      append_utf8(charset, text, &decoded);
      // A line's length is kept in 16 bits: one that would not fit stays as it was read.
      if (decoded.size() < 0x7FFF) {
        char* copy = static_cast<char*>(pool_alloc(static_cast<std::uint32_t>(decoded.size() + 1)));
        if (copy != nullptr) {
          std::memcpy(copy, decoded.c_str(), decoded.size() + 1);
          node->text = copy;
          node->text_length = static_cast<std::int16_t>(decoded.size());
        }
      }
    }
    // Depth first: the children, then the next sibling, then back up.
    if (node->first_child != nullptr) {
      node = node->first_child;
      continue;
    }
    while (node != nullptr && node != root && node->next_sibling == nullptr) node = node->parent;
    node = node == nullptr || node == root ? nullptr : node->next_sibling;
  }
}

std::size_t take_fallback_texts() { return std::exchange(g_fallback_texts, 0); }
