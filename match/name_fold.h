// Given names and places folded for comparing: upper case, accented Latin letters by their base
// letters (latin_fold.h), cut into their names or their comma-separated parts.
//
// Both fields are stored cut to a fixed width in a person database, so a text that fills its
// field may end inside a word; the folded forms say so, and the comparisons let that last word
// count as the beginning of a longer one. An incomplete UTF-8 sequence at the end (a letter cut
// in half) is dropped.
#pragma once

#include <cstdint>
#include <string_view>

// A given-name field's names. A name is a run of letters and digits; blanks, hyphens, commas,
// quotes, brackets and other marks separate names ("Hans-Peter" and `Johann "Hans"` are two
// names each); an apostrophe is dropped ("D'Arcy" is DARCY); a dot ends a name and marks it
// abbreviated ("J.G." is two abbreviated names, J and G; "Wm." is WM, abbreviated).
struct FoldedNames {
  static constexpr int kMostNames = 12;  // later names are left out
  static constexpr int kRoom = 64;       // bytes of text read; the rest is left out

  struct Name {
    std::uint8_t start;
    std::uint8_t length;
    bool abbreviated;  // written with a dot
  };

  char letters[kRoom];
  Name names[kMostNames];
  int count = 0;
  bool last_cut = false;  // the text filled its field: its last name may be cut short

  std::string_view name(int i) const { return {letters + names[i].start, names[i].length}; }
};

// A place's parts, most specific first ("Linz, Oberösterreich, Austria" is LINZ,
// OBEROSTERREICH, AUSTRIA). Inside a part, letters and digits are kept and every run of other
// characters becomes one blank ("St.-Georgen" is ST GEORGEN); empty parts are left out.
struct FoldedPlace {
  static constexpr int kMostParts = 12;
  static constexpr int kRoom = 64;

  struct Part {
    std::uint8_t start;
    std::uint8_t length;
  };

  char letters[kRoom];
  Part parts[kMostParts];
  int count = 0;
  bool last_cut = false;  // the text filled its field: its last part may be cut short

  std::string_view part(int i) const { return {letters + parts[i].start, parts[i].length}; }
};

// field_width: how many bytes the field holds where the text comes from; a text of that length
// (or longer) is taken to be cut. 0: never cut.
void fold_given_names(std::string_view text, int field_width, FoldedNames* names);
void fold_place(std::string_view text, int field_width, FoldedPlace* place);
