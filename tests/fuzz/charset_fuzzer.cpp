// Fuzzes the decoders of GEDCOM character sets: any bytes, decoded from every set. Checks: the
// output is always valid UTF-8; text that is valid UTF-8 passes the UTF-8 decoder unchanged; a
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

std::string whole_utf16(Charset charset, std::string_view text) {
  std::string out;
  append_utf8(charset, text, &out);
  return out;
}

void check_decoding(std::string_view text) {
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
