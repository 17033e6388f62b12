/*
 * Builds two synthetic databases of person summaries, "yourDB" and "theirDB", and counts the
 * candidate pairs a compare of the two would weigh. FamilyBuilder grows one family at a time from
 * a seed of its own, and DatabaseWriter turns each Person into a summary line in the .STD file
 * plus an entry in the .hsh surname index. Their database mixes families of its own with copies of
 * your families, regenerated from the same seeds and altered by reenter(). count_candidate_pairs()
 * reads both files back, and write_default_rules() writes a matching rules file. Every draw comes
 * from the local Random, so a given seed yields the same files under any standard library.
 */
#include "bench/std_generator.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <span>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "bench/surname_generator.h"
#include "gedlib/ged_file.h"
#include "match/name_code.h"
#include "match/person_index.h"
#include "match/person_summary.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Random numbers. The standard library's engines are fixed, but its distributions are not: they
// differ between libstdc++ and libc++, which would change the databases and with them the pair
// count every benchmark result is read against. So the draws are made here.

class Random {
 public:
  // The seed is the whole state, so two generators with the same seed give the same draws in the
  // same order.
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Each call adds a fixed increment to the state and scrambles a copy of it. The sequence
  // therefore depends only on the seed and on how many draws came before.
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }

  // 0 to n - 1.
  std::uint32_t below(std::size_t n) {
    // Scales the high 32 bits h of a draw to floor(h * n / 2^32). For n = 100 and h = 2^31 that
    // gives 50. The result stays within 0 to n - 1 only while n fits in 32 bits.
    return static_cast<std::uint32_t>(((next() >> 32) * static_cast<std::uint64_t>(n)) >> 32);
  }
  // Both ends are included: between(1, 12) yields 1 to 12, and between(18, 95) spans 78 values.
  int between(int low, int high) { return low + static_cast<int>(below(static_cast<std::size_t>(high - low + 1))); }
  // Is true for below(100) values under percent, so chance(0) is never true and chance(100) is
  // always true.
  bool chance(int percent) { return below(100) < static_cast<std::uint32_t>(percent); }
  // Takes the top 53 bits of a draw as a fraction, which gives a double in [0, 1) that never
  // reaches 1.
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }

  // Indexes with below(), so every element is equally likely.
  template <typename T>
  const T& pick(std::span<const T> items) {
    return items[below(items.size())];
  }

 private:
  std::uint64_t state_;
};

// Each family has a generator of its own, so that a family of yours can be made again, the same,
// when their database re-enters it.
std::uint64_t family_seed(std::uint64_t seed, std::uint64_t stream, std::uint64_t family) {
  // Mixes the run's seed with the stream and family numbers, so each (seed, stream, family) triple
  // gets its own generator. Calling it again with the same triple gives the same seed, which is
  // how a re-entered family is rebuilt identically.
  Random mix(seed ^ (stream * 0xD1B54A32D192ED03ull) ^ (family * 0x8CB92BA72F3D8DD7ull));
  // The first draw is thrown away and the second returned, so the seed passes through the mixer
  // twice.
  mix.next();
  return mix.next();
}

// Separate streams keep your families, their own families, the re-entry changes and the shuffle of
// re-entry order from sharing draws. Adding draws to one stream leaves the others unchanged.
constexpr std::uint64_t kYourStream = 1;
constexpr std::uint64_t kTheirStream = 2;
constexpr std::uint64_t kReentryStream = 3;
constexpr std::uint64_t kLayoutStream = 4;

// Draws an index with probability proportional to its weight.
class WeightedChoice {
 public:
  // Stores running totals: weights 1, 3, 2 give cumulative 1, 4, 6.
  void add(double weight) {
    total_ += weight;
    cumulative_.push_back(total_);
  }

  // A target in [0, total) lands on the first running total above it. With totals 1, 4, 6, a
  // target of 2.5 picks index 1. A zero-weight entry has no width and is never picked.
  std::size_t pick(Random& random) const {
    const double target = random.unit() * total_;
    const auto at = std::upper_bound(cumulative_.begin(), cumulative_.end(), target) - cumulative_.begin();
    // Clamps to the last index in case a target equals the total through rounding.
    return std::min(static_cast<std::size_t>(at), cumulative_.size() - 1);
  }

 private:
  // Rises monotonically, which upper_bound relies on.
  std::vector<double> cumulative_;
  double total_ = 0;
};

// Picks by percentages that add up to 100.
int pick_percent(Random& random, std::initializer_list<int> percents) {
  // Walks the list subtracting each share from a roll of 0 to 99. With {20, 45, 35}, a roll of 50
  // becomes 30 after the first share and falls in the second, so index 1 is returned.
  int roll = static_cast<int>(random.below(100));
  int index = 0;
  for (int percent : percents) {
    if (roll < percent) return index;
    roll -= percent;
    ++index;
  }
  // Is reached only when the shares add up to less than 100; the leftover rolls go to the last
  // index.
  return index - 1;
}

// ---------------------------------------------------------------------------------------------
// Surnames: the benchmark surname list (real names and common compounds) as the frequent head,
// and a long tail of rarer names built from syllables. Weight 1 / (rank + kRankOffset): the
// offset flattens the head enough that two 100,000-person trees share some ten million pairs of
// same-code persons, not hundreds of millions; the tail keeps the rarest names at about a
// thousandth of the commonest, as in real name counts.

constexpr double kRankOffset = 30.0;
// Caps how many syllable-built names join the tail after the shuffle.
constexpr std::size_t kTailNames = 16000;

// Onsets, vowels, codas and endings combine to 30 × 10 × 20 × 27 = 162,000 candidate names before
// the filter and the cap.
const char* const kOnsets[] = {"B",  "Bl", "Br", "D",  "Dr", "F",  "Fr", "G",   "Gr",  "H",  "J",
                               "K",  "Kl", "Kr", "L",  "M",  "N",  "P",  "Pl",  "R",   "S",  "Sch",
                               "Schw", "St", "Str", "T", "Tr", "V", "W",  "Z"};
const char* const kVowels[] = {"a", "e", "i", "o", "u", "ei", "au", "ie", "ö", "ü"};
const char* const kCodas[] = {"b",  "ck", "d",  "ff", "g",  "k",  "l",  "ll", "m",  "n",
                              "nd", "ng", "nk", "r",  "rt", "s",  "st", "t",  "tz", "ch"};
const char* const kEndings[] = {"",     "er",    "el",    "le",    "ler",  "ner",   "mann", "inger", "ke",
                                "ert",  "ing",   "ski",   "ek",    "ak",   "sen",   "son",  "ley",   "ton",
                                "berg", "hofer", "bauer", "huber", "ling", "ow",    "as",   "eder",  "meier"};

// Compares bytes, case-sensitively, so "Dullley" is caught but a capital followed by two matching
// lower-case letters is not.
bool has_tripled_letter(const std::string& name) {
  for (std::size_t i = 2; i < name.size(); ++i) {
    if (name[i] == name[i - 1] && name[i] == name[i - 2]) return true;
  }
  return false;
}

struct SurnameBook {
  std::vector<std::string> names;  // the most frequent first
  WeightedChoice choice;
};

const SurnameBook& surname_book() {
  // The book is built once, on the first call, and shared by every later call and every family.
  static const SurnameBook book = [] {
    SurnameBook made;
    std::unordered_set<std::string> seen;
    // Keeps the pool's order while dropping repeats, so a name's rank is set by its first
    // appearance.
    for (const std::string& name : surname_pool()) {
      if (seen.insert(name).second) made.names.push_back(name);
    }
    std::vector<std::string> tail;
    for (const char* onset : kOnsets) {
      for (const char* vowel : kVowels) {
        for (const char* coda : kCodas) {
          for (const char* ending : kEndings) {
            std::string name = std::string(onset) + vowel + coda + ending;
            // Tail names that repeat a pool name or an earlier tail name are left out by the same
            // seen set.
            if (has_tripled_letter(name)) continue;  // "Dullley" is nobody's name
            if (seen.insert(name).second) tail.push_back(std::move(name));
          }
        }
      }
    }
    // A Fisher-Yates shuffle with a fixed seed, independent of the options' seed, so the same
    // 16,000 tail names and ranks appear in every run.
    Random random(0x7A11);
    for (std::size_t i = tail.size(); i > 1; --i) std::swap(tail[i - 1], tail[random.below(i)]);
    // Truncates to the first kTailNames shuffled names, or keeps all of them if fewer were made.
    tail.resize(std::min(tail.size(), kTailNames));
    made.names.insert(made.names.end(), tail.begin(), tail.end());
    // Rank 0 gets weight 1/30 and rank 970 gets 1/1000, so a name at rank 970 is drawn thirty
    // times less often than the commonest.
    for (std::size_t rank = 0; rank < made.names.size(); ++rank) {
      made.choice.add(1.0 / (static_cast<double>(rank) + kRankOffset));
    }
    return made;
  }();
  return book;
}

// Returns a reference into the static book, valid for the whole program.
const std::string& random_surname(Random& random) {
  const SurnameBook& book = surname_book();
  return book.names[book.choice.pick(random)];
}

// A spelling of the name that sounds alike (the same phonetic code) but is written differently;
// the name itself when no variant keeps the code.
std::string sound_alike_variant(const std::string& name, Random& random) {
  // Starts at a random variant index so repeated calls do not always give the same spelling. The
  // indices start to start + count - 1 are passed to spelling_variant() unchanged.
  const std::size_t count = spelling_variant_count();
  const std::size_t start = random.below(count);
  const SurnameCode code = surname_code(name);
  for (std::size_t i = 0; i < count; ++i) {
    std::string variant = spelling_variant(name, start + i);
    // Takes the first variant that differs from the name and keeps its surname code.
    if (variant != name && surname_code(variant) == code) return variant;
  }
  return name;
}

// Capitals as many researchers write surnames: a-z and the Latin-1 letters à-þ (except ÷).
std::string in_capitals(std::string name) {
  // Only ASCII letters and two-byte sequences with lead byte 0xC3 change. Other UTF-8 letters,
  // such as "ł", keep their case.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (c >= 'a' && c <= 'z') {
      name[i] = static_cast<char>(c - 'a' + 'A');
    } else if (c == 0xC3 && i + 1 < name.size()) {
      const auto next = static_cast<unsigned char>(name[i + 1]);
      // 0xB7 is the division sign and is left alone. 0xBF ("ÿ") lies outside the range and also
      // stays as it is.
      if (next >= 0xA0 && next <= 0xBE && next != 0xB7) name[i + 1] = static_cast<char>(next - 0x20);
      ++i;
    }
  }
  return name;
}

// ---------------------------------------------------------------------------------------------
// Given names and places by the family's home country.

struct Place {
  const char* town;
  const char* region;
  const char* country;
};

// One entry per home country group. The name lists run from most to least frequent because
// ranked_name() weights by position.
struct Culture {
  std::span<const char* const> male;  // the most frequent first
  std::span<const char* const> female;
  std::span<const Place> places;
  int double_name_percent;  // "Johann Georg", "Anna Maria"
  // Is used as a weight for WeightedChoice, so the shares need not add to exactly 100.
  int share_percent;        // of the families
};

const char* const kGermanMale[] = {"Johann", "Georg", "Josef", "Franz", "Karl", "Friedrich", "Heinrich", "Wilhelm",
                                   "Michael", "Jakob", "Anton", "Peter", "Matthias", "Andreas", "Martin", "Leopold",
                                   "Ludwig", "Christian", "Konrad", "Sebastian", "Ignaz", "Alois"};
const char* const kGermanFemale[] = {"Maria", "Anna", "Katharina", "Elisabeth", "Theresia", "Margaretha", "Barbara",
                                     "Magdalena", "Franziska", "Juliana", "Rosalia", "Agnes", "Christina", "Sophie",
                                     "Wilhelmine", "Karoline", "Johanna", "Eva", "Apollonia", "Kreszenz"};
const Place kGermanPlaces[] = {
    {"Linz", "Oberösterreich", "Österreich"},
    {"Wels", "Oberösterreich", "Österreich"},
    {"Sankt Wolfgang im Salzkammergut", "Oberösterreich", "Österreich"},
    {"Sankt Johann im Pongau", "Salzburg", "Österreich"},
    {"Graz", "Steiermark", "Österreich"},
    {"Innsbruck", "Tirol", "Österreich"},
    {"Passau", "Bayern", "Deutschland"},
    {"Regensburg", "Bayern", "Deutschland"},
    {"Landshut", "Bayern", "Deutschland"},
    {"Würzburg", "Bayern", "Deutschland"},
    {"Freiburg im Breisgau", "Baden-Württemberg", "Deutschland"},
    {"Heilbronn", "Baden-Württemberg", "Deutschland"},
    {"Fulda", "Hessen", "Deutschland"},
    {"Marburg an der Lahn", "Hessen", "Deutschland"},
    {"Quedlinburg", "Sachsen-Anhalt", "Deutschland"},
    {"Neustadt an der Weinstraße", "Rheinland-Pfalz", "Deutschland"},
    {"Krumau", "Böhmen", "Österreich-Ungarn"},
    {"Budweis", "Böhmen", "Österreich-Ungarn"},
};

const char* const kEnglishMale[] = {"John", "William", "Thomas", "James", "George", "Joseph", "Richard",
                                    "Henry", "Robert", "Charles", "Samuel", "Edward", "Benjamin", "Daniel",
                                    "David", "Walter", "Frederick", "Albert", "Arthur", "Isaac"};
const char* const kEnglishFemale[] = {"Mary", "Elizabeth", "Sarah", "Ann", "Jane", "Margaret", "Hannah",
                                      "Martha", "Emma", "Alice", "Ellen", "Susannah", "Catherine", "Harriet",
                                      "Eliza", "Louisa", "Charlotte", "Esther", "Rebecca", "Frances"};
const Place kEnglishPlaces[] = {
    {"Preston", "Lancashire", "England"},
    {"Bolton", "Lancashire", "England"},
    {"Wigan", "Lancashire", "England"},
    {"Halifax", "Yorkshire", "England"},
    {"Keighley", "Yorkshire", "England"},
    {"Norwich", "Norfolk", "England"},
    {"King's Lynn", "Norfolk", "England"},
    {"Bideford", "Devon", "England"},
    {"Truro", "Cornwall", "England"},
    {"Bury St Edmunds", "Suffolk", "England"},
    {"Llanelli", "Carmarthenshire", "Wales"},
    {"Cork", "County Cork", "Ireland"},
    {"Boston", "Massachusetts", "USA"},
    {"Philadelphia", "Pennsylvania", "USA"},
    {"Lancaster", "Pennsylvania", "USA"},
    {"Milwaukee", "Wisconsin", "USA"},
    {"Saint Louis", "Missouri", "USA"},
    {"New York", "New York", "USA"},
};

const char* const kSlavicMale[] = {"Jan", "Józef", "Stanisław", "Franciszek", "Wojciech", "Antoni",
                                   "Jakub", "Tomasz", "Václav", "František", "Josef", "Karel",
                                   "Jiří", "Michał", "Andrzej", "Piotr", "Paweł", "Kazimierz"};
const char* const kSlavicFemale[] = {"Maria", "Anna", "Katarzyna", "Marianna", "Agnieszka", "Zofia",
                                     "Franciszka", "Jadwiga", "Barbara", "Helena", "Marie", "Anežka",
                                     "Ludmila", "Terezie", "Kateřina", "Rozálie", "Magdalena"};
const Place kSlavicPlaces[] = {
    {"Kraków", "Małopolska", "Polska"},
    {"Tarnów", "Małopolska", "Polska"},
    {"Nowy Sącz", "Małopolska", "Polska"},
    {"Wadowice", "Małopolska", "Polska"},
    {"Rzeszów", "Podkarpacie", "Polska"},
    {"Przemyśl", "Podkarpacie", "Polska"},
    {"Poznań", "Wielkopolska", "Polska"},
    {"Kalisz", "Wielkopolska", "Polska"},
    {"Częstochowa", "Śląsk", "Polska"},
    {"Praha", "Čechy", "Česko"},
    {"Plzeň", "Čechy", "Česko"},
    {"Tábor", "Čechy", "Česko"},
    {"Písek", "Čechy", "Česko"},
    {"Brno", "Morava", "Česko"},
    {"Olomouc", "Morava", "Česko"},
    {"Kroměříž", "Morava", "Česko"},
};

const char* const kHungarianMale[] = {"János", "István", "József", "Ferenc", "László", "Mihály",
                                      "Sándor", "Antal", "Imre", "Lajos", "György", "Pál"};
const char* const kHungarianFemale[] = {"Mária", "Erzsébet", "Katalin", "Anna", "Julianna", "Zsuzsanna",
                                        "Terézia", "Rozália", "Borbála", "Ilona", "Magdolna", "Éva"};
const Place kHungarianPlaces[] = {
    {"Budapest", "Pest", "Magyarország"},
    {"Szeged", "Csongrád", "Magyarország"},
    {"Debrecen", "Hajdú", "Magyarország"},
    {"Pécs", "Baranya", "Magyarország"},
    {"Győr", "Győr-Moson-Sopron", "Magyarország"},
    {"Eger", "Heves", "Magyarország"},
    {"Kecskemét", "Bács-Kiskun", "Magyarország"},
    {"Székesfehérvár", "Fejér", "Magyarország"},
    {"Sopron", "Győr-Moson-Sopron", "Magyarország"},
    {"Miskolc", "Borsod", "Magyarország"},
};

const char* const kNorthernMale[] = {"Jan", "Pieter", "Hendrik", "Cornelis", "Willem", "Johannes", "Jacob",
                                     "Gerrit", "Lars", "Nils", "Anders", "Per", "Johan", "Erik",
                                     "Olof", "Hans", "Jens", "Søren", "Niels"};
const char* const kNorthernFemale[] = {"Maria", "Anna", "Johanna", "Cornelia", "Grietje", "Neeltje",
                                       "Geertruida", "Aaltje", "Kerstin", "Brita", "Karin", "Ingrid",
                                       "Maja", "Kirsten", "Mette", "Karen", "Ane"};
const Place kNorthernPlaces[] = {
    {"Leiden", "Zuid-Holland", "Nederland"},
    {"Delft", "Zuid-Holland", "Nederland"},
    {"Haarlem", "Noord-Holland", "Nederland"},
    {"Zwolle", "Overijssel", "Nederland"},
    {"Groningen", "Groningen", "Nederland"},
    {"Uppsala", "Uppsala län", "Sverige"},
    {"Västerås", "Västmanland", "Sverige"},
    {"Linköping", "Östergötland", "Sverige"},
    {"Odense", "Fyn", "Danmark"},
    {"Aarhus", "Jylland", "Danmark"},
    {"Ribe", "Jylland", "Danmark"},
    {"Bergen", "Hordaland", "Norge"},
};

const char* const kRomanceMale[] = {"Jean", "Pierre", "Louis", "François", "Jacques", "Antoine",
                                    "Giuseppe", "Giovanni", "Antonio", "Francesco", "Luigi", "José",
                                    "Juan", "Manuel", "Francisco", "Pedro"};
const char* const kRomanceFemale[] = {"Marie", "Jeanne", "Marguerite", "Catherine", "Anne", "Louise",
                                      "Maria", "Giuseppa", "Rosa", "Teresa", "Angela", "Caterina",
                                      "Josefa", "Juana", "Carmen", "Dolores", "Isabel"};
const Place kRomancePlaces[] = {
    {"Lyon", "Rhône", "France"},
    {"Saint-Étienne", "Loire", "France"},
    {"Clermont-Ferrand", "Puy-de-Dôme", "France"},
    {"Nancy", "Meurthe-et-Moselle", "France"},
    {"Strasbourg", "Bas-Rhin", "France"},
    {"Rennes", "Ille-et-Vilaine", "France"},
    {"Torino", "Piemonte", "Italia"},
    {"Bergamo", "Lombardia", "Italia"},
    {"Udine", "Friuli", "Italia"},
    {"Napoli", "Campania", "Italia"},
    {"Palermo", "Sicilia", "Italia"},
    {"Valencia", "Valencia", "España"},
    {"Zaragoza", "Aragón", "España"},
    {"Santiago de Compostela", "Galicia", "España"},
};

// The shares add up to 100. A family's culture decides its given names, its places and how often
// double given names appear.
const Culture kCultures[] = {
    {kGermanMale, kGermanFemale, kGermanPlaces, 30, 35},
    {kEnglishMale, kEnglishFemale, kEnglishPlaces, 8, 20},
    {kSlavicMale, kSlavicFemale, kSlavicPlaces, 10, 15},
    {kHungarianMale, kHungarianFemale, kHungarianPlaces, 10, 5},
    {kNorthernMale, kNorthernFemale, kNorthernPlaces, 10, 10},
    {kRomanceMale, kRomanceFemale, kRomancePlaces, 12, 15},
};
// Index 1 of kCultures is the English group; its place list is the one that holds the American
// towns.
constexpr int kEmigrationCulture = 1;  // the English places hold the American towns
// Index of "Boston" in kEnglishPlaces. Entries from here to the end are the American places, so
// this must change if that list is reordered.
constexpr int kFirstAmericanPlace = 12;

// Given names the other researcher spells his way.
const std::pair<const char*, const char*> kGivenNameVariants[] = {
    {"Johann", "Johannes"},    {"Katharina", "Catharina"}, {"Elisabeth", "Elisabetha"},
    {"Margaretha", "Margarethe"}, {"Theresia", "Theresa"}, {"Josef", "Joseph"},
    {"Jakob", "Jacob"},        {"Karl", "Carl"},           {"Franziska", "Francisca"},
    {"Ann", "Anne"},           {"Sarah", "Sara"},          {"Susannah", "Susanna"},
    {"Marie", "Maria"},        {"Jacob", "Jakob"},         {"Frederick", "Frederic"},
};

// Frequent names by far most often: the name at rank r with weight 1 / (r + 2).
const char* ranked_name(Random& random, std::span<const char* const> names) {
  // Rank r has weight 1/(r + 2). With three names the weights are 1/2, 1/3 and 1/4, so the first
  // is picked with probability 6/13. The total is recomputed on every call.
  double total = 0;
  for (std::size_t rank = 0; rank < names.size(); ++rank) total += 1.0 / static_cast<double>(rank + 2);
  double target = random.unit() * total;
  for (std::size_t rank = 0; rank < names.size(); ++rank) {
    target -= 1.0 / static_cast<double>(rank + 2);
    if (target < 0) return names[rank];
  }
  // Is reached only when rounding leaves target at or above zero after the last name.
  return names.back();
}

std::string random_given_name(Random& random, const Culture& culture, char sex) {
  const std::span<const char* const> names = sex == 'M' ? culture.male : culture.female;
  std::string name = ranked_name(random, names);
  // A second name is drawn from the same sex's list with the culture's double-name chance.
  if (random.chance(culture.double_name_percent)) {
    const char* second = ranked_name(random, names);
    // A second draw equal to the first is dropped, so no "Maria Maria" appears; such a person
    // keeps the single name.
    if (name != second) name = name + " " + second;
  }
  return name;
}

// ---------------------------------------------------------------------------------------------
// Dates.

struct Date {
  // Year 0 means no date. Month and day are 1-based when set, because date_text() indexes kMonths
  // with month - 1.
  int year = 0;  // 0: no date
  int month = 0;
  int day = 0;
  int qualifier = 0;  // index into kQualifiers; only ever with a year alone
};

const char* const kMonths[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
const char* const kQualifiers[] = {"", "ABT", "BEF", "AFT", "EST", "CAL"};

// Writes GEDCOM-style text: "ABT 1801" when qualified, "12 MAR 1801" with a day, "MAR 1801" with a
// month, and "1801" for a year alone. A date without a year yields an empty string.
std::string date_text(const Date& date) {
  if (date.year == 0) return {};
  char text[40];
  // The qualifier is checked first, so a qualified date prints without month or day even if they
  // were set.
  if (date.qualifier != 0) {
    std::snprintf(text, sizeof text, "%s %d", kQualifiers[date.qualifier], date.year);
  } else if (date.day != 0) {
    std::snprintf(text, sizeof text, "%d %s %d", date.day, kMonths[date.month - 1], date.year);
  } else if (date.month != 0) {
    std::snprintf(text, sizeof text, "%s %d", kMonths[date.month - 1], date.year);
  } else {
    std::snprintf(text, sizeof text, "%d", date.year);
  }
  return text;
}

// A date in the year as records give it: mostly to the day, often the year alone, sometimes
// estimated; missing_percent of them not known at all.
Date record_date(Random& random, int year, int missing_percent) {
  // A missing date is an all-zero Date and returns before any other draw.
  Date date;
  if (random.chance(missing_percent)) return date;
  date.year = year;
  // Shares: 58 % full date, 7 % month and year, 20 % year alone, 9 % "ABT", 3 % "BEF" or "AFT", 3
  // % "EST" or "CAL".
  switch (pick_percent(random, {58, 7, 20, 9, 3, 3})) {
    case 0:
      date.month = random.between(1, 12);
      // Days stop at 28, so every month gets a valid day without a calendar check.
      date.day = random.between(1, 28);
      break;
    case 1: date.month = random.between(1, 12); break;
    case 2: break;
    case 3: date.qualifier = 1; break;
    case 4: date.qualifier = random.between(2, 3); break;
    default: date.qualifier = random.between(4, 5); break;
  }
  return date;
}

// The same date as another researcher found it: now and then vaguer, a year off or missing.
Date reentered_date(Random& random, Date date) {
  // A missing date stays missing, so a re-entry never invents a date.
  if (date.year == 0) return date;
  // Shares: 74 % unchanged, 8 % day dropped, 6 % year alone, 4 % "ABT" year, 3 % a year off, 5 %
  // removed.
  switch (pick_percent(random, {74, 8, 6, 4, 3, 5})) {
    case 0: break;
    case 1: date.day = 0; break;
    case 2: date.day = date.month = 0; break;
    case 3:
      date.day = date.month = 0;
      date.qualifier = 1;
      break;
    // Keeps any qualifier and moves only the year, so "ABT 1801" can become "ABT 1800".
    case 4: date.year += random.chance(50) ? 1 : -1; break;
    default: date = Date{}; break;
  }
  return date;
}

// ---------------------------------------------------------------------------------------------
// Places.

struct PlaceRef {
  // A culture of -1 means no place. index points into that culture's place list, and style sets
  // how many parts are written.
  int culture = -1;  // -1: no place
  int index = 0;
  int style = 0;  // 0 town; 1 town, region; 2 town, region, country
};

// Builds the parts in order. For example, {0, 0, 2} gives "Linz, Oberösterreich, Österreich" and
// style 0 gives just "Linz".
std::string place_text(const PlaceRef& place) {
  if (place.culture < 0) return {};
  const Place& p = kCultures[place.culture].places[static_cast<std::size_t>(place.index)];
  std::string text = p.town;
  if (place.style >= 1) text = text + ", " + p.region;
  if (place.style >= 2) text = text + ", " + p.country;
  return text;
}

// ---------------------------------------------------------------------------------------------
// The tree.

struct MarriageRecord {
  std::string spouse_surname;
  std::string spouse_given;
  Date date;
  PlaceRef place;
  std::string mom_in_law;
  std::string dad_in_law;
};

struct ChildRecord {
  std::string given;
  Date birth;
  Date death;
};

// A person as the generator knows them, before any re-entry. Empty strings and dates with year 0
// stand for facts the record lacks.
struct Person {
  std::string surname;
  std::string given;
  char sex = 'M';
  Date birth;
  PlaceRef birth_place;
  Date death;
  PlaceRef death_place;
  std::string father_surname;
  std::string mother_surname;
  std::string mothers_mom;
  std::string mothers_dad;
  std::string fathers_mom;
  std::vector<MarriageRecord> marriages;
  std::vector<ChildRecord> children;
};

// What a person's record knows of the parents and grandparents; empty texts are not known.
struct Parentage {
  std::string father_surname;
  std::string mother_surname;
  std::string mothers_mom;
  std::string mothers_dad;
  std::string fathers_mom;
};

// The persons of a family as they would follow one another in a converted GEDCOM file. Families
// stop growing at kFamilyCap persons so that one long line cannot fill half a database.
constexpr std::size_t kFamilyCap = 2500;
// Death years after this are turned into 0, so such persons have no death, and it ends every
// marriage and child window for the living.
constexpr int kLastRecordedYear = 1995;

// Writes into the caller's vector in output order: a person, then the spouses who are persons of
// the tree, then each child's line depth-first. build() is meant to be called once per builder,
// since it sets the family's culture, home and place style.
class FamilyBuilder {
 public:
  FamilyBuilder(std::uint64_t seed, std::vector<Person>& persons) : random_(seed), persons_(persons) {}

  // Returns the family's surname.
  std::string build() {
    // The culture is chosen by share. The home place and the place style are then fixed for the
    // whole family.
    WeightedChoice cultures;
    for (const Culture& culture : kCultures) cultures.add(culture.share_percent);
    culture_ = static_cast<int>(cultures.pick(random_));
    home_ = static_cast<int>(random_.below(kCultures[culture_].places.size()));
    // Shares: 20 % town only, 45 % town and region, 35 % town, region and country.
    place_style_ = pick_percent(random_, {20, 45, 35});
    const std::string surname = random_surname(random_);
    // 1 to 4 generations with shares 15, 40, 35 and 10. Each marrying generation uses one.
    const int generations = 1 + pick_percent(random_, {15, 40, 35, 10});

    Parentage founder_parents;
    // The founder's parents are only partly known: 60 % father's surname, 40 % mother's surname,
    // 15 % father's mother.
    if (random_.chance(60)) founder_parents.father_surname = surname;
    if (random_.chance(40)) founder_parents.mother_surname = random_surname(random_);
    if (random_.chance(15)) founder_parents.fathers_mom = random_surname(random_);
    // A founder born between 1650 and 1850 leaves room for up to four generations before
    // kLastRecordedYear.
    const int birth_year = random_.between(1650, 1850);
    grow(make_person('M', surname, random_given_name(random_, kCultures[culture_], 'M'),
                     record_date(random_, birth_year, 5), founder_parents),
         birth_year, lifespan_end(birth_year), generations);
    return surname;
  }

 private:
  // 18 % die as infants, 7 % as children; the rest live to 18-95.
  int lifespan_end(int birth_year) {
    // The adult age is the mean of two draws from 18 to 95, so middle ages are most common. Draws
    // of 30 and 80 give 55.
    int age;
    switch (pick_percent(random_, {18, 7, 75})) {
      case 0: age = random_.between(0, 4); break;
      case 1: age = random_.between(5, 17); break;
      default: age = (random_.between(18, 95) + random_.between(18, 95)) / 2; break;
    }
    const int year = birth_year + age;
    // 0 means alive past the last recorded year, and callers treat that as having no death.
    return year > kLastRecordedYear ? 0 : year;
  }

  PlaceRef local_place() {
    PlaceRef place{culture_, home_, place_style_};
    // Rolls 0-59 keep the home place, 60-91 pick any place of the culture, and 92-99 an American
    // one. The family's place style applies in all three cases.
    const int roll = static_cast<int>(random_.below(100));
    if (roll >= 60 && roll < 92) {
      place.index = static_cast<int>(random_.below(kCultures[culture_].places.size()));
    } else if (roll >= 92) {  // emigrants' records from the New World
      place.culture = kEmigrationCulture;
      place.index = random_.between(kFirstAmericanPlace, static_cast<int>(kCultures[kEmigrationCulture].places.size()) - 1);
    }
    return place;
  }

  // A place that is not known is an empty PlaceRef, which place_text() writes as an empty field.
  PlaceRef known_place(int known_percent) { return random_.chance(known_percent) ? local_place() : PlaceRef{}; }

  Person make_person(char sex, const std::string& surname, std::string given, const Date& birth,
                     const Parentage& parents) {
    Person person;
    // 3 % of persons carry a sound-alike spelling of the family surname in their own record.
    person.surname = random_.chance(3) ? sound_alike_variant(surname, random_) : surname;
    person.given = std::move(given);
    person.sex = sex;
    person.birth = birth;
    // Every person gets a fresh birth place, known in 85 % of cases.
    person.birth_place = known_place(85);
    person.father_surname = parents.father_surname;
    person.mother_surname = parents.mother_surname;
    person.mothers_mom = parents.mothers_mom;
    person.mothers_dad = parents.mothers_dad;
    person.fathers_mom = parents.fathers_mom;
    return person;
  }

  // The death as the person's own record has it: the date the parents' record gave, if any.
  void set_death(Person& person, int death_year, const Date& recorded = Date{}) {
    // A death year of 0 means no death, so the person keeps an empty date and no death place.
    if (death_year == 0) return;
    // Using the parents' recorded date keeps the child's own record and the parents' child entry
    // in agreement. Without one, a fresh date is drawn, missing 20 % of the time.
    person.death = recorded.year != 0 ? recorded : record_date(random_, death_year, 20);
    // A death place is drawn only when a date is known, so a place never appears without a date.
    if (person.death.year != 0) person.death_place = known_place(75);
  }

  // Holds a child until the parent and the spouses have been written, together with what the
  // child's record will know of the parents.
  struct PendingChild {
    ChildRecord record;
    char sex;
    int birth_year;
    int death_year;
    std::string surname;
    Parentage parents;
  };

  // Adds the person (with marriages and children down `generations` more generations), the
  // spouses, then the children's own lines.
  void grow(Person person, int birth_year, int death_year, int generations, const Date& recorded_death = Date{}) {
    // The death is fixed first, because its year bounds the marriages and the children.
    set_death(person, death_year, recorded_death);
    // A living person's life window runs to kLastRecordedYear.
    const int end_year = death_year == 0 ? kLastRecordedYear : death_year;
    std::vector<Person> spouses;
    std::vector<PendingChild> pending;
    // Marriages need generations left, at least 18 years of life, and room under the cap. The cap
    // is checked here and before each child, so a person and spouses already under way are still
    // added.
    if (generations > 0 && end_year - birth_year >= 18 && persons_.size() < kFamilyCap) {
      // 0 to 3 marriages with shares 12, 72, 13 and 3.
      const int marriages = pick_percent(random_, {12, 72, 13, 3});
      // Men first marry at 21 to 32 and women at 18 to 28. Later weddings follow 4 to 16 years
      // apart and stop once the person's end year is reached.
      int year = birth_year + (person.sex == 'M' ? random_.between(21, 32) : random_.between(18, 28));
      for (int m = 0; m < marriages && year < end_year; ++m) {
        add_marriage(person, birth_year, year, end_year, spouses, pending);
        year += random_.between(4, 16);
      }
    }
    persons_.push_back(std::move(person));
    for (Person& spouse : spouses) persons_.push_back(std::move(spouse));
    for (PendingChild& child : pending) {
      // Children of the last marrying generation are kept only 70 % of the time. The kept ones
      // grow with generations 0, so they are added but never marry.
      if (generations == 1 && !random_.chance(70)) continue;  // the researcher stopped here
      if (persons_.size() >= kFamilyCap) break;
      Person child_person = make_person(child.sex, child.surname, child.record.given, child.record.birth, child.parents);
      // Passes the child's death as the parents' record gave it, so set_death() reuses it.
      grow(std::move(child_person), child.birth_year, child.death_year, generations - 1, child.record.death);
    }
  }

  void add_marriage(Person& person, int birth_year, int year, int end_year, std::vector<Person>& spouses,
                    std::vector<PendingChild>& pending) {
    // Draws the spouse's surname, mother's surname and given name once. The marriage record, the
    // children's parentage and the spouse's own person all take them from here, which keeps them
    // consistent.
    const Culture& culture = kCultures[culture_];
    const char spouse_sex = person.sex == 'M' ? 'F' : 'M';
    const std::string spouse_surname = random_surname(random_);
    const std::string spouse_mother = random_surname(random_);
    const std::string spouse_given = random_given_name(random_, culture, spouse_sex);

    MarriageRecord record;
    // The marriage record may lack the spouse's surname (5 %) or given name (8 %). The in-law
    // surnames are known 55 % and 65 % of the time.
    if (random_.chance(95)) record.spouse_surname = spouse_surname;
    if (random_.chance(92)) record.spouse_given = spouse_given;
    record.date = record_date(random_, year, 10);
    record.place = known_place(80);
    if (random_.chance(55)) record.mom_in_law = spouse_mother;
    // The father-in-law's surname is the spouse's surname, the spouse's birth surname.
    if (random_.chance(65)) record.dad_in_law = spouse_surname;

    const bool male = person.sex == 'M';
    // The father's surname is always the man's, whichever partner the person is. The children take
    // it as their surname.
    const std::string& father_surname = male ? person.surname : spouse_surname;
    const std::string& mother_surname = male ? spouse_surname : person.surname;
    // The mother's parents: the person's own parents when she is the mother, else the spouse's.
    const std::string mothers_mom = male ? spouse_mother : person.mother_surname;
    const std::string mothers_dad = male ? spouse_surname : person.father_surname;
    const std::string fathers_mom = male ? person.mother_surname : spouse_mother;

    // When the person is the husband, the wife is born 18 to 28 years before the wedding;
    // otherwise the person is the mother.
    const int mother_birth = male ? year - random_.between(18, 28) : birth_year;
    // Children come at most 22 years after the wedding, by the mother's age of 45, up to a year
    // after the person's end year, and no later than kLastRecordedYear.
    const int last_child_year = std::min({year + 22, mother_birth + 45, end_year + 1, kLastRecordedYear});
    const int wanted = pick_percent(random_, {10, 30, 35, 20, 5});
    const int count_limits[] = {0, 3, 6, 9, 12};
    // Count bands: 0, or 1-3, 4-6, 7-9, 10-12. A band of 2 draws between(4, 6).
    int children = wanted == 0 ? 0 : random_.between(count_limits[wanted - 1] + 1, count_limits[wanted]);
    // Counts children already recorded from earlier marriages, so the person's list never exceeds
    // kMaxChildren.
    children = std::min(children, kMaxChildren - static_cast<int>(person.children.size()));

    std::vector<ChildRecord> marriage_children;
    // The first child is born 0 to 2 years after the wedding, and each later child 1 to 3 years
    // after the one before.
    int child_year = year + random_.between(0, 2);
    for (int c = 0; c < children && child_year <= last_child_year; ++c) {
      PendingChild child;
      child.sex = random_.chance(51) ? 'M' : 'F';
      child.birth_year = child_year;
      child.death_year = lifespan_end(child_year);
      child.record.given = random_given_name(random_, culture, child.sex);
      child.record.birth = record_date(random_, child_year, 8);
      // The parents' record notes a child's death if it came before age 5, and otherwise 35 % of
      // the time.
      if (child.death_year != 0 && (child.death_year - child_year < 5 || random_.chance(35))) {
        child.record.death = record_date(random_, child.death_year, 10);
      }
      child.surname = father_surname;
      // Each child's record knows each parent and grandparent surname only by chance,
      // independently of its siblings.
      if (random_.chance(92)) child.parents.father_surname = father_surname;
      if (random_.chance(85)) child.parents.mother_surname = mother_surname;
      if (random_.chance(65)) child.parents.mothers_mom = mothers_mom;
      if (random_.chance(70)) child.parents.mothers_dad = mothers_dad;
      if (random_.chance(65)) child.parents.fathers_mom = fathers_mom;
      // The record is copied for the parent's list before the child is moved into pending.
      marriage_children.push_back(child.record);
      pending.push_back(std::move(child));
      child_year += random_.between(1, 3);
    }
    // Both the person and the spouse list this marriage's children. The spouse lists only these.
    person.children.insert(person.children.end(), marriage_children.begin(), marriage_children.end());
    person.marriages.push_back(record);

    // Most spouses are persons of the tree, with what is known of their own parents.
    if (!random_.chance(78)) return;
    // A wife reuses the mother's birth year computed above; a husband is born 21 to 32 years
    // before the wedding.
    const int spouse_birth = male ? mother_birth : year - random_.between(21, 32);
    Parentage spouse_parents;
    if (random_.chance(60)) spouse_parents.father_surname = spouse_surname;
    if (random_.chance(50)) spouse_parents.mother_surname = spouse_mother;
    if (random_.chance(15)) spouse_parents.mothers_mom = random_surname(random_);
    if (random_.chance(15)) spouse_parents.fathers_mom = random_surname(random_);
    // The spouse is made with generations left unspent, since spouses are never grown. Their birth
    // date is missing 15 % of the time.
    Person spouse = make_person(spouse_sex, spouse_surname, spouse_given, record_date(random_, spouse_birth, 15),
                                spouse_parents);
    set_death(spouse, lifespan_end_after(spouse_birth, year));
    // The spouse's marriage record shares the date and place but names the person. The person's
    // given name is always present here.
    MarriageRecord seen_from_spouse = record;
    seen_from_spouse.spouse_surname = random_.chance(95) ? person.surname : "";
    seen_from_spouse.spouse_given = person.given;
    seen_from_spouse.mom_in_law = random_.chance(55) ? person.mother_surname : "";
    seen_from_spouse.dad_in_law = random_.chance(65) ? person.father_surname : "";
    spouse.marriages.push_back(std::move(seen_from_spouse));
    spouse.children = std::move(marriage_children);
    spouses.push_back(std::move(spouse));
  }

  // A spouse lives at least until the wedding.
  int lifespan_end_after(int birth_year, int wedding_year) {
    // A spouse still alive at the end stays at 0. Otherwise the end is pushed to 0 to 40 years
    // after the wedding if it fell earlier. For example, an end of 1790 with a wedding in 1800 and
    // a draw of 12 gives 1812.
    const int end = lifespan_end(birth_year);
    if (end == 0) return 0;
    const int year = std::max(end, wedding_year + random_.between(0, 40));
    return year > kLastRecordedYear ? 0 : year;
  }

  // One generator per family, seeded by family_seed(), so the family is the same whenever its seed
  // is reused.
  Random random_;
  // Points at the caller's vector, which must outlive the builder.
  std::vector<Person>& persons_;
  int culture_ = 0;
  int home_ = 0;
  int place_style_ = 0;
};

// Clears the vector so it holds only this family. The same seed always gives the same persons and
// surname.
std::string make_family(std::uint64_t seed, std::vector<Person>& persons) {
  persons.clear();
  return FamilyBuilder(seed, persons).build();
}

// ---------------------------------------------------------------------------------------------
// Re-entry: their researcher's copy of a family of yours.

struct ReentryStyle {
  // The family surname as generated, which reentered_name() compares against.
  std::string family_surname;
  std::string spelled;  // how he writes the family surname
  bool capitals;
  // A value of 0 to 2 replaces every place's style; -1 keeps each place's style.
  int place_style;      // -1: keeps each place's style
};

std::string reentered_name(Random& random, const ReentryStyle& style, const std::string& name, int missing_percent) {
  // Empty names stay empty, and a known name is dropped with missing_percent.
  if (name.empty() || random.chance(missing_percent)) return {};
  // Only an exact match with the family surname takes the researcher's spelling. Spouses' and
  // in-laws' surnames keep their own.
  std::string text = name == style.family_surname ? style.spelled : name;
  if (random.chance(4)) text = sound_alike_variant(text, random);
  // Capitals are applied last, so sound-alike variants are capitalized as well.
  return style.capitals ? in_capitals(text) : text;
}

PlaceRef reentered_place(Random& random, const ReentryStyle& style, PlaceRef place) {
  if (place.culture < 0) return place;
  // A known place is dropped 8 % of the time; a missing one stays missing.
  if (random.chance(8)) return PlaceRef{};
  if (style.place_style >= 0) place.style = style.place_style;
  return place;
}

std::string reentered_given(Random& random, std::string given) {
  if (given.empty()) return given;
  const std::size_t blank = given.find(' ');
  // 15 % of double names keep only the first part: "Johann Georg" becomes "Johann".
  if (blank != std::string::npos && random.chance(15)) given.resize(blank);
  if (random.chance(10)) {
    const std::string first = given.substr(0, given.find(' '));
    for (const auto& [from, to] : kGivenNameVariants) {
      // Respells only the first word, by the first matching table entry, and keeps the rest:
      // "Johann Georg" becomes "Johannes Georg". The table lists both "Jakob" and "Jacob", so
      // either spelling turns into the other.
      if (first == from) return to + given.substr(first.size());
    }
  }
  return given;
}

void reenter(Random& random, const ReentryStyle& style, Person& person) {
  // The person's surname is never dropped (0 %), so every re-entered person keeps a surname to be
  // indexed by.
  person.surname = reentered_name(random, style, person.surname, 0);
  person.given = reentered_given(random, std::move(person.given));
  person.birth = reentered_date(random, person.birth);
  person.birth_place = reentered_place(random, style, person.birth_place);
  // 15 % of deaths are removed outright; the rest go through reentered_date().
  person.death = random.chance(15) ? Date{} : reentered_date(random, person.death);
  // Clears the death place whenever no death year is left, matching the rule set_death() keeps.
  person.death_place = person.death.year == 0 ? PlaceRef{} : reentered_place(random, style, person.death_place);
  person.father_surname = reentered_name(random, style, person.father_surname, 10);
  person.mother_surname = reentered_name(random, style, person.mother_surname, 12);
  person.mothers_mom = reentered_name(random, style, person.mothers_mom, 30);
  person.mothers_dad = reentered_name(random, style, person.mothers_dad, 30);
  person.fathers_mom = reentered_name(random, style, person.fathers_mom, 30);
  // Drops the last marriage 10 % of the time, and only for persons with more than one.
  if (person.marriages.size() > 1 && random.chance(10)) person.marriages.pop_back();
  for (MarriageRecord& m : person.marriages) {
    m.spouse_surname = reentered_name(random, style, m.spouse_surname, 5);
    m.spouse_given = reentered_given(random, std::move(m.spouse_given));
    m.date = reentered_date(random, m.date);
    m.place = reentered_place(random, style, m.place);
    m.mom_in_law = reentered_name(random, style, m.mom_in_law, 20);
    m.dad_in_law = reentered_name(random, style, m.dad_in_law, 20);
  }
  if (!person.children.empty() && random.chance(15)) {
    // Removes one child entry, chosen at random, 15 % of the time.
    person.children.erase(person.children.begin() + random.below(person.children.size()));
  }
  for (ChildRecord& child : person.children) {
    child.given = reentered_given(random, std::move(child.given));
    child.birth = reentered_date(random, child.birth);
    child.death = reentered_date(random, child.death);
  }
}

// ---------------------------------------------------------------------------------------------
// Writing a database.

// Copies text into a summary field: without the bytes a line cannot hold, cut to the field's
// width at a character boundary (a cut UTF-8 letter would not fold in the name code), and
// without the blanks and commas a cut leaves at its end.
template <std::size_t N>
void put(char (&field)[N], std::string_view text) {
  // Leaves one byte for the terminator, so a char[N] field holds N - 1 bytes of text.
  constexpr std::size_t kWidth = N - 1;
  std::size_t length = 0;
  bool cut = false;
  for (char c : text) {
    // Skipped bytes take no width, so the rest of the text moves up.
    if (c == '|' || c == '\r' || c == '\n' || c == '\0') continue;
    // The width is reached with text still to come, so the text is cut.
    if (length == kWidth) {
      cut = true;
      break;
    }
    field[length++] = c;
  }
  if (cut) {
    // A cut between a lead byte and its continuation bytes: drop the partial character.
    std::size_t start = length;
    while (start > 0 && (static_cast<unsigned char>(field[start - 1]) & 0xC0) == 0x80) --start;
    // Steps back over continuation bytes to their lead byte. If that character lacks bytes, it is
    // dropped. Width 2 with "Jürgen" keeps "J" and 0xC3, finds the lead needs 2 bytes but has 1,
    // and leaves "J".
    if (start > 0 && (static_cast<unsigned char>(field[start - 1]) & 0xC0) == 0xC0) {
      const auto lead = static_cast<unsigned char>(field[start - 1]);
      const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
      if (length - (start - 1) < need) length = start - 1;
    }
    while (length > 0 && (field[length - 1] == ' ' || field[length - 1] == ',')) --length;
  }
  // Blanks and commas are trimmed only after a cut. Width 5 with "Anna Maria" gives "Anna " and
  // then "Anna".
  field[length] = '\0';
}

template <std::size_t N>
void put_number(char (&field)[N], std::size_t number) {
  char text[24];
  // Formats in decimal, so 12 children go into the field as "12", cut to its width like any text.
  std::snprintf(text, sizeof text, "%zu", number);
  put(field, text);
}

class DatabaseWriter {
 public:
  DatabaseWriter(const std::string& base, const char* submitter) : submitter_(submitter) {
    // Removes old files first, so nothing from an earlier run is mixed in. Each person is written
    // through ged_fopen into a fresh .STD file.
    for (const char* extension : {".hsh", ".SRT", ".STD"}) std::remove((base + extension).c_str());
    index_ = std::make_unique<SurnameIndex>((base + ".hsh").c_str(), 101, 8000);
    // A failed open leaves file_ null, which ok() reports. write() must not be called then.
    file_ = ged_fopen((base + ".STD").c_str(), "wb");
  }

  ~DatabaseWriter() {
    if (file_ != nullptr) std::fclose(file_);
  }

  // The writer owns the open file, so copies are disallowed to keep it from being closed twice.
  DatabaseWriter(const DatabaseWriter&) = delete;
  DatabaseWriter& operator=(const DatabaseWriter&) = delete;

  bool ok() const { return file_ != nullptr; }
  std::size_t count() const { return count_; }

  void write(const Person& person) {
    // The count goes up first, so the first person is "I1" and count() includes the person being
    // written.
    ++count_;
    // Reset on every call, so entries of an earlier person with more marriages or children do not
    // carry over.
    summary_ = PersonSummary{};
    PersonSummary& s = summary_;
    // Marriages and children beyond the summary's capacity are left out, and the written counts
    // match what is stored.
    const int marriages = std::min(static_cast<int>(person.marriages.size()), kMaxMarriages);
    const int children = std::min(static_cast<int>(person.children.size()), kMaxChildren);
    put(s.surname, person.surname);
    put_number(s.marrNumber, static_cast<std::size_t>(marriages));
    put_number(s.childNumber, static_cast<std::size_t>(children));
    put(s.givenName, person.given);
    put(s.submitterNo, submitter_);
    put(s.xref, "I" + std::to_string(count_));
    put(s.sex, std::string_view(&person.sex, 1));
    put(s.birthDate, date_text(person.birth));
    put(s.birthPlace, place_text(person.birth_place));
    put(s.deathDate, date_text(person.death));
    put(s.deathPlace, place_text(person.death_place));
    // The father's surname goes into the dadGvnName field.
    put(s.dadGvnName, person.father_surname);
    put(s.momSurname, person.mother_surname);
    put(s.mothersMom, person.mothers_mom);
    put(s.mothersDad, person.mothers_dad);
    put(s.fathersMom, person.fathers_mom);
    for (int i = 0; i < marriages; ++i) {
      const MarriageRecord& m = person.marriages[static_cast<std::size_t>(i)];
      MarriageEntry& e = s.marriages[i];
      put(e.spouseSurname, m.spouse_surname);
      put(e.spouseGivenName, m.spouse_given);
      put(e.marriageDate, date_text(m.date));
      put(e.marriagePlace, place_text(m.place));
      put(e.momInLaw, m.mom_in_law);
      put(e.dadInLaw, m.dad_in_law);
    }
    for (int i = 0; i < children; ++i) {
      const ChildRecord& c = person.children[static_cast<std::size_t>(i)];
      ChildEntry& e = s.children[i];
      put(e.chGivenName, c.given);
      put(e.chBirthDate, date_text(c.birth));
      put(e.chDeathDate, date_text(c.death));
    }
    // The index gets the offset where this line starts, taken before the line is written.
    const long offset = std::ftell(file_);
    // Stops the whole run rather than store an offset that would not fit the index's 32-bit value.
    if (offset < 0 || offset > std::numeric_limits<std::int32_t>::max()) {
      std::fprintf(stderr, "std_generator: the .STD file outgrew the index's 32-bit offsets\n");
      std::abort();
    }
    surname_index_add(index_.get(), static_cast<std::int32_t>(offset), s.surname);
    write_summary_line(file_, &s, marriages, children);
  }

 private:
  std::string submitter_;
  std::unique_ptr<SurnameIndex> index_;
  std::FILE* file_ = nullptr;
  std::size_t count_ = 0;
  // Reused for every write, so no person's summary goes on the stack.
  PersonSummary summary_{};  // 1.3 KB: kept off the stack of every call
};

std::string join_path(const std::string& directory, const char* name) {
  // An empty directory gives the bare file name. A slash is added only when the directory does not
  // already end with one.
  if (directory.empty()) return name;
  return directory.back() == '/' ? directory + name : directory + "/" + name;
}

}  // namespace

// Each database sits in its own scope, so its file is closed and complete before the next step
// reads it. If either file cannot be opened, the result is returned early with zero counts for
// whatever was not written.
DatabasePairResult write_database_pair(const std::string& directory, const DatabasePairOptions& options) {
  DatabasePairResult result;
  const std::string your_base = join_path(directory, "yourDB");
  const std::string their_base = join_path(directory, "theirDB");
  std::vector<Person> family;

  // Yours: whole families until the count is reached (the last one cut short).
  std::size_t your_families = 0;
  {
    DatabaseWriter your(your_base, "1");
    if (!your.ok()) return result;
    // Families are written whole until the count is reached. The family being written when it
    // fills is cut short, and your_families also counts that last one.
    while (your.count() < options.persons) {
      // Uses the family index as the seed, so a re-entry can rebuild family i with the same call.
      make_family(family_seed(options.seed, kYourStream, your_families++), family);
      for (const Person& person : family) {
        if (your.count() == options.persons) break;
        your.write(person);
      }
    }
    result.your_persons = your.count();
  }

  // Theirs: their own families and re-entered ones of yours, mixed so that the re-entered
  // persons make up the wanted share. Your last family is never re-entered: it was cut short.
  {
    DatabaseWriter their(their_base, "2");
    if (!their.ok()) return result;
    Random layout(family_seed(options.seed, kLayoutStream, 0));
    // Lists every one of your families but the last, in a shuffled order drawn from the layout
    // stream. With one family or none, no re-entry is possible.
    std::vector<std::size_t> reentry_order(your_families > 1 ? your_families - 1 : 0);
    for (std::size_t i = 0; i < reentry_order.size(); ++i) reentry_order[i] = i;
    for (std::size_t i = reentry_order.size(); i > 1; --i) std::swap(reentry_order[i - 1], reentry_order[layout.below(i)]);
    std::size_t next_reentry = 0;
    std::size_t own_families = 0;
    const double overlap = std::clamp(options.overlap, 0.0, 1.0);

    while (their.count() < options.persons) {
      // Re-enters while the re-entered share stays below overlap of the next count. With overlap
      // 0.3 the first family is a re-entry, since 0 < 0.3. Once 200 re-entered persons fill 200
      // places, 200 < 60.3 fails and own families follow.
      const bool reentry = next_reentry < reentry_order.size() &&
                           static_cast<double>(result.reentered_persons) <
                               overlap * static_cast<double>(their.count() + 1);
      if (!reentry) {
        make_family(family_seed(options.seed, kTheirStream, own_families++), family);
        for (const Person& person : family) {
          if (their.count() == options.persons) break;
          their.write(person);
        }
        continue;
      }
      const std::size_t source = reentry_order[next_reentry++];
      ReentryStyle style;
      // Rebuilds the family exactly as it was written into yours, since the seed is the same.
      style.family_surname = make_family(family_seed(options.seed, kYourStream, source), family);
      // Re-entry changes are seeded by the source family, so a family's changes do not depend on
      // where it falls in the order.
      Random random(family_seed(options.seed, kReentryStream, source));
      style.spelled = random.chance(35) ? sound_alike_variant(style.family_surname, random) : style.family_surname;
      style.capitals = random.chance(15);
      // Half of their researchers write every place one way: 30 % town only, 40 % with region, 30
      // % with country.
      style.place_style = random.chance(50) ? pick_percent(random, {30, 40, 30}) : -1;
      for (Person& person : family) {
        if (their.count() == options.persons) break;
        // 12 % of the persons are skipped and not counted as re-entered.
        if (random.chance(12)) continue;  // not found by their researcher
        reenter(random, style, person);
        their.write(person);
        ++result.reentered_persons;
      }
    }
    result.their_persons = their.count();
  }

  result.candidate_pairs =
      count_candidate_pairs((your_base + ".STD").c_str(), (their_base + ".STD").c_str());
  return result;
}

std::uint64_t count_candidate_pairs(const char* your_path, const char* their_path) {
  // Persons by code key and submitter number, read back as the compare reads them.
  using Tally = std::unordered_map<std::uint64_t, std::uint64_t>;
  // Reads a file line by line in sequential mode and counts persons by the code value and
  // submitter value placed in the selection. The key goes in the high 32 bits and the submitter in
  // the low 32. An unreadable file makes the whole count 0.
  auto tally = [](const char* path, Tally& by_key_and_submitter, Tally& by_key) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return false;
    auto summary = std::make_unique<PersonSummary>();
    SummaryCounts counts{};
    SummarySelection selection{};
    while (read_summary_line(file, summary.get(), &counts, SummaryReadMode::Sequential, &selection)) {
      const auto key = static_cast<std::uint32_t>(selection.wanted_code);
      const auto submitter = static_cast<std::uint32_t>(selection.excluded_submitter);
      ++by_key_and_submitter[static_cast<std::uint64_t>(key) << 32 | submitter];
      ++by_key[key];
    }
    std::fclose(file);
    return true;
  };
  // Your file is tallied only by key and submitter; its by-key tally is filled but not read.
  Tally yours, their_by_submitter, their_by_key, unused;
  if (!tally(your_path, yours, unused) || !tally(their_path, their_by_submitter, their_by_key)) return 0;

  std::uint64_t pairs = 0;
  for (const auto& [key_and_submitter, count] : yours) {
    const auto all = their_by_key.find(key_and_submitter >> 32);
    if (all == their_by_key.end()) continue;
    const auto same = their_by_submitter.find(key_and_submitter);
    // Pairs persons of the same key but different submitters. With 3 of yours under key K and
    // submitter 1, and 10 of theirs under K of which 2 have submitter 1, it adds 3 × 8 = 24.
    pairs += count * (all->second - (same == their_by_submitter.end() ? 0 : same->second));
  }
  return pairs;
}

bool write_default_rules(const char* path) {
  // A pair of strangers whose surnames code alike gets 50 and, mostly, 10 for the fathers'
  // surnames, often 5 for a child's name they share: the threshold sits above what a shared
  // given name adds to that, and below what a re-entered person keeps after a few changes.
  static const char* const kLines[] = {
      "threshhold 110",
      "50:A.surname B.surname s=",
      "30:A.givenName B.givenName =",
      "20:A.birthDate B.birthDate =",
      "10:A.birthPlace B.birthPlace =",
      "10:A.momSurname B.momSurname s=",
      "10:A.dadGvnName B.dadGvnName s=",
      "10:A.spouseSurname B.spouseSurname s=",
      "5:A.chGivenName B.chGivenName =",
  };
  // Each rule is one line ending in CR LF, in the order listed.
  std::FILE* file = std::fopen(path, "wb");
  if (file == nullptr) return false;
  bool ok = true;
  // Stops writing after the first failed write. The file is closed either way, and the result is
  // true only if every write and the close succeeded.
  for (const char* line : kLines) ok = ok && std::fprintf(file, "%s\r\n", line) > 0;
  return std::fclose(file) == 0 && ok;
}
