#include "match/name_code.h"

#include <cstddef>
#include <cstring>

#include "match/latin_fold.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The group table.
//
// At each position the coder tries the groups of the letter found there, in the order listed,
// and takes the first whose letters stand at the position. Which outcome applies depends on
// where the group stands: at the first character of the name, right before a vowel (A E I O U;
// Y is no vowel here), or anywhere else. An outcome puts up to two digits into the slots of the
// group's first letters and moves the position on; the other letters' slots stay empty.

struct Outcome {
  char first;          // digit for the group's first slot, or 0 for none
  char second;         // digit for the next slot, or 0
  std::uint8_t move;   // characters the position moves on
};

constexpr Outcome code(const char* digits, std::uint8_t move) {
  return {digits[0], digits[0] != '\0' ? digits[1] : '\0', move};
}

struct Group {
  const char* letters;
  std::uint8_t length;
  Outcome at_start;
  Outcome before_vowel;
  Outcome otherwise;
};

constexpr std::uint8_t length_of(const char* letters) {
  std::uint8_t length = 0;
  while (letters[length] != '\0') ++length;
  return length;
}

// A group coded the same wherever it stands.
constexpr Group always(const char* letters, const char* digits, std::uint8_t move) {
  return {letters, length_of(letters), code(digits, move), code(digits, move), code(digits, move)};
}

// A group coded one way at the start of the name and another way elsewhere.
constexpr Group start_else(const char* letters, Outcome at_start, Outcome otherwise) {
  return {letters, length_of(letters), at_start, otherwise, otherwise};
}

// A two-letter vowel group: 'start' at the start, 'vowel' before a vowel; elsewhere only its
// first vowel is passed, uncoded, and the second letter is coded on its own.
constexpr Group diphthong(const char* letters, const char* start, const char* vowel) {
  return {letters, 2, code(start, 2), code(vowel, 2), code("", 1)};
}

constexpr Group kA[] = {diphthong("AI", "0", "1"), diphthong("AJ", "0", "1"),
                        diphthong("AY", "0", "1"), diphthong("AU", "0", "7"),
                        start_else("A", code("0", 1), code("", 1))};
constexpr Group kB[] = {always("B", "7", 1)};
constexpr Group kC[] = {start_else("CHS", code("5", 3), code("54", 3)), always("CH", "5", 2),
                        always("CK", "5", 2), always("CZ", "4", 2), always("CS", "4", 2),
                        always("C", "5", 1)};
constexpr Group kD[] = {always("DRZ", "4", 3), always("DRS", "4", 3), always("DSH", "4", 3),
                        always("DSZ", "4", 3), always("DZH", "4", 3), always("DZS", "4", 3),
                        always("DS", "4", 2),  always("DZ", "4", 2),  always("DT", "3", 2),
                        always("D", "3", 1)};
constexpr Group kE[] = {diphthong("EI", "0", "1"), diphthong("EJ", "0", "1"),
                        diphthong("EY", "0", "1"), diphthong("EU", "1", "1"),
                        start_else("E", code("0", 1), code("", 1))};
constexpr Group kF[] = {always("FB", "7", 2), always("F", "7", 1)};
constexpr Group kG[] = {always("G", "5", 1)};
constexpr Group kH[] = {{"H", 1, code("5", 1), code("5", 1), code("", 1)}};
constexpr Group kI[] = {start_else("IA", code("1", 2), code("", 2)),
                        start_else("IE", code("1", 2), code("", 2)),
                        start_else("IU", code("1", 2), code("", 2)),
                        start_else("I", code("0", 1), code("", 1))};
constexpr Group kJ[] = {always("J", "5", 1)};
constexpr Group kK[] = {start_else("KS", code("5", 2), code("54", 2)), always("KH", "5", 2),
                        always("K", "5", 1)};
constexpr Group kL[] = {always("L", "8", 1)};
constexpr Group kM[] = {always("MN", "66", 2), always("M", "6", 1)};
constexpr Group kN[] = {always("NM", "66", 2), always("N", "6", 1)};
constexpr Group kO[] = {diphthong("OI", "0", "1"), diphthong("OJ", "0", "1"),
                        diphthong("OY", "0", "1"), start_else("O", code("0", 1), code("", 1))};
constexpr Group kP[] = {always("PF", "7", 2), always("PH", "7", 2), always("P", "7", 1)};
constexpr Group kQ[] = {always("Q", "5", 1)};
constexpr Group kR[] = {always("RZ", "94", 2), always("RS", "94", 2), always("R", "9", 1)};
constexpr Group kS[] = {
    start_else("SCHTSCH", code("2", 7), code("4", 7)),
    start_else("SCHTCH", code("2", 6), code("4", 6)),
    start_else("SCHTSH", code("2", 6), code("4", 6)),
    start_else("SHTCH", code("2", 5), code("4", 5)),
    start_else("STSCH", code("2", 5), code("4", 5)),
    start_else("SHTSH", code("2", 5), code("4", 5)),
    start_else("SHCH", code("2", 4), code("4", 4)),
    start_else("STCH", code("2", 4), code("4", 4)),
    start_else("SZCZ", code("2", 4), code("4", 4)),
    start_else("SZCS", code("2", 4), code("4", 4)),
    start_else("STSH", code("2", 4), code("4", 4)),
    start_else("STRS", code("2", 4), code("4", 4)),
    start_else("STRZ", code("2", 4), code("4", 4)),
    start_else("SCHT", code("2", 4), code("43", 4)),
    start_else("SCHD", code("2", 4), code("43", 4)),
    always("SCH", "4", 3),
    start_else("SHT", code("2", 3), code("43", 3)),
    start_else("SHD", code("2", 3), code("43", 3)),
    start_else("SZD", code("2", 3), code("43", 3)),
    start_else("SZT", code("2", 3), code("43", 3)),
    start_else("SC", code("2", 2), code("4", 2)),
    always("SH", "4", 2),
    always("SZ", "4", 2),
    start_else("ST", code("2", 2), code("43", 2)),
    start_else("SD", code("2", 2), code("43", 2)),
    always("S", "4", 1),
};
constexpr Group kT[] = {always("TTSCH", "4", 5), always("TTCH", "4", 4), always("TSCH", "4", 4),
                        always("TTSZ", "4", 4),  always("TCH", "4", 3),  always("TRZ", "4", 3),
                        always("TSH", "4", 3),   always("TTS", "4", 3),  always("TTZ", "4", 3),
                        always("TZS", "4", 3),   always("TSZ", "4", 3),  always("TRS", "4", 3),
                        always("TC", "4", 2),    always("TZ", "4", 2),   always("TH", "3", 2),
                        always("T", "3", 1)};
constexpr Group kU[] = {diphthong("UI", "0", "1"), diphthong("UJ", "0", "1"),
                        diphthong("UY", "0", "1"), start_else("U", code("0", 1), code("", 1))};
constexpr Group kV[] = {always("V", "7", 1)};
constexpr Group kW[] = {always("W", "7", 1)};
// X away from the start codes 5 and 4: the 4 takes an extra slot of its own behind the X's, so
// the characters after the X keep theirs (the move stays 1).
constexpr Group kX[] = {start_else("X", code("5", 1), code("54", 1))};
constexpr Group kY[] = {start_else("Y", code("1", 1), code("", 1))};
constexpr Group kZ[] = {start_else("ZHDZH", code("2", 5), code("4", 5)),
                        start_else("ZDZH", code("2", 4), code("4", 4)),
                        always("ZSCH", "4", 4),
                        always("ZSH", "4", 3),
                        start_else("ZDZ", code("2", 3), code("4", 3)),
                        start_else("ZHD", code("2", 3), code("43", 3)),
                        start_else("ZD", code("2", 2), code("43", 2)),
                        always("ZS", "4", 2),
                        always("ZH", "4", 2),
                        always("Z", "4", 1)};

struct LetterGroups {
  const Group* first;
  const Group* last;            // one past the end; the last group is always the letter alone
  std::uint32_t second_letters;  // bit i: some longer group has letter 'A' + i second
};

template <std::size_t N>
constexpr LetterGroups groups(const Group (&table)[N]) {
  std::uint32_t second_letters = 0;
  for (const Group& group : table) {
    if (group.length > 1) second_letters |= 1u << (group.letters[1] - 'A');
  }
  return {table, table + N, second_letters};
}

constexpr LetterGroups kGroupsOf[26] = {
    groups(kA), groups(kB), groups(kC), groups(kD), groups(kE), groups(kF), groups(kG),
    groups(kH), groups(kI), groups(kJ), groups(kK), groups(kL), groups(kM), groups(kN),
    groups(kO), groups(kP), groups(kQ), groups(kR), groups(kS), groups(kT), groups(kU),
    groups(kV), groups(kW), groups(kX), groups(kY), groups(kZ)};

constexpr std::size_t kLongestGroup = 7;  // SCHTSCH

bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }

bool is_vowel(char c) { return c == 'A' || c == 'E' || c == 'I' || c == 'O' || c == 'U'; }

// ---------------------------------------------------------------------------------------------
// The prepared name: blanks dropped, a-z turned into A-Z, accented Latin letters folded. It is
// prepared a window at a time, so a name of any length is coded in fixed space; the window
// always holds the longest group plus the character behind it, unless the name ends sooner.

class PreparedName {
 public:
  explicit PreparedName(std::string_view name)
      : next_(reinterpret_cast<const unsigned char*>(name.data())), end_(next_ + name.size()) {
    fill();
  }

  // The character `ahead` places after the position; NUL past the end of the name.
  char at(std::size_t ahead) const { return window_[position_ + ahead]; }
  bool at_start() const { return window_start_ + position_ == 0; }
  bool at_end() const { return at(0) == '\0'; }

  // True when the letters stand `ahead` places after the position.
  bool holds(const char* letters, std::size_t ahead) const {
    const char* here = window_ + position_ + ahead;
    for (; *letters != '\0'; ++letters, ++here) {
      if (*here != *letters) return false;  // stops at the NUL behind the window's last character
    }
    return true;
  }

  void advance(std::size_t count) {
    position_ += count;
    if (position_ + kLookahead > length_ && next_ != end_) slide();
  }

 private:
  static constexpr std::size_t kCapacity = 64;
  static constexpr std::size_t kLookahead = kLongestGroup + 1;

  void slide() {
    length_ -= position_;
    std::memmove(window_, window_ + position_, length_);
    window_start_ += position_;
    position_ = 0;
    fill();
  }

  // Prepares input until the window is full (leaving room for a two-letter fold) or the name ends.
  void fill() {
    while (length_ + 2 <= kCapacity && next_ != end_) {
      const unsigned char byte = *next_;
      if (byte == '\0') {
        next_ = end_;
        break;
      }
      if (byte == ' ') {
        ++next_;
        continue;
      }
      if (byte >= 0x80 && next_ + 1 != end_) {
        if (const char* base = latin_base_letters(byte, next_[1])) {
          while (*base != '\0') window_[length_++] = *base++;
          next_ += 2;
          continue;
        }
      }
      window_[length_++] = static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte);
      ++next_;
    }
    window_[length_] = '\0';
  }

  const unsigned char* next_;  // first input byte not yet prepared
  const unsigned char* end_;
  char window_[kCapacity + 1];
  std::size_t length_ = 0;        // prepared characters in the window
  std::size_t position_ = 0;      // the coder's position in the window
  std::size_t window_start_ = 0;  // position of window_[0] in the whole prepared name
};

// ---------------------------------------------------------------------------------------------
// The row of slots, kept only as far as it can still change: neighbouring slots with the same
// digit merge into the right one (except M then N, or N then M), so a digit is final once the
// slot after it is known.

class CodeWriter {
 public:
  // Appends one slot: the character it stands for and its digit (0 for an empty slot).
  void slot(char character, char digit) {
    if (pending_digit_ != 0 && !merges_into(character, digit) && count_ < 6) {
      digits_[count_++] = pending_digit_;
    }
    pending_digit_ = digit;
    pending_character_ = character;
  }

  bool full() const { return count_ >= 6; }

  SurnameCode finish() {
    if (pending_digit_ != 0 && count_ < 6) digits_[count_++] = pending_digit_;
    SurnameCode result;
    for (int i = 0; i < 6; ++i) result.text[i] = i < count_ ? digits_[i] : '0';
    result.text[6] = '\0';
    return result;
  }

 private:
  bool merges_into(char character, char digit) const {
    if (digit != pending_digit_) return false;
    const bool m_and_n = (pending_character_ == 'M' && character == 'N') ||
                         (pending_character_ == 'N' && character == 'M');
    return !m_and_n;
  }

  char digits_[6];
  int count_ = 0;
  char pending_digit_ = 0;
  char pending_character_ = 0;
};

const Group& group_at(const PreparedName& name, char letter) {
  const LetterGroups& candidates = kGroupsOf[letter - 'A'];
  const char second = name.at(1);
  // Most letters are followed by one that starts no longer group: skip the search then.
  if (is_letter(second) && (candidates.second_letters >> (second - 'A') & 1u) != 0) {
    for (const Group* group = candidates.first; group + 1 != candidates.last; ++group) {
      if (group->letters[1] == second && name.holds(group->letters + 2, 2)) return *group;
    }
  }
  return *(candidates.last - 1);
}

const Outcome& outcome_of(const Group& group, const PreparedName& name) {
  if (name.at_start()) return group.at_start;
  if (is_vowel(name.at(group.length))) return group.before_vowel;
  return group.otherwise;
}

constexpr SurnameCode kNoLetter = {{'-', '-', '-', '-', '-', '-', '\0'}};

}  // namespace

SurnameCode surname_code(std::string_view name) {
  PreparedName prepared(name);
  if (!is_letter(prepared.at(0))) return kNoLetter;

  CodeWriter code;
  while (!prepared.at_end() && !code.full()) {
    const char character = prepared.at(0);
    if (!is_letter(character)) {
      code.slot(character, 0);
      prepared.advance(1);
      continue;
    }
    const Outcome& outcome = outcome_of(group_at(prepared, character), prepared);
    code.slot(character, outcome.first);
    int slots = 1;
    if (outcome.second != 0) {
      code.slot(prepared.at(1), outcome.second);
      ++slots;
    }
    if (outcome.move > slots) code.slot(0, 0);  // the group's remaining letters: empty slots
    prepared.advance(outcome.move);
  }
  return code.finish();
}

int surname_code_compare(std::string_view first, std::string_view second) {
  const SurnameCode a = surname_code(first);
  if (!a.begins_with_letter()) return 1;
  const SurnameCode b = surname_code(second);
  return std::strcmp(a.text, b.text);
}

std::uint32_t surname_code_key(const SurnameCode& code) {
  if (!code.begins_with_letter()) return 0;
  std::uint32_t key = 0;
  for (int i = 0; i < 6; ++i) key = key * 10 + static_cast<std::uint32_t>(code.text[i] - '0');
  return key;
}
