#include "gedcom/database_conversion.h"

#include <string>

#include "gedcom/conversion.h"
#include "match/person_index.h"

void convert_into_database(const char* gedcom_path, const char* base, bool begin_new) {
  refuse_utf16_gedcom(gedcom_path);  // before a new database clears the old one
  refuse_grammar_without_pattern();
  const std::string base_path = base;
  SurnameIndex index((base_path + ".hsh").c_str(), 101, 8000);
  if (begin_new) surname_index_clear(&index);
  gedcom_to_database(gedcom_path, (base_path + ".STD").c_str(), &index);
}
