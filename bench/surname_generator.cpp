/*
 * Builds one surname pool and draws benchmark surname lists from it. The pool holds the listed
 * real names, then every stem+suffix compound, and is built once on first use. generate_surnames
 * picks from that pool with weights falling by rank, so earlier names come up more often. It then
 * randomly applies one spelling variant or uppercases the result. spelling_variant exposes the
 * same variant table by index, and read_surnames loads a saved list back, one name a line.
 */
#include "bench/surname_generator.h"

#include <cmath>
#include <fstream>
#include <random>

namespace {

const char* const kSurnames[] = {
    // German
    "Müller", "Schmidt", "Schneider", "Fischer", "Weber", "Meyer", "Wagner", "Becker", "Schulz",
    "Hoffmann", "Schäfer", "Koch", "Bauer", "Richter", "Klein", "Wolf", "Schröder", "Neumann",
    "Schwarz", "Zimmermann", "Braun", "Krüger", "Hartmann", "Lange", "Werner", "Krause", "Köhler",
    "Weiß", "Groß", "Jäger", "Böhm", "Friedrich", "Schubert", "Vogel",
    // English
    "Smith", "Jones", "Williams", "Taylor", "Brown", "Davies", "Evans", "Wilson", "Thomas",
    "Johnson", "Roberts", "Robinson", "Thompson", "Wright", "Walker", "White", "Edwards", "Hughes",
    "Green", "Hall", "Clarke", "Jackson", "Wood", "Turner", "Cooper", "Ward", "O'Brien", "McDonald",
    // Polish, Czech, Slovak
    "Nowak", "Kowalski", "Wiśniewski", "Wójcik", "Kowalczyk", "Kamiński", "Lewandowski",
    "Zieliński", "Szymański", "Woźniak", "Dąbrowski", "Kozłowski", "Jankowski", "Mazur",
    "Łukasiewicz", "Szczepański", "Novák", "Svoboda", "Novotný", "Dvořák", "Černý", "Procházka",
    "Kučera", "Veselý", "Horák", "Němec", "Pokorný", "Marek", "Hájek", "Černá",
    // Jewish, Hungarian
    "Moskowitz", "Auerbach", "Rosenberg", "Goldstein", "Kleinmann", "Schwartz", "Horowitz",
    "Rabinowitz", "Lewin", "Katz", "Nagy", "Kovács", "Tóth", "Szabó", "Horváth", "Varga", "Kiss",
    "Molnár", "Németh", "Farkas", "Hajdu",
    // Dutch, Scandinavian
    "de Jong", "Jansen", "de Vries", "van den Berg", "van Dijk", "Bakker", "Visser", "Smit",
    "Meijer", "de Boer", "Mulder", "van der Meer", "Hansen", "Johansson", "Andersson", "Karlsson",
    "Nilsson", "Eriksson", "Larsen", "Pedersen", "Ørsted", "Sørensen", "Jørgensen", "Þórðarson",
    // French, Italian, Spanish
    "Martin", "Bernard", "Dubois", "Thomas", "Robert", "Richard", "Petit", "Durand", "Leroy",
    "Moreau", "Lefèvre", "Fournier", "Girard", "Rossi", "Russo", "Ferrari", "Esposito", "Bianchi",
    "Romano", "Colombo", "Ricci", "García", "Fernández", "González", "Rodríguez", "López",
    "Martínez", "Sánchez", "Pérez", "Gómez", "Muñoz",
};

// The 34 stems times 20 suffixes give 680 compounds. They follow the real names in the pool, so
// they draw lower weights than any real name.
const char* const kStems[] = {"Acker", "Bach",  "Baum",  "Berg",  "Brand", "Busch", "Eisen",
                              "Feld",  "Gold",  "Grün",  "Hirsch", "Holz", "Kirch", "Lind",
                              "Rosen", "Stein", "Wald",  "Wein",  "Ash",   "Brook", "Clay",
                              "Fair",  "Hart",  "Kirk",  "Mid",   "Nor",   "Stan",  "Thorn",
                              "Whit",  "Kowal", "Nowa",  "Lewand", "Sobie", "Wolan"};
const char* const kSuffixes[] = {"mann", "er",  "berger", "inger", "ke",   "meier", "ley",
                                 "ton",  "ford", "field", "wood",  "well", "ski",   "ska",
                                 "owicz", "czyk", "ak",    "sen",   "son",  "stein"};

// Spelling variants as another researcher writes them.
struct Variant {
  const char* from;
  const char* to;
};
// Strings are compared as bytes, so the umlaut entries match the UTF-8 byte sequence of "ü" or "ö"
// in the name.
const Variant kVariants[] = {{"dt", "tt"}, {"ei", "ai"}, {"ey", "ay"}, {"ie", "i"},
                             {"ph", "f"},  {"th", "t"},  {"ck", "k"}, {"ski", "sky"},
                             {"w", "v"},   {"tz", "z"},  {"ll", "l"}, {"nn", "n"},
                             {"ss", "s"},  {"mann", "man"}, {"ü", "ue"}, {"ö", "oe"}};

// Only the first match is replaced, e.g. "Schmidt" with {"dt","tt"} gives "Schmitt". A name
// without the pattern comes back unchanged.
std::string apply_variant(std::string name, const Variant& variant) {
  const std::size_t at = name.find(variant.from);
  if (at != std::string::npos) name.replace(at, std::char_traits<char>::length(variant.from), variant.to);
  return name;
}

}  // namespace

const std::vector<std::string>& surname_pool() {
  // The lambda runs once, on the first call; every later call returns the same vector.
  static const std::vector<std::string> pool = [] {
    std::vector<std::string> names(std::begin(kSurnames), std::end(kSurnames));
    for (const char* stem : kStems) {
      for (const char* suffix : kSuffixes) names.push_back(std::string(stem) + suffix);
    }
    return names;
  }();
  return pool;
}

std::size_t spelling_variant_count() { return std::size(kVariants); }

std::string spelling_variant(const std::string& name, std::size_t which) {
  // Taking the index modulo the table size lets any number select a variant, so callers can pass a
  // raw random draw.
  return apply_variant(name, kVariants[which % std::size(kVariants)]);
}

std::vector<std::string> generate_surnames(std::size_t count, unsigned seed) {
  const std::vector<std::string>& pool = surname_pool();

  // Zipf-like: the name at rank r is drawn with weight 1 / (r + 1).
  std::vector<double> weights(pool.size());
  // Rank 0 gets weight 1 and rank 1 gets 0.5, so the first pool name is drawn twice as often as
  // the second and ten times as often as the tenth.
  for (std::size_t rank = 0; rank < pool.size(); ++rank) weights[rank] = 1.0 / static_cast<double>(rank + 1);
  std::mt19937 random(seed);
  std::discrete_distribution<std::size_t> pick(weights.begin(), weights.end());
  std::uniform_int_distribution<std::size_t> pick_variant(0, std::size(kVariants) - 1);
  std::uniform_int_distribution<int> percent(0, 99);

  std::vector<std::string> names;
  names.reserve(count);
  // The draws happen in a fixed order (pool pick, variant chance, variant pick, uppercase chance).
  // Adding or reordering a draw changes every later name for the same seed.
  while (names.size() < count) {
    std::string name = pool[pick(random)];
    // A variant is applied with a 25% chance; the variant index is drawn only when that chance
    // hits.
    if (percent(random) < 25) name = apply_variant(name, kVariants[pick_variant(random)]);
    if (percent(random) < 10) {
      // Only ASCII a–z are raised, so the bytes of letters such as "ü" pass through unchanged.
      for (char& c : name) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    }
    names.push_back(std::move(name));
  }
  return names;
}

std::vector<std::string> read_surnames(const char* path) {
  std::vector<std::string> names;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    // Dropping a trailing CR lets CR LF and LF files give the same names. Empty lines still become
    // empty entries.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    names.push_back(std::move(line));
  }
  return names;
}
