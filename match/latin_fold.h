// Folding of accented Latin letters to the plain letters they are spelled with.
//
// Names arrive in UTF-8, where a letter such as Č or ö is two bytes that are not letters A-Z.
// The name coder folds every letter of U+00C0 to U+017F (Latin-1 Supplement and Latin
// Extended-A) to its base letter first: the first character of its Unicode canonical
// decomposition (Č as C, ö as O, ÿ as Y); letters without a decomposition by their usual
// transliteration (Æ as AE, Ø as O, Þ as TH, ß as SS, Ł as L, Œ as OE, ...). × and ÷ are not
// letters and are not folded.
#pragma once

// The base letters, in upper case (one or two characters), of the letter whose UTF-8 form
// starts with the bytes lead and next; null when the two bytes are no such letter.
const char* latin_base_letters(unsigned char lead, unsigned char next);
