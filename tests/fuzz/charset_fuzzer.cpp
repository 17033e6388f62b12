// Fuzzes the decoders of GEDCOM character sets: any bytes, decoded from every set. Checks: the
// quick UTF-8 check agrees with a plain one; the output is always valid UTF-8; text that is valid UTF-8 passes the UTF-8 decoder unchanged; a
// text of ASCII bytes only is unchanged by every single-byte set; UTF-16 decoded in two pieces,
// split anywhere, gives what it gives whole.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "gedlib/charset.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr Charset kSingleByteSets[] = {Charset::utf8,  Charset::ascii, Charset::ansel,
                                       Charset::cp1252, Charset::cp437, Charset::cp850};

// UTF-8 as RFC 3629 defines it, a byte at a time: what the quick check must agree with.
bool plainly_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    std::uint32_t code = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4, code = lead & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size()) return false;
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) return false;
      code = code << 6 | (byte(i + k) & 0x3F);
    }
    const std::uint32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    i += length;
  }
  return true;
}

std::string whole_utf16(Charset charset, std::string_view text) {
  std::string out;
  append_utf8(charset, text, &out);
  return out;
}

void check_decoding(std::string_view text) {
  FUZZ_CHECK(is_valid_utf8(text) == plainly_valid_utf8(text));
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
  for (const Charset charset : kSingleByteSets) {
    std::string out;
    append_utf8(charset, text, &out);
    FUZZ_CHECK(is_valid_utf8(out));
    if (ascii) FUZZ_CHECK(out == text);
  }
  if (is_valid_utf8(text)) {
    std::string out;
    append_utf8(Charset::utf8, text, &out);
    FUZZ_CHECK(out == text);
  }
  for (const Charset charset : {Charset::utf16le, Charset::utf16be}) {
    const std::string whole = whole_utf16(charset, text);
    FUZZ_CHECK(is_valid_utf8(whole));
    const std::size_t split = text.empty() ? 0 : static_cast<unsigned char>(text[0]) % (text.size() + 1);
    std::string pieces;
    const std::size_t used = utf16_to_utf8(charset, text.substr(0, split), &pieces);
    std::string rest(text.substr(used, split - used));
    rest.append(text.substr(split));
    append_utf8(charset, rest, &pieces);
    FUZZ_CHECK(pieces == whole);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* /*argc*/, char*** /*argv*/) {
  fuzz::set_up_process();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  fuzz::run_one_input([&] { check_decoding(text); });
  return 0;
}
