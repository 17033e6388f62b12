// The help file (KINFOLD.HLP): the text F1 shows for the item the user is working with.
//
// Format, read line by line (a carriage return before the line feed is dropped):
//   ; any text            a comment, dropped wherever it stands (also inside a body)
//   .topic N Title        opens the topic of help context N (a non-negative number)
//   .topic default Title  opens the fallback topic, shown for any context without its own
//   anything else         a body line of the open topic, kept exactly as written
// Blank lines at the start and end of a body are dropped, so topics may be separated by blank
// lines. Lines before the first .topic, and the body of a .topic line whose key is neither a
// number nor "default", are ignored: a typo in one heading costs that topic, not the file. When
// a context or the fallback is given twice, the later topic replaces the earlier one.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct HelpTopic {
  std::string title;
  std::vector<std::string> body;  // the lines as written, without line ends
};

class HelpFile {
 public:
  // The topic of a help context; the fallback topic when the context has none of its own, and a
  // built-in notice when the file has no fallback either, so a caller always has a page to show.
  const HelpTopic& topic(int context) const;

  // Whether the context has a topic of its own (the fallback does not count).
  bool has_topic(int context) const;

  static HelpFile parse(std::string_view text);

 private:
  std::map<int, HelpTopic> topics_;
  std::optional<HelpTopic> fallback_;
};

// The help file at path; nullopt when it cannot be opened.
std::optional<HelpFile> load_help_file(const std::string& path);
