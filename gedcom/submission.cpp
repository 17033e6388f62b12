#include "gedcom/submission.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/message_sink.h"
#include "gedcom/node_tree.h"
#include "gedlib/ged_error.h"
#include "gedlib/ged_file.h"

namespace {

constexpr const char* kSubmitPath = "submit";
constexpr std::int16_t kGoOn = 99;

std::string g_path = kSubmitPath;

char g_current[kSubmitterDigits + 1] = "";

// atol of the counter field: leading white space, one sign, digits up to the first other byte.
long counter_value(const char* field, std::size_t length) {
  std::size_t i = 0;
  while (i < length && (field[i] == ' ' || (field[i] >= '\t' && field[i] <= '\r'))) ++i;
  const bool negative = i < length && field[i] == '-';
  if (i < length && (field[i] == '-' || field[i] == '+')) ++i;
  long value = 0;
  for (; i < length && field[i] >= '0' && field[i] <= '9'; ++i) value = value * 10 + (field[i] - '0');
  return negative ? -value : value;
}

}  // namespace

char* next_submitter_number(char* buffer, int count_down) {
  // The file must be there: it ships with the program, and one made empty here would only be
  // left behind as a broken submission file.
  const int handle = ::open(g_path.c_str(), O_RDWR);
  if (handle < 0) post_message("Error in opening submit file.", mcFatal);

  char field[kSubmitCounterWidth];
  if (::lseek(handle, kSubmitCounterOffset, SEEK_SET) != kSubmitCounterOffset ||
      ::read(handle, field, sizeof field) != static_cast<ssize_t>(sizeof field)) {
    ::close(handle);
    post_message("Error in reading submit file.", mcFatal);
  }
  const long number = counter_value(field, sizeof field) + (count_down != 0 ? -1 : 1);

  char digits[24];
  const int length = std::snprintf(digits, sizeof digits, "%ld", number);
  if (length > kSubmitterDigits) {
    ::close(handle);
    post_message("The submit file's submitter counter has reached its last number (999999).", mcFatal);
  }
  if (::lseek(handle, kSubmitCounterOffset, SEEK_SET) != kSubmitCounterOffset ||
      ::write(handle, digits, static_cast<std::size_t>(length)) != length) {
    ::close(handle);
    post_message("Error in writing to submit file.", mcFatal);
  }
  // Blanks over whatever a longer old number left behind.
  if (::write(handle, "          ", 10) != 10) {
    // Not checked further: the digits are what counts.
  }
  ::close(handle);
  std::memcpy(buffer, digits, static_cast<std::size_t>(length) + 1);
  return buffer;
}

void set_submission_path(const char* path) { g_path = path != nullptr ? path : kSubmitPath; }

const char* submission_path() { return g_path.c_str(); }

const char* current_submitter_number() { return g_current; }

std::int16_t storeSubm(GedNode* data, const char* /*action_text*/) {
  next_submitter_number(g_current, 0);
  std::FILE* submit = ged_fopen(g_path.c_str(), "r+b");
  if (submit == nullptr) return kGoOn;  // reported (410)

  // The old trailer line: the last "0" of the file, looked for from the end back to the start.
  long at = -1;
  if (std::fseek(submit, 0, SEEK_END) == 0) {
    for (long position = std::ftell(submit) - 1; position >= 0; --position) {
      if (std::fseek(submit, position, SEEK_SET) != 0) break;
      if (std::fgetc(submit) == '0') {
        at = position;
        break;
      }
    }
  }
  if (at < 0 || std::fseek(submit, at, SEEK_SET) != 0) {
    std::fclose(submit);
    post_message("The submit file has no trailer line.", mcFatal);
  }

  char id[kSubmitterDigits + 4];
  std::snprintf(id, sizeof id, "@S%s@", g_current);
  ged_set_xref(data, id);
  ged_write_record(data, submit, 0);
  const bool trailer_written = std::fputs("0 TRLR\n", submit) >= 0;
  // A full disk shows only when the buffered bytes go out: the file would end without its trailer.
  const bool written = trailer_written && !std::ferror(submit);
  if (std::fclose(submit) != 0 || !written) ged_error_at(GED_ERR_WRITE_LINE, g_path.c_str(), written ? errno : 0);
  return kGoOn;
}
