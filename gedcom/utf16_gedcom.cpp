/*
 * Copies a UTF-16 GEDCOM file to a temporary UTF-8 file when the object is built, and deletes that
 * file when it is destroyed. The constructor looks only at the first four bytes, and only a UTF-16
 * byte-order mark leads to a copy. Decoding then runs buffer by buffer from just past the mark,
 * and failures go to the message sink as fatal.
 */
#include "gedcom/utf16_gedcom.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <cstring>

#include "app/message_sink.h"
#include "gedlib/charset.h"

namespace {

void cannot(const std::string& what, const std::string& path) {
  const std::string text = "cannot " + what + " " + path + ": " + std::strerror(errno);
  post_message(text.c_str(), mcFatal);
}

std::string temporary_folder() {
  const char* folder = std::getenv("TMPDIR");
  return folder != nullptr && *folder != '\0' ? folder : "/tmp";
}

}  // namespace

Utf16Copy::Utf16Copy(const char* gedcom_path) : original_(gedcom_path) {
  std::FILE* in = std::fopen(gedcom_path, "rb");
  if (in == nullptr) return;  // the reader reports the file it cannot open
  char head[4] = {};
  const std::size_t got = std::fread(head, 1, sizeof head, in);
  const auto mark = charset_of_byte_order_mark(std::string_view(head, got));
  if (!mark || (mark->first != Charset::utf16le && mark->first != Charset::utf16be)) {
    std::fclose(in);
    return;
  }
  std::string name = temporary_folder() + "/kinfold-utf8-XXXXXX";
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    std::fclose(in);
    cannot("make a UTF-8 copy of " + std::string(gedcom_path) + " in", temporary_folder());
    return;
  }
  // The name is kept before any writing, so the destructor removes the temporary file even when
  // the copy fails.
  copy_ = name;
  std::FILE* out = ::fdopen(fd, "wb");
  if (out == nullptr) ::close(fd);
  std::fseek(in, static_cast<long>(mark->second), SEEK_SET);
  std::string pending;
  std::string decoded;
  char buffer[1 << 16];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) {
    pending.append(buffer, n);
    decoded.clear();
    // Only the bytes decoded are erased; an odd trailing byte or an unpaired high surrogate at the
    // end waits in pending for the next read (65536 bytes ending in a high surrogate: 65534
    // erased, 2 kept).
    pending.erase(0, utf16_to_utf8(mark->first, pending, &decoded));
    if (out == nullptr || std::fwrite(decoded.data(), 1, decoded.size(), out) != decoded.size()) break;
  }
  const bool read_whole = !std::ferror(in);
  std::fclose(in);
  const bool written = out != nullptr && std::fclose(out) == 0;
  // A read error is reported ahead of a write error.
  if (!read_whole) {
    cannot("read", gedcom_path);
  } else if (!written) {
    cannot("write the UTF-8 copy of " + std::string(gedcom_path) + " to", copy_);
  }
}

Utf16Copy::~Utf16Copy() {
  if (!copy_.empty()) ::unlink(copy_.c_str());
}
