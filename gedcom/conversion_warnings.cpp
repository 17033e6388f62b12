/*
 * Records a conversion's warnings: each is counted, the first kKept are kept for the summary, and
 * each is written to the log as one line.
 */
#include "gedcom/conversion_warnings.h"

#include "gedlib/ged_warning.h"

void ConversionWarnings::add(const std::string& text) {
  ++count_;
  if (first_.size() < kKept) first_.push_back(text);
  if (log_ != nullptr && logged_) {
    // Once a write fails, logged_ stays false, and later warnings are only counted and kept, never
    // written.
    logged_ = std::fwrite(text.data(), 1, text.size(), log_) == text.size() && std::fputc('\n', log_) != EOF;
  }
}

std::string warning_line(const char* path, std::uint32_t line, int number) {
  std::string text = path;
  if (line > 0) text += ", line " + std::to_string(line);
  const char* words = ged_warning_words(number);
  text += ": warning " + std::to_string(number) + ": " + (words != nullptr ? words : "");
  return text;
}
