#include "match/name_fold.h"

#include <cstring>

#include "match/latin_fold.h"

namespace {

enum class Kind { letters, dot, apostrophe, separator, cut };

// One character of a text: what it is, how many bytes it takes, and for letters their folded
// form.
struct Character {
  Kind kind = Kind::separator;
  int bytes = 1;
  const char* letters = nullptr;
  int letter_count = 0;
};

// Beyond U+017F a letter is kept as its bytes: names in other scripts still compare equal with
// themselves. Latin-1 symbols (U+0080-U+00BF) and general punctuation (U+2000-U+206F) separate.
Character read_character(std::string_view text, std::size_t at) {
  Character c;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data()) + at;
  const unsigned char lead = bytes[0];
  if (lead < 0x80) {
    if ((lead >= 'A' && lead <= 'Z') || (lead >= 'a' && lead <= 'z') || (lead >= '0' && lead <= '9')) {
      c.kind = Kind::letters;
      c.letters = text.data() + at;
      c.letter_count = 1;
    } else if (lead == '.') {
      c.kind = Kind::dot;
    } else if (lead == '\'' || lead == '`') {
      c.kind = Kind::apostrophe;
    }
    return c;
  }
  if (lead < 0xC0) return c;  // a stray continuation byte
  c.bytes = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (at + c.bytes > text.size()) {  // cut inside the character: it is dropped
    c.kind = Kind::cut;
    c.bytes = static_cast<int>(text.size() - at);
    return c;
  }
  if (lead == 0xC2) return c;
  if (lead == 0xE2 && bytes[1] == 0x80) {
    if (bytes[2] == 0x98 || bytes[2] == 0x99) c.kind = Kind::apostrophe;  // ‘ ’
    return c;
  }
  c.kind = Kind::letters;
  if (c.bytes == 2) {
    if (const char* base = latin_base_letters(lead, bytes[1])) {
      c.letters = base;
      c.letter_count = static_cast<int>(std::strlen(base));
      return c;
    }
    if (lead == 0xC3) {  // × and ÷
      c.kind = Kind::separator;
      return c;
    }
  }
  c.letters = text.data() + at;
  c.letter_count = c.bytes;
  return c;
}

bool fills_field(std::string_view text, int field_width) {
  return field_width > 0 && text.size() >= static_cast<std::size_t>(field_width);
}

// Keeps folded letters in a fixed buffer; upper case for a-z.
struct LetterWriter {
  char* out;
  int room;
  int length = 0;

  bool append(const Character& c) {
    if (length + c.letter_count > room) return false;
    for (int i = 0; i < c.letter_count; ++i) {
      const char letter = c.letters[i];
      out[length++] = letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter;
    }
    return true;
  }
};

}  // namespace

void fold_given_names(std::string_view text, int field_width, FoldedNames* names) {
  names->count = 0;
  names->last_cut = fills_field(text, field_width);
  if (text.size() > FoldedNames::kRoom) text = text.substr(0, FoldedNames::kRoom);
  LetterWriter writer{names->letters, FoldedNames::kRoom};
  int start = 0;
  bool ended_by_letter = false;
  auto end_name = [&](bool abbreviated) {
    if (writer.length > start && names->count < FoldedNames::kMostNames) {
      names->names[names->count++] = {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(writer.length - start),
                                      abbreviated};
    }
    start = writer.length;
  };
  for (std::size_t at = 0; at < text.size();) {
    const Character c = read_character(text, at);
    at += c.bytes;
    if (c.kind == Kind::cut) break;
    ended_by_letter = false;
    switch (c.kind) {
      case Kind::letters:
        writer.append(c);
        ended_by_letter = true;
        break;
      case Kind::dot: end_name(true); break;
      case Kind::separator: end_name(false); break;
      default: break;
    }
  }
  end_name(false);
  // Only a name that runs to the end of a full field can have lost letters.
  if (!ended_by_letter) names->last_cut = false;
}

void fold_place(std::string_view text, int field_width, FoldedPlace* place) {
  place->count = 0;
  place->last_cut = fills_field(text, field_width);
  if (text.size() > FoldedPlace::kRoom) text = text.substr(0, FoldedPlace::kRoom);
  LetterWriter writer{place->letters, FoldedPlace::kRoom};
  int start = 0;
  bool gap = false;  // a blank is owed before the next letter of this part
  bool ended_by_letter = false;
  auto end_part = [&]() {
    if (writer.length > start && place->count < FoldedPlace::kMostParts) {
      place->parts[place->count++] = {static_cast<std::uint8_t>(start), static_cast<std::uint8_t>(writer.length - start)};
    }
    start = writer.length;
    gap = false;
  };
  for (std::size_t at = 0; at < text.size();) {
    const Character c = read_character(text, at);
    at += c.bytes;
    if (c.kind == Kind::cut) break;
    ended_by_letter = false;
    if (c.kind == Kind::letters) {
      if (gap && writer.length > start && writer.length < FoldedPlace::kRoom) writer.out[writer.length++] = ' ';
      gap = false;
      writer.append(c);
      ended_by_letter = true;
    } else if (c.kind == Kind::apostrophe) {
      continue;
    } else if (text[at - c.bytes] == ',') {
      end_part();
    } else {
      gap = true;
    }
  }
  end_part();
  if (!ended_by_letter) place->last_cut = false;
}
