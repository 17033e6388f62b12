/*
 * Turns help text into topics keyed by a non-negative context number, plus an optional fallback
 * topic, and looks them up. parse walks the text one line at a time and keeps a pointer to the
 * topic now taking body lines. Each heading closes that topic, trimming its blank edge lines, then
 * opens a new topic, or none when the key is invalid. topic() falls back first to the fallback
 * topic and then to a built-in notice. load_help_file reads the whole file and passes it to parse.
 */
#include "app/desktop/help_file.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace {

constexpr std::string_view kTopicCommand = ".topic";
constexpr std::string_view kBlanks = " \t";

bool is_blank(std::string_view line) { return line.find_first_not_of(kBlanks) == std::string_view::npos; }

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  // For example, " a b\t" gives "a b".
  return text.substr(first, last - first + 1);
}

// A ".topicX" line is body text: only the command followed by a blank (or nothing) is a heading.
bool is_heading(std::string_view line) {
  if (!line.starts_with(kTopicCommand)) return false;
  return line.size() == kTopicCommand.size() || kBlanks.find(line[kTopicCommand.size()]) != std::string_view::npos;
}

void trim_blank_lines(std::vector<std::string>& body) {
  while (!body.empty() && is_blank(body.back())) body.pop_back();
  std::size_t leading = 0;
  while (leading < body.size() && is_blank(body[leading])) ++leading;
  // Trailing lines go first, so an all-blank body ends up empty.
  body.erase(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(leading));
}

}  // namespace

const HelpTopic& HelpFile::topic(int context) const {
  // Static, so the returned reference outlives the call.
  static const HelpTopic kNoHelp{"Help", {"No help is available for this item."}};
  if (const auto found = topics_.find(context); found != topics_.end()) return found->second;
  return fallback_ ? *fallback_ : kNoHelp;
}

bool HelpFile::has_topic(int context) const { return topics_.contains(context); }

HelpFile HelpFile::parse(std::string_view text) {
  HelpFile file;
  // A pointer into a std::map node stays valid when later topics are inserted.
  HelpTopic* open = nullptr;  // the topic body lines go to; none before a valid heading
  auto close_open = [&open] {
    if (open != nullptr) trim_blank_lines(open->body);
    open = nullptr;
  };
  while (!text.empty()) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A final line with no line feed is still handled, and a trailing line feed adds no empty
    // line.
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.starts_with(';')) continue;
    if (!is_heading(line)) {
      if (open != nullptr) open->body.emplace_back(line);
      continue;
    }
    close_open();
    // For example, ".topic 12  Main menu" gives the key "12" and the title "Main menu".
    const std::string_view rest = trim(line.substr(kTopicCommand.size()));
    const std::string_view key = rest.substr(0, rest.find_first_of(kBlanks));
    const std::string title{trim(rest.substr(key.size()))};
    if (key == "default") {
      file.fallback_ = HelpTopic{title, {}};
      open = &*file.fallback_;
      continue;
    }
    int context = 0;
    const auto [stop, error] = std::from_chars(key.data(), key.data() + key.size(), context);
    // from_chars accepts "-3" and stops early on "12a", and overflow sets an error; all of these
    // leave open null, so the body is dropped.
    if (key.empty() || error != std::errc{} || stop != key.data() + key.size() || context < 0) continue;
    HelpTopic& topic = file.topics_[context];
    topic = HelpTopic{title, {}};
    open = &topic;
  }
  close_open();
  return file;
}

std::optional<HelpFile> load_help_file(const std::string& path) {
  // A directory opens as a stream on Linux and reads as empty; it is no help file.
  std::error_code ignored;
  if (std::filesystem::is_directory(path, ignored)) return std::nullopt;
  std::ifstream in{path, std::ios::binary};
  if (!in) return std::nullopt;
  // Binary mode keeps the carriage returns, which parse strips.
  const std::string text{std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
  return HelpFile::parse(text);
}
